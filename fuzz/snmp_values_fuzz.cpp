// What the SNMP windows read from the server's replies: values shown by display hints,
// enumerations and implied decimals, varbinds of any type, and table indexes decoded into
// index columns of every kind (numbers, addresses, fixed and length-prefixed strings and
// identifiers), without a crash or a read past the input.
//
// Input: byte 0 chooses the node type for the value and the index; byte 1 the length L of
// the hint; then L bytes of hint, then the rest: the value's octets, also read as the
// components of an index (one byte each, 0xFF followed by four bytes for a large one) and
// as a flat varbind.
#include "base/globals.h"
#include "client/tools/snmp/snmp_table.h"
#include "client/tools/snmp/snmp_text.h"
#include "fuzz/fuzz_support.h"
#include "model/collection.h"
#include "model/types/registry.h"
#include "model/types/mib.h"
#include <cstdlib>

namespace {

const uint32_t TYPES[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 14, 15, 16};

// A table whose entry (id 3) is indexed by four columns of the chosen kinds; the first is
// a fixed-size string when fixed is set.
struct Mib {
  Ptr<ObjectCollection> nodes;
  MibNode* add(uint32_t id, uint32_t parent, uint32_t number, uint32_t type, uint32_t access) {
    MibNode* n = new MibNode;
    n->id = id;
    n->name = "node";
    n->parentID = parent;
    n->oid = number;
    n->type = type;
    n->access = access;
    nodes->insert(n);
    if (parent != 0xFFFFFFFFu) static_cast<MibNode*>(nodes->find(parent))->childrenIDs.push_back(id);
    return n;
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  new BaseGlobals;
  registerObjectTypes();
  fuzzsupport::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 4096) return 0;
  uint32_t choice = data[0];
  uint32_t hintLength = data[1];
  if (2 + hintLength > size) return 0;
  string hint((const char*)data + 2, hintLength);
  const uint8_t* rest = data + 2 + hintLength;
  uint32_t restSize = (uint32_t)(size - 2 - hintLength);
  string octets((const char*)rest, restSize);

  // Values by display hint and by node.
  formatDisplayHint(hint, octets);
  Mib mib{new ObjectCollection(false)};
  mib.add(1, 0xFFFFFFFFu, 1, 0, 18);
  MibNode* table = mib.add(2, 1, 2, 0, 18);
  MibNode* entry = mib.add(3, table->getId(), 1, 0, 21);
  uint32_t t[4];
  for (uint32_t i = 0; i < 4; ++i) t[i] = TYPES[(choice >> (2 * i)) % (sizeof TYPES / sizeof TYPES[0])];
  for (uint32_t i = 0; i < 4; ++i) {
    MibNode* c = mib.add(10 + i, entry->getId(), i + 1, t[i], 18);
    c->hint = hint;
    if (i == 0 && (choice & 0x80)) c->ranges = vector<uint32_t>{restSize % 8, restSize % 8};
    c->enumIDs = vector<uint32_t>{1, 2};
    c->enumStrings = vector<string>{string("up"), string("down")};
    entry->indexes.push_back(c->getId());
    int32_t v = restSize >= 4 ? (int32_t)((uint32_t)rest[0] << 24 | rest[1] << 16 | rest[2] << 8 | rest[3]) : 0;
    formatMibNumber(c, v, true);
    formatMibNumber(c, v, false);
  }

  bool ok = false;
  nv::message varbind(rest, restSize, &ok);
  if (ok) {
    snmpValueToText(varbind, mib.nodes, nullptr);
    for (uint32_t i = 0; i < 4; ++i) snmpValueToText(varbind, mib.nodes, static_cast<MibNode*>(mib.nodes->find(10 + i)));
  }

  // The index.
  vector<uint32_t> components;
  for (uint32_t i = 0; i < restSize && components.size() < 128; ++i) {
    if (rest[i] == 0xFF && i + 4 < restSize) {
      components.push_back((uint32_t)rest[i + 1] << 24 | rest[i + 2] << 16 | rest[i + 3] << 8 | rest[i + 4]);
      i += 4;
    } else {
      components.push_back(rest[i]);
    }
  }
  Ptr<MibTableInterfaces> interfaces(new MibTableInterfaces(mib.nodes));
  Ptr<MibTableDescription> description(interfaces->build(entry->getId()));
  if (description) {
    Ptr<MibTableRow> row(static_cast<MibTableRow*>(description->newObject()));
    if (row) decodeMibTableIndex(description, row, OID(components));
  }
  OID index(components), out;
  uint32_t single;
  string text;
  vector<uint8_t> v6;
  index.takeLengthPrefixedBytes(out);
  out.toLengthPrefixedString(text);
  index.takeUpTo16(out);
  out.toIpv6Bytes(v6);
  index.takeLengthPrefixed(out);
  out.toLengthPrefixedOid(out);
  index.takeOne(out);
  out.isSingle(single);
  return 0;
}
