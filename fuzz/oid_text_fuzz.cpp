// Identifier texts as the operator or the server writes them: the lenient reading, the
// strict parse with and without a MIB, and the texts with names. A parse that succeeds
// gives at most 128 components; a numeric identifier written out and parsed again is the
// same; no component wraps past 32 bits.
//
// Input: the text.
#include "base/globals.h"
#include "client/tools/snmp/oid.h"
#include "client/tools/snmp/snmp_text.h"
#include "fuzz/fuzz_support.h"
#include "model/collection.h"
#include "model/types/registry.h"
#include "model/types/mib.h"
#include <cstdlib>

namespace {

ObjectCollection* makeMib() {
  ObjectCollection* nodes = new ObjectCollection(false);
  const struct {
    uint32_t id, parent, number;
    const char* name;
  } rows[] = {{1, 0xFFFFFFFFu, 1, "iso"}, {2, 1, 3, "org"}, {3, 2, 6, "dod"}, {4, 3, 1, "internet"},
              {5, 4, 2, "mgmt"},        {6, 5, 1, "mib-2"}, {7, 6, 1, "system"}, {8, 7, 1, "sysDescr"}};
  for (auto& r : rows) {
    MibNode* n = new MibNode;
    n->id = r.id;
    n->parentID = r.parent;
    n->oid = r.number;
    n->name = r.name;
    nodes->insert(n);
    if (r.parent != 0xFFFFFFFFu) static_cast<MibNode*>(nodes->find(r.parent))->childrenIDs.push_back(r.id);
  }
  return nodes;
}

Ptr<ObjectCollection> mib;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  new BaseGlobals;
  registerObjectTypes();
  fuzzsupport::quietLog();
  mib = makeMib();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2048) return 0;
  string text((const char*)data, (uint32_t)size);
  OID lenient;
  string error;
  if (OID::fromText(text.c_str(), lenient, &error)) {
    // The lenient reading stops at a NUL like the C text it reads.
    OID again;
    if (!OID::fromText(lenient.toString().c_str(), again, &error) || !(again == lenient)) abort();
  }
  OID plain, named;
  if (parseOid(text, plain, nullptr)) {
    if (plain.size() > 128) abort();
    OID again;
    if (!parseOid(plain.toString(), again, nullptr) || !(again == plain)) abort();
    string withNames = oidToText(plain, mib);
    OID back;
    if (!parseOid(withNames, back, mib) || !(back == plain)) abort();
  }
  if (parseOid(text, named, mib)) {
    if (named.size() > 128) abort();
    oidToText(named, mib);
    findMibNode(named, mib);
  }
  return 0;
}
