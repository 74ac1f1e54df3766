// Automatic placement of network map elements: a multi-level force-directed layout over a
// graph of nodes (elements) and edges (links). Nodes of degree 1 are dropped level by level
// (makeCoarser; a large level that this hardly shrinks also merges neighbours in pairs),
// the coarsest level is laid out first, and each finer level starts from the positions of
// the level above it (initFromCoarser). Forces use Manhattan distances:
// repulsion between nearby nodes, springs along edges and a pull towards the centre of
// gravity. Coordinates are map units; a position is the centre of its node's box
// (setNodeSize), and after every step each movable node's box and each fixed node's
// position lie on the map, [0, 65535] both ways.
//
//   Ptr<LayoutEngine> e = newLayoutEngine();
//   e->addNode(1, x, y, false); ... e->addEdge(7, 1, 2);
//   e->setNodeSize(1, 90, 40);                       // the element's box, for removeOverlaps
//   e->setRepulsion(100, 300); e->setSpring(50, 150); e->setGravity(20);
//   Ptr<LayoutEngine> coarse = e->makeCoarser();     // null when nothing can be dropped
//   coarse->step(500); e->initFromCoarser(coarse); e->step(500);
//   e->removeOverlaps(10);                           // boxes apart, at least 10 units
//
// Repulsion acts only within its range: nodes are sorted into a grid of cells at least half
// that wide, so one iteration costs the pairs of cells within reach (iterationWork), not
// every pair. Random starts and the jitter of placed leaves come from the engine's own seeded
// 15-bit generator (base/random15.h): the same graph and seed give the same layout on any
// machine. GUI thread only; an engine is not shared.
#pragma once
#include "base/ibase.h"
#include <cstdint>

// A value of addNode's x or y that asks for a random start.
const uint32_t LAYOUT_RANDOM = 0xFFFFFFFFu;

struct LayoutPoint {
  int32_t x;
  int32_t y;
  bool operator==(const LayoutPoint& o) const { return x == o.x && y == o.y; }
};

class LayoutEngine : public IBase {
public:
  // A node (replacing one of the same id); LAYOUT_RANDOM as x or y starts it at a random
  // value in [0, 100]. Fixed nodes never move.
  virtual void addNode(uint32_t id, uint32_t x, uint32_t y, bool fixed) = 0;
  // An edge between two known nodes; an unknown id drops it.
  virtual void addEdge(uint32_t id, uint32_t from, uint32_t to) = 0;
  virtual void setGravity(uint32_t g) = 0;
  virtual void setRepulsion(uint32_t strength, uint32_t range) = 0;
  virtual void setSpring(uint32_t strength, uint32_t length) = 0;
  // The next coarser level: the nodes of degree above 1 and the edges between them, with the
  // repulsion and spring settings (no gravity) and the same seed; null when it would drop no
  // node. A level may hold no node at all (the next call on it gives null).
  // Rings, paths and meshes lose no node that way, so the levels of a large network would
  // stop at thousands of nodes, whose layout from random starts stays tangled. A level of
  // more than 100 nodes that would keep more than four fifths of them therefore also merges
  // its kept movable nodes in pairs along edges (in id order, each with its unpaired
  // neighbour of the least degree): the node of the smaller id stands for both, and their
  // edges join there (once, none within a pair). A level of 100 nodes or fewer in which
  // every node has two edges or more has no coarser level.
  virtual LayoutEngine* makeCoarser() = 0;
  // Takes the positions of the coarser level for the movable nodes (a position of (0, 0)
  // counts as none there), places each node merged into another there beside that one (a
  // jitter of at most 5 each way), then places each movable node of degree 1 at its
  // neighbour plus such a jitter. Fixed nodes never move.
  virtual void initFromCoarser(LayoutEngine* coarser) = 0;
  // Runs the force iteration n times; when every node is movable the layout is then moved
  // so that its smallest x is 75 and its smallest y 50, or further where a box would reach
  // left of 0 or above 0. Then each movable node's box is kept inside [0, 65535] (a box
  // wider than the map sits in its middle) and each fixed node's position is clamped there.
  virtual void step(uint32_t iterations) = 0;
  // The position truncated to integers; (0, 0) for an unknown id.
  virtual LayoutPoint getPosition(uint32_t id) = 0;
  // True for fixed nodes and unknown ids.
  virtual bool isFixed(uint32_t id) = 0;
  virtual uint32_t nodeCount() = 0;
  virtual uint32_t edgeCount() = 0;

  // Seeds the generator of random starts and jitter (1 at construction).
  virtual void setSeed(uint32_t seed) = 0;
  // The box (map units, centred on the position) that removeOverlaps keeps apart; 0 x 0
  // (none) until set. An unknown id is ignored.
  virtual void setNodeSize(uint32_t id, uint32_t width, uint32_t height) = 0;
  // Moves movable nodes until no two boxes (grown by half the gap on each side) overlap,
  // each as little as it can: a crowded layout of movable nodes alone (more overlapping
  // pairs than a quarter of its boxes) is first spread as a whole from its corner, by the
  // least factor (at most 4) that leaves no more than that many overlapping, so that the
  // drawing stays what it was; then pairs are pushed apart along their shallower overlap,
  // and what pushing leaves is settled by moving the node to the nearest free place. Boxes
  // of two fixed nodes may stay overlapped. Then shifted and clamped as after a step: the
  // boxes of the movable nodes end on the map.
  // Answers the number of overlapping pairs left (0 unless fixed boxes overlap).
  virtual uint32_t removeOverlaps(uint32_t gap) = 0;
  // The same in parts: does about `work` of it (pairs of boxes compared) and answers true
  // once it is complete. The next call after that starts anew.
  virtual bool removeOverlapsStep(uint32_t gap, uint64_t work) = 0;
  // The work of one force iteration at the current positions (pairs of nodes compared,
  // plus nodes and edges): what a caller that cuts a long layout into slices sizes them by.
  virtual uint64_t iterationWork() = 0;
};

LayoutEngine* newLayoutEngine();
