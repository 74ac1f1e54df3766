// Router file names as local names: what lies under the remote folder becomes a relative
// local name only when every level is plain; hostile names (absolute, drive letters, ".."
// steps, separators inside a level) never become one.
#include "client/panes/routers/core/router_file_names.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// One expected outcome of routerLocalName: the match it returns and the text it leaves in its
// output. An empty relative does not by itself mean refusal, since a name equal to its folder is
// taken and also gives "", so match has to be compared as well.
struct NameCase {
  const char* folder;
  const char* name;
  RouterNameMatch match;
  const char* relative;
};

// The folder matches only up to a level boundary: "dir2/x" begins with "dir" yet is outside it.
// With an empty folder the whole name is relative, so "a/b" gives "\a\b", but an empty name is
// then unsafe.
const NameCase CASES[] = {
    {"flash", "flash", ROUTER_NAME_TAKEN, ""},
    {"flash/", "flash", ROUTER_NAME_TAKEN, ""},
    {"flash", "flash/a.txt", ROUTER_NAME_TAKEN, "\\a.txt"},
    {"flash", "flash/logs/b.log", ROUTER_NAME_TAKEN, "\\logs\\b.log"},
    {"", "a/b", ROUTER_NAME_TAKEN, "\\a\\b"},
    {"dir", "dir2/x", ROUTER_NAME_OUTSIDE, ""},
    {"dir", "other/x", ROUTER_NAME_OUTSIDE, ""},
    {"dir", "dir/../x", ROUTER_NAME_UNSAFE, ""},
    {"dir", "dir/a/../../x", ROUTER_NAME_UNSAFE, ""},
    {"dir", "dir/./x", ROUTER_NAME_UNSAFE, ""},
    {"dir", "dir//x", ROUTER_NAME_UNSAFE, ""},
    {"dir", "dir/x/", ROUTER_NAME_UNSAFE, ""},
    {"", "/etc/passwd", ROUTER_NAME_UNSAFE, ""},
    {"", "..", ROUTER_NAME_UNSAFE, ""},
    {"", "...", ROUTER_NAME_UNSAFE, ""},
    {"", "C:\\evil.txt", ROUTER_NAME_UNSAFE, ""},
    {"", "C:evil.txt", ROUTER_NAME_UNSAFE, ""},
    {"dir", "dir/..\\..\\evil", ROUTER_NAME_UNSAFE, ""},
    {"dir", "dir/x\\y", ROUTER_NAME_UNSAFE, ""},
    {"dir", "dir/name. ", ROUTER_NAME_UNSAFE, ""},
    {"dir", "dir/a\tb", ROUTER_NAME_UNSAFE, ""},
    {"dir", "dir/a*b", ROUTER_NAME_UNSAFE, ""},
    {"", "", ROUTER_NAME_UNSAFE, ""},
};

TEST(RouterFileNamesTest, OnlyPlainLevelsUnderTheFolderBecomeLocalNames) {
  for (const NameCase& c : CASES) {
    SCOPED_TRACE(std::string(c.folder) + " | " + c.name);
    // Filled beforehand so that a call which leaves its output untouched fails: outside and unsafe
    // names must clear it too.
    string relative("junk");
    EXPECT_EQ(routerLocalName(string(c.folder), string(c.name), relative), c.match);
    EXPECT_EQ(std::string(relative.c_str()), std::string(c.relative));
  }
}

// These names carry no leading backslash, unlike the results of routerLocalName: "\x" is refused
// here, while "\a.txt" is a proper result there. The empty name passes.
TEST(RouterFileNamesTest, RelativeLocalNamesOfAnUploadWalk) {
  EXPECT_TRUE(isSafeRelativeName(string("")));
  EXPECT_TRUE(isSafeRelativeName(string("a")));
  EXPECT_TRUE(isSafeRelativeName(string("sub\\deeper\\file.bin")));
  EXPECT_FALSE(isSafeRelativeName(string("..\\x")));
  EXPECT_FALSE(isSafeRelativeName(string("sub\\..\\..\\x")));
  EXPECT_FALSE(isSafeRelativeName(string("\\x")));
  EXPECT_FALSE(isSafeRelativeName(string("a/b")));
  EXPECT_FALSE(isSafeRelativeName(string("C:\\x")));
}

// Every slash at the end goes, not just one, so "/" ends up as the empty folder.
TEST(RouterFileNamesTest, TheFolderLosesItsTrailingSlashes) {
  EXPECT_EQ(std::string(routerFolder(string("a/b//")).c_str()), "a/b");
  EXPECT_EQ(std::string(routerFolder(string("/")).c_str()), "");
}

}  // namespace
