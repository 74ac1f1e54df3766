// fromBytes of every field kind on arbitrary bytes: the first byte picks the field. What a
// field reads it writes back in a form that reads to an equal member.
#include "base/globals.h"
#include "message/address.h"
#include "model/objecttype.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// This macro and the zelkField_U64List function below together let a field list use U64List as a
// field type: one declares the member, the other adds its property.
#define ZELK_FIELD_DECL_U64List(m, d) vector<uint64_t> m = d;
template <class M>
ObjectProperty* zelkField_U64List(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                                  IConvertor* c, uint32_t flags) {
  // KIND_U64_LIST is passed in place of the kind argument, so the KIND_DEFAULT written in the
  // field list has no effect on such a field.
  return i->add(n, off, nullptr, KIND_U64_LIST, c, flags);
}

// Several rows share a C++ type and differ only in kind, as count, color and date do, because the
// kind can change how the bytes are read and written.
#define EVERY_KIND_FIELDS(F)                                                               \
  F(Bool, "flag", flag, 0x1E1001, KIND_DEFAULT, nullptr, FIELD_USER, false)                 \
  F(U32, "count", count, 0x1E1002, KIND_DEFAULT, nullptr, FIELD_USER, 0)                    \
  F(U64, "bytes", bytes, 0x1E1003, KIND_DEFAULT, nullptr, FIELD_USER, 0)                    \
  F(String, "label", label, 0x1E1004, KIND_DEFAULT, nullptr, FIELD_USER, "")                \
  F(Raw, "blob", blob, 0x1E1005, KIND_DEFAULT, nullptr, FIELD_USER, {})                     \
  F(U32List, "ids", ids, 0x1E1006, KIND_DEFAULT, nullptr, FIELD_USER, {})                   \
  F(U64List, "counters", counters, 0, KIND_DEFAULT, nullptr, FIELD_USER, {})                \
  F(StringList, "words", words, 0x1E1008, KIND_DEFAULT, nullptr, FIELD_USER, {})            \
  F(Id, "owner", owner, 0x1E1009, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF)            \
  F(U32, "color", color, 0x1E100A, KIND_COLOR, nullptr, FIELD_USER, 0)                      \
  F(U32, "date", date, 0x1E100B, KIND_DATE, nullptr, FIELD_USER, 0)                         \
  F(Ip, "address", address, 0x1E100D, KIND_DEFAULT, nullptr, FIELD_USER, 0)                 \
  F(Range, "range", range, 0, KIND_DEFAULT, nullptr, FIELD_USER, {})                        \
  F(IpList, "addresses", addresses, 0x1E100F, KIND_DEFAULT, nullptr, FIELD_USER, {})        \
  F(ObjectRef, "parent", parent, 0, KIND_DEFAULT, nullptr, FIELD_USER, nullptr)             \
  F(ObjectRefs, "children", children, 0, KIND_DEFAULT, nullptr, FIELD_USER, {})             \
  F(Ip6, "address6", address6, 0x1E1012, KIND_DEFAULT, nullptr, FIELD_USER, IPv6Address())

class EveryKind : public BaseObject {
  ZELK_OBJECT_CLASS(EveryKind)
  EVERY_KIND_FIELDS(ZELK_DECLARE_FIELD)
};

}  // namespace

ZELK_DEFINE_OBJECT_TYPE(EveryKind, BaseObject, 0xFFFFFFFF, "Fuzz Every Kind", EVERY_KIND_FIELDS)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static BaseGlobals* globals = [] {
    BaseGlobals* g = new BaseGlobals;
    registerCoreObjectTypes();
    return g;
  }();
  (void)globals;
  if (size == 0) return 0;
  ObjectInterface* type = EveryKind::typeInterface();
  // The count is read from the type at run time, so a row added to the field list is picked up
  // without a change here. It does shift which field a stored input selects.
  uint32_t n = data[0] % type->properties.size();
  // The remainder is below the number of properties, so stepping forward n times never reaches the
  // end.
  auto it = type->properties.begin();
  while (n--) ++it;
  ObjectProperty* p = *it;
  string bytes(reinterpret_cast<const char*>(data + 1), (uint32_t)(size - 1));

  // a takes the input and b takes what a wrote. Because b starts from defaults, a value lost in
  // writing shows up as a difference.
  Ptr<EveryKind> a(new EveryKind), b(new EveryKind);
  p->fromBytes(a, bytes);
  string written = p->toBytes(a);
  p->toString(a);
  // For these properties empty output ends the run, with nothing to read back. For the others
  // empty bytes are a written form like any other and must read back to an equal member.
  if (written.empty() && (p->kind == KIND_IP_RANGE || p->kind == KIND_IP6 || p->size == 0)) return 0;
  p->fromBytes(b, written);
  if (!p->equal(a, b)) abort();
  // The second writing must match the first byte for byte. The input itself is not compared, since
  // a field may accept bytes that it writes differently.
  if (!(p->toBytes(b) == written)) abort();
  return 0;
}
