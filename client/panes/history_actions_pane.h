// The "History Actions" list pane: the server's history of changes ("History Action"
// objects), in the server's own order with the row numbers, each step with its time on the
// server's clock and its description; the flag column marks what can be undone and what
// redone. The server writes the history; the pane has no commands. Registered for lists of
// "History Action".
//
//   Ptr<IPane> pane = new HistoryActionsPane(session, parentWindow, list);
//
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class PaneRegistry;

class HistoryActionsPane : public ListPane {
public:
  // Over the session's History Action mirror; the list object is the one the host shows.
  HistoryActionsPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("History Actions"); }
  uint32_t getFlags() override { return STRICT_ORDER; }
};

// Registers the pane for "History Action" (listed among the contents choices).
void registerHistoryActionsPane(PaneRegistry* registry);
