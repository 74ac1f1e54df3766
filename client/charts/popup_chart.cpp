// The chart of a hover popup (see popup_chart.h).
#include "client/charts/popup_chart.h"
#include "client/charts/chart_view.h"
#include "client/charts/graph_drawer.h"
#include "client/charts/series_binders.h"
#include "client/session/session.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/service.h"

// The binder stays null here; the two factory functions set it once the series are bound.
PopupChart::PopupChart(IBase* parent, AbstractDrawer* d, Size minimumSize) : drawer(d) {
  view = new ChartView(parent, drawer.get(), minimumSize);
  view->setInterval(INTERVAL_S);
  view->showScrollbar(false);
}

PopupChart::~PopupChart() {
  // The binder goes first, while the drawer its series were added to is still held, then the view
  // that shows the drawer, then the drawer.
  binder = nullptr;
  view = nullptr;
  drawer = nullptr;
}

PopupChart* PopupChart::ofDeviceServices(Session* session, IBase* parent, uint32_t deviceId, Size minimumSize) {
  Ptr<ObjectGraphDrawer> stack(new ObjectGraphDrawer(session));
  PopupChart* chart = new PopupChart(parent, stack.get(), minimumSize);
  Ptr<SeriesFeeder> feeder(new SeriesFeeder(session, stack.get()));
  // Without a session or a service table the feeder stays unbound, and the chart is answered with
  // no graphs.
  if (AMirror* services = session ? session->mirrorOf<Service>() : nullptr) {
    Ptr<IEnum> ofDevice(filterEnum(services, fieldEquals(ZELK_FIELD_OFFSET(Service, deviceID), deviceId)));
    feeder->bind(ofDevice.get(), ZELK_FIELD_OFFSET(Service, dataSourceID));
  }
  // The chart's hold keeps the feeder alive after the local pointer goes.
  chart->binder = feeder.get();
  return chart;
}

PopupChart* PopupChart::ofLinkRates(Session* session, IBase* parent, uint32_t txSourceId, uint32_t rxSourceId,
                                    Size minimumSize) {
  Ptr<ChartDrawer> graph(new ChartDrawer(session));
  PopupChart* chart = new PopupChart(parent, graph.get(), minimumSize);
  Ptr<SingleSeriesBinder> rates(new SingleSeriesBinder(session, graph.get()));
  // The order decides the colours: transmit takes the first line colour and receive the second.
  rates->addSource(txSourceId);
  rates->addSource(rxSourceId);
  chart->binder = rates.get();
  return chart;
}
