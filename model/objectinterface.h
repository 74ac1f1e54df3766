// Run-time descriptions of object types. An ObjectInterface describes one type: its name,
// its number, a factory, a prototype holding the defaults and the ordered list of its
// fields. An ObjectProperty describes one field: where the member sits (offset, size), its
// value kind, four value functions, the convertor giving its text form and the binding
// that moves it to and from one message key. With these, one generic routine reads and
// writes any object from and into messages, dumps it and copies it through XML.
//
// Types are declared and registered from a table of fields: see model/objecttype.h.
// Registered interfaces live until BaseGlobals goes away; the registry maps a type's name
// and its name without blanks to its interface (BaseGlobals::typeToIface,
// BaseGlobals::strippedTypeToIface).
#pragma once
#include "base/ibase.h"
#include "base/list.h"
#include "base/map.h"
#include "base/string.h"
#include <cstdint>

class BaseObject;
class IConvertor;
class IZibField;
class ObjectInterface;
class StringMap;
class ostream;
namespace nv {
class message;
}

// Value kinds of fields.
enum FieldKind : uint32_t {
  KIND_BOOL = 1000,        // bool, 1 byte
  KIND_U32 = 1001,         // u32
  KIND_U64 = 1003,         // u64
  KIND_STRING = 1004,      // string
  KIND_BYTES = 1005,       // vector<uint8_t>
  KIND_U32_LIST = 1006,    // vector<uint32_t>
  KIND_U64_LIST = 1007,    // vector<uint64_t>
  KIND_STRING_LIST = 1008, // vector<string>
  KIND_ID = 1009,          // u32 object id, 0xFFFFFFFF for none
  KIND_COLOR = 1010,       // u32 colour, red in the lowest byte
  KIND_DATE = 1011,        // u32 seconds since 1970
  KIND_OPAQUE = 1012,      // no value of its own; the caller supplies the convertor
  KIND_IP = 1013,          // u32 IPv4 address in network byte order
  KIND_IP_RANGE = 1014,    // {u32 first, u32 last}
  KIND_IP_LIST = 1015,     // vector<uint32_t> of IPv4 addresses
  KIND_OBJECT_REF = 1016,  // a counted object pointer (Ptr<BaseObject>)
  KIND_OBJECT_LIST = 1017, // vector<Ptr<BaseObject>>
  KIND_IP6 = 1018,         // 16-byte IPv6 address
};
const uint32_t KIND_FIRST = 1000;
const uint32_t KIND_LAST = 1018;
// Stands for the binding's default kind in the typed adds.
const uint32_t KIND_DEFAULT = 0xFFFFFFFF;

// Field flags; the same bits select fields in putFields and getFields.
const uint32_t FIELD_USER = 4;              // sent with adds and changes, exported, read
const uint32_t FIELD_STATUS = 2;            // computed by the server, only read from it
const uint32_t FIELD_EXPORTED = 1;          // exported and read like a user field
const uint32_t FIELD_INTERNAL = 0x80000000; // kept by the client only
// Masks of putFields and getFields.
const uint32_t MASK_SEND = 5;       // adds and changes; objects built from a message
const uint32_t MASK_APPLY = 7;      // a mirror applying a server record
const uint32_t MASK_STATUS = 2;     // re-reading the server configuration's status
const uint32_t MASK_CHANGED = 0x20000; // putFields: only what changed since the last send

// The value functions of a kind, each over the address of a member.
typedef void (*ToBytesFn)(string& out, const void* member);
typedef void (*FromBytesFn)(void* member, const string& bytes);
typedef void (*CopyFn)(void* dst, const void* src);
typedef bool (*EqualFn)(const void* a, const void* b);

// What every field of a kind shares.
struct KindInfo {
  uint32_t size;
  ToBytesFn toBytes;
  FromBytesFn fromBytes;
  CopyFn copy;
  EqualFn equal;
};
// The description of a kind, or null outside 1000-1018 (1002 included).
const KindInfo* kindInfo(uint32_t kind);
// The convertor a field of the kind gets when its registration names none (null for
// 1012). New with count 0. Made by the convertor library.
IConvertor* defaultConvertorFor(uint32_t kind);

class ObjectProperty : public IBase {
public:
  ObjectProperty(ObjectInterface* owner, uint32_t kind, const char* name, uint32_t offset, uint32_t flags);
  ~ObjectProperty() override;

  // The member inside an object.
  void* member(BaseObject* object) const { return reinterpret_cast<char*>(object) + offset; }
  const void* member(const BaseObject* object) const { return reinterpret_cast<const char*>(object) + offset; }

  // The value functions applied to the member of an object.
  string toBytes(const BaseObject* object) const;
  void fromBytes(BaseObject* object, const string& bytes) const;
  void copy(BaseObject* dst, const BaseObject* src) const { copyFn(member(dst), member(src)); }
  bool equal(const BaseObject* a, const BaseObject* b) const { return equalFn(member(a), member(b)); }
  // The convertor's text of the member (empty without a convertor).
  string toString(const BaseObject* object) const;
  bool hasFlag(uint32_t mask) const { return (flags & mask) != 0; }

  // "ObjectProperty(%s.%s type:%u off:%u size:%u): "
  string logPrefix() const;

  ObjectInterface* owner;  // not counted
  uint32_t kind;
  string name;
  uint32_t offset;
  uint32_t size;
  uint32_t flags;
  ToBytesFn toBytesFn;
  FromBytesFn fromBytesFn;
  CopyFn copyFn;
  EqualFn equalFn;
  Ptr<IConvertor> convertor;
  Ptr<IZibField> binding;
};

class ObjectInterface {
public:
  typedef BaseObject* (*Factory)();
  typedef list<Ptr<ObjectProperty>> Properties;

  // Without a factory: an empty interface that a run-time builder fills (nothing else is
  // set). Otherwise the prototype is made, the parent's properties are shared in its order
  // and, when the name is not empty, the type is registered under its name and its name
  // without blanks; a name registered already stops the process (assertion).
  ObjectInterface(Factory factory, ObjectInterface* parent, uint32_t typeId, const char* name);
  ~ObjectInterface();
  ObjectInterface(const ObjectInterface&) = delete;
  ObjectInterface& operator=(const ObjectInterface&) = delete;

  // Appends a field: the kind's size, value functions and default convertor (a given
  // convertor replaces it; a null binding becomes a LocalField). A kind outside the table
  // stops the process (assertion).
  ObjectProperty* add(const char* name, uint32_t offset, IZibField* binding, uint32_t kind, IConvertor* convertor,
                      uint32_t flags);
  // Typed adds: the binding for the key and the kind (KIND_DEFAULT: the binding's own).
  ObjectProperty* addBool(const char* name, uint32_t offset, uint32_t key, uint32_t kind, IConvertor* c, uint32_t flags);
  ObjectProperty* addU32(const char* name, uint32_t offset, uint32_t key, uint32_t kind, IConvertor* c, uint32_t flags);
  ObjectProperty* addId(const char* name, uint32_t offset, uint32_t key, uint32_t kind, IConvertor* c, uint32_t flags);
  ObjectProperty* addU64(const char* name, uint32_t offset, uint32_t key, uint32_t kind, IConvertor* c, uint32_t flags);
  // A 32-bit member sent as a 64-bit message value (low 32 bits read).
  ObjectProperty* addU64As32(const char* name, uint32_t offset, uint32_t key, uint32_t kind, IConvertor* c,
                             uint32_t flags);
  ObjectProperty* addString(const char* name, uint32_t offset, uint32_t key, uint32_t kind, IConvertor* c,
                            uint32_t flags);
  ObjectProperty* addRaw(const char* name, uint32_t offset, uint32_t key, uint32_t kind, IConvertor* c, uint32_t flags);
  ObjectProperty* addU32List(const char* name, uint32_t offset, uint32_t key, uint32_t kind, IConvertor* c,
                             uint32_t flags);
  ObjectProperty* addStringList(const char* name, uint32_t offset, uint32_t key, uint32_t kind, IConvertor* c,
                                uint32_t flags);
  ObjectProperty* addIp(const char* name, uint32_t offset, uint32_t key, uint32_t kind, IConvertor* c, uint32_t flags);
  ObjectProperty* addIpList(const char* name, uint32_t offset, uint32_t key, uint32_t kind, IConvertor* c,
                            uint32_t flags);

  // Writes the fields whose flags share a bit with the mask; with MASK_CHANGED only
  // "sys-id" and the fields that differ from the shadow (which then follows them).
  void putFields(BaseObject* object, nv::message& msg, uint32_t mask);
  // Reads the fields whose flags share a bit with the mask; absent keys leave members as
  // they are.
  void getFields(BaseObject* object, const nv::message& msg, uint32_t mask);
  // The fields whose text differs from the prototype's, one per line, indented by the
  // dump level of BaseGlobals.
  void dumpDiff(BaseObject* object, ostream& out);
  // Drops the prototype and takes the name (the registry is not touched).
  void rename(const string& newName);
  // "ObjectInterface(%s): "
  string logPrefix() const;
  // fromBytes of every field selected by the mask whose name is a key of the map.
  void forEachStringField(BaseObject* object, const map<string, string>& values, uint32_t mask);
  // The XML record of an object: its element with one child per user field whose text
  // differs from the prototype's; and the reading of such a record into an object (bad
  // texts are logged and skipped). Defined with the XML export (model/xml.h).
  void writeXml(BaseObject* object, ostream& out);
  void readXml(BaseObject* object, const StringMap& record);

  // The field of that name, or null.
  ObjectProperty* findProperty(strview fieldName) const;
  // The registered interface of a type name or of a name without blanks, or null.
  static ObjectInterface* byName(strview typeName);
  static ObjectInterface* byStrippedName(strview strippedName);

  Ptr<BaseObject> prototype;
  Factory factory;
  string name;
  string strippedName;
  Properties properties;
  uint32_t typeId;

  // The global that names this interface (cleared when the interface goes away).
  ObjectInterface** slot;
};

// Deletes every registered interface and every interface made through a type getter,
// clearing their globals (installed as BaseGlobals::typeRegistryCleanup).
void deleteObjectInterfaces();
