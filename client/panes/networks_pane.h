// The "Networks" list pane: the networks the maps show ("Network" objects) by name, their
// subnets and their map, with a filter by map, and the open, remove and notes commands
// ("Settings" over every selected row; networks are added on the maps). Registered for
// lists of "Network".
//
//   Ptr<IPane> pane = new NetworksPane(session, parentWindow, list);
//
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class PaneRegistry;

class NetworksPane : public ListPane {
public:
  enum : uint32_t { FLAGS = OPEN | REMOVE | NOTES | OPEN_ALL };
  // Over the session's Network mirror; the list object is the one the host shows.
  NetworksPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Networks"); }
  uint32_t getFlags() override { return FLAGS; }
};

// Registers the pane for "Network" (listed among the contents choices).
void registerNetworksPane(PaneRegistry* registry);
