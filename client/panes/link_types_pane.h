// The "Link Types" list pane: the kinds of links ("Link Type" objects: line style and
// thickness on the maps, the interface type and speed that discovery matches) in the
// server's order, which the operator changes by dragging rows, with add, open, remove,
// copy, paste, notes and "Settings" over every selected row. The second tab of the links
// tab pane, and the pane of lists of "Link Type".
//
//   Ptr<IPane> pane = new LinkTypesPane(session, parentWindow, list);
//
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class PaneRegistry;

class LinkTypesPane : public ListPane {
public:
  enum : uint32_t { FLAGS = STRICT_ORDER | ADD | OPEN | REMOVE | REORDER | NOTES | OPEN_ALL };
  // Over the session's Link Type mirror; the list object is the one the host shows.
  LinkTypesPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Link Types"); }
  uint32_t getFlags() override { return FLAGS; }
};

// Registers the pane for "Link Type" (not listed among the contents choices).
void registerLinkTypesPane(PaneRegistry* registry);
