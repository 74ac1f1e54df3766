// The results of an SNMP walk as rows: one list row per result, and the tree rows along the
// MIB (a branch row per MIB node passed, a leaf row per value), without any window. The
// OID picker of the code editor is such a view over the whole MIB of a device; its tree
// rows are offered in a popup and the chosen row's path is inserted.
//
//   Ptr<OidPicker> picker(new OidPicker(session, deviceId, -1));   // the walk starts
//   newPopupChooser(window, picker->treeRows(), listener, textColumn);
//   string text;
//   picker->pathOf(chosenId, text);      // "iso.org.dod.internet.mgmt.mib-2.system.sysName"
//
// Results are processed in batches of 20 (and the rest when the walk stops), so that the
// rows are announced in groups. GUI thread only.
#pragma once
#include "base/vector.h"
#include "client/tools/snmp/oid.h"
#include "client/tools/snmp/snmp_walker.h"
#include "message/message.h"
#include "model/baseobject.h"
#include "model/collection.h"

class MibNode;

// One row of a walk's results.
class SnmpWalkNode : public BaseObject {
public:
  OID oid;
  uint32_t asnType = 0;
  // What a tree shows: a node's name " - " its number, or a leaf's name and value.
  string text;
  // The tree row above (0xFFFFFFFF at the top; 0 for list rows).
  uint32_t parentId = 0;
  bool leaf = false;
  string valueText;
  // The value read as a dotted IPv4 address, 0 when it is none.
  uint32_t addressKey = 0;
  nv::message varbind;
  Ptr<MibNode> node;
  vector<uint32_t> moduleIds;
  // The row's part of an identifier: the name before "=" and the value were appended.
  string pathName;
  // Rows are plain objects of the root type.
  static ObjectInterface* typeInterface() { return BaseObject::typeInterface(); }
};

// A table of the MIB met on the way (its entry node has indexes or augments another entry).
class SnmpTableInfo : public BaseObject {
public:
  // The description of the entry's parent (the table node).
  string description;
  uint32_t nodeId = 0;
  vector<uint32_t> moduleIds;
  static ObjectInterface* typeInterface() { return BaseObject::typeInterface(); }
};

// The picture of a tree row: none for a leaf and a row without a MIB node; for a node 2117
// without children, 2116 without access, else 2115.
uint32_t walkNodePictureId(SnmpWalkNode* row);
// The tree rows under their parents (SnmpWalkNode::parentId) with those pictures.
IEnum* newWalkTree(IEnum* treeRows);

class SnmpWalkView : public SnmpWalker {
public:
  static const uint32_t BATCH = 20;

  explicit SnmpWalkView(Session* session);
  ~SnmpWalkView() override;

  void onResult(nv::message& varbind) override;
  void onStopped() override;

  // The results so far as rows; the tree's parent field is parentId.
  IEnum* listRows() { return list.get(); }
  IEnum* treeRows() { return tree.get(); }
  TypedCollection<SnmpWalkNode>* getTree() const { return tree.get(); }
  TypedCollection<SnmpWalkNode>* getList() const { return list.get(); }
  TypedCollection<SnmpTableInfo>* getTables() const { return tables.get(); }
  // Drops every row, table row and the path (the collections announce a reset).
  void clearRows();
  // The path parts of the tree row and its ancestors joined by "." from the top; false
  // (out unchanged, logged) for an unknown row or a broken chain.
  bool pathOf(uint32_t rowId, string& out);
  // Results waiting for their batch.
  uint32_t bufferedCount() const { return (uint32_t)buffer.size(); }
  // Takes the buffered results into the rows now.
  void processBuffered();

protected:
  void process(nv::message& varbind);
  // The MIB node numbered component among the children of the node (the top nodes for
  // null).
  MibNode* childNode(MibNode* parent, uint32_t component);

  vector<nv::message> buffer;
  Ptr<TypedCollection<SnmpWalkNode>> list;
  Ptr<TypedCollection<SnmpWalkNode>> tree;
  // The tree rows of the MIB nodes along the last result's identifier, from the top down.
  vector<Ptr<SnmpWalkNode>> path;
  Ptr<TypedCollection<SnmpTableInfo>> tables;
};

// The walk of a device's whole MIB for choosing an identifier: the device (looked up in the
// Device mirror) gives the first address, its SNMP profile and its agent; the walk starts
// at once. A device that is unknown or has no address gives an empty picker.
class OidPicker : public SnmpWalkView {
public:
  // agent: the agent server's device id (-1 none); the device's own agent, when set,
  // takes its place.
  OidPicker(Session* session, uint32_t deviceId, int32_t agent);
};
