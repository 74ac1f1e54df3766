// The XML reader on arbitrary text: it must end with records or with an error text that
// carries a position, never crash, and keep its memory within a bound of the input. Each
// record it hands out is made into an object (router and SNMP types are registered); the
// object's own record must read back into an object that writes the same record.
#include "base/globals.h"
#include "base/ostream.h"
#include "base/streambuf.h"
#include "base/stringstream.h"
#include "fuzz/fuzz_support.h"
#include "model/file_writer.h"
#include "model/objectinterface.h"
#include "model/objecttype.h"
#include "model/router/zib_types.h"
#include "model/snmp/snmp_types.h"
#include "model/xml.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool hasPosition(const string& error) {
  // "... (<line>:<column>)"
  uint32_t n = error.length();
  if (n < 5 || error[n - 1] != ')') return false;
  int64_t open = error.rfind('(');
  int64_t colon = error.rfind(':');
  return open >= 0 && colon > open;
}

string recordText(BaseObject* o) {
  ostringstream out;
  out << "<zelk>";
  o->getInterface()->writeXml(o, out);
  out << "</zelk>";
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static BaseGlobals* globals = [] {
    BaseGlobals* g = new BaseGlobals;
    registerCoreObjectTypes();
    registerSnmpTableTypes();
    registerZibObjectTypes();
    fuzzsupport::quietLog();
    return g;
  }();
  (void)globals;
  string text(reinterpret_cast<const char*>(data), (uint32_t)size);
  Ptr<IXmlStore> store(newXmlStoreFromText(text));
  Ptr<StringMap> record;
  uint32_t records = 0;
  while (store->next(record)) {
    ++records;
    if (!record->find(XML_TYPE_KEY)) abort();
    Ptr<BaseObject> object(createObjectFromRecord(*record));
    if (!object) continue;
    string first = recordText(object);
    Ptr<IXmlStore> again(newXmlStoreFromText(first));
    Ptr<StringMap> copy;
    if (!again->next(copy)) abort();
    Ptr<BaseObject> other(createObjectFromRecord(*copy));
    if (!other || recordText(other) != first) abort();
    // The contents a File record carries wait for a paste that is never carried out here.
    discardPendingFileData(object);
    discardPendingFileData(other);
  }
  if (pendingFileDataCount() != 0) abort();
  string error = store->errorText();
  if (!error.empty() && (records != 0 || !hasPosition(error))) abort();
  if (error.empty() && size == 0) abort();
  return 0;
}
