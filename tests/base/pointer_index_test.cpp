// The index of objects by the key they carry: random sequences of insertions, look-ups and
// erasures checked against the standard library's map after every step (keys from small
// ranges, so that runs of colliding slots form, wrap around the end of the array and are
// cut by erasures; large keys whose high bits fold onto the same slots), objects of equal
// keys, and the growth from the first slot on.
#include "base/pointer_index.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Keyed {
  uint32_t key;
};
struct KeyOfKeyed {
  uint32_t operator()(const Keyed& t) const { return t.key; }
};
typedef pointer_index<Keyed, KeyOfKeyed> KeyedIndex;

// Every object of the model is found under its key, the count agrees, and at most three
// quarters of the slots are used.
void expectSameIndex(const KeyedIndex& index, const std::map<uint32_t, Keyed*>& model, uint32_t keyRange, uint32_t keyStep) {
  ASSERT_EQ(index.size(), model.size());
  for (uint32_t k = 0; k < keyRange; ++k) {
    auto m = model.find(k * keyStep);
    ASSERT_EQ(index.get(k * keyStep), m == model.end() ? nullptr : m->second) << "key " << k * keyStep;
  }
  ASSERT_LE(index.size() * 4, index.capacity() * 3);
}

struct IndexSequence {
  const char* what;
  uint32_t keyRange;  // keys 0 .. keyRange-1, times keyStep
  uint32_t keyStep;
  uint32_t steps;
  uint32_t eraseShare;  // of 8 steps
};

void PrintTo(const IndexSequence& s, std::ostream* os) { *os << s.what; }

class PointerIndexSequences : public ::testing::TestWithParam<IndexSequence> {};

TEST_P(PointerIndexSequences, AgreeWithTheStandardMapAfterEveryStep) {
  const IndexSequence& s = GetParam();
  std::mt19937 rng(s.keyRange * 7919 + s.steps + s.keyStep);
  // Each key has its own object; a second object of the same key tries to get in too.
  std::vector<std::unique_ptr<Keyed>> things, twins;
  for (uint32_t k = 0; k < s.keyRange; ++k) {
    things.emplace_back(new Keyed{k * s.keyStep});
    twins.emplace_back(new Keyed{k * s.keyStep});
  }
  KeyedIndex index;
  std::map<uint32_t, Keyed*> model;
  for (uint32_t step = 0; step < s.steps; ++step) {
    uint32_t k = rng() % s.keyRange;
    Keyed* t = things[k].get();
    uint32_t op = rng() % 8;
    if (op < s.eraseShare) {
      // The twin is never in: erasing it leaves the key's object alone.
      ASSERT_FALSE(index.erase(twins[k].get())) << "step " << step;
      ASSERT_EQ(index.erase(t), model.erase(t->key) == 1) << "step " << step;
    } else {
      bool absent = model.find(t->key) == model.end();
      ASSERT_EQ(index.insert(t), absent) << "step " << step;
      ASSERT_FALSE(index.insert(twins[k].get())) << "step " << step;
      model.emplace(t->key, t);
    }
    ASSERT_EQ(index.get(t->key), model.count(t->key) ? t : nullptr) << "step " << step;
    if (step % 64 == 0 || step + 1 == s.steps) {
      ASSERT_NO_FATAL_FAILURE(expectSameIndex(index, model, s.keyRange, s.keyStep));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointerIndexSequences,
    ::testing::Values(IndexSequence{"few keys, many erasures", 12, 1, 4000, 4}, IndexSequence{"dense ids", 3000, 1, 20000, 2},
                      IndexSequence{"keys folding onto the same slots", 500, 1u << 20, 8000, 3},
                      IndexSequence{"scattered large keys", 800, 2654435761u, 8000, 3}),
    [](const ::testing::TestParamInfo<IndexSequence>& info) {
      std::string n;
      for (const char* c = info.param.what; *c; ++c) n += isalnum((unsigned char)*c) ? *c : '_';
      return n;
    });

// A run of one home slot that wraps around the end of the array, cut in the middle: the
// objects behind the hole move back and stay reachable.
TEST(PointerIndex, ErasingInsideAWrappedRunKeepsTheRestReachable) {
  KeyedIndex index;
  index.reserve(6);
  ASSERT_EQ(index.capacity(), 8u);
  std::vector<Keyed> run;
  run.reserve(5);
  for (uint32_t k = 0; run.size() < 5; ++k)  // five keys whose home is slot 6
    if (index.homeOf(k) == 6) run.push_back(Keyed{k});
  for (Keyed& t : run) ASSERT_TRUE(index.insert(&t));
  ASSERT_EQ(index.capacity(), 8u);
  ASSERT_TRUE(index.erase(&run[1]));
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(index.get(run[i].key), i == 1 ? nullptr : &run[i]) << i;
  ASSERT_TRUE(index.erase(&run[0]));
  for (uint32_t i = 2; i < 5; ++i) EXPECT_EQ(index.get(run[i].key), &run[i]) << i;
  EXPECT_EQ(index.size(), 3u);
}

// Consecutive ids take consecutive slots: a million-object list with dense ids fills the
// array in order.
TEST(PointerIndex, ConsecutiveKeysTakeConsecutiveSlots) {
  KeyedIndex index;
  index.reserve(100);
  for (uint32_t k = 1; k < 100; ++k) EXPECT_EQ(index.homeOf(k + 1), (index.homeOf(k) + 1) & (index.capacity() - 1));
}

TEST(PointerIndex, EmptyClearedAndGrown) {
  KeyedIndex index;
  EXPECT_EQ(index.get(0), nullptr);
  Keyed a{0};
  EXPECT_FALSE(index.erase(&a));
  EXPECT_EQ(index.capacity(), 0u);
  std::vector<Keyed> many;
  for (uint32_t k = 0; k < 1000; ++k) many.push_back(Keyed{k});
  for (Keyed& t : many) ASSERT_TRUE(index.insert(&t));
  EXPECT_EQ(index.capacity(), 2048u);
  for (Keyed& t : many) ASSERT_EQ(index.get(t.key), &t);
  index.clear();
  EXPECT_EQ(index.size(), 0u);
  EXPECT_EQ(index.get(5), nullptr);
  ASSERT_TRUE(index.insert(&many[5]));
  EXPECT_EQ(index.get(5), &many[5]);
}

}  // namespace
