// The property view of a template text that the server expands (labels, tooltips, tool
// commands, notification texts): a monospaced multi-line edit box with a bar of buttons
// under it that insert a variable of the template's context ("[Device.Name]"), insert an
// SNMP identifier wrapped in the server's oid call ('[oid("iso.org.dod.0")]') picked from
// the MIB's dense nodes or from a live walk of a device, and open the list of the server's
// functions.
//
//   form->addView(newFunctionEditView("Command", &tool->command, variables->get(TEMPLATE_DEVICE_TOOL),
//                                     session, -1));
//
// Without a session only "Insert Variable" is offered. A text is inserted where the caret
// is (replacing the selection), and only while the field is enabled; the edit counts as
// changed then, as after typing. The form saves the text into the bound string. GUI
// thread only.
#pragma once
#include "base/event.h"
#include "base/function.h"
#include "client/widgets/composite_view.h"
#include "gui/menu.h"
#include "gui/table.h"
#include "gui/textviews.h"

class AMirror;
class ButtonBarEvent;
class OidPicker;
class Session;
class TemplateContext;

class CodeEditorField : public CompositeView {
public:
  enum : int32_t { INSERT_VARIABLE = 1, INSERT_OID = 2, FUNCTIONS = 3 };

  // session may be null (then no MIB, no walk and no functions); deviceId -1: identifiers
  // come from the MIB's dense nodes, else from a walk of that device. deviceOf, when set,
  // answers that device in place of deviceId each time "Insert Oid" is chosen.
  CodeEditorField(const string& caption, string* value, TemplateContext* context, Session* session,
                  int32_t deviceId, const function<int32_t()>& deviceOf = function<int32_t()>());
  ~CodeEditorField() override;
  void* queryInterface(int id) override { return nullptr; }

  // caption + ":", or no label for an empty caption.
  IBase* createLabel(IBase* parent) override;
  // The edit box (30 columns, 5 lines, an 11-pixel fixed-pitch font) with the buttons
  // under it.
  IBase* createWidget(IBase* parent, IBase* caption) override;
  // copy = value; the edit shows it.
  void load() override;
  // The edit is read into the copy; value = copy.
  void save() override;
  // copy = value, and the edit shows it unless the user has an unsaved edit.
  void refresh() override;
  bool isChanged() override;

  // "Insert Variable": the variables of the context in a menu under the button.
  virtual void onInsertVariable(Point at);
  // "Insert Oid" (only while enabled): the MIB's dense nodes, or the rows of a walk of the
  // device as it is now; the walk is kept for the next "Insert Oid" of the same device.
  virtual void onInsertOid();
  // "Functions...": the panel window of the server's functions.
  virtual void onFunctions();
  // A menu choice: the variable of that id, inserted as "[" + name + "]" while enabled.
  virtual void onVariableChosen(int32_t id);
  // A node of the MIB: its path from the top and ".0", in an oid call; nothing when an
  // ancestor is unknown or the parents go round in a circle.
  virtual void onMibNodeChosen(BaseObject* node);
  // A row of the walk: the path of the row, in an oid call.
  virtual void onWalkRowChosen(BaseObject* row);

  // Replaces the edit's selection by the text, puts the caret after it and marks the field
  // changed. Nothing while the field is disabled.
  void insertText(const string& text);
  // Enabled, and the edit box takes input.
  bool takesInput();

  EditView* getEdit() const { return edit; }
  ViewLabel* getCaption() const { return caption.get(); }
  const string& getCopy() const { return copy; }
  TemplateContext* getContext() const { return context.get(); }
  // The menu of the last "Insert Variable" and the popup of the last "Insert Oid" (null
  // when none was opened).
  IMenu* getVariableMenu() const { return variableMenu.get(); }
  IBase* getChooser() const { return chooser.get(); }
  OidPicker* getPicker() const { return picker.get(); }
  // The device of the kept walk (-1 before the first).
  int32_t getPickerDevice() const { return pickerDevice; }

private:
  void onButton(ButtonBarEvent* event);
  void onMenuChoice(MenuChoiceEvent* event);
  void onMibRow(TableRowEvent* event) { onMibNodeChosen(event->object); }
  void onWalkRow(TableRowEvent* event) { onWalkRowChosen(event->object); }
  void insertOidCall(const string& identifier);

  Ptr<TemplateContext> context;
  Ptr<Session> session;
  Ptr<AMirror> mib;
  function<int32_t()> deviceOf;  // the device of "Insert Oid": the fixed id, or the look-up
  int32_t pickerDevice = -1;
  string* value;
  string copy;
  EditView* edit;
  Ptr<ViewLabel> caption;
  Ptr<SubscriptionList> subscriptions;
  Ptr<OidPicker> picker;
  Ptr<IMenu> variableMenu;
  Ptr<IBase> popup;
  Ptr<IBase> chooser;
};

// The field without a session: only "Insert Variable".
CodeEditorField* newFunctionEditView(const string& caption, string* value, TemplateContext* context);
// With a session (may be null) and the device whose walk gives identifiers (-1: the MIB
// tree).
CodeEditorField* newFunctionEditView(const string& caption, string* value, TemplateContext* context,
                                     Session* session, int32_t deviceId);
// The same with the device looked up when "Insert Oid" is chosen: a device that the field's
// window does not fix (a link's master, which the server may change while it is open).
CodeEditorField* newFunctionEditView(const string& caption, string* value, TemplateContext* context,
                                     Session* session, const function<int32_t()>& deviceOf);
