// The pane of the server's list of services: the tabs "Services" (every service) and
// "Outages" (every outage). Registered for lists of "Service" (listed among the contents
// choices). GUI thread only.
#pragma once
#include "client/panes/tab_pane.h"

class OutagesPane;
class PaneRegistry;
class ServicesPane;
class Session;

class ServicesTabPane : public TabPane {
public:
  ServicesTabPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Services"); }

  ServicesPane* getServicesPane() const;
  OutagesPane* getOutagesPane() const;
};

// Registers the pane for "Service" (listed).
void registerServicesTabPane(PaneRegistry* registry);
