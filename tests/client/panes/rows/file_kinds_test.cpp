// The conditions of the file lists over the server's File objects: a kind keeps its files
// and the folders that hold one at any depth (never an empty folder, never a folder of
// other kinds); the "All" list leaves out compressed files and executables; the "Type"
// filter's relation counts each file under its own kind and chooses with the folders; and
// folders that name each other as parent end every walk.
#include "client/panes/rows/file_kinds.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/file.h"
#include "model/types/registry.h"
#include <gtest/gtest.h>

namespace {

class FileKindsTest : public ::testing::Test {
protected:
  void SetUp() override { registerObjectTypes(); }

  File* file(int32_t id, uint32_t parent, uint32_t type) {
    File* f = new File;
    f->id = id;
    f->name = "f";
    f->parentID = parent;
    f->type = type;
    files->add(f);
    return f;
  }

  Ptr<TypedCollection<File>> files = new TypedCollection<File>;
};

const uint32_t NONE = 0xFFFFFFFFu;

TEST_F(FileKindsTest, AKindKeepsItsFilesAndTheFoldersAboveThem) {
  File* images = file(1, NONE, 11);
  File* icons = file(2, 1, 11);
  File* deepPicture = file(3, 2, 1);       // a picture two levels down
  File* sounds = file(4, NONE, 11);
  File* alarm = file(5, 4, 2);
  File* empty = file(6, NONE, 11);
  File* log = file(7, NONE, 5);
  Ptr<ICondition> pictures(newFileKindCondition(files, 1));
  EXPECT_TRUE(pictures->test(images));
  EXPECT_TRUE(pictures->test(icons));
  EXPECT_TRUE(pictures->test(deepPicture));
  EXPECT_FALSE(pictures->test(sounds));
  EXPECT_FALSE(pictures->test(alarm));
  EXPECT_FALSE(pictures->test(empty));
  EXPECT_FALSE(pictures->test(log));
  Ptr<ICondition> folders(newFileKindCondition(files, 11));
  EXPECT_TRUE(folders->test(empty)) << "choosing the folders keeps every folder";
  EXPECT_FALSE(folders->test(log));
}

TEST_F(FileKindsTest, FoldersThatNameEachOtherAsParentEndTheWalk) {
  File* a = file(10, 11, 11);
  File* b = file(11, 10, 11);
  File* self = file(12, 12, 11);
  Ptr<ICondition> pictures(newFileKindCondition(files, 1));
  EXPECT_FALSE(pictures->test(a));
  EXPECT_FALSE(pictures->test(b));
  EXPECT_FALSE(pictures->test(self));
  file(13, 10, 1);
  EXPECT_TRUE(pictures->test(a));
  EXPECT_TRUE(pictures->test(b));
}

TEST_F(FileKindsTest, AllLeavesOutCompressedFilesAndExecutables) {
  Ptr<ICondition> all(newAllFilesCondition());
  for (uint32_t kind = 0; kind <= 14; ++kind) {
    File* f = file((int32_t)(100 + kind), NONE, kind);
    EXPECT_EQ(all->test(f), kind != 7 && kind != 8) << kind;
  }
  EXPECT_TRUE(all->test(file(200, NONE, 42))) << "a kind this client does not know is listed";
}

TEST_F(FileKindsTest, TheTypeFilterCountsFilesAndChoosesWithTheirFolders) {
  File* images = file(1, NONE, 11);
  File* router = file(2, 1, 1);
  file(3, NONE, 2);
  Ptr<ObjectRelation> relation(newFileKindRelation(files));
  EXPECT_TRUE(relation->holds(router, 1));
  EXPECT_FALSE(relation->holds(images, 1)) << "a folder is counted under its own kind only";
  EXPECT_TRUE(relation->holds(images, 11));
  Ptr<ICondition> chosen(relation->conditionFor(1));
  EXPECT_TRUE(chosen->test(images));
  EXPECT_TRUE(chosen->test(router));
}

}  // namespace
