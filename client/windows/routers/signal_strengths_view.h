// The signal strengths of a wireless registration as a small read-only table of the form:
// a row per data rate the station has used ("Rate", "Strength" with a bar). The list holds
// triples (strength, rate code, a third value not shown); a rate the table of rates does
// not know shows as "code N".
//
//   form->addView(new SignalStrengthsView("Signal Strengths", &registration->signalStrengths), "");
//
// The view writes nothing back. GUI thread only.
#pragma once
#include "base/vector.h"
#include "gui/view.h"
#include "model/baseobject.h"
#include "model/collection.h"

class TableView;

// One row: the rate code and the strength measured at it.
class SignalGraphRow : public BaseObject {
public:
  int32_t rate = 0;
  int32_t strength = 0;
};

class SignalStrengthsView : public View {
public:
  SignalStrengthsView(const string& caption, vector<uint32_t>* value);
  ~SignalStrengthsView() override;

  bool isValid() override { return true; }
  IBase* createLabel(IBase* parent) override;
  IBase* createWidget(IBase* parent, IBase* caption) override;
  // The rows again from the list (every row removed, reset announced, then one per triple).
  void load() override;
  void save() override {}
  bool isChanged() override { return false; }
  void enable() override { ++enableCount; }
  void disable() override { --enableCount; }
  bool isEnabled() override { return enableCount >= 0; }

  ObjectCollection* getRows() const { return rows; }
  TableView* getTableView() const { return tableView; }

private:
  string caption;
  vector<uint32_t>* value;
  Ptr<ObjectCollection> rows;
  Ptr<TableView> tableView;
  int32_t enableCount;
};
