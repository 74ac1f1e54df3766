// The charts tab pane.
#include "client/panes/charts_tab_pane.h"
#include "client/panes/charts_pane.h"
#include "client/panes/data_sources_pane.h"
#include "client/panes/pane_registry.h"
#include "gui/tabbedpane.h"

namespace {

IPane* makeChartsTabPane(Session* session, IWindow* parent, BaseObject* list) {
  return new ChartsTabPane(session, parent, list);
}

}  // namespace

ChartsTabPane::ChartsTabPane(Session* session, IBase* parent, BaseObject* list) : TabPane(parent) {
  // The order of these two calls is a contract with the getters below, which look for the charts
  // at index 0 and the data sources at index 1. Both panes are made as children of the tab
  // control.
  addTab("Charts", new ChartsPane(session, getTabControl(), nullptr));
  addTab("Data Sources", new DataSourcesPane(session, getTabControl(), list));
}

// The cast gives null when the tab at that index holds another kind of pane.
ChartsPane* ChartsTabPane::getChartsPane() const { return dynamic_cast<ChartsPane*>(tabAt(0)); }

DataSourcesPane* ChartsTabPane::getDataSourcesPane() const { return dynamic_cast<DataSourcesPane*>(tabAt(1)); }

void registerChartsTabPane(PaneRegistry* registry) {
  registry->registerPane(string("Chart"), &makeChartsTabPane, true);
}
