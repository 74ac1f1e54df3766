// Folders and programs of a test run. ctest hands them to every test program in its
// environment (see zelk_test in cmake/zelk.cmake) instead of compiling them in, so that a
// compiled test does not depend on where the checkout and its build lie, and a compiler
// cache serves a checkout in another folder. Every test source sees this header first.
//
//   std::string(ZELK_SOURCE_DIR) + "/tests/peer/seeds/demo.seed"
//
// A name that the environment lacks ends the program with a line naming it.
#pragma once

namespace zelktest {
// The value of the environment variable name; ends the process when it is not set.
const char* testEnv(const char* name);
}  // namespace zelktest

#define ZELK_SOURCE_DIR ::zelktest::testEnv("ZELK_SOURCE_DIR")        // the checkout
#define ZELK_BINARY_DIR ::zelktest::testEnv("ZELK_BINARY_DIR")        // the test program's build folder
#define ZELK_TEST_PROGRAM ::zelktest::testEnv("ZELK_TEST_PROGRAM")    // the test program's target name
#define ZELK_PEER_BINARY ::zelktest::testEnv("ZELK_PEER")             // the test server program
