// Extremes and first gaps of spans of a long sequence, against reading every value: random
// spans over block and super-block borders, values appended and dropped at the front,
// equal values (the first one counts) and spans of gaps only.
#include "client/charts/core/value_summary.h"
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

struct Values : SummaryValues {
  std::vector<double> v;
  double valueAt(uint32_t q) override { return v.at(q); }
};

void check(const ValueSummary& s, Values& values, uint32_t a, uint32_t b) {
  SpanExtremes e = s.extremes(&values, a, b);
  bool any = false;
  double low = 0, high = 0;
  uint32_t lowAt = 0, highAt = 0, gap = b;
  for (uint32_t q = a; q < b; ++q) {
    double v = values.v[q];
    if (v == CHART_MAX) {
      if (gap == b) gap = q;
      continue;
    }
    if (!any || v < low) low = v, lowAt = q;
    if (!any || v > high) high = v, highAt = q;
    any = true;
  }
  ASSERT_EQ(e.any, any) << a << " " << b;
  if (any) {
    ASSERT_EQ(e.low, low) << a << " " << b;
    ASSERT_EQ(e.lowAt, lowAt) << a << " " << b;
    ASSERT_EQ(e.high, high) << a << " " << b;
    ASSERT_EQ(e.highAt, highAt) << a << " " << b;
  }
  ASSERT_EQ(s.firstGap(&values, a, b), gap) << a << " " << b;
}

}  // namespace

TEST(ValueSummary, SpansAgainstEveryValue) {
  std::mt19937 rng(3);
  for (int round = 0; round < 8; ++round) {
    Values values;
    const uint32_t n = 1 + rng() % 20000;
    // Few distinct values, so that equal extremes are common; gaps rare or dense.
    const uint32_t gapEvery = round % 2 ? 5 : 3000;
    for (uint32_t i = 0; i < n; ++i) values.v.push_back(rng() % gapEvery == 0 ? CHART_MAX : (double)(rng() % 13) - 6);
    ValueSummary s;
    s.rebuild(&values, n);
    for (int k = 0; k < 400; ++k) {
      uint32_t a = rng() % (n + 1), b = rng() % (n + 1);
      if (a > b) std::swap(a, b);
      check(s, values, a, b);
    }
    // The borders of blocks and super blocks.
    for (uint32_t a : {0u, 63u, 64u, 65u, 4095u, 4096u, 4097u})
      for (uint32_t b : {64u, 4096u, 8192u, 8193u, n})
        if (a <= b && b <= n) check(s, values, a, b);
  }
}

TEST(ValueSummary, AppendedAndDroppedValues) {
  std::mt19937 rng(9);
  Values values;
  ValueSummary s;
  s.rebuild(&values, 0);
  uint32_t dropped = 0;
  for (uint32_t i = 0; i < 12000; ++i) {
    values.v.push_back(rng() % 50 == 0 ? CHART_MAX : (double)(rng() % 1000));
    s.append(values.v.back());
    if (i % 3 == 0 && dropped + 10 < values.v.size()) {
      s.dropFront();
      ++dropped;
    }
    if (i % 97 == 0) {
      ASSERT_EQ(s.begin(), dropped);
      ASSERT_EQ(s.end(), values.v.size());
      uint32_t a = dropped + rng() % (s.end() - dropped), b = a + rng() % (s.end() - a + 1);
      check(s, values, a, b);
      check(s, values, dropped, s.end());
    }
  }
}

// A rebuild summarises whole super blocks of values at a time and leaves the last small
// block, block and super block partly filled: values appended after it join them.
TEST(ValueSummary, ValuesAppendedAfterARebuildJoinItsLastBlocks) {
  std::mt19937 rng(5);
  for (uint32_t n : {0u, 1u, 7u, 8u, 63u, 65u, 4095u, 4096u, 4097u, 8191u, 12289u}) {
    Values values;
    for (uint32_t i = 0; i < n; ++i) values.v.push_back(rng() % 40 == 0 ? CHART_MAX : (double)(rng() % 9));
    ValueSummary s;
    s.rebuild(&values, n);
    ASSERT_EQ(s.end(), n);
    for (uint32_t i = 0; i < 300; ++i) {
      values.v.push_back(rng() % 40 == 0 ? CHART_MAX : (double)(rng() % 9));
      s.append(values.v.back());
    }
    const uint32_t all = (uint32_t)values.v.size();
    check(s, values, 0, all);
    for (int k = 0; k < 200; ++k) {
      uint32_t a = rng() % (all + 1), b = rng() % (all + 1);
      if (a > b) std::swap(a, b);
      check(s, values, a, b);
    }
  }
}
