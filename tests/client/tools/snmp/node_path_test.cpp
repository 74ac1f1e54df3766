// Dotted paths of named records through their parent ids: from the top down, unknown
// records and ancestors, circles of parent ids (each ends at the first repeat), and the
// names of MIB nodes.
#include "client/tools/snmp/node_path.h"
#include "model/collection.h"
#include "model/types/mib.h"
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

std::string S(const string& s) { return std::string(s.c_str(), s.length()); }

// Serves the records from a map and counts the look-ups, so a test can see how far a walk went and
// not just how it ended.
class MapTree : public NamedTree {
public:
  struct Node {
    std::string name;
    uint32_t parent;
  };
  std::map<uint32_t, Node> nodes;
  uint32_t lookUps = 0;
  // The count goes up before the search, so a failed look-up counts too. On failure name and
  // parent stay untouched.
  bool lookUp(uint32_t id, string& name, uint32_t& parent) override {
    ++lookUps;
    auto it = nodes.find(id);
    if (it == nodes.end()) return false;
    name = string(it->second.name.c_str());
    parent = it->second.parent;
    return true;
  }
};

TEST(NodePath, FromTheTopDownWithUnknownsAndCircles) {
  const uint32_t TOP = 0xFFFFFFFFu;
  MapTree tree;
  // Record 7 names a parent that does not exist, 10, 11 and 12 form a ring, and 20 is its own
  // parent.
  tree.nodes = {{1, {"a", TOP}}, {2, {"b", 1}},  {3, {"c", 2}},  {7, {"lost", 99}},
                {10, {"x", 11}}, {11, {"y", 12}}, {12, {"z", 10}}, {20, {"self", 20}}};
  struct Case {
    uint32_t id;
    PathResult result;
    std::string path;
    uint32_t lookUps;
  } cases[] = {{3, PATH_OK, "a.b.c", 3},   {1, PATH_OK, "a", 1},       {5, PATH_MISSING, "", 1},
               {7, PATH_MISSING, "", 2},   {10, PATH_CYCLE, "", 3},    {20, PATH_CYCLE, "", 1}};
  // For 7 the record itself is found and 99 is not, which makes two look-ups. From 10 the walk
  // reads 10, 11 and 12, then sees 10 come back and stops without a fourth.
  for (const Case& c : cases) {
    string out("unchanged");
    tree.lookUps = 0;
    EXPECT_EQ(dottedPath(tree, c.id, TOP, out), c.result) << c.id;
    // The output is written on success alone; after a failure it still holds what the caller put
    // there.
    EXPECT_EQ(S(out), c.result == PATH_OK ? c.path : "unchanged") << c.id;
    EXPECT_EQ(tree.lookUps, c.lookUps) << "each record is looked up once: " << c.id;
  }
  // Another top marker.
  MapTree rows;
  // The top marker is the caller's choice: with 0, the parent of record 1 ends the path and is not
  // looked up.
  rows.nodes = {{1, {"top", 0}}, {2, {"leaf", 1}}};
  string out;
  EXPECT_EQ(dottedPath(rows, 2, 0, out), PATH_OK);
  EXPECT_EQ(S(out), "top.leaf");
}

TEST(NodePath, NamesOfMibNodes) {
  Ptr<TypedCollection<MibNode>> mib(new TypedCollection<MibNode>);
  auto add = [&](int32_t id, const char* name, uint32_t parent) {
    MibNode* n = new MibNode;
    n->id = id;
    n->name = name;
    n->parentID = parent;
    mib->add(n);
  };
  add(1, "a", 0xFFFFFFFFu);
  add(2, "b", 1);
  add(3, "c", 2);
  // Nodes 4 and 5 name each other as parent.
  add(4, "loop", 5);
  add(5, "back", 4);
  string out;
  EXPECT_EQ(mibNamePath(mib.get(), 3, out), PATH_OK);
  EXPECT_EQ(S(out), "a.b.c");
  EXPECT_EQ(mibNamePath(mib.get(), 4, out), PATH_CYCLE);
  EXPECT_EQ(mibNamePath(mib.get(), 9, out), PATH_MISSING);
  EXPECT_EQ(mibNamePath(nullptr, 1, out), PATH_MISSING);
  // The three failed calls left the path of the first one in place.
  EXPECT_EQ(S(out), "a.b.c");
}

}  // namespace
