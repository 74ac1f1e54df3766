// The rules' property windows.
#include "client/windows/rules/rule_windows.h"
#include "base/none.h"
#include "client/session/session.h"
#include "client/widgets/session_view_factories.h"
#include "client/windows/object_window_opener.h"
#include "gui/choiceviews.h"
#include "gui/form.h"
#include "gui/optionalviews.h"
#include "gui/view_factories.h"
#include "model/collection.h"
#include "model/types/notification.h"
#include "model/types/rules.h"
#include "model/types/textforms.h"

namespace {

// Builds the property windows of syslog and SNMP trap rules from rows they have in common. The
// base class supplies the source address and action rows, and each derived constructor adds them
// in display order, bound to its own working copy, then loads the form. The action's value picks
// which case of the section after it is shown, so these constants must agree with the ids in
// ruleActionChoices.
enum : int32_t { ACTION_ACCEPT = 0, ACTION_PASSTHROUGH = 1, ACTION_DROP = 2 };

}  // namespace

RuleWindow::RuleWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, false, true, true, true), actionSection(nullptr) {}

// Nests three views in one row: the outer one edits whether the condition is set, the middle one
// its negation, the inner one the range itself.
void RuleWindow::addSourceRow(bool* set, bool* negated, void* range) {
  Form* form = getForm();
  View* addresses = newAddressRangeView("Source Address", range, false, false);
  form->addView(newOptView(set, "Source Address", newNotView(negated, addresses), string()));
}

// The action view must exist before the section, which takes it as the selector of its cases.
void RuleWindow::addActionRows(uint32_t* action, uint32_t* notification, bool radio) {
  Form* form = getForm();
  Session* s = getSession();
  if (radio)
    actionView = newRadioView("Action", action, getArrayEnum(ruleActionChoices), 0);
  else
    actionView = newChoiceView("Action", action, getArrayEnum(ruleActionChoices), false);
  form->addView(actionView);
  actionSection = form->addSection(actionView.get());
  IEnum* notifications = orEmpty(s ? s->mirrorOf<Notification>() : nullptr);
  // The extra entry lets the user pick NONE, which is not the id of a notification in the mirror.
  Ptr<IEnum> choices(withExtraEntry(notifications, NONE, "none"));
  // Each case gets a view of its own, but both edit the same notification field, so going from
  // accept to passthrough keeps the choice.
  for (int32_t kind : {ACTION_ACCEPT, ACTION_PASSTHROUGH}) {
    actionSection->addCase(kind);
    actionSection->addView(newListEditView("Notification", notification, s, notifications, choices));
  }
  // An empty case, so that "drop" shows no rows.
  actionSection->addCase(ACTION_DROP);
}

SyslogRuleWindow::SyslogRuleWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : RuleWindow(parent, session, mirror, objects) {
  SyslogRule* rule = static_cast<SyslogRule*>(getWorkingCopy());
  Form* form = getForm();
  // Without a rule or a form nothing is added or loaded.
  if (!rule || !form) return;
  addSourceRow(&rule->srcSet, &rule->srcNot, &rule->src);
  form->addView(newOptView(&rule->regexpSet, "Regexp", newNotView(&rule->regexpNot, newRegexpView("Regexp", &rule->regexp)),
                           string()));
  addActionRows(&rule->action, &rule->notifyID, true);
  form->load();
}

SnmpTrapRuleWindow::SnmpTrapRuleWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : RuleWindow(parent, session, mirror, objects) {
  SnmpTrapRule* rule = static_cast<SnmpTrapRule*>(getWorkingCopy());
  Form* form = getForm();
  if (!rule || !form) return;
  addSourceRow(&rule->srcSet, &rule->srcNot, &rule->src);
  addActionRows(&rule->action, &rule->notifyID, false);
  form->load();
}

ObjectWindow* newSyslogRuleWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new SyslogRuleWindow(parent, session, mirror, objects);
}

ObjectWindow* newSnmpTrapRuleWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new SnmpTrapRuleWindow(parent, session, mirror, objects);
}

void registerRuleWindows() {
  setObjectWindowFactory("Syslog Rule", &newSyslogRuleWindow);
  setObjectWindowFactory("Snmp Trap Rule", &newSnmpTrapRuleWindow);
}
