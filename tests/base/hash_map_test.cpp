// The unordered map: random sequences of insertions, look-ups and erasures checked against
// the standard library's map (the step's key after every step, every key now and then) (keys from small ranges, so that runs of
// colliding slots form, wrap around the end of the array and are cut by erasures), runs
// built on purpose from keys of one home slot, values that own memory, pointer keys, and
// the moves of the whole map.
#include "base/hash_map.h"
#include "base/string.h"
#include "base/vector.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

// Every key of the model is found with its value, the count agrees, and iteration visits
// each key once.
template <class K, class V, class M>
void expectSame(const hash_map<K, V>& h, const M& model) {
  ASSERT_EQ(h.size(), model.size());
  for (const auto& [k, v] : model) {
    const V* got = h.get(k);
    ASSERT_TRUE(got) << "key " << (uint64_t)k << " lost";
    ASSERT_EQ(*got, v) << "key " << (uint64_t)k;
  }
  M seen;
  for (const auto& e : h) {
    ASSERT_TRUE(e.used);
    ASSERT_TRUE(seen.emplace(e.key, e.value).second) << "key " << (uint64_t)e.key << " twice";
  }
  ASSERT_EQ(seen, model);
  // At most three quarters of the slots are used.
  ASSERT_LE(h.size() * 4, h.capacity() * 3);
}

struct Sequence {
  const char* what;
  uint32_t keyRange;  // keys 0 .. keyRange-1
  uint32_t steps;
  uint32_t eraseShare;  // of 8 steps
};

void PrintTo(const Sequence& s, std::ostream* os) { *os << s.what; }

class HashMapSequences : public ::testing::TestWithParam<Sequence> {};

TEST_P(HashMapSequences, AgreeWithTheStandardMapAfterEveryStep) {
  const Sequence& s = GetParam();
  std::mt19937 rng(s.keyRange * 7919 + s.steps);
  hash_map<uint32_t, uint32_t> h;
  std::map<uint32_t, uint32_t> model;
  for (uint32_t step = 0; step < s.steps; ++step) {
    uint32_t key = rng() % s.keyRange;
    uint32_t op = rng() % 8;
    if (op < s.eraseShare) {
      ASSERT_EQ(h.erase(key), model.erase(key) == 1) << "step " << step;
    } else if (op % 2) {
      auto r = h.insert(key, step);
      auto m = model.emplace(key, step);
      ASSERT_EQ(r.second, m.second) << "step " << step;
      ASSERT_EQ(*r.first, m.first->second);
    } else {
      h[key] += step;
      model[key] += step;
    }
    // The key of the step at once, everything now and then and at the end.
    auto m = model.find(key);
    const uint32_t* got = h.get(key);
    ASSERT_EQ(got != nullptr, m != model.end()) << s.what << ", step " << step;
    if (got) {
      ASSERT_EQ(*got, m->second) << s.what << ", step " << step;
    }
    ASSERT_EQ(h.size(), model.size());
    if (step % 61 == 0 || model.size() < 16) {
      ASSERT_NO_FATAL_FAILURE(expectSame(h, model)) << s.what << ", step " << step;
    }
  }
  ASSERT_NO_FATAL_FAILURE(expectSame(h, model)) << s.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, HashMapSequences,
                         ::testing::Values(Sequence{"a few keys, mostly erased", 12, 3000, 5},
                                           Sequence{"hundreds of keys, balanced", 300, 6000, 3},
                                           Sequence{"growing to thousands", 4000, 6000, 1},
                                           Sequence{"keys far apart", 0xFFFFFFFFu, 3000, 2}),
                         [](const ::testing::TestParamInfo<Sequence>& i) { return "case" + std::to_string(i.index); });

// Keys that all start their search at the same slot make one run; taking any of them out
// must leave the others reachable, wherever the run wraps around the end of the array.
TEST(HashMapTest, ErasingFromARunOfOneHomeSlotKeepsTheRestReachable) {
  for (uint32_t home = 0; home < 8; ++home) {
    for (uint32_t victim = 0; victim < 5; ++victim) {
      hash_map<uint32_t, uint32_t> h;
      h.reserve(5);  // 8 slots: no growth below
      ASSERT_EQ(h.capacity(), 8u);
      std::vector<uint32_t> keys;
      for (uint32_t k = 1; keys.size() < 5; ++k)
        if (h.homeOf(k) == home) keys.push_back(k);
      // Another key homed right after the run's start sits among them.
      uint32_t other = 0;
      for (uint32_t k = 100000;; ++k)
        if (h.homeOf(k) == ((home + 2) & 7)) {
          other = k;
          break;
        }
      for (uint32_t i = 0; i < 5; ++i) {
        h.insert(keys[i], keys[i] * 2);
        if (i == 1) h.insert(other, 7u);
      }
      ASSERT_EQ(h.capacity(), 8u);
      ASSERT_TRUE(h.erase(keys[victim]));
      for (uint32_t i = 0; i < 5; ++i) {
        if (i == victim) {
          EXPECT_EQ(h.get(keys[i]), nullptr);
          continue;
        }
        ASSERT_TRUE(h.get(keys[i])) << "home " << home << ", victim " << victim << ", key " << i;
        EXPECT_EQ(*h.get(keys[i]), keys[i] * 2);
      }
      ASSERT_TRUE(h.get(other)) << "home " << home << ", victim " << victim;
      EXPECT_EQ(*h.get(other), 7u);
      EXPECT_EQ(h.size(), 5u);
    }
  }
}

TEST(HashMapTest, ValuesThatOwnMemorySurviveGrowthAndErasure) {
  hash_map<uint32_t, vector<uint32_t>> lists;
  hash_map<uint32_t, string> names;
  for (uint32_t i = 0; i < 2000; ++i) {
    lists[i * 3] = vector<uint32_t>{i, i + 1};
    names.insert(i * 3, string("name-") + string(std::to_string(i).c_str()));
  }
  for (uint32_t i = 0; i < 2000; i += 2) {
    EXPECT_TRUE(lists.erase(i * 3));
    EXPECT_TRUE(names.erase(i * 3));
  }
  EXPECT_EQ(lists.size(), 1000u);
  for (uint32_t i = 1; i < 2000; i += 2) {
    ASSERT_TRUE(lists.get(i * 3));
    EXPECT_EQ(*lists.get(i * 3), (vector<uint32_t>{i, i + 1}));
    ASSERT_TRUE(names.get(i * 3));
    EXPECT_EQ(*names.get(i * 3), string("name-") + string(std::to_string(i).c_str()));
  }
  lists.clear();
  EXPECT_EQ(lists.size(), 0u);
  EXPECT_EQ(lists.capacity(), 0u);
  EXPECT_EQ(lists.get(3), nullptr);
  lists[3].push_back(9);  // usable again after clear
  EXPECT_EQ(lists.get(3)->size(), 1u);
}

TEST(HashMapTest, PointerKeysAndMoves) {
  std::vector<int> cells(100);
  hash_map<int*, uint32_t> h;
  for (uint32_t i = 0; i < 100; ++i) h[&cells[i]] = i;
  hash_map<int*, uint32_t> moved(std::move(h));
  EXPECT_EQ(h.size(), 0u);
  EXPECT_EQ(h.get(&cells[5]), nullptr);
  ASSERT_EQ(moved.size(), 100u);
  for (uint32_t i = 0; i < 100; ++i) {
    ASSERT_TRUE(moved.get(&cells[i]));
    EXPECT_EQ(*moved.get(&cells[i]), i);
  }
  hash_map<int*, uint32_t> other;
  other[nullptr] = 1;
  other = std::move(moved);
  EXPECT_EQ(other.size(), 100u);
  EXPECT_EQ(other.get(nullptr), nullptr);
}

TEST(HashMapTest, ReserveMakesRoomWithoutGrowing) {
  hash_map<uint32_t, uint32_t> h;
  h.reserve(1000);
  uint32_t slots = h.capacity();
  EXPECT_GE(slots * 3, 1000u * 4);
  for (uint32_t i = 0; i < 1000; ++i) h[i * 7919] = i;
  EXPECT_EQ(h.capacity(), slots);
  h.reserve(10);  // never shrinks
  EXPECT_EQ(h.capacity(), slots);
}

}  // namespace
