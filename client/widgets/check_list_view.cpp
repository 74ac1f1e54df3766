/*
 * Shows a set of ids as a check list, either bare or in a border pane with an edit button above
 * it. createControl() builds whichever form the panel id asks for, and createWidget() then hands
 * the parent the outermost widget.
 */
#include "client/widgets/check_list_view.h"
#include "base/member_listener.h"
#include "client/session/session.h"
#include "client/widgets/button_row.h"
#include "client/widgets/view_openers.h"

CheckListView::CheckListView(const string& name, vector<uint32_t>* value, IEnum* e, bool inv, int32_t r, Session* s,
                             int32_t panel)
    : ControlView(name, value), enumeration(e), inverted(inv), rows(r), session(s), panelId(panel) {}

CheckListView::~CheckListView() {}

Observable* CheckListView::createControl(IBase* parent) {
  // Without a panel the pane member stays null, which createWidget() takes as the sign to return
  // the list itself.
  if (panelId == NO_PANEL) return newCheckList(queryAs<IWindow>(parent, IID_WINDOW), enumeration, inverted, rows);
  pane = newBorderPane(parent, 0, 0);
  if (!pane || !pane->getWindow()) return nullptr;
  CheckList* list = newCheckList(pane->getWindow(), enumeration, inverted, rows);
  pane->setCenter(list);
  buttons = newButtonBar(pane, false);
  if (buttons) {
    buttons->addIconItem(EDIT_LIST_ITEM, string("Edit List"), resourceIcon(2014), nullptr);
    buttonSubscription =
        subscribe(buttons->getItemEvents(EDIT_LIST_ITEM), makeMemberListener(this, &CheckListView::onEditListItem));
    pane->setNorth(buttons);
  }
  // The list is returned rather than the pane, because getCheckList() casts the view's control to
  // a CheckList.
  return list;
}

IBase* CheckListView::createWidget(IBase* parent, IBase* caption) {
  // The base call has to come first: the pane is tested after it, once the control has been made.
  IBase* control = ControlView::createWidget(parent, caption);
  return pane ? static_cast<IBase*>(pane.get()) : control;
}

void CheckListView::onEditList() { openPanelWindow(session, (uint32_t)panelId, "CheckListView: "); }
