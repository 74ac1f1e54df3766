// The ordered lists of the rules that the server matches every syslog message and every
// SNMP trap against, first to last: "Syslog Rules" and "Snmp Trap Rules". Both start in
// the server's order, and every standard command is there: add, open, remove, copy,
// paste, reordering (the rows moved are moved on the server), enable and disable, notes.
//
//   "Source Address"   empty unless the rule has a source condition; "!" right before the
//                      range when the condition is negated ("!10.0.0.1-10.0.0.9")
//   "Regexp"           (syslog) the same for the expression
//   "Action"           "accept", "passthrough" or "drop" (another value: its number)
//   "Notification"     the name of the rule's notification
//
// Registered for lists of "Syslog Rule" and "Snmp Trap Rule" (not among the contents
// choices); the server configuration window shows the syslog rules on its page "Syslog".
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class PaneRegistry;

class SyslogRulesPane : public ListPane {
public:
  SyslogRulesPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Syslog Rules"); }
  uint32_t getFlags() override { return 0xFF; }
};

class SnmpTrapRulesPane : public ListPane {
public:
  SnmpTrapRulesPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Snmp Trap Rules"); }
  uint32_t getFlags() override { return 0xFF; }
};

// Registers "Syslog Rule" and "Snmp Trap Rule" (neither listed).
void registerRulePanes(PaneRegistry* registry);
