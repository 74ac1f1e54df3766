/*
 * Shows one object id through an inner view, either a choice or a plain name, and adds buttons
 * that open the object or its list. The inner view is bound to copy, so ids travel from value to
 * copy to the inner view on load and back the same way on save. Choice events, loads and refreshes
 * all end in updateEditButton, which asks chosenId what is selected now.
 */
#include "client/widgets/object_ref_view.h"
#include "base/member_listener.h"
#include "client/session/session.h"
#include "client/widgets/view_openers.h"
#include "gui/core/interface_ids.h"
#include "gui/view_factories.h"
#include "model/collection.h"

namespace {
const char* const LOG_PREFIX = "ObjectRefView: ";
}

ObjectRefView::ObjectRefView(const string& n, uint32_t* v, Session* s, IEnum* l, IEnum* c, bool r)
    : CompositeView(n, nullptr), session(s), list(l), choices(c ? c : l), value(v), copy(*v), readOnly(r),
      choice(nullptr) {
  // Null choices already fell back to the list in the initializers; with both null the inner view
  // gets an empty enumeration.
  IEnum* shown = choices ? choices.get() : emptyEnum();
  if (readOnly)
    inner = newObjectNameView(name, &copy, shown);
  else
    inner = newChoiceView(name, &copy, shown, true);
}

ObjectRefView::~ObjectRefView() {}

// The interface is fetched in createWidget, so callers get null before that.
void* ObjectRefView::queryInterface(int id) { return id == IID_EDIT_VIEW ? choice : nullptr; }

IBase* ObjectRefView::createWidget(IBase* parent, IBase* caption) {
  if (!buttons.create(parent, false)) return buttons.pane.get();
  Ptr<IBase> widget(inner->createWidget(buttons.row, caption));
  choice = static_cast<IChoiceView*>(inner->queryInterface(IID_EDIT_VIEW));
  if (choice) choiceSubscription = subscribe(choice->getDependee(), makeMemberListener(this, &ObjectRefView::onChoice));
  buttons.createBar(false);
  buttons.addIcon(EDIT_ITEM, "Edit", 2018, makeMemberListener(this, &ObjectRefView::onEditItem));
  buttons.addIcon(EDIT_LIST_ITEM, "Edit List", 2014, makeMemberListener(this, &ObjectRefView::onEditListItem));
  updateEditButton();
  return buttons.pane.get();
}

void ObjectRefView::load() {
  // The copy must be set first, because the inner view reads its id from there.
  copy = *value;
  inner->load();
  updateEditButton();
}

void ObjectRefView::save() {
  // The inner view writes into copy first; the other order would store the previous id.
  inner->save();
  *value = copy;
}

void ObjectRefView::refresh() {
  copy = *value;
  inner->refresh();
  updateEditButton();
}

uint32_t ObjectRefView::chosenId() {
  // A choice that only stands in for a stored id missing from the list is not the user's.
  ChoiceView* shown = readOnly ? nullptr : static_cast<ChoiceView*>(inner.get());
  // With 7 stored but absent from the list, the choice may display entry 3 and be stale: the
  // result is still 7, list->find(7) gives null and "Edit" stays disabled.
  if (!choice || (shown && shown->isStale())) return copy;
  return choice->currentValue();
}

void ObjectRefView::updateEditButton() { buttons.setEnabled(EDIT_ITEM, list && list->find(chosenId()) != nullptr); }

void ObjectRefView::onChoice(IEvent*) { updateEditButton(); }

void ObjectRefView::onEdit() {
  // The chosen id is read, not saved: saving would mark the caption unchanged while the
  // bound value still differs from the choice.
  uint32_t id = chosenId();
  // Looked up again because the list may have changed since the button was last updated.
  if (!list || !list->find(id)) return;
  openObjectWindow(session, list, id, buttons.pane.get(), LOG_PREFIX);
}

void ObjectRefView::onEditList() {
  if (list) openPanelWindow(session, (uint32_t)list->getId(), LOG_PREFIX);
}
