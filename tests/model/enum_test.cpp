// Enumerations: the fixed enumerations of static tables and name arrays, their caches, the
// single-entry enumerations, the MAC vendor enumeration and the sort of ids by name.
#include "model/enum.h"
#include "model/mark.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace enum_test {

namespace {
std::string S(const string& s) { return std::string(s.data(), s.length()); }

// Starts with a null item and hands each item back to get the one after it, until null comes.
// Names are copied, so the result stays valid after the items are gone.
std::vector<std::pair<uint32_t, std::string>> walk(IEnum* e) {
  std::vector<std::pair<uint32_t, std::string>> r;
  for (BaseObject* item = e->next(nullptr); item; item = e->next(item)) r.push_back({item->getId(), S(e->itemName(item))});
  return r;
}

// A null name ends a table, so the 7 beside it is never an entry: find(7) gives null.
const MapEntry EMPTY[] = {{7, nullptr}};
// The ids are out of order, and 0xFFFFFFF0 would be -16 in a signed comparison and come first. The
// walk in id order therefore shows both the sorting and that ids compare as unsigned.
const MapEntry UNITS[] = {{3, "pps"}, {1, "bps"}, {0xFFFFFFF0u, "last"}, {2, "Bps"}, {0, nullptr}};
const MapEntry UNITS_COPY[] = {{3, "pps"}, {1, "bps"}, {0xFFFFFFF0u, "last"}, {2, "Bps"}, {0, nullptr}};
// A name's index is its id. The empty text uses up index 1 without giving an item.
const char* const NAMES[] = {"a", "", "c", nullptr};
}  // namespace

TEST(Enumerations, EmptyTable) {
  ArrayEnum e(EMPTY);
  e.addRef();
  EXPECT_EQ(e.next(nullptr), nullptr);
  EXPECT_EQ(e.find(7), nullptr);
  EXPECT_EQ(e.find(0), nullptr);
  // Nothing in a static table can change, so there is no subscription to hold and callers must
  // accept null.
  EXPECT_EQ(e.subscribe([](uint32_t, void*) {}), nullptr);
}

TEST(Enumerations, TableInIdOrder) {
  Ptr<ArrayEnum> e = new ArrayEnum(UNITS);
  EXPECT_EQ(walk(e), (std::vector<std::pair<uint32_t, std::string>>{{1, "bps"}, {2, "Bps"}, {3, "pps"}, {0xFFFFFFF0u, "last"}}));
  ASSERT_NE(e->find(2), nullptr);
  EXPECT_EQ(S(e->find(2)->name), "Bps");
  EXPECT_EQ(e->find(4), nullptr);
  EXPECT_EQ(S(IEnum::nameOf(e, 3)), "pps");
  EXPECT_EQ(S(IEnum::nameOf(e, 4)), "");
  EXPECT_EQ(S(IEnum::nameOf(nullptr, 4)), "");
  // The enumeration is an "Object List" that answers the enumeration interface.
  EXPECT_EQ(e->queryInterface(IID_ENUM), static_cast<IEnum*>(e.get()));
  EXPECT_EQ(e->queryInterface(3), nullptr);
  EXPECT_EQ(S(e->name), "");
  EXPECT_FALSE(e->ordered);
  // Item look and feel come from the items.
  BaseObject* item = e->find(1);
  EXPECT_EQ(e->parentId(item), 0xFFFFFFFFu);
  EXPECT_TRUE(e->itemEnabled(item));
  EXPECT_FALSE(e->itemMark(item));
  EXPECT_EQ(e->itemIcon(item), nullptr);
  EXPECT_EQ(e->itemImage(item), nullptr);
  EXPECT_EQ(e->itemTextColor(item), item->getTextColor());
  vector<Ptr<IMark>> flags;
  e->itemFlags(item, flags);
  EXPECT_TRUE(flags.empty());
}

TEST(Enumerations, ItemsOutliveTheEnumerationOnlyWhenHeld) {
  Ptr<BaseObject> kept;
  {
    Ptr<ArrayEnum> e = new ArrayEnum(UNITS);
    kept = e->find(3);
    // One reference is the enumeration's, the other is kept's.
    EXPECT_EQ(kept->refCount(), 2u);
  }
  // The enumeration has died with its scope, given up its reference and let the item out of its
  // tree.
  EXPECT_EQ(kept->refCount(), 1u);
  EXPECT_FALSE(kept->inTree());
  EXPECT_EQ(S(kept->name), "pps");
}

TEST(Enumerations, NameArrays) {
  Ptr<ArrayEnum> e = new ArrayEnum(NAMES);
  // "c" keeps id 2: leaving out the empty name does not renumber those after it.
  EXPECT_EQ(walk(e), (std::vector<std::pair<uint32_t, std::string>>{{0, "a"}, {2, "c"}}));
  EXPECT_EQ(e->find(1), nullptr);
}

TEST(Enumerations, Caches) {
  IEnum* a = getArrayEnum(UNITS);
  EXPECT_EQ(getArrayEnum(UNITS), a);
  IEnum* b = getArrayEnum(UNITS_COPY);
  EXPECT_NE(a, b);  // equal contents, another table
  EXPECT_EQ(walk(a), walk(b));
  EXPECT_EQ(a->refCount(), 1u);  // held by the cache alone
  IEnum* n = getNamesEnum(NAMES);
  EXPECT_EQ(getNamesEnum(NAMES), n);
  EXPECT_EQ(walk(n).size(), 2u);

  // Two named arrays have different addresses, while equal string literals could share one and
  // make the check below meaningless.
  static const char up1[] = "up", up2[] = "up";
  IEnum* s1 = getSingleEnum(up1, 5);
  EXPECT_EQ(getSingleEnum(up1, 5), s1);
  IEnum* s2 = getSingleEnum(up2, 5);  // the same text at another address
  EXPECT_NE(s1, s2);
  // The key is the text's address together with the id, so another id gives another enumeration.
  IEnum* s3 = getSingleEnum(up1, 6);
  EXPECT_NE(s1, s3);
  EXPECT_EQ(walk(s1), (std::vector<std::pair<uint32_t, std::string>>{{5, "up"}}));
  EXPECT_EQ(walk(s3), (std::vector<std::pair<uint32_t, std::string>>{{6, "up"}}));
}

TEST(Enumerations, MacVendors) {
  IEnum* vendors = getMacVendorEnum();
  EXPECT_EQ(getMacVendorEnum(), vendors);
  EXPECT_EQ(S(IEnum::nameOf(vendors, 0x000000)), "XEROX CORPORATION");
  EXPECT_EQ(S(IEnum::nameOf(vendors, 0x00000C)), "Cisco Systems, Inc");
  // The id is the first three bytes of a MAC address read as one number: 00:1B:63 is 0x001B63.
  EXPECT_EQ(S(IEnum::nameOf(vendors, 0x001B63)), "Apple, Inc.");
  EXPECT_EQ(S(IEnum::nameOf(vendors, 0xFFFFFF)), "");
  BaseObject* firstItem = vendors->next(nullptr);
  ASSERT_NE(firstItem, nullptr);
  EXPECT_EQ(firstItem->getId(), 0u);
}

TEST(Enumerations, SortIdsByName) {
  // The cache goes by the table's address, so the table is static. A stack address could be used
  // again by another table, which would then get this enumeration.
  static const MapEntry table[] = {{1, "beta"}, {2, "alpha"}, {3, "al"}, {4, "Zulu"}, {5, "\xc3\xa4"}, {0, nullptr}};
  IEnum* e = getArrayEnum(table);
  uint32_t ids[] = {1, 2, 3, 4, 5, 99};
  sortIdsByName(ids, ids + 6, e);
  // Byte order: a missing name (99) is empty and first; upper case before lower case; the
  // shorter of two texts with a common prefix first; UTF-8 bytes after ASCII.
  EXPECT_EQ(std::vector<uint32_t>(ids, ids + 6), (std::vector<uint32_t>{99, 4, 3, 2, 1, 5}));
}

TEST(Enumerations, FindByName) {
  static const MapEntry table[] = {{1, "eth1"}, {2, "eth2"}, {3, "eth1"}, {4, "ETH1"}, {0, nullptr}};
  IEnum* e = getArrayEnum(table);
  ASSERT_NE(findByName(e, "eth1", 0xFFFFFFFFu), nullptr);
  // Ids 1 and 3 share the name; with no object left out, the lower id is found.
  EXPECT_EQ(findByName(e, "eth1", 0xFFFFFFFFu)->getId(), 1u);
  EXPECT_EQ(findByName(e, "eth1", 1)->getId(), 3u);  // the object itself is left out
  EXPECT_EQ(findByName(e, "ETH1", 0xFFFFFFFFu)->getId(), 4u);
  EXPECT_EQ(findByName(e, "eth", 0xFFFFFFFFu), nullptr);
  // Id 2 alone has this name, so leaving it out finds nothing.
  EXPECT_EQ(findByName(e, "eth2", 2), nullptr);
  EXPECT_EQ(findByName(nullptr, "eth2", 2), nullptr);
}

#ifdef ZELK_NATIVE
TEST(EnumerationsDeathTest, RepeatedIdIsAProgrammingError) {
  static const MapEntry twice[] = {{1, "a"}, {1, "b"}, {0, nullptr}};
  // The empty pattern matches whatever is printed; only the death in the child process counts.
  EXPECT_DEATH({ ArrayEnum e(twice); }, "");
}
#endif

}  // namespace enum_test
