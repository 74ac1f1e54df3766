// The file tool and symbolic links to files of a Unix file system, natively and in the winelib
// program. (Not in the Windows program under Wine: Wine shows a Windows program such a link as
// the file it names, without a reparse point, and its file calls act on that file, so no
// Windows program can tell the link there; on Windows, where links are reparse points,
// files_test.cpp's directory links stand for them.)
#include "base/files.h"
#include "test_files.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <string>

namespace {

string product(const testfiles::TempDir& dir, const std::string& name) {
  std::string p = testfiles::hostPath(dir.path(name));
  return string(p.c_str(), (uint32_t)p.size());
}

void run(const std::string& command) { ASSERT_EQ(testfiles::shell(command), 0) << command; }

// Deletion removes links to files, never the files they name, and the walks count no linked
// file.
TEST(FileLinks, LinksToFilesAreNotFollowed) {
  testfiles::TempDir d, outside;
  testfiles::writeAll(outside.path("file"), "keep me");
  run("mkdir " + testfiles::shellWord(d.path("tree")));
  testfiles::writeAll(d.path("tree/own"), "x");
  run("ln -s " + testfiles::shellWord(outside.path("file")) + " " + testfiles::shellWord(d.path("tree/filelink")));
  EXPECT_EQ(pathSize(product(d, "tree")), 1);
  Ptr<DirectoryIterator> it = new DirectoryIterator(product(d, "tree"), true);
  int count = 0;
  for (string n = it->next(); !n.empty(); n = it->next()) ++count;
  EXPECT_EQ(count, 2);  // own, filelink
  EXPECT_TRUE(deleteNode(product(d, "tree")));
  EXPECT_FALSE(std::filesystem::exists(d.path("tree")));
  EXPECT_EQ(testfiles::readAll(outside.path("file")), "keep me");
  run("ln -s " + testfiles::shellWord(outside.path("file")) + " " + testfiles::shellWord(d.path("solo")));
  EXPECT_TRUE(deleteNode(product(d, "solo")));
  EXPECT_TRUE(deleteFile(product(d, "solo")));
  EXPECT_FALSE(std::filesystem::is_symlink(d.path("solo")));
  EXPECT_EQ(testfiles::readAll(outside.path("file")), "keep me");
}

}  // namespace
