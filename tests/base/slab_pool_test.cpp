// The slab pool: slot sizes and alignment, slots that never overlap (each filled with its
// own pattern and checked) over random allocations and releases against a model, reuse of
// released slots, slabs given back when they empty, and misuse reported (natively: a use
// after release under AddressSanitizer, a second release, a foreign pointer).
#include "base/slab_pool.h"
#include "base/ostream.h"
#include "base/sys.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <vector>

namespace {

uintptr_t addressOf(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(SlabPool, SlotSizeAndAlignment) {
  struct Case {
    uint32_t size, alignment, slot;
  } cases[] = {
      {1, 1, 8},     {8, 8, 8},     {9, 8, 16},   {24, 8, 24},   {24, 16, 32},
      {100, 4, 104}, {100, 32, 128}, {333, 8, 336}, {64, 64, 64}, {4096, 16, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << "/" << c.alignment);
    SlabPool pool(c.size, c.alignment);
    EXPECT_EQ(c.slot, pool.slotSize());
    EXPECT_GE(pool.slotsPerSlab(), 4u);
    EXPECT_LE((uint64_t)pool.slotsPerSlab() * pool.slotSize(), (uint64_t)SYS_SLAB_BYTES);
    std::vector<void*> slots;
    for (uint32_t i = 0; i < pool.slotsPerSlab() + 3; ++i) {
      void* p = pool.allocate();
      EXPECT_EQ(0u, addressOf(p) % (c.alignment < 8 ? 8 : c.alignment));
      memset(p, 0xA5, c.size);  // the whole slot is usable
      slots.push_back(p);
    }
    EXPECT_EQ(2u, pool.slabCount());
    for (void* p : slots) pool.release(p);
    EXPECT_EQ(0u, pool.inUse());
  }
}

TEST(SlabPool, FreshSlotsInAddressOrderThenReleasedOnesFirst) {
  SlabPool pool(40, 8);
  void* a = pool.allocate();
  void* b = pool.allocate();
  void* c = pool.allocate();
  EXPECT_EQ(addressOf(a) + 40, addressOf(b));
  EXPECT_EQ(addressOf(b) + 40, addressOf(c));
  pool.release(b);
  pool.release(a);
  EXPECT_EQ(a, pool.allocate());
  EXPECT_EQ(b, pool.allocate());
  void* d = pool.allocate();
  EXPECT_EQ(addressOf(c) + 40, addressOf(d));
  EXPECT_EQ(4u, pool.inUse());
  pool.release(nullptr);  // nothing
  EXPECT_EQ(4u, pool.inUse());
  for (void* p : {a, b, c, d}) pool.release(p);
}

// Fills slabs, then empties them in a scattered order: the empty slabs stay and serve the
// next allocations without asking the system, until trim gives them back but one.
TEST(SlabPool, EmptySlabsStayUntilTrimmed) {
  SlabPool pool(200, 8);
  const uint32_t n = pool.slotsPerSlab() * 5 + 7;
  std::vector<void*> slots;
  for (uint32_t i = 0; i < n; ++i) slots.push_back(pool.allocate());
  EXPECT_EQ(6u, pool.slabCount());
  EXPECT_EQ(0u, pool.emptySlabCount());
  std::mt19937 random(7);
  std::shuffle(slots.begin(), slots.end(), random);
  for (void* p : slots) pool.release(p);
  EXPECT_EQ(0u, pool.inUse());
  EXPECT_EQ(6u, pool.slabCount());
  EXPECT_EQ(6u, pool.emptySlabCount());
  // Filled again from the slabs it holds.
  slots.clear();
  for (uint32_t i = 0; i < n; ++i) slots.push_back(pool.allocate());
  EXPECT_EQ(6u, pool.slabCount());
  EXPECT_EQ(0u, pool.emptySlabCount());
  // Half released: trim keeps the partly used slabs and one empty one.
  std::sort(slots.begin(), slots.end());
  for (uint32_t i = 0; i < n / 2; ++i) pool.release(slots[i]);
  uint32_t partly = pool.slabCount() - pool.emptySlabCount();
  pool.trim();
  EXPECT_EQ(1u, pool.emptySlabCount());
  EXPECT_EQ(partly + 1, pool.slabCount());
  for (uint32_t i = n / 2; i < n; ++i) pool.release(slots[i]);
  pool.trim();
  EXPECT_EQ(1u, pool.slabCount());
  EXPECT_EQ(1u, pool.emptySlabCount());
}

// Random allocations and releases against a model of the live slots: each slot holds a
// pattern of its own serial over its whole size, checked before it is released, so an
// overlap or a slot handed out twice shows.
TEST(SlabPool, RandomAgainstModel) {
  const uint32_t sizes[] = {16, 56, 312, 1000};
  for (uint32_t size : sizes) {
    SCOPED_TRACE(size);
    SlabPool pool(size, 8);
    std::map<char*, uint32_t> live;  // slot -> serial
    std::mt19937 random(size);
    uint32_t serial = 0;
    auto check = [&](char* p, uint32_t s) {
      for (uint32_t i = 0; i < size; ++i)
        if ((uint8_t)p[i] != (uint8_t)(s * 31 + i)) return false;
      return true;
    };
    uint32_t maxSlabs = 0;
    for (int step = 0; step < 40000; ++step) {
      // Grow for the first half, shrink for the second.
      bool grow = step < 20000 ? random() % 3 != 0 : random() % 3 == 0;
      if (grow || live.empty()) {
        char* p = static_cast<char*>(pool.allocate());
        ASSERT_EQ(0u, live.count(p)) << "a live slot handed out again";
        auto after = live.lower_bound(p);
        if (after != live.end()) { ASSERT_LE(addressOf(p) + size, addressOf(after->first)); }
        if (after != live.begin()) { ASSERT_LE(addressOf(std::prev(after)->first) + size, addressOf(p)); }
        ++serial;
        for (uint32_t i = 0; i < size; ++i) p[i] = (char)(serial * 31 + i);
        live[p] = serial;
      } else {
        auto it = live.begin();
        std::advance(it, random() % live.size());
        ASSERT_TRUE(check(it->first, it->second)) << "slot overwritten";
        pool.release(it->first);
        live.erase(it);
      }
      ASSERT_EQ(live.size(), pool.inUse());
      ASSERT_GE((uint64_t)pool.slabCount() * pool.slotsPerSlab(), live.size());
      maxSlabs = std::max(maxSlabs, pool.slabCount());
    }
    for (auto& [p, s] : live) {
      ASSERT_TRUE(check(p, s));
      pool.release(p);
    }
    EXPECT_EQ(pool.slabCount(), pool.emptySlabCount());
    pool.trim();
    EXPECT_EQ(1u, pool.slabCount());
    EXPECT_GT(maxSlabs, 1u);
  }
}

#ifdef ZELK_NATIVE  // death tests fork, which a wine process cannot
// The assertion's report goes to the program's output; the death test reads the errors.
void reportOnStderr() { cout.rdbuf(cerr.rdbuf()); }

TEST(SlabPoolDeath, MisuseIsReported) {
  SlabPool pool(64, 8);
  SlabPool other(64, 8);
  void* p = pool.allocate();
  EXPECT_DEATH(
      {
        reportOnStderr();
        other.release(p);
      },
      "ASSERT a slot released to a pool that did not hand it out failed");
  EXPECT_DEATH(
      {
        reportOnStderr();
        pool.release(static_cast<char*>(p) + 8);
      },
      "ASSERT a slot released that is not a slot of its slab failed");
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  // Free slots are poisoned: a second release and a use after release are caught.
  void* q = pool.allocate();
  pool.release(q);
  EXPECT_DEATH(
      {
        reportOnStderr();
        pool.release(q);
      },
      "ASSERT a slot released twice failed");
  EXPECT_DEATH(*static_cast<volatile char*>(q) = 1, "use-after-poison");
#endif
#endif
  pool.release(p);
}
#endif

}  // namespace
