#include "client/charts/core/db_chart_data.h"
#include "base/log.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "client/session/db_mirror.h"
#include "client/session/session.h"
#include "common/dbobjs.h"
#include "common/mirror.h"
#include "model/types/chart.h"
#include <cmath>
#include <cstring>

const ChartResolution CHART_RESOLUTIONS[4] = {
    {69, 0, "Raw"}, {70, 600, "10 Min"}, {71, 7200, "2 Hour"}, {72, 86400, "1 Day"}};

namespace {

double beDouble(const uint8_t* p) {
  uint64_t bits = readBE64(p);
  double d;
  memcpy(&d, &bits, sizeof d);
  return d;
}

uint32_t halfStep(uint32_t level) { return CHART_RESOLUTIONS[level].step / 2; }

}  // namespace

// ---- the index -----------------------------------------------------------------------------

vector<uint64_t> DataSourceIndex::getSubscribeFilter() {
  vector<uint64_t> f;
  f.push_back(sourceId);
  f.push_back(0x100000000ull);
  return f;
}

vector<uint64_t> DataSourceIndex::getFetchFilter() {
  vector<uint64_t> f;
  f.push_back(sourceId);
  const RegionBuffer& rows = batchRecords();
  if (isLoading() && rows.size() >= RECORD_SIZE)
    f.push_back(readBE32(rows.data() + rows.size() - RECORD_SIZE + 4));
  else
    f.push_back(0x100000000ull);
  return f;
}

// ---- the series ----------------------------------------------------------------------------

// A level's values in reading order, for its summary.
class DBChartData::LevelValues : public SummaryValues {
public:
  LevelValues(const DBChartData* data, uint32_t level) : data(data), level(level) {}
  double valueAt(uint32_t q) override {
    const uint32_t n = data->rowCount(level);
    const uint32_t r = q - data->levels[level].dropped;
    return r < n ? data->rowValue(level, n - 1 - r) : CHART_MAX;
  }
  // Reading order runs from the oldest row (the last) towards the newest.
  void readValues(uint32_t q, uint32_t count, double* out) override {
    const uint32_t n = data->rowCount(level);
    const uint32_t dropped = data->levels[level].dropped;
    for (uint32_t k = 0; k < count; ++k) {
      const uint32_t r = q + k - dropped;
      out[k] = r < n ? data->rowValue(level, n - 1 - r) : CHART_MAX;
    }
  }

private:
  const DBChartData* data;
  uint32_t level;
};

// The listener on one level's index.
class DBChartData::LevelListener : public EventListener {
public:
  LevelListener(DBChartData* data, uint32_t level) : data(data), level(level) {}
  void onEvent(IEvent* event) override { data->onRowsChanged(level, event); }

private:
  DBChartData* data;
  uint32_t level;
};

DBChartData::DBChartData(Session* s, uint32_t id)
    : ChartDataBase(ChartPair::none()), session(s), sourceId(id), source(new DataSource), level(-1), cursor(0), runRows(1) {
  for (uint32_t i = 0; i < 4; ++i) {
    Level& l = levels[i];
    l.boundary = UNUSED;
    l.handover = UNSEARCHED;
    l.summaryValid = false;
    l.dropped = 0;
    l.rebuilds = 0;
    l.index = new DataSourceIndex(id);
    l.listener = subscribe(l.index->getDependee(), new LevelListener(this, i));
    if (session) l.mirror = new DBMirror(session, CHART_RESOLUTIONS[i].table, l.index);
  }
  if (session) {
    if (AMirror* sources = session->mirrorOf<DataSource>()) {
      refresher = new MirrorRefresher;
      refresher->add(sources, EnumCallback(this, &DBChartData::onSourceEvent));
      refresher->start(function<void()>(this, &DBChartData::onSourcesLoaded));
    }
  }
  updateBoundaries();
}

DBChartData::~DBChartData() {
  for (uint32_t i = 0; i < 4; ++i) {
    levels[i].listener = nullptr;
    levels[i].index = nullptr;
    levels[i].mirror = nullptr;
  }
  refresher = nullptr;
}

string DBChartData::getName() { return source->name; }

string DBChartData::getUnit() { return source->unit; }

void DBChartData::onRowsChanged(uint32_t l, IEvent* event) {
  for (Level& lv : levels) lv.handover = UNSEARCHED;
  followRows(l, event);
  updateBoundaries();
  changed->fire(nullptr);
}

void DBChartData::followRows(uint32_t l, IEvent* event) {
  Level& lv = levels[l];
  if (!lv.summaryValid) return;
  SortedIndexEvent* e = dynamic_cast<SortedIndexEvent*>(event);
  const uint32_t n = rowCount(l);
  const uint32_t held = lv.summary.end() - lv.summary.begin();
  if (e && e->code == SortedIndex::EVENT_ADDED && e->data && n == held + 1 &&
      e->data == lv.index->liveRecords().data()) {
    // A new newest row: it joins the end of the reading order.
    lv.summary.append(rowValue(l, 0));
    return;
  }
  if (e && e->code == SortedIndex::EVENT_REMOVED && e->data && e->length >= 8 && n + 1 == held &&
      (n == 0 || readBE64(row(l, n - 1)) > readBE64(e->data))) {
    // The oldest row left. Rows of one time may come twice (the index keeps both, and a
    // removal takes the newest of them): where the oldest row left has the removed row's
    // time, the row that went may lie anywhere among them, and the summary is made again.
    lv.summary.dropFront();
    ++lv.dropped;
    return;
  }
  // Anything else (a load, a row in between, a changed value): summarised again when
  // next read.
  lv.summaryValid = false;
}

void DBChartData::ensureSummary(uint32_t l) {
  Level& lv = levels[l];
  if (lv.summaryValid) return;
  lv.dropped = 0;
  LevelValues values(this, l);
  lv.summary.rebuild(&values, rowCount(l));
  lv.summaryValid = true;
  ++lv.rebuilds;
}

void DBChartData::onSourceEvent(uint32_t, void* object) {
  if (!object || static_cast<BaseObject*>(object)->getId() == sourceId) changed->fire(nullptr);
}

void DBChartData::onSourcesLoaded() {
  AMirror* sources = session ? session->mirrorOf<DataSource>() : nullptr;
  BaseObject* found = sources ? sources->find(sourceId) : nullptr;
  if (!found) return;
  source = static_cast<DataSource*>(found);
  changed->fire(nullptr);
}

uint32_t DBChartData::handoverRows(uint32_t l) {
  Level& lv = levels[l];
  if (lv.handover != UNSEARCHED) return lv.handover;
  lv.handover = UNUSED;
  for (int32_t j = (int32_t)l - 1; j >= 0; --j) {
    if (levels[j].boundary == UNUSED) continue;
    const uint32_t b = levels[j].boundary;
    // The rows whose middle reaches b are a prefix [0, k) of the newest-first rows.
    uint32_t lo = 0, hi = rowCount(l);
    while (lo < hi) {
      uint32_t mid = lo + (hi - lo) / 2;
      if (rowMiddle(l, mid) >= b)
        lo = mid + 1;
      else
        hi = mid;
    }
    lv.handover = lo;
    break;
  }
  return lv.handover;
}

uint32_t DBChartData::rowCount(uint32_t l) const { return levels[l].index->size(); }

const uint8_t* DBChartData::row(uint32_t l, uint32_t i) const {
  return levels[l].index->liveRecords().data() + (size_t)i * SortedIndex::RECORD_SIZE;
}

uint32_t DBChartData::rowTime(uint32_t l, uint32_t i) const { return readBE32(row(l, i) + 4); }

uint32_t DBChartData::rowMiddle(uint32_t l, uint32_t i) const { return rowTime(l, i) + halfStep(l); }

double DBChartData::rowValue(uint32_t l, uint32_t i) const {
  double v = beDouble(row(l, i) + 8);
  // Not a number, an infinity, or one of the two markers of the series (MAX a gap, -MAX the
  // end): a measurement the chart cannot place reads as a gap.
  if (!std::isfinite(v) || v == CHART_MAX || v == -CHART_MAX) return CHART_MAX;
  return v;
}

void DBChartData::updateBoundaries() {
  uint32_t prev = UNUSED;
  for (uint32_t i = 0; i < 4; ++i) {
    Level& l = levels[i];
    l.boundary = UNUSED;
    uint32_t n = rowCount(i);
    if (!n) continue;
    uint32_t c = rowMiddle(i, n - 1);
    // A coarser level is used only when it reaches at least one of its steps further back
    // than the finer level used last (in 64 bits: near time 0 the finer level's start less a
    // step would wrap round and take any coarser level, whose rows then read back in time).
    if (i == 0 || (uint64_t)c + CHART_RESOLUTIONS[i].step <= (uint64_t)prev) {
      l.boundary = c;
      prev = c;
    }
  }
}

void DBChartData::find(double t) {
  uint32_t a;
  if (!(t >= 0))
    a = 0;
  else if (t >= 4294967295.0)
    a = 0xFFFFFFFFu;
  else
    a = (uint32_t)t;
  for (uint32_t i = 0; i < 4; ++i) {
    uint32_t b = levels[i].boundary;
    if (b == UNUSED || b > a) continue;
    // The newest row whose key is at most (id << 32 | a - step/2): the rows are newest first.
    uint64_t target = (uint64_t)sourceId << 32 | (uint32_t)(a - halfStep(i));
    uint32_t lo = 0, hi = rowCount(i);
    while (lo < hi) {
      uint32_t mid = lo + (hi - lo) / 2;
      if (readBE64(row(i, mid)) <= target)
        hi = mid;
      else
        lo = mid + 1;
    }
    if (lo == rowCount(i)) {
      // Rows that do not match the boundaries (another source's rows, say): the series ends
      // here instead of stopping the program.
      cout << "DBChartData(" << sourceId << "): no row of level " << i << " at or before " << a
           << " although the level reaches back to " << b << "; the series ends here" << endl;
      cout << "size: " << rowCount(i) << endl;
      cout << "n: " << a << endl;
      cout << "st: " << b << endl;
      cout << "rb: " << (rowCount(i) ? rowTime(i, 0) : 0) << endl;
      cout << "find end" << endl;
      level = -1;
      return;
    }
    level = (int32_t)i;
    cursor = lo;
    return;
  }
  for (int32_t i = 3; i >= 0; --i) {
    if (levels[i].boundary == UNUSED) continue;
    level = i;
    cursor = rowCount((uint32_t)i) - 1;
    return;
  }
  level = -1;
}

void DBChartData::advance() {
  if (cursor > 0) {
    --cursor;
    return;
  }
  // Past the level's newest row: the oldest row of the next finer level that has rows.
  for (--level; level >= 0; --level)
    if (rowCount((uint32_t)level)) {
      cursor = rowCount((uint32_t)level) - 1;
      return;
    }
}

ChartPair DBChartData::next() {
  if (level < 0 || cursor >= rowCount((uint32_t)level)) {
    level = -1;
    return ChartPair::none();
  }
  uint32_t l = (uint32_t)level;
  uint32_t d = rowMiddle(l, cursor);
  double y = rowValue(l, cursor);
  advance();
  if (level >= 0) {
    int32_t finer = -1;
    for (int32_t j = level - 1; j >= 0; --j)
      if (levels[j].boundary != UNUSED) {
        finer = j;
        break;
      }
    if (finer >= 0 && d >= levels[finer].boundary) {
      level = finer;
      cursor = rowCount((uint32_t)finer) - 1;
      while (level >= 0 && d >= rowMiddle((uint32_t)level, cursor)) advance();
    }
  }
  return ChartPair((double)d, y);
}

bool DBChartData::nextRun(RunLimit& limit, SampleRun& run) {
  run = SampleRun();
  if (level < 0 || cursor >= rowCount((uint32_t)level)) return true;
  const uint32_t l = (uint32_t)level;
  const uint32_t c = cursor;
  const uint32_t n = rowCount(l);
  // Reading goes from row c towards row 0 (newer). It hands over to the nearest finer level
  // in use after the first row whose middle reaches that level's boundary: the run may end
  // with that row, not go past it.
  uint32_t lowest = 0;
  const uint32_t handover = handoverRows(l);
  if (handover != UNUSED && handover > 0) lowest = std::min(handover, c + 1) - 1;
  // Within the limit: a suffix [e, c] of the rows (their middles ascend towards row 0).
  // Runs of a paint hold about as many rows as the one before: guess that, gallop from the
  // guess, then halve.
  if (!limit.within((double)rowMiddle(l, c))) return true;
  uint32_t lo = lowest, hi = c;
  const uint32_t guess = c - std::min(c - lowest, runRows > 1 ? runRows - 1 : 1);
  if (limit.within((double)rowMiddle(l, guess))) {
    hi = guess;
    for (uint32_t step = 1; hi > lowest; step *= 2) {
      const uint32_t probe = hi - lowest > step ? hi - step : lowest;
      if (!limit.within((double)rowMiddle(l, probe))) {
        lo = probe + 1;
        break;
      }
      hi = probe;
    }
  } else {
    lo = guess + 1;
    for (uint32_t step = 1; lo < hi; step *= 2) {
      const uint32_t probe = hi - lo > step ? lo + step - 1 : hi;
      if (limit.within((double)rowMiddle(l, probe))) {
        hi = probe;
        break;
      }
      lo = probe + 1;
    }
  }
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (limit.within((double)rowMiddle(l, mid)))
      hi = mid;
    else
      lo = mid + 1;
  }
  uint32_t e = lo;
  // Up to the first gap, in reading order.
  ensureSummary(l);
  Level& lv = levels[l];
  LevelValues values(this, l);
  auto position = [&](uint32_t i) { return lv.dropped + (n - 1 - i); };
  const uint32_t gap = lv.summary.firstGap(&values, position(c), position(e) + 1);
  if (gap <= position(e)) {
    if (gap == position(c)) return true;
    e = n - 1 - (gap - lv.dropped) + 1;
  }
  const SpanExtremes x = lv.summary.extremes(&values, position(c), position(e) + 1);
  if (!x.any) return true;
  run.count = c - e + 1;
  runRows = run.count;
  run.first = ChartPair((double)rowMiddle(l, c), rowValue(l, c));
  auto sampleAt = [&](uint32_t q) {
    const uint32_t i = n - 1 - (q - lv.dropped);
    return ChartPair((double)rowMiddle(l, i), rowValue(l, i));
  };
  run.low = sampleAt(x.lowAt);
  run.high = sampleAt(x.highAt);
  // The run's last row is read as next() reads it, so that the cursor moves on (and hands
  // over) exactly as it would have.
  cursor = e;
  run.last = next();
  // The next run most likely holds as many rows: ask the memory now for the rows about its
  // far end, which its first probe and the edges of its extremes read (a year's rows do
  // not stay in the caches from paint to paint).
  if (e > 0) {
    const uint32_t end = e - 1 > run.count ? e - 1 - (uint32_t)run.count : 0;
    // A column of a few hundred rows: all of them (its extremes lie anywhere in it).
    const uint32_t from = end > ValueSummary::SMALL ? end - ValueSummary::SMALL : 0;
    const uint32_t to = run.count <= 256 ? e - 1 : std::min(e - 1, end + ValueSummary::SMALL);
    const uint8_t* const last = row(l, to);
    for (const uint8_t* p = row(l, from); p < last; p += 64) __builtin_prefetch(p);
    __builtin_prefetch(last);
  }
  return true;
}

DBChartData* newDBChartData(Session* session, uint32_t dataSourceId) { return new DBChartData(session, dataSourceId); }
