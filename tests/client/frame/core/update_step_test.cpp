// Where the update's second step may work: only from a staging directory "\new\".
#include "client/frame/core/update_step.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <string>

// Tests two rules of the update. updateTargetDirectory accepts only a path that ends in a whole
// "\new\" component, in lower case and with its closing backslash, and returns the part before
// "new\"; a refusal leaves the target empty. isKeptByUpdate goes by the entry's name alone.
TEST(UpdateStep, OnlyFromAStagingDirectory) {
  struct Case {
    const char* program;
    bool ok;
    const char* target;
  } cases[] = {
      {"C:\\zelk\\new\\", true, "C:\\zelk\\"},
      {"Z:\\a b\\new\\", true, "Z:\\a b\\"},
      {"C:\\zelk\\", false, ""},
      {"C:\\zelk\\renew\\", false, ""},
      {"C:\\zelk\\new", false, ""},
      {"C:\\zelk\\NEW\\", false, ""},
      {"new\\", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    string target;
    StreamCapture log(cout);
    EXPECT_EQ(updateTargetDirectory(string(c.program), target), c.ok) << c.program;
    EXPECT_EQ(std::string(target.c_str(), target.length()), c.target) << c.program;
    EXPECT_EQ(log.text().empty(), c.ok) << c.program << ": a refusal is logged";
  }
}

TEST(UpdateStep, KeptEntries) {
  for (const char* n : {"data", "new", "uninstall.exe"}) EXPECT_TRUE(isKeptByUpdate(string(n))) << n;
  // The comparison is of the whole name and its case: "Data", "new2" and the empty name are not
  // kept.
  for (const char* n : {"zelk.exe", "Data", "new2", "uninstall.exe.so", ""}) EXPECT_FALSE(isKeptByUpdate(string(n))) << n;
}
