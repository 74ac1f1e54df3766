// Choice convertors: an id chosen from an enumeration, shown and read by name.
#include "base/event.h"
#include "model/choice_convertors.h"
#include "model/collection.h"
#include "model/enum.h"
#include "tests/model/test_types.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// Built from pointer and length, so a zero byte inside the text does not cut off what gtest
// compares and prints.
std::string s(const string& t) { return std::string(t.c_str(), t.length()); }
// The convertor works on an untyped pointer to the field, so v must be a uint32_t that stays alive
// for the call.
std::string show(IConvertor* c, uint32_t v) {
  string out;
  c->toString(out, &v);
  return s(out);
}
// No test expects the start value back, so a fromString that left the field alone would show up as
// 12345.
uint32_t read(IConvertor* c, const char* text, uint32_t start = 12345) {
  uint32_t v = start;
  c->fromString(&v, string(text));
  return v;
}

// Ends at the null name, so id 0 is not a choice. The rows are sorted neither by id nor by name.
const MapEntry GREEK[] = {{2, "beta"}, {1, "alpha"}, {7, "gamma"}, {0, nullptr}};

TEST(SelectionConvertor, ShowsAndReadsNames) {
  Ptr<IConvertor> c(newSelectionConvertor(getArrayEnum(GREEK)));
  EXPECT_EQ("alpha", show(c, 1));
  EXPECT_EQ("beta", show(c, 2));
  EXPECT_EQ("", show(c, 3));
  EXPECT_TRUE(c->isSet(&GREEK[0].id));
  uint32_t three = 3;
  EXPECT_FALSE(c->isSet(&three));
  // A name, or the number of an existing item.
  EXPECT_EQ(2u, read(c, "beta"));
  EXPECT_EQ(2u, read(c, "2"));
  EXPECT_TRUE(c->isValidString(string("2")));
  EXPECT_TRUE(c->isValidString(string("gamma")));
  // "3" is a number without an item and "Beta" differs in case. Reading a bad text does not keep
  // the old value but stores 0xFFFFFFFF.
  for (const char* bad : {"3", "Beta", "", "delta", "-"}) {
    EXPECT_FALSE(c->isValidString(string(bad))) << bad;
    EXPECT_EQ(0xFFFFFFFFu, read(c, bad)) << bad;
  }
  // The default is 0, unlike the 0xFFFFFFFF that a failed read leaves.
  uint32_t v = 9;
  c->setDefault(&v);
  EXPECT_EQ(0u, v);
  EXPECT_EQ("selection", s(c->description()));
  // The choices are the source of combo-box items.
  IEnum* choices = static_cast<IEnum*>(c->queryInterface(IID_ENUM));
  ASSERT_TRUE(choices);
  EXPECT_EQ("gamma", s(IEnum::nameOf(choices, 7)));
  EXPECT_EQ(nullptr, c->queryInterface(IID_ENUM + 1));
}

TEST(SelectionConvertor, OrdersByNameOrById) {
  Ptr<IConvertor> byName(newSelectionConvertor(getArrayEnum(GREEK)));
  Ptr<IConvertor> byId(newSelectionConvertor2(getArrayEnum(GREEK)));
  // No item has id 0, so by name it compares as the empty text, before "alpha".
  uint32_t alpha = 1, beta = 2, gamma = 7, unknown = 0;
  EXPECT_TRUE(byName->less(&alpha, &beta));
  EXPECT_TRUE(byName->less(&beta, &gamma));
  EXPECT_TRUE(byName->less(&unknown, &alpha));  // the empty text first
  EXPECT_FALSE(byName->less(&gamma, &beta));
  EXPECT_TRUE(byId->less(&alpha, &beta));
  // Ids compare as unsigned: taken as signed, 0xFFFFFFFF would be -1 and come before 7.
  uint32_t none = 0xFFFFFFFF;
  EXPECT_TRUE(byId->less(&gamma, &none));
  EXPECT_EQ("selection", s(byId->description()));
}

TEST(SelectionConvertor, FollowsChangingChoices) {
  Ptr<TypedCollection<Item>> items(new TypedCollection<Item>);
  items->add(new Item(1, "tcp"));
  Ptr<IConvertor> c(newSelectionConvertor(items));
  int fired = 0;
  struct Count : EventListener {
    int* n;
    explicit Count(int* n) : n(n) {}
    void onEvent(IEvent*) override { ++*n; }
  };
  Ptr<IBase> sub(subscribe(c->getChangeSource(), new Count(&fired)));
  EXPECT_EQ("", show(c, 2));
  items->add(new Item(2, "udp"));
  // The convertor passes on one event for each addition or removal in its list.
  EXPECT_EQ(1, fired);
  EXPECT_EQ("udp", show(c, 2));
  EXPECT_EQ(2u, read(c, "udp"));
  items->remove(2);
  EXPECT_EQ(2, fired);
  EXPECT_EQ("", show(c, 2));
  EXPECT_FALSE(c->isValidString(string("udp")));
  // Released with its last reference, it stops following the list.
  sub = nullptr;
  c = nullptr;
  // A convertor still subscribed here would be called after it was freed.
  items->add(new Item(3, "icmp"));
}

}  // namespace
