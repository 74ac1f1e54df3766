// The type table of the server's objects: every type registered with its id, parent, key
// block and fields; keys inside their blocks and never repeated; members that do not
// overlap; factory objects equal to their prototypes; every field through a message and
// back.
#include "base/format.h"
#include "base/globals.h"
#include "base/stringstream.h"
#include "message/message.h"
#include "message/vocabulary.h"
#include "model/baseobject.h"
#include "model/convertor.h"
#include "model/enum.h"
#include "model/objectinterface.h"
#include "model/types/types.h"
#include "model/xml.h"
#include "model/zibfield.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace types_table_test {

namespace {

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

std::vector<ObjectProperty*> propertiesOf(ObjectInterface* i) {
  std::vector<ObjectProperty*> out;
  for (auto& p : i->properties) out.push_back(p.get());
  return out;
}

// Every registered interface (the root first), once.
std::vector<ObjectInterface*> allTypes() {
  std::vector<ObjectInterface*> out{BaseObject::typeInterface()};
  for (auto& e : base->typeToIface) out.push_back(e.value);
  return out;
}

// The type whose fields a type's list starts with: the owner of its last field that it
// did not add itself.
ObjectInterface* parentOf(ObjectInterface* type) {
  ObjectInterface* parent = nullptr;
  for (ObjectProperty* p : propertiesOf(type))
    if (p->owner != type) parent = p->owner;
  return parent;
}

const uint32_t NO_ID = 0xFFFFFFFF;
const int STD = -1;       // root and "Base Object": the standard keys
const int NO_BLOCK = -2;  // no field of its own

struct TypeRow {
  const char* name;
  uint32_t typeId;
  const char* parent;  // "" for the root
  int block;
  int ownFields;  // -1: not checked here
};

// The type table, in registration order.
const TypeRow TYPES[] = {
    {"Base Object", NO_ID, "", STD, 1},
    {"Object List", 1, "", 2, 2},
    {"History Action", 2, "Base Object", 3, 2},
    {"Server Configuration", 3, "", 4, 108},
    {"Snmp Profile", 58, "", 81, 10},
    {"Agent", 60, "", 5, 9},
    {"Syslog Rule", 67, "Base Object", 6, 11},
    {"Snmp Trap Rule", 68, "Base Object", 7, 10},
    {"Device", 15, "", 8, 42},
    {"Device Group", 49, "", 9, 1},
    {"Device Type", 14, "Base Object", 10, 6},
    {"Network", 16, "", 11, 3},
    {"Service", 17, "", 12, 22},
    {"Probe", 13, "", 14, 34},
    {"Notification", 24, "", 16, 28},
    {"Remote Action", 19, "", 17, 11},
    {"Log Entry", 73, "", 18, 1},
    {"Panel Element", 77, "", 19, 8},
    {"Panel", 59, "Object List", 20, 4},
    {"Note", 9, "", 21, 2},
    {"Link", 31, "", 22, 10},
    {"Link Type", 34, "Base Object", 23, 4},
    {"Network Map Element", 74, "", 24, 33},
    {"Network Map", 10, "Object List", 25, 88},
    {"Discover Info", 11, "", 26, 29},
    {"File", 5, "", 27, 10},
    {"Version", 6, "", 28, 1},
    {"Tool", 4, "", 30, 4},
    {"Snmp Object", NO_ID, "", 33, -1},
    {"Snmp Interface", 27, "Snmp Object", 34, -1},
    {"Snmp Ip", 28, "Snmp Object", 35, -1},
    {"Snmp Route", 29, "Snmp Object", 36, -1},
    {"Snmp Arp", 30, "Snmp Object", 37, -1},
    {"Snmp Bridge Fdb Entry", 32, "Snmp Object", 38, -1},
    {"Snmp Storage", 35, "Snmp Object", 39, -1},
    {"Snmp Cpu", 36, "Snmp Object", 40, -1},
    {"Snmp Wireless Station", 37, "Snmp Object", 41, -1},
    {"Snmp Registration Table Entry", 38, "Snmp Object", 42, -1},
    {"Snmp Wifi Station", 43, "Snmp Object", 59, -1},
    {"Snmp Wifi Registration Table Entry", 44, "Snmp Object", 60, -1},
    {"Snmp Queue", 39, "Snmp Object", 43, -1},
    {"Snmp Dhcp Lease", 63, "Snmp Object", 44, -1},
    {"Mib Node", 53, "", 45, 19},
    {"Mib Module", 54, "", 46, 2},
    {"Address List Entry", 76, "", 47, 4},
    {"Address List", 33, "Object List", NO_BLOCK, 0},
    {"Data Source", 41, "", 49, 12},
    {"Chart Line", 75, "Base Object", 50, 7},
    {"Chart", 42, "Object List", NO_BLOCK, 0},
    {"Function", 57, "", 52, 7},
    {"Mac Mapping", 62, "", 54, 4},
    {"Pallix Object", NO_ID, "", 55, 2},
};

const TypeRow* rowOf(const string& name) {
  for (const TypeRow& r : TYPES)
    if (name == r.name) return &r;
  return nullptr;
}

// A key of the server's field namespace: 0x100000 + 1000 * block + index.
bool serverKey(uint32_t key) { return key >= 0x100000 && key < 0x200000; }
int blockOf(uint32_t key) { return (int)((key - 0x100000) / 1000); }

TEST(TypeTable, EveryRowIsRegisteredWithItsIdParentAndFieldCount) {
  for (const TypeRow& row : TYPES) {
    SCOPED_TRACE(row.name);
    ObjectInterface* i = ObjectInterface::byName(row.name);
    ASSERT_TRUE(i);
    EXPECT_EQ(row.typeId, i->typeId);
    std::string stripped;
    for (const char* c = row.name; *c; ++c)
      if (*c != ' ') stripped += *c;
    EXPECT_EQ(stripped, s(i->strippedName));
    EXPECT_EQ(i, ObjectInterface::byStrippedName(stripped.c_str()));
    ObjectInterface* parent = *row.parent ? ObjectInterface::byName(row.parent) : BaseObject::typeInterface();
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent, parentOf(i));
    if (row.ownFields >= 0) {
      EXPECT_EQ((size_t)row.ownFields, i->properties.size() - parent->properties.size());
    }
    // The factory makes an object of the type, whose class answers the type.
    ASSERT_TRUE(i->factory);
    Ptr<BaseObject> made(i->factory());
    EXPECT_EQ(i, made->getInterface());
  }
}

TEST(TypeTable, EveryRegisteredTypeIsInTheTableOrARouterChild) {
  ObjectInterface* pallix = ObjectInterface::byName("Pallix Object");
  ASSERT_TRUE(pallix);
  size_t routerChildren = 0;
  for (auto& e : base->typeToIface) {
    if (rowOf(e.key)) continue;
    SCOPED_TRACE(s(e.key));
    EXPECT_EQ(pallix, parentOf(e.value));
    EXPECT_EQ(NO_ID, e.value->typeId);
    ++routerChildren;
  }
  EXPECT_EQ(13u, routerChildren);
  EXPECT_EQ(sizeof TYPES / sizeof TYPES[0] + 13, base->typeToIface.size());
}

TEST(TypeTable, RootAndBaseObjectUseTheStandardKeys) {
  ObjectInterface* root = BaseObject::typeInterface();
  EXPECT_TRUE(root->name.empty());
  EXPECT_FALSE(ObjectInterface::byName(""));
  std::vector<ObjectProperty*> p = propertiesOf(ObjectInterface::byName("Base Object"));
  ASSERT_EQ(3u, p.size());
  EXPECT_EQ("sys-id", s(p[0]->name));
  EXPECT_EQ((uint32_t)nv::STD_ID & nv::KEY_UNTYPED_MASK, p[0]->binding->getKey() & nv::KEY_UNTYPED_MASK);
  EXPECT_EQ("sys-name", s(p[1]->name));
  EXPECT_EQ((uint32_t)nv::STD_NAME & nv::KEY_UNTYPED_MASK, p[1]->binding->getKey() & nv::KEY_UNTYPED_MASK);
  EXPECT_EQ("sys-nextID", s(p[2]->name));
  EXPECT_EQ(FIELD_INTERNAL, p[2]->flags);
  // "Snmp Object" is found by name although the server keeps no list of it.
  EXPECT_TRUE(ObjectInterface::byName("Snmp Object"));
}

TEST(TypeTable, KeysLieInTheirTypesBlockAndNeverRepeat) {
  std::map<uint32_t, std::string> serverKeys;
  for (ObjectInterface* type : allTypes()) {
    SCOPED_TRACE(s(type->name));
    ObjectInterface* parent = type == BaseObject::typeInterface() ? nullptr : parentOf(type);
    std::vector<ObjectProperty*> all = propertiesOf(type);
    size_t inherited = parent ? parent->properties.size() : 0;
    const TypeRow* row = rowOf(type->name);
    std::set<uint32_t> keys;
    for (size_t n = 0; n < all.size(); ++n) {
      ObjectProperty* p = all[n];
      uint32_t key = p->binding->getKey() & nv::KEY_UNTYPED_MASK;
      if (key == 0) continue;
      EXPECT_TRUE(keys.insert(key).second) << "key of " << s(p->name) << " repeats in the type";
      if (n < inherited || !serverKey(key)) continue;
      std::string where = s(type->name) + "." + s(p->name);
      EXPECT_TRUE(serverKeys.emplace(key, where).second) << where << " repeats " << serverKeys[key];
      if (!row) {
        // Router rows use the router's keys; the one server key of their own is the
        // interface speed in block 58.
        EXPECT_EQ("Pallix Interface.speedBps", where);
        EXPECT_EQ(58, blockOf(key));
      } else {
        EXPECT_EQ(row->block, blockOf(key)) << where;
      }
    }
    if (row && row->block == STD) {
      EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](ObjectProperty* p) {
        return !serverKey(p->binding->getKey() & nv::KEY_UNTYPED_MASK);
      }));
    }
  }
}

// Kind 1014 covers its two halves; fields without a member of their own (size 0) cover
// nothing.
TEST(TypeTable, MembersOfOneTypeDoNotOverlap) {
  for (ObjectInterface* type : allTypes()) {
    SCOPED_TRACE(s(type->name));
    std::vector<ObjectProperty*> all = propertiesOf(type);
    for (size_t a = 0; a < all.size(); ++a)
      for (size_t b = a + 1; b < all.size(); ++b) {
        ObjectProperty* x = all[a];
        ObjectProperty* y = all[b];
        if (!x->size || !y->size) continue;
        bool overlap = x->offset < y->offset + y->size && y->offset < x->offset + x->size;
        if (!overlap) continue;
        bool rangeHalf = (x->kind == KIND_IP_RANGE && y->kind == KIND_IP && y->name.length() > x->name.length() &&
                          s(y->name).rfind(s(x->name) + ".", 0) == 0);
        // A router row's "name" travels under a second key over the member of "sys-name".
        bool secondName = s(x->name) == "sys-name" && s(y->name) == "name" && x->offset == y->offset;
        EXPECT_TRUE(rangeHalf || secondName) << s(x->name) << " overlaps " << s(y->name);
      }
  }
}

bool neverEqualKind(uint32_t kind) {
  return kind == KIND_OPAQUE || kind == KIND_OBJECT_REF || kind == KIND_OBJECT_LIST;
}

TEST(TypeTable, FactoryObjectsEqualTheirPrototypes) {
  for (ObjectInterface* type : allTypes()) {
    if (!type->factory) continue;
    SCOPED_TRACE(s(type->name));
    Ptr<BaseObject> made(type->factory());
    for (ObjectProperty* p : propertiesOf(type)) {
      if (neverEqualKind(p->kind)) continue;
      // The one default that is the current time.
      if (s(type->name) == "Service" && s(p->name) == "timeSinceChanged") continue;
      EXPECT_TRUE(p->equal(made, type->prototype)) << s(p->name);
      EXPECT_EQ(s(p->toString(type->prototype)), s(p->toString(made))) << s(p->name);
    }
  }
}

// The XML export writes the fields whose text differs from the prototype's: none for a
// new object.
TEST(TypeTable, FactoryObjectsExportEmptyRecords) {
  for (ObjectInterface* type : allTypes()) {
    if (!type->factory || type->name.empty()) continue;
    SCOPED_TRACE(s(type->name));
    Ptr<BaseObject> made(type->factory());
    // The one default that is the current time.
    if (s(type->name) == "Service")
      static_cast<Service*>(made.get())->timeSinceChanged = static_cast<Service*>(type->prototype.get())->timeSinceChanged;
    ostringstream out;
    type->writeXml(made, out);
    std::string element = s(type->strippedName);
    EXPECT_EQ(" <" + element + ">\r\n </" + element + ">\r\n", s(out.str()));
  }
}

// A value of the member's kind that differs from the prototype's.
void setOtherValue(ObjectProperty* p, BaseObject* object, const BaseObject* prototype, uint32_t seed) {
  void* m = p->member(object);
  switch (p->kind) {
    case KIND_BOOL: *static_cast<bool*>(m) = !*static_cast<const bool*>(p->member(prototype)); break;
    case KIND_U32:
    case KIND_ID:
    case KIND_COLOR:
    case KIND_DATE:
    case KIND_IP: *static_cast<uint32_t*>(m) = 0x01020304u + seed * 0x10001u; break;
    case KIND_U64: *static_cast<uint64_t*>(m) = 0x0102030405060708ull + seed; break;
    case KIND_STRING: *static_cast<string*>(m) = string("text ") + formatString("%u", seed); break;
    case KIND_BYTES: *static_cast<vector<uint8_t>*>(m) = vector<uint8_t>{0, 1, 0xFF, (uint8_t)seed, 0, 0}; break;
    case KIND_U32_LIST:
    case KIND_IP_LIST: *static_cast<vector<uint32_t>*>(m) = vector<uint32_t>{seed, 0xFFFFFFFFu, 7, seed * 3}; break;
    case KIND_STRING_LIST:
      *static_cast<vector<string>*>(m) = vector<string>{string("a"), string(""), formatString("%u", seed)};
      break;
    case KIND_IP6: {
      IPv6Address a;
      for (int i = 0; i < 16; ++i) a.bytes[i] = (uint8_t)(seed + i);
      *static_cast<IPv6Address*>(m) = a;
      break;
    }
    case KIND_IP_RANGE: {
      Ipv4Range r = {seed, seed + 100};
      *static_cast<Ipv4Range*>(m) = r;
      break;
    }
    default: break;
  }
}

TEST(TypeTable, EveryFieldTravelsThroughAFlatMessageAndBack) {
  for (ObjectInterface* type : allTypes()) {
    // Router rows fix some fields up after reading; their own tests cover them.
    if (!type->factory || s(type->name).rfind("Pallix", 0) == 0) continue;
    SCOPED_TRACE(s(type->name));
    Ptr<BaseObject> sent(type->factory());
    uint32_t seed = 11;
    for (ObjectProperty* p : propertiesOf(type)) setOtherValue(p, sent, type->prototype, seed++);
    nv::message msg;
    sent->putFields(msg, MASK_APPLY);
    nv::message received(msg.flat());
    ASSERT_EQ(msg, received);
    Ptr<BaseObject> read(type->factory());
    read->getFields(received, MASK_APPLY);
    for (ObjectProperty* p : propertiesOf(type)) {
      if (neverEqualKind(p->kind)) continue;
      uint32_t key = p->binding->getKey();
      if (!p->hasFlag(MASK_APPLY)) {
        // Internal fields are neither written nor read.
        for (uint32_t k : msg.keys()) EXPECT_NE(key & nv::KEY_UNTYPED_MASK, k & nv::KEY_UNTYPED_MASK) << s(p->name);
        EXPECT_TRUE(p->equal(read, type->prototype)) << s(p->name);
        continue;
      }
      if (!key && p->kind != KIND_IP_RANGE) continue;
      EXPECT_TRUE(p->equal(read, sent)) << s(p->name) << ": " << s(p->toString(read)) << " != " << s(p->toString(sent));
    }
  }
}

// Every user field's text reads back: objects of every server type with values in all
// their fields go through an XML export and import unchanged.
TEST(TypeTable, EveryUserFieldTravelsThroughXmlAndBack) {
  std::string text = "<?xml version=\"1.0\"?>\r\n<zelk version=\"test\">\r\n";
  std::vector<Ptr<BaseObject>> sent;
  for (ObjectInterface* type : allTypes()) {
    if (!type->factory || type->name.empty() || s(type->name).rfind("Pallix", 0) == 0) continue;
    Ptr<BaseObject> o(type->factory());
    uint32_t seed = 21;
    for (ObjectProperty* p : propertiesOf(type)) {
      setOtherValue(p, o, type->prototype, seed++);
      // Values the text forms can show: colours of 24 bits, lists without empty texts, an
      // item of a choice, whole networks.
      void* m = p->member(o);
      if (p->kind == KIND_COLOR) *static_cast<uint32_t*>(m) &= 0xFFFFFF;
      if (p->kind == KIND_U32_LIST) *static_cast<vector<uint32_t>*>(m) = vector<uint32_t>{seed, 0xFFFFFF, 7};
      if (p->kind == KIND_STRING_LIST)
        *static_cast<vector<string>*>(m) = vector<string>{string("a"), formatString("b%u", seed)};
      if (IEnum* choices = static_cast<IEnum*>(p->convertor ? p->convertor->queryInterface(IID_ENUM) : nullptr)) {
        BaseObject* last = nullptr;
        for (BaseObject* item = choices->next(nullptr); item; item = choices->next(item)) last = item;
        *static_cast<uint32_t*>(p->member(o)) = last->getId();
      } else if (s(p->convertor->description()).find("network address") != std::string::npos) {
        *static_cast<vector<uint32_t>*>(p->member(o)) = vector<uint32_t>{0x0000000A, 0x000000FF};
      }
    }
    ostringstream out;
    type->writeXml(o, out);
    text += s(out.str());
    sent.push_back(o);
  }
  text += "</zelk>\r\n";
  Ptr<IXmlStore> store(newXmlStoreFromText(string(text.c_str(), (uint32_t)text.size())));
  Ptr<StringMap> record;
  size_t n = 0;
  while (store->next(record)) {
    ASSERT_LT(n, sent.size());
    BaseObject* original = sent[n++];
    ObjectInterface* type = original->getInterface();
    SCOPED_TRACE(s(type->name));
    Ptr<BaseObject> read(createObjectFromRecord(*record));
    ASSERT_TRUE(read);
    EXPECT_EQ(type, read->getInterface());
    for (ObjectProperty* p : propertiesOf(type)) {
      if (!p->hasFlag(FIELD_USER) || neverEqualKind(p->kind)) continue;
      EXPECT_EQ(s(p->toString(original)), s(p->toString(read))) << s(p->name);
      EXPECT_TRUE(p->equal(original, read)) << s(p->name);
    }
  }
  EXPECT_EQ("", s(store->errorText()));
  EXPECT_EQ(sent.size(), n);
}

}  // namespace

}  // namespace types_table_test
