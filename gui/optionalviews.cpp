/*
 * Wraps other views in form rows and keeps one caption beside whichever row is in use. OptView
 * builds an on row and an off row once, and setOn shows one of them. MultiView keeps a list of
 * rows, each with its own cell and element view: load copies the list into the cells, and save
 * writes the views to the cells and the cells to the list. Both report their state to a shared
 * caption under an id of their own and count enable and disable calls. createWidget has to run
 * first, since setOn and insertElement do nothing without its rows.
 */
#include "gui/optionalviews.h"
#include "base/diag.h"
#include "base/member_listener.h"
#include "gui/formlayout.h"
#include "gui/layout.h"
#include "gui/resource.h"
#include "gui/textview.h"

namespace {

string captionText(const string& name) {
  string text(name);
  text.append(":");
  return text;
}

// Null while there is no resourceImages, so a missing image store costs the pictures only.
Icon* picture(uint32_t id) { return resourceImages ? resourceImages->getIcon(id) : nullptr; }

// The form's rows changed: the top-level window takes its new preferred size and the
// layout places its rows again.
void relayoutForm(FormLayout* layout) {
  IWindow* w = layout ? layout->getWindow() : nullptr;
  if (!w) return;
  w->fitToPreferredSize();
  w->layout();
}

// Toggle segments: 15 x 20 pixels each.
const int32_t SEGMENT_WIDTH = 15, SEGMENT_HEIGHT = 20;

}  // namespace

// --- OptView

OptView::OptView(bool* p, const string& n, View* i, const string& t)
    : present(p), name(n), inner(i), trailing(t), viewId(0), enableCount(0), shownOn(true) {}

OptView::~OptView() {}

// While the value is off, the hidden inner widget's content cannot make the form invalid.
bool OptView::isValid() { return shownOn ? inner->isValid() : true; }

void OptView::getError(string& title, string& message, bool focus) { inner->getError(title, message, focus); }

// A name such as "Limit" becomes the caption "Limit:"; without a name the inner view supplies the
// caption.
IBase* OptView::createLabel(IBase* parent) {
  if (name.length()) return newViewLabel(parent, captionText(name));
  return inner->createLabel(parent);
}

// Both rows are made here, so that setOn later only has to show one and hide the other. The inner
// view is given the same caption object, and viewId tells this view's state in it apart.
IBase* OptView::createWidget(IBase* parent, IBase* captionObject) {
  caption = getViewLabel(captionObject);
  if (caption) viewId = caption->addView();
  FormLayout* pane = queryAs<FormLayout>(parent, IID_FORM_PANE);
  ZELK_ASSERT(pane);
  layout = pane;
  // The off row stands directly above the row the form adds for the on row.
  Ptr<FlowPane> off(newFlowPane(parent, 1, true));
  Ptr<FlowPane> on(newFlowPane(parent, 1, true));
  if (!off || !on) return nullptr;
  offRow = off->getWindow();
  onRow = on->getWindow();
  layout->addRow(nullptr, off, nullptr, nullptr);
  Ptr<IBase> widget(inner->createWidget(on, captionObject));
  innerWindow = queryAs<IWindow>(widget.get(), IID_WINDOW);
  if (trailing.length()) {
    string text(" ");
    text.append(trailing);
    Ptr<TextView> after(newPlainTextView(on, text, false));
  }
  // The placeholder takes the inner widget's preferred size, so it fills the same space when the
  // rows are swapped. A click on it does the same as the turn-on toggle.
  if (innerWindow) {
    Size size = innerWindow->getPreferredSize(-1, -1);
    placeholder = newFramedButton(off, size, makeMemberListener(this, &OptView::onTurnOn));
  }
  turnOn = newSegmentBar(off, picture(OPT_TURN_ON), picture(OPT_TURN_ON_DISABLED), 1, SEGMENT_WIDTH, SEGMENT_HEIGHT);
  if (turnOn) turnOnSubscription = subscribe(turnOn->getSegmentEvents(0), makeMemberListener(this, &OptView::onTurnOn));
  offRow->show(false);
  turnOff = newSegmentBar(on, picture(OPT_TURN_OFF), picture(OPT_TURN_OFF_DISABLED), 1, SEGMENT_WIDTH, SEGMENT_HEIGHT);
  if (turnOff)
    turnOffSubscription = subscribe(turnOff->getSegmentEvents(0), makeMemberListener(this, &OptView::onTurnOff));
  // Calls of disable made before the toggles existed were only counted; the count is applied to
  // them here.
  if (enableCount < 0) {
    if (turnOn) turnOn->enable(false);
    if (turnOff) turnOff->enable(false);
  }
  shownOn = true;
  return on.get();
}

void OptView::setState(LabelState state) {
  if (caption) caption->setState(viewId, state);
}

void OptView::setOn(bool on) {
  if (!offRow || !onRow) return;
  shownOn = on;
  if (layout) {
    layout->setRowLabel(offRow, on ? nullptr : static_cast<IBase*>(caption.get()));
    layout->setRowLabel(onRow, on ? static_cast<IBase*>(caption.get()) : nullptr);
  }
  offRow->show(!on);
  onRow->show(on);
  // An edit made before switching off is still there after switching on again: the inner view is
  // reloaded only if it reports no change.
  if (on && !inner->isChanged()) inner->load();
  relayoutForm(layout);
}

// A change of state goes through setOn, which does its own loading of the inner view; a direct
// load is needed only when the value stays on. An absent value leaves the inner view unloaded.
void OptView::load() {
  if (*present != shownOn)
    setOn(*present);
  else if (shownOn)
    inner->load();
  setState(LABEL_UNCHANGED);
}

void OptView::save() {
  *present = shownOn;
  // Switching off records only the flag; the inner value stays stored as it was.
  if (shownOn) inner->save();
  setState(LABEL_UNCHANGED);
}

bool OptView::isChanged() {
  if (caption && caption->isChanged(viewId)) return true;
  return inner->isChanged();
}

// Calls are counted, and the toggles change only where the count crosses between 0 and -1. Two
// disables (0, -1, -2) therefore need two enables (-1, 0) before the toggles work again. The
// caption and the inner view receive every call and have to do their own counting.
void OptView::enable() {
  if (caption) caption->enable();
  inner->enable();
  if (++enableCount != 0) return;
  if (turnOn) turnOn->enable(true);
  if (turnOff) turnOff->enable(true);
}

void OptView::disable() {
  if (caption) caption->disable();
  inner->disable();
  if (enableCount-- != 0) return;
  if (turnOn) turnOn->enable(false);
  if (turnOff) turnOff->enable(false);
}

void OptView::onTurnOn(IEvent*) {
  // The placeholder leads here too, and disable switches off only the toggles, so the count is
  // tested again.
  if (!isEnabled()) return;
  setOn(true);
  setState(LABEL_CHANGED);
  if (innerWindow) innerWindow->setFocus();
}

void OptView::onTurnOff(IEvent*) {
  setOn(false);
  setState(LABEL_CHANGED);
}

// --- MultiView

MultiView::MultiView(const string& n, void* l, IValueType* t, ElementViewFunction function, IBase* context,
                     int32_t min, uint32_t max)
    : name(n), list(l), type(t), factory(new ViewFactory(function, context)), minimum(min), maximum(max), viewId(0),
      barPicture(MULTI_BOTH_ACTIVE), removeActive(true), addActive(true), enableCount(0), loading(false) {}

// Rows hold their cells as plain pointers, which a Row does not free. Cells are released here, in
// removeElement and when insertElement fails to make its row.
MultiView::~MultiView() {
  for (Row& r : rows) type->freeCell(r.cell);
  rows.clear();
}

IBase* MultiView::createLabel(IBase* parent) { return newViewLabel(parent, captionText(name)); }

IBase* MultiView::createWidget(IBase* parent, IBase* captionObject) {
  caption = getViewLabel(captionObject);
  if (caption) viewId = caption->addView();
  FormLayout* pane = queryAs<FormLayout>(parent, IID_FORM_PANE);
  ZELK_ASSERT(pane);
  layout = pane;
  Ptr<FlowPane> empty(newFlowPane(parent, 1, true));
  if (!empty) return nullptr;
  emptyRow = empty->getWindow();
  Ptr<TextView> blank(new TextView(empty, string(), 0, 4));
  if (maximum) {
    emptyBar = newSegmentBar(empty, picture(MULTI_ADD_ONLY), picture(MULTI_NONE_ACTIVE), 2, SEGMENT_WIDTH,
                             2 * SEGMENT_HEIGHT);
    if (emptyBar) {
      // The empty row has nothing to remove, so its first segment stays inactive and only the add
      // segment is subscribed.
      emptyBar->setSegmentEnabled(0, false);
      emptySubscription = subscribe(emptyBar->getSegmentEvents(1), makeMemberListener(this, &MultiView::onAdd));
      if (enableCount < 0) emptyBar->enable(false);
    }
  }
  return empty.get();
}

void MultiView::setState(LabelState state) {
  if (caption) caption->setState(viewId, state);
}

// load changes many rows in turn; while it runs the form is not laid out, and load does it once at
// the end.
void MultiView::relayout() {
  if (!loading) relayoutForm(layout);
}

// Sets the bars of all rows alike, as the limits concern the list and not a single row. The values
// are also kept so that a row added later can take them over.
void MultiView::setBars(uint32_t id, bool removeOn, bool addOn) {
  barPicture = id;
  removeActive = removeOn;
  addActive = addOn;
  for (Row& r : rows) {
    if (!r.bar) continue;
    r.bar->setPicture(picture(id));
    r.bar->setSegmentEnabled(0, removeOn);
    r.bar->setSegmentEnabled(1, addOn);
  }
}

// The index may equal the row count, which appends; a larger one is ignored. The new row is placed
// below its predecessor, which for index 0 is the empty row, hidden or not.
void MultiView::insertElement(uint32_t index) {
  if (!layout || !emptyRow || index > rows.size()) return;
  IWindow* before = index == 0 ? emptyRow.get() : rows[index - 1].row.get();
  Row record;
  record.cell = type->newCell();
  // Rows made by load show the stored elements; a row the user adds starts from a fresh
  // cell even when the stored list is longer than the rows now shown.
  if (loading && type->count(list) > index) type->get(list, index, record.cell);
  Ptr<FlowPane> row(newFlowPane(layout, 1, true));
  if (!row) {
    type->freeCell(record.cell);
    return;
  }
  record.row = row->getWindow();
  layout->addRow(nullptr, row, nullptr, before);
  record.view = factory->make(name, record.cell);
  if (record.view) {
    // The element view gets the list's caption, so an error in one row shows on the caption of the
    // whole list.
    Ptr<IBase> widget(record.view->createWidget(row, caption.get()));
    if (enableCount < 0) record.view->disable();
    record.view->load();
  }
  if (maximum) {
    record.bar = newSegmentBar(row, picture(MULTI_BOTH_ACTIVE), picture(MULTI_NONE_ACTIVE), 2, SEGMENT_WIDTH,
                               2 * SEGMENT_HEIGHT);
    if (record.bar) {
      record.removeSubscription =
          subscribe(record.bar->getSegmentEvents(0), makeMemberListener(this, &MultiView::onRemove));
      record.addSubscription = subscribe(record.bar->getSegmentEvents(1), makeMemberListener(this, &MultiView::onAdd));
      if (enableCount < 0) record.bar->enable(false);
    }
  }
  rows.insert(rows.begin() + index, record);
  // The new row is already in rows, so its bar is set along with the others. With a minimum of 1
  // and a maximum of 3, the first row allows only adding, the second allows both, and the third
  // allows only removing.
  if (maximum) {
    int64_t count = rows.size();
    if (count == (int64_t)maximum) {
      if ((int64_t)maximum == minimum)
        setBars(MULTI_NONE_ACTIVE, false, false);
      else
        setBars(MULTI_REMOVE_ONLY, true, false);
    } else if (count - 1 == minimum) {
      setBars(MULTI_BOTH_ACTIVE, true, true);
    } else if (minimum >= count) {
      setBars(MULTI_ADD_ONLY, false, true);
    } else {
      // The new bar joins the others' state.
      setBars(barPicture, removeActive, addActive);
    }
  }
  // The caption stands beside the first element, or beside the empty row when there is none. A new
  // first row takes it from the row that had it until now.
  if (index == 0) {
    layout->setRowLabel(rows[0].row, caption.get());
    if (rows.size() == 1) {
      layout->setRowLabel(emptyRow, nullptr);
      emptyRow->show(false);
    } else {
      layout->setRowLabel(rows[1].row, nullptr);
    }
  }
  relayout();
}

void MultiView::removeElement(uint32_t index) {
  if (index >= rows.size() || !layout) return;
  // The caption has to move before the first row goes: to the second row, or to the empty row,
  // which is shown again.
  if (index == 0) {
    if (rows.size() == 1) {
      emptyRow->show(true);
      layout->setRowLabel(emptyRow, caption.get());
    } else {
      layout->setRowLabel(rows[1].row, caption.get());
    }
  }
  // The copy keeps the window, view and bar referenced after the entry has left the list.
  Row record = rows[index];
  rows.erase(rows.begin() + index);
  if (record.view) {
    // The view saves while its cell still exists. A view that resets its caption state in save, as
    // the two here do, thereby leaves no mark of a removed row on the shared caption.
    record.view->save();
    // A row that goes while the view is disabled gives back its share of the caption's
    // disabling.
    if (enableCount < 0) record.view->enable();
  }
  type->freeCell(record.cell);
  record.addSubscription = nullptr;
  record.removeSubscription = nullptr;
  if (record.row) record.row->destroy();
  if (maximum) {
    int64_t count = rows.size();
    if (count + 1 == (int64_t)maximum)
      setBars(MULTI_BOTH_ACTIVE, true, true);
    else if (count == minimum)
      setBars(MULTI_ADD_ONLY, false, true);
  }
  relayout();
}

// Finds the row whose bar sent the event, or -1 for the bar of the empty row. Both sides are
// compared as IBase pointers, with the bar converted through WidgetBase.
int32_t MultiView::rowOfBar(IEvent* event) {
  IBase* source = static_cast<ObjectEvent<IBase>*>(event)->object.get();
  for (uint32_t i = 0; i < rows.size(); ++i)
    if (static_cast<IBase*>(static_cast<WidgetBase*>(rows[i].bar.get())) == source) return (int32_t)i;
  return -1;
}

// Adding or removing always counts as a change; the caption also turns invalid if the count is out
// of bounds. A minimum of -1 and a maximum of 0 never fail the test.
void MultiView::afterUserStep() {
  int64_t count = rows.size();
  bool ok = minimum <= count && (!maximum || count <= (int64_t)maximum);
  setState(ok ? LABEL_CHANGED : LABEL_CHANGED_INVALID);
}

void MultiView::onAdd(IEvent* event) {
  // The empty row's bar adds the first row; a row's bar adds one after it.
  insertElement((uint32_t)(rowOfBar(event) + 1));
  afterUserStep();
}

void MultiView::onRemove(IEvent* event) {
  int32_t row = rowOfBar(event);
  if (row < 0) return;
  removeElement((uint32_t)row);
  afterUserStep();
}

// Existing rows are reused with new cell contents, then rows are removed from the end or added
// there until the count fits. The flag makes insertElement read the stored elements and holds back
// the layout.
void MultiView::load() {
  loading = true;
  uint32_t n = type->count(list);
  uint32_t before = rows.size();
  for (uint32_t i = 0; i < n && i < rows.size(); ++i) {
    type->get(list, i, rows[i].cell);
    if (rows[i].view) rows[i].view->load();
  }
  while (rows.size() > n) removeElement(rows.size() - 1);
  // A list longer than the maximum shows one row more than the maximum: red, not cut.
  while (rows.size() < n && (!maximum || rows.size() <= maximum)) {
    uint32_t count = rows.size();
    insertElement(count);
    // insertElement adds nothing before createWidget has run, or when a row cannot be made;
    // without this exit the loop would not end.
    if (rows.size() == count) break;
  }
  loading = false;
  if (rows.size() != before) relayout();
  // Judged by the stored count, not by the rows, since the rows stop at one above the maximum.
  bool ok = ((int64_t)n >= minimum) && (!maximum || n <= maximum);
  setState(ok ? LABEL_UNCHANGED : LABEL_INVALID);
}

// The views edit cells and not the list, so each view must save into its cell before that cell is
// appended.
void MultiView::save() {
  type->clear(list);
  for (Row& r : rows) {
    if (r.view) r.view->save();
    type->append(list, r.cell);
  }
  setState(LABEL_UNCHANGED);
}

bool MultiView::isValid() {
  // The caption's error state covers a wrong number of elements; the loop then asks the elements,
  // passing over disabled ones.
  if (caption && caption->isError(viewId)) return false;
  for (Row& r : rows)
    if (r.view && r.view->isEnabled() && !r.view->isValid()) return false;
  return true;
}

bool MultiView::isChanged() {
  if (caption && caption->isChanged(viewId)) return true;
  for (Row& r : rows)
    if (r.view && r.view->isChanged()) return true;
  return false;
}

// The count is checked before the elements, so with a minimum of 2 a single bad row reports "Too
// few elements" first.
void MultiView::getError(string& title, string& message, bool focus) {
  title = "Error in ";
  title.append(name);
  int64_t count = rows.size();
  if (count < minimum) {
    message = "Too few elements";
    return;
  }
  if (maximum && count > (int64_t)maximum) {
    message = "Too many elements";
    return;
  }
  for (Row& r : rows)
    if (r.view && !r.view->isValid()) {
      r.view->getError(title, message, focus);
      return;
    }
  if (rows.size() && rows[0].view) rows[0].view->getError(title, message, focus);
}

// Counts like OptView::enable, but the bars are those of the empty row and of each element row.
void MultiView::enable() {
  if (caption) caption->enable();
  for (Row& r : rows)
    if (r.view) r.view->enable();
  if (++enableCount != 0) return;
  if (emptyBar) emptyBar->enable(true);
  for (Row& r : rows)
    if (r.bar) r.bar->enable(true);
}

void MultiView::disable() {
  if (caption) caption->disable();
  for (Row& r : rows)
    if (r.view) r.view->disable();
  if (enableCount-- != 0) return;
  if (emptyBar) emptyBar->enable(false);
  for (Row& r : rows)
    if (r.bar) r.bar->enable(false);
}
