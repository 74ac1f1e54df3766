// Enable rules of forms: fields that apply only while a check box is checked, or while a
// certain kind is chosen, are enabled and disabled with it. An EnableGroup holds one such
// rule: conditions on choice views (interface id 26) and check views (interface id 27) and
// the views that depend on them. While every condition holds the dependents are enabled,
// otherwise disabled:
//
//   Ptr<EnableGroup> group = newEnableGroup();
//   group->addCheckCondition(probeView, true);            // while "Probe" is checked
//   group->addChoiceCondition(kindView, function<bool(uint32_t)>(&isSnmpKind));
//   group->addDependent(timeoutView);                     // disabled at once when false
//
// A watched view that is disabled makes its conditions false. View enable counters nest,
// so a view that depends on two groups is enabled only while both hold. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/function.h"
#include "base/ibase.h"
#include "base/vector.h"
#include "gui/view.h"

class EnableGroup : public IBase {
public:
  typedef function<bool(uint32_t)> Predicate;

  EnableGroup();
  ~EnableGroup() override;
  void* queryInterface(int id) override { return nullptr; }

  // Holds while the view is enabled and the predicate accepts the id it has chosen. A view
  // without the choice interface adds no condition (logged).
  virtual void addChoiceCondition(View* view, const Predicate& predicate);
  // Holds while the view is enabled and its box is (expected) checked. A view without the
  // check interface adds no condition (logged).
  virtual void addCheckCondition(View* view, bool expected);
  // One more dependent; disabled at once while the group is false.
  virtual void addDependent(View* view);
  // Tests the conditions in the order added; when the result changed, enables (true) or
  // disables (false) every dependent in the order added.
  virtual void evaluate();

  // The result of the last evaluation (true before any condition).
  bool getResult() const { return lastResult; }
  uint32_t conditionCount() const { return conditions.size(); }
  uint32_t dependentCount() const { return dependents.size(); }

  // One watched view: the test and the subscription to its change source.
  class Condition : public IBase {
  public:
    void* queryInterface(int id) override { return nullptr; }
    virtual bool holds() = 0;

    Ptr<View> view;
    Ptr<IBase> subscription;
  };

private:
  void onWatchedChanged(IEvent* event) { evaluate(); }
  void addCondition(Condition* condition, EventSource* source);

  Ptr<EventListener> listener;
  vector<Ptr<Condition>> conditions;
  vector<Ptr<View>> dependents;
  bool lastResult;
};

// A new group (count 0) without conditions: true.
EnableGroup* newEnableGroup();
