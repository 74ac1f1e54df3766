// The entry of the test programs under wine. The process ends at once with the tests'
// result through the system's exit: some programs' tear-down under wine ended the process
// with code 0, which made ctest count failed programs as passed.
#include <gtest/gtest.h>
#include <cstdio>
#include <sys/syscall.h>
#include <unistd.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  fflush(stdout);
  fflush(stderr);
  syscall(SYS_exit_group, result);
  return result;
}
