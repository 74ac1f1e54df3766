// The clipboard watcher and the confirmer's clipboard against the real X clipboard of the
// test's display: exports put there by xclip are recognised by their first type, plain texts
// are not, and the export text the confirmer writes is what xclip reads back (and xmllint
// accepts).
#include "base/globals.h"
#include "base/member_listener.h"
#include "client/session/clipboard_watcher.h"
#include "client/session/confirmer.h"
#include "gui/clipboard.h"
#include "tests/base/test_files.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace clipboard_watcher_win32_test {

namespace {

std::string text(const string& s) { return std::string(s.c_str(), s.length()); }

// Runs the thread's messages until done() holds or ms pass.
bool pumpUntil(const std::function<bool()>& done, int ms) {
  DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    if ((int)(GetTickCount() - start) > ms) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}



// Puts a text on the X clipboard from outside the program; xclip serves it for 15 s at most.
void xclipIn(const std::string& t) {
  std::string file = "/tmp/zelk-watch-" + std::to_string(GetCurrentProcessId());
  FILE* f = fopen(file.c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(t.data(), 1, t.size(), f);
  fclose(f);
  std::system(("( timeout 15 xclip -quiet -selection clipboard -t UTF8_STRING -i " + file + " ) >/dev/null 2>&1 &")
                  .c_str());
}

// Counts the watcher's events and keeps the type name it had at each.
class Counter : public EventListener {
public:
  explicit Counter(ClipboardWatcher* w) : watcher(w) {}
  void onEvent(IEvent*) override {
    ++n;
    types.push_back(text(watcher->getTypeName()));
  }
  ClipboardWatcher* watcher;
  int n = 0;
  std::vector<std::string> types;
};

const char* const kExport =
    "<?xml version=\"1.0\" ?>\r\n<zelk version=\"1.0\">\r\n <NetworkMap>\r\n  <sys-name>core</sys-name>\r\n"
    " </NetworkMap>\r\n <Device>\r\n  <sys-name>r1</sys-name>\r\n </Device>\r\n</zelk>\r\n";

class ClipboardWatcherX : public ::testing::Test {
protected:
  void TearDown() override {
    // The texts put there by xclip go with it, so that a second try starts clean.
    testfiles::capture("pkill -f '/tmp/zelk-watch-" + std::to_string(GetCurrentProcessId()) + "$'");
    releaseClipboardWatcher();
    releaseProcessClipboard();
    releaseClipboard();
    pumpUntil([] { return false; }, 100);
  }
};

TEST_F(ClipboardWatcherX, FollowsWhatAnotherProgramPutsThere) {
  ZELK_REQUIRE_TOOLS("xclip");
  ClipboardWatcher* watcher = getClipboardWatcher();
  Ptr<Counter> counter(new Counter(watcher));
  Ptr<IBase> sub(subscribe(watcher->getDependee(), counter));
  pumpUntil([] { return false; }, 200);

  xclipIn(kExport);
  EXPECT_TRUE(pumpUntil([&] { return counter->n >= 1 && text(watcher->getTypeName()) == "NetworkMap"; }, 8000))
      << "type: " << text(watcher->getTypeName()) << ", clipboard: " << text(getClipboard()->getText());

  xclipIn("nothing but words");
  EXPECT_TRUE(pumpUntil([&] { return watcher->getTypeName().empty(); }, 8000)) << text(watcher->getTypeName());
  pumpUntil([] { return false; }, 300);
  // The system may announce one change of the clipboard more than once: every event told
  // must have seen the export, none the plain text.
  for (const std::string& type : counter->types) EXPECT_EQ(type, "NetworkMap") << "plain text tells nobody";
}

TEST_F(ClipboardWatcherX, TheConfirmersCopyIsWhatOthersRead) {
  ZELK_REQUIRE_TOOLS("xclip");
  ClipboardWatcher* watcher = getClipboardWatcher();
  Ptr<ConfirmerUi> ui(newDefaultConfirmerUi());
  ASSERT_TRUE(ui->setClipboardText(string(kExport)));
  EXPECT_TRUE(pumpUntil([&] { return text(watcher->getTypeName()) == "NetworkMap"; }, 5000))
      << text(watcher->getTypeName());
  // xclip asks the program for the text while the loop runs.
  // Wine hands text to X programs with Unix line ends.
  std::string expected;
  for (const char* c = kExport; *c; ++c)
    if (*c != '\r') expected.push_back(*c);
  std::string seen;
  std::string file = "/tmp/zelk-watch-out-" + std::to_string(GetCurrentProcessId());
  std::system(("( timeout 5 xclip -o -selection clipboard > " + file + " ) >/dev/null 2>&1 &").c_str());
  pumpUntil(
      [&] {
        seen = testfiles::capture("cat " + file + " 2>/dev/null");
        return seen.size() >= expected.size();
      },
      8000);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(testfiles::capture("xmllint --noout " + file + " >/dev/null 2>&1; echo $?"), "0\n");
  remove(file.c_str());
}

}  // namespace

}  // namespace clipboard_watcher_win32_test
