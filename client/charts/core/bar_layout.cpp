/*
 * Sums per-series values into name-sorted groups, folds the small ones into one and fits their
 * columns beside a value axis. addToBarGroups builds the list; layoutBars cuts it with
 * barGroupSmall, once up front and again in each two-row pass that is still too wide. The list and
 * the BarLayoutState change in place, so drawing must use the groups layoutBars leaves behind.
 */
#include "client/charts/core/bar_layout.h"

namespace {

const char* const OTHER = "other";

uint32_t saturatingAdd(uint32_t a, uint32_t b) {
  uint64_t s = (uint64_t)a + b;
  return s > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)s;
}

// Grows the target when the source has more series, then rescans the sums so that largest matches
// totals.
void addTotals(BarGroup& into, const BarGroup& from) {
  for (uint32_t i = 0; i < from.totals.size(); ++i) {
    if (i >= into.totals.size()) into.totals.push_back(0);
    into.totals[i] = saturatingAdd(into.totals[i], from.totals[i]);
  }
  into.largest = 0;
  for (uint32_t t : into.totals)
    if (t > into.largest) into.largest = t;
}

}  // namespace

void addToBarGroups(vector<BarGroup>& groups, const string& name, const vector<uint32_t>& values) {
  BarGroup* pos = groups.begin();
  while (pos != groups.end() && pos->name < name) ++pos;
  if (pos == groups.end() || pos->name != name) {
    BarGroup fresh;
    fresh.name = name;
    // Inserting may move the elements, so pos is taken from the result before addTotals writes
    // through it.
    pos = groups.insert(pos, &fresh, &fresh + 1);
  }
  BarGroup add;
  add.totals = values;
  addTotals(*pos, add);
}

// With n = 2 and totals a 10, b 30, c 20 the ranks are b, c, a: a goes into "other" (10), which
// needs a place itself, so c follows (30), leaving b and "other". With n = 0 everything non-zero
// ends in "other".
void barGroupSmall(vector<BarGroup>& groups, uint32_t n) {
  BarGroup other;
  other.name = OTHER;
  uint32_t count = groups.size();
  if (count > 0 && groups[count - 1].name == OTHER) {
    addTotals(other, groups[count - 1]);
    --count;
  }
  // The ranks of the non-zero groups: a stable order by largest total.
  vector<uint32_t> ranked;
  for (uint32_t i = 0; i < count; ++i) {
    if (groups[i].largest == 0) continue;
    uint32_t* pos = ranked.begin();
    while (pos != ranked.end() && groups[*pos].largest >= groups[i].largest) ++pos;
    ranked.insert(pos, &i, &i + 1);
  }
  vector<bool> keep(count);
  for (uint32_t r = 0; r < ranked.size(); ++r) {
    if (r < n)
      keep[ranked[r]] = true;
    else
      addTotals(other, groups[ranked[r]]);
  }
  // "other" takes the n-th place: the smallest kept group joins it.
  if (other.largest != 0 && n > 0 && ranked.size() >= n) {
    keep[ranked[n - 1]] = false;
    addTotals(other, groups[ranked[n - 1]]);
  }
  vector<BarGroup> kept;
  for (uint32_t i = 0; i < count; ++i)
    if (keep[i]) kept.push_back(groups[i]);
  if (other.largest != 0) kept.push_back(other);
  groups = kept;
}

double BarPlacement::barHeight(uint32_t total) const {
  if (!(axis.span > 0)) return 0;
  return total * (axis.h - axis.lineHeight / 2) / axis.span;
}

bool layoutBars(AxisFont* font, const Rect& area, uint32_t seriesCount, BarLayoutState& state,
                vector<BarGroup>& groups, BarPlacement& placement) {
  if (!font || seriesCount == 0) return false;
  const int32_t F = font->lineHeight();
  if (F <= 0) return false;
  const int32_t d = F / 2;
  if (state.columnWidth < 5 * F) state.columnWidth = 5 * F;
  for (const BarGroup& g : groups) {
    int32_t w = F + font->textWidth(g.name);
    if (w > state.columnWidth) state.columnWidth = w;
  }
  const int32_t width = area.right - area.left, height = area.bottom - area.top;
  // Two rows of names let columns stand half a width apart, hence the doubling: width 640 and
  // column width 100 allow 12 groups.
  barGroupSmall(groups, (uint32_t)((width > 0 ? width : 0) / state.columnWidth) * 2);

  // Each pass shrinks the groups or switches to two rows, so the loop ends; the bound is
  // only a guard.
  for (uint32_t pass = 0; pass < 64; ++pass) {
    // Folding can make "other" the largest bar, so the maximum and the axis are worked out anew in
    // each pass.
    uint32_t hi = 0;
    for (const BarGroup& g : groups)
      if (g.largest > hi) hi = g.largest;
    const int32_t rows = state.twoRows ? 2 : 1;
    const int32_t axisHeight = height - rows * (F + d);
    placement.axis = BarValueAxis((uint32_t)(state.labelWidth > 0 ? state.labelWidth : 0));
    if (!placement.axis.layout(font, area.left, area.top, width, axisHeight, hi, 0)) return false;
    const int32_t plotWidth = width - placement.axis.labelWidth;
    const int32_t cw = state.columnWidth;
    const uint32_t n = groups.size();
    if (!state.twoRows) {
      if (plotWidth / cw >= (int32_t)n) break;
      state.twoRows = true;
      if (state.columnWidth < 100) state.columnWidth = 100;
      continue;
    }
    // Columns half a width apart, the last one full width, take (n + 1) * cw / 2 pixels: plotWidth
    // 350 and cw 100 give k = 6, as 7 * 50 = 350.
    const int32_t k = (2 * plotWidth - cw) / cw;
    if (k >= (int32_t)n) break;
    if (k <= 0) return false;
    barGroupSmall(groups, (uint32_t)k);
    if (pass == 63) return false;
  }
  const int32_t rows = state.twoRows ? 2 : 1;
  const int32_t cw = state.columnWidth;
  const int32_t u = rows == 2 ? cw / 2 : cw;
  const int32_t narrow = u < 5 * F ? u : 5 * F;
  placement.pitch = u;
  placement.labelRows = rows;
  placement.barWidth = (narrow - F) / (int32_t)seriesCount;
  // With F = 12, three series, two rows and cw = 100, u is 50, a bar is (50 - 12) / 3 = 12 wide
  // and the offset is 7 + 6 + 25 = 38.
  placement.barOffset = (u - (int32_t)seriesCount * placement.barWidth) / 2 + d + (rows == 2 ? u / 2 : 0);
  const int32_t axisBottom = placement.axis.y + placement.axis.h;
  placement.upperLabelBaseline = axisBottom + F;
  placement.lowerLabelBaseline = rows == 2 ? axisBottom + 2 * F + d : axisBottom + F;
  state.labelWidth = placement.axis.labelWidth;
  return true;
}
