// The main window's title.
#include "client/frame/core/window_title.h"
#include "base/version.h"
#include <gtest/gtest.h>
#include <string>

// Checks the title's three forms: without a connection the user and address are ignored, and an
// empty user name drops the "@" too.
TEST(WindowTitle, Forms) {
  std::string v = std::string(" - The Zelk ") + ZELK_VERSION;
  auto s = [](const string& t) { return std::string(t.c_str(), t.length()); };
  EXPECT_EQ(s(formatWindowTitle(false, "admin", "127.0.0.1")), "not connected" + v);
  EXPECT_EQ(s(formatWindowTitle(true, "admin", "127.0.0.1")), "admin@127.0.0.1" + v);
  EXPECT_EQ(s(formatWindowTitle(true, "", "host.example")), "host.example" + v);
}
