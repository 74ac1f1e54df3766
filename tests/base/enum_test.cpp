// Id sorts and the MAC vendor table generated from the IEEE registry.
#include "base/enum.h"
#include "base/macvendors.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

TEST(Enumerations, SortIds) {
  uint32_t a[] = {3, 0xFFFFFFFFu, 1};
  sortIds(a, a + 3);
  EXPECT_EQ(a[0], 1u);
  EXPECT_EQ(a[1], 3u);
  EXPECT_EQ(a[2], 0xFFFFFFFFu);
  sortIds(a, a);  // empty
  // A fixed seed gives the same arrays on every run, so a failure can be repeated.
  std::mt19937 rng(15);
  for (uint32_t n : {0u, 1u, 2u, 5u, 57u, 58u, 1000u, 20000u}) {
    std::vector<uint32_t> v(n);
    // About one value in three is drawn from 0 to 9, which makes the longer arrays full of
    // duplicates; the others spread over the whole 32-bit range, where a signed comparison would
    // show.
    for (uint32_t& x : v) x = rng() % 3 ? rng() : rng() % 10;
    std::vector<uint32_t> want = v;
    std::sort(want.begin(), want.end());
    sortIds(v.data(), v.data() + v.size());
    EXPECT_EQ(v, want) << n;
  }
}

TEST(Enumerations, ShellSortWithOwnOrder) {
  const char* names[] = {"b", "ab", "a", "", "abc"};
  uint32_t ids[] = {0, 1, 2, 3, 4};
  // The callback says whether x belongs after y, the opposite sense of the less-than that
  // std::sort takes. The names in order are "", "a", "ab", "abc", "b", hence the ids 3, 2, 1, 4,
  // 0.
  shellSortIds(ids, ids + 5, [&](uint32_t x, uint32_t y) { return strcmp(names[x], names[y]) > 0; });
  EXPECT_EQ(ids[0], 3u);
  EXPECT_EQ(ids[1], 2u);
  EXPECT_EQ(ids[2], 1u);
  EXPECT_EQ(ids[3], 4u);
  EXPECT_EQ(ids[4], 0u);
}

namespace {
// The binary search relies on ascending ids, which TableShape checks. lower_bound stops at the
// first entry not below the prefix, so for an unassigned prefix it lands on the next vendor or on
// the end; both are ruled out before the name is used.
const char* vendorOf(uint32_t prefix) {
  const MapEntry* end = macVendorTable + MAC_VENDOR_COUNT;
  const MapEntry* e = std::lower_bound(macVendorTable, end, prefix, [](const MapEntry& m, uint32_t p) { return m.id < p; });
  return e != end && e->id == prefix ? e->name : nullptr;
}
}  // namespace

TEST(MacVendors, WellKnownPrefixes) {
  EXPECT_STREQ(vendorOf(0x000000), "XEROX CORPORATION");
  EXPECT_STREQ(vendorOf(0x00000C), "Cisco Systems, Inc");
  EXPECT_STREQ(vendorOf(0x001B63), "Apple, Inc.");
  EXPECT_STREQ(vendorOf(0x00163E), "Xensource, Inc.");
  EXPECT_EQ(vendorOf(0x000001 + 0xFFFFFE), nullptr);  // FF-FF-FF is not assigned
}

TEST(MacVendors, TableShape) {
  ASSERT_GT(MAC_VENDOR_COUNT, 1000u);
  // One entry past the count is valid to read: the table ends with an entry whose name is null.
  EXPECT_EQ(macVendorTable[MAC_VENDOR_COUNT].name, nullptr);
  for (uint32_t i = 0; i < MAC_VENDOR_COUNT; ++i) {
    ASSERT_NE(macVendorTable[i].name, nullptr) << i;
    ASSERT_LE(macVendorTable[i].id, 0xFFFFFFu);
    if (i) {
      ASSERT_LT(macVendorTable[i - 1].id, macVendorTable[i].id) << i;  // ascending, no duplicates
    }
  }
}
