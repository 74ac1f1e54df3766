/*
 * Reads, prints, compares and takes apart object identifiers held as a list of u32 components. The
 * take methods consume components from the front, so successive calls can decode an identifier
 * field by field; when one returns false, the identifier is unchanged. The to methods and isSingle
 * instead require the whole identifier to have the wanted form, and do not consume it.
 */
#include "client/tools/snmp/oid.h"
#include "base/format.h"
#include "base/ostream.h"
#include <cstring>

bool OID::fromText(const char* text, OID& out, string* error) {
  OID result;
  uint32_t n = text ? (uint32_t)strlen(text) : 0;
  uint32_t i = 0;
  while (i < n) {
    if (text[i] == '.') ++i;
    uint64_t value = 0;
    uint32_t first = i;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (uint64_t)(text[i++] - '0');
      // Tested after each digit, so the 64-bit value cannot overflow however long the run is. The
      // remaining digits are skipped so that the message shows the whole component.
      if (value > 0xFFFFFFFFull) {
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
        if (error) *error = string("component ") + string(text + first, i - first) + " is above 4294967295";
        return false;
      }
    }
    result.parts.push_back((uint32_t)value);
    ++i;  // the character after the run
  }
  out = result;
  return true;
}

OID::OID(const char* text) : tag(TAG) {
  string error;
  // A rejected text leaves the identifier empty, since fromText writes its result only on success.
  if (!fromText(text, *this, &error)) cout << "OID: \"" << text << "\" rejected: " << error << endl;
}

OID OID::concat(const OID& base, const OID& more) {
  OID o(base);
  o.append(more);
  return o;
}

OID OID::concat(const OID& base, uint32_t n) {
  OID o(base);
  o.append(n);
  return o;
}

void OID::append(const OID& other) {
  for (uint32_t i = 0; i < other.size(); ++i) parts.push_back(other.parts[i]);
}

void OID::append(uint32_t n) { parts.push_back(n); }

string OID::toString() const {
  string s;
  for (uint32_t i = 0; i < parts.size(); ++i) {
    if (i) s.append(".");
    s.append(formatString("%u", parts[i]));
  }
  return s;
}

bool OID::operator==(const OID& o) const {
  if (parts.size() != o.parts.size()) return false;
  for (uint32_t i = 0; i < parts.size(); ++i)
    if (parts[i] != o.parts[i]) return false;
  return true;
}

// An identifier counts as a prefix of itself, and the empty one as a prefix of any.
bool OID::isPrefixOf(const OID& other) const {
  if (parts.size() > other.parts.size()) return false;
  for (uint32_t i = 0; i < parts.size(); ++i)
    if (parts[i] != other.parts[i]) return false;
  return true;
}

bool OID::operator<(const OID& o) const {
  uint32_t n = parts.size() < o.parts.size() ? parts.size() : o.parts.size();
  for (uint32_t i = 0; i < n; ++i)
    if (parts[i] != o.parts[i]) return parts[i] < o.parts[i];
  // The shared components are equal, so the shorter one comes first: 1.3 < 1.3.6 < 1.4.
  return parts.size() < o.parts.size();
}

void OID::dropFront(uint32_t n) {
  if (n >= parts.size()) {
    parts.clear();
    return;
  }
  vector<uint32_t> rest;
  for (uint32_t i = n; i < parts.size(); ++i) rest.push_back(parts[i]);
  parts = rest;
}

bool OID::takeFront(uint32_t n, OID& out) {
  if (parts.size() < n) return false;
  out = OID();
  for (uint32_t i = 0; i < n; ++i) out.parts.push_back(parts[i]);
  dropFront(n);
  return true;
}

bool OID::takeOne(OID& out) { return takeFront(1, out); }

bool OID::takeUpTo4(OID& out) {
  if (empty()) return false;
  return takeFront(size() < 4 ? size() : 4, out);
}

bool OID::takeUpTo16(OID& out) {
  if (empty()) return false;
  return takeFront(size() < 16 ? size() : 16, out);
}

bool OID::takeLengthPrefixed(OID& out) {
  if (empty() || parts[0] >= size()) return false;
  uint32_t n = parts[0];
  dropFront(1);
  return takeFront(n, out);
}

bool OID::takeBytes(uint32_t n, OID& out) {
  // A shorter identifier gives all it has, and an empty one succeeds with an empty result.
  uint32_t count = size() < n ? size() : n;
  for (uint32_t i = 0; i < count; ++i)
    if (parts[i] > 255) return false;
  return takeFront(count, out);
}

bool OID::takeLengthPrefixedBytes(OID& out) {
  if (empty() || parts[0] >= size()) return false;
  uint32_t n = parts[0];
  // Checked before the length is dropped, so a refusal leaves the identifier whole.
  for (uint32_t i = 1; i <= n; ++i)
    if (parts[i] > 255) return false;
  dropFront(1);
  return takeFront(n, out);
}

bool OID::isSingle(uint32_t& out) const {
  if (size() != 1) return false;
  out = parts[0];
  return true;
}

bool OID::toIpv4(uint32_t& out) const {
  if (size() != 4) return false;
  uint32_t v = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    if (parts[i] > 255) return false;
    v = v << 8 | parts[i];
  }
  out = v;
  return true;
}

bool OID::toIpv6Bytes(vector<uint8_t>& out) const {
  if (size() != 16) return false;
  vector<uint8_t> b;
  for (uint32_t i = 0; i < 16; ++i) {
    if (parts[i] > 255) return false;
    b.push_back((uint8_t)parts[i]);
  }
  out = b;
  return true;
}

bool OID::toFixedOid(uint32_t n, OID& out) const {
  if (size() != n) return false;
  out = *this;
  return true;
}

bool OID::toLengthPrefixedOid(OID& out) const {
  // The length must cover exactly the rest. A length of 4294967295 wraps to 0 here, which the size
  // of a non-empty identifier cannot equal, so it is refused.
  if (empty() || parts[0] + 1 != size()) return false;
  OID copy(*this);
  copy.dropFront(1);
  out = copy;
  return true;
}

bool OID::toFixedString(uint32_t n, string& out) const {
  if (size() != n) return false;
  string s;
  for (uint32_t i = 0; i < n; ++i) {
    if (parts[i] > 255) return false;
    char c = (char)parts[i];
    s.append(&c, 1);
  }
  out = s;
  return true;
}

bool OID::toLengthPrefixedString(string& out) const {
  if (empty() || parts[0] + 1 != size()) return false;
  OID copy(*this);
  copy.dropFront(1);
  return copy.toFixedString(copy.size(), out);
}

ostream& operator<<(ostream& s, const OID& oid) { return s << oid.toString(); }
