// The functions list pane.
#include "client/panes/functions_pane.h"
#include "client/panes/pane_registry.h"
#include "client/session/session.h"
#include "gui/table_columns.h"
#include "model/types/tool.h"

namespace {

// Registers a factory for function lists, whose pane shows the session's mirror of functions in a
// table with commands, three text columns and the notes.
IPane* makeFunctionsPane(Session* session, IWindow* parent, BaseObject* list) {
  return new FunctionsPane(session, parent, list);
}

}  // namespace

FunctionsPane::FunctionsPane(Session* session, IBase* parent, BaseObject* list)
    : ListPane(parent, session, session ? session->mirrorOf<Function>() : nullptr, nullptr) {
  buildCommands();
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 150, true, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(Function, error)), "Error", 150, true, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(Function, descr)), "Description", 300, true, false);
  // The pairs are a column index and a direction. Column 0 is the flag column that buildCommands
  // adds, so "Name" is 1, and the second 1 means ascending.
  setDefaultSortOrder({1, 1});  // by "Name"
  addNotesColumn();
}

void registerFunctionsPane(PaneRegistry* registry) {
  registry->registerPane(string("Function"), &makeFunctionsPane, true);
}
