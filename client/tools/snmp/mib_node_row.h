// The rows of the identifier chooser ("Select Oid", the code editor's "Insert Oid"): the
// server's MIB cut down to the nodes with a dense name, each under the row of its dense
// parent, shown as "<denseName> - <numbers>" with the MIB's picture of the node.
//
//   Ptr<IEnum> rows(newMibNodeRowTree(session->mirrorOf<MibNode>()));
//   newPopupChooser(window, rows, listener, new FieldCell(ZELK_FIELD_OFFSET(MibNodeRow, text), ...));
//   // the chosen row's id is its node's id
//
// The rows are taken from the MIB when made (a chooser is short-lived). GUI thread only for
// the pictures; the texts and picture ids are plain.
#pragma once
#include "base/string.h"
#include "model/baseobject.h"
#include "model/collection.h"
#include <cstdint>

class IEnum;
class IImage;
class MibNode;

// The MIB's pictures of a node: the resources 2116 for a notification or trap type (type 20
// or 21) and a node without access (21), 2117 for a node without children, 2115 otherwise.
enum : uint32_t { MIB_PICTURE_BRANCH = 2115, MIB_PICTURE_NO_ACCESS = 2116, MIB_PICTURE_LEAF = 2117 };
uint32_t mibNodeIconId(MibNode* node);
// "<denseName> - <numbers>": the numbers ("%u") of the nodes from the one below the dense
// parent down to the node; the whole path when the dense parent is not above the node.
string mibNodeRowText(MibNode* node, IEnum* mib);

// The icon and the picture of a MIB node (null for anything else, or before the program's
// pictures are loaded); the program keeps each picture loaded once until it exits.
HICON pickMibNodeIcon(BaseObject* node);
IImage* pickMibNodeIcon2(BaseObject* node);

// One row of the identifier chooser: a MIB node with a dense name, under the row of its
// dense parent (denseParentID; -1 at the top), shown as mibNodeRowText with the picture
// mibNodeIconId. Its id is the node's.
class MibNodeRow : public BaseObject {
public:
  Ptr<MibNode> node;
  uint32_t parentId = 0xFFFFFFFFu;
  string text;
  uint32_t iconId = 0;
  static ObjectInterface* typeInterface() { return BaseObject::typeInterface(); }
};
// The chooser's rows of the MIB: the nodes with a non-empty dense name, each row's id the
// node's id; its parent field is MibNodeRow::parentId.
ObjectCollection* newMibNodeRows(IEnum* mib);
// The same rows as a tree (parents by MibNodeRow::parentId) with their icons; an empty
// tree without a MIB.
IEnum* newMibNodeRowTree(IEnum* mib);
