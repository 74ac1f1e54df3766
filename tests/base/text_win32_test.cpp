// The system sides of the text utilities under wine: environment expansion, code pages, and
// the dropped-files block read back by the shell's own DragQueryFileW.
#include "base/displaytext.h"
#include "base/utility.h"
#include "base/widestring.h"
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {
std::string S(const string& s) { return std::string(s.data(), s.length()); }
}  // namespace

TEST(TextWin32, ExpandEnvironment) {
  SetEnvironmentVariableW(L"ZELK_TEST_DIR", L"C:\\gr\u00fc\u00dfe dir");
  EXPECT_EQ(S(expandEnvironment(string("%ZELK_TEST_DIR%\\x.txt"))), "C:\\gr\xc3\xbc\xc3\x9f" "e dir\\x.txt");
  EXPECT_EQ(S(expandEnvironment(string("%ZELK_NO_SUCH_VARIABLE%"))), "%ZELK_NO_SUCH_VARIABLE%");
  EXPECT_EQ(S(expandEnvironment(string("plain"))), "plain");
  // An expansion longer than the first buffer is not cut.
  static WCHAR longValue[3001];
  for (int i = 0; i < 3000; ++i) longValue[i] = L'a';
  SetEnvironmentVariableW(L"ZELK_TEST_LONG", longValue);
  EXPECT_EQ(expandEnvironment(string("%ZELK_TEST_LONG%-%ZELK_TEST_LONG%")).length(), 6001u);
}

TEST(TextWin32, CodePages) {
  // Windows-1252 has the euro sign at 0x80.
  EXPECT_EQ(S(convertCodePage(string("\x80 \xe4"), 1252, CODE_PAGE_UTF8)), "\xe2\x82\xac \xc3\xa4");
  EXPECT_EQ(S(convertCodePage(string("\xe2\x82\xac \xc3\xa4"), CODE_PAGE_UTF8, 1252)), "\x80 \xe4");
  EXPECT_EQ(S(convertCodePage(string(), 1252, CODE_PAGE_UTF8)), "");
  EXPECT_EQ(S(convertCodePage(string("x"), 12345, CODE_PAGE_UTF8)), "");  // no such code page
  EXPECT_EQ(S(normalizeUtf8(string("ok \xc3\xa4"))), "ok \xc3\xa4");
  std::string fixed = S(normalizeUtf8(string("a\xff" "b")));
  EXPECT_EQ(fixed.substr(0, 1), "a");
  EXPECT_NE(fixed.find("\xef\xbf\xbd"), std::string::npos);  // the replacement character
  EXPECT_EQ(S(fromAnsi(toAnsi(string("plain text")))), "plain text");
}

TEST(TextWin32, DropFilesReadByTheShell) {
  vector<string> paths;
  paths.push_back(string("C:\\a.txt"));
  paths.push_back(string("Z:\\tmp\\gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x98\x80.bin"));
  vector<uint8_t> block = makeDropFiles(paths);
  static_assert(sizeof(DROPFILES) == 20, "DROPFILES is 20 bytes");
  ASSERT_EQ(block.size(), 20u + 2 * (9 + 20) + 2);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, block.size());
  memcpy(GlobalLock(memory), block.data(), block.size());
  GlobalUnlock(memory);
  HDROP drop = (HDROP)memory;
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
  for (UINT i = 0; i < 2; ++i) {
    WCHAR name[MAX_PATH];
    UINT n = DragQueryFileW(drop, i, name, MAX_PATH);
    EXPECT_EQ(S(utf16ToUtf8((const wchar16*)name, (int)n)), S(paths[i]));
  }
  GlobalFree(memory);
}
