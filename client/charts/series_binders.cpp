/*
 * Fills graph drawers with one data series per object of a collection, using the data source id
 * found at a byte offset in the object. Collection events add, change, remove or rebuild the
 * entries, and each entry keeps the data and style given to the graph so that the series can be
 * taken out again. The chart's lines and the per-unit graphs build on this but wait for their
 * mirrors to load before binding. The offset must belong to the type of the objects bound, since
 * ids are read straight from memory.
 */
#include "client/charts/series_binders.h"
#include "base/member_listener.h"
#include "base/none.h"
#include "client/charts/core/db_chart_data.h"
#include "client/charts/core/series_colours.h"
#include "client/session/session.h"
#include "common/mirror.h"
#include "gui/core/chartline_follower.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/chart.h"
#include "model/types/config.h"

namespace {

// The change events of a style as the enumeration the graph drawer listens to: every event
// of the source reaches the callback as a change (code 1) naming no object.
class StyleEvents : public IEnum {
public:
  explicit StyleEvents(EventSource* source) : source(source) {}
  BaseObject* find(uint32_t) override { return nullptr; }
  IBase* subscribe(const EnumCallback& callback) override {
    // The leading :: picks the global function; without it the name would find this method.
    return ::subscribe(source, new CallbackListener(callback));
  }

private:
  class CallbackListener : public EventListener {
  public:
    explicit CallbackListener(const EnumCallback& c) : callback(c) {}
    void onEvent(IEvent*) override { callback(1, nullptr); }

  private:
    EnumCallback callback;
  };
  Ptr<EventSource> source;
};

}  // namespace

SeriesStyle* newBinderStyle(Session* session, uint32_t n) {
  Config* config = chartConfig(session);
  const uint32_t colour = seriesColour(config ? config->chartLineColors : vector<uint32_t>(), n);
  // A line of width 1 at opacity 50 over a fill at opacity 20, all in one colour. Without a
  // configuration the colour comes from an empty table.
  return new SeriesStyle(colour, 1, 50, colour, 20, colour);
}

// ---- ChartSeriesBinder ---------------------------------------------------------------------

ChartSeriesBinder::ChartSeriesBinder(Session* s, GraphDrawer* g) : session(s), graph(g), offset(0) {}

ChartSeriesBinder::~ChartSeriesBinder() {
  // The subscription goes first so that no event adds a series while they are being removed.
  subscription = nullptr;
  // The series go with the binder.
  if (graph)
    for (auto it = series.begin(); it != series.end(); ++it) graph->removeSeries(it->value.data);
  series.clear();
}

void ChartSeriesBinder::bind(IEnum* c, uint32_t sourceIdOffset) {
  subscription = nullptr;
  collection = c;
  // Set before rebuild, which reads the source ids through it.
  offset = sourceIdOffset;
  if (collection) subscription = collection->subscribe(EnumCallback(this, &ChartSeriesBinder::onCollectionEvent));
  rebuild();
}

uint32_t ChartSeriesBinder::sourceIdOf(BaseObject* object) const {
  // The cast to char makes the offset count bytes.
  return *reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(object) + offset);
}

ChartData* ChartSeriesBinder::seriesOf(uint32_t objectId) const {
  auto it = series.find(objectId);
  return it == series.end() ? nullptr : it->value.data.get();
}

SeriesStyle* ChartSeriesBinder::styleOf(uint32_t objectId) const {
  auto it = series.find(objectId);
  return it == series.end() ? nullptr : it->value.style.get();
}

uint32_t ChartSeriesBinder::sourceOf(uint32_t objectId) const {
  auto it = series.find(objectId);
  return it == series.end() ? NONE : it->value.sourceId;
}

// The style is made before the entry is inserted, so the first series gets colour number 0 and the
// third number 2.
SeriesStyle* ChartSeriesBinder::makeStyle(uint32_t) { return newBinderStyle(session, series.size()); }

void ChartSeriesBinder::rebuild() {
  // Holds the binder in case a call below releases the last other reference to it.
  Ptr<ChartSeriesBinder> self(this);
  for (auto it = series.begin(); it != series.end(); ++it) graph->removeSeries(it->value.data);
  series.clear();
  if (!collection) return;
  for (BaseObject* o = collection->next(nullptr); o; o = collection->next(o)) addObject(o);
}

void ChartSeriesBinder::addObject(BaseObject* object) {
  if (!object) return;
  // An object already known is replaced, so an id has at most one series in the graph.
  if (series.find(object->getId()) != series.end()) removeObject(object);
  Entry entry;
  entry.sourceId = sourceIdOf(object);
  entry.data = newDBChartData(session, entry.sourceId);
  entry.style = makeStyle(entry.sourceId);
  series.insert(object->getId(), entry);
  graph->addSeries(entry.data, entry.style);
}

void ChartSeriesBinder::changeObject(BaseObject* object) {
  auto it = object ? series.find(object->getId()) : series.end();
  if (it == series.end()) return;
  const uint32_t id = sourceIdOf(object);
  // Changes to other fields leave the series alone; a chart line's colours reach the graph through
  // its style's own events.
  if (id == it->value.sourceId) return;
  // Another data source: new data, the same colours.
  graph->removeSeries(it->value.data);
  it->value.sourceId = id;
  it->value.data = newDBChartData(session, id);
  graph->addSeries(it->value.data, it->value.style);
}

void ChartSeriesBinder::removeObject(BaseObject* object) {
  auto it = object ? series.find(object->getId()) : series.end();
  if (it == series.end()) return;
  // Keeps the data alive past the erase, which drops the entry's hold, until the graph has let it
  // go.
  Ptr<ChartData> data(it->value.data);
  series.erase(it);
  graph->removeSeries(data);
}

void ChartSeriesBinder::onCollectionEvent(uint32_t code, void* object) {
  Ptr<ChartSeriesBinder> self(this);
  BaseObject* o = static_cast<BaseObject*>(object);
  // 0 adds, 1 changes, 2 removes and 3 reloads the whole collection; other codes do nothing.
  switch (code) {
    case 0:
      addObject(o);
      break;
    case 1:
      changeObject(o);
      break;
    case 2:
      removeObject(o);
      break;
    case 3:
      rebuild();
      break;
  }
}

// ---- ChartLineStyle ------------------------------------------------------------------------

ChartLineStyle::ChartLineStyle(ChartLine* line, IEnum* lines)
    : SeriesStyle(line->lineColor, (int32_t)line->lineStyle, line->lineOpacity, line->fillColor, line->fillOpacity,
                  line->lineColor),
      forwarder(new ChangeForwarder(line, lines)) {
  // Makes the forwarder's changes look like collection events, the form in which the graph
  // listens.
  events = new StyleEvents(forwarder->getDependee());
}

ChartLineStyle::~ChartLineStyle() {
  events = nullptr;
  forwarder = nullptr;
}

// These getters ask the forwarder at each call, not the values given to the base constructor.
uint32_t ChartLineStyle::getLineColor() { return forwarder->lineColor(); }
int32_t ChartLineStyle::getLineWidth() {
  // "none" to "3 pt": a stored value past them draws the widest line.
  uint32_t width = forwarder->lineStyle();
  // Compared while still unsigned: a huge stored value becomes 3, where casting first could make
  // it negative.
  return (int32_t)(width > 3 ? 3 : width);
}
uint32_t ChartLineStyle::getLineOpacity() { return forwarder->lineOpacity(); }
uint32_t ChartLineStyle::getFillColor() { return forwarder->fillColor(); }
uint32_t ChartLineStyle::getFillOpacity() { return forwarder->fillOpacity(); }

// ---- ChartLinesBinder ----------------------------------------------------------------------

ChartLinesBinder::ChartLinesBinder(Session* s, GraphDrawer* g, uint32_t id) : ChartSeriesBinder(s, g), chartId(id) {
  AMirror* charts = session ? session->mirrorOf<Chart>() : nullptr;
  if (!charts) return;
  refresher = new MirrorRefresher;
  refresher->add(charts, EnumCallback());
  // Loaded mirrors call back at once, binding the lines within this constructor, where the
  // binder's own holds would otherwise take its count from 0 back to 0 and delete it: hold
  // it through the start, and give the hold back without deleting.
  ++count;
  refresher->start(function<void()>(this, &ChartLinesBinder::onChartsLoaded));
  --count;
}

ChartLinesBinder::~ChartLinesBinder() { refresher = nullptr; }

void ChartLinesBinder::onChartsLoaded() {
  AMirror* charts = session->mirrorOf<Chart>();
  chart = charts ? charts->find(chartId) : nullptr;
  AMirror* lines = session->mirrorOf<ChartLine>();
  // A chart id that is not in the loaded table ends here, with nothing bound.
  if (!chart || !lines) return;
  refresher = new MirrorRefresher;
  refresher->add(lines, EnumCallback());
  refresher->start(function<void()>(this, &ChartLinesBinder::onLinesLoaded));
}

void ChartLinesBinder::onLinesLoaded() {
  AMirror* lines = session->mirrorOf<ChartLine>();
  if (!lines) return;
  Ptr<IEnum> ofChart(filterEnum(lines, fieldEquals(ZELK_FIELD_OFFSET(ChartLine, chartID), chartId)));
  // When this runs within the constructor the object is already a ChartLinesBinder, so the rebuild
  // reaches the makeStyle below.
  bind(ofChart, ZELK_FIELD_OFFSET(ChartLine, sourceID));
}

SeriesStyle* ChartLinesBinder::makeStyle(uint32_t sourceId) {
  Ptr<ChartLine> line;
  if (collection)
    for (BaseObject* o = collection->next(nullptr); o && !line; o = collection->next(o))
      if (static_cast<ChartLine*>(o)->sourceID == sourceId) line = static_cast<ChartLine*>(o);
  // The style's constructor reads the line's fields, so a source without a line gets a default
  // one.
  if (!line) line = new ChartLine;
  return new ChartLineStyle(line, collection);
}

// ---- SingleSeriesBinder --------------------------------------------------------------------

SingleSeriesBinder::SingleSeriesBinder(Session* s, GraphDrawer* g) : session(s), graph(g), count(0) {}

// Unlike ChartSeriesBinder, this leaves its series in the graph.
SingleSeriesBinder::~SingleSeriesBinder() {}

void SingleSeriesBinder::addSource(uint32_t sourceId) {
  Ptr<ChartData> data(newDBChartData(session, sourceId));
  Ptr<SeriesStyle> style(newBinderStyle(session, count));
  graph->addSeries(data, style);
  // Counted after the style is made, so the first source gets colour number 0.
  ++count;
}

// ---- SeriesFeeder --------------------------------------------------------------------------

SeriesFeeder::SeriesFeeder(Session* s, ObjectGraphDrawer* st) : session(s), stack(st), offset(0), ready(false) {
  AMirror* sources = session ? session->mirrorOf<DataSource>() : nullptr;
  if (!sources) return;
  refresher = new MirrorRefresher;
  refresher->add(sources, EnumCallback());
  refresher->start(function<void()>(this, &SeriesFeeder::onSourcesLoaded));
}

// Events and load callbacks stop before the graphs go. Dropping a graph's binder takes its series
// out of the drawer.
SeriesFeeder::~SeriesFeeder() {
  subscription = nullptr;
  refresher = nullptr;
  graphs.clear();
}

void SeriesFeeder::onSourcesLoaded() {
  // bind and loading may come in either order: refresh does nothing until both have happened, and
  // the later one makes the graphs.
  ready = true;
  refresh();
}

void SeriesFeeder::bind(IEnum* c, uint32_t sourceIdOffset) {
  subscription = nullptr;
  collection = c;
  offset = sourceIdOffset;
  if (collection) subscription = collection->subscribe(EnumCallback(this, &SeriesFeeder::onCollectionEvent));
  refresh();
}

void SeriesFeeder::onCollectionEvent(uint32_t code, void*) {
  // Removals need no new graph: each unit's binder drops its own series, and the graph stays even
  // when empty. A change counts because the object may now point to a source of another unit.
  if (code == 0 || code == 1 || code == 3) refresh();
}

ChartSeriesBinder* SeriesFeeder::binderOf(const string& unit) const {
  auto it = graphs.find(unit);
  return it == graphs.end() ? nullptr : it->value.binder.get();
}

void SeriesFeeder::refresh() {
  // Must stay ahead of the hold below: a loaded mirror may call back within the constructor, when
  // the count is 0 and taking and dropping a hold would delete the feeder. No collection is bound
  // then, so it returns here.
  if (!ready || !collection) return;
  Ptr<SeriesFeeder> self(this);
  AMirror* sources = session->mirrorOf<DataSource>();
  if (!sources) return;
  for (BaseObject* o = collection->next(nullptr); o; o = collection->next(o)) {
    const uint32_t id = *reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(o) + offset);
    if (id == NONE) continue;
    DataSource* source = static_cast<DataSource*>(sources->find(id));
    // Units get graphs in the order they are met: sources in "ms", "%" and "ms" give two graphs,
    // "ms" first. An id without a source is passed over until a later event.
    if (source) ensureGraph(source->unit);
  }
}

void SeriesFeeder::ensureGraph(const string& unit) {
  // refresh walks the whole collection each time, so known units are skipped here.
  if (graphs.find(unit) != graphs.end()) return;
  Graph g;
  g.drawer = new ChartDrawer(session);
  g.binder = new ChartSeriesBinder(session, g.drawer);
  Ptr<ICondition> sameUnit(newDataSourceUnitCondition(session->mirrorOf<DataSource>(), offset, unit));
  Ptr<IEnum> ofUnit(filterEnum(collection, sameUnit));
  // Bound before the drawer joins the stack, so the graph enters it with its present series.
  g.binder->bind(ofUnit, offset);
  graphs.insert(unit, g);
  unitOrder.push_back(unit);
  stack->addGraph(g.drawer);
}
