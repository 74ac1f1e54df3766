// The stored window placement: exactly 44 bytes or nothing, the byte layout, and the
// centred first placement.
#include "client/frame/core/window_placement.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// Tests the byte form of PlacementRecord in both directions, then how initialPlacement chooses
// between a stored record and a window centred in the given area.
TEST(WindowPlacement, BytesRoundTrip) {
  PlacementRecord r;
  r.flags = 2;
  r.showCmd = 3;
  r.minX = -1;
  r.minY = -2;
  r.maxX = 5;
  r.maxY = 6;
  r.normal = Rect(10, 20, 710, 520);
  string bytes = r.toBytes();
  ASSERT_EQ(bytes.length(), 44u);
  const unsigned char* b = (const unsigned char*)bytes.c_str();
  EXPECT_EQ(b[0], 44);
  EXPECT_EQ(b[8], 3);
  EXPECT_EQ(b[12], 0xff);
  EXPECT_EQ(b[28], 10);
  // 710 is 0x2C6 and needs two bytes, c6 then 02, which also proves the byte order.
  EXPECT_EQ(b[36] | b[37] << 8, 710);
  PlacementRecord q;
  ASSERT_TRUE(q.fromBytes(bytes));
  EXPECT_EQ(q.toBytes(), bytes);
  EXPECT_EQ(q.normal.right, 710);
  EXPECT_EQ(q.minX, -1);
}

TEST(WindowPlacement, FirstPlacement) {
  PlacementRecord stored;
  stored.normal = Rect(1, 2, 3, 4);
  string good = stored.toBytes();
  // The centred rectangle is (1280 - 700) / 2 = 290 and (1024 - 500) / 2 = 262, plus the size: 990
  // and 762. One byte too few or too many falls back to it.
  struct Case {
    string value;
    bool present;
    Rect expected;
  } cases[] = {
      {string(), false, Rect(290, 262, 990, 762)},
      {good, true, Rect(1, 2, 3, 4)},
      {good.substr(0, 43), true, Rect(290, 262, 990, 762)},
      {good + "x", true, Rect(290, 262, 990, 762)},
  };
  for (const Case& c : cases) {
    StringMap::Holder store;
    StringMap::make(store);
    if (c.present) StringMap::set(store, WINDOW_PLACEMENT_KEY, c.value);
    PlacementRecord r = initialPlacement(*store, Rect(0, 0, 1280, 1024), Size(700, 500));
    EXPECT_EQ(r.normal.left, c.expected.left) << c.value.length();
    EXPECT_EQ(r.normal.top, c.expected.top);
    EXPECT_EQ(r.normal.right, c.expected.right);
    EXPECT_EQ(r.normal.bottom, c.expected.bottom);
    EXPECT_EQ(r.length, 44u);
  }
  // An odd remainder is halved by integer division.
  StringMap::Holder empty;
  StringMap::make(empty);
  // (1001 - 700) / 2 is 150.5, cut to 150.
  EXPECT_EQ(initialPlacement(*empty, Rect(0, 0, 1001, 801), Size(700, 500)).normal.left, 150);
}

}  // namespace
