// The property view of a set of object ids as a check list of an enumeration (the devices
// of a group, the groups a notification goes to), optionally under an "Edit List" button
// that opens the list's panel.
//
//   form->addView(newListButtonView("Devices", &group->deviceIDs, devices, 8, session, 15));
//
// Inverted, the value holds the ids that are not ticked. GUI thread only.
#pragma once
#include "base/vector.h"
#include "gui/buttonbar.h"
#include "gui/checklist.h"
#include "gui/layout.h"
#include "gui/view.h"
#include "model/enum.h"

class Session;

class CheckListView : public ControlView {
public:
  enum : int32_t { EDIT_LIST_ITEM = 1 };
  // NO_PANEL: no button.
  static const int32_t NO_PANEL = -1;

  // rows: the check list's visible rows; panelId: the list whose panel "Edit List" opens.
  CheckListView(const string& name, vector<uint32_t>* value, IEnum* enumeration, bool inverted, int32_t rows,
                Session* session, int32_t panelId);
  ~CheckListView() override;

  // The check list; with a panel it sits in a border pane under the button.
  Observable* createControl(IBase* parent) override;
  // The border pane when there is one, else the check list.
  IBase* createWidget(IBase* parent, IBase* caption) override;
  // Opens the panel of the list in front of the main window.
  virtual void onEditList();

  CheckList* getCheckList() const { return static_cast<CheckList*>(getControl()); }
  ButtonBar* getButtons() const { return buttons.get(); }
  BorderPane* getPane() const { return pane.get(); }
  bool isInverted() const { return inverted; }

private:
  void onEditListItem(IEvent* event) { onEditList(); }

  Ptr<IEnum> enumeration;
  bool inverted;
  int32_t rows;
  Ptr<Session> session;
  int32_t panelId;
  Ptr<BorderPane> pane;
  Ptr<ButtonBar> buttons;
  Ptr<IBase> buttonSubscription;
};
