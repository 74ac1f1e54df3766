// Network-like graphs for the layout's tests and benchmark, made deterministically from a
// seed: a backbone ring with chords (a mesh core), and sites hung from it, each a small
// ring or pair of site routers (dual-homed to two neighbours on the backbone) with a tree of switches and
// hosts below. Node ids are 1..nodes; every node has a box of an element with a label of
// 6 to 14 characters (about 7 units a character) over no picture.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace layoutgraphs {

struct Graph {
  uint32_t nodes = 0;
  std::vector<std::pair<uint32_t, uint32_t>> links;
  std::vector<std::pair<uint32_t, uint32_t>> boxes;  // width, height of node i + 1
};

// The project's 15-bit generator's recurrence, kept here so that a graph never depends on
// the process-wide state.
class GraphRandom {
public:
  explicit GraphRandom(uint32_t seed) : state(seed) {}
  uint32_t next() {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFFu;
  }
  uint32_t below(uint32_t n) { return n ? ((next() << 15) | next()) % n : 0; }

private:
  uint32_t state;
};

inline Graph networkGraph(uint32_t nodes, uint32_t seed) {
  Graph g;
  GraphRandom rnd(seed);
  g.nodes = nodes;
  auto link = [&g](uint32_t a, uint32_t b) {
    if (a != b) g.links.push_back({a, b});
  };
  // The backbone: a ring with chords between near nodes.
  uint32_t core = nodes / 60 + 4;
  if (core > nodes) core = nodes;
  for (uint32_t i = 1; i <= core; ++i) link(i, i % core + 1);
  for (uint32_t i = 0; i < core / 3; ++i) {
    uint32_t a = 1 + rnd.below(core);
    link(a, (a + 1 + rnd.below(3)) % core + 1);
  }
  uint32_t next = core + 1;
  while (next <= nodes) {
    uint32_t left = nodes - next + 1;
    uint32_t size = 8 + rnd.below(30);
    if (size > left) size = left;
    // Site routers: one to four, in a ring when three or more, the first two dual-homed.
    uint32_t routers = 1 + rnd.below(4);
    if (routers > size) routers = size;
    uint32_t first = next;
    uint32_t home = 1 + rnd.below(core);
    for (uint32_t i = 0; i < routers; ++i) {
      uint32_t r = next++;
      if (i > 0) link(r, r - 1);
      if (i < 2) link(r, (home + i - 1) % core + 1);
    }
    if (routers >= 3) link(first, first + routers - 1);
    // The tree below them: every switch or host hangs from an earlier node of the site,
    // most often from one of its first few.
    for (uint32_t i = routers; i < size; ++i) {
      uint32_t n = next++;
      uint32_t span = i < 6 ? i : (rnd.below(3) == 0 ? i : 6);
      link(n, first + rnd.below(span));
      // A few hosts are linked twice (a second uplink).
      if (rnd.below(12) == 0) link(n, first + rnd.below(routers));
    }
  }
  for (uint32_t i = 0; i < nodes; ++i) g.boxes.push_back({14 + 7 * (6 + rnd.below(9)), 24});
  return g;
}

}  // namespace layoutgraphs
