/*
 * Binds values in memory to controls and reports their state to a shared caption. A ControlView
 * makes its control in createWidget, registers there with the caption and gets an id, and from
 * then on load, save and the control's change event write its state under that id. The caption
 * picks its colour from the states of the registered views. A ViewPair forwards to two views under
 * one caption. Before createWidget has run, load and save do nothing.
 */
#include "gui/view.h"
#include "base/diag.h"
#include "base/member_listener.h"
#include "gui/layout.h"

// --- ViewLabel

ViewLabel::ViewLabel(ITextLabel* l) : label(l), enableCount(0) {}

ViewLabel::~ViewLabel() {}

void* ViewLabel::queryInterface(int id) {
  if (id == IID_VIEW_LABEL) return this;
  return label ? label->queryInterface(id) : nullptr;
}

// Calls nest. Two disables take the count from 0 to -2, and only the second enable, from -1 to 0,
// brings the colour back. An enable without a prior disable raises the count to 1, and the next
// disable then has no visible effect.
void ViewLabel::enable() {
  if (++enableCount == 0) recolour();
}

void ViewLabel::disable() {
  // The test reads the count before it is lowered, so the label is greyed only on the step from 0
  // to -1.
  if (enableCount-- == 0 && label) label->setTextColor(GetSysColor(COLOR_GRAYTEXT));
}

bool ViewLabel::isEnabled() { return enableCount >= 0; }

// The id is the index into states. Entries are not removed, so an id stays valid for the life of
// the label.
uint32_t ViewLabel::addView() {
  states.push_back(LABEL_UNCHANGED);
  return states.size() - 1;
}

void ViewLabel::setState(uint32_t id, LabelState state) {
  ZELK_ASSERT(id < states.size());
  if (states[id] == state) return;
  states[id] = state;
  // While disabled the new state is only recorded and the label stays grey; enable applies the
  // colour later.
  if (isEnabled()) recolour();
}

bool ViewLabel::isChanged(uint32_t id) {
  ZELK_ASSERT(id < states.size());
  return states[id] == LABEL_CHANGED || states[id] == LABEL_CHANGED_INVALID;
}

bool ViewLabel::isError(uint32_t id) {
  ZELK_ASSERT(id < states.size());
  return states[id] == LABEL_CHANGED_INVALID || states[id] == LABEL_INVALID;
}

COLORREF ViewLabel::stateColour() const {
  bool error = false, changed = false;
  for (uint32_t i = 0; i < states.size(); ++i) {
    if (states[i] == LABEL_CHANGED_INVALID || states[i] == LABEL_INVALID)
      error = true;
    else if (states[i] == LABEL_CHANGED)
      changed = true;
  }
  // An error outranks a change: with one view changed and another invalid the caption is red.
  if (error) return LABEL_ERROR_COLOUR;
  if (changed) return LABEL_CHANGED_COLOUR;
  return GetSysColor(COLOR_WINDOWTEXT);
}

void ViewLabel::recolour() {
  if (label) label->setTextColor(stateColour());
}

ViewLabel* getViewLabel(IBase* object) {
  if (!object) return nullptr;
  // An existing ViewLabel is reused, so several views can register with the same caption.
  if (ViewLabel* own = queryAs<ViewLabel>(object, IID_VIEW_LABEL)) return own;
  if (ITextLabel* text = queryAs<ITextLabel>(object, IID_CAPTION_SOURCE)) return new ViewLabel(text);
  return nullptr;
}

ViewLabel* newViewLabel(IBase* parent, const string& text) {
  Ptr<TextView> view(newPlainTextView(parent, text, false));
  // The new ViewLabel takes its own reference, which keeps the text view after the local Ptr is
  // gone.
  return new ViewLabel(view.get());
}

// --- ControlView

ControlView::ControlView(const string& n, void* v) : name(n), value(v), viewId(0), enableCount(0) {}

ControlView::~ControlView() {}

bool ControlView::isValid() { return control ? control->isValid() : true; }

void ControlView::getError(string& title, string& message, bool) {
  title = name;
  message = control ? control->getText() : string();
}

IBase* ControlView::createLabel(IBase* parent) {
  string text(name);
  text.append(":");
  return newViewLabel(parent, text);
}

IBase* ControlView::createWidget(IBase* parent, IBase* captionObject) {
  Ptr<ViewLabel> label(getViewLabel(captionObject));
  // The caption object must yield a ViewLabel; a null caption fails here.
  ZELK_ASSERT(label);
  caption = label;
  viewId = caption->addView();
  control = createControl(parent);
  if (!control) return nullptr;
  changeSubscription = subscribe(control->getDependee(), makeMemberListener(this, &ControlView::onControlChanged));
  // The control may have been made while the view was already disabled.
  if (enableCount < 0) control->setEnabled(false);
  return control.get();
}

void ControlView::setState(LabelState state) {
  if (caption) caption->setState(viewId, state);
}

void ControlView::load() {
  if (!control) return;
  control->setValue(value);
  // Set after setValue, so a change event raised while the value is put in does not leave the
  // caption marked as changed.
  setState(control->isValid() ? LABEL_UNCHANGED : LABEL_INVALID);
}

void ControlView::save() {
  if (!control) return;
  // Writes to the bound value without checking validity, so the caller has to ask isValid first.
  control->getValue(value);
  setState(LABEL_UNCHANGED);
}

bool ControlView::isChanged() { return caption ? caption->isChanged(viewId) : false; }

void ControlView::enable() {
  // The caption keeps a count of its own. When a ViewPair is disabled both views lower the shared
  // caption, from 0 to -2, and enabling both brings it back to 0.
  if (caption) caption->enable();
  if (++enableCount == 0 && control) control->setEnabled(true);
}

void ControlView::disable() {
  if (caption) caption->disable();
  if (enableCount-- == 0 && control) control->setEnabled(false);
}

bool ControlView::isEnabled() { return enableCount >= 0; }

void ControlView::onControlChanged(IEvent*) {
  // Changes that arrive while the view is disabled are not marked as edits of the user.
  if (!isEnabled() || !control) return;
  setState(control->isValid() ? LABEL_CHANGED : LABEL_CHANGED_INVALID);
}

// --- ViewPair

ViewPair::ViewPair(View* a, View* b, const string& sep, bool f) : first(a), second(b), separator(sep), flow(f) {}

ViewPair::~ViewPair() {}

bool ViewPair::isValid() { return first->isValid() && second->isValid(); }

// Meant to be called when the pair is invalid: if the first view is valid, the second is asked
// without a test.
void ViewPair::getError(string& title, string& message, bool focus) {
  if (!first->isValid())
    first->getError(title, message, focus);
  else
    second->getError(title, message, focus);
}

// The row has a single caption, so the second view's createLabel is not used.
IBase* ViewPair::createLabel(IBase* parent) { return first->createLabel(parent); }

IBase* ViewPair::createWidget(IBase* parent, IBase* caption) {
  // The container's window keeps the container alive; children join it in the order of
  // creation: left, middle, right.
  IBase* container = flow ? static_cast<IBase*>(newFlowPane(parent, 2, true)) : newSidePane(parent, 2);
  Ptr<IBase> a(first->createWidget(container, caption));
  Ptr<TextView> middle(newPlainTextView(container, separator, false));
  Ptr<IBase> b(second->createWidget(container, caption));
  return container;
}

void ViewPair::load() {
  first->load();
  second->load();
}

void ViewPair::save() {
  first->save();
  second->save();
}

bool ViewPair::isChanged() { return first->isChanged() || second->isChanged(); }

void ViewPair::enable() {
  first->enable();
  second->enable();
}

void ViewPair::disable() {
  first->disable();
  second->disable();
}

// One disabled half makes the whole pair count as disabled.
bool ViewPair::isEnabled() { return first->isEnabled() && second->isEnabled(); }

ViewPair* newViewPair(View* first, View* second, const string& separator) {
  return new ViewPair(first, second, separator, false);
}

ViewPair* newFlowViewPair(View* first, View* second, const string& separator) {
  return new ViewPair(first, second, separator, true);
}
