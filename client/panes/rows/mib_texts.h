// The value tables and texts of the MIB lists and the MIB node window: the node's kind,
// access and status as the server numbers them (the blank entries stand for "not given"),
// and the node's row text, its name and number.
//
//   mibNodeText(node)        // "sysName - 5"
//   mibNamesText(mib, ids)   // "sysDescr, sysName": names of the ids the MIB holds
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

struct MapEntry;
class IEnum;
class MibNode;

// Type: 0 "other" .. 26 "module compliance", 27 " ".
extern const MapEntry mibTypeChoices[];
// Access: 0 " ", 18 "read only", 19 "read write", 20 "write only", 21 "no access", 67
// "notify", 48 "create".
extern const MapEntry mibAccessChoices[];
// Status: 0 " ", 23 "mandatory", 24 "optional", 25 "obsolete", 39 "deprecated", 57 "current".
extern const MapEntry mibStatusChoices[];

// The node's name, " - " and its number in decimal.
string mibNodeText(const MibNode& node);
// The names of the ids found in the enumeration, joined by ", " (ids not found are left
// out).
string namesOfIds(IEnum* objects, const vector<uint32_t>& ids);
// The name of the id found in the enumeration; " " for -1 (none) and for an id not found.
string nameOfIdOrBlank(IEnum* objects, uint32_t id);
// The value ranges, pairs of (low, high) in signed decimal: "1-10, -5-5".
string mibRangesText(const vector<uint32_t>& ranges);
