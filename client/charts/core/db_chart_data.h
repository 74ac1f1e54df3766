// The measured values of one "Data Source" as a chart series. The server keeps them at four
// resolutions, each in a table of its own ([103, 69] raw, 70 every 10 minutes, 71 every 2
// hours, 72 daily); the series mirrors this source's rows of all four and reads them as one
// that uses the finest resolution wherever it has data and a coarser one further back.
//
//   Ptr<ChartData> cpu = newDBChartData(session, dataSourceId);
//   cpu->find(from); for (ChartPair p = cpu->next(); !p.isEnd(); p = cpu->next()) ...
//
// Rows stay 16-byte big-endian records {u32 source id, u32 time, double value}, newest
// first; a row of levels 1 to 3 stands for the period starting at its time, so its sample
// lies in the middle of the period. The series fires its change source after every change
// of the rows, when its Data Source object is found and when the mirror changes it.
//
// Each level keeps a summary of its values (ValueSummary), so that drawing and value
// ranges read runs of rows (nextRun) at the cost of their pixels; new rows at the newest
// end and rows that leave at the oldest end update it as they come.
#pragma once
#include "client/charts/core/chart_data.h"
#include "client/charts/core/value_summary.h"
#include "common/dbindex.h"

class Session;

// The rows of one data source in one table, streamed through the server's "bySourceID"
// index.
class DataSourceIndex : public SortedIndex {
public:
  explicit DataSourceIndex(uint32_t sourceId) : sourceId(sourceId) {}
  string getName() override { return string("bySourceID"); }
  // [id, 0x100000000]
  vector<uint64_t> getSubscribeFilter() override;
  // [id, time of the oldest row of the fetch under way] ([id, 0x100000000] before any).
  vector<uint64_t> getFetchFilter() override;

private:
  uint32_t sourceId;
};

// The resolutions: the table of each level, its step in seconds and its caption.
struct ChartResolution {
  uint32_t table;
  uint32_t step;
  const char* caption;
};
extern const ChartResolution CHART_RESOLUTIONS[4];

class DBMirror;
class MirrorRefresher;
class DataSource;

class DBChartData : public ChartDataBase {
public:
  static constexpr uint32_t UNUSED = 0xFFFFFFFFu;

  DBChartData(Session* session, uint32_t dataSourceId);
  ~DBChartData() override;

  // The Data Source's name and "unit"; empty until the object is found.
  string getName() override;
  string getUnit() override;
  // The newest row whose middle is at or before t on the finest level that reaches back to
  // t; before all data the oldest row of the coarsest level used. Rows that do not match
  // the levels' boundaries (another source's rows, say) end the series there, with a log
  // line.
  void find(double t) override;
  // The sample under the cursor, then on to the next newer one, handing over to a finer
  // level at its first sample after this one. A row whose value is not a finite number
  // (or collides with the series' end and gap markers, plus or minus the largest double)
  // reads as a gap.
  ChartPair next() override;
  // The rows of the current level from the cursor on, up to the limit, a gap, or the row
  // after which reading hands over to a finer level; their extremes come from the level's
  // value summary.
  bool nextRun(RunLimit& limit, SampleRun& run) override;

  // The middle of the oldest row of a level in use; UNUSED when it is not used.
  uint32_t boundary(uint32_t level) const { return levels[level].boundary; }
  uint32_t rowCount(uint32_t level) const;
  int32_t currentLevel() const { return level; }
  SortedIndex* index(uint32_t level) const { return levels[level].index; }
  // How often a level's value summary was rebuilt in full (for tests).
  uint32_t summaryRebuilds(uint32_t level) const { return levels[level].rebuilds; }

private:
  class LevelValues;
  class LevelListener;
  struct Level {
    uint32_t boundary;
    Ptr<DBMirror> mirror;
    Ptr<DataSourceIndex> index;
    Ptr<IBase> listener;
    // The rows' values in reading order (oldest first) from position `dropped` on; valid
    // while it covers exactly the index's rows.
    ValueSummary summary;
    bool summaryValid;
    uint32_t dropped;
    uint32_t rebuilds;
    // handoverRows' answer until the rows change (UNSEARCHED: not known).
    uint32_t handover;
  };
  static constexpr uint32_t UNSEARCHED = 0xFFFFFFFEu;
  const uint8_t* row(uint32_t level, uint32_t i) const;
  uint32_t rowTime(uint32_t level, uint32_t i) const;
  // time + step / 2 of the level, in 32-bit arithmetic.
  uint32_t rowMiddle(uint32_t level, uint32_t i) const;
  // The row's value, CHART_MAX (a gap) for anything else than a finite number.
  double rowValue(uint32_t level, uint32_t i) const;
  // How many of a level's newest rows have their middle at or after the boundary of the
  // nearest finer level in use (reading hands over to it after the last of them); UNUSED
  // when no finer level is used.
  uint32_t handoverRows(uint32_t level);
  void updateBoundaries();
  void advance();
  void onRowsChanged(uint32_t level, IEvent* event);
  void followRows(uint32_t level, IEvent* event);
  void ensureSummary(uint32_t level);
  void onSourceEvent(uint32_t code, void* object);
  void onSourcesLoaded();

  Ptr<Session> session;
  uint32_t sourceId;
  Ptr<DataSource> source;
  Ptr<MirrorRefresher> refresher;
  Level levels[4];
  int32_t level;
  uint32_t cursor;
  // The rows of the last run read: the guess of the next one's.
  uint32_t runRows;
};

DBChartData* newDBChartData(Session* session, uint32_t dataSourceId);
