/*
 * Builds forms out of views and moves values between the views and the data behind them. A Form
 * puts a view in two places, a row of the current layout and the list of a ViewGroup; load, apply,
 * refresh and isChanged walk the lists, not the windows. A FormSection is itself a view in such a
 * list and passes validating and saving on to the group of its current case. A FormGroup puts its
 * views into the form's own list and enables or disables them as it opens and closes. New views go
 * to the latest page, column or case, so that has to be created first.
 */
#include "gui/form.h"
#include "base/member_listener.h"
#include "gui/mainwindow.h"
#include "gui/messagebox.h"
#include "gui/resource.h"
#include "gui/smallcontrols.h"
#include "gui/textview.h"
#include "gui/textviews.h"

// --- ViewGroup

ViewGroup::ViewGroup(IBase* o) : owner(o) {}

ViewGroup::~ViewGroup() {}

void ViewGroup::add(View* view) {
  if (view) views.push_back(Ptr<View>(view));
}

void ViewGroup::addChecker(View* checker) {
  if (checker) checkers.push_back(Ptr<View>(checker));
}

bool ViewGroup::validate(string& title, string& text, bool focus) {
  // Everything is asked, so that every caption shows its state; the first culprit speaks.
  View* culprit = nullptr;
  for (uint32_t i = 0; i < views.size(); ++i) {
    View* v = views[i].get();
    // This is how the rows of a closed FormGroup stay out of validation: closing disables its
    // views.
    if (!v->isEnabled()) continue;
    // isValid stands first in the condition so that it still runs once a culprit is known.
    if (!v->isValid() && !culprit) culprit = v;
  }
  View* failedChecker = nullptr;
  for (uint32_t i = 0; i < checkers.size(); ++i)
    if (!checkers[i]->isValid() && !failedChecker) failedChecker = checkers[i].get();
  if (!culprit) culprit = failedChecker;
  if (!culprit) return true;
  // Only the culprit is asked for its error, so the focus request reaches a single view.
  culprit->getError(title, text, focus);
  return false;
}

bool ViewGroup::isChanged() {
  for (uint32_t i = 0; i < views.size(); ++i)
    if (views[i]->isChanged()) return true;
  return false;
}

// Views load in the order they were added, so a choice view added ahead of its FormSection is
// loaded before the section asks for its value.
void ViewGroup::loadAll() {
  for (uint32_t i = 0; i < views.size(); ++i) views[i]->load();
}

// Disabled views are saved too, unlike in validate, which skips them.
void ViewGroup::saveAll() {
  for (uint32_t i = 0; i < views.size(); ++i) views[i]->save();
}

void ViewGroup::refreshAll() {
  for (uint32_t i = 0; i < views.size(); ++i) views[i]->refresh();
}

void ViewGroup::onChange(uint32_t code, void*) {
  if (code != 2) refreshAll();
}

ViewGroup* newViewGroup(IBase* owner) { return new ViewGroup(owner); }

// --- rows

void addViewRow(FormLayout* layout, View* view, const string& text) {
  // Without a layout no label or widget is created; the callers have by then already put the view
  // in their list.
  if (!layout || !view) return;
  // The label has to exist first because createWidget takes it as its caption.
  Ptr<IBase> label(view->createLabel(layout));
  Ptr<IBase> widget(view->createWidget(layout, label));
  if (widget) {
    Ptr<TextView> extra;
    if (text.length()) extra = newPlainTextView(layout, text, false);
    if (label)
      layout->addRow(label, widget, extra.get(), nullptr);
    else
      layout->addWideRow(widget, nullptr);
  } else if (label) {
    // A FormSection arrives here: it returns its deck as the label and has no widget, so the deck
    // gets the full width.
    layout->addWideRow(label, nullptr);
  }
}

static void addSeparatorRow(FormLayout* layout) {
  if (!layout) return;
  Ptr<Separator> line(newSeparator(layout, false));
  layout->addWideRow(line, nullptr);
}

static FormLayout* newInnerLayout(IBase* parent, const Rect& margins) {
  FormLayout* layout = newFormLayout(parent);
  if (layout) layout->setMargins(margins);
  return layout;
}

// --- Form

Form::Form(IBase* parent, IBase* o, bool tabbed) : owner(o) {
  IWindow* paneWindow = nullptr;
  if (tabbed) {
    tabs = newTabbedPane(parent, false);
    if (tabs) paneWindow = tabs->getWindow();
  } else {
    layout = newInnerLayout(parent, Rect(6, 6, 5, 5));
    if (layout) paneWindow = layout->getWindow();
  }
  group = newViewGroup(owner);
  // All tab pages share this one group, so apply on a tabbed form validates and saves the pages
  // that are not showing as well.
  groups.push_back(group);
  if (paneWindow)
    destroySubscription = subscribe(paneWindow->getDestroyEvent(), makeMemberListener(this, &Form::onPaneDestroyed));
}

Form::~Form() {}

void Form::onPaneDestroyed(IEvent*) {
  // The views go with their windows: later loads and validations find none.
  groups.clear();
  // With group null, addView no longer lists new views, and with the list empty apply returns true
  // with nothing to save.
  group = nullptr;
}

void* Form::queryInterface(int id) {
  if (id == IID_FORM) return this;
  if (tabs) return tabs->queryInterface(id);
  return layout ? layout->queryInterface(id) : nullptr;
}

void Form::setMargins(const Rect& margins) {
  if (layout) layout->setMargins(margins);
}

void Form::addView(View* view) { addView(view, string()); }

void Form::addView(View* view, const string& text) {
  // Holds a view passed straight from new (count 0) until the call ends, even when there is no
  // group to take it.
  Ptr<View> keep(view);
  if (group) group->add(view);
  addViewRow(layout, view, text);
}

void Form::addTrackedView(View* view, EnableGroup* enableGroup, const string& text) {
  // Spans both calls: addView's own reference ends when it returns, and without a group the view
  // would be gone before addDependent.
  Ptr<View> keep(view);
  addView(view, text);
  if (enableGroup) enableGroup->addDependent(view);
}

EnableGroup* Form::newEnableGroup() {
  // The :: is needed; without it the method would call itself.
  EnableGroup* g = ::newEnableGroup();
  enableGroups.push_back(Ptr<EnableGroup>(g));
  return g;
}

void Form::addViewWithWidget(View* view, IBase* widget) {
  Ptr<View> keep(view);
  Ptr<IBase> keepWidget(widget);
  // createWidget is not called for this view: the given widget takes its place in the row.
  if (group) group->add(view);
  if (!layout) return;
  Ptr<IBase> label(view->createLabel(layout));
  layout->addRow(label, widget, nullptr, nullptr);
}

void Form::addSeparator() { addSeparatorRow(layout); }

void Form::addWideWidget(IBase* widget) {
  Ptr<IBase> keep(widget);
  if (layout) layout->addWideRow(widget, nullptr);
}

bool Form::isChanged() {
  for (uint32_t i = 0; i < groups.size(); ++i)
    if (groups[i]->isChanged()) return true;
  return false;
}

void Form::load() {
  for (uint32_t i = 0; i < groups.size(); ++i) groups[i]->loadAll();
}

void Form::refresh() {
  for (uint32_t i = 0; i < groups.size(); ++i) groups[i]->refreshAll();
}

bool Form::apply(bool quiet) {
  // Cleared first, so that getLastMessageBox speaks only of this call.
  lastMessageBox = nullptr;
  for (uint32_t i = 0; i < groups.size(); ++i) {
    string title, text;
    // The focus is requested even when quiet; quiet only suppresses the message box.
    if (groups[i]->validate(title, text, true)) continue;
    if (!quiet && text.length()) {
      lastMessageBox = showMessageBox(getMainWindow(), title, text, nullptr);
    }
    return false;
  }
  // Saving waits until every group has passed, so a refused apply leaves the edited data as it
  // was.
  save();
  return true;
}

void Form::save() {
  for (uint32_t i = 0; i < groups.size(); ++i) groups[i]->saveAll();
}

void Form::getErrorText(string& out) {
  out = string();
  for (uint32_t i = 0; i < groups.size(); ++i) {
    string title, text;
    // Asking without focus lets this be called while the user is typing. Each group gives one
    // text, that of its first culprit: "A" and "B" become "A, B".
    if (groups[i]->validate(title, text, false)) continue;
    if (out.length()) out.append(", ");
    out.append(text);
  }
}

FormLayout* Form::getLayout() { return layout.get(); }

TabbedPane* Form::getTabbedPane() { return tabs.get(); }

void Form::addTabPage(const string& title, int32_t columns) {
  if (!tabs) return;
  if (columns <= 1) {
    // Clearing the grid turns nextColumn into a no-op on a page of one layout.
    grid = nullptr;
    layout = newInnerLayout(tabs.get(), Rect(6, 6, 6, 6));
    if (layout) tabs->addTab(title.c_str(), layout);
    return;
  }
  grid = newGridPane(tabs.get(), 6, 6, false);
  if (!grid) return;
  grid->setColumns(columns);
  tabs->addTab(title.c_str(), grid);
  // The first column is made here, so a page of 3 columns takes two nextColumn calls; nothing
  // counts them.
  layout = newInnerLayout(grid.get(), Rect(6, 6, 6, 6));
}

void Form::nextColumn() {
  if (grid) layout = newInnerLayout(grid.get(), Rect(6, 6, 6, 6));
}

void Form::selectTab(int32_t index) {
  if (tabs) tabs->select(index);
}

FormSection* Form::addNewSection(FormSection* section) {
  // Adding the section calls its createLabel, which makes the deck. It has to happen before
  // addCase, since a case added without a deck gets no layout.
  addView(section, string());
  return section;
}

FormSection* Form::addSection(View* choiceView) { return addNewSection(new FormSection(owner, choiceView, nullptr)); }

FormSection* Form::addSection(uint32_t* value) { return addNewSection(new FormSection(owner, nullptr, value)); }

FormGroup* Form::addGroup(const string& text, bool* expanded) {
  if (!layout) return nullptr;
  // The FormGroup adds its header row to the layout itself, so it is only listed below and not
  // passed to addView. It keeps the expanded pointer, so the bool must live as long as the group
  // is loaded or saved.
  FormGroup* formGroup = new FormGroup(layout, group, text, expanded);
  // Listed before its own views, so on load the group opens or closes before the views in it load.
  if (group) group->add(formGroup);
  return formGroup;
}

Form* newForm(IBase* parent, IBase* owner, bool tabbed) { return new Form(parent, owner, tabbed); }

// --- FormSection

FormSection::FormSection(IBase* o, IBase* choice, uint32_t* v) : owner(o), choiceObject(choice), value(v) {
  IChoiceView* source = queryAs<IChoiceView>(choice, IID_EDIT_VIEW);
  if (source && source->getDependee())
    choiceSubscription =
        subscribe(source->getDependee(), makeMemberListener(this, &FormSection::onChoiceChanged));
}

FormSection::~FormSection() {}

uint32_t FormSection::currentValue() {
  // The choice view takes precedence over the variable; with neither, the key is 0.
  if (IChoiceView* source = queryAs<IChoiceView>(choiceObject, IID_EDIT_VIEW)) return source->currentValue();
  return value ? *value : 0;
}

void FormSection::onChoiceChanged(IEvent*) { selectCase((int32_t)currentValue()); }

bool FormSection::isValid() {
  string title, text;
  // Only the current page counts, and no page counts as valid. The texts are thrown away here;
  // getError validates again to fetch them and to pass on the focus request.
  return current ? current->group->validate(title, text, false) : true;
}

void FormSection::getError(string& title, string& message, bool focus) {
  if (current) current->group->validate(title, message, focus);
}

IBase* FormSection::createLabel(IBase* parent) {
  deck = newDeckPane(parent);
  return deck.get();
}

void FormSection::load() {
  // Every page is refreshed, not just the current one, because selectCase loads nothing when it
  // later brings a page up.
  for (uint32_t i = 0; i < cases.size(); ++i) cases[i]->group->refreshAll();
  selectCase((int32_t)currentValue());
}

void FormSection::save() {
  // Entries on the other pages are not written.
  if (current) current->group->saveAll();
}

bool FormSection::isChanged() { return current ? current->group->isChanged() : false; }

void FormSection::addCase(int32_t key) {
  Ptr<Case> c(new Case);
  c->key = key;
  c->group = newViewGroup(owner);
  // Layouts are made in the deck in the order the cases are stored, so an index into cases also
  // serves as the page number for select.
  if (deck) c->layout = newInnerLayout(deck.get(), Rect(0, 0, 0, 0));
  cases.push_back(c);
  if (cases.size() == 1) {
    current = c;
    if (deck) deck->select(0);
  }
}

FormSection::Case* FormSection::lastCase() { return cases.size() ? cases[cases.size() - 1].get() : nullptr; }

void FormSection::addView(View* view) { addView(view, string()); }

void FormSection::addView(View* view, const string& text) {
  Ptr<View> keep(view);
  Case* c = lastCase();
  // Before the first addCase there is no page to take the view, and it is let go on return.
  if (!c) return;
  c->group->add(view);
  addViewRow(c->layout, view, text);
}

void FormSection::addViewWithWidget(View* view, IBase* widget) {
  Ptr<View> keep(view);
  Ptr<IBase> keepWidget(widget);
  Case* c = lastCase();
  if (!c) return;
  c->group->add(view);
  if (!c->layout) return;
  Ptr<IBase> label(view->createLabel(c->layout));
  c->layout->addRow(label, widget, nullptr, nullptr);
}

void FormSection::addSeparator() {
  if (Case* c = lastCase()) addSeparatorRow(c->layout);
}

FormLayout* FormSection::getLayout() {
  Case* c = lastCase();
  return c ? c->layout.get() : nullptr;
}

FormSection* FormSection::addSection(View* choiceView) {
  FormSection* section = new FormSection(owner, choiceView, nullptr);
  addView(section, string());
  return section;
}

FormSection* FormSection::addSection(uint32_t* v) {
  FormSection* section = new FormSection(owner, nullptr, v);
  addView(section, string());
  return section;
}

void FormSection::selectCase(int32_t key) {
  // With keys 5, 7, 7 a search for 7 stops at index 1, and 9 leaves -1, which makes current null.
  int32_t index = -1;
  for (uint32_t i = 0; i < cases.size(); ++i)
    if (cases[i]->key == key) {
      index = (int32_t)i;
      break;
    }
  Case* found = index >= 0 ? cases[index].get() : nullptr;
  // Also covers a missing key when no case is current: both sides are null and the deck is left
  // alone.
  if (found == current.get()) return;
  current = found;
  if (deck) deck->select(index);
}

bool FormSection::currentKey(int32_t* key) const {
  // *key is left unwritten in this case.
  if (!current) return false;
  *key = current->key;
  return true;
}

// --- WidgetView, CaptionView

WidgetView::WidgetView(const string& n, IBase* w) : name(n), widget(w), enableCount(1) {}

WidgetView::~WidgetView() {}

IBase* WidgetView::createLabel(IBase* parent) {
  string text(name);
  text.append(":");
  label = newViewLabel(parent, text);
  return label.get();
}

void WidgetView::load() {
  if (IWindow* w = queryAs<IWindow>(widget, IID_WINDOW)) w->invalidate(true);
}

CaptionView::CaptionView(const string& t) : WidgetView(string(), nullptr), text(t) {}

IBase* CaptionView::createLabel(IBase* parent) {
  // An empty label rather than null makes addViewRow build a row of label and widget, which puts
  // the banner in the widget column instead of across the full width.
  label = newViewLabel(parent, string());
  return label.get();
}

// Unlike its base class this view makes its own widget, so it is added with addView.
IBase* CaptionView::createWidget(IBase* parent, IBase*) {
  widget = newBannerText(parent, text);
  return widget.get();
}

WidgetView* newWidgetView(const string& name, IBase* widget) { return new WidgetView(name, widget); }

CaptionView* newCaptionView(const string& text) { return new CaptionView(text); }

// --- FormGroup

namespace {

const uint32_t CLOSED_PICTURE = 318, OPEN_PICTURE = 319;

// The two triangles, loaded once and kept for the life of the process.
Icon* groupPicture(uint32_t id) {
  static Icon* closed = nullptr;
  static Icon* open = nullptr;
  Icon*& slot = id == CLOSED_PICTURE ? closed : open;
  if (!slot) {
    slot = loadIconFromBitmap(getModuleInstance(), id);
    // This reference belongs to the static slot and is never released. After a failed load the
    // slot stays null and the next call tries again.
    if (slot) slot->addRef();
  }
  return slot;
}

void refitTopLevel(IBase* object) {
  if (IWindow* top = getParentWindow(object)) top->fitToPreferredSize();
}

}  // namespace

FormGroup::FormGroup(FormLayout* parent, ViewGroup* vg, const string& text, bool* expanded)
    : viewGroup(vg), parentLayout(parent), expandedFlag(expanded), toggled(false) {
  header = newCaptionBar(parentLayout.get(), text);
  // Without a header there is no content either: isOpen stays false and openOrClose does nothing.
  if (!header) return;
  header->setIcon(groupPicture(CLOSED_PICTURE));
  headerSubscription = subscribe(header->getEvents(), makeMemberListener(this, &FormGroup::onHeaderClick));
  content = newInnerLayout(header.get(), Rect(3, 2, 0, 0));
  // Hidden from the start, because the window's visible style is the group's open state.
  if (content && content->getWindow()) content->getWindow()->show(false);
  parentLayout->addWideRow(header, nullptr);
}

FormGroup::~FormGroup() {}

void FormGroup::addView(View* view, const string& text) {
  Ptr<View> keep(view);
  if (!view) return;
  // Two lists on purpose: the form's group loads, validates and saves the view, while views is
  // what openOrClose enables and disables.
  if (viewGroup) viewGroup->add(view);
  views.push_back(keep);
  addViewRow(content, view, text);
  // The views of a closed group are disabled (a new group is closed).
  if (!isOpen()) view->disable();
}

void FormGroup::addSeparator() { addSeparatorRow(content); }

// The state is read from the content window instead of being kept in a second field that could
// disagree with it.
bool FormGroup::isOpen() { return content && content->getWindow() && content->getWindow()->hasVisibleStyle(); }

// Flips the state without touching toggled, so that load can use it without the form counting as
// changed.
void FormGroup::openOrClose() {
  if (!content || !content->getWindow()) return;
  if (!isOpen()) {
    for (uint32_t i = 0; i < views.size(); ++i) views[i]->enable();
    if (header) header->setIcon(groupPicture(OPEN_PICTURE));
    content->getWindow()->show(true);
  } else {
    for (uint32_t i = 0; i < views.size(); ++i) views[i]->disable();
    if (header) header->setIcon(groupPicture(CLOSED_PICTURE));
    content->getWindow()->show(false);
  }
}

void FormGroup::toggle() {
  // Set, not flipped: two clicks that end in the starting state still count as a change until the
  // next load or save.
  toggled = true;
  openOrClose();
  refitTopLevel(header.get());
}

void FormGroup::onHeaderClick(IEvent*) { toggle(); }

void FormGroup::load() {
  // Without a flag every load closes the group. As refresh also comes here, it takes back a click
  // that has not been saved.
  bool wanted = expandedFlag ? *expandedFlag : false;
  if (wanted != isOpen()) {
    openOrClose();
    // The rows under the header appear or vanish, so the top-level window is fitted to the new
    // size, but only when the state really changed.
    refitTopLevel(header.get());
  }
  toggled = false;
}

void FormGroup::save() {
  toggled = false;
  if (expandedFlag) *expandedFlag = isOpen();
}
