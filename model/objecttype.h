// Declaring a model class and registering its type from one table of fields.
//
// One row per field, in registration order:
//
//   F(Binding, "field name", member, key, kind, convertor, flags, default)
//
//   Binding    the message binding and C++ member type, one of the tags below
//   member     the member of the class the field covers
//   key        the message key (0x100000 + 1000 * block + index for server types)
//   kind       KIND_DEFAULT for the binding's kind, or a kind of the same member layout
//              (KIND_COLOR, KIND_DATE, KIND_ID ... over a U32 binding)
//   convertor  an expression giving the text form, or nullptr for the kind's default; it is
//              evaluated once, when the type is registered
//   flags      FIELD_USER, FIELD_STATUS, FIELD_INTERNAL ...
//   default    the member's initial value: the type's default (prototype) value
//
// Header (the table, the members made from it, and the type hooks):
//
//   #define PROBE_FIELDS(F)      (every line of the macro but the last ends in a backslash)
//     F(U32, "interval", interval, 0x103A98, KIND_DEFAULT, newTimeIntervalConvertor(1, 3600, 1), FIELD_USER, 30)
//     F(String, "comment", comment, 0x103A99, KIND_DEFAULT, nullptr, FIELD_USER, "")
//     F(U32, "color", color, 0x103A9A, KIND_COLOR, nullptr, FIELD_USER, 0xFF)
//
//   class Probe : public BaseObject {
//     ZELK_OBJECT_CLASS(Probe)
//     PROBE_FIELDS(ZELK_DECLARE_FIELD)        // uint32_t interval = 30; string comment = ""; ...
//   };
//
// Source file (parent class, type id, type name, table):
//
//   ZELK_DEFINE_OBJECT_TYPE(Probe, BaseObject, 13, "Probe", PROBE_FIELDS)
//
// Probe::typeInterface() builds the interface on first use: the parent's first (so the
// parent's fields come first), then the prototype (made by createObject<Probe>), then one
// add per row, and keeps it in a global of its own. A start-up registration simply calls
// the getters in table order; later calls return the same interface. Constructors of model
// classes must not ask for their own interface (the prototype is made while the interface
// is being built). A second type of the same name (or of the same name without blanks)
// stops the process with the assertion report.
//
// The factory is createObject<Class>: `new Class`. A type whose new objects need more (a
// list that names its element type, say) specialises it:
//   template <> BaseObject* createObject<Panel>() { Panel* p = new Panel; ...; return p; }
// declared before ZELK_DEFINE_OBJECT_TYPE(Panel, ...).
//
// Fields are read and written by the interface (model/objectinterface.h):
//   object->putFields(msg, MASK_SEND);                  // user fields, for adds and changes
//   object->putFields(msg, MASK_SEND | MASK_CHANGED);   // "sys-id" and what changed since
//   object->getFields(msg, MASK_APPLY);                 // user and status fields of a record
//
// Binding tags (member type / typed add):
//   Bool bool / addBool         U32 uint32_t / addU32        Int int32_t / addU32
//   Id uint32_t / addId         U64 uint64_t / addU64        U64As32 uint32_t / addU64As32
//   String string / addString   Raw vector<uint8_t> / addRaw
//   U32List vector<uint32_t> / addU32List                   Ip uint32_t / addIp
//   StringList vector<string> / addStringList               IpList vector<uint32_t> / addIpList
//   Ip6 IPv6Address / Ip6Field (kind 1018)
//   Range Ipv4Range {first, last} / no binding (kind 1014; forms and XML only)
//   IpHalf no member of its own (the member names a u32 inside another member, such as
//          range.first) / addIp
//   ObjectRef Ptr<BaseObject> / no binding (1016)   ObjectRefs vector<Ptr<BaseObject>> (1017)
// A new tag is a pair ZELK_FIELD_DECL_<Tag>(member, def) and zelkField_<Tag><M>(...).
#pragma once
#include "base/diag.h"
#include "message/address.h"
#include "model/baseobject.h"
#include "model/objectinterface.h"
#include "model/zibfield.h"
#include <cstddef>
#include <type_traits>

class IConvertor;

// The factory of type T: a new T with T's defaults.
template <class T>
BaseObject* createObject() {
  return new T;
}

// The interface of class T where no object is at hand: asks a temporary T.
template <class T>
ObjectInterface* interfaceOf() {
  Ptr<T> temporary(new T);
  return temporary->getInterface();
}

// Makes the interface of a type getter, stores it in *global and remembers it for
// deleteObjectInterfaces.
ObjectInterface* makeTypeInterface(ObjectInterface** global, ObjectInterface::Factory factory, ObjectInterface* parent,
                                   uint32_t typeId, const char* name);

// The type getters of the root, "Base Object" and "Object List", in that order (the first
// rows of the type table).
void registerCoreObjectTypes();

// The byte offset of a member (also a nested one, such as range.first) in a model class.
#define ZELK_FIELD_OFFSET(Class, member)                                                           \
  ([]() -> uint32_t {                                                                              \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") return \
        (uint32_t)offsetof(Class, member);                                                         \
    _Pragma("GCC diagnostic pop")                                                                  \
  }())

// Inside the class: the type getter and getInterface.
#define ZELK_OBJECT_CLASS(Class)                                        \
public:                                                                 \
  static ObjectInterface* typeInterface();                              \
  ObjectInterface* getInterface() override { return typeInterface(); } \
                                                                        \
public:

// A member declaration from a table row.
#define ZELK_DECLARE_FIELD(Binding, fieldName, member, key, kind, convertor, flags, def) \
  ZELK_FIELD_DECL_##Binding(member, def)

// The members of a whole table, grouped by width: pointer-sized members (texts, lists, 64-bit
// numbers) first, then 32-bit ones, then bytes, so that a class of many mixed fields has no
// padding between them. The interface still lists the fields in table order; only the
// object's layout differs.
//
//   class Device : public BaseObject {
//     ZELK_OBJECT_CLASS(Device)
//     ZELK_DECLARE_FIELDS(DEVICE_FIELDS)
//   };
#define ZELK_DECLARE_FIELDS(FIELDS) FIELDS(ZELK_DECLARE_WIDE_FIELD) FIELDS(ZELK_DECLARE_WORD_FIELD) FIELDS(ZELK_DECLARE_BYTE_FIELD)
#define ZELK_DECLARE_WIDE_FIELD(Binding, fieldName, member, key, kind, convertor, flags, def) \
  ZELK_FIELD_IN_GROUP(W, ZELK_FIELD_GROUP_##Binding, Binding, member, def)
#define ZELK_DECLARE_WORD_FIELD(Binding, fieldName, member, key, kind, convertor, flags, def) \
  ZELK_FIELD_IN_GROUP(4, ZELK_FIELD_GROUP_##Binding, Binding, member, def)
#define ZELK_DECLARE_BYTE_FIELD(Binding, fieldName, member, key, kind, convertor, flags, def) \
  ZELK_FIELD_IN_GROUP(1, ZELK_FIELD_GROUP_##Binding, Binding, member, def)
#define ZELK_FIELD_IN_GROUP(pass, group, Binding, member, def) ZELK_FIELD_IN_GROUP_(pass, group, Binding, member, def)
#define ZELK_FIELD_IN_GROUP_(pass, group, Binding, member, def) ZELK_FIELD_PICK_##pass##_##group(Binding, member, def)
#define ZELK_FIELD_PICK_W_W(Binding, member, def) ZELK_FIELD_DECL_##Binding(member, def)
#define ZELK_FIELD_PICK_W_4(Binding, member, def)
#define ZELK_FIELD_PICK_W_1(Binding, member, def)
#define ZELK_FIELD_PICK_4_W(Binding, member, def)
#define ZELK_FIELD_PICK_4_4(Binding, member, def) ZELK_FIELD_DECL_##Binding(member, def)
#define ZELK_FIELD_PICK_4_1(Binding, member, def)
#define ZELK_FIELD_PICK_1_W(Binding, member, def)
#define ZELK_FIELD_PICK_1_4(Binding, member, def)
#define ZELK_FIELD_PICK_1_1(Binding, member, def) ZELK_FIELD_DECL_##Binding(member, def)
// The width group of each binding: W pointer-sized, 4 for 32-bit words (and the byte arrays
// of IPv6 addresses, which need no alignment), 1 for bytes.
#define ZELK_FIELD_GROUP_Bool 1
#define ZELK_FIELD_GROUP_U32 4
#define ZELK_FIELD_GROUP_Int 4
#define ZELK_FIELD_GROUP_Id 4
#define ZELK_FIELD_GROUP_U64 W
#define ZELK_FIELD_GROUP_U64As32 4
#define ZELK_FIELD_GROUP_String W
#define ZELK_FIELD_GROUP_Raw W
#define ZELK_FIELD_GROUP_U32List W
#define ZELK_FIELD_GROUP_StringList W
#define ZELK_FIELD_GROUP_Ip 4
#define ZELK_FIELD_GROUP_IpList W
#define ZELK_FIELD_GROUP_Ip6 4
#define ZELK_FIELD_GROUP_Range 4
#define ZELK_FIELD_GROUP_IpHalf 4
#define ZELK_FIELD_GROUP_ObjectRef W
#define ZELK_FIELD_GROUP_ObjectRefs W

// One add from a table row (inside ZELK_DEFINE_OBJECT_TYPE, where Self is the class and i
// the interface).
#define ZELK_ADD_FIELD(Binding, fieldName, member, key, kind, convertor, flags, def)                        \
  zelkField_##Binding<decltype(((Self*)nullptr)->member)>(i, fieldName, ZELK_FIELD_OFFSET(Self, member), key, \
                                                          kind, convertor, flags);

// The type getter of Class: parent type first, then this one with the rows of FIELDS.
#define ZELK_DEFINE_OBJECT_TYPE(Class, ParentClass, typeId, typeName, FIELDS)                                    \
  ObjectInterface* Class::typeInterface() {                                                                      \
    static ObjectInterface* global = nullptr;                                                                    \
    if (!global) {                                                                                               \
      typedef Class Self;                                                                                        \
      ObjectInterface* parent = ParentClass::typeInterface();                                                    \
      ObjectInterface* i = makeTypeInterface(&global, &createObject<Class>, parent, (uint32_t)(typeId), typeName); \
      ZELK_ASSERT(objectBaseOffsetIsZero<Class>());                                                              \
      FIELDS(ZELK_ADD_FIELD)                                                                                     \
      (void)i;                                                                                                   \
      (void)static_cast<Self*>(nullptr);                                                                         \
    }                                                                                                            \
    return global;                                                                                               \
  }

// An empty field table.
#define ZELK_NO_FIELDS(F)

// Members are addressed from the object's BaseObject part, which must start the object.
template <class T>
bool objectBaseOffsetIsZero() {
  alignas(T) static char probe[sizeof(T)];
  T* t = reinterpret_cast<T*>(probe);
  return reinterpret_cast<char*>(static_cast<BaseObject*>(t)) == probe;
}

// ---- binding tags -------------------------------------------------------------------------

#define ZELK_FIELD_DECL_Bool(m, d) bool m = d;
#define ZELK_FIELD_DECL_U32(m, d) uint32_t m = d;
#define ZELK_FIELD_DECL_Int(m, d) int32_t m = d;
#define ZELK_FIELD_DECL_Id(m, d) uint32_t m = d;
#define ZELK_FIELD_DECL_U64(m, d) uint64_t m = d;
#define ZELK_FIELD_DECL_U64As32(m, d) uint32_t m = d;
// A text field starts as its default in a shared static block (made once, on the first
// object), so that a field that keeps its default costs no heap block at all: an empty
// default is the shared empty block, "admin" in a million devices one block between them.
#define ZELK_FIELD_DECL_String(m, d)                  \
  string m = [] {                                     \
    static const string sharedDefault = string::shared(d); \
    return sharedDefault;                             \
  }();
#define ZELK_FIELD_DECL_Raw(m, d) vector<uint8_t> m = d;
#define ZELK_FIELD_DECL_U32List(m, d) vector<uint32_t> m = d;
#define ZELK_FIELD_DECL_StringList(m, d) vector<string> m = d;
#define ZELK_FIELD_DECL_Ip(m, d) uint32_t m = d;
#define ZELK_FIELD_DECL_IpList(m, d) vector<uint32_t> m = d;
#define ZELK_FIELD_DECL_Ip6(m, d) IPv6Address m = d;
#define ZELK_FIELD_DECL_Range(m, d) Ipv4Range m = d;
#define ZELK_FIELD_DECL_IpHalf(m, d)
#define ZELK_FIELD_DECL_ObjectRef(m, d) Ptr<BaseObject> m = d;
#define ZELK_FIELD_DECL_ObjectRefs(m, d) vector<Ptr<BaseObject>> m = d;

template <class M>
constexpr bool isU32Member() {
  return sizeof(M) == 4 && (std::is_integral<M>::value || std::is_enum<M>::value);
}
template <class M>
using FieldMember = typename std::remove_cv<typename std::remove_reference<M>::type>::type;

template <class M>
ObjectProperty* zelkField_Bool(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                               IConvertor* c, uint32_t flags) {
  static_assert(std::is_same<FieldMember<M>, bool>::value, "a Bool field needs a bool member");
  return i->addBool(n, off, key, kind, c, flags);
}
template <class M>
ObjectProperty* zelkField_U32(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                              IConvertor* c, uint32_t flags) {
  static_assert(isU32Member<FieldMember<M>>(), "a U32 field needs a 32-bit member");
  return i->addU32(n, off, key, kind, c, flags);
}
template <class M>
ObjectProperty* zelkField_Int(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                              IConvertor* c, uint32_t flags) {
  static_assert(isU32Member<FieldMember<M>>(), "an Int field needs a 32-bit member");
  return i->addU32(n, off, key, kind, c, flags);
}
template <class M>
ObjectProperty* zelkField_Id(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                             IConvertor* c, uint32_t flags) {
  static_assert(isU32Member<FieldMember<M>>(), "an Id field needs a 32-bit member");
  return i->addId(n, off, key, kind, c, flags);
}
template <class M>
ObjectProperty* zelkField_U64(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                              IConvertor* c, uint32_t flags) {
  static_assert(sizeof(FieldMember<M>) == 8 && std::is_integral<FieldMember<M>>::value,
                "a U64 field needs a 64-bit member");
  return i->addU64(n, off, key, kind, c, flags);
}
template <class M>
ObjectProperty* zelkField_U64As32(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                                  IConvertor* c, uint32_t flags) {
  static_assert(isU32Member<FieldMember<M>>(), "a U64As32 field needs a 32-bit member");
  return i->addU64As32(n, off, key, kind, c, flags);
}
template <class M>
ObjectProperty* zelkField_String(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                                 IConvertor* c, uint32_t flags) {
  static_assert(std::is_same<FieldMember<M>, string>::value, "a String field needs a string member");
  return i->addString(n, off, key, kind, c, flags);
}
template <class M>
ObjectProperty* zelkField_Raw(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                              IConvertor* c, uint32_t flags) {
  static_assert(std::is_same<FieldMember<M>, vector<uint8_t>>::value, "a Raw field needs a byte vector member");
  return i->addRaw(n, off, key, kind, c, flags);
}
template <class M>
ObjectProperty* zelkField_U32List(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                                  IConvertor* c, uint32_t flags) {
  static_assert(std::is_same<FieldMember<M>, vector<uint32_t>>::value, "a U32List field needs a vector<uint32_t>");
  return i->addU32List(n, off, key, kind, c, flags);
}
template <class M>
ObjectProperty* zelkField_StringList(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                                     IConvertor* c, uint32_t flags) {
  static_assert(std::is_same<FieldMember<M>, vector<string>>::value, "a StringList field needs a vector<string>");
  return i->addStringList(n, off, key, kind, c, flags);
}
template <class M>
ObjectProperty* zelkField_Ip(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                             IConvertor* c, uint32_t flags) {
  static_assert(isU32Member<FieldMember<M>>(), "an Ip field needs a 32-bit member");
  return i->addIp(n, off, key, kind, c, flags);
}
template <class M>
ObjectProperty* zelkField_IpHalf(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                                 IConvertor* c, uint32_t flags) {
  static_assert(isU32Member<FieldMember<M>>(), "an IpHalf field names a 32-bit member");
  return i->addIp(n, off, key, kind, c, flags);
}
template <class M>
ObjectProperty* zelkField_IpList(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                                 IConvertor* c, uint32_t flags) {
  static_assert(std::is_same<FieldMember<M>, vector<uint32_t>>::value, "an IpList field needs a vector<uint32_t>");
  return i->addIpList(n, off, key, kind, c, flags);
}
template <class M>
ObjectProperty* zelkField_Ip6(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                              IConvertor* c, uint32_t flags) {
  static_assert(std::is_same<FieldMember<M>, IPv6Address>::value, "an Ip6 field needs an IPv6Address member");
  return i->add(n, off, new Ip6Field(key), kind == KIND_DEFAULT ? KIND_IP6 : kind, c, flags);
}
template <class M>
ObjectProperty* zelkField_Range(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                                IConvertor* c, uint32_t flags) {
  static_assert(sizeof(FieldMember<M>) == 8, "a Range field needs a {first, last} member");
  return i->add(n, off, nullptr, kind == KIND_DEFAULT ? KIND_IP_RANGE : kind, c, flags);
}
template <class M>
ObjectProperty* zelkField_ObjectRef(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                                    IConvertor* c, uint32_t flags) {
  static_assert(sizeof(FieldMember<M>) == sizeof(void*), "an ObjectRef field needs a pointer member");
  return i->add(n, off, nullptr, kind == KIND_DEFAULT ? KIND_OBJECT_REF : kind, c, flags);
}
template <class M>
ObjectProperty* zelkField_ObjectRefs(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                                     IConvertor* c, uint32_t flags) {
  static_assert(std::is_same<FieldMember<M>, vector<Ptr<BaseObject>>>::value,
                "an ObjectRefs field needs a vector<Ptr<BaseObject>>");
  return i->add(n, off, nullptr, kind == KIND_DEFAULT ? KIND_OBJECT_LIST : kind, c, flags);
}
