// The arithmetic of bar charts: totals of several series grouped by name (in name order),
// the largest groups kept and the rest summed into "other", and the fit of the groups'
// columns beside the value axis (one label row, else two alternating rows and fewer
// groups). Pure code: the native tests run it under the sanitizers; client/charts/bar_drawer.h draws
// with it.
//
//   vector<BarGroup> groups;
//   addToBarGroups(groups, "10.0.0.1", {total, rx, tx});
//   BarLayoutState state;                                   // kept from drawing to drawing
//   BarPlacement place;
//   if (layoutBars(&font, 3, Rect(...), state, groups, place)) ... draw place ...
#pragma once
#include "base/geometry.h"
#include "base/string.h"
#include "base/vector.h"
#include "client/charts/core/axis_labels.h"
#include <cstdint>

struct BarGroup {
  string name;
  vector<uint32_t> totals;  // one per series
  uint32_t largest;         // the largest of the totals
  BarGroup() : largest(0) {}
};

// Adds the values (one per series) to the group of that name, made in name order when new;
// sums saturate at 0xFFFFFFFF.
void addToBarGroups(vector<BarGroup>& groups, const string& name, const vector<uint32_t>& values);

// Drops the groups whose largest total is 0, keeps the n with the largest totals (among
// equal ones the first met stays ahead) in their order, and adds every other group's totals
// series by series into "other" (a group "other" at the end of the list, left by an earlier
// pass, is its start). When "other" is not 0 and n groups are kept, the last kept one goes
// into "other" too, so that "other" takes the n-th place. "other" comes last.
void barGroupSmall(vector<BarGroup>& groups, uint32_t n);

// What a bar chart keeps between drawings.
struct BarLayoutState {
  int32_t columnWidth;  // never shrinks
  int32_t labelWidth;   // the value axis label column of the last drawing
  bool twoRows;         // set once the group names had to alternate between two rows
  BarLayoutState() : columnWidth(0), labelWidth(0), twoRows(false) {}
};

// Where the bars of one drawing go.
struct BarPlacement {
  BarValueAxis axis;
  int32_t pitch;       // from one column to the next
  int32_t barWidth;    // one bar of a series
  int32_t barOffset;   // from a column's left edge to its first bar
  int32_t labelRows;   // 1 or 2
  int32_t lowerLabelBaseline, upperLabelBaseline;
  BarPlacement() : pitch(0), barWidth(0), barOffset(0), labelRows(1), lowerLabelBaseline(0), upperLabelBaseline(0) {}
  // The column of group i from the plot's left edge.
  int32_t columnLeft(uint32_t i) const { return axis.plotLeft() + (int32_t)i * pitch; }
  // A bar's height: total * (axis height - half a line) / the axis span.
  double barHeight(uint32_t total) const;
  // The baseline of group i's name (with two rows the groups alternate, the first below).
  int32_t labelBaseline(uint32_t i) const {
    return labelRows == 2 && (i % 2) == 1 ? upperLabelBaseline : lowerLabelBaseline;
  }
};

// The columns of the groups in the area (the title already taken off), F the line height:
// the column width grows to 5F and to F + the widest name, the groups are cut to twice the
// columns that fit, and then the axis is laid out above one row of names (two once needed),
// switching to two rows or keeping fewer groups until they fit. False when nothing can be
// drawn (the axis fails or not even one group fits).
bool layoutBars(AxisFont* font, const Rect& area, uint32_t seriesCount, BarLayoutState& state,
                vector<BarGroup>& groups, BarPlacement& placement);
