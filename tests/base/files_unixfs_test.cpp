// The file tool and symbolic links of a Unix file system, natively and in the winelib program:
// deletion removes a link itself, and the walks neither count nor enter what a link names. (Not
// in the Windows program under Wine, which cannot tell such links from what they name, nor remove
// them: Wine shows a Windows program a link to a file as that file, without a reparse point, and
// refuses to remove a link to a directory that holds files, as it would refuse the directory.
// On Windows, where links are reparse points, files_test.cpp's directory links stand for them.)
#include "base/files.h"
#include "test_files.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <string>

namespace unixfstest {

string product(const testfiles::TempDir& dir, const std::string& name) {
  std::string p = testfiles::hostPath(dir.path(name));
  return string(p.c_str(), (uint32_t)p.size());
}

void run(const std::string& command) { ASSERT_EQ(testfiles::shell(command), 0) << command; }

void link(const std::string& target, const std::string& name) {
  run("ln -s " + testfiles::shellWord(target) + " " + testfiles::shellWord(name));
}

TEST(FileLinks, DeletionRemovesTheLinksThemselves) {
  testfiles::TempDir d, outside;
  run("mkdir " + testfiles::shellWord(outside.path("precious")) + " " + testfiles::shellWord(d.path("tree")));
  testfiles::writeAll(outside.path("precious/file"), "keep me");
  testfiles::writeAll(d.path("tree/own"), "x");
  link(outside.path("precious"), d.path("tree/link"));
  link(outside.path("precious/file"), d.path("tree/filelink"));
  EXPECT_EQ(pathSize(product(d, "tree")), 1);  // nothing of what the links name
  Ptr<DirectoryIterator> it = new DirectoryIterator(product(d, "tree"), true);
  int count = 0;
  for (string n = it->next(); !n.empty(); n = it->next()) ++count;
  EXPECT_EQ(count, 3);  // own, link, filelink; nothing below the link
  EXPECT_TRUE(deleteNode(product(d, "tree")));
  EXPECT_FALSE(std::filesystem::exists(d.path("tree")));
  EXPECT_EQ(testfiles::readAll(outside.path("precious/file")), "keep me");
  // A link alone, to a directory and to a file.
  link(outside.path("precious"), d.path("solo"));
  EXPECT_TRUE(deleteNode(product(d, "solo")));
  EXPECT_TRUE(deleteDirectory(product(d, "solo")));
  EXPECT_FALSE(std::filesystem::is_symlink(d.path("solo")));
  link(outside.path("precious/file"), d.path("filesolo"));
  EXPECT_TRUE(deleteNode(product(d, "filesolo")));
  EXPECT_TRUE(deleteFile(product(d, "filesolo")));
  EXPECT_FALSE(std::filesystem::is_symlink(d.path("filesolo")));
  EXPECT_EQ(testfiles::readAll(outside.path("precious/file")), "keep me");
}

}  // namespace unixfstest
