// The link types list pane.
#include "client/panes/link_types_pane.h"
#include "client/panes/pane_registry.h"
#include "client/session/session.h"
#include "gui/table_columns.h"
#include "model/types/netmap.h"

namespace {

// Registers a factory for lists of link types; the links tab pane constructs the same class
// directly for its second tab.
IPane* makeLinkTypesPane(Session* session, IWindow* parent, BaseObject* list) {
  return new LinkTypesPane(session, parent, list);
}

}  // namespace

LinkTypesPane::LinkTypesPane(Session* session, IBase* parent, BaseObject* list)
    : ListPane(parent, session, session ? session->mirrorOf<LinkType>() : nullptr, nullptr) {
  // This has to come before the columns: it adds the flag column as column 0, which makes "Name"
  // column 1 in the sort order.
  buildCommands();
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 100, true, false);
  // By "Name" once the operator leaves the server's order.
  setDefaultSortOrder({1, 1});
  addNotesColumn();
}

void registerLinkTypesPane(PaneRegistry* registry) {
  registry->registerPane(string("Link Type"), &makeLinkTypesPane, false);
}
