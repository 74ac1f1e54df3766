// The server's MIB tree: "Mib Node" (type id 53, key block 45) and "Mib Module" (54,
// block 46, indexes from 1). Only the server writes them.
#pragma once
#include "model/objecttype.h"
#include "model/types/textforms.h"

// Describes MIB nodes and modules as field tables, which the classes expand into members and
// mib.cpp uses to define the types. The nodes form two trees over the same objects: the full one
// through parentID and childrenIDs, and a reduced one through denseParentID for nodes with a
// denseName. A node's oid is a single component, not the whole identifier, so the path 1.3.6 is
// found by walking three nodes whose oid values are 1, 3 and 6.
#define MIB_NODE_FIELDS(F)                                                                               \
  F(Id,         "parentID",      parentID,      0x10AFC8, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF) \
  F(U32List,    "childrenIDs",   childrenIDs,   0x10AFC9, KIND_DEFAULT, nullptr, FIELD_USER, {})         \
  F(String,     "denseName",     denseName,     0x10AFCA, KIND_DEFAULT, nullptr, FIELD_USER, "")         \
  F(Id,         "denseParentID", denseParentID, 0x10AFCB, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF) \
  F(U32,        "oid",           oid,           0x10AFCC, KIND_DEFAULT, nullptr, FIELD_USER, 0)          \
  F(U32List,    "moduleIDs",     moduleIDs,     0x10AFCD, KIND_DEFAULT, nullptr, FIELD_USER, {})         \
  F(U32,        "type",          type,          0x10AFCE, KIND_DEFAULT, nullptr, FIELD_USER, 0)          \
  F(U32,        "access",        access,        0x10AFCF, KIND_DEFAULT, nullptr, FIELD_USER, 0)          \
  F(U32,        "status",        status,        0x10AFD0, KIND_DEFAULT, nullptr, FIELD_USER, 0)          \
  F(U32List,    "enumIDs",       enumIDs,       0x10AFD1, KIND_DEFAULT, nullptr, FIELD_USER, {})         \
  F(StringList, "enumStrings",   enumStrings,   0x10AFD2, KIND_DEFAULT, nullptr, FIELD_USER, {})         \
  F(U32List,    "ranges",        ranges,        0x10AFD3, KIND_DEFAULT, nullptr, FIELD_USER, {})         \
  F(U32List,    "indexes",       indexes,       0x10AFD4, KIND_DEFAULT, nullptr, FIELD_USER, {})         \
  F(Id,         "augments",      augments,      0x10AFD5, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF) \
  F(U32List,    "varbinds",      varbinds,      0x10AFD6, KIND_DEFAULT, nullptr, FIELD_USER, {})         \
  F(String,     "hint",          hint,          0x10AFD7, KIND_DEFAULT, nullptr, FIELD_USER, "")         \
  F(String,     "unit",          unit,          0x10AFD8, KIND_DEFAULT, nullptr, FIELD_USER, "")         \
  F(String,     "description",   description,   0x10AFD9, KIND_DEFAULT, nullptr, FIELD_USER, "")         \
  F(String,     "defaultValue",  defaultValue,  0x10AFDA, KIND_DEFAULT, nullptr, FIELD_USER, "")

// With the defaults a node counts as top-level, as parentID 0xFFFFFFFF is the -1 that
// findMibNodeChild looks for. Its access of 0 means findMibNodeByOid walks through it but does not
// return it.
class MibNode : public BaseObject {
  ZELK_OBJECT_CLASS(MibNode)
  MIB_NODE_FIELDS(ZELK_DECLARE_FIELD)
  bool isEditable() override { return false; }
};

// Keys are 0x100000 + block * 1000 + index. Block 46 starts at index 1 here, so importIDs is
// 0x100000 + 46001 = 0x10B3B1, while block 45 above starts at index 0.
#define MIB_MODULE_FIELDS(F)                                                                    \
  F(U32List, "importIDs",      importIDs,      0x10B3B1, KIND_DEFAULT, nullptr, FIELD_USER, {}) \
  F(String,  "missingImports", missingImports, 0x10B3B2, KIND_DEFAULT, nullptr, FIELD_USER, "")

// Not editable, like MibNode, even though the rows are marked FIELD_USER: isEditable answers for
// the whole object and looks at no field.
class MibModule : public BaseObject {
  ZELK_OBJECT_CLASS(MibModule)
  MIB_MODULE_FIELDS(ZELK_DECLARE_FIELD)
  bool isEditable() override { return false; }
};
