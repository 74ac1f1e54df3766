// The property view of a reference to one object of a server list (the device of a
// service, the agent of a device): the object chosen among the choices (or only its name,
// read-only), an "Edit" button that opens the chosen object's property window and an
// "Edit List" button that opens the list's panel.
//
//   form->addView(newListEditView("Agent", &device->agentID, session, devices,
//                                 withExtraEntry(devices, 0xFFFFFFFF, "none")));
//
// The inner view edits a copy of the id: the bound value changes only when the form saves.
// "Edit" is enabled while the chosen id names an object of the list (a stored id that the
// list lacks shows the first choice, but enables nothing until the user chooses). GUI
// thread only.
#pragma once
#include "client/widgets/composite_view.h"
#include "gui/choiceviews.h"
#include "model/enum.h"

class Session;

class ObjectRefView : public CompositeView {
public:
  enum : int32_t { EDIT_ITEM = 1, EDIT_LIST_ITEM = 2 };

  // list: the server list the id refers to (its id names its panel); choices: what the
  // user may choose (the list, or the list with an extra entry such as "none"); readOnly:
  // the chosen object's name only.
  ObjectRefView(const string& name, uint32_t* value, Session* session, IEnum* list, IEnum* choices, bool readOnly);
  ~ObjectRefView() override;
  // 26: the inner view's choice interface (null for the read-only form).
  void* queryInterface(int id) override;

  // The inner view's widget in a row with "Edit" and "Edit List" on the right.
  IBase* createWidget(IBase* parent, IBase* caption) override;
  // copy = value; the inner view loads.
  void load() override;
  // The inner view saves into the copy; value = copy.
  void save() override;
  // copy = value; the inner view refreshes (keeping a pick of the user).
  void refresh() override;

  // The buttons' work (public for tests).
  virtual void onEdit();
  virtual void onEditList();
  // The id chosen now: the inner choice's current one; the copy while the choice only
  // stands in for a stored id that the list lacks, and in the read-only form.
  uint32_t chosenId();
  uint32_t getCopy() const { return copy; }

private:
  void onChoice(IEvent* event);
  void onEditItem(IEvent* event) { onEdit(); }
  void onEditListItem(IEvent* event) { onEditList(); }
  void updateEditButton();

  Ptr<Session> session;
  Ptr<IEnum> list;
  Ptr<IEnum> choices;
  uint32_t* value;
  uint32_t copy;
  bool readOnly;
  IChoiceView* choice;
  Ptr<IBase> choiceSubscription;
};
