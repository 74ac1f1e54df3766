// The entry of the test programs under wine. The process ends through TerminateProcess
// with the tests' result: some programs' tear-down under wine ends the process with code 0,
// which made ctest count failed programs as passed.
#include <gtest/gtest.h>
#include <cstdio>
#include <windows.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  fflush(stdout);
  fflush(stderr);
  TerminateProcess(GetCurrentProcess(), (UINT)result);
  return result;
}
