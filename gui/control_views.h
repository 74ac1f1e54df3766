// Views of values that need a control of their own rather than a text:
//
//   ScheduleView   a week of active hours (seven u32 hour masks) on a schedule grid with a
//                  "Reset" button that makes every hour active
//   ProgressView   a value shown as a bar filled in proportion to a maximum
//   IndicatorView  a bool shown as a lamp with the name beside it (never edited)
//
// GUI thread only.
#pragma once
#include "base/vector.h"
#include "gui/buttonbar.h"
#include "gui/indicator.h"
#include "gui/layout.h"
#include "gui/schedulegrid.h"
#include "gui/view.h"

// The value control of ScheduleView: a "Reset" button above a schedule grid. Value
// operations go to the grid; interface 1 is the pane's window.
class ResetForm : public Observable {
public:
  explicit ResetForm(IBase* parent);
  ~ResetForm() override;
  void* queryInterface(int id) override;

  void setEnabled(bool on) override;
  void setValue(const void* value) override;
  void getValue(void* out) override;
  Dependee* getDependee() override;

  // Every hour of every day active, reported like the user's edit.
  void onReset(IEvent* event);
  ScheduleGrid* getGrid() const { return grid.get(); }
  ButtonBar* getButtons() const { return buttons.get(); }

private:
  Ptr<BorderPane> pane;
  Ptr<ButtonBar> buttons;
  Ptr<ScheduleGrid> grid;
  Ptr<SubscriptionList> subscriptions;
};

class ScheduleView : public ControlView {
public:
  // value: a vector<uint32_t> of the weekdays' hour masks.
  ScheduleView(const string& name, vector<uint32_t>* value) : ControlView(name, value) {}
  Observable* createControl(IBase* parent) override { return new ResetForm(parent); }
};

class ProgressView : public ControlView {
public:
  // value: an int32_t.
  ProgressView(const string& name, int32_t* value, int32_t maximum) : ControlView(name, value), maximum(maximum) {}
  Observable* createControl(IBase* parent) override;

private:
  int32_t maximum;
};

class IndicatorView : public View {
public:
  IndicatorView(const string& name, bool* value) : name(name), value(value) {}
  void* queryInterface(int id) override { return nullptr; }

  bool isValid() override { return true; }
  IBase* createLabel(IBase* parent) override { return nullptr; }
  IBase* createWidget(IBase* parent, IBase* caption) override;
  void load() override;
  void save() override {}
  bool isChanged() override { return false; }
  void enable() override {}
  void disable() override {}
  // Shown only: the form's validation skips it.
  bool isEnabled() override { return false; }

  IndicatorLabel* getLamp() const { return lamp.get(); }
  const string& getName() const { return name; }

private:
  string name;
  bool* value;
  Ptr<IndicatorLabel> lamp;
};
