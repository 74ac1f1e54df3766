// The sort keys of the convertors against their own comparison, over random values drawn
// from small sets so that equal values, shared prefixes and values alike in the key's part
// are common: a value less than another never gets the greater key, values that neither
// comparison orders share their key, and sorting by key (the comparison on equal keys)
// gives the comparison's own order.
#include "base/vector.h"
#include "message/address.h"
#include "model/address_convertors.h"
#include "model/list_convertors.h"
#include "model/number_convertors.h"
#include "model/text_convertors.h"
#include "model/valuetype.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

// Checks the key rules over every pair of values and the sorted order; values points at
// count values of the convertor's kind, each stride bytes apart.
template <class V>
void expectKeysSortLikeLess(IConvertor* c, const std::vector<V>& values, const char* kind) {
  std::vector<uint64_t> keys(values.size());
  for (size_t i = 0; i < values.size(); ++i) ASSERT_TRUE(c->sortKey(&values[i], keys[i])) << kind;
  for (size_t i = 0; i < values.size(); ++i)
    for (size_t j = 0; j < values.size(); ++j) {
      bool ij = c->less(&values[i], &values[j]);
      bool ji = c->less(&values[j], &values[i]);
      if (ij) { ASSERT_LE(keys[i], keys[j]) << kind << " values " << i << " and " << j; }
      if (!ij && !ji) { ASSERT_EQ(keys[i], keys[j]) << kind << " values " << i << " and " << j; }
    }
  std::vector<size_t> byLess(values.size()), byKey(values.size());
  for (size_t i = 0; i < values.size(); ++i) byLess[i] = byKey[i] = i;
  std::stable_sort(byLess.begin(), byLess.end(), [&](size_t a, size_t b) { return c->less(&values[a], &values[b]); });
  std::stable_sort(byKey.begin(), byKey.end(), [&](size_t a, size_t b) {
    if (keys[a] != keys[b]) return keys[a] < keys[b];
    return c->less(&values[a], &values[b]);
  });
  EXPECT_EQ(byKey, byLess) << kind;
}

const size_t COUNT = 400;

// An address from a few bytes, so that addresses share their leading bytes.
uint32_t address(std::mt19937& rng) {
  static const uint8_t bytes[] = {0, 1, 10, 127, 128, 192, 255};
  uint8_t b[4];
  for (uint8_t& x : b) x = bytes[rng() % sizeof bytes];
  uint32_t a;
  memcpy(&a, b, 4);
  return a;
}

string text(std::mt19937& rng) {
  // Lengths around the key's eight bytes; bytes with the high bit set and NUL among them.
  static const char alphabet[] = {'a', 'b', 'B', '\0', '\x7f', '\x80', '\xff'};
  uint32_t n = rng() % 12;
  string s;
  for (uint32_t i = 0; i < n; ++i) s.append(&alphabet[rng() % sizeof alphabet], 1);
  return s;
}

TEST(ConvertorSortKey, NumbersSortByTheirKeys) {
  std::mt19937 rng(7);
  std::vector<uint32_t> u32(COUNT);
  static const uint32_t edges[] = {0, 1, 2, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
  for (uint32_t& v : u32) v = rng() % 3 ? edges[rng() % 7] : rng();
  Ptr<IConvertor> integer(newIntegerConvertor(10, 0, 0xFFFFFFFFu, 0));
  expectKeysSortLikeLess(integer.get(), u32, "integer");
  Ptr<IConvertor> id(newIdConvertor());
  expectKeysSortLikeLess(id.get(), u32, "id");
  std::vector<int32_t> i32(u32.begin(), u32.end());
  Ptr<IConvertor> inRange(newIntegerInRangeConvertor(INT32_MIN, INT32_MAX, 0));
  expectKeysSortLikeLess(inRange.get(), i32, "signed integer");
  std::vector<uint64_t> u64(COUNT);
  for (uint64_t& v : u64) v = rng() % 3 ? (uint64_t)edges[rng() % 7] << (rng() % 2 ? 32 : 0) : (uint64_t)rng() << 32 | rng();
  Ptr<IConvertor> big(newU64NumberConvertor());
  expectKeysSortLikeLess(big.get(), u64, "64-bit number");
}

TEST(ConvertorSortKey, AddressesSortByTheirKeys) {
  std::mt19937 rng(11);
  std::vector<uint32_t> single(COUNT);
  for (uint32_t& a : single) a = address(rng);
  Ptr<IConvertor> ip(newIpAddressConvertor(true));
  expectKeysSortLikeLess(ip.get(), single, "address");
  std::vector<Ipv4Prefix> prefixes(COUNT);
  for (Ipv4Prefix& p : prefixes) p = Ipv4Prefix{address(rng), address(rng)};
  Ptr<IConvertor> network(newNetworkAddressConvertor(true, false));
  expectKeysSortLikeLess(network.get(), prefixes, "network address");
  std::vector<Ipv4Range> ranges(COUNT);
  for (Ipv4Range& r : ranges) r = Ipv4Range{address(rng), address(rng)};
  Ptr<IConvertor> range(newIpRangeConvertor(true, false));
  expectKeysSortLikeLess(range.get(), ranges, "address range");
}

TEST(ConvertorSortKey, TextsSortByTheirKeys) {
  std::mt19937 rng(13);
  std::vector<string> texts(COUNT);
  for (string& t : texts) t = text(rng);
  for (IConvertor* c : {newTextConvertor(0, 0xFFFFFFFFu), newOneLineTextConvertor(), newEscapedTextConvertor()}) {
    Ptr<IConvertor> hold(c);
    expectKeysSortLikeLess(c, texts, "text");
  }
}

TEST(ConvertorSortKey, ListsSortByTheirFirstElementsKeys) {
  std::mt19937 rng(17);
  // Empty lists, one element, and longer lists that share their first elements.
  std::vector<vector<uint32_t>> addresses(COUNT);
  for (vector<uint32_t>& l : addresses) {
    uint32_t n = rng() % 4;
    for (uint32_t i = 0; i < n; ++i) l.push_back(address(rng));
  }
  Ptr<IConvertor> ips(newListConvertor(newU32ValueType(), newIpAddressConvertor(true), false, false, false));
  expectKeysSortLikeLess(ips.get(), addresses, "address list");
  std::vector<vector<string>> texts(COUNT);
  for (vector<string>& l : texts) {
    uint32_t n = rng() % 3;
    for (uint32_t i = 0; i < n; ++i) l.push_back(text(rng));
  }
  Ptr<IConvertor> strings(newListConvertor(newStringValueType(), newTextConvertor(0, 0xFFFFFFFFu), false, false, false));
  expectKeysSortLikeLess(strings.get(), texts, "text list");
}

TEST(ConvertorSortKey, KindsWithoutAKeySayNo) {
  // A list whose elements have no key has none either; the base convertor has none.
  Ptr<IConvertor> macs(newListConvertor(newFixedBytesValueType(6), newMacAddressConvertor(), false, false, false));
  vector<uint8_t> one = {1, 2, 3, 4, 5, 6};
  uint64_t key = 5;
  EXPECT_FALSE(macs->sortKey(&one, key));
  vector<uint8_t> none;
  EXPECT_FALSE(macs->sortKey(&none, key));
  Ptr<IConvertor> plain(newRawConvertor());
  string raw("x");
  EXPECT_FALSE(plain->sortKey(&raw, key));
}

}  // namespace
