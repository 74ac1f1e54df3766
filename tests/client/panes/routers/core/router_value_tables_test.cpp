// The router value tables and the signal strengths rows: triples of (strength, rate, a
// third value), the last one possibly cut short.
#include "client/panes/routers/core/router_value_tables.h"
#include <gtest/gtest.h>
#include <string>

namespace {

std::string s(const string& t) { return std::string(t.c_str()); }

// A number without an entry still gives readable text: 2 among the interface types comes back as
// "2", and rate code 4 as "code 4".
TEST(RouterValueTablesTest, NamesAndNumbers) {
  EXPECT_EQ(s(namedValueText(zibInterfaceTypeChoices, 35)), "wireless");
  EXPECT_EQ(s(namedValueText(zibInterfaceTypeChoices, 2)), "2");
  EXPECT_EQ(s(namedValueText(zibFileTypeChoices, 5)), "dir");
  EXPECT_EQ(s(namedValueText(zibPackageScheduleChoices, 1)), "scheduled for uninstall");
  EXPECT_EQ(s(namedValueText(zibLeaseStateChoices, 6)), "conflict");
  EXPECT_EQ(s(namedValueText(zibQueueDirectionChoices, 2)), "download");
  EXPECT_EQ(s(rateCodeText(2)), "5.5Mbps");
  EXPECT_EQ(s(rateCodeText(15)), "54Mbps");
  EXPECT_EQ(s(rateCodeText(4)), "code 4");
}

// The list holds strength before rate, the reverse of the pairs in rows. Negative strengths travel
// as unsigned values, so -60 is stored as 4294967236 and must come back signed.
struct StrengthCase {
  std::vector<uint32_t> list;
  std::vector<std::pair<int32_t, int32_t>> rows;  // (rate, strength)
};

// A row needs a strength and its rate; the third value may be absent. Five values, -60, 3, 0, -72,
// 15, thus give two rows, while the lone 7 after a full triple gives none.
TEST(RouterValueTablesTest, SignalStrengthRowsFromTriples) {
  const StrengthCase cases[] = {
      {{}, {}},
      {{(uint32_t)-60}, {}},
      {{(uint32_t)-60, 3}, {{3, -60}}},
      {{(uint32_t)-60, 3, 0, 7}, {{3, -60}}},
      {{(uint32_t)-60, 3, 0, (uint32_t)-72, 15}, {{3, -60}, {15, -72}}},
      {{(uint32_t)-60, 3, 0, (uint32_t)-72, 15, 9}, {{3, -60}, {15, -72}}},
  };
  for (const StrengthCase& c : cases) {
    SCOPED_TRACE(c.list.size());
    vector<uint32_t> list;
    for (uint32_t v : c.list) list.push_back(v);
    vector<SignalStrength> rows = signalStrengthRows(list);
    // Stops the test on a count mismatch, before the loop could index past the end of c.rows.
    ASSERT_EQ(rows.size(), c.rows.size());
    for (uint32_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].rate, c.rows[i].first);
      EXPECT_EQ(rows[i].strength, c.rows[i].second);
    }
  }
}

}  // namespace
