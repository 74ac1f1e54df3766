// The "Probes" list pane: how the server checks services ("Probe" objects), by name and
// kind, with a filter by kind and the standard add, open, remove, copy, paste and notes
// commands. Registered for lists of "Probe". The kinds of a probe are named here for the
// pane and the property window.
//
//   Ptr<IPane> pane = new ProbesPane(session, parentWindow, list);
//
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"
#include "model/enum.h"

class PaneRegistry;

// "typeID": 1 "ICMP" .. 8 "Function", in value order.
extern const MapEntry probeTypeChoices[];

class ProbesPane : public ListPane {
public:
  // The kinds of "typeID".
  enum : uint32_t {
    TYPE_ICMP = 1,
    TYPE_RANDOM = 2,
    TYPE_TCP = 3,
    TYPE_DNS = 4,
    TYPE_SNMP = 5,
    TYPE_UDP = 6,
    TYPE_LOGIC = 7,
    TYPE_FUNCTION = 8,
  };
  // Over the session's Probe mirror; the list object is the one the host shows.
  ProbesPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Probes"); }
  uint32_t getFlags() override { return DEFAULT_FLAGS; }
};

// Registers the pane for "Probe" (listed among the contents choices).
void registerProbesPane(PaneRegistry* registry);
