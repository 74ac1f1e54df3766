// The "Charts" tab pane: the charts ("Charts", ChartsPane) and the data sources they draw
// ("Data Sources", DataSourcesPane) as tabs. Registered for lists of "Chart"; a chart
// opened from its tab reaches the host through the pane's open listener.
//
//   Ptr<IPane> pane = new ChartsTabPane(session, parentWindow, list);
//
// GUI thread only.
#pragma once
#include "client/panes/tab_pane.h"

class ChartsPane;
class DataSourcesPane;
class PaneRegistry;
class Session;

class ChartsTabPane : public TabPane {
public:
  ChartsTabPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Charts"); }

  ChartsPane* getChartsPane() const;
  DataSourcesPane* getDataSourcesPane() const;
};

// Registers the pane for "Chart" (listed among the contents choices).
void registerChartsTabPane(PaneRegistry* registry);
