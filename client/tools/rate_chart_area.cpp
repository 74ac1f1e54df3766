// The rate chart of the tool windows: a ChartDrawer in a drawer view.
#include "client/tools/rate_chart_area.h"
#include "client/charts/core/axis_labels.h"
#include "client/charts/graph_drawer.h"
#include "client/charts/pie_drawer.h"
#include "model/marks.h"

namespace {

class DrawerRateChart : public RateChartArea {
public:
  // The drawer is made in the initializer list because the view built in the body needs it.
  DrawerRateChart(Session* session, IBase* parent) : drawer(new ChartDrawer(session)) {
    view = new ChartDrawerView(parent, drawer);
  }
  ~DrawerRateChart() override { view = nullptr; }
  IBase* getWidget() override { return view; }
  void addSeries(ChartData* data, uint32_t colour, uint32_t opacity, uint32_t legendColour) override {
    // The style object carries the colour, the fill's opacity and the legend colour, so the drawer
    // gets just the series and its style.
    drawer->addSeries(data, newSeriesStyle(colour, opacity, legendColour));
  }
  void setValueUnit(const char* unit) override {
    drawer->setYAxisLayout(new ValueAxisLabelLayout(unit, true, false, true));
  }
  // Nothing of this chart is kept between sessions: load ignores the stored settings and save adds
  // none.
  void load(const StringMap&) override {}
  void save(StringMap::Holder&) override {}

private:
  Ptr<ChartDrawer> drawer;
  Ptr<ChartDrawerView> view;
};

}  // namespace

RateChartArea* newRateChartArea(Session* session, IBase* parent) { return new DrawerRateChart(session, parent); }
