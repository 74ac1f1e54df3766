// Model classes of the tests, declared from field tables like the real types.
#pragma once
#include "message/address.h"
#include "model/convertor.h"
#include "model/objecttype.h"

// Two tags of the test's own: a u64 list without a message binding, and an opaque field.
#define ZELK_FIELD_DECL_U64List(m, d) vector<uint64_t> m = d;
// The parameters follow the common shape of a table row, but key and kind are ignored: the kind is
// always KIND_U64_LIST, whatever the row says. The null passed to add is the message binding.
template <class M>
ObjectProperty* zelkField_U64List(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                                  IConvertor* c, uint32_t flags) {
  // Without a binding there is no key to ask for, so code that goes through binding has to check
  // it first.
  return i->add(n, off, nullptr, KIND_U64_LIST, c, flags);
}
// The member is an ordinary uint32_t; only the kind reported for it is opaque. A generic reader
// therefore has to go by the kind and can't expect to know the layout.
#define ZELK_FIELD_DECL_Opaque(m, d) uint32_t m = d;
template <class M>
ObjectProperty* zelkField_Opaque(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                                 IConvertor* c, uint32_t flags) {
  // As with the u64 list, the row's key and kind are dropped and no binding is given.
  return i->add(n, off, nullptr, KIND_OPAQUE, c, flags);
}

// A type with a field of every kind. Keys in block 900 of namespace 0x10.
#define KITCHEN_SINK_FIELDS(F)                                                                              \
  F(Bool, "flag", flag, 0x1DBBA0, KIND_DEFAULT, nullptr, FIELD_USER, false)                                  \
  F(U32, "count", count, 0x1DBBA1, KIND_DEFAULT, nullptr, FIELD_USER, 0)                                     \
  F(U64, "bytes", bytes, 0x1DBBA2, KIND_DEFAULT, nullptr, FIELD_USER, 0)                                     \
  F(String, "label", label, 0x1DBBA3, KIND_DEFAULT, nullptr, FIELD_USER, "")                                 \
  F(Raw, "blob", blob, 0x1DBBA4, KIND_DEFAULT, nullptr, FIELD_USER, {})                                      \
  F(U32List, "ids", ids, 0x1DBBA5, KIND_DEFAULT, nullptr, FIELD_USER, {})                                    \
  F(U64List, "counters", counters, 0, KIND_DEFAULT, nullptr, FIELD_USER, {})                                 \
  F(StringList, "words", words, 0x1DBBA7, KIND_DEFAULT, nullptr, FIELD_USER, {})                             \
  F(Id, "ownerID", ownerId, 0x1DBBA8, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF)                         \
  F(U32, "color", color, 0x1DBBA9, KIND_COLOR, nullptr, FIELD_USER, 0x0000FF)                                \
  F(U32, "created", created, 0x1DBBAA, KIND_DATE, nullptr, FIELD_USER, 0)                                    \
  F(Opaque, "data", opaque, 0, KIND_OPAQUE, nullptr, FIELD_USER, 0)                                          \
  F(Ip, "address", address, 0x1DBBAC, KIND_DEFAULT, nullptr, FIELD_USER, 0)                                  \
  F(Range, "range", range, 0, KIND_DEFAULT, nullptr, FIELD_USER, {})                                         \
  F(IpHalf, "range.first", range.first, 0x1DBBAD, KIND_DEFAULT, nullptr, FIELD_USER, 0)                      \
  F(IpHalf, "range.second", range.last, 0x1DBBAE, KIND_DEFAULT, nullptr, FIELD_USER, 0)                      \
  F(IpList, "addresses", addresses, 0x1DBBAF, KIND_DEFAULT, nullptr, FIELD_USER, {})                         \
  F(ObjectRef, "parent", parent, 0, KIND_DEFAULT, nullptr, FIELD_USER, nullptr)                              \
  F(ObjectRefs, "children", children, 0, KIND_DEFAULT, nullptr, FIELD_USER, {})                              \
  F(Ip6, "address6", address6, 0x1DBBB0, KIND_DEFAULT, nullptr, FIELD_USER, IPv6Address())                   \
  F(U64As32, "limit", limit, 0x1DBBB1, KIND_DEFAULT, nullptr, FIELD_USER, 0)                                 \
  F(U32, "status", status, 0x1DBBB2, KIND_DEFAULT, nullptr, FIELD_STATUS, 0)                                 \
  F(String, "scratch", scratch, 0x1DBBB3, KIND_DEFAULT, nullptr, FIELD_INTERNAL, "")

// A row gives tag, property name, member, key, kind, convertor, flags and default. The keys count
// up from 0x1DBBA0 = 0x100000 + 900000 by position, and places 6 and 11 stay free because
// "counters" and "data" have no binding. The range itself has key 0 and is carried by its two
// halves; their rows name parts of the member range, so their tag can't declare a member of its
// own. The last two rows have status and internal flags, which lets a test tell the field masks
// apart.
class KitchenSink : public BaseObject {
  ZELK_OBJECT_CLASS(KitchenSink)
  KITCHEN_SINK_FIELDS(ZELK_DECLARE_FIELD)
};

// A small type for collections: a u32 "group", a u32 list "tags" and a string "note".
#define ITEM_FIELDS(F)                                                             \
  F(U32, "group", group, 0x1DBF88, KIND_DEFAULT, nullptr, FIELD_USER, 0)            \
  F(U32List, "tags", tags, 0x1DBF89, KIND_DEFAULT, nullptr, FIELD_USER, {})         \
  F(String, "note", note, 0x1DBF8A, KIND_DEFAULT, nullptr, FIELD_USER, "")          \
  F(Id, "parentID", parentId, 0x1DBF8B, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF) \
  F(U32, "type", type, 0x1DBF8C, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// Keys start at 0x100000 + 901000. parentId starts at 0xFFFFFFFF, the value for no object, and can
// hold the id of another object, which makes the type usable for following links.
class Item : public BaseObject {
  ZELK_OBJECT_CLASS(Item)
  Item() {}
  // Because this constructor exists, the compiler supplies no default one, so the empty one has to
  // be written out. The fields keep their table defaults here; only id and name are set.
  Item(int32_t i, const char* n) : BaseObject(i, n) {}
  ITEM_FIELDS(ZELK_DECLARE_FIELD)
};

// An ordered item ("Base Object" child).
class OrderedItem : public OrderedObject {
  // The member below is declared by hand, so its name, type and default must agree with the row of
  // ORDERED_ITEM_FIELDS in the source file. A change to one needs the same change to the other.
  ZELK_OBJECT_CLASS(OrderedItem)
  uint32_t group = 0;
};

// Stand-ins of the server types the conditions read by field name.
#define TEST_DEVICE_FIELDS(F)                                                               \
  F(IpList, "addresses", addresses, 0x1DC758, KIND_DEFAULT, nullptr, FIELD_USER, {})         \
  F(Id, "agentID", agentId, 0x1DC759, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF)
// Readers find these fields by the property names "addresses" and "agentID", so the spelling in
// the table counts, not that of the members. A device has a list of addresses, while the SNMP row
// below has a single one.
class TestDevice : public BaseObject {
  ZELK_OBJECT_CLASS(TestDevice)
  TEST_DEVICE_FIELDS(ZELK_DECLARE_FIELD)
};

// "agentID" and "addr" are also the property names of the real SNMP rows, so a reader by name
// can't tell the two apart.
#define TEST_SNMP_ROW_FIELDS(F)                                                             \
  F(Id, "agentID", agentId, 0x1DCB40, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF)         \
  F(Ip, "addr", addr, 0x1DCB41, KIND_DEFAULT, nullptr, FIELD_USER, 0)
class TestSnmpRow : public BaseObject {
  ZELK_OBJECT_CLASS(TestSnmpRow)
  TEST_SNMP_ROW_FIELDS(ZELK_DECLARE_FIELD)
};

// One string is enough here, since the unit is looked up by name on its own.
#define TEST_DATA_SOURCE_FIELDS(F) F(String, "unit", unit, 0x1DCF28, KIND_DEFAULT, nullptr, FIELD_USER, "")
class TestDataSource : public BaseObject {
  ZELK_OBJECT_CLASS(TestDataSource)
  TEST_DATA_SOURCE_FIELDS(ZELK_DECLARE_FIELD)
};

// The keys lie in block 906 although the type number is 62, so here, unlike in the other test
// types, the block can't be derived from the type number. The block must stay unused by them.
#define TEST_MAC_MAPPING_FIELDS(F)                                                          \
  F(Ip, "address", address, 0x1DD310, KIND_DEFAULT, nullptr, FIELD_USER, 0)                  \
  F(Raw, "mac", mac, 0x1DD311, KIND_DEFAULT, nullptr, FIELD_USER, {})
// The address is a single number and the MAC raw bytes, so a lookup compares the first and formats
// the second.
class TestMacMapping : public BaseObject {
  ZELK_OBJECT_CLASS(TestMacMapping)
  TEST_MAC_MAPPING_FIELDS(ZELK_DECLARE_FIELD)
};
