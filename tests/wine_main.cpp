// The entry of the test programs under wine. The process ends at once with the tests'
// result, without Wine's process shut-down: there, the detaching system libraries of a
// program that had shown windows can lose the X connection, and the process then ends with
// code 0 whatever the tests' result was (or, now and then, never ends).
#include <gtest/gtest.h>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  fflush(stdout);
  fflush(stderr);
  _exit(result);
}
