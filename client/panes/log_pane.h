// The "Log" list pane: the server's log ("Log Entry" objects), each line with its time on
// the server's clock and its text. The server writes the log; the pane has no commands.
// Registered for lists of "Log Entry".
//
//   Ptr<IPane> pane = new LogPane(session, parentWindow, list);
//
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class PaneRegistry;

class LogPane : public ListPane {
public:
  // Over the session's Log Entry mirror; the list object is the one the host shows.
  LogPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Log"); }
  uint32_t getFlags() override { return 0; }
};

// Registers the pane for "Log Entry" (listed among the contents choices).
void registerLogPane(PaneRegistry* registry);
