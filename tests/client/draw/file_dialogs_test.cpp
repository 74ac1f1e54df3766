// The open, save and colour dialogs on threads of their own: real dialogs on the test's X
// display, answered with real keys (xdotool) or cancelled by posted messages, their results
// handed back to this (the GUI) thread through its thread messages. Every wait has a
// time-out; a dialog left over is closed by the fixture.
#include "base/widestring.h"
#include "client/draw/image.h"
#include "gui/file_dialogs.h"
#include "tests/client/drawing_test_util.h"
#include "tests/gui/gui_test_util.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>

using namespace drawtest;

namespace {

const DWORD WAIT_MS = 15000;

// Keeps every result handed to it.
struct Results : EventListener {
  struct Got {
    bool ok;
    std::string file;
    std::vector<std::string> files;
    uint32_t color;
    std::vector<uint32_t> custom;
  };
  std::vector<Got> got;
  void onEvent(IEvent* e) override {
    FileDialogResult* r = static_cast<FileDialogResult*>(e);
    Got g{r->isOk(), r->getFile().c_str(), {}, r->getColor(), {}};
    for (const string& f : r->getFiles()) g.files.push_back(f.c_str());
    for (uint32_t c : r->getCustomColors()) g.custom.push_back(c);
    // Handed over on the thread that asked.
    EXPECT_EQ(GetCurrentThreadId(), mainThread);
    got.push_back(g);
  }
  DWORD mainThread = GetCurrentThreadId();
};

std::string windowText(HWND h, int item) {
  wchar16 buffer[1024] = {0};
  GetDlgItemTextW(h, item, (WCHAR*)buffer, 1024);
  return utf16ToUtf8(buffer).c_str();
}

// Real keys to the dialog of that title: its X window takes the input focus first (there is
// no window manager on the test's display to give it).
void keysTo(const std::string& title, const std::string& keys) {
  run("xdotool search --name '^" + title + "$' windowfocus --sync; sleep 0.3; " + keys);
}

class FileDialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ZELK_REQUIRE_TOOLS("xdotool");
    dialogs = getFileDialogs();
  }
  void TearDown() override {
    if (!dialogs) return;
    // Close what a failed test left open (nobody is told).
    if (dialogs->pendingCount()) releaseFileDialogs();
    pumpUntil([] { return false; }, 300);
  }
  // The dialog's window once it is shown; null after the time-out.
  HWND waitShown(uint32_t id) {
    HWND h = nullptr;
    pumpUntil([&] { return (h = dialogs->dialogWindow(id)) != nullptr && IsWindowVisible(h); }, WAIT_MS);
    // Let it take the keyboard focus before keys are sent.
    pumpUntil([] { return false; }, 700);
    return h;
  }
  FileDialogs* dialogs = nullptr;
};

}  // namespace

// The dialogs go before the process does.
class ReleaseDialogs : public ::testing::Environment {
public:
  void TearDown() override { releaseFileDialogs(); }
};
const auto* releaseDialogs = ::testing::AddGlobalTestEnvironment(new ReleaseDialogs);

TEST(FileFilterText, PairsEndedByZeros) {
  FileFilter f;
  f.add("Text", "txt").add("All Files", "*");
  const char text[] = "Text (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
  std::string expected(text, sizeof text - 1);
  EXPECT_EQ(std::string(f.text().data(), f.text().length()), expected);
}

TEST_F(FileDialogsTest, OpenAnsweredWithRealKeys) {
  {
    std::ofstream(unixPath("chosen.txt")) << "x";
  }
  Ptr<Results> results(new Results);
  uint32_t id = dialogs->openFile("Text", "txt", results);
  EXPECT_TRUE(dialogs->isPending(id));
  HWND h = waitShown(id);
  ASSERT_TRUE(h) << "the dialog did not show";
  wchar16 title[100] = {0};
  GetWindowTextW(h, (WCHAR*)title, 100);
  EXPECT_EQ(std::string(utf16ToUtf8(title).c_str()), "Open Text");
  std::string typed = winPath("chosen.txt").c_str();
  keysTo("Open Text", "xdotool type --delay 15 '" + typed + "'; xdotool key Return");
  ASSERT_TRUE(pumpUntil([&] { return !results->got.empty(); }, WAIT_MS)) << "no answer";
  ASSERT_EQ(results->got.size(), 1u);
  EXPECT_TRUE(results->got[0].ok);
  EXPECT_EQ(results->got[0].file, typed);
  EXPECT_EQ(results->got[0].files, std::vector<std::string>{typed});
  EXPECT_FALSE(dialogs->isPending(id));
  // The next dialog starts in that folder.
  EXPECT_EQ(std::string(dialogs->getLastDirectory().c_str()), std::string(winPath("").c_str()));
}

TEST_F(FileDialogsTest, SaveSuggestsANameAndAddsTheExtension) {
  Ptr<Results> results(new Results);
  uint32_t id = dialogs->saveFile("Text", "txt", winPath("b"), results);
  HWND h = waitShown(id);
  ASSERT_TRUE(h) << "the dialog did not show";
  wchar16 title[100] = {0};
  GetWindowTextW(h, (WCHAR*)title, 100);
  EXPECT_EQ(std::string(utf16ToUtf8(title).c_str()), "Save Text");
  EXPECT_EQ(windowText(h, 0x47c), "b.txt");
  // The answer "c" comes back as c.txt in the suggested folder.
  keysTo("Save Text", "xdotool key ctrl+a BackSpace; xdotool type --delay 15 c; xdotool key Return");
  ASSERT_TRUE(pumpUntil([&] { return !results->got.empty(); }, WAIT_MS)) << "no answer";
  EXPECT_TRUE(results->got[0].ok);
  EXPECT_EQ(results->got[0].file, std::string(winPath("c.txt").c_str()));

  // A suggested name that has the extension keeps it as it is.
  id = dialogs->saveFile("Text", "txt", winPath("b.txt"), results);
  h = waitShown(id);
  ASSERT_TRUE(h);
  EXPECT_EQ(windowText(h, 0x47c), "b.txt");
  dialogs->cancel(id);
  EXPECT_FALSE(dialogs->isPending(id));
}

TEST_F(FileDialogsTest, ASecondDialogClosesTheFirst) {
  Ptr<Results> first(new Results), second(new Results);
  uint32_t a = dialogs->openFile("Text", "txt", first);
  HWND ha = waitShown(a);
  ASSERT_TRUE(ha);
  uint32_t b = dialogs->openFile("Pictures", "png", second);
  EXPECT_NE(a, b);
  // The first listener was told at once: not ok, nothing chosen.
  ASSERT_EQ(first->got.size(), 1u);
  EXPECT_FALSE(first->got[0].ok);
  EXPECT_TRUE(first->got[0].file.empty());
  EXPECT_FALSE(dialogs->isPending(a));
  EXPECT_TRUE(pumpUntil([&] { return !IsWindow(ha); }, WAIT_MS));
  HWND hb = waitShown(b);
  ASSERT_TRUE(hb);
  // Hidden and shown again from this thread, through the dialog's hook.
  dialogs->setAllVisible(false, true);
  EXPECT_TRUE(pumpUntil([&] { return !IsWindowVisible(hb); }, WAIT_MS));
  dialogs->setAllVisible(true, false);
  EXPECT_TRUE(pumpUntil([&] { return IsWindowVisible(hb) != FALSE; }, WAIT_MS));
  dialogs->bringToFront(b);
  // Cancelled: nobody is told, and the late answer of its thread finds nothing.
  dialogs->cancel(b);
  EXPECT_EQ(dialogs->pendingCount(), 0u);
  pumpUntil([] { return false; }, 1000);
  EXPECT_TRUE(second->got.empty());
  EXPECT_EQ(first->got.size(), 1u);
  EXPECT_FALSE(IsWindow(hb));
}

TEST_F(FileDialogsTest, ColourDialogCancelledByAPostedMessage) {
  Ptr<Results> results(new Results);
  COLORREF custom[16];
  for (int i = 0; i < 16; ++i) custom[i] = RGB(i, 2 * i, 3 * i);
  uint32_t id = dialogs->chooseColor(RGB(10, 20, 30), custom, results);
  HWND h = waitShown(id);
  ASSERT_TRUE(h) << "the dialog did not show";
  PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(pumpUntil([&] { return !results->got.empty(); }, WAIT_MS)) << "no answer";
  EXPECT_FALSE(results->got[0].ok);
  EXPECT_EQ(results->got[0].color, (uint32_t)RGB(10, 20, 30));
  ASSERT_EQ(results->got[0].custom.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(results->got[0].custom[i], (uint32_t)custom[i]);
  }
}

TEST_F(FileDialogsTest, RequestIdsSkipZeroAndAllOnes) {
  Ptr<Results> results(new Results);
  dialogs->setLastRequestId(0xFFFFFFFEu);
  uint32_t id = dialogs->openFile("Text", "txt", results);
  EXPECT_EQ(id, 1u);
  ASSERT_TRUE(waitShown(id));
  dialogs->cancel(id);
  EXPECT_EQ(dialogs->openFile("Text", "txt", results), 2u);
  dialogs->cancelFor(results);
  EXPECT_EQ(dialogs->pendingCount(), 0u);
  EXPECT_TRUE(results->got.empty());
}

TEST_F(FileDialogsTest, DrawingSavedThroughTheDialog) {
  struct Square : CairoDrawer {
    void draw(cairo_t* cr, const Size& size) override {
      cairo_set_source_rgb(cr, 0, 0.5, 0);
      cairo_paint(cr);
    }
  };
  Ptr<Square> square(new Square);
  removeFile("export.png");
  square->saveAs(EXPORT_PNG, winPath("export"), Size(50, 40));
  int32_t request = square->getDialogRequest();
  ASSERT_NE(request, -1);
  HWND h = waitShown((uint32_t)request);
  ASSERT_TRUE(h);
  EXPECT_EQ(windowText(h, 0x47c), "export.png");
  // A second "save as" only brings the dialog forward: its format and size are not kept.
  square->saveAs(EXPORT_PDF, winPath("other"), Size(10, 10));
  EXPECT_EQ(square->getDialogRequest(), request);
  EXPECT_EQ(dialogs->pendingCount(), 1u);
  pumpUntil([] { return false; }, 500);
  keysTo("Save Portable Network Graphics", "xdotool key Return");
  ASSERT_TRUE(pumpUntil([&] { return square->getDialogRequest() == -1; }, WAIT_MS)) << "no answer";
  EXPECT_EQ(run("identify -format '%m %w %h' '" + unixPath("export.png") + "'"), "PNG 50 40");

  // A drawer that goes while its dialog is open closes the dialog.
  Ptr<Square> gone(new Square);
  gone->saveAs(EXPORT_SVG, winPath("gone"), Size(5, 5));
  HWND hg = waitShown((uint32_t)gone->getDialogRequest());
  ASSERT_TRUE(hg);
  gone = nullptr;
  EXPECT_EQ(dialogs->pendingCount(), 0u);
  EXPECT_TRUE(pumpUntil([&] { return !IsWindow(hg); }, WAIT_MS));
}

namespace {
// A request whose buffer holds what a dialog left there (NUL-separated parts).
FileDialogRequest* answered(int32_t kind, const std::vector<std::string>& parts, uint32_t flags, uint32_t offset) {
  FileDialogRequest* r = new FileDialogRequest(nullptr, kind);
  wchar_t* to = r->fileName;
  for (const std::string& p : parts) {
    utf8ToUtf16(string(p.c_str()), (wchar16*)to);
    to += utf8ToUtf16(string(p.c_str()), nullptr);  // the count includes the terminator
  }
  *to = 0;
  r->ofn.Flags = flags;
  r->ofn.nFileOffset = (WORD)offset;
  return r;
}
}  // namespace

TEST(FileDialogResults, OpenWithSeveralFiles) {
  FileDialogs* dialogs = getFileDialogs();
  string saved = dialogs->getLastDirectory();
  Ptr<FileDialogRequest> r(answered(FileDialogs::OPEN, {"C:\\pictures", "a.png", "b c.png"}, OFN_ALLOWMULTISELECT, 12));
  FileDialogResult result = dialogs->buildResult(r, true);
  EXPECT_TRUE(result.isOk());
  ASSERT_EQ(result.getFiles().size(), 2u);
  EXPECT_EQ(result.getFiles()[0], string("C:\\pictures\\a.png"));
  EXPECT_EQ(result.getFiles()[1], string("C:\\pictures\\b c.png"));
  EXPECT_EQ(result.getFile(), string("C:\\pictures\\a.png"));
  EXPECT_EQ(dialogs->getLastDirectory(), string("C:\\pictures\\"));
  // One file of a multiple selection comes as one full path.
  r = answered(FileDialogs::OPEN, {"C:\\docs\\one.txt"}, OFN_ALLOWMULTISELECT, 8);
  result = dialogs->buildResult(r, true);
  EXPECT_EQ(result.getFiles().size(), 1u);
  EXPECT_EQ(result.getFile(), string("C:\\docs\\one.txt"));
  // Not ok: nothing chosen, the last directory stays.
  r = answered(FileDialogs::OPEN, {"C:\\elsewhere\\x.txt"}, 0, 12);
  result = dialogs->buildResult(r, false);
  EXPECT_TRUE(result.getFile().empty());
  EXPECT_TRUE(result.getFiles().empty());
  EXPECT_EQ(dialogs->getLastDirectory(), string("C:\\docs\\"));
  dialogs->setLastDirectory(saved);
}

TEST(FileDialogResults, SaveAddsTheExtensionAndKeepsTheFolderOfACancelledDialog) {
  FileDialogs* dialogs = getFileDialogs();
  string saved = dialogs->getLastDirectory();
  Ptr<FileDialogRequest> r(answered(FileDialogs::SAVE, {"C:\\a\\c"}, 0, 0));
  r->defaultExtension = "txt";
  FileDialogResult result = dialogs->buildResult(r, true);
  EXPECT_EQ(result.getFile(), string("C:\\a\\c.txt"));
  EXPECT_EQ(dialogs->getLastDirectory(), string("C:\\a\\"));
  r = answered(FileDialogs::SAVE, {"C:\\a\\d.txt"}, 0, 0);
  r->defaultExtension = "txt";
  EXPECT_EQ(dialogs->buildResult(r, true).getFile(), string("C:\\a\\d.txt"));
  // A cancelled dialog that kept only the suggested name leaves the remembered folder.
  r = answered(FileDialogs::SAVE, {"b.txt"}, 0, 0);
  r->defaultExtension = "txt";
  result = dialogs->buildResult(r, false);
  EXPECT_FALSE(result.isOk());
  EXPECT_EQ(dialogs->getLastDirectory(), string("C:\\a\\"));
  dialogs->setLastDirectory(saved);
}
