// The texts of the list families' rows: outage statuses (a status the client does not know
// shows its number), durations and elapsed times, the four scopes' indexes, the service's
// up and down rows by status, the rule cells' conditions, the SNMP tables' value names and
// lease times, the MIB node and range texts and the file kinds' titles and names.
#include "client/panes/rows/file_kinds.h"
#include "client/panes/rows/mib_texts.h"
#include "client/panes/rows/outage_texts.h"
#include "client/panes/rows/rule_texts.h"
#include "client/panes/rows/service_times.h"
#include "client/panes/rows/snmp_value_tables.h"
#include "common/dbobjs.h"
#include "model/types/mib.h"
#include "tests/client/client_test_util.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

using clienttest::text;

TEST(OutageTexts, StatusNamesAndUnknownNumbers) {
  EXPECT_EQ(text(outageStatusText(0)), "resolved");
  EXPECT_EQ(text(outageStatusText(1)), "active");
  EXPECT_EQ(text(outageStatusText(7)), "7");
  // The fallback prints the number as unsigned; passed through a signed int, this value would read
  // "-1".
  EXPECT_EQ(text(outageStatusText(0xFFFFFFFFu)), "4294967295");
}

// A nonzero value is returned as it stands and the clock is ignored, as in the first row. With a
// zero value the result is now minus time, for example 1700000061 - 1700000000 = 61. A start of
// 5000 against a clock of 1000 must give 0, since an unsigned subtraction would wrap to
// 4294963296.
TEST(OutageTexts, DurationIsTheServersOrTheTimeSinceTheStart) {
  struct {
    uint32_t time, value;
    // Wider than the row's 32-bit time, so that a case can pass a clock beyond the range of
    // uint32_t.
    int64_t now;
    uint32_t expected;
  } cases[] = {
      {1000, 300, 5000, 300},                   // over: the server's duration
      {1000, 0, 5000, 4000},                    // still active: since the start
      {1000, 0, 1000, 0},                       // just begun
      {5000, 0, 1000, 0},                       // a start ahead of the server's clock
      {0, 0, 0x1FFFFFFFFll, 0xFFFFFFFFu},       // clamped, not wrapped
      {1700000000, 0, 1700000061, 61},
  };
  for (auto& c : cases) {
    OutageDBObject row;
    row.time = c.time;
    row.value = c.value;
    EXPECT_EQ(outageDuration(row, c.now), c.expected) << c.time << " " << c.value << " " << c.now;
  }
}

TEST(OutageTexts, ScopesStreamThroughTheirIndexes) {
  EXPECT_STREQ(outageIndexName(OUTAGES_OF_SERVICE), "byServiceIDAndTime");
  EXPECT_STREQ(outageIndexName(OUTAGES_OF_DEVICE), "byDeviceIDAndTime");
  EXPECT_STREQ(outageIndexName(OUTAGES_OF_MAP), "byMapIDAndTime");
  EXPECT_STREQ(outageIndexName(OUTAGES_ALL), "byTime");
  // A number used as a scope without its constant still yields a usable index name, the one
  // ordered by time alone.
  EXPECT_STREQ(outageIndexName(17), "byTime");
}

// The two functions have to agree: statuses 1 and 4 show the up row with key 1, 2 and 3 the down
// row with key 2, and 0 and 9 neither row with key 0. No status here shows both rows.
TEST(ServiceTimes, RowsFollowTheStatus) {
  struct {
    uint32_t status;
    bool upSince, downSince;
    uint32_t key;
  } cases[] = {
      {0, false, false, 0}, {1, true, false, 1}, {2, false, true, 2},
      {3, false, true, 2},  {4, true, false, 1}, {9, false, false, 0},
  };
  for (auto& c : cases) {
    ServiceTimeRows rows = serviceTimeRows(c.status);
    EXPECT_EQ(rows.upSince, c.upSince) << c.status;
    EXPECT_EQ(rows.downSince, c.downSince) << c.status;
    EXPECT_EQ(serviceTimeCase(c.status), c.key) << c.status;
  }
}

// Lays the four parts out in memory in the order they are written, which is network byte order on
// any host. The number itself therefore depends on the host: on a little-endian one, ip(10, 0, 0,
// 1) is 0x0100000A.
uint32_t ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  uint8_t bytes[4] = {a, b, c, d};
  uint32_t v;
  memcpy(&v, bytes, 4);
  return v;
}

// The first flag says whether the condition is set and the second whether it is negated. An unset
// condition gives an empty text even when the negation flag is on, so no lone "!" appears.
TEST(RuleTexts, ShownOnlyWhenSetWithTheNegationRightBefore) {
  Ipv4Range range{ip(10, 0, 0, 1), ip(10, 0, 0, 9)};
  Ipv4Range one{ip(10, 2, 0, 10), ip(10, 2, 0, 10)};
  EXPECT_EQ(text(ruleSourceText(true, false, range)), "10.0.0.1-10.0.0.9");
  EXPECT_EQ(text(ruleSourceText(true, true, range)), "!10.0.0.1-10.0.0.9");
  EXPECT_EQ(text(ruleSourceText(false, true, range)), "") << "no source condition, whatever the fields hold";
  EXPECT_EQ(text(ruleSourceText(true, false, one)), "10.2.0.10");
  EXPECT_EQ(text(ruleConditionText(true, true, string("^debug"))), "!^debug");
  EXPECT_EQ(text(ruleConditionText(true, false, string("link (up|down)"))), "link (up|down)");
  EXPECT_EQ(text(ruleConditionText(false, false, string("ignored"))), "");
}

TEST(SnmpValueTables, NamesAndUnknownNumbers) {
  EXPECT_EQ(text(namedValueText(arpTypeChoices, 3)), "dynamic");
  EXPECT_EQ(text(namedValueText(arpTypeChoices, 9)), "9");
  EXPECT_EQ(text(namedValueText(bridgeStatusChoices, 3)), "learned");
  EXPECT_EQ(text(namedValueText(leaseTypeChoices, 4)), "configurationReserved");
  EXPECT_EQ(text(namedValueText(leaseProtocolChoices, 4)), "bootpOrDhcp");
  EXPECT_EQ(text(namedValueText(routeTypeChoices, 3)), "direct");
  EXPECT_EQ(text(namedValueText(interfaceStatusChoices, 3)), "testing");
  EXPECT_EQ(text(leaseTimeText(LEASE_INFINITE)), "infinite");
  // The wording of a finite lease is left open: it must come out the same on each call, differ
  // from "infinite" and not be empty.
  EXPECT_EQ(text(leaseTimeText(3600)), text(leaseTimeText(3600)));
  EXPECT_NE(text(leaseTimeText(3600)), "infinite");
  EXPECT_NE(text(leaseTimeText(3600)), "");
}

TEST(MibTexts, NodeRangesAndTables) {
  MibNode node;
  node.name = "ifIndex";
  node.oid = 1;
  EXPECT_EQ(text(mibNodeText(node)), "ifIndex - 1");
  EXPECT_EQ(text(mibRangesText({1, 2147483647})), "1-2147483647");
  // The flat list is read two by two as low and high ends, and the pairs are joined with ", ".
  // 0xFFFFFFFB is -5 as a signed 32-bit number, so the first pair runs from -5 to 5.
  EXPECT_EQ(text(mibRangesText({0xFFFFFFFBu, 5, 10, 20})), "-5-5, 10-20") << "signed";
  EXPECT_EQ(text(mibRangesText({7})), "7") << "a lone value";
  EXPECT_EQ(text(mibRangesText({})), "");
  // The tables hold the blank entries and the order of the access table's last two.
  EXPECT_STREQ(mibTypeChoices[24].name, " ");
  // Position and id differ here, 24 against 27, so an id cannot serve as an index into the table.
  EXPECT_EQ(mibTypeChoices[24].id, 27u);
  EXPECT_EQ(mibAccessChoices[0].id, 0u);
  EXPECT_EQ(mibAccessChoices[5].id, 67u);
  // 67 stands before 48, so the table is not sorted by id; sorting it would break this order.
  EXPECT_EQ(mibAccessChoices[6].id, 48u);
  EXPECT_STREQ(mibStatusChoices[5].name, "current");
}

// Title and name fall back separately: kind 9 has its own name, "mib", under the general title
// "Files", while 42 has neither and shows its number as the name.
TEST(FileKinds, TitlesAndNames) {
  struct {
    uint32_t kind;
    const char* title;
    const char* name;
  } cases[] = {
      {1, "Images", "image"},   {2, "Sounds", "sound"},   {3, "Certificates", "certificate"},
      {6, "Packages", "package"}, {12, "Fonts", "font"},  {9, "Files", "mib"},
      {0, "Files", "unknown"},  {42, "Files", "42"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(text(fileKindTitle(c.kind)), c.title) << c.kind;
    EXPECT_EQ(text(fileKindName(c.kind)), c.name) << c.kind;
  }
}

}  // namespace
