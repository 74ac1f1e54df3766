// The log list pane.
#include "client/panes/log_pane.h"
#include "client/panes/connection_columns.h"
#include "client/panes/pane_registry.h"
#include "client/session/session.h"
#include "model/types/records.h"

namespace {

IPane* makeLogPane(Session* session, IWindow* parent, BaseObject* list) { return new LogPane(session, parent, list); }

}  // namespace

// The rows come from the session's mirror; list is not read here, and a null session gives a null
// mirror.
LogPane::LogPane(Session* session, IBase* parent, BaseObject* list)
    : ListPane(parent, session, session ? session->mirrorOf<LogEntry>() : nullptr, nullptr) {
  // In the base constructor the virtual getFlags would still be ListPane's; called from here it
  // gives this pane's 0.
  buildCommands();
  addColumn(newDateColumn(ZELK_FIELD_OFFSET(LogEntry, time), session), "Time", 120, true, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Message", 400, true, false);
}

void registerLogPane(PaneRegistry* registry) { registry->registerPane(string("Log Entry"), &makeLogPane, true); }
