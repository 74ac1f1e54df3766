// The "Snmp Profiles" list pane: how the server and the SNMP tools reach devices, by name,
// version, community (a version 3 profile's user name) and port; add, open, remove, copy,
// paste and notes. Registered for lists of "Snmp Profile" (not among the contents
// choices); the server configuration window shows it on its page "SNMP". A version this
// client does not know shows its number. GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class PaneRegistry;

class SnmpProfilesPane : public ListPane {
public:
  SnmpProfilesPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Snmp Profiles"); }
  uint32_t getFlags() override { return DEFAULT_FLAGS; }
};

// Registers the pane for "Snmp Profile" (not listed).
void registerSnmpProfilesPane(PaneRegistry* registry);
