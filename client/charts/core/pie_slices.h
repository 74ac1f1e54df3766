// The arithmetic of pie charts: totals grouped by name, the largest groups kept and the
// rest summed into "other", the colour table that named slices take their colours from,
// and the sectors of a drawing. Pure code: the native tests run it under the sanitizers;
// client/charts/pie_drawer.h draws with it.
//
//   PieColours colours(config->chartLineColors, rand());
//   PieSlices pie;
//   vector<PieGroup> groups = sumGroups(objects);            // name -> total
//   pieGroupSmall(groups, colours.namedSliceLimit());
//   pie.merge(groups, colours);
//   for (const PieSector& s : pie.sectors()) ... fill s.start .. s.start + s.sweep ...
//
// Angles are radians; slice values are u32 totals (sums saturate at 0xFFFFFFFF).
#pragma once
#include "base/map.h"
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

// The grey of the "other" slice (0x00BBGGRR).
const uint32_t PIE_OTHER_COLOUR = 0x808080;
// The name of the slice that holds what the named slices leave.
extern const char* const PIE_OTHER_NAME;

// A named total.
struct PieGroup {
  string name;
  uint32_t value;
  PieGroup() : value(0) {}
  PieGroup(const string& n, uint32_t v) : name(n), value(v) {}
};

// Adds value to the group of that name (appended when new), saturating at 0xFFFFFFFF.
void addToPieGroup(vector<PieGroup>& groups, const string& name, uint32_t value);

// Drops the groups of value 0, keeps the n largest (among equal values the one met first
// stays ahead) in rank order and sums every other into "other", appended last when not 0.
void pieGroupSmall(vector<PieGroup>& groups, uint32_t n);

// The chart line colours with their use; named slices take a free one, round the table
// from the next index.
class PieColours {
public:
  PieColours() : nextIndex(0) {}
  // Every colour free; the next index is start modulo the table size (0 when empty).
  PieColours(const vector<uint32_t>& colours, uint32_t start);
  // The index of the first free colour from the next index on, marked used; the next index
  // moves past it. -1 (grey) with a log line when every colour is in use.
  int32_t take();
  // Marks a colour free again (-1 and indexes outside the table are ignored).
  void release(int32_t index);
  // Appends a colour marked used; answers its index.
  int32_t addUsed(uint32_t colour);
  // The colour of an index; grey for -1 and indexes outside the table.
  uint32_t colour(int32_t index) const;
  bool isUsed(int32_t index) const;
  uint32_t size() const { return table.size(); }
  uint32_t next() const { return nextIndex; }
  // How many named slices a pie shows: 4, or fewer when the table has fewer colours.
  uint32_t namedSliceLimit() const { return table.size() < 4 ? table.size() : 4; }

private:
  struct Entry {
    uint32_t colour;
    bool used;
  };
  vector<Entry> table;
  uint32_t nextIndex;
};

struct PieSlice {
  uint32_t value;
  int32_t colour;  // index into the colour table; -1 grey
  double middle;   // the middle angle of the last drawing
  PieSlice() : value(0), colour(-1), middle(0) {}
};

// One sector of a drawing, in drawing order.
struct PieSector {
  string name;
  uint32_t value;
  int32_t colour;
  double start;  // radians
  double sweep;  // value / sum * 2 pi
};

// The slices of a pie by name.
class PieSlices {
public:
  // The groups become the slices: names no longer present go (their colours freed), present
  // ones take the new value, new ones take a free colour ("other" stays grey).
  void merge(const vector<PieGroup>& groups, PieColours& colours);
  // The slices become the given (name, value, colour) triples; value 0 is left out. Middle
  // angles of names that stay are kept.
  struct Fixed {
    string name;
    uint32_t value;
    int32_t colour;
  };
  void setFixed(const vector<Fixed>& fixed);

  // The sectors of a drawing: the largest slice (the first in name order among equal ones)
  // keeps its middle angle and is drawn last; drawing starts at its end with the slice after
  // it in name order and goes round. Every slice's middle angle is updated (kept within
  // [0, 2 pi)). Empty when there are no slices or their sum is 0.
  vector<PieSector> sectors();

  uint64_t sum() const;
  uint32_t size() const { return slices.size(); }
  const map<string, PieSlice>& all() const { return slices; }
  PieSlice* get(const string& name) { return slices.get(name); }

private:
  map<string, PieSlice> slices;
};
