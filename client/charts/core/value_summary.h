// The smallest and largest value of any span of a long sequence of values, and its first
// gap, without reading every value of the span: the values are summarised in blocks of 8,
// 64 and 4096, so a span costs a few dozen reads however long it is. Values are
// appended at the end (new samples) and dropped at the front (samples the server let go)
// without rebuilding; any other change rebuilds. The chart data of a data source keeps one
// per resolution level, so that drawing a year of samples costs what the pixels cost.
//
//   struct Rows : SummaryValues { double valueAt(uint32_t q) override { ... } };
//   ValueSummary summary;
//   summary.rebuild(&rows, n);                  // positions 0 .. n-1
//   SpanExtremes e = summary.extremes(&rows, 10, 5000);   // positions 10 .. 4999
//   uint32_t gap = summary.firstGap(&rows, 10, 5000);     // 5000 when none
//
// A value equal to CHART_MAX is a gap: it counts in firstGap, never as an extreme. The
// values themselves stay with the owner (read through SummaryValues at position q); the
// summary keeps 32 bytes per 8 values (and per 64 and 4096). Positions are u32: a rebuild
// starts them at 0.
#pragma once
#include "base/vector.h"
#include "client/charts/core/chart_data.h"
#include <cstdint>

// Where the summary reads the value at a position.
class SummaryValues {
public:
  virtual ~SummaryValues() {}
  virtual double valueAt(uint32_t q) = 0;
  // The values at positions q .. q+n-1 into out; one by one through valueAt unless the
  // owner reads its values faster in a row.
  virtual void readValues(uint32_t q, uint32_t n, double* out) {
    for (uint32_t i = 0; i < n; ++i) out[i] = valueAt(q + i);
  }
};

// The extremes of a span: the first positions of its smallest and largest value (any is
// false when the span holds only gaps or nothing).
struct SpanExtremes {
  bool any;
  double low, high;
  uint32_t lowAt, highAt;
  SpanExtremes() : any(false), low(0), high(0), lowAt(0), highAt(0) {}
};

class ValueSummary {
public:
  static const uint32_t SMALL = 8;
  static const uint32_t BLOCK = 64;
  static const uint32_t SUPER = 64 * 64;

  ValueSummary();
  // Positions [0, n) from the values, read a super block at a time; each block is
  // summarised from the blocks below it.
  void rebuild(SummaryValues* values, uint32_t n);
  // The value at position end() joins.
  void append(double value);
  // The first position still held moves on by one (the value there is no longer asked for).
  void dropFront();
  void clear();

  // Positions held: [begin(), end()).
  uint32_t begin() const { return first; }
  uint32_t end() const { return size; }

  // Over the positions [a, b) within [begin(), end()).
  SpanExtremes extremes(SummaryValues* values, uint32_t a, uint32_t b) const;
  // The first position of a gap in [a, b), or b.
  uint32_t firstGap(SummaryValues* values, uint32_t a, uint32_t b) const;

private:
  struct Block {
    double low, high;
    uint32_t lowAt, highAt;
    uint32_t gaps;
    bool any;
  };
  static void addValue(Block& b, double v, uint32_t at);
  static void addBlock(Block& b, const Block& part);
  static void consider(SpanExtremes& e, double low, uint32_t lowAt, double high, uint32_t highAt);

  vector<Block> smalls;
  vector<Block> blocks;
  vector<Block> supers;
  uint32_t first;
  uint32_t size;
};
