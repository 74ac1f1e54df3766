// The small blocks: each size gets blocks of its own part, exactly its size (rounded up to
// 8), that do not overlap; a freed block is the next of its size; sizes past 64 bytes and
// a full part give null; and through the default memory hooks a string or vector block of
// up to 64 bytes is a small block (not under AddressSanitizer, where every block is the
// heap's) that keeps its content when it grows past them.
#include "base/memory.h"
#include "base/small_blocks.h"
#include "base/string.h"
#include "base/vector.h"
#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <vector>

namespace {

TEST(SmallBlocks, EachSizeHasBlocksOfItsOwnThatDoNotOverlap) {
  SmallBlocks blocks(1 << 20);
  struct Case {
    uint64_t asked;
    uint32_t size;
  } cases[] = {{1, 8}, {8, 8}, {9, 16}, {16, 16}, {24, 24}, {33, 40}, {48, 48}, {57, 64}, {64, 64}};
  std::vector<std::pair<char*, uint32_t>> got;
  for (const Case& c : cases) {
    for (int k = 0; k < 3; ++k) {
      char* b = static_cast<char*>(blocks.allocate(c.asked));
      ASSERT_TRUE(b) << c.asked;
      ASSERT_TRUE(blocks.owns(b));
      EXPECT_EQ(blocks.sizeOf(b), c.size) << c.asked;
      EXPECT_EQ((uintptr_t)b % 8, 0u);
      memset(b, (int)c.size, c.size);
      got.push_back({b, c.size});
    }
  }
  // Every block still holds what was written into it: no two overlap.
  for (auto& [b, size] : got)
    for (uint32_t i = 0; i < size; ++i) ASSERT_EQ((unsigned char)b[i], size) << (void*)b;
  EXPECT_EQ(blocks.inUse(), got.size());
  for (auto& [b, size] : got) blocks.release(b);
  EXPECT_EQ(blocks.inUse(), 0u);
}

TEST(SmallBlocks, AFreedBlockIsTheNextOfItsSize) {
  SmallBlocks blocks(1 << 20);
  void* a = blocks.allocate(24);
  void* b = blocks.allocate(24);
  void* other = blocks.allocate(16);
  blocks.release(a);
  EXPECT_EQ(blocks.allocate(16), (char*)other + 16);
  EXPECT_EQ(blocks.allocate(24), a);
  EXPECT_NE(blocks.allocate(24), b);
}

TEST(SmallBlocks, LargeSizesAndAFullPartGiveNull) {
  SmallBlocks blocks(1 << 20);
  EXPECT_EQ(blocks.allocate(0), nullptr);
  EXPECT_EQ(blocks.allocate(65), nullptr);
  int x = 0;
  EXPECT_FALSE(blocks.owns(&x));
  uint32_t n = 0;
  while (blocks.allocate(64)) ++n;
  EXPECT_EQ(n, (1u << 20) / 64);
  EXPECT_TRUE(blocks.allocate(56));  // the other sizes have their own parts
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SMALL_BLOCKS_TEST_HEAP_ONLY 1
#endif
#endif
#if !defined(SMALL_BLOCKS_TEST_HEAP_ONLY) && defined(__SANITIZE_ADDRESS__)
#define SMALL_BLOCKS_TEST_HEAP_ONLY 1
#endif

TEST(SmallBlocks, TextsAndListsTakeThemThroughTheDefaultHooks) {
  string name("device-000001");
  const char* first = name.c_str() - 4;
#ifdef SMALL_BLOCKS_TEST_HEAP_ONLY
  EXPECT_FALSE(SmallBlocks::instance().owns(first));
#else
  EXPECT_TRUE(SmallBlocks::instance().owns(first));
#endif
  EXPECT_EQ(sizeOfAllocatedMem(first), 24u);
  // Growing past 64 bytes moves the text to the heap with its content.
  for (int i = 0; i < 10; ++i) name.append("-0123456789");
  EXPECT_FALSE(SmallBlocks::instance().owns(name.c_str() - 4));
  EXPECT_TRUE(name.startsWith("device-000001-0123456789-"));
  EXPECT_EQ(name.length(), 13u + 110u);
  // A plain list grows through the realloc hook: from one small size to the next and out.
  vector<uint32_t> ids;
  for (uint32_t i = 0; i < 40; ++i) {
    ids.push_back(i * 3);
    for (uint32_t j = 0; j <= i; ++j) ASSERT_EQ(ids[j], j * 3) << i;
  }
  EXPECT_FALSE(SmallBlocks::instance().owns(ids.begin()));
}

}  // namespace
