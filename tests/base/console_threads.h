// Threads share cout: a check that runs the given thread starter with writers that use
// logLine and plain insertions, and verifies that no line tears and no byte is lost.
#pragma once
#include "base/consolebuf.h"
#include "base/log.h"
#include "base/ostream.h"
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace consolethreads {

inline std::string& captured() {
  static std::string text;
  return text;
}

inline int64_t capture(SysHandle, const void* data, uint32_t n) {
  captured().append((const char*)data, n);
  return n;
}

const int LINES = 400;

inline std::string lineOf(int thread, int i) {
  std::string s = "thread " + std::to_string(thread) + " line " + std::to_string(i) + " ";
  s.append(60 + (i * 7 + thread) % 90, (char)('a' + thread));
  return s;
}

// Body of one writer: in phase 0 logLine lines (whole lines), in phase 1 cout insertions
// (pieces).
inline void writer(int thread, int phase) {
  if (phase == 0)
    for (int i = 0; i < LINES; ++i) {
      std::string line = lineOf(thread, i);
      logLine(strview(line.data(), (uint32_t)line.size()));
    }
  else
    for (int i = 0; i < LINES; ++i) cout << "piece" << thread << endl;
}

// For each phase, starts `threads` writers through start(thread index, phase) and waits
// for them with join().
template <class Start, class Join>
void run(int threads, Start start, Join join) {
  cout.flush();
  captured().clear();
  consolebuf::Writer saved = coutBuffer()->setWriter(&capture);
  for (int phase = 0; phase < 2; ++phase) {
    for (int t = 0; t < threads; ++t) start(t, phase);
    join();
  }
  cout.flush();
  coutBuffer()->setWriter(saved);
  EXPECT_TRUE(cout.good());

  std::map<int, int> nextLine;
  std::map<std::string, int> pieces;
  size_t pos = 0;
  const std::string& text = captured();
  std::string rest;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    ASSERT_NE(nl, std::string::npos) << "output ends inside a line";
    std::string line = text.substr(pos, nl - pos);
    pos = nl + 1;
    if (line.compare(0, 7, "thread ") == 0) {
      int t = std::stoi(line.substr(7));
      ASSERT_EQ(line, lineOf(t, nextLine[t])) << "a logLine line tore or came out of order";
      ++nextLine[t];
    } else {
      rest += line;  // insertions of threads may interleave within a line, but stay whole
    }
  }
  for (int t = 0; t < threads; ++t) EXPECT_EQ(nextLine[t], LINES);
  size_t count = 0;
  for (size_t p = rest.find("piece"); p != std::string::npos; p = rest.find("piece", p + 1)) ++count;
  EXPECT_EQ(count, (size_t)threads * LINES);
  EXPECT_EQ(rest.size(), (size_t)threads * LINES * 6);
}

}  // namespace consolethreads
