// The "Data Sources" list pane: the values the server records over time ("Data Source"
// objects: built in, read by SNMP, or computed by a function) by name, type and last
// value, with a filter by type, and add, open, remove, enable, disable and notes. The
// second tab of the charts tab pane, and the pane of lists of "Data Source".
//
//   Ptr<IPane> pane = new DataSourcesPane(session, parentWindow, list);
//
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class PaneRegistry;

class DataSourcesPane : public ListPane {
public:
  enum : uint32_t { FLAGS = ADD | OPEN | REMOVE | ENABLE | NOTES | OPEN_ALL };
  // Over the session's Data Source mirror; the list object is the one the host shows.
  DataSourcesPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Data Sources"); }
  uint32_t getFlags() override { return FLAGS; }
};

// Registers the pane for "Data Source" (not listed among the contents choices).
void registerDataSourcesPane(PaneRegistry* registry);
