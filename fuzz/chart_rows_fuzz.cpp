// A data source's chart under any rows its four tables deliver: pages of any length (empty
// ones and ones that end inside a record), rows of other sources, times near 0 and near
// 0xFFFFFFFF, values that are no numbers or infinite, rows out of order, loads that fail,
// resets, and single rows added, changed and removed. After every step the series is read
// as the charts read it: bounds, a walk from any time (it must end), value ranges, the
// path painted at any scale (its size must follow the pixels), the scroll state of a view,
// and the value and time axes laid out over what was found. Where the rows are well formed
// (one source, times whose middles fit 32 bits) reading in runs must give exactly what
// reading sample by sample gives: the same ranges and the same painted path; anything else
// aborts.
#include "base/globals.h"
#include "base/displaytext.h"
#include "client/charts/core/area_coverage.h"
#include "client/charts/core/axis_labels.h"
#include "client/charts/core/chart_scroll.h"
#include "client/charts/core/db_chart_data.h"
#include "client/charts/core/series_painter.h"
#include "common/dbobjs.h"
#include "fuzz/fuzz_support.h"
#include "model/types/registry.h"
#include "model/types/types.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const uint32_t SOURCE = 7;
const uint32_t HALF_STEP[4] = {0, 300, 3600, 43200};

struct Reader {
  const uint8_t* p;
  size_t n;
  bool more() const { return n > 0; }
  uint8_t byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return v;
  }
  uint64_t u64() { return (uint64_t)u32() << 32 | u32(); }
};

// One row: the source mostly this one, a time of one of four kinds, any value bits or a
// small number.
void makeRecord(Reader& in, uint32_t& clock, uint8_t* r) {
  const uint8_t mode = in.byte();
  writeBE32(r, mode & 0x80 ? in.u32() : SOURCE);
  uint32_t time;
  switch ((mode >> 4) & 3) {
    case 0: time = in.u32(); break;
    case 1: time = in.byte(); break;
    case 2: time = 0xFFFFFFFFu - in.byte(); break;
    default: time = clock += 1 + in.byte(); break;
  }
  writeBE32(r + 4, time);
  uint64_t bits;
  if (mode & 8) {
    bits = in.u64();
  } else {
    double v = (double)(int8_t)in.byte();
    memcpy(&bits, &v, 8);
  }
  writeBE64(r + 8, bits);
}

class Counter : public SeriesCanvas {
public:
  std::string path;
  uint64_t points = 0;
  bool record = true;
  void moveTo(int32_t x, int32_t y) override { add('M', x, y); }
  void lineTo(int32_t x, int32_t y) override { add('L', x, y); }
  void fillRun(int32_t a, int32_t b, int32_t) override { add('F', a, b); }
  void dropRun() override { add('D', 0, 0); }

private:
  void add(char c, int32_t a, int32_t b) {
    ++points;
    if (record) path += c + std::to_string(a) + "," + std::to_string(b) + " ";
  }
};

// A canvas that draws columns as bars and the area through its coverage, into a mask of
// the plot's size and a margin (by rows or by columns, run by run): bars reach from top to
// bottom, and the mask is all zeros again once each run's coverage is cleared.
class SpanCanvas : public SeriesCanvas {
public:
  // One mask for every input (all zeros between uses, as each paint checks).
  explicit SpanCanvas(int32_t width) : width(width + 80), mask(shared()) {
    if (mask.size() < (size_t)this->width * HEIGHT) mask.resize((size_t)this->width * HEIGHT, 0);
  }
  void moveTo(int32_t, int32_t) override {}
  void lineTo(int32_t, int32_t) override {}
  bool drawsSpans() const override { return true; }
  void span(int32_t, int32_t top, int32_t bottom) override {
    if (!(top < bottom)) abort();
  }
  void areaTo(int32_t x, int32_t y) override { area.push_back(AreaPoint{x + 0.5, y + 0.5}); }
  void fillRun(int32_t, int32_t, int32_t bottom) override {
    // The first runs of a paint: a paint of thousands of runs costs a column's rows a run.
    if (++runs > MAX_RUNS) {
      area.clear();
      return;
    }
    // Runs take turns at a mask of rows (a document's way) and one of columns (the pixels').
    const bool columns = runs % 2 == 0;
    AreaCoverage coverage(mask.data(), columns ? HEIGHT : width, width, HEIGHT,
                          columns ? AreaCoverage::COLUMNS : AreaCoverage::ROWS);
    coverage.fill(area.data(), (uint32_t)area.size(), bottom + 0.5);
    coverage.clear();
    area.clear();
  }
  void dropRun() override { area.clear(); }
  bool clean() const { return mask[0] == 0 && memcmp(mask.data(), mask.data() + 1, mask.size() - 1) == 0; }

private:
  static const int32_t HEIGHT = 320;
  static const uint32_t MAX_RUNS = 4;
  uint32_t runs = 0;
  static std::vector<uint8_t>& shared() {
    static std::vector<uint8_t> bytes;
    return bytes;
  }
  int32_t width;
  std::vector<uint8_t>& mask;
  std::vector<AreaPoint> area;
};

// The same series read only sample by sample (its own find and next, no runs).
struct OneByOne : ChartDataBase {
  Ptr<ChartData> inner;
  explicit OneByOne(ChartData* d) : ChartDataBase(ChartPair::none()), inner(d) {}
  string getName() override { return string(); }
  string getUnit() override { return string(); }
  void find(double x) override { inner->find(x); }
  ChartPair next() override { return inner->next(); }
};

struct FixedClock : ServerClock {
  int64_t serverLocalTime() const override { return 1700000000; }
  int64_t toServerLocal(int64_t utc) const override { return utc + 3600; }
};

struct Font : AxisFont {
  int32_t textWidth(const string& text) override { return 7 * (int32_t)text.length(); }
  int32_t lineHeight() override { return 12; }
};

uint32_t totalRows(DBChartData* d) {
  uint32_t n = 0;
  for (uint32_t l = 0; l < 4; ++l) n += d->rowCount(l);
  return n;
}

// One source, every middle time within 32 bits, and a series that reads in ascending time:
// reading in runs is exact there. (A coarse level whose newest row is the first to reach a
// finer level's oldest reads on into that finer level from its oldest row, back in time: a
// server's levels never end so, since each reaches to the present.)
bool wellFormed(DBChartData* d) {
  for (uint32_t l = 0; l < 4; ++l) {
    const RegionBuffer& rows = d->index(l)->liveRecords();
    for (uint32_t i = 0; i + 16 <= rows.size(); i += 16) {
      if (readBE32(rows.data() + i) != SOURCE) return false;
      if (readBE32(rows.data() + i + 4) > 0xFFFFFFFFu - HALF_STEP[l]) return false;
    }
  }
  d->find(-CHART_MAX);
  double last = -CHART_MAX;
  for (ChartPair p = d->next(); !p.isEnd(); p = d->next()) {
    if (p.first < last) return false;
    last = p.first;
  }
  return true;
}

std::string paint(ChartData* d, double xmin, double xmax, double xscale, double yscale, uint64_t* points) {
  Counter c;
  SeriesPainter painter(&c, 40, 300, xscale, yscale);
  paintSeries(d, xmin, xmax, -3, painter);
  if (points) *points = c.points;
  return c.path;
}

void read(DBChartData* d, Reader& in) {
  const uint32_t rows = totalRows(d);
  const ChartPair bounds = d->getBounds();
  // A walk from any time ends, each row read at most once.
  const double times[3] = {(double)in.u32(), bounds.first, -1.0 * in.byte()};
  for (double from : times) {
    d->find(from);
    uint32_t n = 0;
    for (ChartPair p = d->next(); !p.isEnd(); p = d->next())
      if (++n > rows) abort();
  }
  const bool exact = wellFormed(d);
  Ptr<OneByOne> plain(new OneByOne(d));
  // An interval around the data, and one from the input.
  double a = bounds.first, b = bounds.second;
  if (bounds.isEnd() || !(a <= b)) a = 0, b = 1;
  const double span = b - a + 1;
  const double from = a + span * ((int8_t)in.byte() / 64.0), to = b + span * ((int8_t)in.byte() / 64.0);
  for (ChartPair interval : {ChartPair(a, b), ChartPair(from, to), ChartPair((double)in.u32(), (double)in.u32())}) {
    const ChartPair range = d->getValueRange(interval);
    if (exact && !(range == plain->getValueRange(interval))) abort();
    if (!(interval.first < interval.second)) continue;
    const int32_t width = 16 + in.byte() * 4;
    const double xscale = width / (interval.second - interval.first);
    const double yscale = std::ldexp(1.0, (int8_t)in.byte() / 8);
    uint64_t points = 0;
    const std::string path = paint(d, interval.first, interval.second, xscale, yscale, &points);
    // Per run at most four points a pixel column it spans, its two edge points and its
    // fill; runs (one more than the gaps) span the width between them.
    if (points > 6 * (uint64_t)width + 8 * (uint64_t)rows + 16) abort();
    if (exact && path != paint(plain, interval.first, interval.second, xscale, yscale, nullptr)) abort();
    {
      SpanCanvas bars(width);
      SeriesPainter painter(&bars, 40, 300, xscale, yscale);
      paintSeries(d, interval.first, interval.second, -3, painter);
      if (!bars.clean()) abort();
    }
    // The axes over what the chart would show.
    Font font;
    ValueAxisLabelLayout values(string("u"), true, false, true);
    values.layout(range.isEnd() ? ChartPair(0, 0) : range, 12, 200, 12, &font, false);
    for (uint32_t i = 0; i < values.tickCount(); ++i) values.tick(i);
    FixedClock clock;
    AbsoluteTimeAxisLabelLayout times(&clock);
    if (times.layout(interval, 30, width, 6, &font, true))
      for (uint32_t i = 0; i < times.tickCount(); ++i) times.tick(i);
    RelativeTimeAxisLabelLayout relative(interval.second);
    relative.layout(interval, 30, width, 6, &font, true);
  }
  // A view scrolling through the data.
  ChartScroll scroll;
  scroll.setInterval((double)in.u32());
  scroll.update(bounds, true);
  scroll.scrollBy((int32_t)in.u32());
  scroll.update(bounds, in.byte() & 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  new BaseGlobals;
  registerObjectTypes();
  fuzzsupport::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  Ptr<DBChartData> d(new DBChartData(nullptr, SOURCE));
  uint32_t clock = 1700000000;
  std::vector<uint8_t> page;
  uint8_t record[16];
  while (in.more()) {
    const uint8_t op = in.byte();
    SortedIndex* index = d->index(op & 3);
    switch ((op >> 2) % 8) {
      case 0: {
        // A page of up to 63 rows; with the flag one that ends inside a record.
        const uint32_t n = in.byte() % 64;
        page.clear();
        for (uint32_t i = 0; i < n; ++i) {
          makeRecord(in, clock, record);
          page.insert(page.end(), record, record + 16);
        }
        const uint32_t cut = op & 0x80 ? in.byte() % 16 : 0;
        index->load(page.data(), (uint32_t)(page.size() > cut ? page.size() - cut : 0));
        break;
      }
      case 1: index->loaded(); break;
      case 2: index->failed(string("fuzz")); break;
      case 3: index->reset(); break;
      case 4:
      case 5:
      case 6: {
        // A new row, or one already held (by its position) with another value.
        const RegionBuffer& rows = index->liveRecords();
        if (op & 0x80 && rows.size() >= 16) {
          memcpy(record, rows.data() + (size_t)(in.u32() % (rows.size() / 16)) * 16, 16);
          double v = (double)(int8_t)in.byte();
          uint64_t bits;
          memcpy(&bits, &v, 8);
          writeBE64(record + 8, bits);
        } else {
          makeRecord(in, clock, record);
        }
        const uint32_t length = op & 0x40 ? in.byte() % 17 : 16;
        if ((op >> 2) % 8 == 4) index->insert(record, length);
        else if ((op >> 2) % 8 == 5) index->update(record, length);
        else index->remove(record, length);
        break;
      }
      default: read(d, in); break;
    }
  }
  read(d, in);
  return 0;
}
