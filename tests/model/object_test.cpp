// The base object, object interfaces and fields: registration, the generic message reading
// and writing under the masks, the changed-fields form, byte forms, dumps and run-time
// types.
#include "base/globals.h"
#include "base/stringstream.h"
#include "message/message.h"
#include "message/vocabulary.h"
#include "model/baseobject.h"
#include "model/convertor.h"
#include "model/mark.h"
#include "model/objectinterface.h"
#include "model/objecttype.h"
#include "model/runtimetype.h"
#include "model/syscolor.h"
#include "model/zibfield.h"
#include "tests/model/capture.h"
#include "tests/model/test_types.h"
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace object_test {

namespace {

// Copies by length, so zero bytes inside a text are kept.
std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

// A missing field is reported by name, but the test goes on with a null pointer, so callers should
// ask only for fields that the type has.
ObjectProperty* prop(ObjectInterface* i, const char* name) {
  ObjectProperty* p = i->findProperty(name);
  EXPECT_TRUE(p) << name;
  return p;
}

vector<uint8_t> bytes(std::initializer_list<uint8_t> b) { return vector<uint8_t>(b); }

IPv6Address addr6(const char* text) {
  IPv6Address a;
  EXPECT_TRUE(a.parse(text, (uint32_t)strlen(text), false));
  return a;
}

// Fills every user field of a sink with values other than the defaults.
void fill(KitchenSink& k) {
  k.id = 42;
  k.name = "sink";
  k.flag = true;
  k.count = 0xDEADBEEF;
  k.bytes = 0x0123456789ABCDEFull;
  // The last letter takes two bytes in UTF-8, so the text has four letters and five bytes.
  k.label = "caf\xc3\xa9";
  k.blob = bytes({0, 1, 0xFE, 0xFF});
  k.ids = {1, 2, 0xFFFFFFFF};
  k.counters = {7, 8};
  k.words = {string("a"), string(""), string("word")};
  k.ownerId = 5;
  k.color = 0x563412;
  k.created = 1608892200;
  k.address = 0x0100000A;  // 10.0.0.1
  k.range.first = 0x0000000A;
  k.range.last = 0xFF00000A;
  k.addresses = {0x0100000A, 0x0200000A};
  k.address6 = addr6("2001:db8::1");
  // The top bit is set, so a sign extension on the way through the 64-bit message value would
  // show.
  k.limit = 0x80000001;
  k.status = 3;
  k.scratch = "kept";
}

}  // namespace

// ---- registration ----------------------------------------------------------------------------

TEST(ObjectInterface, RootHasIdAndNameAndIsNotRegistered) {
  ObjectInterface* root = BaseObject::typeInterface();
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->name.empty());
  // The root has neither a name nor a type id; 0xFFFFFFFF stands for none.
  EXPECT_EQ(root->typeId, 0xFFFFFFFFu);
  ASSERT_EQ(root->properties.size(), 2u);
  ObjectProperty* id = root->properties.front();
  ObjectProperty* name = root->properties.back();
  EXPECT_EQ(s(id->name), "sys-id");
  EXPECT_EQ(id->kind, 1001u);
  EXPECT_EQ(id->flags, 4u);
  EXPECT_EQ(id->binding->getKey(), nv::STD_ID);
  BaseObject o;
  // Offsets count from the start of the object, which is worked out here from a real instance.
  EXPECT_EQ(id->offset, (uint32_t)((char*)&o.id - (char*)&o));
  EXPECT_EQ(s(name->name), "sys-name");
  EXPECT_EQ(name->kind, 1004u);
  EXPECT_EQ(name->flags, 4u);
  EXPECT_EQ(name->binding->getKey(), nv::STD_NAME);
  EXPECT_EQ(ObjectInterface::byName(""), nullptr);
  // Looks through the registry by value, so the root would be found under whatever name it had
  // been entered.
  for (auto& e : base->typeToIface) EXPECT_NE(e.value, root);
}

TEST(ObjectInterface, BaseObjectTypeAddsNextIdAsInternal) {
  ObjectInterface* i = OrderedObject::typeInterface();
  EXPECT_EQ(ObjectInterface::byName("Base Object"), i);
  EXPECT_EQ(ObjectInterface::byStrippedName("BaseObject"), i);
  ASSERT_EQ(i->properties.size(), 3u);
  auto it = i->properties.begin();
  EXPECT_EQ(s((*it)->name), "sys-id");
  ++it;
  EXPECT_EQ(s((*it)->name), "sys-name");
  ++it;
  EXPECT_EQ(s((*it)->name), "sys-nextID");
  // This flag shares no bit with MASK_SEND, which is why putFields leaves the field out below.
  EXPECT_EQ((*it)->flags, 0x80000000u);
  EXPECT_EQ((*it)->binding->getKey(), nv::STD_NEXTID);
  // The parent's properties are shared, not copied.
  EXPECT_EQ(i->properties.front().get(), BaseObject::typeInterface()->properties.front().get());

  Ptr<OrderedObject> o(new OrderedObject);
  // Both ids have real values, so only the flags decide which one is sent.
  o->id = 3;
  o->nextId = 9;
  nv::message m;
  o->putFields(m, MASK_SEND);
  EXPECT_TRUE(m.hasU32(nv::STD_ID));
  EXPECT_FALSE(m.hasU32(nv::STD_NEXTID));
}

TEST(ObjectInterface, ObjectListType) {
  ObjectInterface* i = ObjectList::typeInterface();
  EXPECT_EQ(i->typeId, 1u);
  EXPECT_EQ(ObjectInterface::byName("Object List"), i);
  EXPECT_EQ(ObjectInterface::byStrippedName("ObjectList"), i);
  EXPECT_EQ(prop(i, "type")->binding->getKey(), 0x1007D0u);
  EXPECT_EQ(prop(i, "ordered")->binding->getKey(), 0x1007D1u);
  Ptr<ObjectList> l(new ObjectList);
  // An instance returns the registered interface itself, so interfaces can be compared by pointer.
  EXPECT_EQ(l->getInterface(), i);
}

TEST(ObjectInterface, TableTypeHasParentFieldsFirstAndItsOwnInOrder) {
  ObjectInterface* i = KitchenSink::typeInterface();
  EXPECT_EQ(KitchenSink::typeInterface(), i);  // made once
  EXPECT_EQ(ObjectInterface::byName("Kitchen Sink"), i);
  EXPECT_EQ(ObjectInterface::byStrippedName("KitchenSink"), i);
  EXPECT_EQ(s(i->strippedName), "KitchenSink");
  EXPECT_EQ(i->typeId, 900u);
  // The parent's two fields come first. One range field adds three entries: itself and its two
  // halves.
  const char* expected[] = {"sys-id",   "sys-name",     "flag",         "count",     "bytes",    "label",
                            "blob",     "ids",          "counters",     "words",     "ownerID",  "color",
                            "created",  "data",         "address",      "range",     "range.first",
                            "range.second", "addresses", "parent",      "children",  "address6", "limit",
                            "status",   "scratch"};
  uint32_t n = 0;
  for (const Ptr<ObjectProperty>& p : i->properties) {
    // Stops the test before an extra field would index past the end of the expected names.
    ASSERT_LT(n, sizeof(expected) / sizeof(*expected));
    EXPECT_EQ(s(p->name), expected[n]) << n;
    // The first two properties are the parent's own objects, so their owner remains the parent's
    // interface.
    EXPECT_EQ(p->owner, n < 2 ? BaseObject::typeInterface() : i);
    ++n;
  }
  EXPECT_EQ(n, sizeof(expected) / sizeof(*expected));
  // Kinds and sizes of the table.
  struct Row {
    const char* name;
    uint32_t kind, size;
  } rows[] = {{"flag", 1000, 1},      {"count", 1001, 4},     {"bytes", 1003, 8},     {"label", 1004, 8},
              {"blob", 1005, 16},     {"ids", 1006, 16},      {"counters", 1007, 16}, {"words", 1008, 16},
              {"ownerID", 1009, 4},   {"color", 1010, 4},     {"created", 1011, 4},   {"data", 1012, 0},
              {"address", 1013, 4},   {"range", 1014, 8},     {"addresses", 1015, 16}, {"parent", 1016, 0},
              {"children", 1017, 0},  {"address6", 1018, 16}, {"limit", 1001, 4}};
  // The size is that of the stored member: 4 for a u32, 8 for a string or a range, 16 for a list
  // or an IPv6 address. Kinds 1012, 1016 and 1017 give 0.
  for (const Row& r : rows) {
    ObjectProperty* p = prop(i, r.name);
    EXPECT_EQ(p->kind, r.kind) << r.name;
    EXPECT_EQ(p->size, r.size) << r.name;
    if (r.kind != 1012) {
      EXPECT_TRUE(p->convertor) << r.name;
    }
  }
  EXPECT_FALSE(prop(i, "data")->convertor);  // opaque: the caller supplies one
  // The range halves cover the range's storage.
  EXPECT_EQ(prop(i, "range.first")->offset, prop(i, "range")->offset);
  // The second address lies 4 bytes after the first, so the halves and the range are views of the
  // same memory, and a write through one shows in the other.
  EXPECT_EQ(prop(i, "range.second")->offset, prop(i, "range")->offset + 4);
  // Offsets point at the members.
  KitchenSink k;
  EXPECT_EQ(prop(i, "label")->member(&k), (void*)&k.label);
  EXPECT_EQ(prop(i, "address6")->member(&k), (void*)&k.address6);
  // The prototype holds the defaults.
  KitchenSink* proto = static_cast<KitchenSink*>(i->prototype.get());
  // These are the values that dumps and the first changed form compare with, so a new default also
  // changes what those leave out.
  EXPECT_EQ(proto->color, 0xFFu);
  EXPECT_EQ(proto->ownerId, 0xFFFFFFFFu);
  EXPECT_EQ(proto->id, -1);
}

TEST(ObjectInterface, FieldLogPrefixes) {
  ObjectInterface* i = KitchenSink::typeInterface();
  ObjectProperty* p = prop(i, "count");
  // The offset depends on the class layout and is taken from the property; the rest of the text is
  // fixed.
  EXPECT_EQ(s(p->logPrefix()), "ObjectProperty(Kitchen Sink.count type:1001 off:" + std::to_string(p->offset) +
                                   " size:4): ");
  EXPECT_EQ(s(i->logPrefix()), "ObjectInterface(Kitchen Sink): ");
}

// ---- messages under the masks ---------------------------------------------------------------

TEST(ObjectFields, PutMask5FlattenParseGetMask7) {
  Ptr<KitchenSink> a(new KitchenSink);
  fill(*a);
  nv::message out;
  a->putFields(out, MASK_SEND);
  // Status and internal fields are not sent; local fields never travel.
  EXPECT_FALSE(out.hasU32(0x1DBBB2));
  EXPECT_FALSE(out.hasString(0x1DBBB3));
  nv::bytes flat = out.flat();
  // Makes sure the two header bytes exist before they are read.
  ASSERT_GE(flat.size(), 2u);
  EXPECT_EQ(flat[0], 'M');
  EXPECT_EQ(flat[1], '2');

  nv::message in;
  ASSERT_TRUE(in.parse(flat));
  // The receiver starts with defaults and gets three values of its own, which tell a field that
  // was left alone from one that was read.
  Ptr<KitchenSink> b(new KitchenSink);
  b->status = 77;          // absent key: stays
  b->scratch = "mine";     // internal: never read with mask 7
  b->counters = {99};      // local field: never read from a message
  b->getFields(in, MASK_APPLY);
  EXPECT_EQ(b->id, 42);
  EXPECT_EQ(s(b->name), "sink");
  EXPECT_EQ(b->flag, true);
  EXPECT_EQ(b->count, 0xDEADBEEFu);
  EXPECT_EQ(b->bytes, 0x0123456789ABCDEFull);
  EXPECT_EQ(b->label, a->label);
  EXPECT_EQ(b->blob, a->blob);
  EXPECT_EQ(b->ids, a->ids);
  EXPECT_EQ(b->words, a->words);
  EXPECT_EQ(b->ownerId, 5u);
  EXPECT_EQ(b->color, 0x563412u);
  EXPECT_EQ(b->created, 1608892200u);
  EXPECT_EQ(b->address, 0x0100000Au);
  EXPECT_EQ(b->range.first, a->range.first);
  EXPECT_EQ(b->range.last, a->range.last);
  EXPECT_EQ(b->addresses, a->addresses);
  EXPECT_EQ(b->address6, a->address6);
  // The value went out as 64 bits and came back as 32 with its top bit intact.
  EXPECT_EQ(b->limit, 0x80000001u);
  // The mask does allow status fields. The value stays only because the sender left the key out.
  EXPECT_EQ(b->status, 77u);
  EXPECT_EQ(s(b->scratch), "mine");
  EXPECT_EQ(b->counters, vector<uint64_t>({99}));

  // Every field that compares equal through its value function.
  for (const Ptr<ObjectProperty>& p : KitchenSink::typeInterface()->properties) {
    // These kinds have no value comparison: equal gives false for them even between an object and
    // itself.
    if (p->kind == 1012 || p->kind == 1016 || p->kind == 1017) continue;
    if (p->flags & (FIELD_STATUS | FIELD_INTERNAL)) continue;
    // The two objects differ here on purpose: the sender has 7 and 8, the receiver still its own
    // 99.
    if (p->name == "counters") continue;
    EXPECT_TRUE(p->equal(a, b)) << s(p->name);
  }
}

TEST(ObjectFields, StatusFieldsAreReadWithMask2And7ButNot5) {
  nv::message m;
  m.setU32(0x1DBBB2, 9);
  m.setU32(0x1DBBA1, 4);
  Ptr<KitchenSink> k(new KitchenSink);
  // A mask selects fields when reading as well as when sending: the message has both keys, but
  // only count passes this one.
  k->getFields(m, MASK_SEND);
  EXPECT_EQ(k->status, 0u);
  EXPECT_EQ(k->count, 4u);
  // Cleared so that a second read of count under the status mask would be seen.
  k->count = 0;
  k->getFields(m, MASK_STATUS);
  EXPECT_EQ(k->status, 9u);
  EXPECT_EQ(k->count, 0u);
}

TEST(ObjectFields, MissingOrMistypedKeyLeavesMemberUnchanged) {
  Ptr<KitchenSink> k(new KitchenSink);
  // Starts from values other than the defaults, so a field that was reset instead of left alone
  // would be noticed.
  fill(*k);
  nv::message m;
  // A key counts as present only with the type that the field expects, so this text is treated
  // like a missing key.
  m.setString(0x1DBBA1, string("not a number"));  // "count" with another type
  k->getFields(m, MASK_APPLY);
  EXPECT_EQ(k->count, 0xDEADBEEFu);
  EXPECT_EQ(s(k->label), "caf\xc3\xa9");
  EXPECT_EQ(k->id, 42);
}

TEST(ObjectFields, U64As32ReadsLowHalfAndSendsZeroExtended) {
  Ptr<KitchenSink> k(new KitchenSink);
  nv::message m;
  // The value needs 37 bits. The low 32 are 0x34567890, and the 0x12 above them is dropped.
  m.setU64(0x1DBBB1, 0x1234567890ull);
  k->getFields(m, MASK_APPLY);
  EXPECT_EQ(k->limit, 0x34567890u);
  nv::message out;
  k->putFields(out, MASK_SEND);
  EXPECT_EQ(out.getU64(0x1DBBB1), 0x34567890ull);
  // The key must carry one type only, the 64-bit one.
  EXPECT_FALSE(out.hasU32(0x1DBBB1));
}

TEST(ObjectFields, ChangedFormSendsIdAndWhatDiffersFromTheShadow) {
  Ptr<KitchenSink> k(new KitchenSink);
  k->id = 12;
  k->count = 5;
  k->label = "x";
  nv::message first;
  // There is no shadow yet, so fields are compared with the defaults. The call then leaves a
  // shadow with the values just sent, for the next call to compare with.
  k->putFields(first, MASK_SEND | MASK_CHANGED);
  ASSERT_TRUE(k->getShadow());
  EXPECT_EQ(first.getU32(nv::STD_ID), 12u);
  EXPECT_EQ(first.getU32(0x1DBBA1), 5u);
  EXPECT_EQ(s(first.getString(0x1DBBA3)), "x");
  EXPECT_TRUE(first.hasU32(0x1DBBA8) == false);  // ownerID equals the default
  EXPECT_FALSE(first.hasU32(0x1DBBA9));          // color equals the default
  // The id is sent although it is a user field equal to... anything: always first.
  nv::message again;
  k->putFields(again, MASK_SEND | MASK_CHANGED);
  // Nothing has changed since the last call, so the id is the only field, which lets the receiver
  // tell which object is meant.
  EXPECT_EQ(again.fieldCount(), 1u);
  EXPECT_TRUE(again.hasU32(nv::STD_ID));

  k->words = {string("w")};
  k->name = "renamed";
  nv::message third;
  k->putFields(third, MASK_SEND | MASK_CHANGED);
  // The three are the id, the new name and the new word list. The count is still 5, as in the
  // shadow, and is left out.
  EXPECT_EQ(third.fieldCount(), 3u);
  EXPECT_EQ(s(third.getString(nv::STD_NAME)), "renamed");
  EXPECT_EQ(third.stringArrayCount(0x1DBBA7), 1u);
  EXPECT_FALSE(third.hasU32(0x1DBBA1));
}

TEST(ObjectFields, ChangedFormKeepsTheStaleMark) {
  Ptr<KitchenSink> k(new KitchenSink);
  // The mark is set before a shadow exists. Making the shadow must not lose the mark, and clearing
  // the mark must not lose the shadow.
  k->setStale(true);
  nv::message m;
  k->putFields(m, MASK_SEND | MASK_CHANGED);
  EXPECT_TRUE(k->isStale());
  ASSERT_TRUE(k->getShadow());
  k->setStale(false);
  EXPECT_TRUE(k->getShadow());
}

// ---- byte forms ---------------------------------------------------------------------------

TEST(ObjectFields, StringListByteForms) {
  ObjectProperty* p = prop(KitchenSink::typeInterface(), "words");
  Ptr<KitchenSink> k(new KitchenSink);
  k->words = {string("a"), string("")};
  string b = p->toBytes(k);
  // Each text follows its 4-byte length, low byte first: five bytes for "a" and four for the empty
  // text make nine. The literal is split before the a because a hexadecimal escape would take that
  // letter as another digit, and the length is given because the literal contains zero bytes.
  EXPECT_EQ(std::string(b.c_str(), b.length()), std::string("\x01\x00\x00\x00" "a" "\x00\x00\x00\x00", 9));
  Ptr<KitchenSink> r(new KitchenSink);
  p->fromBytes(r, b);
  EXPECT_EQ(r->words, k->words);

  // A length that runs past the end fails the read: the member stays.
  r->words = {string("keep")};
  // The second record claims 5 bytes where 2 are left. The good first record is dropped with it,
  // so a failed read never leaves half a list.
  p->fromBytes(r, string("\x01\x00\x00\x00" "a" "\x05\x00\x00\x00" "ab", 11));
  ASSERT_EQ(r->words.size(), 1u);
  EXPECT_EQ(s(r->words[0]), "keep");
  // Added to the position 4 in 32 bits, this length would wrap to 3 and look as if it fitted.
  p->fromBytes(r, string("\xFF\xFF\xFF\xFF", 4));
  EXPECT_EQ(s(r->words[0]), "keep");
  // Fewer than 4 bytes left: no more records.
  p->fromBytes(r, string("\x01\x00\x00\x00" "a" "\x00\x00", 7));
  // The first record takes 5 of the 7 bytes. The 2 left over are too short for a length and are
  // ignored, unlike a length that runs too far.
  ASSERT_EQ(r->words.size(), 1u);
  EXPECT_EQ(s(r->words[0]), "a");
  // Empty input is a valid list without elements, so it clears the member and does not count as a
  // failure.
  p->fromBytes(r, string());
  EXPECT_TRUE(r->words.empty());
}

TEST(ObjectFields, FixedByteFormsIgnoreWrongLengths) {
  ObjectInterface* i = KitchenSink::typeInterface();
  Ptr<KitchenSink> k(new KitchenSink);
  k->count = 7;
  // A fixed kind takes its exact length only. Three bytes for a 4-byte value change nothing.
  prop(i, "count")->fromBytes(k, string("\x01\x02\x03", 3));
  EXPECT_EQ(k->count, 7u);
  prop(i, "count")->fromBytes(k, string("\x01\x02\x03\x04", 4));
  EXPECT_EQ(k->count, 0x04030201u);
  // A byte other than 0 reads as true, not just 1.
  prop(i, "flag")->fromBytes(k, string("\x02", 1));
  EXPECT_TRUE(k->flag);
  // Both bytes are 0, so a read that ignored the wrong length would have cleared the flag.
  prop(i, "flag")->fromBytes(k, string("\x00\x00", 2));
  EXPECT_TRUE(k->flag);
  prop(i, "bytes")->fromBytes(k, string("\x01", 1));
  EXPECT_EQ(k->bytes, 0u);
  // The range is read from exactly 8 bytes and written as nothing.
  prop(i, "range")->fromBytes(k, string("\x0A\x00\x00\x01\x0A\x00\x00\x02", 8));
  // The bytes 0A 00 00 01 are taken low byte first, which gives 0x0100000A.
  EXPECT_EQ(k->range.first, 0x0100000Au);
  EXPECT_EQ(k->range.last, 0x0200000Au);
  // A caller that stores byte forms has to keep range.first and range.second, since the range
  // gives nothing to store.
  EXPECT_TRUE(prop(i, "range")->toBytes(k).empty());
  prop(i, "range")->fromBytes(k, string("\x0A\x00\x00\x01", 4));
  EXPECT_EQ(k->range.first, 0x0100000Au);
  // A u32 list reads length / 4 elements.
  prop(i, "ids")->fromBytes(k, string("\x01\x00\x00\x00\x02\x00\x00\x00\x03", 9));
  // Nine bytes make two elements (9 / 4 = 2) and the last byte is dropped. Lists accept an uneven
  // length, unlike the fixed kinds above.
  EXPECT_EQ(k->ids, vector<uint32_t>({1, 2}));
  // Kinds without a byte form.
  EXPECT_TRUE(prop(i, "address6")->toBytes(k).empty());
  EXPECT_TRUE(prop(i, "parent")->toBytes(k).empty());
  // False even for one object compared with itself, so a false result for these kinds does not
  // mean that something changed.
  EXPECT_FALSE(prop(i, "parent")->equal(k, k));
  EXPECT_FALSE(prop(i, "data")->equal(k, k));
}

TEST(ObjectFields, CopyAndEqualPerKind) {
  Ptr<KitchenSink> a(new KitchenSink), b(new KitchenSink);
  fill(*a);
  for (const Ptr<ObjectProperty>& p : KitchenSink::typeInterface()->properties) {
    if (p->kind == 1012 || p->kind == 1016 || p->kind == 1017) continue;
    // The target comes first and the source second.
    p->copy(b, a);
    EXPECT_TRUE(p->equal(a, b)) << s(p->name);
  }
  EXPECT_EQ(b->words, a->words);
  // Changes one bit in the last byte, so a comparison that stopped short of all 16 bytes would
  // fail here.
  b->address6.bytes[15] ^= 1;
  EXPECT_FALSE(prop(KitchenSink::typeInterface(), "address6")->equal(a, b));
  // Only the end of the range differs, so both halves have to be compared.
  b->range.last ^= 1;
  EXPECT_FALSE(prop(KitchenSink::typeInterface(), "range")->equal(a, b));
}

TEST(ObjectFields, ForEachStringField) {
  Ptr<KitchenSink> k(new KitchenSink);
  // Maps field names to byte forms, not to readable text: the count 5 is four bytes with the 5
  // first.
  map<string, string> values;
  values[string("count")] = string("\x05\x00\x00\x00", 4);
  values[string("label")] = string("hello");
  values[string("status")] = string("\x09\x00\x00\x00", 4);
  KitchenSink::typeInterface()->forEachStringField(k, values, FIELD_USER);
  EXPECT_EQ(k->count, 5u);
  EXPECT_EQ(s(k->label), "hello");
  // The map has a value for status, but the mask passed is for user fields, so the entry is
  // skipped.
  EXPECT_EQ(k->status, 0u);
}

// ---- the base object ------------------------------------------------------------------------

TEST(BaseObject, NewObject) {
  Ptr<BaseObject> o(new BaseObject);
  EXPECT_EQ(o->id, -1);
  // The member is signed and the getter unsigned, so an object without an id shows -1 in one and
  // 0xFFFFFFFF in the other.
  EXPECT_EQ(o->getId(), 0xFFFFFFFFu);
  EXPECT_TRUE(o->name.empty());
  EXPECT_EQ(o->shadow, 0u);
  EXPECT_FALSE(o->getShadow());
  vector<Ptr<IMark>> marks;
  o->getFlags(marks);
  EXPECT_TRUE(marks.empty());
  EXPECT_EQ(o->getTextColor(), sysColor(SYSCOLOR_WINDOWTEXT));
  // An interface that the object does not have gives null, not an error.
  EXPECT_EQ(o->queryInterface(20), nullptr);
  EXPECT_TRUE(o->isEditable());
  EXPECT_EQ(o->getInterface(), BaseObject::typeInterface());
  Ptr<BaseObject> named(new BaseObject("n"));
  // A name alone gives the object no id.
  EXPECT_EQ(named->id, -1);
}

namespace {
// Overrides the enabled state alone. The mark and the gray text below show that the base class
// asks this method for both.
class DisabledObject : public BaseObject {
public:
  bool isEnabled() override { return false; }
};
}  // namespace

TEST(BaseObject, DisabledObjectHasOneMarkAndGrayText) {
  Ptr<BaseObject> o(new DisabledObject);
  vector<Ptr<IMark>> marks;
  o->getFlags(marks);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(s(marks[0]->getName()), "disabled");
  EXPECT_EQ(s(marks[0]->getTooltip()), "X - disabled");
  EXPECT_EQ(marks[0]->getValue(), 0);
  // Disabled objects share a single mark, so it can be recognised by its address.
  EXPECT_EQ(marks[0].get(), disabledFlag());
  EXPECT_EQ(o->getTextColor(), sysColor(SYSCOLOR_GRAYTEXT));
}

TEST(BaseObject, FlagTooltips) {
  Ptr<Flag> d(newFlag('D', "dynamic", nullptr));
  EXPECT_EQ(s(d->getTooltip()), "D - dynamic");
  Ptr<Flag> none(newFlag(0, "x", nullptr));
  EXPECT_EQ(s(none->getTooltip()), "");
  EXPECT_EQ(none->draw(nullptr, Rect(0, 0, 100, 100)), 0);
  Ptr<Flag> bare(newFlag('A', "", nullptr));
  EXPECT_EQ(s(bare->getTooltip()), "A");
}

TEST(BaseObject, DebugText) {
  // A line feed, with or without a carriage return before it, becomes a visible \n, while a lone
  // carriage return stays. A name of 30 characters is kept whole, one of 31 is cut to 30 and gets
  // "...". The id prints as unsigned, so -1 gives 4294967295.
  struct Case {
    const char* name;
    int32_t id;
    std::string suffix;
  } cases[] = {
      {"a\r\nb", 7, "-a\\nb(7)"},
      {"a\nb\rc", 1, "-a\\nb\rc(1)"},
      {"123456789012345678901234567890", 2, "-123456789012345678901234567890(2)"},
      {"1234567890123456789012345678901", 3, "-123456789012345678901234567890...(3)"},
      {"", -1, "-(4294967295)"},
  };
  for (const Case& c : cases) {
    Ptr<BaseObject> o(new BaseObject(c.id, c.name));
    std::string t = s(o->debugText());
    // Only the end is compared, as the address in the middle differs from run to run.
    EXPECT_EQ(t.substr(t.size() - c.suffix.size()), c.suffix) << c.name;
    EXPECT_EQ(t[0], '-');  // the root interface has no name
    // The address reads the same in every build: 0x and lower-case hexadecimal digits (the
    // runtimes' %p differ: the Windows one gives sixteen digits without 0x).
    std::ostringstream address;
    address << "-0x" << std::hex << (uintptr_t)o.get() << "-";
    EXPECT_EQ(t.find(address.str()), 0u) << t;
  }
  Ptr<Item> item(new Item(5, "it"));
  EXPECT_EQ(s(item->debugText()).rfind("Test Item-", 0), 0u);
  EXPECT_EQ(s(objectLogPrefix(item)), s(item->debugText()) + ": ");
  EXPECT_EQ(s(objectErrorText(item, "bad")), "ERROR: " + s(item->debugText()) + ": bad");
}

TEST(BaseObject, DestroyingAnObjectInATreeLeavesTheTreeConsistent) {
  // The tree links the objects without holding references, so something else has to keep them
  // alive.
  ObjectIdTree tree;
  vector<Ptr<BaseObject>> keep;
  for (int i = 1; i <= 20; ++i) {
    BaseObject* o = new BaseObject(i, "x");
    keep.push_back(Ptr<BaseObject>(o));
    tree.insertUnique(o);
  }
  EXPECT_EQ(tree.size(), 20u);
  // Ids start at 1, so index 6 is id 7. This was its last reference, and the object takes itself
  // out of the tree as it is destroyed.
  keep[6] = nullptr;  // id 7 goes away while in the tree
  EXPECT_EQ(tree.size(), 19u);
  EXPECT_EQ(tree.find(7u), nullptr);
  uint32_t last = 0, n = 0;
  for (BaseObject* o = tree.first(); o; o = tree.next(o)) {
    // The remaining ids must still rise from one to the next, which shows that the tree was
    // relinked correctly around the gap.
    EXPECT_GT((uint32_t)o->id, last);
    last = o->id;
    ++n;
  }
  EXPECT_EQ(n, 19u);
  tree.detachAll();
}

TEST(BaseObject, AssignmentKeepsCountTreeAndShadow) {
  ObjectIdTree tree;
  Ptr<KitchenSink> target(new KitchenSink);
  // A second holder makes the count differ from the source's, so a copied count would be noticed.
  Ptr<BaseObject> extra(target.get());
  target->id = 1;
  tree.insertUnique(target.get());
  nv::message m;
  target->putFields(m, MASK_SEND | MASK_CHANGED);
  BaseObject* shadow = target->getShadow();
  target->setStale(true);
  Ptr<KitchenSink> source(new KitchenSink);
  // The id is the key of the tree. Assigning another one while the target is linked would leave it
  // in the wrong place.
  source->id = 1;
  source->name = "copied";
  uint32_t count = target->refCount();
  *static_cast<BaseObject*>(target.get()) = *source;
  EXPECT_EQ(s(target->name), "copied");
  // The count, the tree links, the shadow and the stale mark belong to the object itself and not
  // to its value, so assignment leaves them alone.
  EXPECT_EQ(target->refCount(), count);
  EXPECT_TRUE(target->inTree());
  EXPECT_FALSE(source->inTree());
  EXPECT_EQ(target->getShadow(), shadow);
  EXPECT_TRUE(target->isStale());
  EXPECT_EQ(tree.size(), 1u);
  tree.detachAll();
}

TEST(BaseObject, CopyIsOutsideTreesWithoutShadow) {
  Ptr<KitchenSink> a(new KitchenSink);
  nv::message m;
  a->putFields(m, MASK_SEND | MASK_CHANGED);
  a->setStale(true);
  Ptr<OrderedObject> o(new OrderedObject);
  o->nextId = 4;
  Ptr<OrderedObject> copy(new OrderedObject(*o));
  EXPECT_EQ(copy->nextId, 4);
  EXPECT_FALSE(copy->orderHook()->linked());
  Ptr<BaseObject> b(new BaseObject(*a));
  // The source has both a shadow and a stale mark. The copy gets neither and starts with a count
  // of its own.
  EXPECT_EQ(b->shadow, 0u);
  EXPECT_EQ(b->refCount(), 1u);
}

TEST(OrderedObject, LeavesItsRingWhenDestroyed) {
  list_node ring;
  Ptr<OrderedObject> a(new OrderedObject), b(new OrderedObject), c(new OrderedObject);
  // Inserting before the head of a ring appends at its end, so the order is a, b, c.
  ring.insertBefore(a->orderHook());
  ring.insertBefore(b->orderHook());
  ring.insertBefore(c->orderHook());
  // Drops the last reference to b. Its destructor has to unlink the hook, or a would point to
  // freed memory.
  b = nullptr;
  EXPECT_EQ(ring.count(), 2u);
  EXPECT_EQ(a->orderHook()->next, c->orderHook());
  // Goes from the hook inside the object back to the object that contains it.
  EXPECT_EQ(OrderedObject::fromOrderHook(ring.next), a.get());
  ring.unlinkAll();
}

// ---- dumps ----------------------------------------------------------------------------------

TEST(ObjectDump, StreamOperatorWritesFieldsThatDifferFromDefaults) {
  ostringstream out;
  out << (BaseObject*)nullptr;
  EXPECT_EQ(s(out.str()), "NULL");

  Ptr<Item> item(new Item(3, "thing"));
  item->group = 7;
  ostringstream dump;
  dump << item.get();
  EXPECT_EQ(s(dump.str()), "Test Item:\n  sys-id=3\n  sys-name=thing\n  group=7");
  // The depth sets the indentation and must return to 0, or later dumps would start indented.
  EXPECT_EQ(base->traceDepth, 0);

  // A referenced object is dumped nested, indented by its depth.
  Ptr<KitchenSink> k(new KitchenSink);
  k->parent = item.get();
  ObjectProperty* p = prop(KitchenSink::typeInterface(), "parent");
  // The text starts with a line break, so that a nested object begins on the line below its field
  // name.
  EXPECT_EQ(s(p->toString(k)), "\nTest Item:\n  sys-id=3\n  sys-name=thing\n  group=7");
  Ptr<KitchenSink> empty(new KitchenSink);
  EXPECT_EQ(s(p->toString(empty)), "NULL");
  ostringstream nested;
  nested << (BaseObject*)k.get();
  // Each level adds four blanks: the inner type name has four, and its fields have six instead of
  // two.
  EXPECT_EQ(s(nested.str()),
            "Kitchen Sink:\n  parent=\n    Test Item:\n      sys-id=3\n      sys-name=thing\n      group=7");
  // A null element prints NULL directly after the element before it, with no separator.
  k->children = {Ptr<BaseObject>(item.get()), Ptr<BaseObject>()};
  EXPECT_EQ(s(prop(KitchenSink::typeInterface(), "children")->toString(k)),
            "\nTest Item:\n  sys-id=3\n  sys-name=thing\n  group=7NULL");
}

// ---- run-time types ----------------------------------------------------------------------------

namespace {
// The fixed part of a row. The columns added at run time lie behind it in the same block, so the
// class has to handle their destruction and the block's release itself.
class RuntimeRow : public BaseObject {
public:
  explicit RuntimeRow(RuntimeObjectType* t) : type(t) {}
  // The compiler does not know the run-time columns, so their strings and lists have to be
  // destroyed here, while the type member that describes them is still alive.
  ~RuntimeRow() override { type->destroyMembers(this); }
  ObjectInterface* getInterface() override { return &type->objectInterface; }
  // The block is larger than the class. Without this operator the compiler could pass the size of
  // RuntimeRow to a sized delete, which would be wrong.
  static void operator delete(void* p) { ::operator delete(p); }
  // Builds the row in memory that the caller supplies, because only the type knows how many bytes
  // the columns add.
  static BaseObject* construct(void* memory, RuntimeObjectType* t) { return new (memory) RuntimeRow(t); }
  // Keeps the type alive as long as one of its rows exists.
  Ptr<RuntimeObjectType> type;
  uint8_t small = 0;  // makes the fixed part end unaligned
};
}  // namespace

TEST(RuntimeObjectType, MembersAreAlignedAndPrepared) {
  // With 8-byte alignment, seven bytes of padding follow the member small. Taking them off makes
  // the fixed part end at an odd offset, so the columns have to be aligned by the type.
  Ptr<RuntimeObjectType> t(new RuntimeObjectType(sizeof(RuntimeRow) - 7, &RuntimeRow::construct));
  ObjectProperty* flag = t->addColumn("on", KIND_BOOL, new BoolField(0x1E0001), nullptr, FIELD_USER);
  ObjectProperty* big = t->addColumn("octets", KIND_U64, new U64Field(0x1E0002), nullptr, FIELD_USER);
  ObjectProperty* text = t->addColumn("descr", KIND_STRING, new StringField(0x1E0003), nullptr, FIELD_USER);
  ObjectProperty* small = t->addColumn("index", KIND_U32, new U32Field(0x1E0004), nullptr, FIELD_USER);
  ObjectProperty* oid = t->addColumn("oid", KIND_U32_LIST, new U32ListField(0x1E0005), nullptr, FIELD_USER);
  // Sets both forms of the name without entering the type in the registry, so the lookup by name
  // still finds nothing.
  t->objectInterface.rename(string("if Table"));
  EXPECT_EQ(s(t->objectInterface.strippedName), "ifTable");
  EXPECT_EQ(ObjectInterface::byName("if Table"), nullptr);
  EXPECT_EQ(big->offset % 8, 0u);
  EXPECT_EQ(text->offset % 8, 0u);
  EXPECT_EQ(small->offset % 4, 0u);
  EXPECT_EQ(oid->offset % 8, 0u);
  // Alignment must not be reached by overlapping: the number starts after the one byte of the
  // flag.
  EXPECT_GE(big->offset, flag->offset + 1);
  EXPECT_EQ(t->columns.size(), 5u);

  Ptr<BaseObject> row(t->newObject());
  // Numbers must start at zero, and strings and lists must be properly constructed, before
  // getFields assigns to them.
  EXPECT_EQ(*static_cast<uint64_t*>(big->member(row)), 0u);
  EXPECT_TRUE(static_cast<string*>(text->member(row))->empty());
  EXPECT_TRUE(static_cast<vector<uint32_t>*>(oid->member(row))->empty());
  nv::message m;
  // This value needs 41 bits, so storing it through a 32-bit member would lose it.
  m.setU64(0x1E0002, 1ull << 40);
  m.setString(0x1E0003, string("ether1"));
  m.setU32Array(0x1E0005, vector<uint32_t>({1, 3, 6}));
  row->getFields(m, MASK_APPLY);
  EXPECT_EQ(*static_cast<uint64_t*>(big->member(row)), 1ull << 40);
  EXPECT_EQ(s(*static_cast<string*>(text->member(row))), "ether1");
  EXPECT_EQ(s(text->toString(row)), "ether1");
}

TEST(RuntimeObjectType, UnknownKindIsLoggedAndLeftZero) {
  Ptr<RuntimeObjectType> t(new RuntimeObjectType(sizeof(RuntimeRow), &RuntimeRow::construct));
  t->addColumn("ip", KIND_IP, new IpField(0x1E0001), nullptr, FIELD_USER);
  // The kind is 1008, which newObject cannot prepare. The column is still added, and the problem
  // shows only when a row is made.
  ObjectProperty* list = t->addColumn("names", KIND_STRING_LIST, nullptr, nullptr, FIELD_USER);
  (void)list;
  // Kind 1008 is not prepared: logged; the test drops the column again before the row
  // dies so the zeroed vector is never destroyed.
  BaseObject* row;
  {
    // The message goes to cout, so the capture has to begin before the row is made.
    StreamCapture c(cout);
    row = t->newObject();
    EXPECT_NE(c.text().find("don't know how to initialize mem: 1008\n"), std::string::npos) << c.text();
  }
  t->objectInterface.properties.pop_back();
  // The row goes into a Ptr only now, after the column has been dropped, because its release at
  // the end of the test destroys the members of the columns still listed.
  Ptr<BaseObject> drop(row);
}

}  // namespace object_test
