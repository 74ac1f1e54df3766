// SNMP object identifiers as values: the components (first first) and the tag 15 that
// every identifier carries with it; two identifiers are equal when their components are.
// The take operations read the index of a table row from the front of an identifier, the
// to operations turn what was taken into the index's value.
//
//   OID ifDescr("1.3.6.1.2.1.2.2.1.2");
//   OID row = OID::concat(ifDescr, 7);            // 1.3.6.1.2.1.2.2.1.2.7
//   OID index = ...; OID address;
//   if (index.takeUpTo4(address) && address.toIpv4(ip)) ...
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

class ostream;

class OID {
public:
  static const uint32_t TAG = 15;

  OID() : tag(TAG) {}
  // Dotted decimal text, read leniently: at each position one "." is skipped, the run of
  // digits after it is a component (0 without digits) and the character after the run is
  // skipped ("1.3..6" is 1.3.6, "1.3...6" is 1.3.0.6, "1.3a" is 1.3). A component above
  // 4294967295 makes the identifier empty, with a log line.
  explicit OID(const char* text);
  // The same reading; false (error says why, out unchanged) for a component above
  // 4294967295.
  static bool fromText(const char* text, OID& out, string* error);
  explicit OID(const string& text) : OID(text.c_str()) {}
  explicit OID(uint32_t component) : tag(TAG) { parts.push_back(component); }
  explicit OID(const vector<uint32_t>& components) : parts(components), tag(TAG) {}

  static OID concat(const OID& base, const OID& more);
  static OID concat(const OID& base, uint32_t n);
  void append(const OID& other);
  void append(uint32_t n);

  uint32_t size() const { return parts.size(); }
  bool empty() const { return parts.size() == 0; }
  uint32_t operator[](uint32_t i) const { return parts[i]; }
  const vector<uint32_t>& components() const { return parts; }
  uint32_t getTag() const { return tag; }

  // "1.3.6.1" (no leading dot).
  string toString() const;
  bool operator==(const OID& o) const;
  bool operator!=(const OID& o) const { return !(*this == o); }
  // This identifier's components begin other's (an identifier is a prefix of itself).
  bool isPrefixOf(const OID& other) const;
  // Component-wise unsigned order; a proper prefix comes first.
  bool operator<(const OID& o) const;

  // ---- index decoding: components taken from the front into out --------------------------
  bool takeOne(OID& out);
  // Up to 4 (16) components; false when there was none.
  bool takeUpTo4(OID& out);
  bool takeUpTo16(OID& out);
  // Exactly n components; false (nothing taken) when fewer remain.
  bool takeFront(uint32_t n, OID& out);
  // A length n and the n components after it; false when fewer remain.
  bool takeLengthPrefixed(OID& out);
  // Up to n components that are bytes; false when one exceeds 255.
  bool takeBytes(uint32_t n, OID& out);
  // The same after a length component.
  bool takeLengthPrefixedBytes(OID& out);

  // ---- index values ----------------------------------------------------------------------
  bool isSingle(uint32_t& out) const;
  // Four components of at most 255, the first in the top byte.
  bool toIpv4(uint32_t& out) const;
  // Sixteen components of at most 255.
  bool toIpv6Bytes(vector<uint8_t>& out) const;
  bool toFixedOid(uint32_t n, OID& out) const;
  bool toLengthPrefixedOid(OID& out) const;
  // n components of at most 255 as the bytes of a text.
  bool toFixedString(uint32_t n, string& out) const;
  bool toLengthPrefixedString(string& out) const;

private:
  void dropFront(uint32_t n);
  vector<uint32_t> parts;
  uint32_t tag;
};

ostream& operator<<(ostream& s, const OID& oid);
