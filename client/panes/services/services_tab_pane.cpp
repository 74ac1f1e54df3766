// The services and outages tab pane.
#include "client/panes/services/services_tab_pane.h"
#include "base/none.h"
#include "client/panes/pane_registry.h"
#include "client/panes/services/outages_pane.h"
#include "client/panes/services/services_pane.h"
#include "gui/tabbedpane.h"

namespace {

// Builds a tab pane with a full services list and an outages list over the same session, and
// registers its maker for lists of "Service". The list object handed to the maker goes no further
// than the constructor, which ignores it.
IPane* makeServicesTabPane(Session* session, IWindow* parent, BaseObject* list) {
  return new ServicesTabPane(session, parent, list);
}

}  // namespace

ServicesTabPane::ServicesTabPane(Session* session, IBase* parent, BaseObject*) : TabPane(parent) {
  // The order matters: getServicesPane reads tab 0 and getOutagesPane tab 1, and after a swap both
  // casts would give null.
  addTab("Services", new ServicesPane(session, getTabControl(), nullptr, false));
  addTab("Outages", new OutagesPane(session, getTabControl(), nullptr, OUTAGES_ALL, NONE));
}

ServicesPane* ServicesTabPane::getServicesPane() const { return dynamic_cast<ServicesPane*>(tabAt(0)); }

OutagesPane* ServicesTabPane::getOutagesPane() const { return dynamic_cast<OutagesPane*>(tabAt(1)); }

void registerServicesTabPane(PaneRegistry* registry) {
  registry->registerPane(string("Service"), &makeServicesTabPane, true);
}
