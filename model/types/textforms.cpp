// Text forms and choice tables of the server types' fields.
#include "model/types/textforms.h"
#include "base/format.h"
#include "model/address_convertors.h"
#include "model/choice_convertors.h"
#include "model/enum.h"
#include "model/file_writer.h"
#include "model/list_convertors.h"
#include "model/text_convertors.h"
#include "model/time_convertors.h"
#include "model/valuetype.h"

IConvertor* choiceConvertor(const MapEntry* table) { return newSelectionConvertor(getArrayEnum(table)); }
IConvertor* intervalConvertor() { return newTimeIntervalConvertor(0, 0xFFFFFFFFu, 1); }
IConvertor* colorListConvertor() {
  // The value type walks the vector and the convertor handles one element's text, so both must
  // agree on the cell: here one uint32_t per colour.
  return newListConvertor(newU32ValueType(), newColorConvertor(), false, false, false);
}
IConvertor* macListConvertor() {
  // Twelve bytes are two addresses.
  return newListConvertor(newFixedBytesValueType(6), newMacAddressConvertor(), false, false, false);
}
IConvertor* networkListConvertor() {
  // Each network takes two neighbouring numbers of the flat vector, so four numbers are two
  // networks. The cell is a pair, not a single number.
  return newListConvertor(newU32PairValueType(), newNetworkAddressConvertor(true, true), false, false, false);
}
IConvertor* rangeListConvertor() {
  return newListConvertor(newU32PairValueType(), newIpRangeConvertor(true, true), false, false, false);
}
IConvertor* fileDataConvertor() { return newFileWriterConvertor(importedFilesDirectory()); }

namespace {

// Object identifiers read and shown without a MIB.
const uint32_t MAX_OID_PARTS = 128;

// Each pass of the loop reads one number and then needs either the end of the text or a dot. On
// failure out may already hold the parts read so far, so callers hand in a scratch vector.
bool parseOidText(const string& text, vector<uint32_t>& out) {
  out.clear();
  if (text.empty()) return true;
  const char* p = text.c_str();
  const char* end = p + text.length();
  while (true) {
    // The end test comes first so that p is not read there. This check refuses ".1", "1..3" and
    // also "1.", where the dot has been stepped over and nothing follows.
    if (p == end || *p < '0' || *p > '9') return false;  // an empty part or not a number
    uint64_t v = 0;
    while (p != end && *p >= '0' && *p <= '9') {
      v = v * 10 + (uint32_t)(*p - '0');
      // Testing after every digit keeps v below 2^32 before the next multiplication, so the 64-bit
      // sum cannot wrap: 4294967295 passes, 4294967296 fails on its last digit.
      if (v > 0xFFFFFFFFull) return false;
      ++p;
    }
    // Tested before the append, so the 128th part is still taken and a 129th is refused.
    if (out.size() == MAX_OID_PARTS) return false;
    out.push_back((uint32_t)v);
    if (p == end) return true;
    if (*p != '.') return false;
    ++p;
  }
}

// Keeps no state of its own; each value pointer must point to a vector<uint32_t>. Reading and
// validating share parseOidText, so they accept the same texts.
class OidTextConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override {
    const vector<uint32_t>& oid = *static_cast<const vector<uint32_t>*>(value);
    out.clear();
    for (uint32_t i = 0; i < oid.size(); ++i) {
      // The dot goes before every part but the first, so an empty identifier gives the empty text,
      // which parseOidText reads back as empty.
      if (i) out.append(".");
      out.append(formatString("%u", oid[i]));
    }
  }
  void fromString(void* value, const string& text) override {
    vector<uint32_t> oid;
    // Parsing goes into a local vector because parseOidText clears its output first; text that
    // does not read thus leaves the old value unchanged.
    if (parseOidText(text, oid)) *static_cast<vector<uint32_t>*>(value) = oid;
  }
  bool isValidString(const string& text) override {
    vector<uint32_t> oid;
    return parseOidText(text, oid);
  }
  bool isSet(const void* value) override { return static_cast<const vector<uint32_t>*>(value)->size() != 0; }
  void setDefault(void* value) override { static_cast<vector<uint32_t>*>(value)->clear(); }
  void getDescription(string& out) override { out = "snmp oid"; }
  // Part by part, unsigned; a proper prefix sorts first.
  bool less(const void* a, const void* b) override {
    const vector<uint32_t>& x = *static_cast<const vector<uint32_t>*>(a);
    const vector<uint32_t>& y = *static_cast<const vector<uint32_t>*>(b);
    // The first differing part decides, by number and not by text: 1.3.6 sorts before 1.3.10,
    // though as strings "1.3.10" would come first.
    for (uint32_t i = 0; i < x.size() && i < y.size(); ++i)
      if (x[i] != y[i]) return x[i] < y[i];
    // Equal identifiers give false both ways, as a strict ordering needs; 1.3 is less than 1.3.6.
    return x.size() < y.size();
  }
};

}  // namespace

IConvertor* oidTextConvertor() { return new OidTextConvertor; }
// ---- name tables of the choice fields ------------------------------------------------------

const MapEntry deviceLookupChoices[] = {{0, "none"}, {1, "address to name"}, {2, "name to address"}, {0, nullptr}};
// The null name ends a table, not the 0 beside it, since 0 is also a real choice here.
const MapEntry macLookupChoices[] = {{0, "none"}, {1, "ip to mac"}, {2, "mac to ip"}, {0, nullptr}};
// These numbers differ from those of serviceStatusChoices: 3 is "down" here but "acked" there, so
// a status must be looked up in the table of its own type.
const MapEntry deviceStatusChoices[] = {
    {0, "unknown"}, {1, "up"}, {2, "partially down"}, {3, "down"}, {4, "acked"}, {0, nullptr}
};
const MapEntry serviceStatusChoices[] = {
    {0, "unknown"}, {1, "up"}, {2, "down"}, {3, "acked"}, {4, "unstable"}, {0, nullptr}
};
// The values have gaps, such as 3 and 69, so a row's position says nothing about its number.
const MapEntry snmpValueTypeChoices[] = {
    {2, "integer"}, {4, "octet string"}, {6, "object id"}, {64, "ip address"}, {65, "counter"}, {66, "gauge"},
    {67, "timeticks"}, {68, "opaque"}, {70, "counter64"}, {71, "unsigned integer"}, {0, nullptr}
};
const MapEntry compareMethodChoices[] = {
    {1, "=="}, {2, "!="}, {3, "<"}, {4, "<="}, {5, ">"}, {6, ">="}, {7, "match regexp"}, {8, "not match regexp"},
    {0, nullptr}
};
const MapEntry logicTypeChoices[] = {{0, "and"}, {1, "or"}, {2, "not"}, {0, nullptr}};
const MapEntry mapShapeChoices[] = {
    {0, "rectangle"}, {1, "diamond"}, {2, "oval"}, {3, "cloud"}, {4, "hexagon"}, {5, "hexagon2"}, {6, "triangle"},
    {7, "triangle2"}, {0, nullptr}
};
const MapEntry mapElementTypeChoices[] = {{0, "item"}, {1, "link"}, {2, "dependency"}, {0, nullptr}};
const MapEntry mapItemTypeChoices[] = {{0, "device"}, {1, "network"}, {2, "submap"}, {3, "static"}, {0, nullptr}};
// The number is the percentage itself, except for the 0xFFFFFFFF of "Fit", which must be told
// apart before a zoom is used as a scale.
const MapEntry mapZoomChoices[] = {{10, "10%"},  {25, "25%"},   {33, "33%"},   {50, "50%"},         {75, "75%"},
                                   {100, "100%"}, {200, "200%"}, {400, "400%"}, {0xFFFFFFFFu, "Fit"}, {0, nullptr}};
const MapEntry masteringTypeChoices[] = {{0, "simple"}, {1, "snmp"}, {2, "pallix"}, {0, nullptr}};
const MapEntry linkStyleChoices[] = {{0, "solid"}, {1, "dashed"}, {2, "dotted"}, {3, "zigzag"}, {0, nullptr}};
const MapEntry lineStyleChoices[] = {{0, "none"}, {1, "1 pt"}, {2, "2 pt"}, {3, "3 pt"}, {0, nullptr}};
const MapEntry dataSourceTypeChoices[] = {{0, "builtin"}, {1, "snmp oid"}, {2, "function"}, {0, nullptr}};
// toolPictureId indexes its picture array by these numbers, so a new or renumbered kind needs the
// matching change there.
const MapEntry toolTypeChoices[] = {
    {0, "ping"}, {1, "traceroute"}, {2, "jandor"}, {3, "snmpwalk"}, {4, "execute"}, {5, "terminal"}, {6, "remote"},
    {7, "torch"}, {8, "bandwidth test"}, {9, "scan"}, {10, "spectral scan"}, {0, nullptr}
};
const MapEntry fileTypeChoices[] = {
    {0, "unknown"}, {1, "image"}, {2, "sound"}, {3, "certificate"}, {4, "backup"}, {5, "log"}, {6, "package"},
    {7, "compressed"}, {8, "executable"}, {9, "mib"}, {10, "pdf"}, {11, "directory"}, {12, "font"}, {13, "ps"},
    {0, nullptr}
};
const MapEntry remoteActionTypeChoices[] = {
    {0, "popup"}, {1, "flash"}, {2, "beep"}, {3, "sound"}, {4, "execute"}, {5, "speak"}, {0, nullptr}
};
const MapEntry namePreferenceChoices[] = {
    {0, "DNS, SNMP, NETBIOS, IP"}, {1, "SNMP, NETBIOS, DNS, IP"}, {2, "DNS, IP"}, {3, "SNMP, IP"},
    {4, "NETBIOS, IP"}, {5, "IP"}, {0, nullptr}
};
const MapEntry discoverModeChoices[] = {
    {0, "fast (scan by ping)"}, {1, "reliable (scan each service)"}, {0, nullptr}
};
const MapEntry ruleActionChoices[] = {{0, "accept"}, {1, "passthrough"}, {2, "drop"}, {0, nullptr}};
// The number is not the name: 0 is version "1", 1 is "2c", and only 3 matches its text.
// SnmpProfile::writeQuery tests for 3 and leaves out 0, so both depend on these values.
const MapEntry snmpVersionChoices[] = {{0xFFFFFFFF, "none"}, {0, "1"}, {1, "2c"}, {3, "3"}, {0, nullptr}};
// Any choice but 0 makes SnmpProfile::writeQuery add the version 3 credentials.
const MapEntry snmpSecurityChoices[] = {{0, "none"}, {1, "authorize"}, {2, "private"}, {0, nullptr}};
const MapEntry snmpAuthMethodChoices[] = {{0, "md5"}, {1, "sha1"}, {0, nullptr}};
const MapEntry snmpCryptMethodChoices[] = {{0, "des"}, {1, "aes"}, {0, nullptr}};
const MapEntry depStyleChoices[] = {{0, "straight"}, {1, "curved"}, {0, nullptr}};
const MapEntry contentsPaneChoices[] = {
    {0, "single click open"}, {1, "double click open"}, {2, "double click insert top"}, {0, nullptr}
};
