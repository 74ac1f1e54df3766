// The arithmetic of the weekly active-hours grid: a week is 7 u32 masks (index 0 = Sunday
// ... 6 = Saturday), bit h of a mask (0..23) set when hour h of that day is active. A drag
// over the grid toggles a rectangle of cells against the value the drag started from.
// Header only, so that the grid window (gui/) and native tests share it without Win32.
//
//   uint32_t week[7] = {};
//   scheduleApplyRectangle(week, snapshot, 1, 8, 3, 10);   // Monday..Wednesday, 08..10
//   scheduleHourLabel(8);                                   // "08:00"
#pragma once
#include <cstdint>
#include <cstdio>

static const int32_t SCHEDULE_DAYS = 7;
static const int32_t SCHEDULE_HOURS = 24;

// "sun", "mon", ... "sat"; "" outside 0..6.
inline const char* scheduleDayName(int32_t day) {
  static const char* const names[SCHEDULE_DAYS] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  return day >= 0 && day < SCHEDULE_DAYS ? names[day] : "";
}

// The label of an hour, "%02u:00" (the buffer holds at least 16 bytes).
inline const char* scheduleHourLabel(uint32_t hour, char* buffer) {
  snprintf(buffer, 16, "%02u:00", hour);
  return buffer;
}

inline bool scheduleIsActive(const uint32_t* week, int32_t day, int32_t hour) {
  if (day < 0 || day >= SCHEDULE_DAYS || hour < 0 || hour >= SCHEDULE_HOURS) return false;
  return (week[day] >> hour) & 1u;
}

inline int32_t scheduleClamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Every cell in the rectangle between (day0, hour0) and (day1, hour1), corners included and
// in any order, takes the opposite of its snapshot state; every other cell its snapshot
// state. Coordinates are clamped into the week first, so that nothing beyond hour 23 or
// Saturday is touched.
inline void scheduleApplyRectangle(uint32_t* week, const uint32_t* snapshot, int32_t day0, int32_t hour0,
                                   int32_t day1, int32_t hour1) {
  day0 = scheduleClamp(day0, 0, SCHEDULE_DAYS - 1);
  day1 = scheduleClamp(day1, 0, SCHEDULE_DAYS - 1);
  hour0 = scheduleClamp(hour0, 0, SCHEDULE_HOURS - 1);
  hour1 = scheduleClamp(hour1, 0, SCHEDULE_HOURS - 1);
  if (day0 > day1) {
    int32_t t = day0;
    day0 = day1;
    day1 = t;
  }
  if (hour0 > hour1) {
    int32_t t = hour0;
    hour0 = hour1;
    hour1 = t;
  }
  // Bits hour0..hour1 (at most 24 bits, so the shift never reaches 32).
  uint32_t rows = ((1u << (hour1 - hour0 + 1)) - 1u) << hour0;
  for (int32_t d = 0; d < SCHEDULE_DAYS; ++d) week[d] = snapshot[d] ^ (d >= day0 && d <= day1 ? rows : 0u);
}

// The cell under a point of the grid whose top-left is (left, top): column and row counted
// from the first day and the first hour, -1 for the header column or row (integer division
// truncating toward zero, so points a little left of or above the grid also give -1).
// False while the cell size is not known (0).
inline bool scheduleCellAt(int32_t x, int32_t y, int32_t left, int32_t top, int32_t cellWidth, int32_t cellHeight,
                           int32_t* column, int32_t* row) {
  if (cellWidth <= 0 || cellHeight <= 0) return false;
  *column = (x - left) / cellWidth - 1;
  *row = (y - top) / cellHeight - 1;
  return true;
}
