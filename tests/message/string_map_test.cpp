// StringMap: value encodings, both blob forms against hand-built bytes, the layout store's
// failures, nested stores and lists, copy on write.
#include "message/string_map.h"
#include "base/stringstream.h"
#include "tests/model/capture.h"
#include "hex_text.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <random>
#include <string>

namespace string_map_test {

namespace {

typedef StringMap::Holder Holder;

using msgtest::H;
using msgtest::hexOf;
using msgtest::repeatHex;

Holder fresh() {
  Holder s;
  StringMap::make(s);
  return s;
}

Holder readBlob(const vector<uint8_t>& b, bool* ok = nullptr) {
  Holder s = fresh();
  bool r = StringMap::read(s, b.data(), b.size());
  if (ok) *ok = r;
  return s;
}

TEST(StringMap, OneEntry) {
  Holder s = fresh();
  EXPECT_EQ(s->refCount(), 1u);
  StringMap::set(s, "a", true);
  EXPECT_EQ(hexOf(s->blob()), "01610101");
  EXPECT_EQ(s->size(), 4u);
  bool ok = false;
  Holder back = readBlob(H("01610101"), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(back->entryCount(), 1u);
  EXPECT_TRUE(back->getBool("a", false));
}

TEST(StringMap, VarintLengths) {
  struct {
    uint32_t n;
    const char* hex;
  } cases[] = {{0, "00"}, {127, "7f"}, {128, "8001"}, {16383, "ff7f"}, {16384, "808001"}, {0x1FFFFF, "ffff7f"},
               {0x200000, "80808001"}};
  for (auto& c : cases) {
    Holder s = fresh();
    StringMap::set(s, "v", string(c.n, 'x'));
    vector<uint8_t> b = s->blob();
    EXPECT_EQ(b.size(), s->size());
    EXPECT_EQ(hexOf(b).substr(0, 4 + strlen(c.hex)), "0176" + std::string(c.hex)) << c.n;
    bool ok = false;
    Holder back = readBlob(b, &ok);
    EXPECT_TRUE(ok) << c.n;
    EXPECT_EQ(back->getString("v", "").length(), c.n);
  }
}

TEST(StringMap, UnsignedByteOrder) {
  Holder s = fresh();
  StringMap::set(s, "ab", 'c');
  StringMap::set(s, "a", 'b');
  StringMap::set(s, "B", 'a');
  StringMap::set(s, string("\xE9", 1), 'd');  // above every ASCII byte
  EXPECT_EQ(hexOf(s->blob()), "0142016101610162026162016301e90164");
}

// The layout store as the client writes it: settings, a nested store and a list of
// stores, built byte by byte here.
const char* LAYOUT_FIXTURE =
    "01 42 04 07000000"                        // "B" = int 7
    "01 61 01 01"                              // "a" = true
    "02 6162 05 01 78 02 797a"                 // "ab" = nested {"x" = "yz"}
    "04 6c697374 0c 00000000 04000000 016b0101"  // "list" = [{}, {"k" = true}]
    "01 70 08 0000000000c05e40"                // "p" = double 123.0
    "01 71 08 0a000000 14000000";              // "q" = pair (10, 20)

Holder layoutStore() {
  Holder s = fresh();
  StringMap::set(s, "a", true);
  StringMap::set(s, "B", 7);
  Holder nested = fresh();
  StringMap::set(nested, "x", "yz");
  StringMap::setMap(s, "ab", *nested);
  Holder second = fresh();
  StringMap::set(second, "k", true);
  StringMap::setMapList(s, "list", StringMap::List{fresh(), second});
  StringMap::set(s, "p", 123.0);
  StringMap::setPair(s, "q", 10, 20);
  return s;
}

TEST(StringMap, LayoutStoreBytes) {
  Holder s = layoutStore();
  vector<uint8_t> b = s->blob();
  EXPECT_EQ(hexOf(b), hexOf(H(LAYOUT_FIXTURE)));
  EXPECT_EQ(s->size(), b.size());

  // through a file and back
  std::string path = testing::TempDir() + "zelk-layout-test.viw";
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(b.data(), 1, b.size(), f);
  fclose(f);
  f = fopen(path.c_str(), "rb");
  ASSERT_TRUE(f);
  vector<uint8_t> fileBytes(4096);
  size_t n = fread(fileBytes.data(), 1, fileBytes.size(), f);
  fclose(f);
  remove(path.c_str());
  fileBytes.resize((uint32_t)n);
  bool ok = false;
  Holder back = readBlob(fileBytes, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(back->getInt("B", 0), 7);
  EXPECT_TRUE(back->getBool("a", false));
  EXPECT_EQ(back->getMap("ab", Holder())->getString("x", ""), "yz");
  StringMap::List list = back->getMapList("list", StringMap::List());
  ASSERT_EQ(list.size(), 2u);  // the empty store keeps its place
  EXPECT_EQ(list[0]->entryCount(), 0u);
  EXPECT_TRUE(list[1]->getBool("k", false));
  EXPECT_EQ(back->getDouble("p", 0), 123.0);
  uint32_t x = 0, y = 0;
  EXPECT_TRUE(back->getPair("q", x, y));
  EXPECT_EQ(x, 10u);
  EXPECT_EQ(y, 20u);
  EXPECT_EQ(hexOf(back->blob()), hexOf(b));
}

// Truncated and corrupted layout files: never a crash; a failed read leaves the caller to
// start from an empty store. A cut exactly between two entries is itself a valid, shorter
// store.
TEST(StringMap, TruncatedLayoutStore) {
  vector<uint8_t> full = H(LAYOUT_FIXTURE);
  std::vector<uint32_t> boundaries = {7, 11, 20, 38, 49};
  for (uint32_t cut = 0; cut < full.size(); ++cut) {
    vector<uint8_t> part(full.begin(), full.begin() + cut);
    bool ok = true;
    Holder s = readBlob(part, &ok);
    bool boundary = std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end();
    EXPECT_EQ(ok, boundary) << cut;
  }
  // one trailing byte after the last entry fails and keeps the entries read
  vector<uint8_t> trailing = full;
  trailing.push_back(0x01);
  bool ok = true;
  Holder s = readBlob(trailing, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(s->entryCount(), 6u);
  // zero bytes fail
  EXPECT_FALSE(StringMap::read(s, "", 0));
  // random corruption: no crash, and a successful read writes back a readable blob
  std::mt19937 rng(3);
  for (int i = 0; i < 20000; ++i) {
    vector<uint8_t> b = full;
    for (int k = 1 + rng() % 3; k > 0; --k) b[rng() % b.size()] = (uint8_t)rng();
    bool r = false;
    Holder c = readBlob(b, &r);
    if (r) {
      bool again = false;
      readBlob(c->blob(), &again);
      EXPECT_TRUE(again || c->entryCount() == 0);
    }
  }
}

TEST(StringMap, VarintOfMoreThanFiveBytesFails) {
  bool ok = true;
  readBlob(H("0161 8080808080 01 00"), &ok);
  EXPECT_FALSE(ok);
  readBlob(H("0161 8080808010"), &ok);  // bit 32 and above
  EXPECT_FALSE(ok);
  readBlob(H("0161 ffffffff0f"), &ok);  // 0xFFFFFFFF bytes announced, none there
  EXPECT_FALSE(ok);
  readBlob(H("0161 ff"), &ok);  // unfinished
  EXPECT_FALSE(ok);
  readBlob(H("0161"), &ok);  // no length at all
  EXPECT_FALSE(ok);
  readBlob(H("0561"), &ok);  // name past the end
  EXPECT_FALSE(ok);
  Holder s = readBlob(H("0161 8100" + repeatHex("00", 1)), &ok);  // 0x81 0x00: a padded 1
  EXPECT_TRUE(ok);
  EXPECT_EQ(s->getString("a", "x").length(), 1u);
}

TEST(StringMap, Getters) {
  Holder s = fresh();
  StringMap::set(s, "three", "abc");
  StringMap::set(s, "two", string("\x02", 1));
  StringMap::set(s, "u64", (uint64_t)0x0102030405060708ull);
  StringMap::set(s, "v32", vector<uint32_t>{1, 0xFFFFFFFF});
  StringMap::set(s, "v64", vector<uint64_t>{7});
  StringMap::set(s, "neg", -5);
  StringMap::set(s, "raw", "\x00\x01", 2);
  EXPECT_EQ(s->getInt("three", 99), 99);  // 3 bytes: the default
  EXPECT_TRUE(s->getBool("two", false));  // 0x02 is true
  EXPECT_EQ(s->getInt("neg", 0), -5);
  EXPECT_EQ(s->getU64("u64", 0), 0x0102030405060708ull);
  EXPECT_EQ(s->getU64("three", 1), 1u);
  EXPECT_EQ(s->getDouble("three", 2.5), 2.5);
  EXPECT_EQ(s->getU32Vector("v32", vector<uint32_t>()), (vector<uint32_t>{1, 0xFFFFFFFF}));
  EXPECT_EQ(s->getU64Vector("v64", vector<uint64_t>()), vector<uint64_t>{7});
  EXPECT_EQ(s->getU32Vector("three", vector<uint32_t>()).size(), 0u);
  EXPECT_EQ(s->getBytes("raw", vector<uint8_t>()), H("0001"));
  EXPECT_EQ(s->getString("absent", "dflt"), "dflt");
  EXPECT_EQ(s->find("absent"), nullptr);
  ASSERT_NE(s->find(string("three")), nullptr);
  EXPECT_EQ(*s->find("three"), "abc");
  uint32_t a = 5, b = 6;
  EXPECT_FALSE(s->getPair("three", a, b));
  EXPECT_EQ(a, 5u);
  StringMap::erase(s, "three");
  EXPECT_EQ(s->find("three"), nullptr);
}

TEST(StringMap, NestedStores) {
  Holder outer = fresh();
  StringMap::setMap(outer, "empty", *fresh());
  Holder def = fresh();
  StringMap::set(def, "is", "default");
  // a nested store written from an empty store reads back as the default
  EXPECT_EQ(outer->getMap("empty", def).get(), def.get());
  EXPECT_EQ(outer->getMap("absent", def).get(), def.get());
  StringMap::set(outer, "junk", "\x05", 1);
  EXPECT_EQ(outer->getMap("junk", def).get(), def.get());

  Holder inner = fresh();
  StringMap::set(inner, "n", 1);
  StringMap::setMapOld(outer, "old", *inner);
  EXPECT_EQ(hexOf(outer->getBytes("old", vector<uint8_t>())), "016e000401000000");
  EXPECT_EQ(outer->getMapOld("old", def)->getInt("n", 0), 1);

  // list positions survive empty elements, also at the end
  StringMap::setMapList(outer, "list", StringMap::List{fresh(), inner, fresh()});
  StringMap::List l = outer->getMapList("list", StringMap::List());
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0]->entryCount(), 0u);
  EXPECT_EQ(l[1]->getInt("n", 0), 1);
  EXPECT_EQ(l[2]->entryCount(), 0u);
  EXPECT_EQ(outer->getMapList("absent", StringMap::List{inner}).size(), 1u);
  StringMap::setMapListOld(outer, "oldlist", StringMap::List{inner});
  EXPECT_EQ(hexOf(outer->getBytes("oldlist", vector<uint8_t>())), "08000000016e000401000000");
}

TEST(StringMap, OldForm) {
  Holder s = fresh();
  StringMap::set(s, "a", 'x');
  StringMap::set(s, "bb", string(300, 'y'));
  vector<uint8_t> b = s->blobOld();
  EXPECT_EQ(hexOf(b), "0161000178" "026262012c" + repeatHex("79", 300));
  EXPECT_EQ(s->sizeOld(), b.size());
  Holder back = fresh();
  ASSERT_TRUE(StringMap::readOld(back, b.data(), b.size()));
  EXPECT_EQ(back->getString("bb", "").length(), 300u);
  EXPECT_FALSE(StringMap::readOld(back, b.data(), b.size() - 1));
  EXPECT_FALSE(StringMap::readOld(back, b.data(), 0));
  EXPECT_FALSE(StringMap::readOld(back, "\x01" "a\x00", 3));
}

TEST(StringMap, RefusesWhatNoBlobCanHold) {
  Holder s = fresh();
  std::string log;
  {
    StreamCapture c(cout);
    EXPECT_FALSE(StringMap::set(s, string(256, 'n'), 1));
    log = c.text();
  }
  EXPECT_NE(log.find("ERROR: StringMap: name of 256 bytes refused"), std::string::npos) << log;
  EXPECT_EQ(s->entryCount(), 0u);
  EXPECT_TRUE(StringMap::set(s, string(255, 'n'), 1));

  // an old-form nested value above 65535 bytes is refused; the old writer refuses to
  // write a length it cannot hold
  Holder big = fresh();
  StringMap::set(big, "v", string(70000, 'z'));
  {
    StreamCapture c(cout);
    EXPECT_FALSE(StringMap::setMapOld(s, "old", *big));
    vector<uint8_t> buf(100000);
    EXPECT_EQ(big->writeOld(buf.data(), buf.size()), -1);
    log = c.text();
  }
  EXPECT_NE(log.find("more than the old form holds"), std::string::npos) << log;
  EXPECT_EQ(s->find("old"), nullptr);
  // the current form holds it
  EXPECT_TRUE(StringMap::setMap(s, "new", *big));
  EXPECT_EQ(s->getMap("new", Holder())->getString("v", "").length(), 70000u);
}

TEST(StringMap, WriteIntoATooSmallBuffer) {
  Holder s = fresh();
  StringMap::set(s, "first", 1);
  StringMap::set(s, "second", 2);
  uint32_t n = s->size();
  std::vector<uint8_t> exact(n - 1);
  std::string log;
  {
    StreamCapture c(cout);
    EXPECT_EQ(s->write(exact.data(), n - 1), -1);
    log = c.text();
  }
  EXPECT_EQ(log, "do not fit in msg: second, 4\n");
  std::vector<uint8_t> ok(n);
  EXPECT_EQ(s->write(ok.data(), n), (int64_t)n);
}

TEST(StringMap, CopyOnWrite) {
  Holder s = fresh();
  StringMap::set(s, "k", 1);
  Holder copy = s;
  EXPECT_EQ(s->refCount(), 2u);
  StringMap::set(s, "k", 2);
  EXPECT_NE(s.get(), copy.get());
  EXPECT_EQ(copy->getInt("k", 0), 1);
  EXPECT_EQ(s->getInt("k", 0), 2);
  Holder again = s;
  StringMap::read(s, "\x01k\x01\x05", 4);
  EXPECT_EQ(again->getBool("k", false), false);  // 4 bytes there: not a bool
  EXPECT_EQ(s->getBool("k", false), true);
}

TEST(StringMap, Dump) {
  Holder s = fresh();
  StringMap::set(s, "b", 'A');
  StringMap::set(s, "a", 258);
  EXPECT_EQ(s->dumpText(), "  a=02010000\n  b=41\n");
  EXPECT_EQ(s->dumpText(2), "    a=02010000\n    b=41\n");
  ostringstream os;
  os << *s;
  EXPECT_EQ(os.str(), "  a=02010000\n  b=41\n");
}

}  // namespace

}  // namespace string_map_test
