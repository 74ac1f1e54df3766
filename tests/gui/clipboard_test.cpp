// The process clipboard against the real X clipboard of the test's display: texts and XML
// written by the program read back with xclip, texts put there by xclip read by the
// program, the change notices of the viewer chain, offered files and their clean-up, and
// the system's synthesised CF_TEXT.
#include "base/files.h"
#include "base/member_listener.h"
#include "base/widestring.h"
#include "gui/clipboard.h"
#include "tests/host_tools.h"
#include "toolkit_fixture.h"
#include "xclip_input.h"
#include <shlobj.h>
#include <iostream>
#include <string>

namespace clipboard_test {

namespace {

using toolkit::Fixture;
using toolkit::pumpUntil;

struct Counter : EventListener {
  void onEvent(IEvent*) override { ++count; }
  int count = 0;
};

// Puts the text on the X clipboard from outside until the program's reading gives the
// wanted text; seen is what it read last.
bool xclipReadBack(const std::string& text, const std::string& wanted, std::string& seen) {
  return xclip::putUntilNoticed(text, [&] {
    seen = getClipboard()->getText().c_str();
    return seen == wanted;
  });
}

bool fileExists(const string& path) {
  WideString w(path);
  return GetFileAttributesW((LPCWSTR)w.c_str()) != INVALID_FILE_ATTRIBUTES;
}

string makeFile(const string& directory, const char* name, const char* content) {
  string path = directory;
  path.append(name);
  WideString w(path);
  HANDLE h = CreateFileW((LPCWSTR)w.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n = 0;
  WriteFile(h, content, (DWORD)strlen(content), &n, nullptr);
  CloseHandle(h);
  return path;
}

class ClipboardTest : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    ZELK_REQUIRE_TOOLS("xclip", "xmllint");
  }
};

TEST_F(ClipboardTest, TextAndXmlReachTheXClipboard) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<export>\n  <Device name=\"r\xC3\xB6uter &amp; co\"/>\n</export>\n";
  ASSERT_TRUE(getClipboard()->setText(string(xml.c_str())));
  std::string seen;
  EXPECT_TRUE(pumpUntil([&] { return (seen = xclip::out()) == xml; }, 15000)) << "xclip read: " << seen;
  // Back through the program's own reading.
  EXPECT_EQ(std::string(getClipboard()->getText().c_str()), xml);
  // xmllint agrees that the text is well-formed XML.
  std::string out = toolkit::shell("timeout 5 xclip -o -selection clipboard | xmllint --noout - 2>&1; echo rc=$?");
  EXPECT_EQ(out, "rc=0\n");
}

TEST_F(ClipboardTest, TextFromXclipIsReadAsUtf8) {
  ASSERT_TRUE(openTop("clipboard", Rect(100, 100, 300, 200)));
  const std::string text = "pasted \xE2\x82\xAC 42\nsecond line";
  std::string seen;
  // Wine turns the X text's line feeds into the system's CR LF.
  const std::string windowsText = "pasted \xE2\x82\xAC 42\r\nsecond line";
  EXPECT_TRUE(xclipReadBack(text, windowsText, seen)) << seen;
}

TEST_F(ClipboardTest, XmlFromXclipIsReadWhole) {
  ASSERT_TRUE(openTop("clipboard", Rect(100, 100, 300, 200)));
  const std::string xml = "<export><Device name=\"gw-\xC3\xA9\" addresses=\"10.0.0.1\"/><Service port=\"161\"/></export>";
  std::string seen;
  EXPECT_TRUE(xclipReadBack(xml, xml, seen)) << seen;
}

TEST_F(ClipboardTest, ChangesAreAnnounced) {
  Ptr<Counter> counter(new Counter);
  Ptr<IBase> subscription(subscribe(getClipboard()->getChangeEvent(), counter));
  pumpMessages(200);
  int before = counter->count;
  ASSERT_TRUE(getClipboard()->setText(string("one")));
  EXPECT_TRUE(pumpUntil([&] { return counter->count > before; }, 5000));
  before = counter->count;
  ASSERT_TRUE(getClipboard()->empty());
  EXPECT_TRUE(pumpUntil([&] { return counter->count > before; }, 5000));
  EXPECT_EQ(getClipboard()->getText(), string());
  before = counter->count;
  EXPECT_TRUE(xclip::putUntil("from outside", [&] { return counter->count > before; })) << "a foreign owner is a change too";
}

TEST_F(ClipboardTest, OnlyUnicodeTextGivesTheSynthesisedAnsiText) {
  HWND owner = (HWND)messageWindow->getWindow();
  ASSERT_TRUE(openClipboardFor(owner));
  EmptyClipboard();
  const wchar16 wide[] = {'a', 'b', 'c', 0};
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof wide);
  memcpy(GlobalLock(block), wide, sizeof wide);
  GlobalUnlock(block);
  ASSERT_TRUE(SetClipboardData(CF_UNICODETEXT, block));
  CloseClipboard();
  HGLOBAL ansi = getClipboard()->getData(CF_TEXT);
  ASSERT_TRUE(ansi) << "the system makes CF_TEXT from CF_UNICODETEXT";
  ASSERT_TRUE(openClipboardFor(owner));
  ansi = GetClipboardData(CF_TEXT);
  EXPECT_STREQ((const char*)GlobalLock(ansi), "abc");
  GlobalUnlock(ansi);
  CloseClipboard();
  EXPECT_EQ(getClipboard()->getText(), string("abc"));
}

TEST_F(ClipboardTest, OfferedFilesLiveUntilTheNextChange) {
  Ptr<TempDirectory> source(new TempDirectory(string("cliptest")));
  string a = makeFile(source->path(), "first.txt", "one");
  string b = makeFile(source->path(), "second.txt", "two");
  vector<string> paths;
  paths.push_back(a);
  paths.push_back(b);
  ASSERT_TRUE(getClipboard()->setFiles(paths));
  pumpMessages(200);
  string directory = getClipboard()->getFileDirectory();
  ASSERT_FALSE(directory.empty());
  string movedA = directory;
  movedA.append("first.txt");
  EXPECT_TRUE(fileExists(movedA)) << "still offered after its own change notice";
  EXPECT_FALSE(fileExists(a)) << "moved, not copied";
  // The clipboard's CF_HDROP names both files.
  HGLOBAL drop = getClipboard()->getData(CF_HDROP);
  ASSERT_TRUE(drop);
  ASSERT_TRUE(openClipboardFor((HWND)messageWindow->getWindow()));
  drop = GetClipboardData(CF_HDROP);
  const DROPFILES* header = (const DROPFILES*)GlobalLock(drop);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->pFiles, 20u);
  EXPECT_TRUE(header->fWide);
  const wchar16* names = (const wchar16*)((const char*)header + header->pFiles);
  std::string first = utf16ToUtf8(names).c_str();
  size_t len = 0;
  while (names[len]) ++len;
  std::string second = utf16ToUtf8(names + len + 1).c_str();
  GlobalUnlock(drop);
  CloseClipboard();
  EXPECT_EQ(first, movedA.c_str());
  EXPECT_NE(second.find("second.txt"), std::string::npos);

  // A second offer: the first directory goes with the change.
  string c = makeFile(source->path(), "third.txt", "three");
  vector<string> more;
  more.push_back(c);
  ASSERT_TRUE(getClipboard()->setFiles(more));
  EXPECT_TRUE(pumpUntil([&] { return !fileExists(movedA); }, 5000)) << "the first offer's files are deleted";
  EXPECT_NE(getClipboard()->getFileDirectory(), directory);
  // A path that does not exist offers nothing.
  vector<string> missing;
  missing.push_back(string("C:\\no\\such\\file.txt"));
  EXPECT_FALSE(getClipboard()->setFiles(missing));
}

}  // namespace

}  // namespace clipboard_test
