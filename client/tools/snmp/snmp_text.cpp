/*
 * Turns SNMP identifiers and values into readable text, and identifier text back into components.
 * Names are resolved level by level: each component selects a child of the node found before it,
 * starting from the top nodes. For values, a MIB node that fits the received type supplies
 * enumeration names, number format or display hint; otherwise the type in the message decides
 * alone. No state is kept between calls, and the enumeration passed as mib must hold MibNode
 * objects, since the casts are unchecked.
 */
#include "client/tools/snmp/snmp_text.h"
#include "base/enum.h"
#include "base/format.h"
#include "base/parse.h"
#include "base/utility.h"
#include "message/address.h"
#include "message/message.h"
#include "model/enum.h"
#include "model/types/mib.h"
#include <cstdio>

// Keys are the tags of the encoded values: 48 is 0x30, a constructed sequence, and the SNMP types
// start at 0x40. They differ from the node type numbers below, where a counter is 6 and not 65.
const MapEntry asn1TypeNames[] = {
    {1, "boolean"},     {2, "integer"},  {3, "bit string"}, {4, "octet string"}, {5, "null"},
    {6, "object id"},   {48, "sequence"}, {49, "set"},      {64, "ip address"},  {65, "counter"},
    {66, "gauge"},      {67, "timeticks"}, {68, "opaque"},  {69, "nsap"},        {70, "counter64"},
    {71, "unsigned integer"}, {0, nullptr},
};

// Key 0 is a real entry here, so the closing entry differs from it only by its null text.
const MapEntry mibNodeTypeNames[] = {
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
    {0, nullptr},
};

const MapEntry mibAccessNames[] = {
    {18, "read only"}, {19, "read write"}, {20, "write only"}, {21, "no access"}, {48, "create"}, {67, "notify"},
    {0, nullptr},
};

const MapEntry mibStatusNames[] = {
    {23, "mandatory"}, {24, "optional"}, {25, "obsolete"}, {39, "deprecated"}, {57, "current"}, {0, nullptr},
};

namespace {

// SNMP allows at most 128 components in an identifier.
const uint32_t MAX_OID_COMPONENTS = 128;

MibNode* castToNode(BaseObject* o) { return static_cast<MibNode*>(o); }

// The first child of parent (a top node when parent is null) that matches.
template <class Match>
MibNode* childWhere(IEnum* mib, MibNode* parent, Match matches) {
  // Top nodes are in no child list, so finding one scans the whole enumeration for nodes without a
  // parent.
  if (!parent) {
    for (BaseObject* o = mib->next(nullptr); o; o = mib->next(o)) {
      MibNode* n = castToNode(o);
      if (n->parentID == 0xFFFFFFFFu && matches(n)) return n;
    }
    return nullptr;
  }
  for (uint32_t i = 0; i < parent->childrenIDs.size(); ++i) {
    MibNode* c = castToNode(mib->find(parent->childrenIDs[i]));
    // A child id that the enumeration does not hold is passed over.
    if (c && matches(c)) return c;
  }
  return nullptr;
}

MibNode* childByNumber(IEnum* mib, MibNode* parent, uint32_t number) {
  return childWhere(mib, parent, [number](MibNode* n) { return n->oid == number; });
}

MibNode* childByName(IEnum* mib, MibNode* parent, const string& name) {
  return childWhere(mib, parent, [&name](MibNode* n) { return n->name == name; });
}

// A whole decimal number below 2^32.
bool parseComponent(const string& part, uint32_t& out) {
  if (!part.length()) return false;
  uint64_t v = 0;
  for (uint32_t i = 0; i < part.length(); ++i) {
    char c = part[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (uint64_t)(c - '0');
    // Checking after every digit keeps the 64-bit value from ever wrapping: 4294967295 passes,
    // 4294967296 fails, and out stays unchanged.
    if (v > 0xFFFFFFFFull) return false;
  }
  out = (uint32_t)v;
  return true;
}

string withDecimals(int32_t value, uint32_t decimals) {
  if (decimals <= 3) {
    static const uint32_t DIVISORS[] = {1, 10, 100, 1000};
    return formatFraction(value, DIVISORS[decimals]);
  }
  uint64_t divisor = 1;
  for (uint32_t i = 0; i < decimals; ++i) divisor *= 10;
  // Widening before the negation makes -2147483648 work, which has no positive 32-bit counterpart.
  uint64_t magnitude = value < 0 ? (uint64_t)(-(int64_t)value) : (uint64_t)value;
  // The sign is written separately because the whole part may be 0: -5 with 4 decimals is
  // "-0.0005".
  return formatString("%s%llu.%0*llu", value < 0 ? "-" : "", (unsigned long long)(magnitude / divisor), (int)decimals,
                      (unsigned long long)(magnitude % divisor));
}

}  // namespace

string oidToText(const OID& oid, IEnum* mib) {
  string s;
  MibNode* node = nullptr;
  bool resolving = mib != nullptr;
  for (uint32_t i = 0; i < oid.size(); ++i) {
    if (i) s.append(".");
    if (resolving) {
      node = childByNumber(mib, node, oid[i]);
      if (node) {
        s.append(node->name);
        continue;
      }
      // Once a component has no node, the rest stay numbers. Without the flag, the null node would
      // make the next component match a top node.
      resolving = false;
    }
    s.append(formatString("%u", oid[i]));
  }
  return s;
}

bool parseOid(const string& text, OID& out, IEnum* mib) {
  OID result;
  if (!text.length()) {
    out = result;
    return true;
  }
  MibNode* node = nullptr;
  bool unresolved = false;
  uint32_t start = 0;
  // The loop runs one past the end, so the last part is handled as if a dot followed it.
  for (uint32_t i = 0; i <= text.length(); ++i) {
    if (i < text.length() && text[i] != '.') continue;
    string part = text.substr(start, i - start);
    start = i + 1;
    // Leading, doubled and trailing dots are refused, unlike in the lenient reading of OID's
    // constructor.
    if (!part.length()) return false;
    if (result.size() >= MAX_OID_COMPONENTS) return false;
    uint32_t number;
    // A number too large for a component also fails here and is then looked up as a name.
    if (parseComponent(part, number)) {
      result.append(number);
      if (mib && !unresolved) {
        node = childByNumber(mib, node, number);
        // Numbers unknown to the MIB are accepted, but a name after one fails, since there is no
        // node to search below.
        if (!node) unresolved = true;
      }
      continue;
    }
    if (!mib) return false;
    if (unresolved) {
      if (!node) return false;
      result.append(node->oid);
      continue;
    }
    node = childByName(mib, node, part);
    if (!node) return false;
    result.append(node->oid);
  }
  // out is written only on success, so a failed parse leaves the caller's value alone.
  out = result;
  return true;
}

MibNode* findMibNode(const OID& oid, IEnum* mib) {
  if (!mib || oid.empty()) return nullptr;
  MibNode* node = nullptr;
  for (uint32_t i = 0; i < oid.size(); ++i) {
    node = childByNumber(mib, node, oid[i]);
    // One unknown component gives null; the nearest known ancestor is not returned.
    if (!node) return nullptr;
  }
  return node;
}

string formatTimeTicks100(uint32_t t) {
  string s;
  // A day is 8640000 hundredths of a second, and the day part appears only from there on: 8646101
  // gives "1d 00:01:01.01".
  if (t > 8639999) s = formatString("%ud ", t / 8640000);
  s.append(formatString("%02u:%02u:%02u.%02u", t / 360000 % 24, t / 6000 % 60, t / 100 % 60, t % 100));
  return s;
}

// An enumeration name wins over everything, then implied decimals, then the base from the hint's
// first letter.
string formatMibNumber(MibNode* node, int32_t value, bool isSigned) {
  uint32_t base = 10;
  uint32_t decimals = 0;
  if (node) {
    const string& hint = node->hint;
    if (hint.length()) {
      switch (hint[0]) {
        case 'b': base = 2; break;
        case 'o': base = 8; break;
        case 'x': base = 16; break;
        default: break;
      }
    }
    if (hint.length() > 1) {
      // "d-2": two implied decimals. A count without its minus sign or above nine gives
      // the plain number.
      char* end = nullptr;
      int32_t n = strtol32(hint.c_str() + 1, &end, 10);
      // Nine decimals is the limit, and end shows whether any digits were read at all.
      if (end != hint.c_str() + 1 && n < 0 && n >= -9) decimals = (uint32_t)-n;
    }
    for (uint32_t i = 0; i < node->enumIDs.size(); ++i)
      if ((int32_t)node->enumIDs[i] == value) {
        string name = i < node->enumStrings.size() ? node->enumStrings[i] : string();
        if (!name.length()) break;  // a value without a name shows as its number
        return name + " (" + formatString("%d", value) + ")";
      }
  }
  if (decimals) return withDecimals(value, decimals);
  // A negative signed value is shown in decimal whatever the hint's base. The same bits in an
  // unsigned node go on as a large number, -1 as 4294967295 in base 10.
  if (isSigned && value < 0) return formatString("%d", value);
  return formatBase((uint32_t)value, base);
}

string formatDisplayHint(const string& hint, const string& octets) {
  string out;
  // These defaults apply to an empty hint and pass the octets through as text.
  uint32_t length = 255;
  char format = 'a';
  char separator = 0;
  uint32_t h = 0, o = 0;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  while (o < octets.length()) {
    // Written before every step but the first, so no separator trails at the end.
    if (o > 0 && separator) out.append(&separator, 1);
    bool fromHint = h < hint.length();
    if (fromHint) {
      if (hint[h] == '*') ++h;
      if (h < hint.length() && isDigit(hint[h])) {
        uint32_t n = 0;
        while (h < hint.length() && isDigit(hint[h])) n = n * 10 + (uint32_t)(hint[h++] - '0');
        length = n;
      }
      if (h < hint.length()) format = hint[h++];
      separator = 0;
      // A character after the format that is neither a digit nor "*" is the separator. With
      // "2d-1d-1d" the octets 07 E8 02 0F give "2024-2-15".
      if (h < hint.length() && hint[h] != '*' && !isDigit(hint[h])) {
        separator = hint[h++];
        if (h < hint.length() && hint[h] != '*' && !isDigit(hint[h])) ++h;  // the terminator
      }
    }
    // The last step may get fewer octets than the hint asks for.
    uint32_t take = octets.length() - o < length ? octets.length() - o : length;
    if (take == 0) break;  // a step of no octets with nothing left of the hint would never end
    const uint8_t* p = (const uint8_t*)octets.c_str() + o;
    switch (format) {
      case 'a':
      case 't': out.append((const char*)p, take); break;
      // A number is read from four octets at most, which is what 32 bits hold.
      case 'b': out.append(formatBase(bytesToU32BE(p, take < 4 ? take : 4), 2)); break;
      case 'd': out.append(formatBase(bytesToU32BE(p, take < 4 ? take : 4), 10)); break;
      case 'o': out.append(formatBase(bytesToU32BE(p, take < 4 ? take : 4), 8)); break;
      case 'x': out.append(formatBase(bytesToU32BE(p, take < 4 ? take : 4), 16)); break;
      default: break;
    }
    o += take;
  }
  return out;
}

string snmpValueToText(const nv::message& vb, IEnum* mib, MibNode* node) {
  uint32_t type = vb.getU32(VB_TYPE);
  if (node) {
    // The node is used only when its type suits the received one; timeticks, addresses and 64-bit
    // counters always take the switch below.
    bool number = type == ASN_INTEGER || type == ASN_COUNTER || type == ASN_GAUGE || type == ASN_UNSIGNED;
    if (number && node->type != MIB_OCTET_STRING)
      return formatMibNumber(node, (int32_t)vb.getU32(VB_VALUE), node->type == MIB_INTEGER || node->type == MIB_INTEGER32);
    if (type == ASN_OCTET_STRING && node->type == MIB_OCTET_STRING) return formatDisplayHint(node->hint, vb.getString(VB_STRING));
  }
  switch (type) {
    // The same 32 bits read differently by type: 0xFFFFFFFF is "-1" as an integer and "4294967295"
    // as a gauge.
    case ASN_INTEGER: return formatString("%d", (int32_t)vb.getU32(VB_VALUE));
    case ASN_OCTET_STRING:
    case ASN_OPAQUE: return vb.getString(VB_STRING);
    case ASN_OBJECT_ID: return oidToText(OID(vb.getU32Array(VB_OID_VALUE)), mib);
    case ASN_IP_ADDRESS: return ipv4ToText(vb.getU32(VB_IP));
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_UNSIGNED: return formatString("%u", vb.getU32(VB_VALUE));
    case ASN_TIMETICKS: return formatTimeTicks100(vb.getU32(VB_VALUE));
    case ASN_COUNTER64: return formatString("%llu", (unsigned long long)vb.getU64(VB_VALUE64));
    // Types without a case, such as null, give an empty text.
    default: return string();
  }
}
