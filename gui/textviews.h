// The views most property windows are made of, each binding one value through its
// convertor to controls and a caption (see gui/view.h for the protocol):
//
//   EditView          a value edited as text in an edit box (AddressView: an address edit)
//   CheckedEditView   an optional value: a check box in front of the edit; unchecked stores
//                     the convertor's absent value
//   ComboEditView     a value typed, or picked from a list, in an editable combo box
//   InfoView          a value only shown (OptionalInfoView: empty while the value is absent)
//   CheckView         a bool as a check box carrying the name
//   TextAreaView      a long text in ten lines below its caption
//
//   Ptr<EditView> v = new EditView("Lookup interval", &device->lookupInterval,
//                                  newIntegerConvertor(10, 1, 3600, 60));
//   form->addView(v);                // caption, edit, row; load, validate, save by the form
//
// A text the convertor cannot read is reported only when the user confirms: the caption is
// red at once, the form shows getError's texts, and nothing is saved. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/timer.h"
#include "gui/checkbox.h"
#include "gui/combobox.h"
#include "gui/edit.h"
#include "gui/textview.h"
#include "gui/view.h"
#include "model/convertor.h"
#include "model/enum.h"

// The texts the form shows for an invalid value of a view: "Error in <name>" and "Error in
// <name> - <the convertor's description> expected".
string viewErrorTitle(const string& name);
string viewErrorMessage(const string& name, IConvertor* convertor);

// The value text of a convertor-bound view and its caption state.
class EditView : public View {
public:
  // width: preferred width of the edit in characters (0: the edit's default); lines above 1
  // make a multi-line edit, in which plainEnter keeps Enter for the dialog; passwordChar 0
  // for none; font null for the default GUI font.
  EditView(const string& name, void* value, IConvertor* convertor, uint32_t width = 0, uint32_t lines = 1,
           char passwordChar = 0, bool plainEnter = false, Font* font = nullptr);
  ~EditView() override;
  // 2 the edit box.
  void* queryInterface(int id) override;

  bool isValid() override;
  // "Error in <name>" and "Error in <name> - <description> expected"; focus to the edit.
  void getError(string& title, string& message, bool focus) override;
  IBase* createLabel(IBase* parent) override;
  IBase* createWidget(IBase* parent, IBase* caption) override;
  void load() override;
  void save() override;
  bool isChanged() override;
  void enable() override;
  void disable() override;
  bool isEnabled() override;
  // The edit control of the concrete kind (count 0).
  virtual EditBox* createControl(IBase* parent, bool multiLine);

  // Off first resets the caption state; then the edit's read-only style follows.
  virtual void setEditable(bool on);
  // Shows the text (no change of the user) with caption state 0.
  virtual void setText(const string& text);
  virtual void focus();

  EditBox* getEdit() const { return edit.get(); }
  ViewLabel* getCaption() const { return caption.get(); }
  uint32_t getViewId() const { return viewId; }
  IConvertor* getConvertor() const { return convertor.get(); }
  const string& getName() const { return name; }
  void* getValuePointer() const { return value; }

protected:
  void onTextChanged(IEvent* event);
  void setState(LabelState state);

  string name;
  void* value;
  bool invalid;
  Ptr<IConvertor> convertor;
  Ptr<ViewLabel> caption;
  uint32_t viewId;
  Ptr<EditBox> edit;
  Ptr<IBase> changeSubscription;
  bool loading;
  uint32_t width, lines;
  char passwordChar;
  bool plainEnter;
  Ptr<Font> font;
  int32_t enableCount;
};

// An EditView over an IPv4 address edit (tool tip with the host name, look-up menu).
class AddressView : public EditView {
public:
  AddressView(const string& name, void* value, IConvertor* convertor) : EditView(name, value, convertor) {}
  EditBox* createControl(IBase* parent, bool multiLine) override;
};

// An optional value: checked, the inner edit holds the value; unchecked, the edit is empty
// and read-only and saving stores the convertor's absent value.
class CheckedEditView : public View {
public:
  // width in characters; 0 gives 8.
  CheckedEditView(const string& name, void* value, IConvertor* convertor, uint32_t width = 0);
  ~CheckedEditView() override;

  bool isValid() override;
  void getError(string& title, string& message, bool focus) override;
  IBase* createLabel(IBase* parent) override;
  IBase* createWidget(IBase* parent, IBase* caption) override;
  void load() override;
  void save() override;
  bool isChanged() override;
  void enable() override;
  void disable() override;
  bool isEnabled() override;

  EditView* getInner() const { return inner.get(); }
  CheckBox* getCheckBox() const { return box.get(); }
  ViewLabel* getCaption() const { return caption.get(); }
  uint32_t getViewId() const { return viewId; }

private:
  void onCheckClicked(IEvent* event);
  void onTextChanged(IEvent* event);
  void onCharTyped(CharEvent* event);
  void setState(LabelState state);

  string name;
  void* value;
  Ptr<IConvertor> convertor;
  Ptr<ViewLabel> caption;
  uint32_t viewId;
  Ptr<EditView> inner;
  Ptr<CheckBox> box;
  Ptr<IBase> clickSubscription, textSubscription, charSubscription;
  uint32_t width;
  bool busy;
};

// The choice interface (interface id 26) of the views that offer a choice: the value now
// chosen and the source that fires when it changes. Sections of forms follow it.
class IChoiceView {
public:
  virtual ~IChoiceView() {}
  virtual uint32_t currentValue() = 0;
  // No reference added.
  virtual Dependee* getDependee() = 0;
};

// A value typed, or picked from the choices, in an editable combo box. Answers 26 (the
// choice interface) with itself; its event source fires on every load, user change and
// enable change.
class ComboEditView : public View, public IChoiceView {
public:
  // choices null: the convertor's own (its IID_ENUM), else none.
  ComboEditView(const string& name, void* value, IConvertor* convertor, IEnum* choices = nullptr, bool sorted = false);
  ~ComboEditView() override;
  void* queryInterface(int id) override;

  bool isValid() override;
  void getError(string& title, string& message, bool focus) override;
  IBase* createLabel(IBase* parent) override;
  IBase* createWidget(IBase* parent, IBase* caption) override;
  void load() override;
  void save() override;
  bool isChanged() override;
  void enable() override;
  void disable() override;
  bool isEnabled() override;
  // The value the shown text converts to (0 when it does not convert).
  uint32_t currentValue() override;
  Dependee* getDependee() override { return events; }

  ComboBox* getCombo() const { return combo.get(); }
  const string& getName() const { return name; }
  ViewLabel* getCaption() const { return caption.get(); }
  uint32_t getViewId() const { return viewId; }
  // The text of the combo's edit field.
  string comboText();

private:
  void onTextChanged(IEvent* event);
  void recheck();
  void judge(const string& text);
  void setState(LabelState state);

  string name;
  void* value;
  Ptr<IConvertor> convertor;
  Ptr<IEnum> choices;
  bool sorted;
  Ptr<ViewLabel> caption;
  uint32_t viewId;
  Ptr<ComboBox> combo;
  Ptr<Timer> pendingCheck;
  Ptr<Dependee> events;
  int32_t enableCount;
  bool invalid;
  string lastText;
  Ptr<IBase> selectSubscription, editSubscription;
  bool loading;
};

// A value only shown: a text view of one line, or a read-only multi-line edit. Never
// changed, always valid, counted as disabled so that validation skips it. Reloads when its
// convertor's texts change (a name shown for an id).
class InfoView : public View {
public:
  InfoView(const string& name, void* value, IConvertor* convertor, uint32_t width = 0, uint32_t lines = 1);
  ~InfoView() override;
  // 2 the control, 1 its window.
  void* queryInterface(int id) override;

  bool isValid() override { return true; }
  IBase* createLabel(IBase* parent) override;
  IBase* createWidget(IBase* parent, IBase* caption) override;
  void load() override;
  void save() override {}
  bool isChanged() override { return false; }
  void enable() override {}
  void disable() override {}
  bool isEnabled() override { return false; }

  // The text shown.
  string shownText();
  TextView* getTextView() const { return text.get(); }
  EditBox* getEdit() const { return edit.get(); }
  const string& getName() const { return name; }

protected:
  void onChoicesChanged(IEvent* event) { load(); }
  void show(const string& shown);

  string name;
  void* value;
  Ptr<IConvertor> convertor;
  uint32_t width, lines;
  Ptr<ViewLabel> caption;
  Ptr<TextView> text;
  Ptr<EditBox> edit;
  Ptr<IBase> choiceSubscription;
};

// An InfoView that shows nothing while the value is absent.
class OptionalInfoView : public InfoView {
public:
  OptionalInfoView(const string& name, void* value, IConvertor* convertor, uint32_t width = 0, uint32_t lines = 1)
      : InfoView(name, value, convertor, width, lines) {}
  void load() override;
};

// The check interface (interface id 27) of the views that show a check state: the state
// shown now and the source that fires when it changes. Enable groups follow it.
class ICheckView : public View {
public:
  virtual bool isChecked() = 0;
  // No reference added.
  virtual Dependee* getDependee() = 0;
};

// A bool as a check box whose text is the name (the row has no caption); its text turns
// blue once the user changed it. Answers 27 (the check interface) with itself.
class CheckView : public ICheckView {
public:
  CheckView(const string& name, bool* value);
  ~CheckView() override;
  void* queryInterface(int id) override;

  bool isValid() override { return true; }
  IBase* createLabel(IBase* parent) override { return nullptr; }
  IBase* createWidget(IBase* parent, IBase* caption) override;
  void load() override;
  void save() override;
  bool isChanged() override { return changed; }
  void enable() override;
  void disable() override;
  bool isEnabled() override { return enableCount >= 0; }
  // The box's current state.
  bool isChecked() override;
  Dependee* getDependee() override { return events; }

  CheckBox* getCheckBox() const { return box.get(); }
  const string& getName() const { return name; }

private:
  void onClick(IEvent* event);

  string name;
  bool* value;
  Ptr<CheckBox> box;
  Ptr<IBase> clickSubscription;
  Ptr<Dependee> events;
  int32_t enableCount;
  bool changed, loading;
};

// A long text in a block of ten lines with its caption above it, as one wide row.
class TextAreaView : public View {
public:
  TextAreaView(const string& name, string* value);
  ~TextAreaView() override;
  void* queryInterface(int id) override { return nullptr; }

  bool isValid() override { return inner->isValid(); }
  void getError(string& title, string& message, bool focus) override { inner->getError(title, message, focus); }
  // A border pane: the caption north, the text block in the centre.
  IBase* createLabel(IBase* parent) override;
  IBase* createWidget(IBase* parent, IBase* caption) override { return nullptr; }
  void load() override { inner->load(); }
  void save() override { inner->save(); }
  bool isChanged() override { return inner->isChanged(); }
  void enable() override { inner->enable(); }
  void disable() override { inner->disable(); }
  bool isEnabled() override { return inner->isEnabled(); }

  EditView* getInner() const { return inner.get(); }

private:
  string name;
  Ptr<EditView> inner;
};
