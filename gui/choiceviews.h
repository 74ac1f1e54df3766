// Views of one item of an enumeration, and the negation toggle:
//
//   ChoiceView   a u32 id chosen in a drop-down list of the enumeration's items; follows
//                the enumeration's changes (a window opened before the server's list
//                arrived shows the stored item as soon as it does)
//   RadioView    the same as one radio button per item
//   NotView      a "Not" toggle bound to a bool in front of another view
//
//   Ptr<ChoiceView> type(new ChoiceView("Type", &device->typeId, deviceTypes, true));
//   form->addView(type);
//   form->addSection(type);          // sections follow the choice interface (id 26)
//
// ChoiceView and RadioView answer 26 (the choice interface), NotView 27 (the check
// interface). GUI thread only.
#pragma once
#include "base/event.h"
#include "base/timer.h"
#include "gui/checkbox.h"
#include "gui/combobox.h"
#include "gui/textviews.h"
#include "gui/view.h"
#include "model/convertor.h"
#include "model/enum.h"

class ChoiceView : public View, public IChoiceView {
public:
  ChoiceView(const string& name, uint32_t* value, IEnum* choices, bool sorted);
  ~ChoiceView() override;
  // 26: the choice interface.
  void* queryInterface(int id) override;

  bool isValid() override;
  IBase* createLabel(IBase* parent) override;
  IBase* createWidget(IBase* parent, IBase* caption) override;
  // Selects the stored item (the first when it is not there: the caption turns blue,
  // since saving would change the value). Nothing while the list is dropped down.
  void load() override;
  // The value: the id the shown item names.
  void save() override;
  // Reloads unless the user chose another item (a stale selection is not the user's).
  void refresh() override;
  bool isChanged() override;
  void enable() override;
  void disable() override;
  bool isEnabled() override { return enableCount >= 0; }

  // The selected item's id; without a selection, the item the text names (0 for none).
  virtual uint32_t currentId();
  // Selects the item of the stored id, else the first item.
  virtual void selectStored();
  virtual bool isEditable() { return false; }
  uint32_t currentValue() override { return currentId(); }
  Dependee* getDependee() override { return events; }

  ComboBox* getCombo() const { return combo.get(); }
  const string& getName() const { return name; }
  ViewLabel* getCaption() const { return caption.get(); }
  uint32_t getViewId() const { return viewId; }
  bool isStale() const { return stale; }

private:
  void onSelect(IEvent* event);
  void onChoicesChanged(uint32_t code, void* item);
  void reloadIfStale();
  uint32_t namedId();
  void setState(LabelState state);

  string name;
  uint32_t* value;
  Ptr<IEnum> choices;
  bool sorted;
  Ptr<ViewLabel> caption;
  uint32_t viewId;
  Ptr<ComboBox> combo;
  Ptr<Dependee> events;
  bool stale;
  int32_t enableCount;
  Ptr<IBase> choicesSubscription;
  Ptr<Timer> pendingReload;
  Ptr<IBase> selectSubscription, editSubscription;
  Ptr<IConvertor> names;
  bool loading;
};

class RadioButton;

class RadioView : public View, public IChoiceView {
public:
  // rowLayout: the buttons side by side (else in a column).
  RadioView(const string& name, uint32_t* value, IEnum* choices, uint32_t rowLayout);
  ~RadioView() override;
  // 26: the choice interface.
  void* queryInterface(int id) override;

  bool isValid() override { return true; }
  // A text view "name:" (the form wraps it as the caption).
  IBase* createLabel(IBase* parent) override;
  // The buttons in a flow or grid pane; with a counter pane as caption they go into its
  // content and the pane is the row (null).
  IBase* createWidget(IBase* parent, IBase* caption) override;
  // Checks the button of the value (none when no item has it).
  void load() override;
  void save() override;
  bool isChanged() override;
  void enable() override {}
  void disable() override {}
  bool isEnabled() override { return true; }

  // The id of the first checked button, else 0xFFFFFFFF.
  virtual uint32_t currentId();
  uint32_t currentValue() override { return currentId(); }
  Dependee* getDependee() override { return events; }

  struct Button {
    uint32_t id;
    Ptr<RadioButton> button;
    Ptr<IBase> subscription;
  };
  const vector<Button>& getButtons() const { return buttons; }
  const string& getName() const { return name; }
  ViewLabel* getCaption() const { return caption.get(); }
  uint32_t getViewId() const { return viewId; }

private:
  void onClick(IEvent* event);
  void setState(LabelState state);

  string name;
  uint32_t* value;
  Ptr<IEnum> choices;
  uint32_t rowLayout;
  vector<Button> buttons;
  Ptr<ViewLabel> caption;
  uint32_t viewId;
  Ptr<Dependee> events;
};

class NotView : public ICheckView {
public:
  // inner may be null: then the toggle stands alone, carrying the text.
  NotView(bool* value, View* inner, const string& text);
  ~NotView() override;
  // 27: the check interface.
  void* queryInterface(int id) override;

  bool isValid() override;
  void getError(string& title, string& message, bool focus) override;
  // The inner view's caption (null without an inner view).
  IBase* createLabel(IBase* parent) override;
  // The toggle (a "Not" mark with the tool tip "Not") and the inner view's widget.
  IBase* createWidget(IBase* parent, IBase* caption) override;
  void load() override;
  void save() override;
  bool isChanged() override;
  void enable() override;
  void disable() override;
  bool isEnabled() override { return enableCount >= 0; }
  bool isChecked() override;
  Dependee* getDependee() override { return events; }

  CheckBox* getToggle() const { return toggle.get(); }
  View* getInner() const { return inner.get(); }
  ViewLabel* getCaption() const { return caption.get(); }

private:
  void onClick(IEvent* event);
  void setState(LabelState state);

  bool* value;
  Ptr<CheckBox> toggle;
  Ptr<IBase> clickSubscription;
  Ptr<ViewLabel> caption;
  uint32_t viewId;
  Ptr<View> inner;
  string text;
  Ptr<Dependee> events;
  int32_t enableCount;
  bool loading;
};
