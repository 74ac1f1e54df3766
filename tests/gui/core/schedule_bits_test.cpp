// The week masks of the active-hours grid and the cell arithmetic, natively and under wine.
#include "gui/core/schedule_bits.h"
#include <gtest/gtest.h>
#include <random>

namespace {

// A model of the rectangle toggle written cell by cell.
void modelApply(uint32_t* week, const uint32_t* snapshot, int d0, int h0, int d1, int h1) {
  // Corners may come in either order and from outside the grid. Each coordinate is clamped first,
  // so day -2 counts as 0 and hour 26 as 23, and min and max below then sort the pair.
  auto clamp = [](int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; };
  d0 = clamp(d0, 0, 6), d1 = clamp(d1, 0, 6), h0 = clamp(h0, 0, 23), h1 = clamp(h1, 0, 23);
  for (int d = 0; d < 7; ++d) {
    week[d] = 0;
    for (int h = 0; h < 24; ++h) {
      bool on = (snapshot[d] >> h) & 1;
      bool inside = d >= std::min(d0, d1) && d <= std::max(d0, d1) && h >= std::min(h0, h1) && h <= std::max(h0, h1);
      // An exclusive or: a cell inside the rectangle takes the opposite of its snapshot state, one
      // outside keeps it. Bits above 23 are dropped, since only 24 hours are visited.
      if (on != inside) week[d] |= 1u << h;
    }
  }
}

TEST(ScheduleBits, NamesAndLabels) {
  const char* names[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  for (int d = 0; d < 7; ++d) EXPECT_STREQ(scheduleDayName(d), names[d]);
  // A day outside 0 to 6 gives an empty string, not a null pointer.
  EXPECT_STREQ(scheduleDayName(-1), "");
  EXPECT_STREQ(scheduleDayName(7), "");
  char b[16];
  EXPECT_STREQ(scheduleHourLabel(0, b), "00:00");
  EXPECT_STREQ(scheduleHourLabel(8, b), "08:00");
  EXPECT_STREQ(scheduleHourLabel(23, b), "23:00");
}

TEST(ScheduleBits, OneCellTogglesOnce) {
  // week starts uninitialised, so the comparison of all seven days also requires the call to write
  // the days outside the rectangle.
  uint32_t snap[7] = {}, week[7];
  scheduleApplyRectangle(week, snap, 2, 5, 2, 5);
  for (int d = 0; d < 7; ++d) EXPECT_EQ(week[d], d == 2 ? 1u << 5 : 0u);
  // Applying the same rectangle again against the same snapshot keeps it toggled.
  scheduleApplyRectangle(week, snap, 2, 5, 2, 5);
  EXPECT_EQ(week[2], 1u << 5);
  // An active cell goes off.
  uint32_t on[7] = {0, 0, 1u << 5, 0, 0, 0, 0};
  scheduleApplyRectangle(week, on, 2, 5, 2, 5);
  EXPECT_EQ(week[2], 0u);
}

TEST(ScheduleBits, WholeDaysAndWholeHours) {
  uint32_t snap[7] = {}, week[7];
  // Monday to Wednesday, all hours: nothing beyond bit 23.
  scheduleApplyRectangle(week, snap, 1, 0, 3, 23);
  uint32_t expect[7] = {0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
  for (int d = 0; d < 7; ++d) EXPECT_EQ(week[d], expect[d]) << d;
  // Hours 8 to 10 on every day.
  scheduleApplyRectangle(week, snap, 0, 8, 6, 10);
  // Hours 8, 9 and 10 are 0x100 + 0x200 + 0x400 = 0x700. Monday to Wednesday lose their full masks
  // because the result is built from snap, not from the previous week.
  for (int d = 0; d < 7; ++d) EXPECT_EQ(week[d], 0x700u) << d;
}

TEST(ScheduleBits, DraggingBackRestoresTheSnapshot) {
  uint32_t snap[7] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40}, week[7];
  scheduleApplyRectangle(week, snap, 0, 0, 6, 23);
  for (int d = 0; d < 7; ++d) EXPECT_EQ(week[d], snap[d] ^ 0xFFFFFFu);
  scheduleApplyRectangle(week, snap, 0, 0, 0, 0);
  for (int d = 1; d < 7; ++d) EXPECT_EQ(week[d], snap[d]) << d;
  // Day 0 had only bit 0 set, and the one-cell rectangle toggles just that bit.
  EXPECT_EQ(week[0], 0u);
}

TEST(ScheduleBits, RectanglesAgainstACellByCellModel) {
  // The fixed seed repeats the same rectangles on every run, so a failure can be reproduced.
  std::mt19937 rng(7);
  for (int i = 0; i < 5000; ++i) {
    uint32_t snap[7], week[7], model[7];
    for (uint32_t& s : snap) s = rng() & 0xFFFFFF;
    // Days run from -2 to 8 and hours from -3 to 26, so both ends of the clamping are exercised.
    int d0 = (int)(rng() % 11) - 2, d1 = (int)(rng() % 11) - 2, h0 = (int)(rng() % 30) - 3, h1 = (int)(rng() % 30) - 3;
    scheduleApplyRectangle(week, snap, d0, h0, d1, h1);
    modelApply(model, snap, d0, h0, d1, h1);
    for (int d = 0; d < 7; ++d) ASSERT_EQ(week[d], model[d]) << d0 << "," << h0 << " " << d1 << "," << h1;
  }
}

TEST(ScheduleBits, CellUnderAPoint) {
  int32_t c = 99, r = 99;
  EXPECT_FALSE(scheduleCellAt(10, 10, 2, 2, 0, 0, &c, &r)) << "before the first paint";
  EXPECT_EQ(c, 99);
  // With the origin at 2,2 and cells of 20 x 13, the first column and row are headings, numbered
  // -1. For x = 42, (42 - 2) / 20 - 1 = 1. Points before the origin also give -1, while x = 162
  // gives 7: the column has no upper clamp here.
  struct {
    int x, y, column, row;
  } cases[] = {{2, 2, -1, -1},   {21, 14, -1, -1}, {22, 14, 0, -1},  {21, 15, -1, 0}, {22, 15, 0, 0},
               {42, 28, 1, 1},   {162, 14, 7, -1}, {-5, 20, -1, 0},  {0, 0, -1, -1}};
  for (auto& k : cases) {
    ASSERT_TRUE(scheduleCellAt(k.x, k.y, 2, 2, 20, 13, &c, &r));
    EXPECT_EQ(c, k.column) << k.x << "," << k.y;
    EXPECT_EQ(r, k.row) << k.x << "," << k.y;
  }
}

TEST(ScheduleBits, IsActive) {
  uint32_t week[7] = {0, 1u << 23, 0, 0, 0, 0, 1};
  EXPECT_TRUE(scheduleIsActive(week, 1, 23));
  EXPECT_TRUE(scheduleIsActive(week, 6, 0));
  EXPECT_FALSE(scheduleIsActive(week, 1, 22));
  // The array has seven entries, so days 7 and -1 must be answered without indexing it.
  EXPECT_FALSE(scheduleIsActive(week, 7, 0));
  EXPECT_FALSE(scheduleIsActive(week, 1, 24));
  EXPECT_FALSE(scheduleIsActive(week, -1, 0));
}

}  // namespace
