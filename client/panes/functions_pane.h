// The "Functions" list pane: the functions of the server's expression language ("Function"
// objects) that templates call ("[device_performance()]"), by name, with the server's last
// compile error and the description, and the standard add, open, remove, copy, paste and
// notes commands. Built-in functions (the server's own, which cannot be edited) carry the
// '*' flag. Registered for lists of "Function".
//
//   Ptr<IPane> pane = new FunctionsPane(session, parentWindow, list);
//
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class PaneRegistry;

class FunctionsPane : public ListPane {
public:
  // Over the session's Function mirror; the list object is the one the host shows.
  FunctionsPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Functions"); }
  uint32_t getFlags() override { return DEFAULT_FLAGS; }
};

// Registers the pane for "Function" (listed among the contents choices).
void registerFunctionsPane(PaneRegistry* registry);
