// The property window base.
#include "client/windows/object_window.h"
#include "base/diag.h"
#include "base/event_records.h"
#include "base/format.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "base/timer.h"
#include "client/session/confirmer.h"
#include "client/session/session.h"
#include "client/windows/notes_window.h"
#include "common/mirror.h"
#include "gui/buttonbar.h"
#include "gui/core/interface_ids.h"
#include "gui/form.h"
#include "gui/persist_manager.h"
#include "gui/statusbar.h"
#include "gui/toplevel.h"
#include "gui/window.h"
#include "message/vocabulary.h"
#include "model/collection.h"
#include "model/objectinterface.h"
#include "model/zibfield.h"

namespace {

// The fields of an object's type in their order.
vector<ObjectProperty*> fieldsOf(BaseObject* object) {
  vector<ObjectProperty*> out;
  ObjectInterface* type = object ? object->getInterface() : nullptr;
  // A null object or one without a type gives an empty list, so the loops of the callers simply do
  // nothing.
  if (!type) return out;
  for (const Ptr<ObjectProperty>& p : type->properties) out.push_back(p.get());
  return out;
}

// A new object of the mirror's type with the fields of the source.
BaseObject* copyOf(AMirror* mirror, BaseObject* source) {
  BaseObject* copy = mirror->create();
  // The caller owns the result and either wraps it in a Ptr or hands it over as a shadow; null
  // means the mirror could not create one.
  if (copy) mirror->copy(copy, source);
  return copy;
}

// The object's state before a save becomes its shadow, so that the save sends only what
// differs from it.
void remember(AMirror* mirror, BaseObject* object) {
  BaseObject* before = copyOf(mirror, object);
  if (!before) return;
  // The object's earlier shadow is deleted by hand before the new one takes its place. If no copy
  // could be made, the earlier one stays.
  if (BaseObject* old = object->getShadow()) delete old;
  object->setShadow(before);
}

// Whether a field that goes with a change differs from the object's shadow (a field
// without a wire form of its own sends nothing, so it is no change: a file's data never
// equals its copy's).
bool hasChanges(BaseObject* object) {
  BaseObject* before = object->getShadow();
  // Without a shadow there is nothing to compare with, so the object counts as changed and is sent
  // rather than silently skipped.
  if (!before) return true;
  vector<ObjectProperty*> fields = fieldsOf(object);
  // Counting starts at 1 because field 0 is the id, which identifies the object and is no edit.
  for (uint32_t i = 1; i < fields.size(); ++i)
    if (fields[i]->hasFlag(MASK_SEND) && !dynamic_cast<LocalField*>(fields[i]->binding.get()) &&
        !fields[i]->equal(object, before))
      return true;
  return false;
}

// Whether a record of the server brings the object again as it is: every field that the
// server's records fill holds the same value (a field without a wire form is the client's
// own and is not compared).
bool sameServerFields(BaseObject* object, BaseObject* record) {
  for (ObjectProperty* p : fieldsOf(object))
    if (p->hasFlag(MASK_APPLY) && !dynamic_cast<LocalField*>(p->binding.get()) && !p->equal(object, record))
      return false;
  return true;
}

}  // namespace

ObjectWindow::ObjectWindow(IBase* parent, Session* s, AMirror* m, ObjectArray* o, bool tabbed, bool copy, bool notes,
                           bool remove)
    : closed(false), session(s), mirror(m), objects(o), subscriptions(createSubscriptionList()) {
  // The first object is read without further checks throughout the class, so the list must hold at
  // least one.
  ZELK_ASSERT_TEXT(o && o->objects.size(), "o->size()");
  ZELK_ASSERT_TEXT(m, "mirror");
  // The mirror's own objects are never edited in place.
  for (Ptr<BaseObject>& object : objects->objects)
    if (object->inTree() || mirror->find(object->getId()) == object.get()) {
      // The reference points into the list, so the assignment swaps the entry itself, and whoever
      // shares this ObjectArray sees the copy too.
      Ptr<BaseObject> own(copyOf(mirror, object));
      if (own) object = own;
    }
  working = mirror->create();
  ZELK_ASSERT_TEXT(working, "mirror->create()");
  // Fills the working copy, reference and mixed together; the adjustment of the name below relies
  // on reference being complete.
  copyCommonValues();
  bool single = !objects->isMultiple();
  ObjectInterface* type = working->getInterface();
  if (single && working->name.empty() && type) {
    // For a new object, reference keeps the empty name, so the type's name counts as a difference
    // in save() and goes with the add unless the operator changes it.
    working->name = type->name;
    // An object of the server without a name keeps it so until the operator names it: the
    // type's name shown is what the form started from, so that Ok alone sends nothing.
    if (objects->objects.front()->getId() != (uint32_t)-1) {
      vector<ObjectProperty*> fields = fieldsOf(working);
      for (uint32_t i = 0; i < fields.size() && i < reference.size(); ++i)
        if (fields[i]->name == string("sys-name")) reference[i] = fields[i]->toBytes(working);
    }
  }

  mirrorSubscription =
      mirror->subscribe(EnumCallback([this](uint32_t code, void* item) { onMirrorChange(code, item); }));

  IWindow* owner = queryAs<IWindow>(parent, IID_WINDOW);
  frame = newTopWindow(owner, formatTitle(), nullptr, 0, 0, true, nullptr);
  IWindow* window = getWindow();
  if (!window) {
    cout << "ObjectWindow: no frame for " << formatTitle() << endl;
    // The object stays usable without a frame: form, buttons and status remain null, and the
    // methods test for that or for closed.
    closed = true;
    return;
  }
  subscriptions->add(window->getDestroyEvent(), makeMemberListener(this, &ObjectWindow::onFrameDestroyed));
  subscriptions->add(window->getSetFocusEvent(), makeMemberListener(this, &ObjectWindow::onFocus));
  persistence = new PersistentDependence(this, this);

  // The form works on the working copy, never on the edited objects; they get their values only in
  // save().
  form = newForm(frame.get(), working.get(), tabbed);
  frame->setCenter(form.get());

  Ptr<BorderPane> bottom(newBorderPane(frame.get(), 0, 0));
  frame->setSouth(bottom.get());
  buttons = newButtonBar(bottom.get(), false);
  buttons->setMargins(5, 4, 3, 3);
  buttons->addItem(BUTTON_OK, "Ok", nullptr, nullptr, string());
  buttons->addItem(BUTTON_CANCEL, "Cancel", nullptr, nullptr, string());
  buttons->addItem(BUTTON_APPLY, "Apply", nullptr, nullptr, string());
  buttons->addSeparator(BUTTON_GAP);
  if (notes && single) buttons->addItem(BUTTON_NOTES, "Notes", nullptr, nullptr, string());
  if (copy && single) buttons->addItem(BUTTON_COPY, "Copy", nullptr, nullptr, string());
  if (remove) buttons->addItem(BUTTON_REMOVE, "Remove", nullptr, nullptr, string());
  buttons->setDefaultId(BUTTON_OK);
  buttons->setCancelId(BUTTON_CANCEL);
  EventListener* click = makeMemberListener(this, &ObjectWindow::onButton);
  // Runs through the ids 1 to 7 and skips those without an item, such as "Notes" or "Copy" in a
  // window on several objects.
  for (int32_t id = BUTTON_OK; id <= BUTTON_REMOVE; ++id)
    if (buttons->findItem(id)) subscriptions->add(buttons->getItemEvents(id), click);
  bottom->setCenter(buttons.get());
  status = newStatusBar(bottom.get());
  status->addField(STATUS_FIELD);
  status->setFieldWidth(STATUS_FIELD, 60);
  bottom->setSouth(status.get());

  // With several objects a field may show just a default, so there is no periodic check, and
  // storeForm saves without one.
  if (single) startTimer();
}

ObjectWindow::~ObjectWindow() {
  // In a destructor the virtual detach() resolves to this class's version, so a subclass has to
  // end its own requests in its own destructor.
  close();
  mirrorSubscription = nullptr;
  persistence = nullptr;
  removalListener = nullptr;
  validationTimer = nullptr;
  pendingAdd = nullptr;
  subscriptions = nullptr;
  status = nullptr;
  form = nullptr;
  buttons = nullptr;
  frame = nullptr;
  objects = nullptr;
  working = nullptr;
  mirror = nullptr;
  session = nullptr;
}

void* ObjectWindow::queryInterface(int id) { return frame ? frame->queryInterface(id) : nullptr; }

IWindow* ObjectWindow::getWindow() const { return frame ? frame->getWindow() : nullptr; }

void ObjectWindow::loadSettings(const StringMap& settings) {
  if (TabbedPane* tabs = form ? form->getTabbedPane() : nullptr) tabs->load(settings);
}

void ObjectWindow::saveSettings(StringMap::Holder& settings) {
  if (TabbedPane* tabs = form ? form->getTabbedPane() : nullptr) tabs->save(settings);
}

// ---- values ---------------------------------------------------------------------------------

bool ObjectWindow::isIdField(uint32_t index) const {
  // The first field of every type is "sys-id": the working copy's id is not the objects'.
  return index == 0;
}

// Reads each field as text from all objects and puts the shared value, or the type's default, into
// the working copy. Delays of 5, 5 and 10 with a default of 0 give 0 in both the working copy and
// reference, and true in mixed. The three stay parallel to the type's field order, and save() and
// fieldsSetByOperator index them that way.
void ObjectWindow::copyCommonValues() {
  vector<ObjectProperty*> fields = fieldsOf(working);
  ObjectInterface* type = working->getInterface();
  BaseObject* defaults = type ? type->prototype.get() : nullptr;
  reference.clear();
  mixed.clear();
  BaseObject* first = objects->objects.front();
  for (ObjectProperty* p : fields) {
    string text = p->toBytes(first);
    bool differs = false;
    for (const Ptr<BaseObject>& o : objects->objects)
      if (o.get() != first && p->toBytes(o) != text) {
        differs = true;
        break;
      }
    // A type without a prototype gives an empty text for a field that differs.
    if (differs) text = defaults ? p->toBytes(defaults) : string();
    p->fromBytes(working, text);
    reference.push_back(text);
    mixed.push_back(differs);
  }
  // Id -1 in the working copy marks a new object for formatTitle and removeObjects; objects of the
  // server get 0 instead, whatever their own ids are.
  if (first->getId() != (uint32_t)-1) working->id = 0;
}

// Two notifications named "Mail" and "Pager" give "Mail, Pager - 2 Notifications"; without names
// it is "2 Notifications". A single one gives "Mail - Notification", or just the type when its
// name is empty or equals the type's.
string ObjectWindow::formatTitle() {
  ObjectInterface* type = working ? working->getInterface() : nullptr;
  string typeName = type ? type->name : string();
  if (objects->isMultiple()) {
    string names;
    for (const Ptr<BaseObject>& o : objects->objects) {
      if (o->name.empty()) continue;
      if (names.length()) names += ", ";
      names += o->name;
    }
    if (names.length()) names += " - ";
    return names + formatString("%u ", (uint32_t)objects->objects.size()) + typeName + "s";
  }
  if (working->id == -1) return "New " + typeName;
  if (working->name.length() && working->name != typeName) return working->name + " - " + typeName;
  return typeName;
}

// Finds the mixed fields that a changed view writes, without knowing which view belongs to which
// field. Each such field is preset with two different values in turn, the changed views are saved,
// and a field that no longer holds its preset was written. With the values 1 and 2 and a view
// holding 1, the first pass shows nothing but the second turns 2 into 1 and reveals it.
vector<bool> ObjectWindow::fieldsSetByOperator() {
  vector<bool> set(reference.size());
  if (!form || !objects->isMultiple()) return set;
  vector<ObjectProperty*> fields = fieldsOf(working);
  // Two values each mixed field has among the objects: a changed view writes its field
  // whatever value it holds, so the field differs from at least one of them afterwards.
  vector<string> firstText((uint32_t)fields.size()), otherText((uint32_t)fields.size());
  bool anyMixed = false;
  for (uint32_t i = 0; i < fields.size() && i < mixed.size(); ++i) {
    // A field equal in all objects needs no such test, since save() finds its change by comparing
    // with reference.
    if (!mixed[i] || isIdField(i)) continue;
    anyMixed = true;
    firstText[i] = fields[i]->toBytes(objects->objects.front());
    for (const Ptr<BaseObject>& o : objects->objects) {
      string t = fields[i]->toBytes(o);
      // The first value unlike the front object's is enough; mixed guarantees that there is one.
      if (t != firstText[i]) {
        otherText[i] = t;
        break;
      }
    }
  }
  if (!anyMixed) return set;
  vector<View*> changed;
  if (ViewGroup* group = form->getViewGroup())
    for (const Ptr<View>& v : group->getViews())
      // A section saves all of its rows at once: its fields are judged by value only.
      if (v->isEnabled() && v->isChanged() && !dynamic_cast<FormSection*>(v.get())) changed.push_back(v.get());
  if (changed.empty()) return set;
  for (int pass = 0; pass < 2; ++pass) {
    for (uint32_t i = 0; i < fields.size(); ++i)
      if (mixed[i] && !isIdField(i)) fields[i]->fromBytes(working, pass == 0 ? firstText[i] : otherText[i]);
    // Only changed views are saved, so a field without one keeps its preset in both passes and
    // stays false.
    for (View* v : changed) v->save();
    for (uint32_t i = 0; i < fields.size(); ++i)
      if (mixed[i] && !isIdField(i) && fields[i]->toBytes(working) != (pass == 0 ? firstText[i] : otherText[i]))
        set[i] = true;
  }
  // What the form showed goes back; the form's save writes every view over it.
  for (uint32_t i = 0; i < fields.size(); ++i)
    if (mixed[i] && !isIdField(i)) fields[i]->fromBytes(working, reference[i]);
  return set;
}

// ---- saving ---------------------------------------------------------------------------------

bool ObjectWindow::save(const Completion& completion) {
  if (closed || !mirror) return false;
  vector<ObjectProperty*> fields = fieldsOf(working);
  bool adding = objects->objects.front()->getId() == (uint32_t)-1;
  // The shadows have to be taken before the loop below writes into the objects; afterwards they
  // would equal the new values and hasChanges would find nothing.
  for (const Ptr<BaseObject>& o : objects->objects)
    if (!adding) remember(mirror, o);
  for (uint32_t i = 0; i < fields.size() && i < reference.size(); ++i) {
    if (isIdField(i)) continue;
    string now = fields[i]->toBytes(working);
    bool set = i < operatorSet.size() && operatorSet[i];
    // A field left as shown is skipped, so objects that differ in it keep their own values.
    // operatorSet overrides this when the operator deliberately chose the value already shown, for
    // instance the default.
    if (now == reference[i] && !set) continue;
    for (const Ptr<BaseObject>& o : objects->objects) fields[i]->fromBytes(o, now);
  }
  // The marks hold for one save only; a later save() without a new storeForm must not send these
  // fields again.
  operatorSet.clear();
  if (adding) {
    // Only the fields that differ from the type's defaults go with the add.
    BaseObject* first = objects->objects.front();
    // An add is measured against the type's defaults, so a shadow from earlier must not remain as
    // the basis.
    if (BaseObject* old = first->getShadow()) {
      first->setShadow(nullptr);
      delete old;
    }
    Ptr<PendingRequest> request(mirror->sendCommand(nv::CMD_ADDOBJ, PendingRequest::Callback(this, &ObjectWindow::onAddReply),
                                                    first, true, MASK_SEND | MASK_CHANGED));
    if (!request) return false;
    // The completion is stored only once the request exists, so a failed send returns false and
    // leaves no callback behind.
    pendingAdd = request;
    addCompletion = completion;
    return true;
  }
  vector<BaseObject*> changed;
  for (const Ptr<BaseObject>& o : objects->objects)
    if (hasChanges(o)) changed.push_back(o);
  if (changed.empty()) {
    // Nothing to send: done at once.
    nv::message none;
    // The completion runs before save() returns, so "Ok" may already have closed the window by
    // then; saveAndThen holds a reference for this case.
    if (completion) completion(none);
    return true;
  }
  Confirmer* confirmer = session ? session->confirmer() : nullptr;
  if (!confirmer) return false;
  // The completion belongs to the whole batch: begin opens it, each changed object adds one
  // command, and confirm hands them over together.
  confirmer->begin(nullptr, completion);
  for (BaseObject* o : changed) confirmer->add(mirror, nv::CMD_SETOBJ, o, 0xFFFFFFFFu, MASK_SEND | MASK_CHANGED);
  confirmer->confirm(getWindow());
  return true;
}

void ObjectWindow::onAddReply(nv::message& reply) {
  Ptr<ObjectWindow> self(this);
  Ptr<PendingRequest> done(pendingAdd);
  // Request and completion are taken out of the members before the call, because the completion
  // may close the window, and detach() clears both. The local references keep them and the window
  // alive meanwhile.
  pendingAdd = nullptr;
  Completion completion = addCompletion;
  addCompletion = Completion();
  if (completion) completion(reply);
}

bool ObjectWindow::storeForm() {
  if (!form) return false;
  if (!objects->isMultiple()) {
    // The status line already says why a view is invalid.
    operatorSet.clear();
    return form->apply(true);
  }
  // This has to come before the form's save: it ends by putting the reference texts back into the
  // mixed fields and would wipe out values stored earlier.
  operatorSet = fieldsSetByOperator();
  form->save();
  return true;
}

void ObjectWindow::ok() { saveAndThen(Completion(&ObjectWindow::okDone, this)); }

void ObjectWindow::apply() { saveAndThen(Completion(&ObjectWindow::applyDone, this)); }

void ObjectWindow::saveAndThen(const Completion& completion) {
  if (closed) return;
  Ptr<ObjectWindow> self(this);
  if (!storeForm()) return;
  // Saving is switched on before save(), which calls the completion at once when nothing changed.
  // In the other order onSaved would free the buttons first and they would then stay grey.
  setSaving(true);
  if (IWindow* w = getWindow()) w->setText(formatTitle());
  // False means the completion will not be called, so the saving state has to be ended here.
  if (!save(completion)) {
    setStatus("cannot save: not connected", true);
    setSaving(false);
  }
}

// A static function with the window as its bound pointer lets detach() build an equal Completion
// and withdraw it from the confirmer.
void ObjectWindow::okDone(void* window, nv::message& reply) {
  static_cast<ObjectWindow*>(window)->onSaved(reply, true);
}

void ObjectWindow::applyDone(void* window, nv::message& reply) {
  static_cast<ObjectWindow*>(window)->onSaved(reply, false);
}

void ObjectWindow::onSaved(nv::message& reply, bool closeAfter) {
  if (closed) return;
  Ptr<ObjectWindow> self(this);
  if (reply.isError()) {
    // After an error the window stays open with the operator's values and the buttons come back,
    // so the save can be tried again.
    setStatus(nv::errorText(reply), true);
    setSaving(false);
    return;
  }
  if (closeAfter) {
    close();
    return;
  }
  setStatus(string(), false);
  BaseObject* first = objects->objects.front();
  // A new object takes the id from the reply and is from then on recognised by onMirrorChange and
  // saved as a change. A reply without an id leaves the present one.
  first->id = (int32_t)reply.getU32(nv::STD_ID, first->getId());
  if (IWindow* w = getWindow()) w->setText(formatTitle());
  setSaving(false);
}

// ---- the other buttons ----------------------------------------------------------------------

void ObjectWindow::removeObjects() {
  // A new object is unknown to the server, so there is nothing to remove.
  if (closed || working->id == -1) return;
  Confirmer* confirmer = session ? session->confirmer() : nullptr;
  if (!confirmer) return;
  Ptr<ObjectWindow> self(this);
  // One listener is made on first use and kept, because detach() needs the same object to withdraw
  // it from the confirmer.
  if (!removalListener) removalListener = makeMemberListener(this, &ObjectWindow::onRemoveDecided);
  confirmer->begin(removalListener, Completion());
  for (const Ptr<BaseObject>& o : objects->objects) confirmer->add(mirror, nv::CMD_REMOVEOBJ, o, 0xFFFFFFFFu);
  confirmer->confirm(getWindow());
}

void ObjectWindow::onRemoveDecided(IEvent* event) {
  // A false flag leaves the window open with everything in it.
  if (!event || !static_cast<FlagEvent*>(event)->flag()) return;
  Ptr<ObjectWindow> self(this);
  close();
}

void ObjectWindow::copyObject() {
  if (closed) return;
  ObjectOpener* opener = session ? session->objectOpener() : nullptr;
  if (!opener) {
    cout << "ObjectWindow: no object window opener for the copy" << endl;
    return;
  }
  Ptr<ObjectWindow> self(this);
  // The form's values as they stand, unchecked, in a new object.
  if (form) form->save();
  Ptr<BaseObject> copy(copyOf(mirror, working));
  if (!copy) return;
  // Id -1 makes the opened window treat the copy as a new object, so that saving it adds one
  // instead of changing the source.
  copy->id = -1;
  opener->openObject(mirror, copy, nullptr);
}

void ObjectWindow::showNotes() {
  BaseObject* first = objects->objects.front();
  if (closed || first->getId() == (uint32_t)-1) return;
  WindowManager* windows = session ? session->windowManager() : nullptr;
  if (!windows) return;
  // Notes windows are looked up by kind and object id, so a second click brings the open one
  // forward instead of making another.
  if (windows->activate(NOTES_WINDOW_KIND, (int32_t)first->getId(), true)) return;
  Ptr<IBase> notes(newNotesWindow(session, getWindow(), first));
  if (notes) windows->open(notes, NOTES_WINDOW_KIND, (int32_t)first->getId(), nullptr);
}

void ObjectWindow::onButton(IEvent* event) {
  // Closing can drop the last outside reference to the window while this handler still runs.
  Ptr<ObjectWindow> self(this);
  switch (static_cast<ButtonBarEvent*>(event)->getId()) {
    case BUTTON_OK: ok(); break;
    case BUTTON_CANCEL: close(); break;
    case BUTTON_APPLY: apply(); break;
    case BUTTON_NOTES: showNotes(); break;
    case BUTTON_COPY: copyObject(); break;
    case BUTTON_REMOVE: removeObjects(); break;
  }
}

// ---- validation and the status line --------------------------------------------------------

void ObjectWindow::startTimer() {
  validationTimer = new Timer(VALIDATION_MS, Timer::Callback(this, &ObjectWindow::onTimer));
}

void ObjectWindow::onTimer() {
  if (closed) return;
  Ptr<ObjectWindow> self(this);
  // The next timer is started only after the check has ended, and not at all if the window was
  // closed during it.
  validate();
  if (!closed) startTimer();
}

void ObjectWindow::validate() {
  if (!form || closed) return;
  string text;
  form->getErrorText(text);
  // Acting only on a new text keeps other messages standing: a save error over a valid form is not
  // wiped 250 ms later, because the text is still empty as before.
  if (text == lastValidation) return;
  lastValidation = text;
  setStatus(text, true);
  setSaveButtonsEnabled(text.empty());
}

void ObjectWindow::setStatus(const string& text, bool error) {
  // The text is kept even without a status bar, so getStatusText() answers in a window that has no
  // frame.
  statusText = text;
  if (!status) return;
  status->setFieldTextColor(STATUS_FIELD, error ? (COLORREF)STATUS_ERROR_COLOUR : GetSysColor(COLOR_BTNTEXT));
  status->setFieldText(STATUS_FIELD, text);
}

void ObjectWindow::setSaveButtonsEnabled(bool on) {
  // "Cancel" is always offered (and Escape with it): an invalid form is left by it.
  if (!buttons || saving) return;
  buttons->setItemEnabled(BUTTON_OK, on);
  buttons->setItemEnabled(BUTTON_APPLY, on);
}

void ObjectWindow::setSaving(bool on) {
  // The flag has to change first, since setSaveButtonsEnabled below does nothing while it is still
  // true.
  saving = on;
  if (!buttons) return;
  buttons->setItemEnabled(BUTTON_CANCEL, !on);
  if (on) {
    buttons->setItemEnabled(BUTTON_OK, false);
    buttons->setItemEnabled(BUTTON_APPLY, false);
  } else {
    setSaveButtonsEnabled(lastValidation.empty());
  }
}

// ---- following the mirror -------------------------------------------------------------------

void ObjectWindow::onMirrorChange(uint32_t code, void* item) {
  // Code 1 stands here for an object that is new or changed, code 2 for a removed one; other codes
  // do not concern the window.
  if (closed || (code != 1 && code != 2)) return;
  BaseObject* changed = static_cast<BaseObject*>(item);
  if (!changed) return;
  Ptr<ObjectWindow> self(this);
  uint32_t id = changed->getId();
  auto& list = objects->objects;
  BaseObject* edited = nullptr;
  bool changedOnServer = true;
  for (const Ptr<BaseObject>& o : list)
    if (o->getId() == id) edited = o;
  if (!edited) return;
  if (code == 2) {
    // A window on one object ends with it, while a window on several goes on with the rest.
    if (!objects->isMultiple()) {
      close();
      return;
    }
    for (auto it = list.begin(); it != list.end(); ++it)
      if ((*it)->getId() == id) {
        list.erase(it);
        break;
      }
  } else {
    BaseObject* current = mirror->find(id);
    if (!current) return;
    // A table's periodic refresh brings its rows again, mostly as they were; the window's
    // own Apply comes back as it was sent.
    changedOnServer = !sameServerFields(edited, current);
    mirror->copy(edited, current);
  }
  // The reference moves to the server's values as well. If the form showed 10, the operator typed
  // 20 and the server now has 20 too, the next save finds no difference and sends nothing.
  copyCommonValues();
  if (form) {
    // Views the operator changed keep their value; the rest show the server's.
    bool kept = form->isChanged();
    form->refresh();
    if (kept && changedOnServer) setStatus("changed on the server; your unsaved changes are kept", false);
  }
  if (IWindow* w = getWindow()) w->setText(formatTitle());
  // Subclasses are called last, when the objects, the working copy, the form and the title already
  // agree.
  if (code == 1) onObjectChanged(edited);
}

// ---- closing --------------------------------------------------------------------------------

void ObjectWindow::detach() {
  validationTimer = nullptr;
  mirrorSubscription = nullptr;
  pendingAdd = nullptr;
  addCompletion = Completion();
  if (Confirmer* confirmer = session ? session->confirmer() : nullptr) {
    // The confirmer may still hold callbacks with a bare pointer to this window; they are
    // withdrawn here so that none is called after it is gone.
    confirmer->forgetCallback(Completion(&ObjectWindow::okDone, this));
    confirmer->forgetCallback(Completion(&ObjectWindow::applyDone, this));
    if (removalListener) confirmer->forgetListener(removalListener);
  }
}

void ObjectWindow::close() {
  // Detaching comes before the test of closed, so a window that never got a frame, and is closed
  // from the start, lets go as well.
  detach();
  if (closed) return;
  // Set before destroy(), whose event leads to onFrameDestroyed; a nested close() then returns
  // without destroying the frame twice.
  closed = true;
  if (IWindow* w = getWindow()) w->destroy();
}

// Covers a frame that goes without close(), for example with its owner: only the bookkeeping is
// left, and the frame is not destroyed again.
void ObjectWindow::onFrameDestroyed(IEvent*) {
  closed = true;
  detach();
}

void ObjectWindow::onFocus(IEvent*) {
  // Passes the focus from the frame on to the form, so that the keyboard works in its views.
  if (form && form->getLayout())
    if (IWindow* w = form->getLayout()->getWindow()) w->setFocus();
}
