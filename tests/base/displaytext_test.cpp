// Display texts: time-axis labels against the server's day, round-trip times, object ids,
// preset numbers, command-line switches and the code-page wrappers.
#include "base/displaytext.h"
#include "base/parse.h"
#include "base/widestring.h"
#include <gtest/gtest.h>
#include <string>

namespace {
std::string S(const string& s) { return std::string(s.data(), s.length()); }

// A server whose local time is UTC plus an offset, and whose clock stands at `now` (UTC).
class FixedClock : public ServerClock {
public:
  FixedClock(int64_t now, int64_t offset) : now(now), offset(offset) {}
  int64_t serverLocalTime() const override { return now + offset; }
  int64_t toServerLocal(int64_t utc) const override { return utc + offset; }

private:
  int64_t now, offset;
};
const int64_t NOW = 1709647629;  // 2024-03-05 14:07:09 UTC
}  // namespace

TEST(DisplayText, FormatTimeTable) {
  FixedClock clock(NOW, 0);
  // One hour back is still the same day. Ten days back from 5 March is 24 February, because
  // February 2024 has 29 days, and that leap day is also why 366 days lead to 5 March 2023.
  int64_t earlierToday = NOW - 3600, otherDay = NOW - 10 * 86400, lastYear = NOW - 366 * 86400;
  // The rows sit at the edges of the steps: below 60 seconds are shown, below 86400 minutes, below
  // 2419200 (28 days) the day, below 29030400 (12 times 28 days) the month, and from there the
  // year alone. The date is left out of a time only if it falls on the server's current day, and
  // the year is added when it differs from the server's.
  struct Case {
    int64_t t;
    uint32_t resolution;
    const char* text;
  } cases[] = {
      {earlierToday, 30, "13:07:09"},        {otherDay, 30, "Feb/24 14:07:09"}, {lastYear, 30, "2023/Mar/05 14:07:09"},
      {earlierToday, 60, "13:07"},           {otherDay, 600, "Feb/24 14:07"},   {lastYear, 86399, "2023/Mar/05 14:07"},
      {earlierToday, 86400, "Mar/05"},       {otherDay, 86400, "Feb/24"},       {lastYear, 2419199, "2023/Mar/05"},
      {earlierToday, 2419200, "Mar"},        {otherDay, 29030399, "Feb"},       {lastYear, 2419200, "2023/Mar"},
      {earlierToday, 29030400, "2024"},      {lastYear, 0xFFFFFFFF, "2023"},
      {4102444800ll, 30, "2100/Jan/01 00:00:00"},  // after 2038
  };
  for (const Case& c : cases) EXPECT_EQ(S(formatTime(c.t, c.resolution, clock)), c.text) << c.t << " " << c.resolution;
}

TEST(DisplayText, FormatTimeUsesServerLocalDay) {
  // 23:30 UTC is already the next day on a server two hours ahead.
  FixedClock clock(NOW, 7200);
  // Taking off 14:07:09 brings NOW to midnight UTC, then 23:30 is added. With the offset this is
  // 01:30 on 6 March, while the server's clock shows 16:07 on 5 March, so the date must appear.
  int64_t t = NOW - 14 * 3600 - 7 * 60 - 9 + 23 * 3600 + 30 * 60;  // 2024-03-05 23:30:00 UTC
  EXPECT_EQ(S(formatTime(t, 30, clock)), "Mar/06 01:30:00");
}

TEST(DisplayText, FormatTimeFailureIsEmpty) {
  // Half of INT64_MAX leaves room to add NOW without signed overflow, yet gives a time far beyond
  // what a calendar conversion can express.
  FixedClock bad(NOW, INT64_MAX / 2);
  EXPECT_EQ(S(formatTime(NOW, 30, bad)), "");
}

TEST(DisplayText, SmallTexts) {
  EXPECT_EQ(S(formatMilliseconds(0)), "< 1ms");
  EXPECT_EQ(S(formatMilliseconds(12)), "12 ms");
  EXPECT_EQ(S(formatObjectId(0xFFFFFFFF)), "badid");
  EXPECT_EQ(S(formatObjectId(0)), "0");
  for (uint32_t id : {0u, 1u, 4294967294u, 4294967295u}) {
    // Starts at a value that is not among the ids, so a parse that leaves the output untouched is
    // noticed. The largest id is written as "badid", and that word must read back as 0xFFFFFFFF.
    uint32_t back = 7;
    EXPECT_TRUE(parseObjectId(formatObjectId(id), back));
    EXPECT_EQ(back, id);
  }
  EXPECT_TRUE(containsString("zelk.exe --connect 10.0.0.1", "--connect"));
  EXPECT_FALSE(containsString("zelk.exe", "--connect"));
  EXPECT_TRUE(containsString("x", ""));
}

TEST(DisplayText, PresetNumbers) {
  // An empty list stands for the built-in numbers, while a list with entries, as in the second
  // half, comes back as given.
  vector<uint32_t> p = presetNumbers(vector<uint32_t>());
  ASSERT_EQ(p.size(), 29u);
  EXPECT_EQ(p[0], 0u);
  EXPECT_EQ(p[1], 1u);
  EXPECT_EQ(p[2], 2u);
  EXPECT_EQ(p[27], 8000u);
  EXPECT_EQ(p[28], 10000u);
  vector<uint32_t> five = presetNumbers(vector<uint32_t>{5});
  ASSERT_EQ(five.size(), 1u);
  EXPECT_EQ(five[0], 5u);
}

TEST(DisplayText, CodePages) {
  EXPECT_EQ(S(normalizeUtf8(string("plain \xc3\xa4"))), "plain \xc3\xa4");
  EXPECT_EQ(S(normalizeUtf8(string())), "");
  // Undecodable input becomes the replacement character.
  std::string fixed = S(normalizeUtf8(string("a\xff" "b")));
  // The literals are split because a hex escape takes every hex digit that follows, and b is one:
  // written together, \xbdb would be read as a single escape.
  EXPECT_EQ(fixed, "a\xef\xbf\xbd" "b");
  // The same letter is the one byte e4 in code page 28591 and the two bytes c3 a4 in UTF-8, so
  // this call and the next are each other's inverse.
  EXPECT_EQ(S(convertCodePage(string("\xe4"), 28591, CODE_PAGE_UTF8)), "\xc3\xa4");
  EXPECT_EQ(S(convertCodePage(string("\xc3\xa4"), CODE_PAGE_UTF8, 28591)), "\xe4");
  EXPECT_EQ(S(fromAnsi(toAnsi(string("abc")))), "abc");
}
