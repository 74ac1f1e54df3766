// The shape of a panel's tree, planned from the server's "Panel Element" records before
// any cell is made. The records name their children by id, and nothing on the server keeps
// them a tree: an element may name itself or an ancestor (a cycle), two splits may name
// the same child, and a chain may be deeper than anything a window can show. The plan
// walks the ids without recursion and uses every element at most once: a repeated id and
// everything deeper than MAX_DEPTH below the top become empty leaves, each noted as a
// problem for the log; an id that no record has is an empty leaf too (a new cell, or a
// record that is gone).
//
//   PanelTreePlan plan;
//   plan.build(panel->topElementID, [&](uint32_t id, PanelElementShape& shape) {
//     PanelElement* e = find(id); if (!e) return false;
//     shape = PanelElementShape{e->split, e->firstID, e->secondID}; return true; });
//   for (const PanelTreePlan::Node& n : plan.nodes()) ...   // nodes()[0] is the top
#pragma once
#include "base/function.h"
#include "base/vector.h"
#include <cstdint>

struct PanelElementShape {
  bool split;
  uint32_t firstId, secondId;
};
// Fills the shape of the record with that id; false when there is none.
typedef function<bool(uint32_t id, PanelElementShape& shape)> PanelElementLookup;

class PanelTreePlan {
public:
  // Deep enough for any layout a screen can show (each level at least halves a cell).
  static constexpr uint32_t MAX_DEPTH = 64;

  enum Outcome : uint8_t {
    USED = 0,      // the record is used: a leaf, or a split with two planned children
    MISSING = 1,   // no record has the id: an empty leaf
    REPEATED = 2,  // the record is used elsewhere in the tree (a cycle or a shared child)
    TOO_DEEP = 3,  // below MAX_DEPTH levels
  };
  struct Node {
    uint32_t elementId;
    Outcome outcome;
    bool split;             // USED splits only
    int32_t first, second;  // indices of the children in nodes(), -1 for leaves
    uint32_t depth;         // the top is at the depth given to build
  };

  // Plans the tree below the id. `taken` holds ids already used by the rest of a tree
  // (when one child of a built tree is planned again), `depth` the depth of the id in it.
  void build(uint32_t topId, const PanelElementLookup& lookup, const vector<uint32_t>* taken = nullptr,
             uint32_t depth = 0);

  const vector<Node>& nodes() const { return planned; }
  // The nodes that are REPEATED or TOO_DEEP.
  uint32_t problemCount() const;

private:
  vector<Node> planned;
};
