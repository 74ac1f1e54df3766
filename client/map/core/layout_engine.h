// Automatic placement of network map elements: a multi-level force-directed layout over a
// graph of nodes (elements) and edges (links). Nodes of degree 1 are dropped level by level
// (makeCoarser), the coarsest level is laid out first, and each finer level starts from
// the positions of the level above it (initFromCoarser). Forces use Manhattan distances:
// repulsion between nearby nodes, springs along edges and a pull towards the centre of
// gravity. Coordinates are map units; positions stay in [0, 65535] after every step.
//
//   Ptr<LayoutEngine> e = newLayoutEngine();
//   e->addNode(1, x, y, false); ... e->addEdge(7, 1, 2);
//   e->setRepulsion(100, 300); e->setSpring(50, 150); e->setGravity(20);
//   Ptr<LayoutEngine> coarse = e->makeCoarser();     // null when nothing can be dropped
//   coarse->step(500); e->initFromCoarser(coarse); e->step(500);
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
  // repulsion and spring settings (no gravity); null when it would drop no node or keep none.
  virtual LayoutEngine* makeCoarser() = 0;
  // Takes the positions of the coarser level (a position of (0, 0) counts as none there)
  // and places each node of degree 1 next to its neighbour.
  virtual void initFromCoarser(LayoutEngine* coarser) = 0;
  // Runs the force iteration n times; when every node is movable the layout is then moved
  // so that its smallest x is 75 and its smallest y 50. Positions are clamped to [0, 65535].
  virtual void step(uint32_t iterations) = 0;
  // The position truncated to integers; (0, 0) for an unknown id.
  virtual LayoutPoint getPosition(uint32_t id) = 0;
  // True for fixed nodes and unknown ids.
  virtual bool isFixed(uint32_t id) = 0;
  virtual uint32_t nodeCount() = 0;
  virtual uint32_t edgeCount() = 0;
};

LayoutEngine* newLayoutEngine();
