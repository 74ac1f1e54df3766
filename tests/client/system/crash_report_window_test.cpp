// The crash report window on the test display: its title, the report and comment boxes
// (the report in the small fixed-pitch font), the clipboard, the topmost frame, Send with
// the mail link (opened through a stand-in) and Close, each ending the mode with WM_QUIT;
// and the whole crash-report mode over a file, closed by a timer. One screenshot is kept
// as build/.../tests/client/crash_report_window.png.
#include "base/version.h"
#include "base/widestring.h"
#include "client/system/core/crash_report.h"
#include "client/system/crash_report_window.h"
#include "gui/buttonbar.h"
#include "gui/clipboard.h"
#include "gui/form.h"
#include "tests/client/local_paths.h"
#include "tests/gui/layout_test_util.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using layouttest::pumpPlain;

std::string str(const string& s) { return std::string(s.c_str(), s.length()); }

const char* const REPORT =
    "1.0 ACCESS VIOLATION at: 401a2b\r\n\r\nrip=401a2b eflags=246\r\nlog:\r\nDEBUG text\r\nbacktrace:\r\n401a2b\r\n\r\n"
    "stack: 1 8\r\n01020304 05060708 \r\n";

struct Child {
  HWND handle;
  std::string className;
  std::string text;
};

BOOL CALLBACK collectChild(HWND h, LPARAM p) {
  auto* list = reinterpret_cast<std::vector<Child>*>(p);
  WCHAR name[64];
  GetClassNameW(h, name, 64);
  int n = GetWindowTextLengthW(h);
  std::vector<WCHAR> text(n + 1);
  GetWindowTextW(h, text.data(), n + 1);
  list->push_back(Child{h, str(utf16ToUtf8((const wchar16*)name)), str(utf16ToUtf8((const wchar16*)text.data(), n))});
  return TRUE;
}

std::vector<Child> childrenOf(HWND parent) {
  std::vector<Child> out;
  EnumChildWindows(parent, collectChild, reinterpret_cast<LPARAM>(&out));
  return out;
}

std::vector<Child> editsOf(HWND parent) {
  std::vector<Child> edits;
  for (const Child& c : childrenOf(parent))
    if (c.className == "Edit") edits.push_back(c);
  return edits;
}

// Takes a WM_QUIT left in this thread's queue; answers whether there was one and its code.
bool takeQuit(int* code) {
  MSG msg;
  bool found = false;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      found = true;
      *code = (int)msg.wParam;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return found;
}

class CrashReportWindowTest : public layouttest::Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    links.clear();
    CrashReportWindow::setLinkOpener([this](const string& link) { links.push_back(str(link)); });
  }
  void TearDown() override {
    if (window && window->getWindow()) window->getWindow()->destroy();
    window = nullptr;
    int code;
    takeQuit(&code);
    CrashReportWindow::setLinkOpener(CrashReportWindow::LinkOpener());
    Fixture::TearDown();
  }
  // Whether the frame's window is gone.
  bool gone() {
    IWindow* w = window ? window->getWindow() : nullptr;
    return !w || !IsWindow(w->getHandle());
  }
  void open(const char* text) {
    window = new CrashReportWindow(string(text));
    ASSERT_NE(window->getWindow(), nullptr);
    pumpMessages(50);
  }
  Ptr<CrashReportWindow> window;
  std::vector<std::string> links;
};

TEST_F(CrashReportWindowTest, ShowsTheReportTopmost) {
  open(REPORT);
  HWND h = window->getWindow()->getHandle();
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_TRUE(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(str(window->getWindow()->getText()), std::string("The Zelk ") + ZELK_VERSION + " Crash Report");
  std::vector<Child> edits = editsOf(h);
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[0].text, REPORT);
  EXPECT_EQ(edits[1].text, CRASH_DEFAULT_COMMENT);
  // The report box is multi-line in the 11-pixel fixed-pitch font.
  EXPECT_TRUE(GetWindowLongW(edits[0].handle, GWL_STYLE) & ES_MULTILINE);
  HFONT font = (HFONT)SendMessageW(edits[0].handle, WM_GETFONT, 0, 0);
  LOGFONTW lf;
  ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), (int)sizeof lf);
  EXPECT_EQ(lf.lfHeight, -11);
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  EXPECT_EQ(lf.lfPitchAndFamily, FIXED_PITCH | FF_MODERN);
  EXPECT_EQ(lf.lfQuality, DRAFT_QUALITY);
  // The clipboard holds the report up to its stack dump.
  EXPECT_EQ(str(getClipboard()->getText()), str(crashClipboardText(REPORT)));
  EXPECT_EQ(str(getClipboard()->getText()).find("stack:"), std::string::npos);

  Screenshot shot;
  ASSERT_TRUE(layouttest::screenshot("crash_report_window", shot));
  Rect r = window->getWindow()->getRect();
  EXPECT_GT(shot.darkPixels(r.left, r.top, r.right, r.bottom, 100), 200) << "text is drawn";
}

TEST_F(CrashReportWindowTest, SendMailsTheReportWithAnEmptyDefaultComment) {
  open(REPORT);
  window->send();
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0], str(crashMailLink("", REPORT)));
  EXPECT_EQ(links[0].find("Describe"), std::string::npos);
  EXPECT_TRUE(gone()) << "the window is gone";
  int code = -1;
  EXPECT_TRUE(takeQuit(&code));
  EXPECT_EQ(code, 0);
}

TEST_F(CrashReportWindowTest, SendCarriesTheTypedComment) {
  open(REPORT);
  std::vector<Child> edits = editsOf(window->getWindow()->getHandle());
  ASSERT_EQ(edits.size(), 2u);
  SetWindowTextW(edits[1].handle, L"opened a map \u00e9");
  window->send();
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0], str(crashMailLink("opened a map \xC3\xA9", REPORT)));
  EXPECT_NE(links[0].find("&Body=opened%20a%20map%20%C3%A9%0D%0A1.0%20ACCESS%20VIOLATION"), std::string::npos) << links[0];
}

TEST_F(CrashReportWindowTest, CloseEndsTheModeWithoutMail) {
  open("");
  window->close();
  EXPECT_TRUE(gone());
  EXPECT_TRUE(links.empty());
  int code = -1;
  EXPECT_TRUE(takeQuit(&code));
  EXPECT_EQ(code, 0);
  // Closing the frame itself does the same.
  open(REPORT);
  PostMessageW(window->getWindow()->getHandle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(pumpPlain([&] { return gone(); }, 5000));
  EXPECT_TRUE(links.empty());
}

// The bar's default item is Send; a real click on Close closes the window.
TEST_F(CrashReportWindowTest, ButtonsOfTheBar) {
  open(REPORT);
  ButtonBar* bar = window->getButtons();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getDefaultId(), 1);
  ASSERT_NE(bar->findItem(1), nullptr);
  ASSERT_NE(bar->findItem(2), nullptr);
  EXPECT_EQ(str(bar->findItem(1)->text), "Send");
  EXPECT_EQ(str(bar->findItem(2)->text), "Close");
  // Send stands above Close in the bar at the frame's right side.
  Rect send = bar->itemRect(1), close = bar->itemRect(2);
  EXPECT_LT(send.top, close.top);
  Rect frame = window->getWindow()->getRect();
  Point closeOnScreen = bar->getWindow()->clientToScreen(Point((close.left + close.right) / 2, (close.top + close.bottom) / 2));
  EXPECT_GT(closeOnScreen.x, (frame.left + frame.right) / 2);
  ZELK_REQUIRE_TOOLS("xdotool");
  layouttest::xdoFocus(window->getWindow());
  layouttest::xdoMove(closeOnScreen);
  layouttest::xdo("click 1");
  EXPECT_TRUE(pumpPlain([&] { return gone(); }, 5000));
  EXPECT_TRUE(links.empty());
  // The default item sends.
  open(REPORT);
  window->getButtons()->pressOk();
  EXPECT_EQ(links.size(), 1u);
  EXPECT_TRUE(gone());
}

// Every message of the thread goes through the mode's loop; a thread timer closes the
// window once the report is in it.
std::string seenReport;
int timerCalls = 0;
VOID CALLBACK closeReportWindow(HWND, UINT, UINT_PTR timer, DWORD) {
  // Never longer than 30 s: the mode's loop ends and the test fails instead of hanging.
  if (++timerCalls > 600) {
    KillTimer(nullptr, timer);
    seenReport = "no window";
    PostQuitMessage(1);
    return;
  }
  HWND h = FindWindowW(L"zelk_top", nullptr);
  if (!h || !IsWindowVisible(h)) return;
  KillTimer(nullptr, timer);
  std::vector<Child> edits = editsOf(h);
  seenReport = edits.empty() ? "no edit" : edits[0].text;
  PostMessageW(h, WM_CLOSE, 0, 0);
}

TEST_F(CrashReportWindowTest, ModeShowsTheFileAndEndsWithTheWindow) {
  clienttest::ScratchDirectory dir;
  std::string file;
  for (int i = 0; i < 10005; ++i) file += "line " + std::to_string(i) + "\n";
  clienttest::writeFile(dir / "crash.txt", file);
  string dataDirectory = clienttest::clientPathOf(dir.path());
  dataDirectory.append("\\");
  seenReport.clear();
  timerCalls = 0;
  UINT_PTR timer = SetTimer(nullptr, 0, 50, closeReportWindow);
  ASSERT_NE(timer, 0u);
  EXPECT_EQ(runCrashReportMode(dataDirectory), 0);
  KillTimer(nullptr, timer);
  std::string expected;
  for (int i = 0; i < 10001; ++i) expected += "line " + std::to_string(i) + "\r\n";
  EXPECT_EQ(seenReport.size(), expected.size());
  EXPECT_TRUE(seenReport == expected);

  // A missing file shows an empty report.
  seenReport = "x";
  timerCalls = 0;
  timer = SetTimer(nullptr, 0, 50, closeReportWindow);
  EXPECT_EQ(runCrashReportMode(clienttest::clientPathOf(dir / "nothing\\")), 0);
  KillTimer(nullptr, timer);
  EXPECT_EQ(seenReport, "");
}

}  // namespace
