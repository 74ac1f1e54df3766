// Panels: "Panel" (type id 59, key block 20), a list of "Panel Element" objects (77,
// block 19). A panel is a tree of elements from "topElementID": an element either splits
// its area ("split", "splitType", "splitShare" between "firstID" and "secondID") or shows
// one object ("objID", with view settings in "objMeta").
#pragma once
#include "model/objecttype.h"
#include "model/types/textforms.h"

#define PANEL_ELEMENT_FIELDS(F)                                                              \
  F(Id,   "panelID",    panelID,    0x104A38, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF) \
  F(Bool, "split",      split,      0x104A39, KIND_DEFAULT, nullptr, FIELD_USER, false)      \
  F(U32,  "splitType",  splitType,  0x104A3A, KIND_DEFAULT, nullptr, FIELD_USER, 0)          \
  F(U32,  "splitShare", splitShare, 0x104A3B, KIND_DEFAULT, nullptr, FIELD_USER, 50000)      \
  F(Id,   "firstID",    firstID,    0x104A3C, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF) \
  F(Id,   "secondID",   secondID,   0x104A3D, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF) \
  F(Id,   "objID",      objID,      0x104A3E, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF) \
  F(Raw,  "objMeta",    objMeta,    0x104A3F, KIND_DEFAULT, nullptr, FIELD_USER, {})

class PanelElement : public BaseObject {
  ZELK_OBJECT_CLASS(PanelElement)
  PANEL_ELEMENT_FIELDS(ZELK_DECLARE_FIELD)
};

// Copies every member of a panel element ("sys-id", "sys-name", "panelID" to "objMeta");
// the target keeps its count, tree membership and shadow.
void copyObjectFields(PanelElement* target, const PanelElement* source);

#define PANEL_FIELDS(F)                                                                            \
  F(Id,     "topElementID", topElementID, 0x104E20, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF) \
  F(String, "admin",        admin,        0x104E21, KIND_DEFAULT, nullptr, FIELD_USER, "")         \
  F(Bool,   "locked",       locked,       0x104E22, KIND_DEFAULT, nullptr, FIELD_USER, false)      \
  F(Bool,   "titleBars",    titleBars,    0x104E23, KIND_DEFAULT, nullptr, FIELD_USER, true)

class Panel : public ObjectList {
  ZELK_OBJECT_CLASS(Panel)
  // An "Object List" of "Panel Element" objects.
  Panel();
  PANEL_FIELDS(ZELK_DECLARE_FIELD)
};
