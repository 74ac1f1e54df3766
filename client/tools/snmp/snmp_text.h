// SNMP identifiers and values as the operator reads them: identifiers with the names of the
// server's MIB ("iso.org.dod.internet.99999.1"), parsed back from names or numbers, and
// values by their ASN.1 type and by what the MIB says of them (enumerations, display hints,
// implied decimals).
//
// The MIB is the session's mirror of "Mib Node" objects (any enumeration of MibNode):
// top nodes have parentID -1, each node holds the ids of its children and its own number
// under its parent (oid).
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include "client/tools/snmp/oid.h"
#include "model/baseobject.h"
#include "model/collection.h"
#include <cstdint>

class IEnum;
class MibNode;
namespace nv {
class message;
}

// Fields of a varbind message: one SNMP variable.
enum VarbindField : uint32_t {
  VB_OID = 1,      // u32 array
  VB_TYPE = 2,     // u32: the ASN.1 type
  VB_VALUE = 3,    // u32
  VB_IP = 4,       // u32 IPv4 address
  VB_STRING = 5,   // string: a text or octet string
  VB_OID_VALUE = 6,  // u32 array
  VB_VALUE64 = 7,  // u64
};

// ASN.1 types of varbinds.
enum Asn1Type : uint32_t {
  ASN_BOOLEAN = 1,
  ASN_INTEGER = 2,
  ASN_BIT_STRING = 3,
  ASN_OCTET_STRING = 4,
  ASN_NULL = 5,
  ASN_OBJECT_ID = 6,
  ASN_SEQUENCE = 48,
  ASN_SET = 49,
  ASN_IP_ADDRESS = 64,
  ASN_COUNTER = 65,
  ASN_GAUGE = 66,
  ASN_TIMETICKS = 67,
  ASN_OPAQUE = 68,
  ASN_NSAP = 69,
  ASN_COUNTER64 = 70,
  ASN_UNSIGNED = 71,
};

// MIB node types that the value texts look at.
enum MibNodeType : uint32_t {
  MIB_OCTET_STRING = 2,
  MIB_INTEGER = 3,
  MIB_INTEGER32 = 16,
  MIB_TRAP_TYPE = 20,
  MIB_NOTIFICATION_TYPE = 21,
};
const uint32_t MIB_ACCESS_NONE = 21;

// The names of the ASN.1 types ("integer", "octet string", ... by the codes above), of the
// MIB node types, accesses and statuses; rows {value, name} ending with a null name.
struct MapEntry;
extern const MapEntry asn1TypeNames[];
extern const MapEntry mibNodeTypeNames[];
extern const MapEntry mibAccessNames[];
extern const MapEntry mibStatusNames[];

// The components joined by "."; with a MIB the names of the nodes on the path as long as
// it resolves, then numbers.
string oidToText(const OID& oid, IEnum* mib);
// Names or numbers separated by "." (the empty text is the empty identifier). False for an
// empty part, an unknown name, a name without a MIB or more than 128 components.
bool parseOid(const string& text, OID& out, IEnum* mib);
// The node of the MIB that an identifier names exactly (null when it does not resolve).
MibNode* findMibNode(const OID& oid, IEnum* mib);

// "[%ud ]%02u:%02u:%02u.%02u" of hundredths of a second.
string formatTimeTicks100(uint32_t ticks);
// A number by the node's display hint: its enumeration name with the number, implied
// decimals, or the hint's base (b, o, x; else decimal, signed when asked).
string formatMibNumber(MibNode* node, int32_t value, bool isSigned);
// An octet string by a display hint (the octet-string form of hints: length, format,
// separator and terminator per step, the last step repeating).
string formatDisplayHint(const string& hint, const string& octets);
// The text of a varbind's value; with the node of its identifier, as the MIB describes it.
string snmpValueToText(const nv::message& varbind, IEnum* mib, MibNode* node);
