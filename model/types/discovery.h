// Discovery jobs: "Discover Info" (type id 11, key block 26), with the client's
// ClientDiscoverInfo. "network" is the local range over "network.first" and
// "network.second"; "scanNetworks" holds address ranges as pairs {first, last} kept flat;
// the last four fields are the server's scan status.
#pragma once
#include "model/objecttype.h"
#include "model/types/textforms.h"

// "blackList" (index 29) is registered between index 11 and index 13.
#define DISCOVER_INFO_FIELDS(F)                                                                                                                  \
  F(IpList,  "scanNetworks",       scanNetworks,       0x106590, KIND_DEFAULT, rangeListConvertor(),                   FIELD_USER,   {})         \
  F(Id,      "agentID",            agentID,            0x106591, KIND_DEFAULT, nullptr,                                FIELD_USER,   0xFFFFFFFF) \
  F(Bool,    "addToAuto",          addToAuto,          0x106592, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)      \
  F(U32,     "hops",               hops,               0x106593, KIND_DEFAULT, nullptr,                                FIELD_USER,   0)          \
  F(U32,     "maxSimultaneous",    maxSimultaneous,    0x106594, KIND_DEFAULT, nullptr,                                FIELD_USER,   0)          \
  F(Bool,    "enabled",            enabled,            0x106596, KIND_DEFAULT, nullptr,                                FIELD_USER,   true)       \
  F(Bool,    "singleTime",         singleTime,         0x106597, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)      \
  F(Id,      "netMapID",           netMapID,           0x106598, KIND_DEFAULT, nullptr,                                FIELD_USER,   0xFFFFFFFF) \
  F(Range,   "network",            network,            0,        KIND_DEFAULT, nullptr,                                FIELD_USER,   {})         \
  F(IpHalf,  "network.first",      network.first,      0x106599, KIND_DEFAULT, nullptr,                                FIELD_USER,   0)          \
  F(IpHalf,  "network.second",     network.last,       0x10659A, KIND_DEFAULT, nullptr,                                FIELD_USER,   0)          \
  F(U32,     "interval",           interval,           0x10659B, KIND_DEFAULT, nullptr,                                FIELD_USER,   3600)       \
  F(String,  "blackList",          blackList,          0x1065AD, KIND_DEFAULT, nullptr,                                FIELD_USER,   "")         \
  F(U32,     "namePreference",     namePreference,     0x10659D, KIND_DEFAULT, choiceConvertor(namePreferenceChoices), FIELD_USER,   0)          \
  F(U32,     "mode",               mode,               0x10659E, KIND_DEFAULT, choiceConvertor(discoverModeChoices),   FIELD_USER,   0)          \
  F(Bool,    "typeIdentification", typeIdentification, 0x10659F, KIND_DEFAULT, nullptr,                                FIELD_USER,   true)       \
  F(U32List, "probeIDs",           probeIDs,           0x1065A0, KIND_DEFAULT, nullptr,                                FIELD_USER,   {})         \
  F(U32List, "typeIDs",            typeIDs,            0x1065A1, KIND_DEFAULT, nullptr,                                FIELD_USER,   {})         \
  F(Bool,    "addNetworks",        addNetworks,        0x1065A2, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)      \
  F(Bool,    "addLinks",           addLinks,           0x1065A3, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)      \
  F(Bool,    "layer2",             layer2,             0x1065A4, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)      \
  F(Bool,    "ppp",                ppp,                0x1065A5, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)      \
  F(Bool,    "graphServices",      graphServices,      0x1065A6, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)      \
  F(Bool,    "graphLinks",         graphLinks,         0x1065A7, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)      \
  F(Bool,    "addServiceLess",     addServiceLess,     0x1065A8, KIND_DEFAULT, nullptr,                                FIELD_USER,   false)      \
  F(U32,     "nextScan",           nextScan,           0x1065A9, KIND_DEFAULT, nullptr,                                FIELD_STATUS, 0xFFFFFFFF) \
  F(Bool,    "scanning",           scanning,           0x1065AA, KIND_DEFAULT, nullptr,                                FIELD_STATUS, false)      \
  F(String,  "scanString",         scanString,         0x1065AB, KIND_DEFAULT, nullptr,                                FIELD_STATUS, "")         \
  F(U32,     "scanProgress",       scanProgress,       0x1065AC, KIND_DEFAULT, nullptr,                                FIELD_STATUS, 0)

// Holds one discovery job as plain fields, with the object's general questions answered from two
// of them: singleTime decides isEditable and enabled decides isEnabled. The two flags are
// independent, so a disabled job can still be edited and a one-time job can be enabled. With the
// table's defaults (singleTime false, enabled true) a new job is both editable and enabled.
class DiscoverInfo : public BaseObject {
  // Members come from the same table that discovery.cpp hands to the type definition, so a row
  // added there reaches both. A row's key is 0x100000 + 26 * 1000 + index: scanNetworks has index
  // 0 and key 0x106590, and blackList has index 29 and key 0x1065AD, though it stands between 11
  // and 13. Keep a key when moving its row, since position does not determine it. The network row
  // has key 0, and its two halves carry the keys 0x106599 and 0x10659A; they name parts of the
  // network member, with "network.second" stored in network.last.
  ZELK_OBJECT_CLASS(DiscoverInfo)
  DISCOVER_INFO_FIELDS(ZELK_DECLARE_FIELD)
  // A one-time job cannot be changed.
  bool isEditable() override { return !singleTime; }
  // Tells only whether the job is switched on; whether a scan is running now is the separate
  // status field scanning.
  bool isEnabled() override { return enabled; }
  // Changes the member of this object only and sends nothing itself. It does not consult
  // isEditable, so a caller that wants one-time jobs left alone has to ask first.
  void setEnabled(bool e) override { enabled = e; }
};

// Adds no data to DiscoverInfo, only how a job is presented. getFlags reads scanning, a status
// field, and singleTime, the same field isEditable tests, so the dynamic mark appears on exactly
// the jobs that cannot be edited. Unlike ClientDevice::getFlags it does not call the base version,
// so a mark added there would not show up here.
class ClientDiscoverInfo : public DiscoverInfo {
public:
  // The "scanning" status mark while it scans, then 'D' "dynamic" for a one-time job, and
  // nothing else.
  void getFlags(vector<Ptr<IMark>>& list) override;
  // Null for every job, whatever its fields hold; the state is shown through the marks of
  // getFlags.
  HICON getIcon() override { return nullptr; }
};
