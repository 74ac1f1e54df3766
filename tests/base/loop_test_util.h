// Helpers of the globals, events, timers, threads and wait-loop tests: the process globals
// for one test, a timer backend the test drives, cout captured into a string, and a child
// program run to its end with its output and exit status.
#pragma once
#include "base/consolebuf.h"
#include "base/globals.h"
#include "base/ostream.h"
#include "base/timer.h"
#include "tests/host.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace looptest {

// cout's output into a string for the lifetime of the capture.
class CoutCapture {
public:
  CoutCapture() {
    cout.flush();
    text().clear();
    saved = coutBuffer()->setWriter(&write);
  }
  ~CoutCapture() {
    cout.flush();
    coutBuffer()->setWriter(saved);
  }
  std::string str() {
    cout.flush();
    return text();
  }

private:
  static std::string& text() {
    static std::string t;
    return t;
  }
  static int64_t write(SysHandle, const void* data, uint32_t n) {
    text().append((const char*)data, n);
    return n;
  }
  consolebuf::Writer saved;
};

// A timer backend whose clock the test sets and whose system timer only records.
class FakeBackend : public TimerBackend {
public:
  explicit FakeBackend(uint32_t start) : ticks(start) {}
  uint32_t now() override { return ticks; }
  bool arm(uint32_t ms) override {
    armedMs = ms;
    ++arms;
    armed = true;
    return true;
  }
  void disarm() override {
    ++disarms;
    armed = false;
  }
  uint32_t ticks;
  uint32_t armedMs = 0;
  int arms = 0;
  int disarms = 0;
  bool armed = false;
};

// BaseGlobals for one test; with a start tick, its TimerManager runs on a FakeBackend.
class Globals {
public:
  Globals() { globals = new BaseGlobals; }
  explicit Globals(uint32_t startTick) : Globals() {
    delete base->timerManager;
    base->timerManager = new TimerManager;
    backend = new FakeBackend(startTick);
    base->timerManager->setBackend(backend);
  }
  ~Globals() { delete globals; }
  TimerManager* timers() const { return base->timerManager; }
  // Advances the clock and delivers WM_TIMER.
  void tick(uint32_t ms) {
    backend->ticks += ms;
    base->timerManager->onTimer(nullptr);
  }
  FakeBackend* backend = nullptr;

private:
  BaseGlobals* globals;
};

typedef testhost::Result ChildResult;

inline std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The program that the tests run for what must end a process, named by the test run's
// environment (tests/base/CMakeLists.txt).
#define LOOP_CHILD ::zelktest::testEnv("LOOP_CHILD")

// Runs the helper program with one argument; its standard output and error are read back.
inline ChildResult runChild(const std::string& program, const std::string& argument) {
  return testhost::runProgram(program, {argument});
}

// The lines of a text.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    result.push_back(line);
  }
  return result;
}

}  // namespace looptest
