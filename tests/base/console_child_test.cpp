// cout lines leave the process on its standard output in order (under wine: the wine
// process's standard output), and the executable exports the stream interface.
#include "tests/host.h"
#include <gtest/gtest.h>
#include <string>

// The child program, named by the test run's environment (tests/CMakeLists of base).
#define STREAM_CHILD ::zelktest::testEnv("STREAM_CHILD")

// The child program run to its end with one argument: its standard output and error.
static testhost::Result child(const std::string& mode) { return testhost::runProgram(STREAM_CHILD, {mode}); }

static std::string expectedOrder() {
  std::string out;
  for (int i = 0; i < 500; ++i) {
    out += "cout line " + std::to_string(i) + "\n";
    out += "logLine " + std::string(i % 300, (char)('a' + i % 26)) + "\n";
    if (i % 50 == 0) {
      char hexText[16];
      snprintf(hexText, sizeof hexText, "%x", i);
      out += std::string(300, 'x') + hexText + "\n";
    }
  }
  return out + "end\n";
}

TEST(ConsoleChild, LinesKeepTheirOrder) {
  std::string out = child("order").out;
  EXPECT_EQ(out, expectedOrder());
}

TEST(ConsoleChild, CerrCarriesItsOwnLines) {
  std::string err = child("order").err;
  std::string expected;
  for (int i = 0; i < 500; ++i) expected += "cerr line " + std::to_string(i) + "\n";
  EXPECT_NE(err.find(expected), std::string::npos);
}

TEST(ConsoleChild, UnflushedOutputIsLostAtExit) {
  EXPECT_EQ(child("unflushed").out, "flushed\n");
}

#ifndef ZELK_NATIVE
TEST(ConsoleChild, ExecutableExportsTheStreamInterface) {
  EXPECT_EQ(child("exports").out, "through the export table\nexports found: 21 of 21\n");
}
#endif
