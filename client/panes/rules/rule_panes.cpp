// The rule list panes.
#include "client/panes/rules/rule_panes.h"
#include "client/panes/pane_registry.h"
#include "client/panes/rows/rule_texts.h"
#include "client/session/session.h"
#include "gui/table_columns.h"
#include "model/collection.h"
#include "model/types/notification.h"
#include "model/types/rules.h"
#include "model/types/textforms.h"

namespace {

// A rule's condition as the list shows it.
template <class Rule>
class RuleCell : public TextCell {
public:
  // A plain function pointer lets one cell class serve both rule types and both conditions; the
  // function is called only with a rule that is not null.
  typedef string (*Text)(Rule* rule);
  RuleCell(Text textOf, int32_t offset) : TextCell(true), textOf(textOf), offset(offset) {}
  string text(BaseObject* object) override { return object ? textOf(static_cast<Rule*>(object)) : string(); }
  bool less(BaseObject* a, BaseObject* b) override { return text(a).compare(text(b)) < 0; }
  // The text is built from the rule alone, so there is no further source of changes to name.
  EventSource* changeSource() override { return nullDependee(); }
  // Only reports which field the column stands for; the text itself comes from textOf, which also
  // reads the set and negated flags.
  int32_t fieldOffset() override { return offset; }

private:
  Text textOf;
  int32_t offset;
};

template <class Rule>
string sourceText(Rule* rule) {
  // Works for any rule type that has srcSet, srcNot and src, so both panes share it.
  return ruleSourceText(rule->srcSet, rule->srcNot, Ipv4Range{rule->src.first, rule->src.last});
}
string regexpText(SyslogRule* rule) { return ruleConditionText(rule->regexpSet, rule->regexpNot, rule->regexp); }

// "Action" and "Notification"; the notes column after them.
template <class Rule>
void addActionColumns(ListPane* pane, Session* session) {
  pane->addColumn(newNamedNumberColumn(ZELK_FIELD_OFFSET(Rule, action), getArrayEnum(ruleActionChoices)), "Action", 100,
                  true, false);
  // Without a session there is no mirror, and orEmpty receives null in its place.
  IEnum* notifications = orEmpty(session ? session->mirrorOf<Notification>() : nullptr);
  pane->addColumn(newSelectionColumn(ZELK_FIELD_OFFSET(Rule, notifyID), notifications), "Notification", 100, true,
                  false);
  pane->addNotesColumn();
}

IPane* makeSyslogRulesPane(Session* session, IWindow* parent, BaseObject* list) {
  return new SyslogRulesPane(session, parent, list);
}
IPane* makeSnmpTrapRulesPane(Session* session, IWindow* parent, BaseObject* list) {
  return new SnmpTrapRulesPane(session, parent, list);
}

}  // namespace

// The list object passed in is left unnamed because it is not used: the rows are the session's
// mirror of the syslog rules, or null without a session.
SyslogRulesPane::SyslogRulesPane(Session* session, IBase* parent, BaseObject*)
    : ListPane(parent, session, session ? session->mirrorOf<SyslogRule>() : nullptr, nullptr) {
  buildCommands();
  addColumn(new RuleCell<SyslogRule>(&sourceText<SyslogRule>, ZELK_FIELD_OFFSET(SyslogRule, src)), "Source Address", 70,
            true, false);
  addColumn(new RuleCell<SyslogRule>(&regexpText, ZELK_FIELD_OFFSET(SyslogRule, regexp)), "Regexp", 70, true, false);
  addActionColumns<SyslogRule>(this, session);
  setDefaultSortOrder({4, 1});  // by "Notification"
  addAddressKey(ZELK_FIELD_OFFSET(SyslogRule, src));
}

// Built like the syslog pane, but source address is the one condition shown here, so the shared
// action columns follow it directly.
SnmpTrapRulesPane::SnmpTrapRulesPane(Session* session, IBase* parent, BaseObject*)
    : ListPane(parent, session, session ? session->mirrorOf<SnmpTrapRule>() : nullptr, nullptr) {
  buildCommands();
  addColumn(new RuleCell<SnmpTrapRule>(&sourceText<SnmpTrapRule>, ZELK_FIELD_OFFSET(SnmpTrapRule, src)),
            "Source Address", 70, true, false);
  addActionColumns<SnmpTrapRule>(this, session);
  addAddressKey(ZELK_FIELD_OFFSET(SnmpTrapRule, src));
}

void registerRulePanes(PaneRegistry* registry) {
  registry->registerPane(string("Syslog Rule"), &makeSyslogRulesPane, false);
  registry->registerPane(string("Snmp Trap Rule"), &makeSnmpTrapRulesPane, false);
}
