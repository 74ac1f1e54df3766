/*
 * Turns named totals into the sectors of a pie. Totals are gathered by addToPieGroup and cut down
 * by pieGroupSmall; PieSlices::merge then matches them by name with the slices of the previous
 * drawing, so that a name keeps its colour and angle while PieColours hands out and takes back
 * table entries. sectors() lays the slices out and stores their middle angles for the next
 * drawing.
 */
#include "client/charts/core/pie_slices.h"
#include <algorithm>
#include "base/log.h"
#include <cmath>

const char* const PIE_OTHER_NAME = "other";

namespace {

uint32_t saturatingAdd(uint32_t a, uint32_t b) {
  uint64_t s = (uint64_t)a + b;
  return s > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)s;
}

}  // namespace

void addToPieGroup(vector<PieGroup>& groups, const string& name, uint32_t value) {
  for (PieGroup& g : groups) {
    if (g.name != name) continue;
    g.value = saturatingAdd(g.value, value);
    return;
  }
  groups.push_back(PieGroup(name, value));
}

void pieGroupSmall(vector<PieGroup>& groups, uint32_t n) {
  // A stable ranking (equal values keep their order), in n log n: a torch of thousands of
  // flows groups as many values at every repaint.
  vector<PieGroup> ranked;
  // Groups of value 0 go before the ranking, so they take none of the n places.
  for (const PieGroup& g : groups)
    if (g.value != 0) ranked.push_back(g);
  std::stable_sort(ranked.begin(), ranked.end(), [](const PieGroup& a, const PieGroup& b) { return a.value > b.value; });
  vector<PieGroup> kept;
  uint32_t other = 0;
  // With n = 2 and the values 5, 9, 3 and 1, the 9 and the 5 stay and the rest becomes 4.
  for (uint32_t i = 0; i < ranked.size(); ++i) {
    if (i < n)
      kept.push_back(ranked[i]);
    else
      other = saturatingAdd(other, ranked[i].value);
  }
  if (other != 0) kept.push_back(PieGroup(PIE_OTHER_NAME, other));
  groups = kept;
}

// ---- PieColours ----------------------------------------------------------------------------

PieColours::PieColours(const vector<uint32_t>& colours, uint32_t start) : nextIndex(0) {
  for (uint32_t c : colours) table.push_back(Entry{c, false});
  if (table.size() > 0) nextIndex = start % table.size();
}

int32_t PieColours::take() {
  const uint32_t n = table.size();
  // One round over the table from nextIndex; an empty table skips the loop, so there is no modulo
  // by zero. With 4 colours, nextIndex 3 and entry 3 in use, entry 0 is taken and nextIndex
  // becomes 1.
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t k = (nextIndex + i) % n;
    if (table[k].used) continue;
    table[k].used = true;
    nextIndex = (k + 1) % n;
    return (int32_t)k;
  }
  // A slice without a colour of its own is drawn grey rather than stopping the program.
  logLine("PieDrawer: no free colors");
  return -1;
}

void PieColours::release(int32_t index) {
  if (index >= 0 && (uint32_t)index < table.size()) table[index].used = false;
}

int32_t PieColours::addUsed(uint32_t colour) {
  table.push_back(Entry{colour, true});
  return (int32_t)table.size() - 1;
}

uint32_t PieColours::colour(int32_t index) const {
  if (index < 0 || (uint32_t)index >= table.size()) return PIE_OTHER_COLOUR;
  return table[index].colour;
}

bool PieColours::isUsed(int32_t index) const {
  return index >= 0 && (uint32_t)index < table.size() && table[index].used;
}

// ---- PieSlices -----------------------------------------------------------------------------

void PieSlices::merge(const vector<PieGroup>& groups, PieColours& colours) {
  // First the names that went, so that their colours are free for the new ones.
  for (auto it = slices.begin(); it != slices.end();) {
    bool present = false;
    for (const PieGroup& g : groups)
      if (g.name == it->key) present = true;
    if (present) {
      ++it;
      continue;
    }
    // A grey slice has index -1, which release ignores.
    colours.release(it->value.colour);
    it = slices.erase(it);
  }
  for (const PieGroup& g : groups) {
    PieSlice* s = slices.get(g.name);
    if (s) {
      s->value = g.value;
      continue;
    }
    PieSlice fresh;
    fresh.value = g.value;
    fresh.colour = g.name == PIE_OTHER_NAME ? -1 : colours.take();
    slices.insert(g.name, fresh);
  }
}

void PieSlices::setFixed(const vector<Fixed>& fixed) {
  map<string, PieSlice> rebuilt;
  for (const Fixed& f : fixed) {
    if (f.value == 0) continue;
    PieSlice s;
    // The old map stays whole until the swap, so the angle can still be read here; a new name
    // starts with middle 0.
    PieSlice* old = slices.get(f.name);
    if (old) s.middle = old->middle;
    s.value = f.value;
    s.colour = f.colour;
    rebuilt.insert(f.name, s);
  }
  slices.swap(rebuilt);
}

uint64_t PieSlices::sum() const {
  uint64_t s = 0;
  for (auto it = slices.begin(); it != slices.end(); ++it) s += it->value.value;
  return s;
}

vector<PieSector> PieSlices::sectors() {
  vector<PieSector> out;
  const uint64_t total = sum();
  if (slices.empty() || total == 0) return out;
  auto largest = slices.begin();
  for (auto it = slices.begin(); it != slices.end(); ++it)
    if (it->value.value > largest->value.value) largest = it;
  const double twoPi = 2 * M_PI;
  // The largest slice ends half its sweep past its middle. For values 1 and 3 with the 3 centred
  // on 0, drawing starts at 135 degrees, the 1 runs to 225 and the 3 from there to 495; its
  // middle, 360, wraps to 0 again.
  double angle = largest->value.middle + (double)largest->value.value / total * M_PI;
  auto it = largest;
  for (uint32_t i = 0; i < slices.size(); ++i) {
    ++it;
    if (it == slices.end()) it = slices.begin();
    PieSector s;
    s.name = it->key;
    s.value = it->value.value;
    s.colour = it->value.colour;
    s.start = angle;
    s.sweep = (double)s.value / total * twoPi;
    double middle = std::fmod(angle + s.sweep / 2, twoPi);
    // fmod keeps the sign of its first operand, so a negative angle needs one more turn.
    if (middle < 0) middle += twoPi;
    it->value.middle = middle;
    angle += s.sweep;
    out.push_back(s);
  }
  return out;
}
