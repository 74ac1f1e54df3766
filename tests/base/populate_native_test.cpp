// Fresh pages asked for in one request: a committed range made resident at once, the small
// blocks' parts past their first step and a slab pool's slabs past its first one come in
// whole, while a part's first step and a pool's first slab come page by page as they are
// touched (a list of a few objects takes no more memory than before). Residency is read
// with mincore, so this runs in the native build only.
#include "base/slab_pool.h"
#include "base/small_blocks.h"
#include "base/sys.h"
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// The resident pages of a page-aligned range.
uint32_t residentPages(const void* at, uint64_t bytes) {
  const uint64_t page = (uint64_t)sysconf(_SC_PAGESIZE);
  std::vector<unsigned char> flags((bytes + page - 1) / page);
  if (mincore(const_cast<void*>(at), (size_t)bytes, flags.data()) != 0) return 0;
  uint32_t n = 0;
  for (unsigned char f : flags) n += f & 1;
  return n;
}

uint32_t pagesOf(uint64_t bytes) { return (uint32_t)(bytes / (uint64_t)sysconf(_SC_PAGESIZE)); }

TEST(Populate, ACommittedRangeComesInWhole) {
  const uint64_t bytes = 256 * 1024;
  void* region = sysReserveRegion(bytes);
  ASSERT_TRUE(region);
  ASSERT_TRUE(sysCommitRegion(region, bytes));
  EXPECT_EQ(residentPages(region, bytes), 0u);
  EXPECT_TRUE(sysPopulateRegion(region, bytes));
  EXPECT_EQ(residentPages(region, bytes), pagesOf(bytes));
  sysReleaseRegion(region, bytes);
}

TEST(Populate, SmallBlocksPastTheFirstStepComeInWhole) {
  const uint64_t step = 1 << 20;
  SmallBlocks blocks(4 * step);
  // Blocks of 64 bytes fill the last part, a step of them after the other.
  const uint32_t perStep = (uint32_t)(step / 64);
  char* first = static_cast<char*>(blocks.allocate(64));
  ASSERT_TRUE(first);
  ASSERT_EQ((uintptr_t)first % step, 0u);
  EXPECT_LT(residentPages(first, step), pagesOf(step)) << "the first step comes as it is touched";
  for (uint32_t i = 1; i < perStep; ++i) ASSERT_TRUE(blocks.allocate(64));
  char* second = static_cast<char*>(blocks.allocate(64));
  ASSERT_EQ(second, first + step);
  EXPECT_EQ(residentPages(second, step), pagesOf(step));
}

TEST(Populate, ASlabPoolPastItsFirstSlabTakesWholeSlabs) {
  SlabPool pool(1024, 8);
  std::vector<void*> slots;
  slots.push_back(pool.allocate());
  char* firstSlab = reinterpret_cast<char*>((uintptr_t)slots[0] & ~(uintptr_t)(SYS_SLAB_BYTES - 1));
  EXPECT_LT(residentPages(firstSlab, SYS_SLAB_BYTES), pagesOf(SYS_SLAB_BYTES)) << "the first slab comes as it is touched";
  while (pool.slabCount() < 2) slots.push_back(pool.allocate());
  char* secondSlab = reinterpret_cast<char*>((uintptr_t)slots.back() & ~(uintptr_t)(SYS_SLAB_BYTES - 1));
  ASSERT_NE(secondSlab, firstSlab);
  EXPECT_EQ(residentPages(secondSlab, SYS_SLAB_BYTES), pagesOf(SYS_SLAB_BYTES));
  for (void* s : slots) pool.release(s);
}

}  // namespace
