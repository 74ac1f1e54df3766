// Which series a graph shows. The binders follow a set of objects of the server and keep
// one data source series (DBChartData) per object in a graph, each with its style, adding,
// replacing and removing series as the objects change in their mirror:
//
//   ChartSeriesBinder   any collection; the u32 field at an offset of each object holds the
//                       data source id; plain styles in the configured colours
//   ChartLinesBinder    the "Chart Line" objects of one Chart ("sourceID"), each styled by
//                       its line (colours, width, opacities; an edited line restyles at once)
//   SingleSeriesBinder  data source ids given one by one (a data source's or link's window)
//   SeriesFeeder        any collection, one graph per unit of measure, stacked in an
//                       ObjectGraphDrawer (the device popup chart)
//
// Showing the series of a set of objects, for instance the services of a device, in any
// chart view or frame:
//
//   Ptr<ChartDrawer> drawer = new ChartDrawer(session);
//   Ptr<ChartFrame> frame = new ChartFrame(parent, drawer, ChartFrame::SettingsCallback());
//   Ptr<ChartSeriesBinder> binder = new ChartSeriesBinder(session, drawer);
//   Ptr<IEnum> services(filterEnum(session->mirrorOf<Service>(),
//                                  fieldEquals(ZELK_FIELD_OFFSET(Service, deviceID), deviceId)));
//   binder->bind(services, ZELK_FIELD_OFFSET(Service, dataSourceID));
//
// The colour of the n-th series nobody styled is the n-th of the server configuration's
// "chartLineColors", past their end a random colour (client/charts/core/series_colours.h):
// line and fill in it, line width 1, line opacity 50 %, fill opacity 20 %. Binders are
// owned by the window or pane that shows the graph and hold the graph and their series'
// data: releasing the binder and the graph releases the data and unsubscribes their
// server tables. Series others add to the same graph are left alone. GUI thread only.
#pragma once
#include "base/ibase.h"
#include "base/map.h"
#include "base/string.h"
#include "client/charts/core/chart_data.h"
#include "client/charts/graph_drawer.h"
#include "model/enum.h"
#include "model/marks.h"

class AMirror;
class ChangeForwarder;
class ChartLine;
class MirrorRefresher;
class Session;

// The plain style of the n-th series nobody styled.
SeriesStyle* newBinderStyle(Session* session, uint32_t n);

class ChartSeriesBinder : public IBase {
public:
  ChartSeriesBinder(Session* session, GraphDrawer* graph);
  ~ChartSeriesBinder() override;

  // Drops the old collection, keeps the new one and the offset of the objects' u32 data
  // source id field, follows its changes (0 added, 1 changed, 2 removed, 3 reset) and
  // shows one series per object in the collection's order.
  void bind(IEnum* collection, uint32_t sourceIdOffset);
  // The style of a new object's series.
  virtual SeriesStyle* makeStyle(uint32_t sourceId);

  uint32_t seriesCount() const { return series.size(); }
  // The series of an object (null when it has none) and its data source id.
  ChartData* seriesOf(uint32_t objectId) const;
  SeriesStyle* styleOf(uint32_t objectId) const;
  uint32_t sourceOf(uint32_t objectId) const;
  GraphDrawer* getGraph() const { return graph; }
  IEnum* getCollection() const { return collection; }

protected:
  void rebuild();
  void addObject(BaseObject* object);
  void changeObject(BaseObject* object);
  void removeObject(BaseObject* object);
  void onCollectionEvent(uint32_t code, void* object);
  uint32_t sourceIdOf(BaseObject* object) const;

  struct Entry {
    uint32_t sourceId;
    Ptr<ChartData> data;
    Ptr<SeriesStyle> style;
  };
  Ptr<Session> session;
  Ptr<GraphDrawer> graph;
  Ptr<IEnum> collection;
  uint32_t offset;
  Ptr<IBase> subscription;
  map<uint32_t, Entry> series;
};

// The look of a series from a Chart Line: "lineColor", "lineStyle" (the width: 0 "none"
// to 3 "3 pt"), "lineOpacity", "fillColor", "fillOpacity", the legend in "lineColor";
// its event source fires when the collection reports a change of that line (or one naming
// no object).
class ChartLineStyle : public SeriesStyle {
public:
  ChartLineStyle(ChartLine* line, IEnum* lines);
  ~ChartLineStyle() override;
  IEnum* getChoices() override { return events; }
  uint32_t getLineColor() override;
  int32_t getLineWidth() override;
  uint32_t getLineOpacity() override;
  uint32_t getFillColor() override;
  uint32_t getFillOpacity() override;
  uint32_t getLegendColor() override { return getLineColor(); }

private:
  Ptr<ChangeForwarder> forwarder;
  Ptr<IEnum> events;
};

class ChartLinesBinder : public ChartSeriesBinder {
public:
  // Waits for the session's Chart mirror, looks the chart up, then waits for the Chart
  // Line mirror and binds to the lines of the chart (nothing for a chart it does not hold).
  ChartLinesBinder(Session* session, GraphDrawer* graph, uint32_t chartId);
  ~ChartLinesBinder() override;
  // The first line of the chart that draws the data source (a new line of the type's
  // defaults when none does), as its style.
  SeriesStyle* makeStyle(uint32_t sourceId) override;
  BaseObject* getChart() const { return chart; }
  uint32_t getChartId() const { return chartId; }

private:
  void onChartsLoaded();
  void onLinesLoaded();

  uint32_t chartId;
  Ptr<BaseObject> chart;
  Ptr<MirrorRefresher> refresher;
};

class SingleSeriesBinder : public IBase {
public:
  SingleSeriesBinder(Session* session, GraphDrawer* graph);
  ~SingleSeriesBinder() override;
  // The data source's series with the next plain style; never removed.
  void addSource(uint32_t sourceId);
  uint32_t sourceCount() const { return count; }

private:
  Ptr<Session> session;
  Ptr<GraphDrawer> graph;
  uint32_t count;
};

class SeriesFeeder : public IBase {
public:
  // Waits for the session's Data Source mirror before it shows anything.
  SeriesFeeder(Session* session, ObjectGraphDrawer* stack);
  ~SeriesFeeder() override;
  // Keeps the collection and the offset of its u32 data source id field, follows it
  // (added, changed and reset refresh) and refreshes.
  void bind(IEnum* collection, uint32_t sourceIdOffset);
  // The units that have a graph, in the order they were met.
  vector<string> units() const { return unitOrder; }
  ChartSeriesBinder* binderOf(const string& unit) const;
  bool isReady() const { return ready; }

private:
  void refresh();
  void ensureGraph(const string& unit);
  void onSourcesLoaded();
  void onCollectionEvent(uint32_t code, void* object);

  struct Graph {
    Ptr<ChartDrawer> drawer;
    Ptr<ChartSeriesBinder> binder;
  };
  Ptr<Session> session;
  Ptr<ObjectGraphDrawer> stack;
  Ptr<MirrorRefresher> refresher;
  Ptr<IEnum> collection;
  uint32_t offset;
  Ptr<IBase> subscription;
  bool ready;
  map<string, Graph> graphs;
  vector<string> unitOrder;
};
