// The links tab pane.
#include "client/panes/links_tab_pane.h"
#include "client/panes/link_types_pane.h"
#include "client/panes/links_pane.h"
#include "client/panes/pane_registry.h"
#include "gui/tabbedpane.h"

namespace {

// Registers a factory for link lists that returns a pane of two tabs, one for the links and one
// for their types, both made inside its tab control.
IPane* makeLinksTabPane(Session* session, IWindow* parent, BaseObject* list) {
  return new LinksTabPane(session, parent, list);
}

}  // namespace

LinksTabPane::LinksTabPane(Session* session, IBase* parent, BaseObject* list) : TabPane(parent) {
  // The getters fetch the tabs by index, so the order of these two calls decides what they return.
  addTab("Links", new LinksPane(session, getTabControl(), list));
  addTab("Types", new LinkTypesPane(session, getTabControl(), list));
}

LinksPane* LinksTabPane::getLinksPane() const { return dynamic_cast<LinksPane*>(tabAt(0)); }

LinkTypesPane* LinksTabPane::getLinkTypesPane() const { return dynamic_cast<LinkTypesPane*>(tabAt(1)); }

void registerLinksTabPane(PaneRegistry* registry) {
  registry->registerPane(string("Link"), &makeLinksTabPane, true);
}
