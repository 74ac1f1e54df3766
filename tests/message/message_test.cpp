// nv::message: typed fields, copy on write, the hash tables and their growth, arrays,
// nested messages, comparisons, and a model-based random test against std::map.
#include "message/message.h"
#include "message/message_body.h"
#include "message/vocabulary.h"
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>

using namespace nv;

namespace {

bytes B(std::initializer_list<uint8_t> v) { return bytes(v.begin(), v.end()); }

// No message here owns a body of its own: default construction, copying, assigning and parsing
// zero bytes from a null pointer all end at the one static body, and so does a read of an absent
// key.
TEST(Message, EmptyMessagesShareTheStaticBody) {
  message a;
  message b(a);
  message c;
  c = b;
  EXPECT_EQ(a.body(), message_body::empty());
  EXPECT_EQ(b.body(), a.body());
  EXPECT_EQ(c.body(), a.body());
  EXPECT_TRUE(a.isEmpty());
  EXPECT_TRUE(b.isEmpty());
  message parsedFromNothing(nullptr, 0);
  EXPECT_TRUE(parsedFromNothing.isEmpty());
  EXPECT_EQ(parsedFromNothing.fieldCount(), 0u);
  // reading never detaches
  EXPECT_EQ(a.getU32(5), 0u);
  EXPECT_EQ(a.body(), message_body::empty());
  // The static body is not reference counted. Several messages point at it by now, yet refs still
  // stands at 1, so a count of 1 on this body does not mean a single user.
  EXPECT_EQ(message_body::empty()->refs, 1u);
}

TEST(Message, FindU32AtReadsOneElementOfAU32Array) {
  message m;
  m.setU32Array(SYS_TO, vector<uint32_t>{1005, 7, 9});
  m.setU32(SYS_CMD, 3);  // a u32 of another key and type is no array
  struct Case {
    uint32_t key, index;
    bool found;
    uint32_t value;
  } cases[] = {{SYS_TO, 0, true, 1005}, {SYS_TO, 2, true, 9}, {SYS_TO, 3, false, 0},
               {SYS_CMD, 0, false, 0},  {SYS_FROM, 0, false, 0}};
  for (const Case& c : cases) {
    uint32_t out = 0;
    EXPECT_EQ(m.findU32At(c.key, c.index, out), c.found) << c.key << "[" << c.index << "]";
    if (c.found) {
      EXPECT_EQ(out, c.value);
    }
  }
}

// One field number can hold a bool, a u32 and a string side by side, because the type sits in the
// bits from 27 up: 0xFF0004 as a u32 is 0x08FF0004. Typed accessors overwrite these bits with
// their own type, whatever the caller passed, while the untyped remove uses the key as given. A
// bare field number therefore means type 0, the bool, to remove.
TEST(Message, TypeBitsArePartOfTheKey) {
  message m;
  m.setU32(0xFF0004, 2);
  EXPECT_EQ(m.getU32(0x08FF0004), 2u);
  EXPECT_EQ(m.getU32(SYS_STATUS), 2u);
  EXPECT_TRUE(m.hasU32(0x20FF0004));  // the type bits are forced
  m.setBool(0xFF0004, true);
  EXPECT_EQ(m.fieldCount(), 2u);
  EXPECT_TRUE(m.getBool(0xFF0004));
  EXPECT_EQ(m.getU32(0xFF0004), 2u);
  m.setString(0xFF0004, "x");
  EXPECT_EQ(m.fieldCount(), 3u);
  // the untyped remove takes the type from the key unchanged
  m.remove(0x00FF0004);
  EXPECT_FALSE(m.hasBool(0xFF0004));
  EXPECT_TRUE(m.hasU32(0xFF0004));
  m.remove(0xFF0004);  // type 0 again: nothing left to remove
  EXPECT_TRUE(m.hasU32(0xFF0004));
  // SYS_STATUS already carries the u32 type bits, so here the untyped remove does reach the u32
  // and leaves the string alone.
  m.remove(SYS_STATUS);
  EXPECT_FALSE(m.hasU32(0xFF0004));
  EXPECT_EQ(m.getString(0x20FF0004), "x");
}

TEST(Message, CopyOnWrite) {
  message a;
  a.setU32(1, 10);
  a.setString(2, "two");
  message b(a);
  EXPECT_EQ(a.body(), b.body());
  EXPECT_EQ(a.body()->refs, 2u);
  // The body has two owners at this point, so the write gives b its own body first. Without that
  // step a would read 11 as well.
  b.setU32(1, 11);
  EXPECT_NE(a.body(), b.body());
  EXPECT_EQ(a.getU32(1), 10u);
  EXPECT_EQ(b.getU32(1), 11u);
  a.setString(2, "changed");
  EXPECT_EQ(b.getString(2), "two");
  EXPECT_EQ(a.getString(2), "changed");
  message c;
  c = a;
  // Removing counts as a write: c shares the body of a until here and must detach before the field
  // goes, or a would lose it too.
  c.removeString(2);
  EXPECT_TRUE(a.hasString(2));
  EXPECT_FALSE(c.hasString(2));
}

// A body made by parsing is marked unshareable, so copy construction and assignment build a new
// body instead of adding a reference. The mark does not pass to the copy: copyOfCopy shares with
// copy in the usual way.
TEST(Message, ParsedMessagesAreNeverShared) {
  message src;
  src.setU32(1, 5);
  bytes flat = src.flat();
  message parsed(flat);
  EXPECT_TRUE(parsed.body()->unshareable);
  message copy(parsed);
  EXPECT_NE(copy.body(), parsed.body());
  EXPECT_FALSE(copy.body()->unshareable);
  message copyOfCopy(copy);
  EXPECT_EQ(copyOfCopy.body(), copy.body());
  message assigned;
  assigned = parsed;
  EXPECT_NE(assigned.body(), parsed.body());
  EXPECT_EQ(assigned.getU32(1), 5u);
}

// A move hands over the body pointer itself, which is why the address stays the same through two
// moves. The source is pointed back at the static empty body, so it can still be read afterwards.
TEST(Message, MoveLeavesTheSourceEmpty) {
  message a;
  a.setU32(1, 1);
  message_body* body = a.body();
  message b(std::move(a));
  EXPECT_EQ(b.body(), body);
  EXPECT_EQ(a.body(), message_body::empty());
  message c;
  c = std::move(b);
  EXPECT_EQ(c.body(), body);
  EXPECT_TRUE(b.isEmpty());
}

// A u32 key (type bits 1) whose slot in an 11-slot table is the given one.
uint32_t u32KeyAtSlot(uint32_t slot, uint32_t nth) {
  uint32_t found = 0;
  for (uint32_t n = 0;; ++n) {
    uint32_t key = 0x08000000u | n;
    // The order of the two tests matters: found goes up only for keys that fall in the wanted
    // slot, because && skips the second part otherwise.
    if (key % 11 == slot && found++ == nth) return key;
  }
}

// The table is checked for growth before the new key goes in. With 11 slots the sixth key finds 5
// live and doubles the table; with 22 slots the twelfth key finds 11 live and still fits, and the
// thirteenth finds 12 and doubles it to 44. The reads after each growth show that the keys were
// placed anew for the new capacity.
TEST(Message, U32TableGrowsOnTheSixthKey) {
  message m;
  for (uint32_t i = 1; i <= 5; ++i) m.setU32(i, i * 100);
  EXPECT_EQ(m.body()->u32s.capacity, 11u);
  EXPECT_EQ(m.body()->u32s.live, 5u);
  m.setU32(6, 600);
  EXPECT_EQ(m.body()->u32s.capacity, 22u);
  for (uint32_t i = 1; i <= 6; ++i) EXPECT_EQ(m.getU32(i), i * 100);
  for (uint32_t i = 7; i <= 12; ++i) m.setU32(i, i);
  EXPECT_EQ(m.body()->u32s.capacity, 22u);  // 12 live
  m.setU32(13, 13);
  EXPECT_EQ(m.body()->u32s.capacity, 44u);
  for (uint32_t i = 7; i <= 13; ++i) EXPECT_EQ(m.getU32(i), i);
}

TEST(Message, RemovedSlotIsReused) {
  message m;
  // All three keys have slot 0 as their home, so k2 has to move on to slot 1 while k1 is there.
  uint32_t k1 = u32KeyAtSlot(0, 0), k2 = u32KeyAtSlot(0, 1), k3 = u32KeyAtSlot(0, 2);
  m.setU32(k1, 1);
  m.setU32(k2, 2);
  const u32_table& t = m.body()->u32s;
  EXPECT_EQ(t.slots[0].key, k1);
  EXPECT_EQ(t.slots[1].key, k2);
  m.removeU32(k1);
  // The slot is marked deleted and not empty, because an empty slot ends a probe: a search for k2
  // starts at slot 0 and would stop there without reaching slot 1.
  EXPECT_EQ(t.slots[0].key, SLOT_DELETED);
  EXPECT_EQ(t.live, 1u);
  EXPECT_EQ(m.getU32(k2), 2u);  // the probe walks over the tombstone
  // k3 probes from slot 0 and takes the place of the tombstone. The table is then read through
  // m.body() again and not through t, which refers into the body as it was before this write.
  m.setU32(k3, 3);
  EXPECT_EQ(m.body()->u32s.slots[0].key, k3);
  EXPECT_EQ(m.getU32(k3), 3u);
  EXPECT_FALSE(m.hasU32(k1));
}

TEST(Message, TombstonesAreDroppedWhenTheTableGrows) {
  message m;
  for (uint32_t i = 1; i <= 5; ++i) m.setU32(i, i);
  m.removeU32(1);
  m.removeU32(2);
  m.setU32(1, 9);  // live 3 -> 4
  m.setU32(2, 9);  // live 4 -> 5, into the tombstones
  EXPECT_EQ(m.body()->u32s.capacity, 11u);
  m.setU32(6, 9);  // live 5: grows first
  // This has to be a fatal check, since the loop below reads 22 slots and would run past the end
  // of a table still at 11.
  ASSERT_EQ(m.body()->u32s.capacity, 22u);
  for (uint32_t i = 0; i < 22; ++i) EXPECT_NE(m.body()->u32s.slots[i].key, SLOT_DELETED);
  EXPECT_EQ(m.fieldCount(), 6u);
}

// A single bool is kept in the body itself, and writing the same key again stays there. A second
// key moves both into a table and sets the inline key back to SLOT_EMPTY. The step is one way: the
// table stays after its last bool is removed, and the next bool goes into it, not inline.
TEST(Message, BoolsInlineThenInATable) {
  message m;
  m.setBool(1, true);
  EXPECT_EQ(m.body()->bools, nullptr);
  EXPECT_EQ(m.body()->inlineBoolKey, typedKey(1, VT_BOOL));
  m.setBool(1, false);
  EXPECT_EQ(m.body()->bools, nullptr);
  // The default is true on purpose: a stored false and a missing field would look the same with a
  // default of false.
  EXPECT_FALSE(m.getBool(1, true));
  m.setBool(2, true);
  ASSERT_NE(m.body()->bools, nullptr);
  EXPECT_EQ(m.body()->inlineBoolKey, SLOT_EMPTY);
  EXPECT_FALSE(m.getBool(1, true));
  EXPECT_TRUE(m.getBool(2));
  m.removeBool(1);
  m.removeBool(2);
  EXPECT_EQ(m.fieldCount(), 0u);
  ASSERT_NE(m.body()->bools, nullptr);
  m.setBool(3, true);
  EXPECT_EQ(m.body()->inlineBoolKey, SLOT_EMPTY);
  EXPECT_EQ(m.body()->bools->live, 1u);
  EXPECT_TRUE(m.getBool(3));
  // a copy of a body with a bool table keeps it
  message c(m);
  c.setBool(4, false);
  EXPECT_TRUE(c.getBool(3));
  EXPECT_FALSE(m.hasBool(4));
}

TEST(Message, DefaultsAndFind) {
  message m;
  EXPECT_EQ(m.getString(7), "");
  EXPECT_EQ(m.getString(7, "dflt"), "dflt");
  EXPECT_EQ(m.getU32(7, 42), 42u);
  EXPECT_EQ(m.getAddr6(7), IPv6Address());
  EXPECT_TRUE(m.getRaw(7).empty());
  uint32_t out = 99;
  // A find that misses returns false and leaves the output as it was, so callers can preset their
  // own default. The same holds for findString further down, where key 7 exists, but only as a
  // u32.
  EXPECT_FALSE(m.findU32(7, out));
  EXPECT_EQ(out, 99u);
  m.setU32(7, 0xFFFFFFFE);
  int32_t signedOut = 0;
  EXPECT_TRUE(m.findInt(7, signedOut));
  // The value is stored as 32 unsigned bits and findInt reads the same bits as signed: 0xFFFFFFFE
  // becomes -2.
  EXPECT_EQ(signedOut, -2);
  string s = "keep";
  EXPECT_FALSE(m.findString(7, s));
  EXPECT_EQ(s, "keep");
  m.setString(7, "seven");
  EXPECT_TRUE(m.findString(7, s));
  EXPECT_EQ(s, "seven");
}

TEST(Message, ArrayElements) {
  message m;
  // Setting an element past the end creates the array if needed and fills the gap with zeros, here
  // indexes 0 to 2. Strings are filled with empty ones and bools with false in the same way.
  m.setU32At(5, 3, 7);
  EXPECT_EQ(m.getU32Array(5), (vector<uint32_t>{0, 0, 0, 7}));
  m.addU32(5, 7);
  EXPECT_EQ(m.u32ArrayCount(5), 5u);
  EXPECT_TRUE(m.u32ArrayContains(5, 7));
  // Removal is by value and takes out each match: {0, 0, 0, 7, 7} loses both sevens and keeps the
  // zeros in order.
  m.removeFromU32Array(5, 7);
  EXPECT_EQ(m.getU32Array(5), (vector<uint32_t>{0, 0, 0}));
  EXPECT_FALSE(m.u32ArrayContains(5, 7));

  m.setStringAt(6, 1, "b");
  EXPECT_EQ(m.getStringArray(6), (vector<string>{"", "b"}));
  string more[2] = {"c", "d"};
  m.addStrings(6, more, 2);
  EXPECT_EQ(m.stringArrayCount(6), 4u);
  EXPECT_EQ(m.stringArrayRef(6).getString(3), "d");

  m.addBool(8, true);
  m.addBool(8, false);
  m.setBoolAt(8, 3, true);
  EXPECT_EQ(m.getBoolArray(8), B({1, 0, 0, 1}));
  m.setBoolArray(9, B({0, 5, 1}));
  EXPECT_EQ(m.getBoolArray(9), B({0, 1, 1}));  // elements are 0 or 1

  m.setU32Array1(10, 1);
  m.setU32Array2(11, 1, 2);
  m.setU32Array3(12, 1, 2, 3);
  EXPECT_EQ(m.getU32Array(12), (vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(m.u32ArrayCount(11), 2u);

  message inner;
  inner.setU32(1, 1);
  m.addMessage(STD_OBJS, inner);
  m.addMessage(STD_OBJS, inner.flat());
  field_ref objs = m.messageArrayRef(STD_OBJS);
  EXPECT_EQ(objs.size(), 2u);
  EXPECT_EQ(objs.getMessage(1).getU32(1), 1u);
  // An index past the end gives an empty message and not an error; index 2 is one past the two
  // elements.
  EXPECT_TRUE(objs.getMessage(2).isEmpty());
  EXPECT_TRUE(m.messageArrayContains(STD_OBJS, inner.flat()));
}

TEST(Message, RawAndStringAppends) {
  message m;
  m.appendRaw(1, 0xAA);
  m.appendRawBytes(1, "\x01\x02\xAA", 3);
  EXPECT_EQ(m.getRaw(1), B({0xAA, 1, 2, 0xAA}));
  EXPECT_TRUE(m.rawContains(1, 2));
  // The second argument is a byte value, not an index. Both 0xAA bytes go, the first and the last,
  // and 1, 2 remain.
  m.removeFromRaw(1, 0xAA);
  EXPECT_EQ(m.getRaw(1), B({1, 2}));
  m.appendString(2, 'a');
  m.appendStringText(2, "bcd", 2);
  EXPECT_EQ(m.getString(2), "abc");
}

// Asking for a reference is a write: a missing field is created with its default value, unlike the
// get calls, which leave the message as it is. The key in the reference carries the type bits, so
// 3 becomes 0x08000003.
TEST(Message, RefCreatesTheField) {
  message m;
  field_ref r = m.u32Ref(3);
  EXPECT_EQ(r.key, 0x08000003u);
  EXPECT_EQ(r.position, 0u);
  EXPECT_TRUE(m.hasU32(3));
  m.stringArrayRef(4);
  EXPECT_TRUE(m.hasStringArray(4));
  m.boolRef(5);
  EXPECT_TRUE(m.hasBool(5));
  EXPECT_FALSE(m.getBool(5));
}

TEST(Message, EqualityIgnoresOrder) {
  message a, b;
  a.setU32(1, 1);
  a.setString(2, "x");
  a.addU32(3, 9);
  b.addU32(3, 9);
  b.setString(2, "x");
  b.setU32(1, 1);
  EXPECT_TRUE(a == b);
  b.setBool(4, true);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(b.contains(a));
  EXPECT_FALSE(a.contains(b));
  EXPECT_EQ(message::commonKeys(b, a).size(), 3u);
  // nested messages compare by content, not by bytes
  // two keys of one hash slot: the slot order follows the insertion order
  uint32_t k1 = u32KeyAtSlot(3, 0), k2 = u32KeyAtSlot(3, 1);
  message n1, n2;
  n1.setU32(k1, 1);
  n1.setU32(k2, 2);
  n2.setU32(k2, 2);
  n2.setU32(k1, 1);
  message x, y;
  x.setMessage(5, n1);
  y.setMessage(5, n2);
  // Both keys have home slot 3, so whichever is set first takes it and the flat bytes list the two
  // in different orders. This check makes sure of that difference; without it the next comparison
  // could pass on equal bytes alone.
  EXPECT_NE(x.getMessage(5), y.getMessage(5));
  EXPECT_TRUE(x == y);
  n2.setU32(k1, 3);
  y.setMessage(5, n2);
  EXPECT_FALSE(x == y);
}

TEST(Message, DeepNestingIsComparedOnlyToTheCap) {
  // Two equal chains, 200 levels deep, with the innermost fields in a different order:
  // equal down to the cap, then only identical bytes count.
  auto chain = [](bool swapped, uint32_t levels) {
    uint32_t k1 = u32KeyAtSlot(3, 0), k2 = u32KeyAtSlot(3, 1);
    message inner;
    if (swapped) {
      inner.setU32(k2, 2);
      inner.setU32(k1, 1);
    } else {
      inner.setU32(k1, 1);
      inner.setU32(k2, 2);
    }
    bytes flat = inner.flat();
    // Each round wraps the bytes so far as field 9 of a new message, so the pair with the swapped
    // order ends up levels deep.
    for (uint32_t i = 0; i < levels; ++i) {
      message outer;
      outer.setMessage(9, flat);
      flat = outer.flat();
    }
    return message(flat);
  };
  EXPECT_TRUE(chain(false, 200) == chain(false, 200));
  // The swapped order is accepted 10 levels down and refused 200 levels down, so the cap lies
  // somewhere between. The line before shows that a chain beyond the cap still equals one with the
  // same bytes.
  EXPECT_TRUE(chain(false, 10) == chain(true, 10));
  EXPECT_FALSE(chain(false, 200) == chain(true, 200));
}

TEST(Message, RemoveMatchingKeysOfAndMerge) {
  message m;
  m.setU32(0x100001, 1);
  m.setU32(0x100002, 2);
  m.setString(0x100003, "s");
  m.setU32(0x200001, 3);
  // A key goes when key & 0xFF0000 equals 0x100000, unless its typed key is in the list. The mask
  // leaves out the type bits, so the string 0x100003 goes along with the u32 0x100001, while
  // 0x200001 gives 0x200000 and stays.
  m.removeMatching(0x100000, 0xFF0000, vector<uint32_t>{typedKey(0x100002, VT_U32)});
  EXPECT_FALSE(m.hasU32(0x100001));
  EXPECT_TRUE(m.hasU32(0x100002));
  EXPECT_FALSE(m.hasString(0x100003));
  EXPECT_TRUE(m.hasU32(0x200001));

  message other;
  other.setU32(0x100002, 2);    // equal value: removed
  other.setU32(0x200001, 99);   // different value: kept
  m.removeKeysOf(other);
  EXPECT_FALSE(m.hasU32(0x100002));
  EXPECT_EQ(m.getU32(0x200001), 3u);

  message add;
  add.setU32(0x200001, 4);
  add.addU32(5, 1);
  add.setBool(6, true);
  m.addU32(5, 7);
  m.addU32(5, 8);
  m.merge(add);
  EXPECT_EQ(m.getU32(0x200001), 4u);
  EXPECT_EQ(m.getU32Array(5), (vector<uint32_t>{1}));  // arrays are replaced whole
  EXPECT_TRUE(m.getBool(6));

  message empty;
  empty.merge(add);
  EXPECT_EQ(empty.body(), add.body());  // an empty message simply shares
  // self already shares the body of add, so merging add into it must leave that body in place and
  // not make a copy.
  message self(add);
  self.merge(add);
  EXPECT_EQ(self.body(), add.body());
}

TEST(Message, KeysOrderBoolsU32sScalarsArrays) {
  message m;
  m.addU32(10, 1);
  m.setString(11, "a");
  m.setU32(12, 1);
  m.setBool(13, true);
  m.setU64(14, 5);
  vector<uint32_t> k = m.keys();
  ASSERT_EQ(k.size(), 5u);
  EXPECT_EQ(k[0], typedKey(13, VT_BOOL));
  EXPECT_EQ(k[1], typedKey(12, VT_U32));
  EXPECT_EQ(k[2], typedKey(14, VT_U64));  // newest first in the lists
  EXPECT_EQ(k[3], typedKey(11, VT_STRING));
  EXPECT_EQ(k[4], typedKey(10, VT_U32_ARRAY));
}

// An error is told by SYS_STATUS, not by the presence of an error number: with none given the code
// is ERROR_UNKNOWN, and the text output is cleared. An empty text is not stored as a field, and
// errorText then falls back to a text for the code. The number in brackets is the low part of the
// code: 0xFE000D shows 13 and 0x10002A shows 42.
TEST(Message, ErrorReplies) {
  message good;
  EXPECT_FALSE(good.isError());
  EXPECT_EQ(errorText(good), "ok");
  message noErrno;
  noErrno.setU32(SYS_STATUS, STATUS_ERROR);
  uint32_t code = 0;
  string text = "x";
  EXPECT_TRUE(noErrno.isError(&code, &text));
  EXPECT_EQ(code, ERROR_UNKNOWN);
  EXPECT_EQ(text, "");
  message timeout(ERROR_TIMEOUT, "");
  EXPECT_TRUE(timeout.isError(&code));
  EXPECT_EQ(code, 0xFE000Du);
  EXPECT_FALSE(timeout.hasString(SYS_ERRSTR));
  EXPECT_EQ(errorText(timeout), "std failure: timeout (13)");
  message withText(0x10002A, "no such device");
  EXPECT_EQ(errorText(withText), "no such device (42)");
}

TEST(Message, Paths) {
  message m;
  m.setU32Array2(SYS_TO, 1, 2);
  // pushTo puts the new hop in front and popTo takes the front one off, so the two undo each
  // other. popTo on a message without a path does not create the field.
  m.pushTo(9);
  EXPECT_EQ(m.getU32Array(SYS_TO), (vector<uint32_t>{9, 1, 2}));
  m.popTo();
  EXPECT_EQ(m.getU32Array(SYS_TO), (vector<uint32_t>{1, 2}));
  m.pushFrom(4);
  EXPECT_EQ(m.getU32Array(SYS_FROM), (vector<uint32_t>{4}));
  message none;
  none.popTo();
  EXPECT_TRUE(none.isEmpty());
  // A -1 ends the list and is not part of the path. For makeDevicePath a first argument of 0 or
  // 0xFFFFFFFF means no leading hops, so only the remaining arguments appear.
  EXPECT_EQ(makePath(103, 7, -1), (vector<uint32_t>{103, 7}));
  EXPECT_TRUE(makePath(-1).empty());
  EXPECT_EQ(makeDevicePath(0, 12, -1), (vector<uint32_t>{12}));
  EXPECT_EQ(makeDevicePath(5, 12, 3), (vector<uint32_t>{103, 78, 5, 12, 3}));
  EXPECT_EQ(makeDevicePath(0xFFFFFFFF, 12, 3), (vector<uint32_t>{12, 3}));
}

// ---- model-based random test -------------------------------------------------------------

// The model keeps every value in a canonical text form keyed by the typed key.
typedef std::map<uint32_t, std::string> Model;

std::string enc(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }
std::string encBytes(const bytes& b) { return enc(b.data(), b.size()); }
// The length in front keeps element borders apart in the joined text: without it {"ab", "c"} and
// {"a", "bc"} would look equal, and empty elements would vanish.
std::string lenPrefixed(const std::string& s) {
  uint32_t n = (uint32_t)s.size();
  return enc(&n, 4) + s;
}

// The model form of the field of a typed key as the message holds it.
std::string read(const message& m, uint32_t k) {
  switch (keyType(k)) {
    case VT_BOOL: return m.getBool(k) ? "1" : "0";
    case VT_U32: return std::to_string(m.getU32(k));
    case VT_U64: return std::to_string(m.getU64(k));
    case VT_ADDR6: return enc(m.getAddr6(k).bytes, 16);
    case VT_STRING: return enc(m.getString(k).data(), m.getString(k).size());
    case VT_MESSAGE: return encBytes(m.getMessage(k));
    case VT_RAW: return encBytes(m.getRaw(k));
    case VT_BOOL_ARRAY: return encBytes(m.getBoolArray(k));
    case VT_U32_ARRAY: {
      vector<uint32_t> v = m.getU32Array(k);
      return enc(v.data(), v.size() * 4);
    }
    case VT_U64_ARRAY: {
      vector<uint64_t> v = m.getU64Array(k);
      return enc(v.data(), v.size() * 8);
    }
    case VT_ADDR6_ARRAY: {
      vector<IPv6Address> v = m.getAddr6Array(k);
      return enc(v.data(), v.size() * 16);
    }
    case VT_STRING_ARRAY: {
      std::string s;
      for (const string& x : m.getStringArray(k)) s += lenPrefixed(enc(x.data(), x.size()));
      return s;
    }
    default: {
      std::string s;
      vector<bytes> v = keyType(k) == VT_RAW_ARRAY ? m.getRawArray(k) : m.getMessageArray(k);
      for (const bytes& x : v) s += lenPrefixed(encBytes(x));
      return s;
    }
  }
}

bool has(const message& m, uint32_t k) {
  switch (keyType(k)) {
    case VT_BOOL: return m.hasBool(k);
    case VT_U32: return m.hasU32(k);
    case VT_U64: return m.hasU64(k);
    case VT_ADDR6: return m.hasAddr6(k);
    case VT_STRING: return m.hasString(k);
    case VT_MESSAGE: return m.hasMessage(k);
    case VT_RAW: return m.hasRaw(k);
    case VT_BOOL_ARRAY: return m.hasBoolArray(k);
    case VT_U32_ARRAY: return m.hasU32Array(k);
    case VT_U64_ARRAY: return m.hasU64Array(k);
    case VT_ADDR6_ARRAY: return m.hasAddr6Array(k);
    case VT_STRING_ARRAY: return m.hasStringArray(k);
    case VT_MESSAGE_ARRAY: return m.hasMessageArray(k);
    default: return m.hasRawArray(k);
  }
}

struct Random {
  std::mt19937 rng;
  explicit Random(uint32_t seed) : rng(seed) {}
  // Gives 0 to n - 1. n must be at least 1, because n - 1 wraps round for 0.
  uint32_t below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); }
  uint32_t u32() { return below(4) == 0 ? below(300) : (uint32_t)rng(); }
  uint64_t u64() { return (uint64_t)rng() << 32 | rng(); }
  bytes blob() {
    // One draw in six may be up to 399 bytes long, the others at most 11, and both ranges include
    // the empty value.
    uint32_t n = below(6) == 0 ? below(400) : below(12);
    bytes b(n);
    for (uint8_t& x : b) x = (uint8_t)rng();
    return b;
  }
  string text() {
    bytes b = blob();
    // Empty bytes are handled apart, since data() of an empty vector may be null and should not
    // reach the string constructor.
    return b.empty() ? string() : string(reinterpret_cast<const char*>(b.data()), b.size());
  }
  IPv6Address addr() {
    IPv6Address a;
    for (uint8_t& x : a.bytes) x = (uint8_t)rng();
    return a;
  }
  bytes nested() {
    message m;
    // Field numbers repeat within 0 to 4, so a later round may overwrite an earlier one and the
    // message can hold fewer fields than rounds.
    for (uint32_t i = below(3); i > 0; --i) m.setU32(below(5), u32());
    if (below(2)) m.setString(1, text());
    return m.flat();
  }
  // Sets a random value of the key's type into the message; returns its model form.
  std::string set(message& m, uint32_t k) {
    switch (keyType(k)) {
      case VT_BOOL: {
        bool v = below(2);
        m.setBool(k, v);
        return v ? "1" : "0";
      }
      case VT_U32: {
        uint32_t v = u32();
        m.setU32(k, v);
        return std::to_string(v);
      }
      case VT_U64: {
        uint64_t v = u64();
        m.setU64(k, v);
        return std::to_string(v);
      }
      case VT_ADDR6: {
        IPv6Address a = addr();
        m.setAddr6(k, a);
        return enc(a.bytes, 16);
      }
      case VT_STRING: {
        string s = text();
        m.setString(k, s);
        return enc(s.data(), s.size());
      }
      case VT_MESSAGE: {
        bytes b = nested();
        m.setMessage(k, b);
        return encBytes(b);
      }
      case VT_RAW: {
        bytes b = blob();
        m.setRaw(k, b);
        return encBytes(b);
      }
      case VT_BOOL_ARRAY: {
        bytes b(below(5));
        // Only 0 and 1 are drawn because the message stores bool elements in that form; any other
        // byte would read back as 1 and differ from the model.
        for (uint8_t& x : b) x = (uint8_t)below(2);
        m.setBoolArray(k, b);
        return encBytes(b);
      }
      case VT_U32_ARRAY: {
        vector<uint32_t> v(below(5));
        for (uint32_t& x : v) x = u32();
        m.setU32Array(k, v);
        return enc(v.data(), v.size() * 4);
      }
      case VT_U64_ARRAY: {
        vector<uint64_t> v(below(5));
        for (uint64_t& x : v) x = u64();
        m.setU64Array(k, v);
        return enc(v.data(), v.size() * 8);
      }
      case VT_ADDR6_ARRAY: {
        vector<IPv6Address> v;
        // The count is drawn once, in the loop's start, and counted down. A draw in the condition
        // would pick a new limit on each round.
        for (uint32_t i = below(4); i > 0; --i) v.push_back(addr());
        m.setAddr6Array(k, v);
        return enc(v.data(), v.size() * 16);
      }
      case VT_STRING_ARRAY: {
        vector<string> v;
        std::string s;
        for (uint32_t i = below(4); i > 0; --i) {
          v.push_back(text());
          s += lenPrefixed(enc(v.back().data(), v.back().size()));
        }
        m.setStringArray(k, v);
        return s;
      }
      default: {
        vector<bytes> v;
        std::string s;
        for (uint32_t i = below(4); i > 0; --i) {
          v.push_back(keyType(k) == VT_MESSAGE_ARRAY ? nested() : blob());
          s += lenPrefixed(encBytes(v.back()));
        }
        if (keyType(k) == VT_MESSAGE_ARRAY)
          m.setMessageArray(k, v);
        else
          m.setRawArray(k, v);
        return s;
      }
    }
  }
  uint32_t key() {
    static const uint32_t types[] = {0, 1, 2, 3, 4, 5, 6, 16, 17, 18, 19, 20, 21, 22};
    // The 14 is the length of the table above and has to follow it when a type is added.
    uint32_t t = types[below(14)];
    // Three draws in four use a field below 12, so that sets, removes and lookups often meet the
    // same key; the rest spread over 24 bits, clear of bit 26 and the type bits.
    uint32_t field = below(4) == 0 ? (uint32_t)rng() & 0x00FFFFFF : below(12);
    if (below(8) == 0) field |= KEY_BIT_26;
    return typedKey(field, t);
  }
};

void removeTyped(message& m, uint32_t k) {
  switch (keyType(k)) {
    case VT_BOOL: m.removeBool(k); break;
    case VT_U32: m.removeU32(k); break;
    case VT_STRING: m.removeString(k); break;
    case VT_U32_ARRAY: m.removeU32Array(k); break;
    case VT_MESSAGE_ARRAY: m.removeMessageArray(k); break;
    // The untyped remove works for the other types because k comes from typedKey or from the model
    // and so already holds its type bits.
    default: m.remove(k); break;
  }
}

// The count catches extra fields, the loop missing or wrong ones, and the last part checks keys().
// A failed ASSERT returns from this helper only, so the calling test carries on after it.
void expectMatches(const message& m, const Model& model, const char* what) {
  ASSERT_EQ(m.fieldCount(), model.size()) << what;
  for (const auto& kv : model) {
    ASSERT_TRUE(has(m, kv.first)) << what << " key " << std::hex << kv.first;
    ASSERT_EQ(read(m, kv.first), kv.second) << what << " key " << std::hex << kv.first;
  }
  std::vector<uint32_t> keys;
  for (uint32_t k : m.keys()) keys.push_back(k);
  // keys() lists by kind of storage and insertion, while the map runs in ascending key order, so
  // the keys are sorted before they are compared.
  std::sort(keys.begin(), keys.end());
  std::vector<uint32_t> expected;
  for (const auto& kv : model) expected.push_back(kv.first);
  ASSERT_EQ(keys, expected) << what;
}

// Six messages each have a model that gets the same change in the same step. Of 100 draws about 45
// set, 15 remove, 10 copy, 5 go through flat bytes, 3 clear, 4 look up and 18 change array
// elements. The fixed seed repeats the run, but one more or one fewer draw anywhere shifts all
// steps after it.
TEST(MessageModel, RandomOperationsAgainstStdMap) {
  Random r(20240611);
  const int SLOTS = 6;
  std::vector<message> msgs(SLOTS);
  std::vector<Model> models(SLOTS);
  for (int step = 0; step < 20000; ++step) {
    int i = (int)r.below(SLOTS);
    message& m = msgs[i];
    Model& model = models[i];
    uint32_t op = r.below(100);
    if (op < 45) {
      uint32_t k = r.key();
      model[k] = r.set(m, k);
    } else if (op < 60) {
      // remove: an existing key most of the time
      uint32_t k = r.key();
      if (!model.empty() && r.below(4)) {
        auto it = model.begin();
        std::advance(it, r.below((uint32_t)model.size()));
        k = it->first;
      }
      removeTyped(m, k);
      model.erase(k);
    } else if (op < 70) {
      int j = (int)r.below(SLOTS);
      // j may equal i, so assigning a message to itself is covered as well.
      msgs[j] = msgs[i];  // a shared body until one of them writes
      models[j] = models[i];
    } else if (op < 75) {
      // flatten and parse back: the same fields
      bytes flat = m.flat();
      // flatSize is an upper bound and may be larger than the bytes really written, so the check
      // is not for equality.
      ASSERT_LE(flat.size(), m.flatSize());
      bool ok = false;
      message back(flat, &ok);
      ASSERT_TRUE(ok);
      expectMatches(back, model, "round trip");
      ASSERT_TRUE(back == m);
      // Half the time the message goes on from the parsed copy, so later steps also work on bodies
      // that were rebuilt from bytes.
      if (r.below(2)) m = back;
    } else if (op < 78) {
      m = message();
      model.clear();
    } else if (op < 82) {
      uint32_t k = r.key();
      bool expect = model.count(k) != 0;
      ASSERT_EQ(has(m, k), expect);
      if (expect) {
        ASSERT_EQ(read(m, k), model[k]);
      }
    } else {
      // element operations on u32 and string arrays
      uint32_t field = r.below(6);
      if (r.below(2)) {
        // Fields 0 to 5 and values 0 to 3 are few on purpose: the arrays collect duplicates, and a
        // removal by value often has something to remove.
        uint32_t k = typedKey(field, VT_U32_ARRAY), v = r.below(4);
        // This creates an empty entry in the model when the key is absent, also on the way to a
        // removal.
        std::string& s = model[k];
        if (r.below(3)) {
          m.addU32(k, v);
          s += enc(&v, 4);
        } else {
          m.removeFromU32Array(k, v);
          std::string kept;
          for (size_t p = 0; p + 4 <= s.size(); p += 4)
            if (memcmp(s.data() + p, &v, 4) != 0) kept += s.substr(p, 4);
          s = kept;
          // The message decides whether an array stays once its last element is gone, and the
          // model follows it. This also drops the entry just created when there was no array to
          // remove from.
          if (!m.hasU32Array(k)) model.erase(k);
        }
      } else {
        uint32_t k = typedKey(field, VT_STRING_ARRAY);
        string t = r.text();
        m.addString(k, t);
        model[k] += lenPrefixed(enc(t.data(), t.size()));
      }
    }
    if (step % 64 == 0)
      for (int j = 0; j < SLOTS; ++j) expectMatches(msgs[j], models[j], "periodic");
  }
  // The last periodic check is at step 19968, so the 31 steps after it are covered only here.
  for (int j = 0; j < SLOTS; ++j) expectMatches(msgs[j], models[j], "final");
}

}  // namespace
