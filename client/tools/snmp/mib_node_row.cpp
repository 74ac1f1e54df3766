/*
 * Builds the identifier chooser's rows from the MIB in one pass. Each row copies its node's ids
 * and stores the finished text and picture number, and the tree proxy then answers from the row
 * alone. Row ids equal node ids, so a dense parent's id is also the id of the parent's row.
 */
#include "client/tools/snmp/mib_node_row.h"
#include "base/format.h"
#include "model/types/mib.h"
#include "client/tools/snmp/snmp_text.h"

namespace {

// No identifier is longer; a longer chain of parents is a circle in the server's data.
const uint32_t MAX_PATH = 128;

// The exact type is compared, so an object of another type gives null, as null itself does,
// instead of a wrong cast.
MibNode* asNode(BaseObject* o) {
  return o && o->getInterface() == MibNode::typeInterface() ? static_cast<MibNode*>(o) : nullptr;
}

// The rows with their parents and icons.
class MibNodeRowTree : public EnumProxy {
public:
  explicit MibNodeRowTree(IEnum* rows) : EnumProxy(rows) {}
  uint32_t parentId(BaseObject* item) override { return static_cast<MibNodeRow*>(item)->parentId; }
  HICON itemIcon(BaseObject* item) override {
    return ResourcePictures::icon ? ResourcePictures::icon(static_cast<MibNodeRow*>(item)->iconId) : nullptr;
  }
  IImage* itemImage(BaseObject* item) override {
    return ResourcePictures::image ? ResourcePictures::image(static_cast<MibNodeRow*>(item)->iconId) : nullptr;
  }
};

}  // namespace

uint32_t mibNodeIconId(MibNode* node) {
  // Tested before the children: a notification type without children gets 2116, not 2117.
  if (node->type == MIB_TRAP_TYPE || node->type == MIB_NOTIFICATION_TYPE || node->access == MIB_ACCESS_NONE)
    return MIB_PICTURE_NO_ACCESS;
  if (node->childrenIDs.size() == 0) return MIB_PICTURE_LEAF;
  return MIB_PICTURE_BRANCH;
}

string mibNodeRowText(MibNode* node, IEnum* mib) {
  // The numbers from the node up to (not including) its dense parent, then in order.
  vector<uint32_t> numbers;
  MibNode* n = node;
  // A node numbered 5 under one numbered 3, whose parent is the dense parent, collects 5, 3 and
  // reads "name - 3.5". An unknown parent ends the walk with the numbers found so far.
  while (n && (uint32_t)n->id != node->denseParentID && numbers.size() < MAX_PATH) {
    numbers.push_back(n->oid);
    // Without a MIB just the node's own number is shown.
    if (n->parentID == 0xFFFFFFFFu || !mib) break;
    n = asNode(mib->find(n->parentID));
  }
  string s = node->denseName + " - ";
  for (uint32_t i = numbers.size(); i-- > 0;) {
    s.append(formatString("%u", numbers[i]));
    if (i) s.append(".");
  }
  return s;
}

HICON pickMibNodeIcon(BaseObject* node) {
  MibNode* n = asNode(node);
  return n && ResourcePictures::icon ? ResourcePictures::icon(mibNodeIconId(n)) : nullptr;
}

IImage* pickMibNodeIcon2(BaseObject* node) {
  MibNode* n = asNode(node);
  return n && ResourcePictures::image ? ResourcePictures::image(mibNodeIconId(n)) : nullptr;
}

ObjectCollection* newMibNodeRows(IEnum* mib) {
  ObjectCollection* rows = new ObjectCollection(false);
  if (!mib) return rows;
  for (BaseObject* o = mib->next(nullptr); o; o = mib->next(o)) {
    MibNode* n = asNode(o);
    // A node skipped here can still lie on another row's path and give its number to that text.
    if (!n || n->denseName.empty()) continue;
    Ptr<MibNodeRow> row(new MibNodeRow);
    row->id = n->id;
    row->node = n;
    row->parentId = n->denseParentID;
    row->text = mibNodeRowText(n, mib);
    row->iconId = mibNodeIconId(n);
    rows->insert(row);
  }
  return rows;
}

IEnum* newMibNodeRowTree(IEnum* mib) {
  Ptr<ObjectCollection> rows(newMibNodeRows(mib));
  return new MibNodeRowTree(rows);
}
