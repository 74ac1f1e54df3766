// The crash handler in a real crash: this program runs itself as a child (the test
// CrashChild.DISABLED_Run with ZELK_CRASH_CHILD naming what to do; disabled, so that only the
// parent's explicit filter runs it and the listed tests never show it), the child installs the handler
// over a scratch program directory and fails; the test reads the report the child appended
// to data\crash.txt. Every child runs under `timeout`, so a handler that hangs, or a
// debugger the system starts, fails the test instead of blocking it.
#include "base/diag.h"
#include "base/stringstream.h"
#include "base/thread.h"
#include "base/version.h"
#include "client/system/core/crash_report.h"
#include "client/system/crash_handler.h"
#include "tests/client/local_paths.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// This test program (ZELK_TEST_PROGRAM, its target name) is also the crashing child.
std::string self() { return std::string(ZELK_BINARY_DIR) + "/" + ZELK_TEST_PROGRAM + ".exe.so"; }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

struct ChildResult {
  int status = -1;
  std::string out;
};

// Runs this program as a child doing `mode` with the program directory `dir`.
ChildResult runChild(const std::string& mode, const std::string& dir) {
  ChildResult r;
  std::string outPath = dir + "/child.out";
  std::string command = "ZELK_CRASH_CHILD=" + mode + " ZELK_CRASH_DIR='" + dir + "' WINEDEBUG=-all timeout 90 wine " +
                        self() + " --gtest_also_run_disabled_tests --gtest_filter=CrashChild.DISABLED_Run >'" + outPath +
                        "' 2>&1";
  int s = std::system(command.c_str());
  r.status = s == -1 ? -1 : WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
  r.out = clienttest::readFile(outPath);
  return r;
}

__attribute__((noinline)) void writeThroughNull(int value) {
  volatile int* volatile p = nullptr;
  *p = value;
}

__attribute__((noinline)) int divide(volatile int a, volatile int b) { return a / b; }

__attribute__((noinline)) int recurse(volatile int n) {
  volatile char pad[256];
  pad[0] = (char)n;
  if (n < 0) return 0;  // never: the stack ends first
  return recurse(n + 1) + pad[0];
}

// A thread made without the program's Thread class: it has no stack top registered.
DWORD WINAPI unregisteredThread(void*) {
  writeThroughNull(2);
  return 0;
}

__attribute__((noinline)) void deeper(const char* mode, int depth) {
  if (depth > 0) {
    deeper(mode, depth - 1);
    return;
  }
  std::string m = mode;
  if (m == "null-write") writeThroughNull(7);
  if (m == "assert") ZELK_ASSERT_TEXT(depth == 1, "depth == 1");
  if (m == "divide") cout << divide(1, 0) << endl;
  if (m == "overflow") cout << recurse(0) << endl;
  if (m == "registered-thread") {
    Ptr<Thread> t = new Thread([](uint32_t) -> int32_t {
      writeThroughNull(1);
      return 0;
    });
    WaitForSingleObject(t->getHandle(), INFINITE);
  }
  if (m == "unknown-thread") {
    HANDLE t = CreateThread(nullptr, 0, unregisteredThread, nullptr, 0, nullptr);
    WaitForSingleObject(t, INFINITE);
  }
}

// The child's side, run only by runChild (which names it and sets its environment).
TEST(CrashChild, DISABLED_Run) {
  const char* mode = getenv("ZELK_CRASH_CHILD");
  const char* dir = getenv("ZELK_CRASH_DIR");
  ASSERT_TRUE(mode && dir) << "the crashing child runs only as runChild starts it";
  string directory = clienttest::clientPathOf(dir);
  directory.append("\\");
  setCrashProgramDirectory(directory);
  volatile int stackTop = 0;
  installCrashHandler((void*)&stackTop);
  debugLog("before the crash");
  cout << "crashing" << endl;
  deeper(mode, 3);
  cout << "survived" << endl;
}

// The report's parts, read from the file.
struct Report {
  std::vector<std::string> lines;
  std::string text;
  size_t find(const std::string& prefix, size_t from = 0) const {
    for (size_t i = from; i < lines.size(); ++i)
      if (lines[i].rfind(prefix, 0) == 0) return i;
    return std::string::npos;
  }
};

Report readReport(const clienttest::ScratchDirectory& dir) {
  Report r;
  r.text = clienttest::readFile(dir / "data/crash.txt");
  r.lines = lines(r.text);
  return r;
}

// Checks the whole shape of one report that starts at line `at`; returns the line after it.
size_t checkReport(const Report& r, size_t at, const std::string& exceptionName, const std::string& moduleName) {
  std::smatch m;
  EXPECT_LT(at, r.lines.size());
  if (at >= r.lines.size()) return at;
  std::regex head(std::string("^") + ZELK_VERSION + " " + exceptionName + " at: ([0-9a-f]+)\r?$");
  EXPECT_TRUE(std::regex_match(r.lines[at], m, head)) << r.lines[at];
  std::string address = m.size() > 1 ? m[1].str() : "";
  EXPECT_TRUE(std::regex_match(r.lines[at + 2], m, std::regex("^rip=([0-9a-f]+) eflags=[0-9a-f]+\r?$"))) << r.lines[at + 2];
  if (m.size() > 1) {
    EXPECT_EQ(m[1].str(), address);
  }
  EXPECT_TRUE(std::regex_match(r.lines[at + 3], std::regex("^rdi=[0-9a-f]+ rsi=[0-9a-f]+ rbp=[0-9a-f]+ rsp=[0-9a-f]+\r?$")))
      << r.lines[at + 3];
  EXPECT_TRUE(std::regex_match(r.lines[at + 4], std::regex("^rax=[0-9a-f]+ rbx=[0-9a-f]+ rcx=[0-9a-f]+ rdx=[0-9a-f]+\r?$")))
      << r.lines[at + 4];
  EXPECT_EQ(r.lines[at + 6].substr(0, 4), "log:");
  size_t trace = r.find("backtrace:", at);
  size_t trace2 = r.find("unreliable backtrace:", at);
  if (trace2 != std::string::npos && (trace == std::string::npos || trace2 < trace)) trace = trace2;
  EXPECT_NE(trace, std::string::npos);
  bool logged = false;
  for (size_t i = at + 7; i < trace && i < r.lines.size(); ++i)
    if (r.lines[i].find("before the crash") != std::string::npos) logged = true;
  EXPECT_TRUE(logged) << "the debug history is in the report";
  size_t modules = r.find("modules:", trace);
  EXPECT_NE(modules, std::string::npos);
  EXPECT_GT(modules, trace + 2) << "at least one backtrace address";
  bool ownModule = false;
  size_t stack = r.find("stack: ", modules);
  EXPECT_NE(stack, std::string::npos);
  if (stack == std::string::npos) return r.lines.size();
  for (size_t i = modules + 1; i < stack; ++i) {
    if (r.lines[i].empty() || r.lines[i] == "\r") continue;
    EXPECT_TRUE(std::regex_match(r.lines[i], std::regex("^[0-9a-f]+-[0-9a-f]+\t[^\r]+\r?$"))) << r.lines[i];
    if (r.lines[i].find(moduleName) != std::string::npos) ownModule = true;
  }
  EXPECT_TRUE(ownModule) << "the failing module is listed: " << moduleName;
  EXPECT_TRUE(std::regex_match(r.lines[stack], m, std::regex("^stack: ([0-9]+) ([0-9]+)\r?$"))) << r.lines[stack];
  unsigned long distance = m.size() > 2 ? std::stoul(m[2].str()) : 0;
  EXPECT_GT(distance, 0u);
  unsigned long dumped = distance < 10000 ? distance : 10000;
  // Full lines of 16 bytes: four groups of eight hex digits.
  size_t full = dumped / 16, i = stack + 1;
  for (size_t n = 0; n < full && i < r.lines.size(); ++n, ++i)
    EXPECT_TRUE(std::regex_match(r.lines[i], std::regex("^([0-9a-f]{8} ){3}[0-9a-f]{8}\r?$"))) << r.lines[i];
  return i + 1;
}

class CrashHandler : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(mkdir((dir / "data").c_str(), 0755), 0); }
  clienttest::ScratchDirectory dir;
};

TEST_F(CrashHandler, AccessViolationWritesTheReportAndEndsTheProcess) {
  ChildResult c = runChild("null-write", dir.path());
  EXPECT_NE(c.out.find("crashing"), std::string::npos) << c.out;
  EXPECT_EQ(c.out.find("survived"), std::string::npos) << c.out;
  EXPECT_NE(c.out.find("*** EXCEPTION"), std::string::npos) << c.out;
  EXPECT_EQ(c.status, 5) << "the process ends with the exception code (its low byte)\n" << c.out;
  EXPECT_EQ(c.out.find("Unhandled exception"), std::string::npos) << "no system debugger ran\n" << c.out;
  Report r = readReport(dir);
  ASSERT_FALSE(r.lines.empty()) << c.out;
  checkReport(r, 0, "ACCESS VIOLATION", ZELK_TEST_PROGRAM);
  EXPECT_EQ(r.find("unreliable"), std::string::npos) << "the frame chain reached the crash\n" << r.text;
}

// Reports accumulate in the file; a failed assertion (a write to address 0) and an integer
// division by zero each append theirs.
TEST_F(CrashHandler, ReportsAccumulate) {
  ChildResult a = runChild("assert", dir.path());
  EXPECT_NE(a.out.find("BUG in zelk version " ZELK_VERSION ": ASSERT depth == 1 failed in "), std::string::npos) << a.out;
  ChildResult b = runChild("divide", dir.path());
  EXPECT_NE(b.status, 0);
  Report r = readReport(dir);
  size_t next = checkReport(r, 0, "ACCESS VIOLATION", ZELK_TEST_PROGRAM);
  size_t second = r.find(ZELK_VERSION " INT DIVIDE BY ZERO at: ", next - 1);
  ASSERT_NE(second, std::string::npos) << r.text;
  checkReport(r, second, "INT DIVIDE BY ZERO", ZELK_TEST_PROGRAM);
}

TEST_F(CrashHandler, RegisteredThreadGetsAReport) {
  ChildResult c = runChild("registered-thread", dir.path());
  EXPECT_EQ(c.status, 5) << c.out;
  Report r = readReport(dir);
  ASSERT_FALSE(r.lines.empty()) << c.out;
  checkReport(r, 0, "ACCESS VIOLATION", ZELK_TEST_PROGRAM);
  size_t stack = r.find("stack: ");
  ASSERT_NE(stack, std::string::npos);
  EXPECT_EQ(r.lines[stack].rfind("stack: 1 ", 0), 0u) << "one registered thread: " << r.lines[stack];
}

TEST_F(CrashHandler, UnknownThreadEndsWithoutReport) {
  ChildResult c = runChild("unknown-thread", dir.path());
  EXPECT_NE(c.out.find("*** EXCEPTION"), std::string::npos) << c.out;
  EXPECT_NE(c.out.find("unknown thread "), std::string::npos) << c.out;
  EXPECT_EQ(c.status, 5) << c.out;
  EXPECT_FALSE(clienttest::fileExists(dir / "data/crash.txt"));
}

TEST_F(CrashHandler, StackOverflowGetsAReport) {
  ChildResult c = runChild("overflow", dir.path());
  EXPECT_NE(c.status, 0);
  EXPECT_NE(c.status, 124) << "the child hung";
  Report r = readReport(dir);
  ASSERT_FALSE(r.lines.empty()) << c.out;
  EXPECT_EQ(r.lines[0].rfind(ZELK_VERSION " STACK OVERFLOW at: ", 0), 0u) << r.lines[0];
  size_t stack = r.find("stack: ");
  ASSERT_NE(stack, std::string::npos);
  // Deep recursion: the dump stops at 10,000 bytes, 625 full lines.
  EXPECT_GE(r.lines.size(), stack + 1 + 625);
}

// Without a data directory the report is lost, but the process still ends at once.
TEST(CrashHandlerNoData, MissingDataDirectory) {
  clienttest::ScratchDirectory dir;
  ChildResult c = runChild("null-write", dir.path());
  EXPECT_EQ(c.status, 5) << c.out;
  EXPECT_FALSE(clienttest::fileExists(dir / "data"));
}

TEST(CrashModules, ListHoldsThisProgramAndKernel32) {
  ostringstream log;
  vector<ModuleRecord> modules = listModules(log);
  EXPECT_EQ(log.str().length(), 0u) << log.str().c_str();
  bool self = false, kernel = false;
  for (const ModuleRecord& m : modules) {
    EXPECT_LT(m.start, m.end);
    std::string name(m.name.c_str());
    if (name.find(ZELK_TEST_PROGRAM) != std::string::npos) self = true;
    if (name == "kernel32" || name == "KERNEL32") kernel = true;
    EXPECT_EQ(name.find(".dll"), std::string::npos) << name;
  }
  EXPECT_TRUE(self);
  EXPECT_TRUE(kernel);
  // This function's own code lies in a listed module.
  EXPECT_TRUE(isInModule(modules, reinterpret_cast<uintptr_t>(&writeThroughNull)));
  ostringstream all;
  printStartupModules(all);
  std::vector<std::string> printed = lines(all.str().c_str());
  ASSERT_FALSE(printed.empty());
  EXPECT_EQ(printed[0], "modules:");
  EXPECT_EQ(printed.size(), modules.size() + 1);
}

}  // namespace
