/*
 * Binds a drop-down list, a set of radio buttons and a "Not" toggle to values held by pointer.
 * createWidget has to run before load and save have a widget to work on; it also takes the caption
 * and registers a view id there. load copies the value into the widget and save copies it back.
 * Whether a view is changed is kept in the caption under that id, not in the view. User events
 * pass through onSelect or onClick, which mark the caption and fire the Dependee, while a loading
 * flag in ChoiceView and NotView keeps their own loads from counting as edits.
 */
#include "gui/choiceviews.h"
#include "base/diag.h"
#include "base/member_listener.h"
#include "gui/captionedpane.h"
#include "gui/formlayout.h"
#include "gui/layout.h"
#include "gui/resource.h"
#include "gui/window_event_registry.h"
#include "model/choice_convertors.h"

namespace {

string captionText(const string& name) {
  string text(name);
  text.append(":");
  return text;
}

}  // namespace

// --- ChoiceView

ChoiceView::ChoiceView(const string& n, uint32_t* v, IEnum* c, bool s)
    : name(n), value(v), choices(c), sorted(s), viewId(0), events(new Dependee), stale(false), enableCount(0),
      loading(false) {
  if (choices) {
    names = newSelectionConvertor(choices);
    // Subscribed before the combo box exists, so this view may hear of a new item before the box
    // has a row for it; onChoicesChanged therefore defers its reload.
    choicesSubscription = choices->subscribe(EnumCallback(this, &ChoiceView::onChoicesChanged));
  }
}

ChoiceView::~ChoiceView() {}

// The cast comes before the conversion to void*: with two base classes the IChoiceView part can
// lie at another address than the object itself.
void* ChoiceView::queryInterface(int id) { return id == IID_EDIT_VIEW ? static_cast<IChoiceView*>(this) : nullptr; }

bool ChoiceView::isValid() { return !(caption && caption->isError(viewId)); }

IBase* ChoiceView::createLabel(IBase* parent) { return newViewLabel(parent, captionText(name)); }

IBase* ChoiceView::createWidget(IBase* parent, IBase* captionObject) {
  caption = getViewLabel(captionObject);
  ZELK_ASSERT(caption);
  viewId = caption->addView();
  combo = newComboBox(parent, choices, isEditable(), sorted, nullptr, -1, -1);
  if (!combo) return nullptr;
  combo->setSelectFirst(true);
  // Picking and typing share one handler, which reads the resulting id from the box and not from
  // the event.
  EventListener* listener = makeMemberListener(this, &ChoiceView::onSelect);
  selectSubscription = subscribe(combo->getSelectEvents(), listener);
  editSubscription = subscribe(combo->getEditEvents(), listener);
  // Calls of disable() made before the box existed were only counted; they take effect here.
  if (enableCount < 0) combo->enable(false);
  return combo.get();
}

void ChoiceView::setState(LabelState state) {
  if (caption) caption->setState(viewId, state);
}

uint32_t ChoiceView::namedId() {
  if (!combo || !names) return 0;
  string text = combo->getTrimmedText();
  if (!names->isValidString(text)) return 0;
  uint32_t id = 0;
  names->fromString(&id, text);
  return id;
}

uint32_t ChoiceView::currentId() {
  uint32_t id = 0;
  if (combo && combo->getSelected(&id)) return id;
  return namedId();
}

void ChoiceView::selectStored() {
  if (!combo) return;
  // find asks the enumeration, not the box: an item the box has no row for yet still goes to
  // select, which remembers it as pending.
  if (choices && choices->find(*value))
    combo->select(*value);
  else
    combo->selectFirstEntry();
}

// Example: the value is 7 while the list holds only 1 and 2, with 1 first. selectStored picks 1
// and currentId gives 1, so the view is stale and its caption shows a change, though *value is
// still 7. When 7 arrives, onChoicesChanged starts the timer that loads again.
void ChoiceView::load() {
  if (!combo || combo->isDroppedDown()) return;
  loading = true;
  selectStored();
  // Selecting from code makes the native box send no notification, so listeners in the registry
  // are told by hand. loading is still set, so onSelect ignores whatever this triggers.
  if (combo->getWindow()) getWindowEventRegistry()->fire(combo->getWindow(), WM_COMMAND, CBN_SELCHANGE, 0, 0);
  stale = *value != currentId();
  // A stale selection would change the value when saved.
  setState(stale ? LABEL_CHANGED : LABEL_UNCHANGED);
  loading = false;
  events->fire(nullptr);
}

void ChoiceView::save() {
  if (!combo) return;
  *value = currentId();
  stale = false;
  setState(LABEL_UNCHANGED);
}

void ChoiceView::refresh() {
  // Changed by the user: a changed state that is not only the stale selection.
  if (isChanged() && !stale) return;
  load();
}

bool ChoiceView::isChanged() { return caption ? caption->isChanged(viewId) : false; }

void ChoiceView::enable() {
  if (caption) caption->enable();
  // Calls nest, and a count below 0 means disabled. Two disable() calls lead to -1 and -2, so two
  // enable() calls are needed to reach 0, where the box is enabled and the event fires. The
  // caption gets every call, since it comes before this test.
  if (++enableCount != 0) return;
  if (combo) combo->enable(true);
  events->fire(nullptr);
}

void ChoiceView::disable() {
  if (caption) caption->disable();
  if (enableCount-- != 0) return;
  if (combo) combo->enable(false);
  events->fire(nullptr);
}

void ChoiceView::onSelect(IEvent*) {
  if (loading) return;
  // While the stored item has not arrived, the combo box selects a fallback item of its
  // own as items come in; only a pick of the user (the box has the focus) ends the wait.
  if (stale && combo && combo->getWindow() && !combo->getWindow()->hasFocus()) return;
  // The first change is compared with the stored value, so picking the same item again marks
  // nothing. Once marked, the view stays changed even if the user returns to the old item.
  if (!isChanged()) {
    if (currentId() == *value) return;
    setState(LABEL_CHANGED);
  }
  // From here on the selection is the user's, so refresh() and late arrivals leave it alone.
  stale = false;
  events->fire(nullptr);
}

void ChoiceView::onChoicesChanged(uint32_t, void*) {
  if (!stale || !choices || !choices->find(*value) || pendingReload) return;
  // One timer serves a whole burst of arrivals, and its callback runs after this notification,
  // when the box has had the chance to insert its row.
  pendingReload = new Timer(0, Timer::Callback(this, &ChoiceView::reloadIfStale));
}

void ChoiceView::reloadIfStale() {
  // Cleared first so that a later arrival can start a new timer. stale is tested again because the
  // user may have picked an item in the meantime.
  pendingReload = nullptr;
  if (stale) load();
}

// --- RadioView

RadioView::RadioView(const string& n, uint32_t* v, IEnum* c, uint32_t row)
    : name(n), value(v), choices(c), rowLayout(row), viewId(0), events(new Dependee) {}

RadioView::~RadioView() {}

void* RadioView::queryInterface(int id) { return id == IID_EDIT_VIEW ? static_cast<IChoiceView*>(this) : nullptr; }

IBase* RadioView::createLabel(IBase* parent) { return newPlainTextView(parent, captionText(name), false); }

IBase* RadioView::createWidget(IBase* parent, IBase* captionObject) {
  caption = getViewLabel(captionObject);
  ZELK_ASSERT(caption);
  viewId = caption->addView();
  // A counter pane as caption: the buttons are the content of its section.
  CounterPane* counter = queryAs<CounterPane>(captionObject, IID_SECTION_HEADER);
  IBase* home = counter ? static_cast<IBase*>(counter->getContent()) : parent;
  // The container's window keeps it alive.
  IBase* container = nullptr;
  if (rowLayout)
    container = newFlowPane(home, 10, true);
  else if (GridPane* grid = newGridPane(home, 6, 6, false)) {
    grid->setColumns(1);
    container = grid;
  }
  if (!container) return nullptr;
  bool first = true;
  for (BaseObject* item = choices ? choices->next(nullptr) : nullptr; item; item = choices->next(item)) {
    string text = choices->itemName(item);
    if (text.empty()) text = "(unknown)";
    Button b;
    b.id = item->getId();
    b.button = newRadioButton(container, text, first);
    first = false;
    // Stores live buttons only, since load and currentId use them without a null test.
    if (!b.button) continue;
    b.subscription = subscribe(b.button->getClickEvents(), makeMemberListener(this, &RadioView::onClick));
    buttons.push_back(b);
  }
  if (counter) {
    counter->getContent()->addWideRow(container, nullptr);
    counter->setMargins(Rect(12, 4, 11, 5));
    return nullptr;
  }
  return container;
}

void RadioView::setState(LabelState state) {
  if (caption) caption->setState(viewId, state);
}

void RadioView::load() {
  for (Button& b : buttons) b.button->setChecked(b.id == *value);
  // Set after the buttons, so the view ends unchanged even if checking them raised a click.
  setState(LABEL_UNCHANGED);
}

void RadioView::save() {
  *value = currentId();
  setState(LABEL_UNCHANGED);
}

bool RadioView::isChanged() { return caption ? caption->isChanged(viewId) : false; }

uint32_t RadioView::currentId() {
  for (Button& b : buttons)
    if (b.button->isChecked()) return b.id;
  return 0xFFFFFFFFu;
}

void RadioView::onClick(IEvent*) {
  setState(LABEL_CHANGED);
  events->fire(nullptr);
}

// --- NotView

NotView::NotView(bool* v, View* i, const string& t)
    : value(v), viewId(0), inner(i), text(t), events(new Dependee), enableCount(0), loading(false) {}

NotView::~NotView() {}

void* NotView::queryInterface(int id) { return id == IID_CHECK_VIEW ? static_cast<ICheckView*>(this) : nullptr; }

bool NotView::isValid() { return inner ? inner->isValid() : true; }

void NotView::getError(string& title, string& message, bool focus) {
  if (inner) inner->getError(title, message, focus);
}

IBase* NotView::createLabel(IBase* parent) { return inner ? inner->createLabel(parent) : nullptr; }

IBase* NotView::createWidget(IBase* parent, IBase* captionObject) {
  FlowPane* pane = newFlowPane(parent, 2, true);
  if (!pane) return nullptr;
  toggle = newCheckBox(pane, text);
  if (toggle) {
    // The "Not" mark, loaded once for the process by the resource cache.
    if (resourceImages) toggle->setCheckIcons(resourceImages->getIcon(313), resourceImages->getIcon(314));
    toggle->setToolTip(string("Not"));
    clickSubscription = subscribe(toggle->getEvents(), makeMemberListener(this, &NotView::onClick));
    if (enableCount < 0) toggle->enable(false);
  }
  if (inner) Ptr<IBase> widget(inner->createWidget(pane, captionObject));
  // This view adds an id of its own, so a change of the toggle is tracked apart from one of the
  // inner view. Without a caption object the toggle is asked for the label.
  caption = getViewLabel(captionObject ? captionObject : static_cast<IBase*>(static_cast<WidgetBase*>(toggle.get())));
  if (caption) viewId = caption->addView();
  return pane;
}

void NotView::setState(LabelState state) {
  if (caption) caption->setState(viewId, state);
}

void NotView::load() {
  loading = true;
  if (toggle) toggle->setChecked(*value);
  loading = false;
  if (inner) inner->load();
  setState(LABEL_UNCHANGED);
}

void NotView::save() {
  if (toggle) *value = toggle->isChecked();
  if (inner) inner->save();
  setState(LABEL_UNCHANGED);
}

bool NotView::isChanged() {
  if (caption && caption->isChanged(viewId)) return true;
  return inner ? inner->isChanged() : false;
}

void NotView::enable() {
  if (caption) caption->enable();
  // The inner view does its own counting, so it must get every call, including those that do not
  // switch this toggle.
  if (inner) inner->enable();
  if (++enableCount != 0) return;
  if (toggle) toggle->enable(true);
  events->fire(nullptr);
}

void NotView::disable() {
  if (caption) caption->disable();
  if (inner) inner->disable();
  if (enableCount-- != 0) return;
  if (toggle) toggle->enable(false);
  events->fire(nullptr);
}

// Until the toggle exists the bound value answers; afterwards the toggle does, and it may hold a
// click not yet saved.
bool NotView::isChecked() { return toggle ? toggle->isChecked() : (value && *value); }

void NotView::onClick(IEvent*) {
  if (loading) return;
  setState(LABEL_CHANGED);
  events->fire(nullptr);
}
