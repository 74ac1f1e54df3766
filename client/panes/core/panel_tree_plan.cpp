// Planning a panel's tree from its records, every id used once.
#include "client/panes/core/panel_tree_plan.h"
#include "base/map.h"

void PanelTreePlan::build(uint32_t topId, const PanelElementLookup& lookup, const vector<uint32_t>* taken,
                          uint32_t depth) {
  planned.clear();
  map<uint32_t, bool> used;
  if (taken)
    for (uint32_t id : *taken) used.insert(id, true);

  // Each entry is a node whose index is fixed but whose record is not looked at yet. The
  // first child is pushed last, so that it (and all below it) claims its ids before the
  // second child does.
  vector<int32_t> pending;
  planned.push_back(Node{topId, MISSING, false, -1, -1, depth});
  pending.push_back(0);
  while (!pending.empty()) {
    int32_t index = pending.back();
    pending.pop_back();
    Node node = planned[index];
    PanelElementShape shape{false, 0xFFFFFFFFu, 0xFFFFFFFFu};
    if (node.depth > MAX_DEPTH) {
      node.outcome = TOO_DEEP;
    } else if (!lookup || !lookup(node.elementId, shape)) {
      node.outcome = MISSING;
    } else if (!used.insert(node.elementId, true).second) {
      node.outcome = REPEATED;
    } else {
      node.outcome = USED;
      node.split = shape.split;
      if (shape.split) {
        node.first = (int32_t)planned.size();
        planned.push_back(Node{shape.firstId, MISSING, false, -1, -1, node.depth + 1});
        node.second = (int32_t)planned.size();
        planned.push_back(Node{shape.secondId, MISSING, false, -1, -1, node.depth + 1});
        pending.push_back(node.second);
        pending.push_back(node.first);
      }
    }
    planned[index] = node;
  }
}

uint32_t PanelTreePlan::problemCount() const {
  uint32_t n = 0;
  for (const Node& node : planned)
    if (node.outcome == REPEATED || node.outcome == TOO_DEEP) ++n;
  return n;
}
