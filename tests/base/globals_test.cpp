// Process globals and diagnostics: build and tear-down order, the debug history, error
// texts, traces, the backtrace, nameNumber, and failed assertions in a child process.
#include "base/diag.h"
#include "base/globals.h"
#include "base/message_window.h"
#include "base/timer.h"
#include "base/version.h"
#include "loop_child.h"
#include "loop_test_util.h"
#include <gtest/gtest.h>
#include <regex>
#include <string>

namespace {

bool cleanupSawTimersGone = false;
bool cleanupSawBase = false;
// Runs as a hook during the tear-down, and being a plain function it can report only through the
// two flags. At that point the timers and the window must be gone, while base must still point to
// the object being deleted.
void recordCleanup(BaseGlobals& g) {
  cleanupSawTimersGone = g.timerManager == nullptr && !messageWindow;
  cleanupSawBase = base == &g;
}

TEST(BaseGlobals, BuildAndTearDownOrder) {
  // Requires that no earlier test left its globals alive.
  ASSERT_EQ(base, nullptr);
  BaseGlobals* g = new BaseGlobals;
  EXPECT_EQ(base, g);
  EXPECT_NE(g->timerManager, nullptr);
  EXPECT_TRUE(messageWindow);
  EXPECT_EQ(g->traceDepth, 0);
  EXPECT_TRUE(g->threadMap.empty());
  // The hook is static and outlives g, so it is set before the delete and reset right after;
  // otherwise later tear-downs would run it too.
  BaseGlobals::typeRegistryCleanup = &recordCleanup;
  delete g;
  BaseGlobals::typeRegistryCleanup = nullptr;
  EXPECT_EQ(base, nullptr);
  EXPECT_FALSE(messageWindow);
  EXPECT_TRUE(cleanupSawTimersGone);
  EXPECT_TRUE(cleanupSawBase);
}

TEST(BaseGlobals, KeepsAnExistingMessageWindow) {
  messageWindow = createHiddenWindow(nullptr, MessageWindow::NONE);
  MessageWindow* before = messageWindow;
  {
    looptest::Globals g;
    // Building the globals must not replace a window that is already there, but their tear-down
    // destroys it even though the test created it.
    EXPECT_EQ(messageWindow.get(), before);
  }
  EXPECT_FALSE(messageWindow);
}

TEST(DebugLog, WritesTheLineAndKeepsTheLast200Bytes) {
  looptest::Globals g;
  looptest::CoutCapture c;
  debugLog("a");
  debugLog("b");
  // The history holds the bare lines; the "DEBUG: " prefix goes only to the output.
  EXPECT_EQ(base->debugHistory, string("a\nb\n"));
  EXPECT_EQ(c.str(), "DEBUG: a\nDEBUG: b\n");
  std::string big(300, 'x');
  for (int i = 0; i < 300; ++i) big[i] = (char)('a' + i % 26);
  debugLog(strview(big.data(), 300));
  // The line and its newline make 301 bytes, so the 200 kept are the last 199 characters and the
  // newline. That drops the first 101 characters and the earlier "a" and "b" lines.
  std::string expected = big.substr(101) + "\n";
  EXPECT_EQ(std::string(base->debugHistory.c_str(), base->debugHistory.length()), expected);
  EXPECT_EQ(base->debugHistory.length(), 200u);
}

TEST(ErrorText, CodeWithoutAMessageGivesCodeAndColon) {
  EXPECT_EQ(formatErrorCode(0x7FFFFF00u), string("2147483392:"));
  string out;
  EXPECT_EQ(lastErrorText(out, 0x7FFFFF00u), string("2147483392:"));
  EXPECT_EQ(wsaErrorText(out, 0x7FFFFF01u), string("2147483393:"));
}

TEST(ErrorText, KnownCodeCarriesTheSystemText) {
  // The wording depends on the system, so only the code, the colon and the presence of some text
  // after them are checked.
  string t = formatErrorCode(2);
  EXPECT_TRUE(t.startsWith("2:"));
  EXPECT_GT(t.length(), 4u);
}

// The system's messages end in "\r\n" under Win32; the text is part of one log line.
TEST(ErrorText, NoLineBreakAtTheEnd) {
  for (uint32_t code : {2u, 5u, 14u, 1400u}) {
    string t = formatErrorCode(code);
    ASSERT_GT(t.length(), 0u);
    char last = t[t.length() - 1];
    EXPECT_TRUE(last != '\n' && last != '\r' && last != ' ') << code;
    // find gives -1 when nothing is found, so this rules out a line break in the middle as well.
    EXPECT_EQ(t.find("\n"), -1) << code;
  }
}

TEST(TraceScope, NestedScopesIndentByFour) {
  looptest::Globals g;
  looptest::CoutCapture c;
  {
    TraceScope outer("outer");
    EXPECT_EQ(base->traceDepth, 4);
    {
      TraceScope inner("inner");
      EXPECT_EQ(base->traceDepth, 8);
    }
  }
  EXPECT_EQ(base->traceDepth, 0);
  // Both lines of a scope are indented by the depth that holds inside it, so the outermost scope
  // already starts four columns in.
  EXPECT_EQ(c.str(), "    ->outer\n        ->inner\n        <-inner\n    <-outer\n");
}

TEST(Stopwatch, WritesNameAndSeconds) {
  looptest::CoutCapture c;
  { Stopwatch s("load"); }
  std::string out = c.str();
  // The pattern must match the whole output, so exactly one line is allowed. The number may come
  // in exponent form, as very short times can.
  EXPECT_TRUE(std::regex_match(out, std::regex("load: [0-9.e+-]+\n"))) << out;
}

TEST(Ticks, MicrosAreTheTickCountTimesAThousand) {
  uint32_t before = tickCount();
  uint64_t micros = tickMicros();
  uint32_t after = tickCount();
  // Two tick readings bracket the value, since time may pass between the calls. The cast comes
  // before the multiplication because a 32-bit product would wrap after about 71 minutes of ticks.
  EXPECT_GE(micros, (uint64_t)before * 1000);
  EXPECT_LE(micros, (uint64_t)after * 1000);
}

TEST(Backtrace, StartsInsideCaptureBacktrace) {
  EXPECT_EQ(captureBacktrace(0).size(), 0u);
  vector<uintptr_t> frames = captureBacktrace(8);
  ASSERT_GT(frames.size(), 1u);
  EXPECT_LE(frames.size(), 8u);
  uintptr_t self = reinterpret_cast<uintptr_t>(&captureBacktrace);
  // Frames are return addresses, which lie past a function's entry. Testing a > self first keeps
  // the unsigned subtraction from wrapping; 65536 is a generous bound because the function's real
  // size is not known here.
  auto inside = [self](uintptr_t a) { return a > self && a - self < 65536u; };
#ifdef ZELK_NATIVE
  // The sanitizer's interceptor of backtrace() may come first.
  EXPECT_TRUE(inside(frames[0]) || inside(frames[1]));
#else
  EXPECT_TRUE(inside(frames[0])) << std::hex << frames[0] << " " << self;
#endif
}

TEST(NameNumber, FitsTheBufferWhateverTheName) {
  looptest::Globals g;
  EXPECT_STREQ(nameNumber("chart", 12), "chart-12");
  const char* first = nameNumber("x", 1);
  // The result points into a buffer shared through base, so the next call overwrites it; callers
  // must copy what they want to keep.
  EXPECT_EQ(first, base->nameBuffer);
  std::string longName(200, 'n');
  const char* t = nameNumber(longName.c_str(), 4294967295u);
  EXPECT_EQ(strlen(t), 80u);
  // The name is cut, not the number: "-4294967295" takes 11 of the 80 characters and leaves 69 for
  // the name.
  EXPECT_EQ(std::string(t), std::string(69, 'n') + "-4294967295");
}

// A source compiled in a batch is named by its absolute path, one compiled alone by its path
// from the build folder: the report names both from the source root.
TEST(Assertion, SourcePathsAreShownFromTheSourceRoot) {
  struct Case {
    const char* file;
    const char* shown;
  } cases[] = {
      {"../../tests/base/loop_child.h", "tests/base/loop_child.h"},
      {"../base/thread_win32.cpp", "base/thread_win32.cpp"},
      {"/usr/include/c++/12/bits/stl_vector.h", "/usr/include/c++/12/bits/stl_vector.h"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(sourcePath(c.file), c.shown) << c.file;
  // A null path gives an empty string, so the result can be printed without a check.
  EXPECT_STREQ(sourcePath(nullptr), "");
}

TEST(Assertion, ChildPrintsTheBugLineAndFails) {
  // A failed assertion ends the process, so it runs in a child whose output and status are
  // examined here.
  looptest::ChildResult r = looptest::runChild(LOOP_CHILD, "assert");
  // Version and line number come from constants, so moving the check within its header does not
  // break the test. The function signature and the condition are quoted literally and must follow
  // any change there.
  std::string expected = std::string("BUG in zelk version ") + ZELK_VERSION +
                         ": ASSERT n == 3 failed in void failingCheck(int) at tests/base/loop_child.h:" +
                         std::to_string(failingCheckLine);
  std::vector<std::string> out = looptest::lines(r.out);
  ASSERT_FALSE(out.empty()) << "stderr: " << r.err;
  EXPECT_EQ(out.back(), expected);
  EXPECT_NE(r.status, 0);
  // Execution must not continue past the failed check.
  EXPECT_EQ(r.out.find("not reached"), std::string::npos);
}

TEST(Assertion, ClearDuringAFireIsReported) {
  looptest::ChildResult r = looptest::runChild(LOOP_CHILD, "clear-in-fire");
  std::vector<std::string> out = looptest::lines(r.out);
  ASSERT_FALSE(out.empty()) << "stderr: " << r.err;
  // The pattern leaves version and line number open but quotes the condition and the function, so
  // renaming either in the event code means changing it here.
  EXPECT_TRUE(std::regex_match(out.back(), std::regex("BUG in zelk version [^:]+: ASSERT !infire failed in void "
                                                      "Dependee::clear\\(\\) at base/event.cpp:[0-9]+")))
      << out.back();
  EXPECT_NE(r.status, 0);
}

TEST(Assertion, FailedUnlockIsFatal) {
  looptest::ChildResult r = looptest::runChild(LOOP_CHILD, "unlock-free");
  // The system's error text may end in its own line break: empty lines are dropped.
  std::vector<std::string> out;
  for (const std::string& l : looptest::lines(r.out))
    if (!l.empty()) out.push_back(l);
  ASSERT_EQ(out.size(), 2u) << r.out << r.err;
  // rfind with position 0 can match only at the start, which makes this a prefix test. The
  // system's reason has to be printed before the assertion line, since nothing follows that one.
  EXPECT_EQ(out[0].rfind("Mutex::unlock ReleaseSemaphore: ", 0), 0u) << out[0];
  EXPECT_TRUE(std::regex_match(out[1], std::regex("BUG in zelk version [^:]+: ASSERT 0 failed in void Mutex::unlock\\(\\) "
                                                  "at base/thread_(win32|posix).cpp:[0-9]+")))
      << out[1];
  EXPECT_NE(r.status, 0);
}

TEST(Assertion, RefusedSystemTimerIsFatal) {
  looptest::ChildResult r = looptest::runChild(LOOP_CHILD, "settimer-fails");
  std::vector<std::string> out = looptest::lines(r.out);
  ASSERT_FALSE(out.empty()) << r.err;
  // The condition is matched as source text, so any edit to that call's arguments must be repeated
  // here. The parameter list of add is left open.
  EXPECT_TRUE(std::regex_match(out.back(), std::regex("BUG in zelk version [^:]+: ASSERT SetTimer\\(handle, 0, timeout, "
                                                      "NULL\\) failed in void TimerManager::add\\(.*\\) at "
                                                      "base/timer.cpp:[0-9]+")))
      << out.back();
  EXPECT_NE(r.status, 0);
}

}  // namespace
