// The property windows of the rules the server matches syslog messages ("Syslog Rule") and
// SNMP traps ("Snmp Trap Rule") against, with "Copy", "Notes" and "Remove", one page:
//   "Source Address"  an optional row: whether the rule looks at the sender at all, a
//                     "Not" toggle and the range of addresses;
//   "Regexp"          (syslog) the same for the regular expression the message must match;
//   "Action"          "accept", "passthrough" or "drop" (radio buttons for syslog, a choice
//                     for traps);
//   "Notification"    for "accept" and "passthrough" only: the notification to raise
//                     ("none" for none). Choosing "drop" hides it; switching back shows
//                     the previous choice.
// GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class FormSection;
class View;

class RuleWindow : public ObjectWindow {
public:
  RuleWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);

  // The section that follows the action.
  FormSection* getActionSection() const { return actionSection; }
  View* getActionView() const { return actionView; }

protected:
  // "Source Address" over the rule's sender condition.
  void addSourceRow(bool* set, bool* negated, void* range);
  // "Action" (radio buttons or a choice) and the "Notification" section after it.
  void addActionRows(uint32_t* action, uint32_t* notification, bool radio);

  FormSection* actionSection;
  Ptr<View> actionView;
};

class SyslogRuleWindow : public RuleWindow {
public:
  SyslogRuleWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
};

class SnmpTrapRuleWindow : public RuleWindow {
public:
  SnmpTrapRuleWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
};

// The opener's factories of the "Syslog Rule" and "Snmp Trap Rule" rows.
ObjectWindow* newSyslogRuleWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
ObjectWindow* newSnmpTrapRuleWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);

// Fills the opener's "Syslog Rule" and "Snmp Trap Rule" rows.
void registerRuleWindows();
