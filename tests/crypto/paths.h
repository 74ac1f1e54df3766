// Runs a test once on the portable path and once on the processor's instructions.
#pragma once
#include "ucrypto/cpu.h"
#include <gtest/gtest.h>

// Hardware selects CRYPTO_PATH_AUTO, so SetUp must first make sure the instructions exist.
enum class Path { Portable, Hardware };

inline std::string pathName(const ::testing::TestParamInfo<Path>& info) {
  return info.param == Path::Portable ? "Portable" : "Hardware";
}

template <bool (*Available)()>
class PathTest : public ::testing::TestWithParam<Path> {
protected:
  void SetUp() override {
    // The skip returns before the path is switched, and the test body does not run.
    if (GetParam() == Path::Hardware && !Available()) GTEST_SKIP() << "the processor lacks the instructions";
    setCryptoPath(GetParam() == Path::Portable ? CRYPTO_PATH_PORTABLE : CRYPTO_PATH_AUTO);
  }
  // Restores the default so that a later test does not inherit the portable path.
  void TearDown() override { setCryptoPath(CRYPTO_PATH_AUTO); }
};

#define PATH_TEST_SUITE(Suite) \
  INSTANTIATE_TEST_SUITE_P(Paths, Suite, ::testing::Values(Path::Portable, Path::Hardware), pathName)
