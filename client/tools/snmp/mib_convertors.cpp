/*
 * Turns raw field values into text for the SNMP tools. One convertor works both ways on identifier
 * lists: checking a typed text and reading it share one cached parse. The other only formats: its
 * node's type decides whether the untyped value pointer is a string or a u32, and so how the value
 * is shown, reset and ordered.
 */
#include "client/tools/snmp/mib_convertors.h"
#include "base/map.h"
#include "client/tools/snmp/snmp_text.h"
#include "model/enum.h"
#include "model/types/mib.h"

namespace {

struct ParsedOid {
  bool ok;
  vector<uint32_t> components;
};

class SnmpOidConvertor : public IConvertor {
public:
  explicit SnmpOidConvertor(IEnum* m) : mib(m) {
    // The parse of a name depends on the MIB's contents, so a cached result, a rejection included,
    // may be outdated after an event.
    if (mib) changes = mib->subscribe([this](uint32_t, void*) { cache.clear(); });
  }

  void toString(string& out, const void* value) override {
    out = oidToText(OID(*static_cast<const vector<uint32_t>*>(value)), mib);
  }
  void fromString(void* value, const string& text) override {
    const ParsedOid& p = parse(text);
    // A text that does not parse leaves the field's value as it was.
    if (p.ok) *static_cast<vector<uint32_t>*>(value) = p.components;
  }
  bool isValidString(const string& text) override { return parse(text).ok; }
  bool isSet(const void* value) override { return static_cast<const vector<uint32_t>*>(value)->size() != 0; }
  void setDefault(void* value) override { *static_cast<vector<uint32_t>*>(value) = vector<uint32_t>(); }
  void getDescription(string& out) override { out = "snmp oid"; }
  // Component-wise, a proper prefix first; equal identifiers are not less.
  bool less(const void* a, const void* b) override {
    return OID(*static_cast<const vector<uint32_t>*>(a)) < OID(*static_cast<const vector<uint32_t>*>(b));
  }
  uint32_t cached() const { return cache.size(); }

private:
  // The reference points into the cache, which a MIB event clears, so callers use it at once and
  // do not keep it.
  const ParsedOid& parse(const string& text) {
    if (ParsedOid* p = cache.get(text)) return *p;
    OID oid;
    ParsedOid p;
    p.ok = parseOid(text, oid, mib);
    p.components = oid.components();
    return cache.insert(text, p).first->value;
  }

  Ptr<IEnum> mib;
  Ptr<IBase> changes;
  map<string, ParsedOid> cache;
};

class MibValueConvertor : public IConvertor {
public:
  explicit MibValueConvertor(MibNode* n) : node(n) {}

  // The node must not be null, and the caller's value must have the type this test picks: a string
  // for true, a u32 for false.
  bool isText() const { return node->type == MIB_OCTET_STRING; }
  bool isSigned() const { return node->type == MIB_INTEGER || node->type == MIB_INTEGER32; }

  void toString(string& out, const void* value) override {
    if (isText())
      out = formatDisplayHint(node->hint, *static_cast<const string*>(value));
    else
      out = formatMibNumber(node, (int32_t)*static_cast<const uint32_t*>(value), isSigned());
  }
  void fromString(void*, const string&) override {}
  bool isValidString(const string&) override { return true; }
  void setDefault(void* value) override {
    if (isText())
      *static_cast<string*>(value) = string();
    else
      *static_cast<uint32_t*>(value) = 0;
  }
  void getDescription(string& out) override { out = "mib value"; }
  bool less(const void* a, const void* b) override {
    if (isText()) return *static_cast<const string*>(a) < *static_cast<const string*>(b);
    uint32_t x = *static_cast<const uint32_t*>(a), y = *static_cast<const uint32_t*>(b);
    // The bits 0xFFFFFFFF are -1 for a signed type and sort before 0; unsigned they are 4294967295
    // and sort after it.
    if (isSigned()) return (int32_t)x < (int32_t)y;
    return x < y;
  }

private:
  Ptr<MibNode> node;
};

}  // namespace

IConvertor* newSnmpOidConvertor(IEnum* mib) { return new SnmpOidConvertor(mib); }

IConvertor* newMibValueConvertor(MibNode* node) { return new MibValueConvertor(node); }
