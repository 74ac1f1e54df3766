// The history list pane.
#include "client/panes/history_actions_pane.h"
#include "client/panes/connection_columns.h"
#include "client/panes/pane_registry.h"
#include "client/session/session.h"
#include "model/types/records.h"

namespace {

// Registers a factory for the history list, whose pane sets a table over the session's mirror and
// gives it a time column and an action column.
IPane* makeHistoryActionsPane(Session* session, IWindow* parent, BaseObject* list) {
  return new HistoryActionsPane(session, parent, list);
}

}  // namespace

HistoryActionsPane::HistoryActionsPane(Session* session, IBase* parent, BaseObject* list)
    : ListPane(parent, session, session ? session->mirrorOf<HistoryAction>() : nullptr, nullptr) {
  // STRICT_ORDER is the pane's one flag, so this binds no add, remove or notes command; it makes
  // the table keep its order, and no default sort is set.
  buildCommands();
  addColumn(newDateColumn(ZELK_FIELD_OFFSET(HistoryAction, time), session), "Time", 100, true, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Action", 400, true, false);
}

void registerHistoryActionsPane(PaneRegistry* registry) {
  registry->registerPane(string("History Action"), &makeHistoryActionsPane, true);
}
