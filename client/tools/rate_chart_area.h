// Where a tool window draws rates over time (the bandwidth test's Tx and Rx). The window
// talks to this small interface only; the area made here draws the series with a
// ChartDrawer in a plain drawer view (value axis in the series' unit, times of the
// server's day, the legend). The chart frame with its scroll bar, zoom presets and
// toolbar takes this place once it is built, behind the same interface:
//
//   Ptr<RateChartArea> chart(newRateChartArea(session, parent));
//   chart->addSeries(tx, 0x0000FF, 20, 0x0000FF);
//   pane->setCenter(chart->getWidget());
//
// GUI thread only.
#pragma once
#include "base/ibase.h"
#include "gui/persist.h"
#include <cstdint>

class ChartData;
class Session;

class RateChartArea : public IBase, public IPersistent {
public:
  // The child to place in the window's layout.
  virtual IBase* getWidget() = 0;
  // A series in a colour (0x00BBGGRR), its fill's opacity (percent) and legend colour.
  virtual void addSeries(ChartData* data, uint32_t colour, uint32_t opacity, uint32_t legendColour) = 0;
  // The unit of the value axis ("bit/s").
  virtual void setValueUnit(const char* unit) = 0;
};

RateChartArea* newRateChartArea(Session* session, IBase* parent);
