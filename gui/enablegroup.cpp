/*
 * Reduces several watched views to one yes or no and passes each flip on to the dependents. A
 * condition holds its view and keeps a raw interface pointer into it; when the view's source
 * reports a change, the one shared listener tests all conditions again. Dependents are touched
 * only when the combined result changes, so their nesting enable counters stay balanced.
 */
#include "gui/enablegroup.h"
#include "base/log.h"
#include "base/member_listener.h"
#include "gui/textviews.h"

namespace {

class ChoiceCondition : public EnableGroup::Condition {
public:
  ChoiceCondition(View* v, IChoiceView* c, const EnableGroup::Predicate& p) : choice(c), predicate(p) { view = v; }
  bool holds() override { return view->isEnabled() && predicate(choice->currentValue()); }

private:
  IChoiceView* choice;  // an interface of the view, which is held
  EnableGroup::Predicate predicate;
};

class CheckCondition : public EnableGroup::Condition {
public:
  CheckCondition(View* v, ICheckView* c, bool e) : check(c), expected(e) { view = v; }
  bool holds() override { return view->isEnabled() && check->isChecked() == expected; }

private:
  ICheckView* check;  // an interface of the view, which is held
  bool expected;
};

}  // namespace

EnableGroup::EnableGroup() : lastResult(true) { listener = makeMemberListener(this, &EnableGroup::onWatchedChanged); }

EnableGroup::~EnableGroup() {
  // The watched views may outlive the group: their sources must forget its listener.
  for (auto& c : conditions) c->subscription = nullptr;
}

void EnableGroup::addCondition(Condition* condition, EventSource* source) {
  Ptr<Condition> keep(condition);
  // Without a source the condition is still tested, but only when something else causes an
  // evaluation.
  if (source) condition->subscription = subscribe(source, listener);
  conditions.push_back(keep);
  // A condition that is false right now disables the dependents already added.
  evaluate();
}

void EnableGroup::addChoiceCondition(View* view, const Predicate& predicate) {
  Ptr<View> keep(view);
  IChoiceView* choice = queryAs<IChoiceView>(view, IID_EDIT_VIEW);
  if (!choice || !predicate) {
    logLine("EnableGroup: a choice condition needs a view with a choice and a predicate");
    return;
  }
  addCondition(new ChoiceCondition(view, choice, predicate), choice->getDependee());
}

void EnableGroup::addCheckCondition(View* view, bool expected) {
  Ptr<View> keep(view);
  ICheckView* check = queryAs<ICheckView>(view, IID_CHECK_VIEW);
  if (!check) {
    logLine("EnableGroup: a check condition needs a check view");
    return;
  }
  addCondition(new CheckCondition(view, check, expected), check->getDependee());
}

void EnableGroup::addDependent(View* view) {
  if (!view) return;
  dependents.push_back(Ptr<View>(view));
  // Nothing is done while the group is true: an extra enable would unbalance the view's counter.
  if (!lastResult) view->disable();
}

void EnableGroup::evaluate() {
  bool result = true;
  for (auto& c : conditions) {
    if (!c->holds()) {
      result = false;
      break;
    }
  }
  if (result == lastResult) return;
  // Stored before the walk, so that a nested evaluate or addDependent already works with the new
  // result.
  lastResult = result;
  // A copy: a dependent's change event may add to the group while it is walked.
  vector<Ptr<View>> views = dependents;
  for (auto& v : views) {
    if (result)
      v->enable();
    else
      v->disable();
  }
}

EnableGroup* newEnableGroup() { return new EnableGroup; }
