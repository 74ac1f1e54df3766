// The chart below the text of a hover popup: a ChartView without scroll bar that shows the
// newest hour of its series, with the binder that fills it. Two kinds:
//
//   the services of a device   an ObjectGraphDrawer fed by a SeriesFeeder over the Service
//                              objects whose "deviceID" is the device ("dataSourceID"), one
//                              graph per unit (the device popup of the tables, a device on
//                              a map)
//   the bit rates of a link    a ChartDrawer fed by a SingleSeriesBinder with the Link's
//                              transmit and receive data sources, in that order
//
//   Ptr<PopupChart> chart = PopupChart::ofDeviceServices(session, popupWindow, deviceId, Size(400, 300));
//   popupPane->setSouth(chart->getView());
//
// The chart holds its view, drawer and binder: releasing it (when the popup's window goes)
// releases the series and unsubscribes their server tables. GUI thread only.
#pragma once
#include "base/ibase.h"
#include "gui/window.h"
#include <cstdint>

class AbstractDrawer;
class ChartView;
class Session;

class PopupChart : public IBase {
public:
  // The seconds a popup chart shows.
  static const uint32_t INTERVAL_S = 3600;

  // New charts (count 0) whose view is a child of the parent with the minimum size.
  static PopupChart* ofDeviceServices(Session* session, IBase* parent, uint32_t deviceId, Size minimumSize);
  static PopupChart* ofLinkRates(Session* session, IBase* parent, uint32_t txSourceId, uint32_t rxSourceId,
                                 Size minimumSize);
  ~PopupChart() override;

  ChartView* getView() const { return view; }
  AbstractDrawer* getDrawer() const { return drawer; }
  IBase* getBinder() const { return binder; }

private:
  PopupChart(IBase* parent, AbstractDrawer* drawer, Size minimumSize);

  Ptr<AbstractDrawer> drawer;
  Ptr<ChartView> view;
  Ptr<IBase> binder;
};
