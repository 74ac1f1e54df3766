// The measured values of a data source over a connected session (in-process connection):
// the four streamed tables, the choice of the levels in use, reading across them, the
// Data Source object's name and unit, and rows that do not fit.
#include "client/charts/core/db_chart_data.h"
#include "client/session/db_mirror.h"
#include "common/dbobjs.h"
#include "tests/client/session_fixture.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

using namespace clienttest;

namespace {

const uint32_t SOURCE = 5;
const uint32_t B = 1699999200;  // a midnight: a multiple of 600, 7200 and 86400 seconds
const uint32_t HOUR = 3600;

std::string row(uint32_t source, uint32_t time, double value) {
  uint8_t r[16];
  writeBE32(r, source);
  writeBE32(r + 4, time);
  uint64_t bits;
  memcpy(&bits, &value, 8);
  writeBE64(r + 8, bits);
  return std::string((const char*)r, 16);
}

// Rows from first to last (inclusive) every step, newest first as the server sends them.
std::string rows(uint32_t first, uint32_t last, uint32_t step, double value, uint32_t source = SOURCE) {
  std::string out;
  for (uint32_t t = last;; t -= step) {
    out += row(source, t, value + (t - first) / (double)step);
    if (t < first + step) break;
  }
  return out;
}

class DBChartTest : public SessionTest {
public:
  Ptr<DBChartData> data;

  void SetUp() override {
    std::vector<nv::message> entries = loginEntries();
    entries.push_back(rootEntry(41, "Data Source"));
    toRoot(entries);
    connection->deliver(page(last(103, nv::CMD_GETALL), {record(1, "config")}));
  }
  nv::message fetchOf(uint32_t table) { return connection->lastToPath(path({103, table}), nv::CMD_GETALL); }
  void answerRows(uint32_t table, const std::string& records) {
    nv::message r = replyTo(fetchOf(table));
    r.setRaw(DB_RECORDS, nv::bytes((const uint8_t*)records.data(), (const uint8_t*)records.data() + records.size()));
    r.setU32(DB_RECORD_COUNT, (uint32_t)(records.size() / 16));
    connection->deliver(r);
  }
  void make() { data = newDBChartData(session, SOURCE); }
  void load(const std::string& raw, const std::string& tenMinutes = "", const std::string& twoHours = "",
            const std::string& days = "") {
    make();
    answerRows(69, raw);
    answerRows(70, tenMinutes);
    answerRows(71, twoHours);
    answerRows(72, days);
  }
  std::vector<ChartPair> readFrom(double t) {
    std::vector<ChartPair> out;
    data->find(t);
    for (ChartPair p = data->next(); !p.isEnd(); p = data->next()) out.push_back(p);
    return out;
  }
};

}  // namespace

TEST_F(DBChartTest, SubscribesToTheFourTablesThroughTheSourceIndex) {
  make();
  for (uint32_t table = 69; table <= 72; ++table) {
    nv::message sub = connection->lastToPath(path({103, table}), nv::CMD_SUBSCRIBE);
    EXPECT_EQ(text(sub.getString(DB_INDEX_NAME)), "bySourceID") << table;
    EXPECT_EQ(sub.getU64Array(DB_FILTER), (vector<uint64_t>{SOURCE, 0x100000000ull})) << table;
    EXPECT_EQ(fetchOf(table).getU64Array(DB_FILTER), (vector<uint64_t>{SOURCE, 0x100000000ull})) << table;
  }
  // A full batch asks for more from the oldest row received.
  answerRows(69, rows(B, B + 3839 * 60, 60, 1));
  EXPECT_EQ(fetchOf(69).getU64Array(DB_FILTER), (vector<uint64_t>{SOURCE, B}));
  answerRows(69, rows(B - 600, B - 60, 60, 1));
  EXPECT_EQ(data->rowCount(0), 3850u);
  // Releasing the series unsubscribes its four mirrors.
  data = nullptr;
  for (uint32_t table = 69; table <= 72; ++table)
    EXPECT_EQ(connection->lastToPath(path({103, table}), nv::CMD_UNSUBSCRIBE).getU64Array(DB_FILTER),
              (vector<uint64_t>{SOURCE, 0x100000000ull}))
        << table;
}

TEST_F(DBChartTest, RawRowsOnly) {
  load(rows(B + 8 * HOUR, B + 10 * HOUR, 60, 10));
  EXPECT_EQ(data->boundary(0), B + 8 * HOUR);
  EXPECT_EQ(data->boundary(1), DBChartData::UNUSED);
  EXPECT_EQ(data->getBounds(), ChartPair(B + 8 * HOUR, B + 10 * HOUR));
  // Before the oldest row: the oldest row; a negative time reads as 0.
  data->find(B);
  EXPECT_EQ(data->next(), ChartPair(B + 8 * HOUR, 10));
  data->find(-5);
  EXPECT_EQ(data->next().first, B + 8 * HOUR);
  // The newest row at or before t.
  data->find(B + 8 * HOUR + 90);
  EXPECT_EQ(data->next().first, B + 8 * HOUR + 60);
  // MAX: the newest row.
  data->find(CHART_MAX);
  EXPECT_EQ(data->next(), ChartPair(B + 10 * HOUR, 130));
  EXPECT_TRUE(data->next().isEnd());
  EXPECT_DOUBLE_EQ(data->valueAt(B + 8 * HOUR + 30), 10.5);
}

TEST_F(DBChartTest, ReadingHandsOverToTheFinerLevel) {
  load(rows(B + 8 * HOUR, B + 10 * HOUR, 60, 0), rows(B, B + 10 * HOUR, 600, 1000));
  EXPECT_EQ(data->boundary(0), B + 8 * HOUR);
  EXPECT_EQ(data->boundary(1), B + 300);
  std::vector<ChartPair> all = readFrom(B);
  ASSERT_FALSE(all.empty());
  for (size_t i = 1; i < all.size(); ++i) ASSERT_LT(all[i - 1].first, all[i].first) << i;
  // Level 1 samples (at +300 s) up to the first one at or after 08:00 ...
  size_t i = 0;
  for (uint32_t t = B + 300; t < B + 8 * HOUR; t += 600, ++i) ASSERT_EQ(all[i].first, t) << i;
  EXPECT_EQ(all[i].first, B + 8 * HOUR + 300);
  EXPECT_GE(all[i].second, 1000);  // a level 1 value
  // ... then the raw samples after it.
  ++i;
  EXPECT_EQ(all[i].first, B + 8 * HOUR + 360);
  EXPECT_LT(all[i].second, 1000);
  EXPECT_EQ(all.back().first, B + 10 * HOUR);
  EXPECT_EQ(all.size(), i + (2 * HOUR - 360) / 60 + 1);
  EXPECT_EQ(data->getBounds(), ChartPair(B + 300, B + 10 * HOUR));
  // In the middle of the raw data the reading stays raw.
  data->find(B + 9 * HOUR);
  EXPECT_EQ(data->currentLevel(), 0);
}

TEST_F(DBChartTest, ACoarserLevelThatReachesNoFurtherBackIsNotUsed) {
  // Level 1's oldest sample is only 300 s before level 0's oldest: not a step further.
  load(rows(B + 8 * HOUR, B + 10 * HOUR, 60, 0), rows(B + 8 * HOUR - 600, B + 10 * HOUR, 600, 1000),
       rows(B, B + 8 * HOUR, 7200, 5000));
  EXPECT_EQ(data->boundary(1), DBChartData::UNUSED);
  // Level 2 is compared with level 0, the level used last.
  EXPECT_EQ(data->boundary(2), B + 3600);
  std::vector<ChartPair> all = readFrom(0);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all[0].first, B + 3600);
  for (size_t i = 1; i < all.size(); ++i) ASSERT_LT(all[i - 1].first, all[i].first) << i;
  for (const ChartPair& p : all)
    EXPECT_FALSE(p.second >= 1000 && p.second < 5000) << "level 1 rows are not read: " << p.first;
}

// Near time 0 the raw level's start less a coarser level's step lies below 0: the coarser
// levels, which start after the raw level here, are still not used (a wrapped comparison took
// them, and the series read back in time from a start inside them).
TEST_F(DBChartTest, NearTimeZeroACoarserLevelStillHasToReachFurtherBack) {
  load(rows(30, 30 + 20 * 30, 30, 0), rows(0, 1200, 600, 1000), rows(0, 7200, 7200, 5000), rows(0, 86400, 86400, 9000));
  EXPECT_NE(data->boundary(0), DBChartData::UNUSED);
  EXPECT_EQ(data->boundary(1), DBChartData::UNUSED);
  EXPECT_EQ(data->boundary(2), DBChartData::UNUSED);
  EXPECT_EQ(data->boundary(3), DBChartData::UNUSED);
  for (double from : {0.0, 400.0, 50000.0}) {
    std::vector<ChartPair> all = readFrom(from);
    ASSERT_FALSE(all.empty()) << from;
    for (size_t i = 1; i < all.size(); ++i) ASSERT_LT(all[i - 1].first, all[i].first) << from << " " << i;
    for (const ChartPair& p : all) EXPECT_LT(p.second, 1000) << "a coarser level's row was read: " << p.first;
  }
}

TEST_F(DBChartTest, NoRowsReadsAsEmpty) {
  load("");
  EXPECT_EQ(data->getBounds(), ChartPair::none());
  EXPECT_TRUE(readFrom(B).empty());
  EXPECT_EQ(data->valueAt(B), CHART_MAX);
}

TEST_F(DBChartTest, NameUnitAndChangeEvents) {
  make();
  Ptr<EventCounter> counter = new EventCounter;
  Ptr<IBase> sub = subscribe(data->getDependee(), counter);
  EXPECT_EQ(text(data->getName()), "");
  nv::message source = record(SOURCE, "cpu load");
  source.setString(0x10BF6A, string("%"));
  loadList(41, {record(4, "other"), source});
  EXPECT_EQ(text(data->getName()), "cpu load");
  EXPECT_EQ(text(data->getUnit()), "%");
  int afterSource = counter->fired;
  EXPECT_GE(afterSource, 1);
  answerRows(69, rows(B, B + 600, 60, 1));
  EXPECT_GT(counter->fired, afterSource);
  EXPECT_EQ(data->rowCount(0), 11u);
}

TEST_F(DBChartTest, RowsOfAnotherSourceEndTheReadingInsteadOfStoppingTheClient) {
  // Rows whose key does not fit the source: the boundary is set, but no row is at or
  // before the time in key order.
  load(rows(B + 8 * HOUR, B + 10 * HOUR, 60, 0, SOURCE + 1));
  StreamCapture capture(cout);
  data->find(B + 9 * HOUR);
  EXPECT_TRUE(data->next().isEnd());
  EXPECT_NE(capture.text().find("find end"), std::string::npos) << capture.text();
}
