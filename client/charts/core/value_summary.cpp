#include "client/charts/core/value_summary.h"
#include <algorithm>

ValueSummary::ValueSummary() : first(0), size(0) {}

void ValueSummary::clear() {
  smalls.clear();
  blocks.clear();
  supers.clear();
  first = size = 0;
}

void ValueSummary::rebuild(SummaryValues* values, uint32_t n) {
  clear();
  // Room for the appends that follow a rebuild, too.
  smalls.reserve(n / SMALL + 1);
  blocks.reserve(n / BLOCK + 1);
  supers.reserve(n / SUPER + 1);
  const Block empty = {0, 0, 0, 0, 0, false};
  smalls.assign((n + SMALL - 1) / SMALL, empty);
  blocks.assign((n + BLOCK - 1) / BLOCK, empty);
  supers.assign((n + SUPER - 1) / SUPER, empty);
  size = n;
  // One super block of values at a time: the values of each small block, then each block
  // from its small blocks and the super block from its blocks, in ascending positions, so
  // that the first of equal extremes is kept as appending one by one keeps it.
  vector<double> chunk((uint32_t)SUPER);
  for (uint32_t q0 = 0; q0 < n; q0 += SUPER) {
    const uint32_t m = n - q0 < SUPER ? n - q0 : SUPER;
    values->readValues(q0, m, chunk.data());
    for (uint32_t i = 0; i < m; ++i) addValue(smalls[(q0 + i) / SMALL], chunk[i], q0 + i);
    const uint32_t s0 = q0 / SMALL, s1 = (q0 + m + SMALL - 1) / SMALL;
    for (uint32_t k = s0; k < s1; ++k) addBlock(blocks[k * SMALL / BLOCK], smalls[k]);
    const uint32_t b0 = q0 / BLOCK, b1 = (q0 + m + BLOCK - 1) / BLOCK;
    for (uint32_t k = b0; k < b1; ++k) addBlock(supers[q0 / SUPER], blocks[k]);
  }
}

void ValueSummary::addValue(Block& b, double v, uint32_t at) {
  if (v == CHART_MAX) {
    ++b.gaps;
    return;
  }
  // Comparisons that fail for a value that is no number keep it out of the extremes; the
  // owner reads such values as gaps anyway.
  if (!b.any) {
    b.any = true;
    b.low = b.high = v;
    b.lowAt = b.highAt = at;
    return;
  }
  if (v < b.low) {
    b.low = v;
    b.lowAt = at;
  }
  if (v > b.high) {
    b.high = v;
    b.highAt = at;
  }
}

void ValueSummary::addBlock(Block& b, const Block& part) {
  b.gaps += part.gaps;
  if (!part.any) return;
  if (!b.any) {
    b.any = true;
    b.low = part.low;
    b.high = part.high;
    b.lowAt = part.lowAt;
    b.highAt = part.highAt;
    return;
  }
  if (part.low < b.low) {
    b.low = part.low;
    b.lowAt = part.lowAt;
  }
  if (part.high > b.high) {
    b.high = part.high;
    b.highAt = part.highAt;
  }
}

void ValueSummary::append(double value) {
  const uint32_t q = size++;
  const Block empty = {0, 0, 0, 0, 0, false};
  if (q % SMALL == 0) smalls.push_back(empty);
  if (q % BLOCK == 0) blocks.push_back(empty);
  if (q % SUPER == 0) supers.push_back(empty);
  addValue(smalls[q / SMALL], value, q);
  addValue(blocks[q / BLOCK], value, q);
  addValue(supers[q / SUPER], value, q);
}

void ValueSummary::dropFront() {
  if (first < size) ++first;
}

void ValueSummary::consider(SpanExtremes& e, double low, uint32_t lowAt, double high, uint32_t highAt) {
  // Parts come in ascending positions: an equal value found later never replaces one found
  // earlier.
  if (!e.any) {
    e.any = true;
    e.low = low;
    e.lowAt = lowAt;
    e.high = high;
    e.highAt = highAt;
    return;
  }
  if (low < e.low) {
    e.low = low;
    e.lowAt = lowAt;
  }
  if (high > e.high) {
    e.high = high;
    e.highAt = highAt;
  }
}

SpanExtremes ValueSummary::extremes(SummaryValues* values, uint32_t a, uint32_t b) const {
  SpanExtremes e;
  if (a < first) a = first;
  if (b > size) b = size;
  uint32_t i = a;
  auto single = [&](uint32_t q) {
    double v = values->valueAt(q);
    if (v == CHART_MAX || v != v) return;
    consider(e, v, q, v, q);
  };
  auto whole = [&](const Block& blk) {
    if (blk.any) consider(e, blk.low, blk.lowAt, blk.high, blk.highAt);
  };
  // A part [from, to) of a block: where the block's own extremes lie within the part, they
  // are the part's (the first of the block's smallest values is the first of the part's).
  auto inPart = [](const Block& blk, uint32_t from, uint32_t to) {
    return blk.any && blk.lowAt >= from && blk.lowAt < to && blk.highAt >= from && blk.highAt < to;
  };
  // A part of a small block: the block's extremes, or its values one by one.
  auto smallPart = [&](uint32_t from, uint32_t to) {
    if (inPart(smalls[from / SMALL], from, to)) {
      whole(smalls[from / SMALL]);
      return;
    }
    for (uint32_t q = from; q < to; ++q) single(q);
  };
  // A part of a block: the block's extremes, or its small blocks, with parts of small
  // blocks at its ends.
  auto part = [&](uint32_t from, uint32_t to) {
    if (inPart(blocks[from / BLOCK], from, to)) {
      whole(blocks[from / BLOCK]);
      return;
    }
    uint32_t q = from;
    if (q < to && q % SMALL) {
      const uint32_t border = std::min(to, (q / SMALL + 1) * SMALL);
      smallPart(q, border);
      q = border;
    }
    for (; q + SMALL <= to; q += SMALL) whole(smalls[q / SMALL]);
    if (q < to) smallPart(q, to);
  };
  // Single values up to a block border, blocks up to a super border, supers, then back
  // down.
  if (i < b && i % BLOCK) {
    const uint32_t border = std::min(b, (i / BLOCK + 1) * BLOCK);
    part(i, border);
    i = border;
  }
  for (; i + BLOCK <= b && i % SUPER; i += BLOCK) whole(blocks[i / BLOCK]);
  for (; i + SUPER <= b; i += SUPER) whole(supers[i / SUPER]);
  for (; i + BLOCK <= b; i += BLOCK) whole(blocks[i / BLOCK]);
  if (i < b) part(i, b);
  return e;
}

uint32_t ValueSummary::firstGap(SummaryValues* values, uint32_t a, uint32_t b) const {
  if (a < first) a = first;
  if (b > size) b = size;
  uint32_t i = a;
  auto single = [&](uint32_t q) { return values->valueAt(q) == CHART_MAX; };
  auto inBlock = [&](uint32_t start) -> uint32_t {
    for (uint32_t q = start; q < start + BLOCK; ++q)
      if (single(q)) return q;
    return start + BLOCK;  // not reached: the block counts a gap
  };
  // A block without gaps is passed over whole, even in part.
  if (i < b && i % BLOCK && !blocks[i / BLOCK].gaps) i = std::min(b, (i / BLOCK + 1) * BLOCK);
  for (; i < b && i % BLOCK; ++i)
    if (single(i)) return i;
  for (; i + BLOCK <= b && i % SUPER; i += BLOCK)
    if (blocks[i / BLOCK].gaps) return inBlock(i);
  for (; i + SUPER <= b; i += SUPER) {
    if (!supers[i / SUPER].gaps) continue;
    for (uint32_t j = i; j < i + SUPER; j += BLOCK)
      if (blocks[j / BLOCK].gaps) return inBlock(j);
  }
  for (; i + BLOCK <= b; i += BLOCK)
    if (blocks[i / BLOCK].gaps) return inBlock(i);
  if (i < b && !blocks[i / BLOCK].gaps) return b;
  for (; i < b; ++i)
    if (single(i)) return i;
  return b;
}
