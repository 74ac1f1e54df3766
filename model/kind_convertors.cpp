// Default convertors of the field kinds and the object-reference convertors.
#include "model/kind_convertors.h"
#include "base/stringstream.h"
#include "model/address_convertors.h"
#include "model/baseobject.h"
#include "model/list_convertors.h"
#include "model/number_convertors.h"
#include "model/objectinterface.h"
#include "model/text_convertors.h"
#include "model/time_convertors.h"
#include "model/valuetype.h"

namespace {

// Writes object references and object lists as text, and maps each known field kind to a newly
// made convertor. The two classes here override toString alone, so reading, validity and order are
// what IConvertor gives. A list kind is put together from an element type and an element
// convertor.
class NullConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override {
    // The value is the address of the pointer, not the object itself, hence the extra dereference.
    BaseObject* o = *static_cast<BaseObject* const*>(value);
    if (!o) {
      out = "NULL";
      return;
    }
    ostringstream s;
    s << "\n" << o;
    out = s.str();
  }
};

class ObjectListConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override {
    ostringstream s;
    s << "\n";
    for (const Ptr<BaseObject>& o : *static_cast<const vector<Ptr<BaseObject>>*>(value)) s << o.get();
    out = s.str();
  }
};

}  // namespace

IConvertor* newNullConvertor() { return new NullConvertor(); }
IConvertor* newObjectListConvertor() { return new ObjectListConvertor(); }

IConvertor* defaultConvertorFor(uint32_t kind) {
  switch (kind) {
    case KIND_BOOL: return newBoolConvertor("yes", "no");
    case KIND_U32: return newIntegerConvertor(10, 0, 0xFFFFFFFF, 0);
    case KIND_U64: return newU64NumberConvertor();
    case KIND_STRING: return newTextConvertor(0, 0xFFFFFFFF);
    case KIND_BYTES: return newRawConvertor();
    case KIND_U32_LIST:
      // The element type makes the cells that the element convertor reads, so the two must agree
      // on the cell's layout. With the three flags false every element is shown in list order,
      // joined by ", ".
      return newListConvertor(newU32ValueType(), newIntegerConvertor(10, 0, 0xFFFFFFFF, 0), false, false, false);
    case KIND_U64_LIST: return newListConvertor(newU64ValueType(), newU64NumberConvertor(), false, false, false);
    case KIND_STRING_LIST:
      return newListConvertor(newStringValueType(), newTextConvertor(0, 0xFFFFFFFF), false, false, false);
    case KIND_ID: return newIdConvertor();
    case KIND_COLOR: return newColorConvertor();
    case KIND_DATE: return newUtcDateConvertor();
    case KIND_IP: return newIpAddressConvertor(true);
    case KIND_IP_RANGE: return newIpRangeConvertor(true, true);
    // Addresses are stored as plain u32 elements; the element convertor alone makes them read as
    // addresses.
    case KIND_IP_LIST: return newListConvertor(newU32ValueType(), newIpAddressConvertor(true), false, false, false);
    case KIND_OBJECT_REF: return newNullConvertor();
    case KIND_OBJECT_LIST: return newObjectListConvertor();
    case KIND_IP6: return newIpv6AddressConvertor();
    // An unknown kind gives null, which the caller must expect.
    default: return nullptr;
  }
}
