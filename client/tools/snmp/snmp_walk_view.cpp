/*
 * Turns the varbinds of a walk into a flat list with one row per result and a tree that follows
 * each identifier down the MIB. onResult buffers them, and a full batch or the end of the walk
 * sends them through process in order of arrival. Between results, path keeps the tree rows of the
 * last identifier, so that neighbouring results share their branches. OidPicker starts such a walk
 * from a device's own settings, and pathOf turns a chosen row back into a dotted name.
 */
#include "client/tools/snmp/snmp_walk_view.h"
#include "base/ipv4text.h"
#include "base/ostream.h"
#include "client/session/session.h"
#include "client/tools/snmp/mib_node_row.h"
#include "client/tools/snmp/node_path.h"
#include "client/tools/snmp/snmp_text.h"
#include "common/mirror.h"
#include "model/types/connection_lookups.h"
#include "model/types/device.h"
#include "model/types/mib.h"
#include "model/types/snmp_profile.h"
#include <cstdio>

SnmpWalkView::SnmpWalkView(Session* session)
    : SnmpWalker(session), list(new TypedCollection<SnmpWalkNode>), tree(new TypedCollection<SnmpWalkNode>),
      tables(new TypedCollection<SnmpTableInfo>) {}

SnmpWalkView::~SnmpWalkView() {}

void SnmpWalkView::onResult(nv::message& varbind) {
  buffer.push_back(varbind);
  if (buffer.size() >= BATCH) processBuffered();
}

// Of 47 results, 40 get their rows through onResult and the last 7 here. When the base destructor
// stops the walk, the call no longer reaches this override.
void SnmpWalkView::onStopped() { processBuffered(); }

void SnmpWalkView::processBuffered() {
  vector<nv::message> taken;
  // The swap empties the buffer before any row is announced, so a call back into the view cannot
  // process a result twice or disturb this loop.
  taken.swap(buffer);
  for (nv::message& v : taken) process(v);
}

void SnmpWalkView::clearRows() {
  buffer.clear();
  // path goes with the tree, because the next result would otherwise hang its rows under ids that
  // were dropped.
  path.clear();
  list->reset();
  tree->reset();
  tables->reset();
}

MibNode* SnmpWalkView::childNode(MibNode* parent, uint32_t component) {
  if (!mib) return nullptr;
  if (parent) {
    for (uint32_t id : parent->childrenIDs) {
      MibNode* child = static_cast<MibNode*>(mib->find(id));
      if (child && child->oid == component) return child;
    }
    return nullptr;
  }
  // Without a parent there is no child list to follow, so the whole mirror is scanned; process
  // gets here only while path is empty.
  for (BaseObject* o = mib->next(nullptr); o; o = mib->next(o)) {
    MibNode* node = static_cast<MibNode*>(o);
    if (node->parentID == 0xFFFFFFFFu && node->oid == component) return node;
  }
  return nullptr;
}

void SnmpWalkView::process(nv::message& v) {
  OID o(v.getU32Array(VB_OID));
  uint32_t type = v.getU32(VB_TYPE);
  Ptr<SnmpWalkNode> listRow(new SnmpWalkNode);
  listRow->oid = o;
  listRow->asnType = type;
  listRow->varbind = v;
  MibNode* formatNode = nullptr;
  for (uint32_t i = 0; i < o.size(); ++i) {
    // Components already on path keep their rows. With both resolved by the MIB, 1.3.6.1.2.1.1.5.0
    // after 1.3.6.1.2.1.1.1.0 reuses seven rows and replaces the eighth.
    if (i < path.size() && path[i]->node && path[i]->node->oid == o[i]) continue;
    while (path.size() > i) path.pop_back();
    Ptr<SnmpWalkNode> r(new SnmpWalkNode);
    SnmpWalkNode* deepest = path.empty() ? nullptr : path.back().get();
    r->parentId = deepest ? (uint32_t)deepest->getId() : 0xFFFFFFFFu;
    r->oid = o;
    r->asnType = type;
    MibNode* n = childNode(deepest ? deepest->node.get() : nullptr, o[i]);
    if (n) {
      path.push_back(r);
      if (!n->indexes.empty() || n->augments != 0xFFFFFFFFu) {
        // Entering a table (again after leaving it) lists it.
        Ptr<SnmpTableInfo> t(new SnmpTableInfo);
        t->name = n->name;
        if (t->name.size() > 5 && t->name.compare(t->name.size() - 5, 5, "Entry") == 0)
          t->name.erase(t->name.size() - 5);
        MibNode* parent = mib ? static_cast<MibNode*>(mib->find(n->parentID)) : nullptr;
        if (parent) t->description = parent->description;
        t->nodeId = (uint32_t)n->getId();
        t->moduleIds = n->moduleIDs;
        tables->add(t.get());
      }
      r->name = n->name;
      char number[16];
      snprintf(number, sizeof number, "%d", (int)n->oid);
      r->text = n->name;
      r->text += " - ";
      r->text += number;
      r->node = n;
      r->moduleIds = n->moduleIDs;
      formatNode = n;
      uint32_t rest = o.size() - i - 1;
      // A branch row is made only if more than a final 0 follows; otherwise the node's own row
      // takes the value. So sysName.0 becomes one leaf, while ifDescr.1 becomes the branch ifDescr
      // with a leaf "1" below it.
      if (rest > 1 || (rest == 1 && o[i + 1] != 0)) {
        r->pathName = r->name;
        tree->add(r.get());
        continue;
      }
    } else {
      vector<uint32_t> tail(o.components().begin() + i, o.components().end());
      r->name = oidToText(OID(tail), nullptr);
      r->text = r->name;
      if (deepest && deepest->node) {
        r->moduleIds = deepest->node->moduleIDs;
        formatNode = deepest->node.get();
      }
    }
    // A leaf: the value with the node found, else the deepest node passed.
    r->leaf = true;
    r->valueText = snmpValueToText(v, mib, formatNode);
    r->pathName = r->name;
    r->name += "=";
    r->name += r->valueText;
    r->varbind = v;
    uint32_t address = 0;
    r->addressKey = parseIpv4(r->valueText, address) ? address : 0;
    tree->add(r.get());
    break;
  }
  // Once the loop has made a leaf, path ends at the node that formatted it, so both rows show the
  // same value text.
  if (!path.empty() && path.back()->node) listRow->moduleIds = path.back()->node->moduleIDs;
  listRow->valueText = snmpValueToText(v, mib, path.empty() ? nullptr : path.back()->node.get());
  uint32_t address = 0;
  listRow->addressKey = parseIpv4(listRow->valueText, address) ? address : 0;
  list->add(listRow.get());
}

namespace {

// The tree rows with their parents and pictures.
class WalkTreeEnum : public EnumProxy {
public:
  explicit WalkTreeEnum(IEnum* rows) : EnumProxy(rows) {}
  uint32_t parentId(BaseObject* item) override { return static_cast<SnmpWalkNode*>(item)->parentId; }
  HICON itemIcon(BaseObject* item) override {
    uint32_t id = walkNodePictureId(static_cast<SnmpWalkNode*>(item));
    return id && ResourcePictures::icon ? ResourcePictures::icon(id) : nullptr;
  }
  IImage* itemImage(BaseObject* item) override {
    uint32_t id = walkNodePictureId(static_cast<SnmpWalkNode*>(item));
    return id && ResourcePictures::image ? ResourcePictures::image(id) : nullptr;
  }
};

class WalkTree : public NamedTree {
public:
  explicit WalkTree(TypedCollection<SnmpWalkNode>* t) : rows(t) {}
  bool lookUp(uint32_t id, string& name, uint32_t& parent) override {
    SnmpWalkNode* row = rows->get(id);
    if (!row) return false;
    // The name of a leaf already ends in "=" and the value, which must not get into a path.
    name = row->pathName;
    parent = row->parentId;
    return true;
  }
  TypedCollection<SnmpWalkNode>* rows;
};

}  // namespace

uint32_t walkNodePictureId(SnmpWalkNode* row) {
  // The leaf test is needed besides the node test: the row of sysName.0 is a leaf that does have a
  // node.
  if (!row || row->leaf || !row->node) return 0;
  if (row->node->childrenIDs.size() == 0) return MIB_PICTURE_LEAF;
  if (row->node->access == MIB_ACCESS_NONE) return MIB_PICTURE_NO_ACCESS;
  return MIB_PICTURE_BRANCH;
}

IEnum* newWalkTree(IEnum* treeRows) { return new WalkTreeEnum(treeRows); }

bool SnmpWalkView::pathOf(uint32_t rowId, string& out) {
  WalkTree rows(tree.get());
  PathResult result = dottedPath(rows, rowId, 0xFFFFFFFFu, out);
  if (result == PATH_OK) return true;
  cout << "SnmpWalkView: no path of row " << rowId << (result == PATH_CYCLE ? " (a circle)" : " (unknown row)")
       << endl;
  return false;
}

OidPicker::OidPicker(Session* session, uint32_t deviceId, int32_t givenAgent) : SnmpWalkView(session) {
  AMirror* devices = session ? session->mirrorOf<Device>() : nullptr;
  Device* device = devices ? static_cast<Device*>(devices->find(deviceId)) : nullptr;
  if (!device || device->addresses.empty()) {
    cout << "OidPicker: device " << deviceId << " has no address to walk" << endl;
    return;
  }
  address = device->addresses[0];
  AMirror* profiles = session->mirrorOf<SnmpProfile>();
  // start() sends the first request at once, so address, profile and agent must be set before it.
  setProfile(resolveSnmpProfile(session->getConfig(), profiles, device->snmpProfileID));
  agent = givenAgent;
  // With givenAgent 5, an agentID of 7 gives 7, 0 gives -1 (the server itself) and 0xFFFFFFFF
  // leaves 5.
  if (device->agentID != 0xFFFFFFFFu) agent = device->agentID == 0 ? -1 : (int32_t)device->agentID;
  walkType = WALK_ALL;
  start();
}
