/*
 * Checks the project's vector in two ways: by the memory traffic it causes and by the contents it
 * ends up with. The allocation tests read the log of a CountingHooks object, which covers what
 * happens after its construction, so where it is declared decides which blocks are counted. The
 * content tests compare against literal values or run the same operations on a std::vector model.
 * The two templated helpers take a make function that turns a number into an element, so one set
 * of cases serves plain, string and nested element types.
 */
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "memory_hooks.h"
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <string>
#include <vector>

TEST(VectorBlocks, DefaultIsEmptyAndFreesNull) {
  CountingHooks hooks;
  {
    // The inner scope destroys the vector before the log is read, so the free of its null block is
    // already counted.
    vector<uint32_t> v;
    EXPECT_EQ(v.capacity(), 0u);
    EXPECT_EQ(v.begin(), nullptr);
  }
  EXPECT_EQ(hooks.log().nullFrees, 1);
  EXPECT_TRUE(hooks.log().allocs.empty());
}

TEST(VectorBlocks, PushBackDoublesFromOne) {
  CountingHooks hooks;
  vector<uint32_t> v;
  v.push_back(1);
  EXPECT_EQ(v.capacity(), 2u);  // 4 bytes raised to 8
  v.push_back(2);
  // The second element fits in the first 8 bytes without another call; the third doubles the block
  // to 16 bytes, room for four.
  EXPECT_EQ(hooks.log().reallocs, (std::vector<uint64_t>{8}));
  v.push_back(3);
  EXPECT_EQ(hooks.log().reallocs, (std::vector<uint64_t>{8, 16}));
  EXPECT_EQ(v.capacity(), 4u);
}

TEST(VectorBlocks, InsertGrowsToExactlyWhatItNeeds) {
  CountingHooks hooks;
  vector<uint32_t> v;
  uint32_t three[3] = {1, 2, 3};
  v.insert(v.end(), three, three + 3);
  // Three elements need 12 bytes, logged as 16, so a fourth fits for free. The fifth goes through
  // push_back and doubles the capacity from 4 to 8, 32 bytes.
  EXPECT_EQ(hooks.log().reallocs, (std::vector<uint64_t>{16}));
  v.push_back(4);
  EXPECT_EQ(hooks.log().reallocs.size(), 1u);
  v.push_back(5);
  EXPECT_EQ(hooks.log().reallocs, (std::vector<uint64_t>{16, 32}));
  EXPECT_EQ(v.capacity(), 8u);
}

TEST(VectorBlocks, CopyIsOneExactBlock) {
  vector<uint32_t> v;
  for (uint32_t i = 0; i < 5; ++i) v.push_back(i);
  // Declared after the filling loop so that the log holds just the copy's allocation. The copy is
  // sized by the five elements, not by the source's capacity of 8.
  CountingHooks hooks;
  vector<uint32_t> c(v);
  EXPECT_EQ(hooks.log().reallocs, (std::vector<uint64_t>{24}));  // 20 raised to 24
  EXPECT_EQ(c, v);
}

TEST(VectorBlocks, ErasingFirstStringMovesTheRestWithoutCopying) {
  vector<string> v;
  for (int i = 0; i < 4; ++i) v.push_back(string("text number ") + string(1, (char)('a' + i)));
  CountingHooks hooks;
  v.erase(v.begin());
  // One move for each string behind the erased one; their blocks change owner, so nothing is
  // allocated.
  EXPECT_EQ(hooks.log().moves, 3);
  EXPECT_TRUE(hooks.log().allocs.empty());
  EXPECT_EQ(hooks.log().frees, 1);  // only the erased string's block
  EXPECT_EQ(v[0], "text number b");
  EXPECT_EQ(v[2], "text number d");
}

namespace {
struct Counted : IBase {};
}  // namespace

TEST(VectorBlocks, GrowingCountedPointersKeepsCounts) {
  Ptr<Counted> a(new Counted), b(new Counted);
  vector<Ptr<Counted>> v;
  // Ten copies of each pointer plus the local one make 11. Growth must carry the references over
  // without adding or dropping one.
  for (int i = 0; i < 20; ++i) v.push_back(i % 2 ? a : b);
  EXPECT_EQ(a->refCount(), 11u);
  EXPECT_EQ(b->refCount(), 11u);
  // The first four elements are two of each pointer, which takes the count from 11 to 9.
  v.erase(v.begin(), v.begin() + 4);
  EXPECT_EQ(a->refCount(), 9u);
  v.clear();
  EXPECT_EQ(a->refCount(), 1u);
}

TEST(Vector, ResizeZeroFillsAndSameSizeDoesNothing) {
  vector<uint32_t> v;
  v.push_back(7);
  v.resize(5);
  EXPECT_EQ(v.size(), 5u);
  // The new elements must read as zero, not as whatever the grown block held.
  for (uint32_t i = 1; i < 5; ++i) EXPECT_EQ(v[i], 0u);
  CountingHooks hooks;
  v.resize(5);
  EXPECT_TRUE(hooks.log().reallocs.empty());
  v.resize(2);
  EXPECT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0], 7u);
}

TEST(Vector, NaNMakesVectorsUnequal) {
  vector<double> a, b;
  a.push_back(NAN);
  b.push_back(NAN);
  // Elements are compared by value, and NaN is not equal to itself; comparing the bytes would call
  // these two vectors equal.
  EXPECT_NE(a, b);
  vector<double> c, d;
  c.push_back(1.5);
  d.push_back(1.5);
  EXPECT_EQ(c, d);
  d.push_back(0);
  EXPECT_NE(c, d);
}

TEST(Vector, SelfAssignmentAndSelfMove) {
  vector<string> v;
  v.push_back("a");
  v.push_back("b");
  vector<string>& alias = v;
  v = alias;
  EXPECT_EQ(v.size(), 2u);
  EXPECT_EQ(v[1], "b");
  // Copying onto itself keeps the elements, while moving onto itself leaves the vector empty, so
  // callers can't count on the contents afterwards.
  v = std::move(alias);
  EXPECT_TRUE(v.empty());
}

TEST(Vector, ContainsFindRemoveAll) {
  vector<uint32_t> v{1, 2, 3, 2, 4, 2};
  EXPECT_TRUE(v.contains(3));
  EXPECT_FALSE(v.contains(9));
  EXPECT_EQ(v.find(2) - v.begin(), 1);
  // Removes every match in one call, keeps the order of the rest, and returns whether anything was
  // removed.
  EXPECT_TRUE(v.removeAll(2));
  EXPECT_EQ(v, (vector<uint32_t>{1, 3, 4}));
  EXPECT_FALSE(v.removeAll(2));
}

TEST(Vector, InsertionOfOwnElementsIsSafe) {
  vector<string> v;
  v.push_back("first element, long enough to own a block");
  for (int i = 0; i < 10; ++i) v.push_back(v[0]);  // the value lives in the block that grows
  for (auto& s : v) EXPECT_EQ(s, "first element, long enough to own a block");
  // The source range is the vector's own 11 elements, which the insert itself shifts or relocates.
  // The assign below likewise reads from the elements it replaces.
  v.insert(v.begin() + 1, v.begin(), v.end());
  EXPECT_EQ(v.size(), 22u);
  v.assign(v.begin() + 20, v.end());
  EXPECT_EQ(v.size(), 2u);
}

namespace {
// A plain record of several words: a range insert copies it whole, bytes and all.
struct Span {
  uint32_t first;
  uint16_t tag;
  uint64_t length;
  // Compares field by field, so padding bytes between tag and length have no say in equality.
  bool operator==(const Span& o) const { return first == o.first && tag == o.tag && length == o.length; }
};
}  // namespace

// Range inserts of plain elements at the front, inside and at the end, into empty and full
// vectors, of one element and of a large read's worth: the elements after the gap move up
// whole and the range lands in the gap as given.
template <class T, class Make>
void rangeInsertCases(Make make) {
  // Each case gives the elements present, the gap's index and the number inserted. With {5, 2, 3},
  // elements 0 and 1 stay, 2 to 4 move to 5 to 7, and the range fills 2 to 4.
  struct Case {
    uint32_t had, at, count;
  } cases[] = {{0, 0, 1}, {0, 0, 300000}, {5, 0, 3}, {5, 2, 3}, {5, 5, 3}, {7, 3, 1}, {1000, 999, 70000}, {16, 8, 16}};
  for (const Case& c : cases) {
    vector<T> v;
    std::vector<T> model;
    for (uint32_t i = 0; i < c.had; ++i) {
      v.push_back(make(i));
      model.push_back(make(i));
    }
    std::vector<T> range;
    // Numbering from 1000000 keeps the inserted values apart from the old ones for the wider
    // element types, so a misplaced element shows.
    for (uint32_t i = 0; i < c.count; ++i) range.push_back(make(1000000 + i));
    T* gap = v.insert(v.begin() + c.at, range.data(), range.data() + range.size());
    model.insert(model.begin() + c.at, range.begin(), range.end());
    SCOPED_TRACE(::testing::Message() << "had " << c.had << ", at " << c.at << ", count " << c.count);
    // begin() is read again because growth may have moved the block; the returned pointer must
    // point into the new one.
    EXPECT_EQ(gap, v.begin() + c.at);
    ASSERT_EQ(v.size(), model.size());
    for (size_t i = 0; i < model.size(); ++i) ASSERT_TRUE(v[(uint32_t)i] == model[i]) << "at " << i;
  }
}

TEST(Vector, RangeInsertOfPlainElementsCopiesTheRangeIntoTheGap) {
  // Adding i >> 8 changes the pattern from one run of 256 to the next, so a copy that is off by
  // 256 elements doesn't pass unnoticed.
  rangeInsertCases<uint8_t>([](uint32_t i) { return (uint8_t)(i * 7 + (i >> 8)); });
  rangeInsertCases<uint32_t>([](uint32_t i) { return i * 2654435761u; });
  rangeInsertCases<Span>([](uint32_t i) { return Span{i, (uint16_t)(i * 3), (uint64_t)i << 33 | 5}; });
}

#ifdef ZELK_NATIVE  // death tests fork, which a wine process cannot
TEST(VectorDeath, SizesBeyondFourGiBAbortAsOutOfMemory) {
  EXPECT_DEATH(
      {
        vector<uint64_t> v;
        v.reserve(0x20000000u);  // 4 GiB of elements
      },
      "vector_base::reserve_raw out of memory");
}
#endif

// Random operations on vectors of several element kinds against std::vector.
template <class T, class Make>
void randomAgainstModel(Make make, unsigned seed) {
  std::mt19937 rng(seed);
  vector<T> v;
  std::vector<T> m;
  auto check = [&]() {
    // A failed ASSERT leaves just this lambda, so the loop goes on with its remaining steps.
    ASSERT_EQ(v.size(), m.size());
    for (size_t i = 0; i < m.size(); ++i) ASSERT_TRUE(v[(uint32_t)i] == m[i]) << "at " << i;
  };
  for (int step = 0; step < 3000; ++step) {
    int op = rng() % 9;
    uint32_t n = (uint32_t)m.size();
    // Ranges over 0 to n inclusive, since inserting at n appends.
    uint32_t pos = n ? rng() % (n + 1) : 0;
    switch (op) {
      case 0: case 1: {
        T x = make(rng());
        v.push_back(x);
        m.push_back(x);
        break;
      }
      case 2: {
        uint32_t k = rng() % 5;
        std::vector<T> items;
        for (uint32_t i = 0; i < k; ++i) items.push_back(make(rng()));
        vector<T> tmp;
        for (auto& x : items) tmp.push_back(x);
        v.insert(v.begin() + pos, tmp.begin(), tmp.end());
        m.insert(m.begin() + pos, items.begin(), items.end());
        break;
      }
      case 3: {
        uint32_t k = rng() % 4;
        T x = make(rng());
        v.insert(v.begin() + pos, k, x);
        m.insert(m.begin() + pos, k, x);
        break;
      }
      case 4:
        if (n) {
          // a is below n and b lies between a and n, so empty ranges and erasing through to the
          // end both occur. With n = 5 and a = 3, b is 3, 4 or 5.
          uint32_t a = rng() % n, b = a + rng() % (n - a + 1);
          v.erase(v.begin() + a, v.begin() + b);
          m.erase(m.begin() + a, m.begin() + b);
        }
        break;
      case 5:
        if (n) {
          v.pop_back();
          m.pop_back();
        }
        break;
      case 6: {
        // Shrinks or grows to 0 to 11 elements, which also keeps the vectors short. Grown elements
        // must equal the model's value-initialized ones.
        uint32_t k = rng() % 12;
        v.resize(k);
        m.resize(k);
        break;
      }
      case 7: {
        // Passes the contents through copy construction, copy assignment, move construction and
        // move assignment. They must come back unchanged, so the model isn't touched.
        vector<T> c(v);
        v = c;
        vector<T> d(std::move(c));
        v = std::move(d);
        break;
      }
      case 8:
        // Clears in about one of twenty draws of this case; otherwise the vectors would seldom
        // grow long.
        if (rng() % 20 == 0) {
          v.clear();
          m.clear();
        }
        break;
    }
    check();
  }
}

TEST(VectorModel, PlainElements) {
  randomAgainstModel<uint32_t>([](uint32_t r) { return r; }, 1);
  randomAgainstModel<uint8_t>([](uint32_t r) { return (uint8_t)r; }, 2);
}

TEST(VectorModel, Strings) {
  randomAgainstModel<string>([](uint32_t r) { return string(r % 40, (char)('a' + r % 26)); }, 3);
}

namespace {
// Mixes a plain number with two members that manage their own storage, so shifting elements has to
// carry both over intact. The id defaults to 0 so that elements added by resize match the model's.
struct Record {
  uint32_t id = 0;
  string name;
  vector<uint32_t> values;
  bool operator==(const Record& o) const { return id == o.id && name == o.name && values == o.values; }
};
}  // namespace

TEST(VectorModel, RecordsAndNestedVectors) {
  randomAgainstModel<Record>(
      [](uint32_t r) {
        Record x;
        x.id = r;
        x.name = string(r % 17, 'x');
        for (uint32_t i = 0; i < r % 5; ++i) x.values.push_back(r + i);
        return x;
      },
      4);
}
