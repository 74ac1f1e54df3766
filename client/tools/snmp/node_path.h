// The dotted path of a node through its parents, spelled from the top down: the names of
// MIB nodes ("iso.org.dod"), the rows of a walk. Server data may link records in a circle
// or name a parent it never sent: the walk stops at the first repeated id or unknown one.
//
//   string text;
//   if (mibNamePath(session->mirrorOf<MibNode>(), nodeId, text) == PATH_OK) ...
#pragma once
#include "base/string.h"
#include <cstdint>

class IEnum;

// Records named and linked by parent ids.
class NamedTree {
public:
  virtual ~NamedTree() {}
  // The name and parent id of the record; false when there is no such record.
  virtual bool lookUp(uint32_t id, string& name, uint32_t& parent) = 0;
};

enum PathResult : uint32_t {
  PATH_OK = 0,
  PATH_MISSING = 1,  // the record or one of its ancestors is unknown
  PATH_CYCLE = 2,    // the parent ids lead back to a record already passed
};

// The names from the top record down to the record of id, joined by "."; a record whose
// parent is topParent is a top record. out is set only for PATH_OK.
PathResult dottedPath(NamedTree& tree, uint32_t id, uint32_t topParent, string& out);

// The names of the MIB node and its ancestors (by "parentID", -1 at the top) in the
// enumeration of MIB nodes.
PathResult mibNamePath(IEnum* mib, uint32_t nodeId, string& out);
