// Views that wrap other views, inside a form layout (they add rows of their own and move
// the caption between them):
//
//   OptView    a value that may be absent: the inner view's widget, or a placeholder,
//              toggled by a small segment button; whether it is present is a bool
//   MultiView  a list value as a column of element views, one row per element, with
//              remove and add segments on each row and limits on the number of elements
//
//   form->addView(new OptView(&rule->hasLimit, "Limit", newNumberView(...), "kbps"));
//   form->addView(new MultiView("DNS", &servers, newU32ValueType(), newLineEditElement,
//                               newIpAddressConvertor(false), 0, 10));
//
// Both need a parent answering interface 10 (the form layout): a view made anywhere else
// is a programming error. GUI thread only.
#pragma once
#include "gui/framedbutton.h"
#include "gui/segmentbar.h"
#include "gui/view.h"
#include "model/valuetype.h"

class FormLayout;

// The pictures of the toggles (bitmap resources shown as icons).
enum OptionalViewPicture : uint32_t {
  MULTI_BOTH_ACTIVE = 315,      // remove and add
  MULTI_ADD_ONLY = 316,         // remove inactive
  MULTI_REMOVE_ONLY = 317,      // add inactive
  OPT_TURN_ON = 320,
  OPT_TURN_OFF = 321,
  OPT_TURN_ON_DISABLED = 322,
  OPT_TURN_OFF_DISABLED = 323,
  MULTI_NONE_ACTIVE = 324,      // both inactive; the disabled look of every bar
};

class OptView : public View {
public:
  // name may be empty (the inner view's caption is used); trailing text after the widget.
  OptView(bool* present, const string& name, View* inner, const string& trailing);
  ~OptView() override;
  void* queryInterface(int id) override { return nullptr; }

  bool isValid() override;
  void getError(string& title, string& message, bool focus) override;
  IBase* createLabel(IBase* parent) override;
  // Adds the off row (placeholder and turn-on toggle, hidden) to the layout and answers
  // the on row (inner widget, trailing text, turn-off toggle).
  IBase* createWidget(IBase* parent, IBase* caption) override;
  void load() override;
  void save() override;
  bool isChanged() override;
  void enable() override;
  void disable() override;
  bool isEnabled() override { return enableCount >= 0; }

  // Shows the inner widget (on) or the placeholder; the caption moves along.
  virtual void setOn(bool on);
  bool isShownOn() const { return shownOn; }
  IWindow* getOffRow() const { return offRow.get(); }
  IWindow* getOnRow() const { return onRow.get(); }
  SegmentBar* getTurnOn() const { return turnOn.get(); }
  SegmentBar* getTurnOff() const { return turnOff.get(); }
  FramedButton* getPlaceholder() const { return placeholder.get(); }
  View* getInner() const { return inner.get(); }
  ViewLabel* getCaption() const { return caption.get(); }
  uint32_t getViewId() const { return viewId; }
  const string& getName() const { return name; }

private:
  void onTurnOn(IEvent* event);
  void onTurnOff(IEvent* event);
  void setState(LabelState state);

  bool* present;
  string name;
  Ptr<View> inner;
  string trailing;
  Ptr<FormLayout> layout;
  Ptr<ViewLabel> caption;
  uint32_t viewId;
  Ptr<IWindow> offRow, onRow, innerWindow;
  Ptr<FramedButton> placeholder;
  Ptr<SegmentBar> turnOn, turnOff;
  Ptr<IBase> turnOnSubscription, turnOffSubscription;
  int32_t enableCount;
  bool shownOn;
};

// Makes the view of one element of a MultiView over the element's cell.
typedef View* (*ElementViewFunction)(const string& name, void* cell, IBase* context);

// An element view function with the object it needs (a convertor, an enumeration ...).
class ViewFactory : public IBase {
public:
  ViewFactory(ElementViewFunction function, IBase* context) : function(function), context(context) {}
  View* make(const string& name, void* cell) { return function ? function(name, cell, context.get()) : nullptr; }

private:
  ElementViewFunction function;
  Ptr<IBase> context;
};

class MultiView : public View {
public:
  // minimum -1: none; maximum 0: none, and then no add or remove segments.
  MultiView(const string& name, void* list, IValueType* type, ElementViewFunction function, IBase* context,
            int32_t minimum, uint32_t maximum);
  ~MultiView() override;
  void* queryInterface(int id) override { return nullptr; }

  bool isValid() override;
  // "Too few elements", "Too many elements", else the first invalid element's texts.
  void getError(string& title, string& message, bool focus) override;
  IBase* createLabel(IBase* parent) override;
  // The empty row (with the add segment when there is a maximum); the element rows follow
  // it, made by load.
  IBase* createWidget(IBase* parent, IBase* caption) override;
  void load() override;
  // Replaces the whole list by the rows' elements in row order.
  void save() override;
  bool isChanged() override;
  void enable() override;
  void disable() override;
  bool isEnabled() override { return enableCount >= 0; }

  // What the add and remove segments do (public for tests and the owner).
  void insertElement(uint32_t index);
  void removeElement(uint32_t index);

  struct Row {
    Ptr<IWindow> row;
    Ptr<View> view;
    Ptr<SegmentBar> bar;
    void* cell;
    Ptr<IBase> addSubscription, removeSubscription;
  };
  uint32_t rowCount() const { return rows.size(); }
  const string& getName() const { return name; }
  const Row& getRow(uint32_t i) const { return rows[i]; }
  IWindow* getEmptyRow() const { return emptyRow.get(); }
  SegmentBar* getEmptyBar() const { return emptyBar.get(); }
  // The picture the element rows' bars show now, and whether their segments are active.
  uint32_t getBarPicture() const { return barPicture; }
  bool isRemoveActive() const { return removeActive; }
  bool isAddActive() const { return addActive; }
  ViewLabel* getCaption() const { return caption.get(); }
  uint32_t getViewId() const { return viewId; }

private:
  void onAdd(IEvent* event);
  void onRemove(IEvent* event);
  int32_t rowOfBar(IEvent* event);
  void setBars(uint32_t picture, bool removeOn, bool addOn);
  void afterUserStep();
  void relayout();
  void setState(LabelState state);

  string name;
  void* list;
  Ptr<IValueType> type;
  Ptr<ViewFactory> factory;
  int32_t minimum;
  uint32_t maximum;
  Ptr<ViewLabel> caption;
  uint32_t viewId;
  Ptr<FormLayout> layout;
  Ptr<IWindow> emptyRow;
  Ptr<SegmentBar> emptyBar;
  Ptr<IBase> emptySubscription;
  vector<Row> rows;
  uint32_t barPicture;
  bool removeActive, addActive;
  int32_t enableCount;
  bool loading;
};
