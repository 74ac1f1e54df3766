// The value tables and texts of the MIB lists.
#include "client/panes/rows/mib_texts.h"
#include "base/enum.h"
#include "base/format.h"
#include "model/enum.h"
#include "model/types/mib.h"

// Holds the number-to-word tables for MIB nodes and builds the texts of a node's row, its
// references and its value ranges. The tables end at a null name, not at id 0, because 0 is also a
// real entry. The reference helpers look ids up in a list the caller passes, which may be null.
const MapEntry mibTypeChoices[] = {
    {0, "other"},
    {1, "object identifier"},
    {2, "octet string"},
    {3, "integer"},
    {4, "network address"},
    {5, "ip address"},
    {6, "counter"},
    {7, "gauge"},
    {8, "timeticks"},
    {9, "opaque"},
    {10, "null"},
    {11, "64bit counter"},
    {12, "bit string"},
    {13, "nsap address"},
    {14, "unsigned integer"},
    {15, "32bit unsigned integer"},
    {16, "32bit integer"},
    {20, "trap type"},
    {21, "notification type"},
    {22, "object group"},
    {23, "notification group"},
    {24, "module identity"},
    {25, "agent capabilities"},
    {26, "module compliance"},
    {27, " "},
    {0, nullptr},
};

// The ids are neither dense nor sorted (48 follows 67), so an entry has to be found by comparing
// ids, not by position.
const MapEntry mibAccessChoices[] = {
    {0, " "}, {18, "read only"}, {19, "read write"}, {20, "write only"}, {21, "no access"}, {67, "notify"},
    {48, "create"}, {0, nullptr},
};

const MapEntry mibStatusChoices[] = {
    {0, " "}, {23, "mandatory"}, {24, "optional"}, {25, "obsolete"}, {39, "deprecated"}, {57, "current"},
    {0, nullptr},
};

string mibNodeText(const MibNode& node) {
  string out(node.name);
  out.append(" - ");
  out.append(decimalText(node.oid));
  return out;
}

string namesOfIds(IEnum* objects, const vector<uint32_t>& ids) {
  string out;
  for (uint32_t id : ids) {
    BaseObject* o = objects ? objects->find(id) : nullptr;
    if (!o) continue;
    // Tests the text so far, not the index, so an id that is not found leaves no stray comma.
    if (out.length()) out.append(", ");
    out.append(objects->itemName(o));
  }
  return out;
}

string nameOfIdOrBlank(IEnum* objects, uint32_t id) {
  // The reserved id 0xFFFFFFFF is answered without asking the list.
  BaseObject* o = id != 0xFFFFFFFFu && objects ? objects->find(id) : nullptr;
  return o ? objects->itemName(o) : string(" ");
}

string mibRangesText(const vector<uint32_t>& ranges) {
  string out;
  // Signed values (an INTEGER's range may start below 0); a lone last value stands alone.
  for (uint32_t i = 0; i < ranges.size(); i += 2) {
    if (out.length()) out.append(", ");
    // Without the cast a stored 0xFFFFFFFB would read 4294967295 - 4, not -5.
    out.append(decimalText((int32_t)ranges[i]));
    if (i + 1 >= ranges.size()) break;
    out.append("-");
    out.append(decimalText((int32_t)ranges[i + 1]));
  }
  return out;
}
