// The environment of a test run (test_paths.h).
#include "tests/test_paths.h"
#include <cstdio>
#include <cstdlib>

namespace zelktest {

const char* testEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) {
    std::fprintf(stderr, "test environment: %s is not set (run the test through ctest, which sets it)\n", name);
    std::fflush(stderr);
    std::abort();
  }
  return value;
}

}  // namespace zelktest
