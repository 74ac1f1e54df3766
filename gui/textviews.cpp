/*
 * Connects stored values to window controls. The controls come into being in createWidget, or in
 * createLabel for the text block, so load and save do nothing before that. load writes the value
 * into the control, events of the control then mark the view changed or invalid, and save reads
 * the control back into the value. A loading or busy flag is up while the program itself writes to
 * a control, so that this does not count as a change by the user. Calls of enable and disable are
 * counted in the editable views, which are enabled while the count is zero or more.
 */
#include "gui/textviews.h"
#include "base/diag.h"
#include "base/member_listener.h"
#include "gui/layout.h"
#include "gui/window_event_registry.h"
#include "model/text_convertors.h"

namespace {

string captionText(const string& name) {
  string text(name);
  text.append(":");
  return text;
}

}  // namespace

string viewErrorTitle(const string& name) {
  string title("Error in ");
  title.append(name);
  return title;
}

// With the name "Port" and a convertor described as "number" this gives "Error in Port - number
// expected". A null convertor puts the word "convertor" in place of the description.
string viewErrorMessage(const string& name, IConvertor* convertor) {
  string message(viewErrorTitle(name));
  message.append(" - ");
  message.append(convertor ? convertor->description() : string("convertor"));
  message.append(" expected");
  return message;
}

// --- EditView

EditView::EditView(const string& n, void* v, IConvertor* c, uint32_t w, uint32_t l, char password, bool plain,
                   Font* f)
    : name(n), value(v), invalid(false), convertor(c), viewId(0), loading(false), width(w), lines(l ? l : 1),
      passwordChar(password), plainEnter(plain), font(f), enableCount(0) {}

EditView::~EditView() {}

// Null until createWidget has made the edit. No reference is added here.
void* EditView::queryInterface(int id) { return id == IID_TEXT_EDIT ? edit.get() : nullptr; }

bool EditView::isValid() { return !invalid; }

void EditView::getError(string& title, string& message, bool focusIt) {
  title = viewErrorTitle(name);
  message = viewErrorMessage(name, convertor);
  if (focusIt) focus();
}

IBase* EditView::createLabel(IBase* parent) { return newViewLabel(parent, captionText(name)); }

EditBox* EditView::createControl(IBase* parent, bool multiLine) {
  return newEditBox(parent, multiLine, plainEnter, false, true, font);
}

// The view takes its own id from the caption, because several views can share one caption and each
// reports its state under its id. Without a caption the view still works, but isChanged then
// answers false.
IBase* EditView::createWidget(IBase* parent, IBase* captionObject) {
  caption = getViewLabel(captionObject);
  if (caption) viewId = caption->addView();
  edit = createControl(parent, lines > 1);
  if (!edit) return nullptr;
  if (width) edit->setColumns((int32_t)width);
  edit->setLines((int32_t)lines);
  // The cast keeps a character above 127 from being sign-extended: as a signed char, 0xB7 would
  // otherwise reach the control as a huge WPARAM.
  if (passwordChar && edit->getWindow()) edit->getWindow()->sendMessage(EM_SETPASSWORDCHAR, (uint8_t)passwordChar, 0);
  changeSubscription = subscribe(edit->getChangeEvents(), makeMemberListener(this, &EditView::onTextChanged));
  // disable may have been called before the edit existed; the count remembers it and is applied
  // here.
  if (enableCount < 0) edit->enable(false);
  return edit.get();
}

// The two results are kept in different places: invalid in the view, where isValid reads it, and
// the changed state in the caption under viewId, where isChanged asks for it.
void EditView::setState(LabelState state) {
  invalid = state == LABEL_CHANGED_INVALID || state == LABEL_INVALID;
  if (caption) caption->setState(viewId, state);
}

// A disabled edit is enabled just for the text change and disabled again afterwards; enableCount
// stays untouched. The state is set last, from the text the edit really holds, so a stored value
// whose text the convertor rejects makes the view invalid straight after loading.
void EditView::load() {
  if (!edit || !convertor) return;
  bool wasDisabled = !edit->isEnabled();
  if (wasDisabled) edit->enable(true);
  loading = true;
  if (edit->getWindow()) edit->getWindow()->setText(convertor->text(value));
  loading = false;
  if (wasDisabled) edit->enable(false);
  setState(convertor->isValidString(edit->getTrimmedText()) ? LABEL_UNCHANGED : LABEL_INVALID);
}

// The result of the conversion is not looked at and the state becomes unchanged in any case, so
// isValid has to be asked before this call.
void EditView::save() {
  if (!edit || !convertor) return;
  convertor->fromString(value, edit->getTrimmedText());
  setState(LABEL_UNCHANGED);
}

bool EditView::isChanged() { return caption ? caption->isChanged(viewId) : false; }

// The caption is told of each call, the edit only when the count comes back to 0. After two calls
// of disable the count is -2: the first enable gives -1 and leaves the edit disabled, the second
// gives 0 and enables it.
void EditView::enable() {
  if (caption) caption->enable();
  if (++enableCount == 0 && edit) edit->enable(true);
}

// Tests the count before lowering it, so only the step from 0 to -1 disables the edit. After an
// extra enable the count is 1, and one disable just brings it back to 0.
void EditView::disable() {
  if (caption) caption->disable();
  if (enableCount-- == 0 && edit) edit->enable(false);
}

bool EditView::isEnabled() { return enableCount >= 0; }

// Switching off also clears invalid, so a text rejected earlier no longer blocks validation once
// the edit is read-only.
void EditView::setEditable(bool on) {
  if (!on) setState(LABEL_UNCHANGED);
  if (edit) edit->setEditable(on);
}

// The convertor is not asked about the text: the view counts as valid and unchanged whatever is
// shown. CheckedEditView relies on this to empty the edit of an absent value.
void EditView::setText(const string& text) {
  if (edit && edit->getWindow()) {
    loading = true;
    edit->getWindow()->setText(text);
    loading = false;
  }
  setState(LABEL_UNCHANGED);
}

void EditView::focus() {
  if (edit && edit->getWindow()) edit->getWindow()->setFocus();
}

// Three outcomes: a readable text is a change, a text that fixString can correct is replaced in
// the edit, and the rest is marked invalid but left as typed.
void EditView::onTextChanged(IEvent*) {
  if (loading || !isEnabled() || !edit || !convertor) return;
  string text = edit->getTrimmedText();
  if (convertor->isValidString(text)) {
    setState(LABEL_CHANGED);
    return;
  }
  // An empty text holds no number to clamp: the user is about to type a new one.
  if (text.length() && convertor->fixString(text)) {
    // The corrected text re-enters here as a valid change.
    edit->setTextKeepSelection(text);
    // Selects a lone corrected character so that the next key replaces it. If "0" was corrected to
    // "1", typing 5 then gives "5" and not "15".
    if (text.length() == 1) edit->setSelection(0, 1);
    setState(LABEL_CHANGED);
    return;
  }
  setState(LABEL_CHANGED_INVALID);
}

// The multi-line wish is ignored. The rest of EditView::createWidget, with its subscription and
// enable count, applies to this edit as well.
EditBox* AddressView::createControl(IBase* parent, bool) { return newAddressEdit(parent); }

// --- CheckedEditView

CheckedEditView::CheckedEditView(const string& n, void* v, IConvertor* c, uint32_t w)
    : name(n), value(v), convertor(c), viewId(0), inner(new EditView(n, v, c)), width(w ? w : 8), busy(false) {}

CheckedEditView::~CheckedEditView() {}

// Unchecked means absent, which is always valid; the inner edit is asked only while the box is
// checked.
bool CheckedEditView::isValid() { return box && box->isChecked() ? inner->isValid() : true; }

void CheckedEditView::getError(string& title, string& message, bool focus) { inner->getError(title, message, focus); }

IBase* CheckedEditView::createLabel(IBase* parent) { return newViewLabel(parent, captionText(name)); }

// The caption hands out two ids, one to this view for the check box and one to the inner view for
// the text. Either can be changed without the other, which is why isChanged looks at both.
IBase* CheckedEditView::createWidget(IBase* parent, IBase* captionObject) {
  caption = getViewLabel(captionObject);
  if (caption) viewId = caption->addView();
  FlowPane* pane = newFlowPane(parent, 0, true);
  if (!pane) return nullptr;
  box = newCheckBox(pane, string());
  // Tab passes over the box and goes to the edit. The keyboard can still switch the value on,
  // since onCharTyped checks the box when the user types.
  if (box && box->getWindow()) box->getWindow()->setTabStop(false);
  Ptr<IBase> innerWidget(inner->createWidget(pane, caption ? static_cast<IBase*>(caption.get()) : captionObject));
  EditBox* edit = inner->getEdit();
  if (edit) {
    edit->setColumns((int32_t)width);
    textSubscription = subscribe(edit->getChangeEvents(), makeMemberListener(this, &CheckedEditView::onTextChanged));
    charSubscription = subscribe(edit->getCharEvents(), makeMemberListener(this, &CheckedEditView::onCharTyped));
  }
  if (box) clickSubscription = subscribe(box->getEvents(), makeMemberListener(this, &CheckedEditView::onCheckClicked));
  return pane;
}

void CheckedEditView::setState(LabelState state) {
  if (caption) caption->setState(viewId, state);
}

// busy keeps onTextChanged from taking the emptied edit for a deletion by the user. The final
// setState resets only this view's id; the inner view has set its own, which may be invalid.
void CheckedEditView::load() {
  if (!box || !inner->getEdit()) return;
  busy = true;
  if (convertor->isSet(value)) {
    inner->setEditable(true);
    inner->load();
    box->setChecked(true);
  } else {
    inner->setText(string());
    inner->setEditable(false);
    box->setChecked(false);
  }
  busy = false;
  setState(LABEL_UNCHANGED);
}

void CheckedEditView::save() {
  if (!box) return;
  if (box->isChecked())
    inner->save();
  else
    convertor->setDefault(value);
  setState(LABEL_UNCHANGED);
}

bool CheckedEditView::isChanged() { return (caption && caption->isChanged(viewId)) || inner->isChanged(); }

// The check is worked out again from the text: a disabled view shows an unchecked box but keeps
// its text, so enabling it brings the check back.
void CheckedEditView::enable() {
  inner->enable();
  if (!box) return;
  bool on = inner->isEnabled();
  box->enable(on);
  box->setChecked(on && inner->getEdit() && inner->getEdit()->getText().length() != 0);
}

void CheckedEditView::disable() {
  inner->disable();
  if (!box) return;
  bool on = inner->isEnabled();
  box->enable(on);
  box->setChecked(on && inner->getEdit() && inner->getEdit()->getText().length() != 0);
}

bool CheckedEditView::isEnabled() { return inner->isEnabled(); }

// Checking loads the stored value again, so a text typed before the box was unchecked does not
// return.
void CheckedEditView::onCheckClicked(IEvent*) {
  if (box->isChecked()) {
    busy = true;
    inner->setEditable(true);
    inner->load();
    inner->focus();
    busy = false;
  } else {
    busy = true;
    inner->setText(string());
    inner->setEditable(false);
    busy = false;
  }
  // The inner view has just reset its own state, so the click is recorded as a change under this
  // view's id.
  setState(LABEL_CHANGED);
}

// Deleting the last character switches the value off: the box is unchecked and the edit becomes
// read-only. setEditable also clears the inner state, so the empty text does not stay marked
// invalid.
void CheckedEditView::onTextChanged(IEvent*) {
  if (busy || !inner->getEdit()) return;
  if (inner->getEdit()->getText().length() == 0) {
    if (box) box->setChecked(false);
    inner->setEditable(false);
  }
  setState(LABEL_CHANGED);
}

// Typing into the read-only edit switches the value on. Backspace, character 8, is left out
// because it enters no text. Unlike a click on the box this loads nothing: typing 5 gives "5", not
// the stored value.
void CheckedEditView::onCharTyped(CharEvent* event) {
  EditBox* edit = inner->getEdit();
  if (!edit || event->character == 8 || edit->isEditable()) return;
  // The control handles the character after this: it lands in the now editable box.
  edit->setEditable(true);
  if (box) box->setChecked(true);
  setState(LABEL_CHANGED);
}

// --- ComboEditView

ComboEditView::ComboEditView(const string& n, void* v, IConvertor* c, IEnum* list, bool s)
    : name(n), value(v), convertor(c), choices(list ? list : queryAs<IEnum>(c, IID_ENUM)), sorted(s), viewId(0),
      events(new Dependee), enableCount(0), invalid(false), loading(false) {}

ComboEditView::~ComboEditView() {}

// The cast is needed because IChoiceView is the second base: its part of the object has another
// address than the View part, and void* would lose the difference.
void* ComboEditView::queryInterface(int id) { return id == IID_EDIT_VIEW ? static_cast<IChoiceView*>(this) : nullptr; }

bool ComboEditView::isValid() { return !invalid; }

void ComboEditView::getError(string& title, string& message, bool focus) {
  title = viewErrorTitle(name);
  message = viewErrorMessage(name, convertor);
  if (focus && combo && combo->getWindow()) combo->getWindow()->setFocus();
}

IBase* ComboEditView::createLabel(IBase* parent) { return newViewLabel(parent, captionText(name)); }

IBase* ComboEditView::createWidget(IBase* parent, IBase* captionObject) {
  caption = getViewLabel(captionObject);
  if (caption) viewId = caption->addView();
  combo = newComboBox(parent, choices, true, sorted, nullptr, -1, -1);
  if (!combo || !combo->getWindow()) return combo.get();
  // The text comes from the value, never from an entry the box would pick by itself.
  combo->setSelectFirst(false);
  // One listener serves both sources, so picking and typing take the same path through
  // onTextChanged.
  EventListener* listener = makeMemberListener(this, &ComboEditView::onTextChanged);
  selectSubscription = subscribe(combo->getSelectEvents(), listener);
  editSubscription = subscribe(combo->getEditEvents(), listener);
  if (enableCount < 0) combo->enable(false);
  return combo.get();
}

string ComboEditView::comboText() {
  return combo && combo->getWindow() ? combo->getWindow()->getTrimmedText() : string();
}

void ComboEditView::setState(LabelState state) {
  invalid = state == LABEL_CHANGED_INVALID || state == LABEL_INVALID;
  if (caption) caption->setState(viewId, state);
}

// lastText is set before the combo, as the text later events are compared with. The event source
// fires last, when the text and the state are in place for listeners that call currentValue.
void ComboEditView::load() {
  if (!combo || !convertor) return;
  loading = true;
  lastText = convertor->text(value);
  combo->setText(lastText);
  int32_t start = 0, end = 0;
  combo->getEditSelection(&start, &end);
  combo->setEditSelection(start, end);
  loading = false;
  setState(convertor->isValidString(comboText()) ? LABEL_UNCHANGED : LABEL_INVALID);
  events->fire(nullptr);
}

void ComboEditView::save() {
  if (!combo || !convertor) return;
  convertor->fromString(value, comboText());
  setState(LABEL_UNCHANGED);
}

bool ComboEditView::isChanged() { return caption ? caption->isChanged(viewId) : false; }

void ComboEditView::enable() {
  if (caption) caption->enable();
  if (++enableCount == 0) {
    if (combo) combo->enable(true);
    events->fire(nullptr);
  }
}

void ComboEditView::disable() {
  if (caption) caption->disable();
  if (enableCount-- == 0) {
    if (combo) combo->enable(false);
    events->fire(nullptr);
  }
}

bool ComboEditView::isEnabled() { return enableCount >= 0; }

// Converts into a local variable, so asking never touches the bound value. The convertor writes
// through a plain pointer, so its value must fit into 32 bits.
uint32_t ComboEditView::currentValue() {
  uint32_t v = 0;
  if (convertor) convertor->fromString(&v, comboText());
  return v;
}

// Needs a convertor; onTextChanged checks for one before it calls this or starts the timer that
// leads here.
void ComboEditView::judge(const string& text) {
  lastText = text;
  setState(convertor->isValidString(text) ? LABEL_CHANGED : LABEL_CHANGED_INVALID);
  events->fire(nullptr);
}

// Say "10" is shown and the user picks "20": the event still reads "10", equal to lastText, so a
// timer is started. When recheck runs, the field shows "20" and that text is judged.
void ComboEditView::onTextChanged(IEvent*) {
  if (loading || !convertor) return;
  string text = comboText();
  if (text == lastText) {
    // A pick from the list arrives before the edit field shows the picked text.
    pendingCheck = new Timer(0, Timer::Callback(this, &ComboEditView::recheck));
    return;
  }
  judge(text);
}

void ComboEditView::recheck() {
  string text = comboText();
  if (text != lastText) judge(text);
}

// --- InfoView

InfoView::InfoView(const string& n, void* v, IConvertor* c, uint32_t w, uint32_t l)
    : name(n), value(v), convertor(c), width(w), lines(l) {
  if (convertor)
    choiceSubscription =
        subscribe(convertor->getChangeSource(), makeMemberListener(this, &InfoView::onChoicesChanged));
}

InfoView::~InfoView() {}

// Answers with whichever control createWidget made, and with null before that.
void* InfoView::queryInterface(int id) {
  if (id == IID_TEXT_EDIT) return text ? static_cast<void*>(text.get()) : static_cast<void*>(edit.get());
  if (id == IID_WINDOW) {
    if (text) return text->getWindow();
    if (edit) return edit->getWindow();
  }
  return nullptr;
}

IBase* InfoView::createLabel(IBase* parent) { return newViewLabel(parent, captionText(name)); }

IBase* InfoView::createWidget(IBase* parent, IBase* captionObject) {
  // Kept only: a shown value has no state to colour.
  caption = getViewLabel(captionObject);
  if (lines < 2) {
    text = new TextView(parent, string(), 0, (int32_t)width);
    return text.get();
  }
  edit = newEditBox(parent, true, false, false, true, nullptr);
  if (!edit) return nullptr;
  edit->setEditable(false);
  if (width) edit->setColumns((int32_t)width);
  edit->setLines((int32_t)lines);
  return edit.get();
}

void InfoView::show(const string& shown) {
  if (text)
    text->setText(shown);
  else if (edit && edit->getWindow())
    edit->getWindow()->setText(shown);
}

string InfoView::shownText() {
  if (text) return text->getText();
  return edit ? edit->getText() : string();
}

// Line ends become CR LF because a Windows multi-line edit breaks lines only there.
void InfoView::load() {
  if (convertor) show(toCrLf(convertor->text(value)));
}

void OptionalInfoView::load() {
  if (!convertor) return;
  show(convertor->isSet(value) ? toCrLf(convertor->text(value)) : string());
}

// --- CheckView

CheckView::CheckView(const string& n, bool* v)
    : name(n), value(v), events(new Dependee), enableCount(0), changed(false), loading(false) {}

CheckView::~CheckView() {}

void* CheckView::queryInterface(int id) { return id == IID_CHECK_VIEW ? static_cast<ICheckView*>(this) : nullptr; }

IBase* CheckView::createWidget(IBase* parent, IBase*) {
  box = newCheckBox(parent, name);
  if (!box) return nullptr;
  clickSubscription = subscribe(box->getEvents(), makeMemberListener(this, &CheckView::onClick));
  if (enableCount < 0) {
    box->enable(false);
    box->setTextColor(GetSysColor(COLOR_GRAYTEXT));
  }
  return box.get();
}

// The mark stays until load or save: clicking twice restores the old check state, but the view
// still counts as changed.
void CheckView::onClick(IEvent*) {
  if (loading) return;
  if (!changed) {
    changed = true;
    if (box) box->setTextColor(LABEL_CHANGED_COLOUR);
  }
  events->fire(nullptr);
}

void CheckView::load() {
  if (!box) return;
  loading = true;
  box->setChecked(*value);
  // Listeners of the box see the new state at once.
  if (box->getWindow()) getWindowEventRegistry()->fire(box->getWindow(), WM_COMMAND, 0, 0, 0);
  changed = false;
  box->setTextColor(GetSysColor(isEnabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  loading = false;
  events->fire(nullptr);
}

void CheckView::save() {
  if (!box) return;
  *value = box->isChecked();
  changed = false;
  box->setTextColor(GetSysColor(isEnabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
}

// A change made before the view was disabled is still remembered, so its colour returns instead of
// the plain text colour.
void CheckView::enable() {
  if (++enableCount != 0) return;
  if (box) {
    box->enable(true);
    box->setTextColor(changed ? LABEL_CHANGED_COLOUR : GetSysColor(COLOR_WINDOWTEXT));
  }
  events->fire(nullptr);
}

void CheckView::disable() {
  if (enableCount-- != 0) return;
  if (box) {
    box->enable(false);
    box->setTextColor(GetSysColor(COLOR_GRAYTEXT));
  }
  events->fire(nullptr);
}

// Before the box exists the stored value answers, and a null value pointer counts as unchecked.
bool CheckView::isChecked() { return box ? box->isChecked() : (value && *value); }

// --- TextAreaView

TextAreaView::TextAreaView(const string& n, string* v)
    : name(n), inner(new EditView(n, v, newTextConvertor(0, 0xFFFFFFFF), 20, 10, 0, false, nullptr)) {}

TextAreaView::~TextAreaView() {}

// Builds caption and edit together, as createWidget of this view returns null. The inner view gets
// the label as its caption and so colours it itself.
IBase* TextAreaView::createLabel(IBase* parent) {
  BorderPane* pane = newBorderPane(parent, 6, 0);
  if (!pane) return nullptr;
  Ptr<ViewLabel> label(newViewLabel(pane, captionText(name)));
  pane->setNorth(label);
  Ptr<IBase> widget(inner->createWidget(pane, label));
  pane->setCenter(widget);
  return pane;
}
