/*
 * Joins the names on a record's way up to the top into one path. The walk knows records only
 * through NamedTree::lookUp; MibTree adapts the MIB to it.
 */
#include "client/tools/snmp/node_path.h"
#include "base/vector.h"
#include "model/enum.h"
#include "model/types/mib.h"

PathResult dottedPath(NamedTree& tree, uint32_t id, uint32_t topParent, string& out) {
  vector<uint32_t> passed;
  vector<string> names;
  for (;;) {
    // With parents 5 to 7 to 5, the second 5 ends the walk here; without this check the loop would
    // not end.
    for (uint32_t seen : passed)
      if (seen == id) return PATH_CYCLE;
    string name;
    uint32_t parent = topParent;
    if (!tree.lookUp(id, name, parent)) return PATH_MISSING;
    passed.push_back(id);
    names.push_back(name);
    if (parent == topParent) break;
    id = parent;
  }
  string path;
  for (uint32_t i = names.size(); i-- > 0;) {
    path += names[i];
    if (i) path += ".";
  }
  out.swap(path);
  return PATH_OK;
}

namespace {

class MibTree : public NamedTree {
public:
  explicit MibTree(IEnum* m) : mib(m) {}
  bool lookUp(uint32_t id, string& name, uint32_t& parent) override {
    // A null MIB finds nothing, so the path is PATH_MISSING. The cast is unchecked: the
    // enumeration must hold MIB nodes only.
    MibNode* node = mib ? static_cast<MibNode*>(mib->find(id)) : nullptr;
    if (!node) return false;
    name = node->name;
    parent = node->parentID;
    return true;
  }
  IEnum* mib;
};

}  // namespace

PathResult mibNamePath(IEnum* mib, uint32_t nodeId, string& out) {
  MibTree tree(mib);
  return dottedPath(tree, nodeId, 0xFFFFFFFFu, out);
}
