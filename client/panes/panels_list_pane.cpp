// The pane of the list of panels.
#include "client/panes/panels_list_pane.h"
#include "client/panes/pane_registry.h"
#include "client/session/session.h"
#include "gui/table_columns.h"
#include "model/types/panel.h"

// Sets up a generic list pane over the session's panels with two columns, name and notes; a null
// session gives the base a null mirror, and the commands and columns are still added in that case.
PanelsListPane::PanelsListPane(Session* session, IWindow* parent)
    : ListPane(parent, session, session ? session->mirrorOf<Panel>() : nullptr, nullptr) {
  buildCommands();
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(Panel, name)), "Name", 150, true, false);
  addNotesColumn();
}

string PanelsListPane::getTitle() { return string("Panels"); }

IPane* makePanelsListPane(Session* session, IWindow* parent, BaseObject*) {
  return new PanelsListPane(session, parent);
}

void registerPanelsListPane(PaneRegistry* registry) {
  registry->registerPane(string("Panel"), &makePanelsListPane, true);
}
