// Views of property forms. A view binds one value in memory (a field of an object, a local
// setting) to its controls and to a caption; the form (which hosts the views in a form
// layout) loads them, validates them when the user confirms, and saves them back:
//
//   Ptr<View> view = newSomeView(&device->name, "Name", convertor);
//   Ptr<IBase> caption = view->createLabel(layout);          // "Name:" in the label column
//   Ptr<IBase> widget = view->createWidget(layout, caption);  // the control, registered
//   layout->addRow(caption, widget, nullptr, nullptr);
//   view->load();                                             // value -> control
//   if (view->isEnabled() && !view->isValid()) view->getError(title, message, true);
//   else view->save();                                        // control -> value
//
// The caption (ViewLabel) shows the state of the views registered with it: red while any
// is invalid, blue while any is changed, the window text colour otherwise and grey while
// it is disabled. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "gui/textview.h"
#include <windows.h>

// The state of one view at its caption.
enum LabelState : uint32_t {
  LABEL_UNCHANGED = 0,        // unchanged and valid
  LABEL_CHANGED = 1,          // changed by the user and valid
  LABEL_CHANGED_INVALID = 2,  // changed by the user and invalid
  LABEL_INVALID = 3,          // invalid without a change (the stored value does not convert)
};

// Caption colours.
const COLORREF LABEL_ERROR_COLOUR = 0x000000FF;    // red
const COLORREF LABEL_CHANGED_COLOUR = 0x00FF0000;  // blue

class View : public IBase {
public:
  // The value now shown would be accepted by save.
  virtual bool isValid() = 0;
  // The texts the form shows when this is the first invalid view; with focus the view also
  // gives its control the keyboard focus. Default: both left empty.
  virtual void getError(string& title, string& message, bool focus) {}
  // The caption of the form row (a new object, count 0), or null for a row without one.
  virtual IBase* createLabel(IBase* parent) = 0;
  // Makes the controls in the parent and registers with the caption's ViewLabel; null
  // when the caption itself is the whole row.
  virtual IBase* createWidget(IBase* parent, IBase* caption) = 0;
  // Value -> controls; state 0, or 3 when the controls reject the value.
  virtual void load() = 0;
  // Controls -> value; state 0.
  virtual void save() = 0;
  // A value changed elsewhere: reloads unless the user has an unsaved edit.
  virtual void refresh() {
    if (!isChanged()) load();
  }
  // The user changed the value since the last load or save.
  virtual bool isChanged() = 0;
  // Nested: disable counts down (greying at 0 -> -1), enable counts up (restoring at
  // -1 -> 0); enabled while the count is not negative.
  virtual void enable() = 0;
  virtual void disable() = 0;
  virtual bool isEnabled() = 0;
};

// A caption that colours itself after the states of the views registered with it.
// queryInterface answers IID_VIEW_LABEL with itself and forwards every other id to the
// wrapped text label (so IID_WINDOW gives the label's window).
class ViewLabel : public IBase {
public:
  explicit ViewLabel(ITextLabel* label);
  ~ViewLabel() override;
  void* queryInterface(int id) override;

  virtual void enable();
  virtual void disable();
  virtual bool isEnabled();
  // Registers one more view (state 0) and answers its id.
  virtual uint32_t addView();
  virtual void setState(uint32_t id, LabelState state);
  // State 1 or 2.
  virtual bool isChanged(uint32_t id);
  // State 2 or 3.
  virtual bool isError(uint32_t id);

  ITextLabel* getLabel() const { return label.get(); }
  LabelState getState(uint32_t id) const { return id < states.size() ? states[id] : LABEL_UNCHANGED; }
  uint32_t viewCount() const { return states.size(); }
  int32_t getEnableCount() const { return enableCount; }
  // The colour the states ask for (ignoring the enable count).
  COLORREF stateColour() const;

private:
  void recolour();

  Ptr<ITextLabel> label;
  vector<LabelState> states;
  int32_t enableCount;
};

// The ViewLabel of a caption object: its own (IID_VIEW_LABEL), else a new one around its
// text label (IID_CAPTION_SOURCE, count 0), else null.
ViewLabel* getViewLabel(IBase* object);
// A ViewLabel around a new single-line TextView in the parent.
ViewLabel* newViewLabel(IBase* parent, const string& text);

// The base of the views whose whole editing is one value control (an Observable whose
// window is the view's widget): load and save go through the control, its change event
// marks the caption.
class ControlView : public View {
public:
  ControlView(const string& name, void* value);
  ~ControlView() override;

  bool isValid() override;
  // Title: the name; message: the control's error text.
  void getError(string& title, string& message, bool focus) override;
  // newViewLabel(parent, name + ":").
  IBase* createLabel(IBase* parent) override;
  IBase* createWidget(IBase* parent, IBase* caption) override;
  void load() override;
  void save() override;
  bool isChanged() override;
  void enable() override;
  void disable() override;
  bool isEnabled() override;
  // The value control of the concrete kind, made in the parent (count 0).
  virtual Observable* createControl(IBase* parent) = 0;

  const string& getName() const { return name; }
  Observable* getControl() const { return control.get(); }
  ViewLabel* getCaption() const { return caption.get(); }
  uint32_t getViewId() const { return viewId; }

protected:
  void onControlChanged(IEvent* event);
  void setState(LabelState state);

  string name;
  void* value;
  Ptr<ViewLabel> caption;
  uint32_t viewId;
  Ptr<Observable> control;
  Ptr<IBase> changeSubscription;
  int32_t enableCount;
};

// Two views in one row: a side pane (border 2) or, with the flow flag, a flow pane (gap 2,
// left-packed) holding the first view's widget, the separator text and the second view's
// widget, both registered with the first view's caption.
class ViewPair : public View {
public:
  ViewPair(View* first, View* second, const string& separator, bool flow);
  ~ViewPair() override;

  bool isValid() override;
  // The first view's texts when it is invalid, else the second's.
  void getError(string& title, string& message, bool focus) override;
  IBase* createLabel(IBase* parent) override;
  IBase* createWidget(IBase* parent, IBase* caption) override;
  void load() override;
  void save() override;
  bool isChanged() override;
  void enable() override;
  void disable() override;
  bool isEnabled() override;

  View* getFirst() const { return first.get(); }
  View* getSecond() const { return second.get(); }

private:
  Ptr<View> first, second;
  string separator;
  bool flow;
};

ViewPair* newViewPair(View* first, View* second, const string& separator);
ViewPair* newFlowViewPair(View* first, View* second, const string& separator);
