// Network maps and links: "Network Map" (type id 10, key block 25), a list of "Network
// Map Element" objects (74, block 24) with its client subclass ClientNetworkMap; "Link"
// (31, block 22) and "Link Type" (34, block 23).
//
// A map's switches whose names begin with "use" say whether its own appearance value
// replaces the server configuration's default; the element's "itemUse..." switches say
// the same of the element against its map.
#pragma once
#include "model/objecttype.h"
#include "model/types/fonts.h"
#include "model/types/textforms.h"

// "label" and "linkUsage" are server status; "linkUsage" (index 32) is registered before
// "linkUseWidth" (30) and "linkWidth" (31).
#define NETWORK_MAP_ELEMENT_FIELDS(F)                                                                                                                          \
  F(Id,     "mapID",                    mapID,                    0x105DC0, KIND_DEFAULT, nullptr,                                FIELD_USER,   0xFFFFFFFF)    \
  F(String, "label",                    label,                    0x105DC1, KIND_DEFAULT, nullptr,                                FIELD_STATUS, "")            \
  F(U32,    "type",                     type,                     0x105DC2, KIND_DEFAULT, choiceConvertor(mapElementTypeChoices), FIELD_USER,   0)             \
  F(U32,    "itemType",                 itemType,                 0x105DC3, KIND_DEFAULT, choiceConvertor(mapItemTypeChoices),    FIELD_USER,   0)             \
  F(Id,     "itemID",                   itemID,                   0x105DC4, KIND_DEFAULT, nullptr,                                FIELD_USER,   0xFFFFFFFF)    \
  F(U32,    "itemX",                    itemX,                    0x105DC5, KIND_DEFAULT, nullptr,                                FIELD_USER,   0)             \
  F(U32,    "itemY",                    itemY,                    0x105DC6, KIND_DEFAULT, nullptr,                                FIELD_USER,   0)             \
  F(U32,    "labelRefreshInterval",     labelRefreshInterval,     0x105DC7, KIND_DEFAULT, nullptr,                                FIELD_USER,   0)             \
  F(Bool,   "itemUseUpColor",           itemUseUpColor,           0x105DC8, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)         \
  F(Bool,   "itemUseDownPartialColor",  itemUseDownPartialColor,  0x105DC9, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)         \
  F(Bool,   "itemUseDownCompleteColor", itemUseDownCompleteColor, 0x105DCA, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)         \
  F(Bool,   "itemUseUnknownColor",      itemUseUnknownColor,      0x105DCB, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)         \
  F(Bool,   "itemUseAckedColor",        itemUseAckedColor,        0x105DCC, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)         \
  F(Bool,   "itemUseLabel",             itemUseLabel,             0x105DCD, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)         \
  F(Bool,   "itemUseShape",             itemUseShape,             0x105DCE, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)         \
  F(Bool,   "itemUseFont",              itemUseFont,              0x105DCF, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)         \
  F(Bool,   "itemUseImage",             itemUseImage,             0x105DD0, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)         \
  F(Bool,   "itemUseImageScale",        itemUseImageScale,        0x105DD1, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)         \
  F(U32,    "itemUpColor",              itemUpColor,              0x105DD2, KIND_COLOR,   nullptr,                                FIELD_USER,   0)             \
  F(U32,    "itemDownPartialColor",     itemDownPartialColor,     0x105DD3, KIND_COLOR,   nullptr,                                FIELD_USER,   0)             \
  F(U32,    "itemDownCompleteColor",    itemDownCompleteColor,    0x105DD4, KIND_COLOR,   nullptr,                                FIELD_USER,   0)             \
  F(U32,    "itemUnknownColor",         itemUnknownColor,         0x105DD5, KIND_COLOR,   nullptr,                                FIELD_USER,   0)             \
  F(U32,    "itemAckedColor",           itemAckedColor,           0x105DD6, KIND_COLOR,   nullptr,                                FIELD_USER,   0)             \
  F(U32,    "itemShape",                itemShape,                0x105DD7, KIND_DEFAULT, choiceConvertor(mapShapeChoices),       FIELD_USER,   0)             \
  F(Raw,    "itemFont",                 itemFont,                 0x105DD8, KIND_DEFAULT, nullptr,                                FIELD_USER,   fontRecordA()) \
  F(Id,     "itemImage",                itemImage,                0x105DD9, KIND_DEFAULT, nullptr,                                FIELD_USER,   0xFFFFFFFF)    \
  F(U32,    "itemImageScale",           itemImageScale,           0x105DDA, KIND_DEFAULT, nullptr,                                FIELD_USER,   100)           \
  F(Id,     "linkFrom",                 linkFrom,                 0x105DDB, KIND_DEFAULT, nullptr,                                FIELD_USER,   0xFFFFFFFF)    \
  F(Id,     "linkTo",                   linkTo,                   0x105DDC, KIND_DEFAULT, nullptr,                                FIELD_USER,   0xFFFFFFFF)    \
  F(Id,     "linkID",                   linkID,                   0x105DDD, KIND_DEFAULT, nullptr,                                FIELD_USER,   0xFFFFFFFF)    \
  F(U32,    "linkUsage",                linkUsage,                0x105DE0, KIND_DEFAULT, nullptr,                                FIELD_STATUS, 0)             \
  F(Bool,   "linkUseWidth",             linkUseWidth,             0x105DDE, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)         \
  F(U32,    "linkWidth",                linkWidth,                0x105DDF, KIND_DEFAULT, nullptr,                                FIELD_USER,   1)

// Item members (position, shape, image) and link members (ends, width, usage) sit side by side in
// one record whatever "type" says, so code has to look at the kind before it relies on either
// group. References to maps, items and links are numbers with the default 0xFFFFFFFF, so a test
// against 0 does not find an unset one. "itemX" and "itemY" are unsigned: moving 15 to the left
// from 10 gives 4294967291, not -5, so the bounds have to be checked before the subtraction.
class NetworkMapElement : public BaseObject {
  // Pairs with the ZELK_DEFINE_OBJECT_TYPE line in netmap.cpp, which gives id 74, the base class
  // and the field table; the base named there has to stay the one in the class head. The type
  // interface is used outside the class too: NetworkMap's constructor takes the name "Network Map
  // Element" from it for its own "type", so renaming the type there also renames what a new map
  // says it contains.
  ZELK_OBJECT_CLASS(NetworkMapElement)
  NetworkMapElement() {}
  // Id and name go straight to BaseObject. The table's members keep their defaults, so "mapID" is
  // still 0xFFFFFFFF and the caller has to set it. The id is signed here, while the Id rows write
  // their default as 0xFFFFFFFF; as a 32-bit pattern that is -1.
  NetworkMapElement(int32_t id, const char* name) : BaseObject(id, name) {}
  // Leaves the id to BaseObject. "explicit" stops a plain string from turning into an element
  // where a function expects one. There is no form with an id alone: NetworkMapElement(0) would
  // pick this constructor with a null name, since a literal 0 converts to a pointer.
  explicit NetworkMapElement(const char* name) : BaseObject(name) {}
  // Turns the rows into members; netmap.cpp hands the same table to the type definition, so adding
  // or removing a row changes both together. A key is 0x100000 plus 1000 times the block plus the
  // index: "linkUsage" has block 24 and index 32, 24032 is 0x5DE0, and the key is 0x105DE0.
  // Indexes 0 to 32 are all taken, so the next one is 33, key 0x105DE1. The order of the rows, not
  // of the keys, sets the order of the members.
  NETWORK_MAP_ELEMENT_FIELDS(ZELK_DECLARE_FIELD)
};

// Indexes 28 and 59 are not used.
#define NETWORK_MAP_FIELDS(F)                                                                                                                                     \
  F(Bool,    "locked",                     locked,                     0x1061A8, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(U32,     "defaultZoom",                defaultZoom,                0x1061A9, KIND_DEFAULT, nullptr,                              FIELD_USER,   100)           \
  F(Id,      "imageID",                    imageID,                    0x1061AA, KIND_DEFAULT, nullptr,                              FIELD_USER,   0xFFFFFFFF)    \
  F(U32,     "imageScale",                 imageScale,                 0x1061AB, KIND_DEFAULT, nullptr,                              FIELD_USER,   100)           \
  F(Bool,    "imageTile",                  imageTile,                  0x1061AC, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(U32,     "labelRefreshInterval",       labelRefreshInterval,       0x1061AD, KIND_DEFAULT, nullptr,                              FIELD_USER,   0)             \
  F(Bool,    "colorVisible",               colorVisible,               0x1061AE, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "deviceVisible",              deviceVisible,              0x1061AF, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "networkVisible",             networkVisible,             0x1061B0, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "submapVisible",              submapVisible,              0x1061B1, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "staticVisible",              staticVisible,              0x1061B2, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "linkVisible",                linkVisible,                0x1061B3, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useBackgroundColor",         useBackgroundColor,         0x1061B4, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useUpColor",                 useUpColor,                 0x1061B5, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useDownPartialColor",        useDownPartialColor,        0x1061B6, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useDownCompleteColor",       useDownCompleteColor,       0x1061B7, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useUnknownColor",            useUnknownColor,            0x1061B8, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useAckedColor",              useAckedColor,              0x1061B9, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useNetworkColor",            useNetworkColor,            0x1061BA, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useSubmapColor",             useSubmapColor,             0x1061BB, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useSubmapUpColor",           useSubmapUpColor,           0x1061BC, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useSubmapDownPartialColor",  useSubmapDownPartialColor,  0x1061BD, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useSubmapDownCompleteColor", useSubmapDownCompleteColor, 0x1061BE, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useSubmapAckedColor",        useSubmapAckedColor,        0x1061BF, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useStaticColor",             useStaticColor,             0x1061C0, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useLinkColor",               useLinkColor,               0x1061C1, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useLinkLabelColor",          useLinkLabelColor,          0x1061C2, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useLinkFullColor",           useLinkFullColor,           0x1061C3, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useDeviceLabel",             useDeviceLabel,             0x1061C5, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useDeviceShape",             useDeviceShape,             0x1061C6, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useDeviceFont",              useDeviceFont,              0x1061C7, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useNetworkLabel",            useNetworkLabel,            0x1061C8, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useNetworkShape",            useNetworkShape,            0x1061C9, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useNetworkFont",             useNetworkFont,             0x1061CA, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useSubmapLabel",             useSubmapLabel,             0x1061CB, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useSubmapShape",             useSubmapShape,             0x1061CC, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useSubmapFont",              useSubmapFont,              0x1061CD, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useStaticShape",             useStaticShape,             0x1061CE, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useStaticFont",              useStaticFont,              0x1061CF, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useLinkLabel",               useLinkLabel,               0x1061D0, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useLinkFont",                useLinkFont,                0x1061D1, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(Bool,    "useLinkThickness",           useLinkThickness,           0x1061D2, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(U32,     "backgroundColor",            backgroundColor,            0x1061D3, KIND_COLOR,   nullptr,                              FIELD_USER,   0)             \
  F(U32,     "upColor",                    upColor,                    0x1061D4, KIND_COLOR,   nullptr,                              FIELD_USER,   0)             \
  F(U32,     "downPartialColor",           downPartialColor,           0x1061D5, KIND_COLOR,   nullptr,                              FIELD_USER,   0)             \
  F(U32,     "downCompleteColor",          downCompleteColor,          0x1061D6, KIND_COLOR,   nullptr,                              FIELD_USER,   0)             \
  F(U32,     "unknownColor",               unknownColor,               0x1061D7, KIND_COLOR,   nullptr,                              FIELD_USER,   0)             \
  F(U32,     "ackedColor",                 ackedColor,                 0x1061D8, KIND_COLOR,   nullptr,                              FIELD_USER,   0)             \
  F(U32,     "networkColor",               networkColor,               0x1061D9, KIND_COLOR,   nullptr,                              FIELD_USER,   0)             \
  F(U32,     "submapColor",                submapColor,                0x1061DA, KIND_COLOR,   nullptr,                              FIELD_USER,   0)             \
  F(U32,     "submapUpColor",              submapUpColor,              0x1061DB, KIND_COLOR,   nullptr,                              FIELD_USER,   0)             \
  F(U32,     "submapDownPartialColor",     submapDownPartialColor,     0x1061DC, KIND_COLOR,   nullptr,                              FIELD_USER,   0)             \
  F(U32,     "submapDownCompleteColor",    submapDownCompleteColor,    0x1061DD, KIND_COLOR,   nullptr,                              FIELD_USER,   0)             \
  F(U32,     "submapAckedColor",           submapAckedColor,           0x1061DE, KIND_COLOR,   nullptr,                              FIELD_USER,   0)             \
  F(U32,     "staticColor",                staticColor,                0x1061DF, KIND_COLOR,   nullptr,                              FIELD_USER,   0)             \
  F(U32,     "linkColor",                  linkColor,                  0x1061E0, KIND_COLOR,   nullptr,                              FIELD_USER,   0)             \
  F(U32,     "linkLabelColor",             linkLabelColor,             0x1061E1, KIND_COLOR,   nullptr,                              FIELD_USER,   0)             \
  F(U32,     "linkFullColor",              linkFullColor,              0x1061E2, KIND_COLOR,   nullptr,                              FIELD_USER,   0)             \
  F(String,  "deviceLabel",                deviceLabel,                0x1061E4, KIND_DEFAULT, nullptr,                              FIELD_USER,   "")            \
  F(U32,     "deviceShape",                deviceShape,                0x1061E5, KIND_DEFAULT, choiceConvertor(mapShapeChoices),     FIELD_USER,   0)             \
  F(Raw,     "deviceFont",                 deviceFont,                 0x1061E6, KIND_DEFAULT, nullptr,                              FIELD_USER,   fontRecordA()) \
  F(String,  "networkLabel",               networkLabel,               0x1061E7, KIND_DEFAULT, nullptr,                              FIELD_USER,   "")            \
  F(U32,     "networkShape",               networkShape,               0x1061E8, KIND_DEFAULT, choiceConvertor(mapShapeChoices),     FIELD_USER,   0)             \
  F(Raw,     "networkFont",                networkFont,                0x1061E9, KIND_DEFAULT, nullptr,                              FIELD_USER,   fontRecordA()) \
  F(String,  "submapLabel",                submapLabel,                0x1061EA, KIND_DEFAULT, nullptr,                              FIELD_USER,   "")            \
  F(U32,     "submapShape",                submapShape,                0x1061EB, KIND_DEFAULT, choiceConvertor(mapShapeChoices),     FIELD_USER,   0)             \
  F(Raw,     "submapFont",                 submapFont,                 0x1061EC, KIND_DEFAULT, nullptr,                              FIELD_USER,   fontRecordA()) \
  F(U32,     "staticShape",                staticShape,                0x1061ED, KIND_DEFAULT, choiceConvertor(mapShapeChoices),     FIELD_USER,   0)             \
  F(Raw,     "staticFont",                 staticFont,                 0x1061EE, KIND_DEFAULT, nullptr,                              FIELD_USER,   fontRecordA()) \
  F(String,  "linkLabel",                  linkLabel,                  0x1061EF, KIND_DEFAULT, nullptr,                              FIELD_USER,   "")            \
  F(Raw,     "linkFont",                   linkFont,                   0x1061F0, KIND_DEFAULT, nullptr,                              FIELD_USER,   fontRecordM()) \
  F(U32,     "linkThickness",              linkThickness,              0x1061F1, KIND_DEFAULT, nullptr,                              FIELD_USER,   0)             \
  F(U32,     "layoutDensity",              layoutDensity,              0x1061F2, KIND_DEFAULT, nullptr,                              FIELD_USER,   40)            \
  F(U32,     "layoutQuality",              layoutQuality,              0x1061F3, KIND_DEFAULT, nullptr,                              FIELD_USER,   20)            \
  F(Bool,    "probeEnabled",               probeEnabled,               0x1061F4, KIND_DEFAULT, nullptr,                              FIELD_USER,   true)          \
  F(U32,     "probeInterval",              probeInterval,              0x1061F5, KIND_DEFAULT, nullptr,                              FIELD_USER,   0)             \
  F(U32,     "probeTimeout",               probeTimeout,               0x1061F6, KIND_DEFAULT, nullptr,                              FIELD_USER,   0)             \
  F(U32,     "probeDownCount",             probeDownCount,             0x1061F7, KIND_DEFAULT, nullptr,                              FIELD_USER,   0)             \
  F(Bool,    "notifyUse",                  notifyUse,                  0x1061F8, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)         \
  F(U32List, "notifyIDs",                  notifyIDs,                  0x1061F9, KIND_DEFAULT, nullptr,                              FIELD_USER,   {})            \
  F(Bool,    "reportScanning",             reportScanning,             0x1061FA, KIND_DEFAULT, nullptr,                              FIELD_USER,   true)          \
  F(U32,     "status",                     status,                     0x1061FB, KIND_DEFAULT, choiceConvertor(deviceStatusChoices), FIELD_STATUS, 0)             \
  F(U32,     "devicesCount",               devicesCount,               0x1061FC, KIND_DEFAULT, nullptr,                              FIELD_STATUS, 0)             \
  F(U32,     "devicesUnknown",             devicesUnknown,             0x1061FD, KIND_DEFAULT, nullptr,                              FIELD_STATUS, 0)             \
  F(U32,     "devicesUp",                  devicesUp,                  0x1061FE, KIND_DEFAULT, nullptr,                              FIELD_STATUS, 0)             \
  F(U32,     "devicesPartiallyDown",       devicesPartiallyDown,       0x1061FF, KIND_DEFAULT, nullptr,                              FIELD_STATUS, 0)             \
  F(U32,     "devicesDown",                devicesDown,                0x106200, KIND_DEFAULT, nullptr,                              FIELD_STATUS, 0)             \
  F(U32,     "devicesAcked",               devicesAcked,               0x106201, KIND_DEFAULT, nullptr,                              FIELD_STATUS, 0)

// Adds the map's own look, its probing settings and the server's device counts to the list of
// elements. The 30 appearance switches and their 30 values are independent members: setting
// "upColor" does not turn "useUpColor" on, and both are needed for the map's own colour to replace
// the default. assignFields is a whole-object assignment, so a row added to the table is copied
// with no further code. A ClientNetworkMap can be passed to it as well: only its NetworkMap part
// is read, and the subclass declares no data members that would be lost.
class NetworkMap : public ObjectList {
  // Ties the class to type id 10 with ObjectList as its base. ClientNetworkMap has no line like
  // this and no definition in netmap.cpp: it changes behaviour only, and its fields and keys stay
  // those of a "Network Map". The class body has no access label of its own, yet
  // takeMapAppearance, a free function, writes the members, so the macros have to leave access
  // public.
  ZELK_OBJECT_CLASS(NetworkMap)
  // An "Object List" of "Network Map Element" objects, with the defaults.
  NetworkMap();
  // Keys count from 0x1061A8, which is 0x100000 plus 25 times 1000. An appearance switch stands 31
  // indexes before its value: "useUpColor" is 13 (0x1061B5) and "upColor" is 44 (0x1061D4). The
  // two unused indexes fit the same step, 28 + 31 = 59, so closing one gap would shift later keys
  // and break the pairing. Elements have other steps: 10 for the colours and 9 from "itemUseShape"
  // to "itemUseImageScale", since "itemUseLabel" has no value row. The first index after the last
  // row is 90, key 0x106202.
  NETWORK_MAP_FIELDS(ZELK_DECLARE_FIELD)

  // Enabled while it is probed.
  bool isEnabled() override { return probeEnabled; }
  // A map has no "enabled" row as notifications and agents have. The switch is "probeEnabled",
  // true by default, so isEnabled and the field with key 0x1061F4 cannot disagree. Only that
  // member changes here: "status" and the "devices..." counts keep their last values when probing
  // is turned off, until something else writes them.
  void setEnabled(bool enabled) override { probeEnabled = enabled; }
  // Copies every member of another map, the list part first (count, tree membership and
  // shadow stay).
  void assignFields(const NetworkMap& other) { *this = other; }
};

// The map of the network map mirror: shown by its status mark.
class ClientNetworkMap : public NetworkMap {
public:
  // The status mark of "status", then the base flags.
  void getFlags(vector<Ptr<IMark>>& list) override;
  // The icon of the first mark of "status"; none when there is no mark.
  HICON getIcon() override;
};

// Keys run without a gap from 0x1055F0 (0x100000 plus 22 times 1000) to 0x1055F9, so a new row
// takes index 10, key 0x1055FA. "speed" has to stay 64 bits wide: 10,000,000,000 is above the
// 32-bit limit of 4,294,967,295 and would be cut to 1,410,065,408. The last row carries no
// backslash, and a row put after it needs one on the line before. A // comment between rows would
// swallow the rest of the table, since lines are joined before comments are removed.
#define LINK_FIELDS(F)                                                                                                               \
  F(U32,  "masteringType",   masteringType,   0x1055F0, KIND_DEFAULT, choiceConvertor(masteringTypeChoices), FIELD_USER, 0)          \
  F(Id,   "masterDevice",    masterDevice,    0x1055F1, KIND_DEFAULT, nullptr,                               FIELD_USER, 0xFFFFFFFF) \
  F(Id,   "masterInterface", masterInterface, 0x1055F2, KIND_DEFAULT, nullptr,                               FIELD_USER, 0xFFFFFFFF) \
  F(U64,  "speed",           speed,           0x1055F3, KIND_DEFAULT, nullptr,                               FIELD_USER, 0)          \
  F(Id,   "netMapID",        netMapID,        0x1055F4, KIND_DEFAULT, nullptr,                               FIELD_USER, 0xFFFFFFFF) \
  F(Id,   "netMapElementID", netMapElementID, 0x1055F5, KIND_DEFAULT, nullptr,                               FIELD_USER, 0xFFFFFFFF) \
  F(Id,   "typeID",          typeID,          0x1055F6, KIND_DEFAULT, nullptr,                               FIELD_USER, 0xFFFFFFFF) \
  F(Bool, "history",         history,         0x1055F7, KIND_DEFAULT, nullptr,                               FIELD_USER, true)       \
  F(Id,   "txDataSourceID",  txDataSourceID,  0x1055F8, KIND_DEFAULT, nullptr,                               FIELD_USER, 0xFFFFFFFF) \
  F(Id,   "rxDataSourceID",  rxDataSourceID,  0x1055F9, KIND_DEFAULT, nullptr,                               FIELD_USER, 0xFFFFFFFF)

// A link is a record apart from the map element: the element holds "linkID", the link holds
// "netMapID" and "netMapElementID". All three are plain numbers, and setting one side does not
// change the other, so code that joins or parts them has to write both. No method is overridden
// here, so unlike a map's, a link's isEnabled and setEnabled are those of BaseObject. By its table
// a new link has "history" on and "masteringType" 0.
class Link : public BaseObject {
  // Pairs with the definition under type id 31 in netmap.cpp. The class lists no constructors, so
  // a link lacks the forms with a name, or an id and a name, that NetworkMapElement writes out;
  // C++ does not pass BaseObject's constructors on by itself.
  ZELK_OBJECT_CLASS(Link)
  LINK_FIELDS(ZELK_DECLARE_FIELD)
};

// Keys start at 0x1059D8 (0x100000 plus 23 times 1000); "snmpSpeed" has index 3, so the next one
// is 4, key 0x1059DC. "thickness" defaults to 2, a map's "linkThickness" to 0 and an element's
// "linkWidth" to 1: these are three separate defaults, and changing one leaves the others as they
// are. "style" has no convertor, unlike the choice rows of the other tables, so the table gives no
// names for its values. "snmpSpeed" is as wide as a link's "speed", so comparing the two needs no
// narrowing.
#define LINK_TYPE_FIELDS(F)                                                      \
  F(U32, "style",     style,     0x1059D8, KIND_DEFAULT, nullptr, FIELD_USER, 0) \
  F(U32, "thickness", thickness, 0x1059D9, KIND_DEFAULT, nullptr, FIELD_USER, 2) \
  F(U32, "snmpType",  snmpType,  0x1059DA, KIND_DEFAULT, nullptr, FIELD_USER, 0) \
  F(U64, "snmpSpeed", snmpSpeed, 0x1059DB, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// Derives from OrderedObject, where the other types of this header come from BaseObject or
// ObjectList; netmap.cpp names the same base in the definition, and both places have to change
// together. A link refers to its type by number through "typeID", whose default is 0xFFFFFFFF, so
// a lookup has to expect links with no type set. The type holds no reference back: finding its
// links means going through them and comparing "typeID".
class LinkType : public OrderedObject {
  // Type id and key block are different numbers: id 34 goes with block 23 here, as id 31 goes with
  // block 22 for links, so a key cannot be worked out from the type id. For "thickness" the block
  // gives 23001, which is 0x59D9, and the key 0x1059D9; with 34 in its place the result would be
  // 0x1084D1, which is not in this table.
  ZELK_OBJECT_CLASS(LinkType)
  LINK_TYPE_FIELDS(ZELK_DECLARE_FIELD)
};

// The name alone is enough here, as the function below takes a reference; netmap.cpp includes
// config.h because it reads the members. The map is written through its pointer without a null
// test, so it has to exist. After the call its "use..." switches are as before: one that is on now
// selects a value equal to the default. "linkFullColor" is not covered and keeps the map's own
// value.
class Config;
// The server configuration's map appearance on a map: the background and the colours of
// the states, submaps, statics and links (not the colour of full links), the kinds' labels,
// shapes and fonts, and the link thickness.
void takeMapAppearance(NetworkMap* map, const Config& config);
