// Object interfaces and fields: the kind table with its byte forms, registration, the
// generic message reading and writing, the field dump and the registry's tear-down.
#include "model/objectinterface.h"
#include "base/diag.h"
#include "base/format.h"
#include "base/globals.h"
#include "base/ostream.h"
#include "message/address.h"
#include "message/message.h"
#include "model/baseobject.h"
#include "model/convertor.h"
#include "model/objecttype.h"
#include "model/zibfield.h"
#include <cstring>

// Describes the fields of objects and moves their values between members, byte strings, messages
// and text. A field's kind number selects a row of the KINDS table, and the functions in that row
// work on the member through an untyped pointer, so member type and kind must agree. An interface
// holds an ordered list of fields, partly shared with its parent, and the add methods append to
// it. putFields and getFields run each chosen field's binding over that list. Named interfaces are
// entered in two maps of the global base, which must exist first, and cleanupRegistry later
// empties the maps and deletes the interfaces.
static_assert(sizeof(string) == 8, "a string member is one pointer");
// The size column of KINDS repeats these figures: 16 for the vector kinds and 8 for a string. They
// hold where a pointer takes 8 bytes; a build with other sizes stops here instead of running with
// a wrong table.
static_assert(sizeof(vector<uint32_t>) == 16, "a vector member is two pointers");
static_assert(sizeof(IPv6Address) == 16, "an IPv6 member is 16 bytes");
static_assert(sizeof(Ipv4Range) == 8, "a range member is two u32");
static_assert(sizeof(Ptr<BaseObject>) == sizeof(void*), "a counted pointer is one pointer");

// ---- byte forms --------------------------------------------------------------------------

namespace {

// Writes the low n bytes of v, lowest first, whatever the byte order of the machine: 0x01020304
// with n = 4 appends 04 03 02 01. It appends, so callers clear the output first.
void putLE(string& out, uint64_t v, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) out.push_back((char)(uint8_t)(v >> (8 * i)));
}
uint64_t getLE(const char* p, uint32_t n) {
  uint64_t v = 0;
  // The cast to uint8_t keeps a byte of 0x80 or more from sign-extending over the higher bytes,
  // and the widening to 64 bits must come before the shift, since i reaches 7 and the shift 56.
  for (uint32_t i = 0; i < n; ++i) v |= (uint64_t)(uint8_t)p[i] << (8 * i);
  return v;
}

// 1000
void boolToBytes(string& out, const void* m) {
  // The member is read as a raw byte, so any non-zero value is written as 1.
  out.clear();
  out.push_back(*static_cast<const uint8_t*>(m) ? 1 : 0);
}
void boolFromBytes(void* m, const string& b) {
  // Input of another length, the empty string included, leaves the member unchanged. The other
  // fixed-size readers follow the same rule.
  if (b.length() == 1) *static_cast<bool*>(m) = b[0] != 0;
}
void boolCopy(void* d, const void* s) { *static_cast<bool*>(d) = *static_cast<const bool*>(s); }
bool boolEqual(const void* a, const void* b) { return *static_cast<const uint8_t*>(a) == *static_cast<const uint8_t*>(b); }

// 1001, 1009, 1010, 1011, 1013
void u32ToBytes(string& out, const void* m) {
  out.clear();
  putLE(out, *static_cast<const uint32_t*>(m), 4);
}
void u32FromBytes(void* m, const string& b) {
  // Exactly 4 bytes are required: 05 01 00 00 gives 261, while 3 or 5 bytes change nothing.
  if (b.length() == 4) *static_cast<uint32_t*>(m) = (uint32_t)getLE(b.data(), 4);
}
void u32Copy(void* d, const void* s) { *static_cast<uint32_t*>(d) = *static_cast<const uint32_t*>(s); }
bool u32Equal(const void* a, const void* b) { return *static_cast<const uint32_t*>(a) == *static_cast<const uint32_t*>(b); }

// 1003
void u64ToBytes(string& out, const void* m) {
  out.clear();
  putLE(out, *static_cast<const uint64_t*>(m), 8);
}
void u64FromBytes(void* m, const string& b) {
  if (b.length() == 8) *static_cast<uint64_t*>(m) = getLE(b.data(), 8);
}
void u64Copy(void* d, const void* s) { *static_cast<uint64_t*>(d) = *static_cast<const uint64_t*>(s); }
bool u64Equal(const void* a, const void* b) { return *static_cast<const uint64_t*>(a) == *static_cast<const uint64_t*>(b); }

// 1004
void stringToBytes(string& out, const void* m) { out = *static_cast<const string*>(m); }
void stringFromBytes(void* m, const string& b) { *static_cast<string*>(m) = b; }
void stringCopy(void* d, const void* s) { *static_cast<string*>(d) = *static_cast<const string*>(s); }
bool stringEqual(const void* a, const void* b) { return *static_cast<const string*>(a) == *static_cast<const string*>(b); }

// 1005
void bytesToBytes(string& out, const void* m) {
  const vector<uint8_t>& v = *static_cast<const vector<uint8_t>*>(m);
  out.assign(reinterpret_cast<const char*>(v.data()), v.size());
}
void bytesFromBytes(void* m, const string& b) {
  vector<uint8_t>& v = *static_cast<vector<uint8_t>*>(m);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(b.data());
  // Replaces the whole content, so an empty string empties the member. There is no length to check
  // here, unlike the number kinds.
  v.assign(p, p + b.length());
}
void bytesCopy(void* d, const void* s) { *static_cast<vector<uint8_t>*>(d) = *static_cast<const vector<uint8_t>*>(s); }
bool bytesEqual(const void* a, const void* b) {
  return *static_cast<const vector<uint8_t>*>(a) == *static_cast<const vector<uint8_t>*>(b);
}

// 1006, 1015
void u32ListToBytes(string& out, const void* m) {
  out.clear();
  // Elements follow each other without a count: {1, 256} becomes 01 00 00 00 00 01 00 00. The
  // reader derives the count from the length.
  for (uint32_t v : *static_cast<const vector<uint32_t>*>(m)) putLE(out, v, 4);
}
void u32ListFromBytes(void* m, const string& b) {
  vector<uint32_t>& v = *static_cast<vector<uint32_t>*>(m);
  v.clear();
  // Only whole groups of 4 are read and a remainder is dropped: 10 bytes give two numbers. The old
  // list is already cleared, so fewer than 4 bytes leave it empty.
  for (uint32_t i = 0; i + 4 <= b.length(); i += 4) v.push_back((uint32_t)getLE(b.data() + i, 4));
}
void u32ListCopy(void* d, const void* s) { *static_cast<vector<uint32_t>*>(d) = *static_cast<const vector<uint32_t>*>(s); }
bool u32ListEqual(const void* a, const void* b) {
  return *static_cast<const vector<uint32_t>*>(a) == *static_cast<const vector<uint32_t>*>(b);
}

// 1007
void u64ListToBytes(string& out, const void* m) {
  out.clear();
  for (uint64_t v : *static_cast<const vector<uint64_t>*>(m)) putLE(out, v, 8);
}
void u64ListFromBytes(void* m, const string& b) {
  vector<uint64_t>& v = *static_cast<vector<uint64_t>*>(m);
  v.clear();
  // Works like the 32-bit list with a step of 8: 20 bytes give two numbers and the last 4 are
  // ignored.
  for (uint32_t i = 0; i + 8 <= b.length(); i += 8) v.push_back(getLE(b.data() + i, 8));
}
void u64ListCopy(void* d, const void* s) { *static_cast<vector<uint64_t>*>(d) = *static_cast<const vector<uint64_t>*>(s); }
bool u64ListEqual(const void* a, const void* b) {
  return *static_cast<const vector<uint64_t>*>(a) == *static_cast<const vector<uint64_t>*>(b);
}

// 1008: per element a u32 little-endian length and the bytes. A record is read whenever
// at least 4 bytes remain; a length that runs past the end fails the whole read and leaves
// the member as it was.
void stringListToBytes(string& out, const void* m) {
  out.clear();
  for (const string& s : *static_cast<const vector<string>*>(m)) {
    putLE(out, s.length(), 4);
    out.append(s);
  }
}
void stringListFromBytes(void* m, const string& b) {
  // Strings are collected in a local list and swapped in only at the end, which is what lets a bad
  // length return without touching the member.
  vector<string> read;
  uint32_t pos = 0;
  // pos never passes the length, because n is checked before it is added, so this unsigned
  // subtraction cannot wrap. One to three bytes left at the end stop the loop and are ignored.
  while (b.length() - pos >= 4) {
    uint32_t n = (uint32_t)getLE(b.data() + pos, 4);
    pos += 4;
    // Compares with the bytes left rather than testing pos + n, which could wrap for a huge n.
    // With 02 00 00 00 61 62, n is 2 and 2 bytes remain, so "ab" is read; with only 61 left the
    // read fails.
    if (n > b.length() - pos) return;
    read.push_back(string(b.data() + pos, n));
    pos += n;
  }
  static_cast<vector<string>*>(m)->swap(read);
}
void stringListCopy(void* d, const void* s) { *static_cast<vector<string>*>(d) = *static_cast<const vector<string>*>(s); }
bool stringListEqual(const void* a, const void* b) {
  return *static_cast<const vector<string>*>(a) == *static_cast<const vector<string>*>(b);
}

// 1012, 1016, 1017: no value of their own.
void noBytes(string& out, const void*) { out.clear(); }
void noFromBytes(void*, const string&) {}
void noCopy(void*, const void*) {}
// Reports a difference even for a member compared with itself, so the equality test in putFields
// never skips a field of these kinds as unchanged.
bool neverEqual(const void*, const void*) { return false; }

// 1014: {first, last}; read from exactly 8 bytes, written as nothing.
void rangeFromBytes(void* m, const string& b) {
  // The first four bytes are the start and the next four the end: 01 00 00 00 05 00 00 00 gives
  // first 1 and last 5.
  if (b.length() != 8) return;
  Ipv4Range& r = *static_cast<Ipv4Range*>(m);
  r.first = (uint32_t)getLE(b.data(), 4);
  r.last = (uint32_t)getLE(b.data() + 4, 4);
}
void rangeCopy(void* d, const void* s) { *static_cast<Ipv4Range*>(d) = *static_cast<const Ipv4Range*>(s); }
bool rangeEqual(const void* a, const void* b) {
  const Ipv4Range& x = *static_cast<const Ipv4Range*>(a);
  const Ipv4Range& y = *static_cast<const Ipv4Range*>(b);
  return x.first == y.first && x.last == y.last;
}

// 1018
void addr6Copy(void* d, const void* s) { memcpy(d, s, 16); }
bool addr6Equal(const void* a, const void* b) { return memcmp(a, b, 16) == 0; }

// Rows are found by position, kind minus KIND_FIRST, so they must stay in the order of the kind
// numbers. An unused number keeps its place with a null row, as 1002 does; removing that row would
// shift every later kind onto the wrong functions.
const KindInfo KINDS[] = {
    {1, boolToBytes, boolFromBytes, boolCopy, boolEqual},                     // 1000
    {4, u32ToBytes, u32FromBytes, u32Copy, u32Equal},                         // 1001
    {0, nullptr, nullptr, nullptr, nullptr},                                  // 1002 (none)
    {8, u64ToBytes, u64FromBytes, u64Copy, u64Equal},                         // 1003
    {8, stringToBytes, stringFromBytes, stringCopy, stringEqual},             // 1004
    {16, bytesToBytes, bytesFromBytes, bytesCopy, bytesEqual},                // 1005
    {16, u32ListToBytes, u32ListFromBytes, u32ListCopy, u32ListEqual},        // 1006
    {16, u64ListToBytes, u64ListFromBytes, u64ListCopy, u64ListEqual},        // 1007
    {16, stringListToBytes, stringListFromBytes, stringListCopy, stringListEqual},  // 1008
    {4, u32ToBytes, u32FromBytes, u32Copy, u32Equal},                         // 1009
    {4, u32ToBytes, u32FromBytes, u32Copy, u32Equal},                         // 1010
    {4, u32ToBytes, u32FromBytes, u32Copy, u32Equal},                         // 1011
    {0, noBytes, noFromBytes, noCopy, neverEqual},                            // 1012
    {4, u32ToBytes, u32FromBytes, u32Copy, u32Equal},                         // 1013
    {8, noBytes, rangeFromBytes, rangeCopy, rangeEqual},                      // 1014
    {16, u32ListToBytes, u32ListFromBytes, u32ListCopy, u32ListEqual},        // 1015
    {0, noBytes, noFromBytes, noCopy, neverEqual},                            // 1016
    {0, noBytes, noFromBytes, noCopy, neverEqual},                            // 1017
    {16, noBytes, noFromBytes, addr6Copy, addr6Equal},                        // 1018
};

// Interfaces made by the type getters, in the order they were made.
vector<ObjectInterface*>& madeInterfaces() {
  // Being local to the function, the list is built at the first call, so it is ready for whichever
  // caller comes first.
  static vector<ObjectInterface*> made;
  return made;
}

void cleanupRegistry(BaseGlobals& globals) {
  // Gathers each interface once before deleting. The maps are searched as well because an
  // interface built directly, not through makeTypeInterface, is found only there, and most named
  // ones appear in both maps.
  vector<ObjectInterface*> all;
  vector<ObjectInterface*>& made = madeInterfaces();
  for (ObjectInterface* i : made) all.push_back(i);
  for (auto& e : globals.typeToIface)
    if (!all.contains(e.value)) all.push_back(e.value);
  for (auto& e : globals.strippedTypeToIface)
    if (!all.contains(e.value)) all.push_back(e.value);
  // The list and maps are emptied before the deletes, since each destructor also removes itself
  // from them. With them already empty those removals have nothing left to do.
  made.clear();
  globals.typeToIface.clear();
  globals.strippedTypeToIface.clear();
  // Deletes from the back: with A and B made by getters and C found only in a map, the order is C,
  // B, A. Counting from size down to 1 avoids an unsigned index going below zero.
  for (uint32_t n = all.size(); n > 0; --n) delete all[n - 1];
}

// Hands the tear-down to BaseGlobals as a function pointer. Setting it again stores the same
// value, so callers need not check whether it is already set.
void installCleanup() { BaseGlobals::typeRegistryCleanup = &cleanupRegistry; }

}  // namespace

const KindInfo* kindInfo(uint32_t kind) {
  // The range test must come before the table access. A null result means either a number outside
  // the table or a null row, which is recognised by its missing copy function.
  if (kind < KIND_FIRST || kind > KIND_LAST) return nullptr;
  const KindInfo* k = &KINDS[kind - KIND_FIRST];
  return k->copy ? k : nullptr;
}

void deleteObjectInterfaces() {
  if (base) cleanupRegistry(*base);
}

// ---- ObjectProperty ------------------------------------------------------------------------

ObjectProperty::ObjectProperty(ObjectInterface* owner, uint32_t kind, const char* name, uint32_t offset, uint32_t flags)
    : owner(owner), kind(kind), name(name ? name : ""), offset(offset), size(0), flags(flags), toBytesFn(noBytes),
      fromBytesFn(noFromBytes), copyFn(noCopy), equalFn(neverEqual) {
  // The initialisers have already set the do-nothing functions, so with an unknown kind the
  // function pointers are still callable and the size stays 0.
  if (const KindInfo* k = kindInfo(kind)) {
    size = k->size;
    toBytesFn = k->toBytes;
    fromBytesFn = k->fromBytes;
    copyFn = k->copy;
    equalFn = k->equal;
  }
}

ObjectProperty::~ObjectProperty() {}

// The result is empty for kinds whose table row has noBytes, such as the range and the IPv6
// address, even though their members hold a value.
string ObjectProperty::toBytes(const BaseObject* object) const {
  string out;
  toBytesFn(out, member(object));
  return out;
}

void ObjectProperty::fromBytes(BaseObject* object, const string& bytes) const { fromBytesFn(member(object), bytes); }

string ObjectProperty::toString(const BaseObject* object) const {
  string out;
  // Without a convertor the text is empty, which is indistinguishable from a convertor that yields
  // an empty text.
  if (convertor) convertor->toString(out, member(object));
  return out;
}

string ObjectProperty::logPrefix() const {
  return formatString("ObjectProperty(%s.%s type:%u off:%u size:%u): ", owner ? owner->name.c_str() : "", name.c_str(),
                      kind, offset, size);
}

// ---- ObjectInterface -----------------------------------------------------------------------

ObjectInterface::ObjectInterface(Factory factory, ObjectInterface* parent, uint32_t typeId, const char* typeName)
    : factory(factory), typeId(typeId), slot(nullptr) {
  // Without a factory the interface stays unnamed and unregistered, has no prototype and takes no
  // fields from its parent; putFields also cannot build a shadow for it.
  if (!factory) return;
  prototype = factory();
  name = typeName ? typeName : "";
  strippedName = stripBlanks(name);
  // The parent's property objects are shared, not cloned, and keep the parent as owner. Only
  // fields the parent has at this moment are taken, so the parent must be filled before a child is
  // made. They come first in the list, which decides the field putFields sends unconditionally.
  if (parent && parent != this)
    for (const Ptr<ObjectProperty>& p : parent->properties) properties.push_back(p);
  if (!name.empty()) {
    ZELK_ASSERT(base);
    const string& type = name;
    const string& xtype = strippedName;
    ZELK_ASSERT(!base->typeToIface.count(type));
    // Two different names that strip to the same text would collide in this map, so the stripped
    // form must be unique as well as the name itself.
    ZELK_ASSERT(!base->strippedTypeToIface.count(xtype));
    base->typeToIface[type] = this;
    base->strippedTypeToIface[xtype] = this;
    installCleanup();
  }
}

ObjectInterface::~ObjectInterface() {
  // Resets the global pointer that makeTypeInterface filled, so it does not dangle. The comparison
  // leaves it alone if it has since been pointed at another interface.
  if (slot && *slot == this) *slot = nullptr;
  if (base) {
    // Searches by value and not by name, because rename can have changed the name since the entry
    // was made. erase returns the next position, so the loop advances only when nothing was
    // erased.
    for (auto it = base->typeToIface.begin(); it != base->typeToIface.end();)
      it = it->value == this ? base->typeToIface.erase(it) : ++it;
    for (auto it = base->strippedTypeToIface.begin(); it != base->strippedTypeToIface.end();)
      it = it->value == this ? base->strippedTypeToIface.erase(it) : ++it;
  }
  madeInterfaces().removeAll(this);
}

ObjectProperty* ObjectInterface::add(const char* fieldName, uint32_t offset, IZibField* binding, uint32_t kind,
                                     IConvertor* convertor, uint32_t flags) {
  // Bindings and convertors can arrive freshly made, with nobody counting them yet. These counted
  // pointers hold them for the length of the call, whichever way it ends.
  Ptr<IZibField> holdBinding(binding);
  Ptr<IConvertor> holdConvertor(convertor);
  if (!kindInfo(kind)) assertFailed("0", __PRETTY_FUNCTION__, __FILE__, __LINE__);
  Ptr<ObjectProperty> p(new ObjectProperty(this, kind, fieldName, offset, flags));
  // A convertor given by the caller wins; otherwise the kind decides how the member is shown.
  p->convertor = convertor ? convertor : defaultConvertorFor(kind);
  // A missing binding becomes a LocalField, so putFields and getFields can call the binding
  // without a null check, and putFields can recognise a field with no wire form. The cast gives
  // both branches of the conditional one type.
  p->binding = binding ? binding : static_cast<IZibField*>(new LocalField);
  properties.push_back(p);
  // The property list keeps the object alive; the returned pointer is for further set-up and must
  // not be deleted by the caller.
  return p;
}

// Lets the add methods below take a kind that differs from their usual one while keeping their
// binding. addU32 with KIND_DEFAULT gives KIND_U32; with KIND_ID it gives an id that still travels
// through a U32Field.
static uint32_t kindOr(uint32_t kind, uint32_t defaultKind) { return kind == KIND_DEFAULT ? defaultKind : kind; }

// Like the add methods after it, this joins a message binding for the key with a default kind and
// leaves the rest to add. The member at the offset must have the type of the final kind, because
// nothing checks it.
ObjectProperty* ObjectInterface::addBool(const char* n, uint32_t off, uint32_t key, uint32_t kind, IConvertor* c,
                                         uint32_t flags) {
  return add(n, off, new BoolField(key), kindOr(kind, KIND_BOOL), c, flags);
}
ObjectProperty* ObjectInterface::addU32(const char* n, uint32_t off, uint32_t key, uint32_t kind, IConvertor* c,
                                        uint32_t flags) {
  return add(n, off, new U32Field(key), kindOr(kind, KIND_U32), c, flags);
}
// Uses the same binding as addU32; only the default kind differs, and with it the convertor chosen
// when none is given.
ObjectProperty* ObjectInterface::addId(const char* n, uint32_t off, uint32_t key, uint32_t kind, IConvertor* c,
                                       uint32_t flags) {
  return add(n, off, new U32Field(key), kindOr(kind, KIND_ID), c, flags);
}
ObjectProperty* ObjectInterface::addU64(const char* n, uint32_t off, uint32_t key, uint32_t kind, IConvertor* c,
                                        uint32_t flags) {
  return add(n, off, new U64Field(key), kindOr(kind, KIND_U64), c, flags);
}
// The default kind is the 32-bit one, so the member behind the offset is a u32 although the
// binding is a 64-bit variant. Declaring a u64 member here would leave its other half unhandled by
// the kind's functions.
ObjectProperty* ObjectInterface::addU64As32(const char* n, uint32_t off, uint32_t key, uint32_t kind, IConvertor* c,
                                            uint32_t flags) {
  return add(n, off, new U64As32Field(key), kindOr(kind, KIND_U32), c, flags);
}
ObjectProperty* ObjectInterface::addString(const char* n, uint32_t off, uint32_t key, uint32_t kind, IConvertor* c,
                                           uint32_t flags) {
  return add(n, off, new StringField(key), kindOr(kind, KIND_STRING), c, flags);
}
ObjectProperty* ObjectInterface::addRaw(const char* n, uint32_t off, uint32_t key, uint32_t kind, IConvertor* c,
                                        uint32_t flags) {
  return add(n, off, new RawField(key), kindOr(kind, KIND_BYTES), c, flags);
}
ObjectProperty* ObjectInterface::addU32List(const char* n, uint32_t off, uint32_t key, uint32_t kind, IConvertor* c,
                                            uint32_t flags) {
  return add(n, off, new U32ListField(key), kindOr(kind, KIND_U32_LIST), c, flags);
}
ObjectProperty* ObjectInterface::addStringList(const char* n, uint32_t off, uint32_t key, uint32_t kind, IConvertor* c,
                                               uint32_t flags) {
  return add(n, off, new StringListField(key), kindOr(kind, KIND_STRING_LIST), c, flags);
}
ObjectProperty* ObjectInterface::addIp(const char* n, uint32_t off, uint32_t key, uint32_t kind, IConvertor* c,
                                       uint32_t flags) {
  return add(n, off, new IpField(key), kindOr(kind, KIND_IP), c, flags);
}
ObjectProperty* ObjectInterface::addIpList(const char* n, uint32_t off, uint32_t key, uint32_t kind, IConvertor* c,
                                           uint32_t flags) {
  return add(n, off, new IpListField(key), kindOr(kind, KIND_IP_LIST), c, flags);
}

void ObjectInterface::putFields(BaseObject* object, nv::message& msg, uint32_t mask) {
  // Plain mode: each field sharing a flag bit with the mask is sent whatever its value, and no
  // shadow is read or written. An interface without a factory ends up here even when only changes
  // are asked for.
  if (!(mask & MASK_CHANGED) || !factory) {
    for (const Ptr<ObjectProperty>& p : properties)
      if (p->flags & mask) p->binding->put(msg, p->member(object));
    return;
  }
  // The shadow remembers the values last sent in changes-only mode. A new one comes from the
  // factory, so on the first call a field that still has its freshly built value counts as
  // unchanged and is left out.
  BaseObject* shadow = object->getShadow();
  if (!shadow) {
    shadow = factory();
    object->setShadow(shadow);
  }
  bool first = true;
  for (const Ptr<ObjectProperty>& p : properties) {
    // The first property goes into every changes-only message, whatever its flags or value, and
    // skips the shadow. The order in which fields are added therefore matters.
    if (first) {
      first = false;
      p->binding->put(msg, p->member(object));
      continue;
    }
    if (!(p->flags & mask)) continue;
    // A field without a wire form of its own (a whole range, sent as its two halves) must
    // leave the shadow alone: marking it sent would make its halves look unchanged, and
    // they would never go.
    if (dynamic_cast<LocalField*>(p->binding.get())) continue;
    if (p->equalFn(p->member(shadow), p->member(object))) continue;
    // Recording the value marks it as sent. If the shadow holds 5 and the object 7, then 7 is
    // copied and put, and the next call skips the field until it changes again.
    p->copyFn(p->member(shadow), p->member(object));
    p->binding->put(msg, p->member(object));
  }
}

void ObjectInterface::getFields(BaseObject* object, const nv::message& msg, uint32_t mask) {
  // A message that never held a field (readRecordFields asks with one) has nothing to read.
  static const nv::message none;
  if (msg.body() == none.body()) return;
  // Only the object is written, not its shadow, so a received value that differs from the shadow
  // still counts as a change in a later changes-only putFields.
  for (const Ptr<ObjectProperty>& p : properties)
    if (p->flags & mask) p->binding->get(msg, p->member(object));
}

static void writeIndent(ostream& out) {
  for (int32_t i = 0; base && i < base->traceDepth; ++i) out.put(' ');
}

// Prints the name, then one indented line for each field whose text differs from that of the
// prototype. At depth 0 a single changed field gives "Name:" and then "  field=5", with no line
// end after the last one. Every increase of traceDepth must be undone, because the depth is shared
// through base.
void ObjectInterface::dumpDiff(BaseObject* object, ostream& out) {
  writeIndent(out);
  out << name << ":";
  if (base) base->traceDepth += 2;
  for (const Ptr<ObjectProperty>& p : properties) {
    if (!p->convertor) continue;
    // Without a prototype, as after rename, the comparison is with an empty text, so each field
    // with a non-empty text is printed.
    string before = prototype ? p->toString(prototype) : string();
    string now = p->toString(object);
    if (before == now) continue;
    out << "\n";
    writeIndent(out);
    if (base) base->traceDepth += 2;
    string text;
    // The text is made again under the deeper indent, since now was made two levels shallower.
    // This matters for a convertor whose output depends on traceDepth.
    p->convertor->toString(text, p->member(object));
    out << p->name << "=" << text;
    if (base) base->traceDepth -= 2;
  }
  if (base) base->traceDepth -= 2;
}

void ObjectInterface::rename(const string& newName) {
  // Dropping the prototype changes what dumpDiff compares with. The lookup maps are not rekeyed.
  prototype = nullptr;
  name = newName;
  strippedName = stripBlanks(name);
}

string ObjectInterface::logPrefix() const { return formatString("ObjectInterface(%s): ", name.c_str()); }

// Values are the byte forms that fromBytes reads, keyed by field name, not display texts. Fields
// without an entry keep their value, and entries matching no chosen field are ignored.
void ObjectInterface::forEachStringField(BaseObject* object, const map<string, string>& values, uint32_t mask) {
  for (const Ptr<ObjectProperty>& p : properties) {
    if (!(p->flags & mask)) continue;
    auto it = values.find(p->name);
    if (it != values.end()) p->fromBytes(object, it->value);
  }
}

ObjectProperty* ObjectInterface::findProperty(strview fieldName) const {
  // The first match wins, so a field taken from the parent is found before one of the same name
  // added later.
  for (const Ptr<ObjectProperty>& p : properties)
    if (strview(p->name) == fieldName) return p;
  return nullptr;
}

ObjectInterface* ObjectInterface::byName(strview typeName) {
  if (!base) return nullptr;
  // The map yields a pointer to its stored value, or null for an unknown name, hence the second
  // step.
  ObjectInterface** i = base->typeToIface.get(typeName);
  return i ? *i : nullptr;
}

ObjectInterface* ObjectInterface::byStrippedName(strview strippedName) {
  if (!base) return nullptr;
  ObjectInterface** i = base->strippedTypeToIface.get(strippedName);
  return i ? *i : nullptr;
}

ObjectInterface* makeTypeInterface(ObjectInterface** global, ObjectInterface::Factory factory, ObjectInterface* parent,
                                   uint32_t typeId, const char* name) {
  ObjectInterface* i = new ObjectInterface(factory, parent, typeId, name);
  // Tells the destructor which global to reset. The global must not be null, as it is written
  // right after this.
  i->slot = global;
  *global = i;
  // This list also covers interfaces without a name, which the two maps do not hold; without it
  // cleanupRegistry would miss them.
  madeInterfaces().push_back(i);
  // The constructor installs the hook only for named interfaces, so it is set here for the others.
  installCleanup();
  return i;
}

void registerCoreObjectTypes() {
  // The getters are called for their effect and their results are dropped.
  BaseObject::typeInterface();
  OrderedObject::typeInterface();
  ObjectList::typeInterface();
}
