// The region buffer: bytes appended in pieces of any size across commit steps are all
// there and writable, the stretch never moves while it has room (no copy), a buffer past
// its reservation moves once and keeps its bytes, inserts and erases keep the order of the
// rest, and a cleared buffer fills again in the pages it already has.
#include "base/region_buffer.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

const uint64_t STEP = RegionBuffer::COMMIT_STEP;

// The contents of every test: byte i of this pattern is at position i.
const uint8_t* pattern() {
  static std::vector<uint8_t> bytes = [] {
    // A period of a prime length, so that no two commit steps hold the same bytes.
    const uint64_t period = 65521;
    std::vector<uint8_t> v(10 * STEP);
    for (uint64_t i = 0; i < period; ++i) v[i] = (uint8_t)(i * 7 + (i >> 8));
    for (uint64_t have = period; have < v.size(); have *= 2)
      memcpy(v.data() + have, v.data(), std::min(have, v.size() - have));
    return v;
  }();
  return bytes.data();
}

void expectContents(const RegionBuffer& b, uint64_t n) {
  ASSERT_EQ(b.size(), n);
  if (n && memcmp(b.data(), pattern(), n) != 0) {
    for (uint64_t i = 0; i < n; ++i) ASSERT_EQ(b.data()[i], pattern()[i]) << "at " << i;
  }
}

TEST(RegionBuffer, AppendsOfEverySizeCrossCommitStepsWithoutMoving) {
  struct Case {
    const char* what;
    uint64_t reserve;
    uint64_t piece;
    uint64_t total;
  } cases[] = {
      {"pages of chart rows", 16 * STEP, 61440, 3 * STEP + 12345},
      {"one byte short of a step, then more", 4 * STEP, STEP - 1, 3 * STEP},
      {"exactly a step at a time", 4 * STEP, STEP, 4 * STEP},
      {"pieces of an odd size", 2 * STEP, 4093, STEP + 64},
      {"one piece over several steps", 8 * STEP, 5 * STEP + 3, 5 * STEP + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegionBuffer b(c.reserve);
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.reserved(), 0u) << "nothing is reserved before the first write";
    const uint8_t* first = nullptr;
    for (uint64_t at = 0; at < c.total;) {
      const uint64_t n = std::min(c.piece, c.total - at);
      b.append(pattern() + at, n);
      at += n;
      if (!first) first = b.data();
      ASSERT_EQ(b.data(), first) << "the stretch moved at " << at;
      ASSERT_EQ(b.size(), at);
      // Every byte held lies in committed pages: the last one can be written.
      ASSERT_GE(b.committed(), b.size());
      ASSERT_EQ(b.committed() % STEP, 0u);
      b.data()[at - 1] = pattern()[at - 1];
    }
    EXPECT_EQ(b.reserved(), c.reserve);
    EXPECT_LT(b.committed() - b.size(), STEP) << "committed more than a step ahead";
    expectContents(b, c.total);
  }
}

TEST(RegionBuffer, PastItsReservationItMovesOnceAndKeepsItsBytes) {
  RegionBuffer b(STEP);
  const uint64_t all = 9 * STEP + 5;
  b.append(pattern(), STEP - 3);
  const uint8_t* before = b.data();
  b.append(pattern() + STEP - 3, 10);
  EXPECT_NE(b.data(), before);
  EXPECT_EQ(b.reserved(), 4 * STEP);
  expectContents(b, STEP + 7);
  // Far past the larger stretch at once: it grows by fours until the bytes fit.
  b.append(pattern() + STEP + 7, all - (STEP + 7));
  EXPECT_EQ(b.reserved(), 16 * STEP);
  expectContents(b, all);
}

TEST(RegionBuffer, InsertsAndErasesKeepTheRestInOrder) {
  RegionBuffer b(2 * STEP);
  std::vector<uint8_t> model;
  auto check = [&] {
    ASSERT_EQ(b.size(), model.size());
    ASSERT_EQ(0, memcmp(b.data(), model.data(), model.size()));
  };
  const uint8_t abc[] = {1, 2, 3};
  uint8_t* placed = b.insert(b.end(), abc, 3);
  EXPECT_EQ(placed, b.data());
  model.insert(model.end(), abc, abc + 3);
  check();
  const uint8_t xy[] = {9, 8};
  placed = b.insert(b.data() + 1, xy, 2);
  EXPECT_EQ(placed, b.data() + 1);
  model.insert(model.begin() + 1, xy, xy + 2);
  check();
  // An insert that needs the next commit step keeps the tail behind it.
  placed = b.insert(b.data() + 2, pattern(), STEP);
  EXPECT_EQ(placed, b.data() + 2);
  model.insert(model.begin() + 2, pattern(), pattern() + STEP);
  check();
  b.erase(b.data() + 1, b.data() + 1 + 1000);
  model.erase(model.begin() + 1, model.begin() + 1 + 1000);
  check();
  b.erase(b.data() + 5, b.data() + 5);
  check();
  b.erase(b.end() - 2, b.end());
  model.erase(model.end() - 2, model.end());
  check();
}

TEST(RegionBuffer, AClearedBufferRefillsItsPagesAndSwapsWhole) {
  RegionBuffer a(4 * STEP), b(8 * STEP);
  a.append(pattern(), 2 * STEP + 1);
  const uint8_t* pages = a.data();
  const uint64_t committed = a.committed();
  a.clear();
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.committed(), committed);
  a.append(pattern(), 100);
  EXPECT_EQ(a.data(), pages);
  EXPECT_EQ(a.committed(), committed);
  expectContents(a, 100);

  b.append(pattern(), 7);
  a.swap(b);
  expectContents(a, 7);
  expectContents(b, 100);
  EXPECT_EQ(b.data(), pages);
  EXPECT_EQ(a.reserved(), 8 * STEP);
  EXPECT_EQ(b.reserved(), 4 * STEP);
}

}  // namespace
