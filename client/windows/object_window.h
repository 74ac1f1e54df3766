// The property window of server objects: a top-level frame with a form of views bound to
// a working copy of the objects' fields, the button row "Ok", "Cancel", "Apply" (and, as
// asked, "Notes", "Copy" and "Remove") and a status line. One window edits one object,
// several objects of one type at once (the values they share; a field where they differ
// shows the type's default), or a new object (id -1). A subclass adds its views in its
// own constructor:
//
//   class ToolWindow : public ObjectWindow {
//     ToolWindow(IBase* parent, Session* s, AMirror* m, ObjectArray* o)
//         : ObjectWindow(parent, s, m, o, false, true, true, true) {
//       Tool* t = static_cast<Tool*>(getWorkingCopy());
//       getForm()->addView(newTextView("Name", &t->name, 1, 64));
//       getForm()->load();
//     }
//   };
//   windows->open(new ToolWindow(main, session, tools, objects), "Tool", id, nullptr);
//
// Nothing changes locally: a save sends the changed fields only, through the session's
// Confirmer (CMD_SETOBJ per object, several as one transaction) or, for a new object, as
// CMD_ADDOBJ through the mirror; the window follows the mirror's changes and removals. A
// field the operator set is sent even when it shows the value the form showed before
// (several objects that differ in it all get it). When the server changes an object while
// the operator edits, the fields the operator changed keep the operator's value (their
// caption stays marked as changed, and the status line says so) and the others take the
// server's. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/function.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "gui/persist.h"
#include "message/message.h"
#include "net/zibmsng.h"
#include <cstdint>

class AMirror;
class BaseObject;
class ButtonBar;
class Form;
class IWindow;
class ObjectArray;
class Session;
class StatusBar;
class Timer;
class TopWindow;

class ObjectWindow : public IBase, public IPersistent {
public:
  typedef function<void(nv::message&)> Completion;
  enum : int32_t {
    BUTTON_OK = 1,
    BUTTON_CANCEL = 2,
    BUTTON_APPLY = 3,
    BUTTON_GAP = 4,
    BUTTON_NOTES = 5,
    BUTTON_COPY = 6,
    BUTTON_REMOVE = 7,
  };
  static const uint32_t VALIDATION_MS = 250;
  static const int32_t STATUS_FIELD = 0;
  static const uint32_t STATUS_ERROR_COLOUR = 255;  // red (0x00BBGGRR)

  // The objects (not empty) are kept; those the mirror holds itself are replaced by copies,
  // so the window never changes the mirror. parent: whose window owns the frame (null:
  // none). The frame is not shown: the window manager shows it.
  ObjectWindow(IBase* parent, Session* session, AMirror* mirror, ObjectArray* objects, bool tabbed, bool copy,
               bool notes, bool remove);
  // Closes the window, then lets everything go.
  ~ObjectWindow() override;
  // Forwarded to the frame (1: its window).
  void* queryInterface(int id) override;

  // After the window reloaded an object that changed on the server.
  virtual void onObjectChanged(BaseObject* object) {}
  // The form's persisted state (for instance the active tab).
  virtual void loadSettings(const StringMap& settings);
  virtual void saveSettings(StringMap::Holder& settings);
  // IPersistent: loadSettings and saveSettings.
  void load(const StringMap& settings) override { loadSettings(settings); }
  void save(StringMap::Holder& settings) override { saveSettings(settings); }

  // Sends the fields of the working copy that differ from what the form was showing (and
  // those the operator set) to the server; the completion gets the reply. False when
  // nothing could be sent (no confirmer, no connection); the completion is then not
  // called.
  bool save(const Completion& completion);
  // "Ok", "Apply", "Cancel", "Remove", "Copy", "Notes" (what the buttons do).
  void ok();
  void apply();
  void removeObjects();
  void copyObject();
  void showNotes();
  // Detaches and destroys the frame, once.
  void close();
  // Checks the form and shows its first complaint (what the 250 ms timer does).
  void validate();

  BaseObject* getWorkingCopy() const { return working; }
  ObjectArray* getObjects() const { return objects; }
  Form* getForm() const { return form; }
  ButtonBar* getButtons() const { return buttons; }
  StatusBar* getStatus() const { return status; }
  TopWindow* getFrame() const { return frame; }
  IWindow* getWindow() const;
  Session* getSession() const { return session; }
  AMirror* getMirror() const { return mirror; }
  bool isClosed() const { return closed; }
  // The status line's text.
  const string& getStatusText() const { return statusText; }
  // The title the window should have now.
  string formatTitle();
  // The field texts the form was filled from (the objects' common values, the default where
  // they differ), in the type's field order, and whether each field differs among the
  // objects.
  const vector<string>& getReferenceTexts() const { return reference; }
  const vector<bool>& getMixedFields() const { return mixed; }

  // The mirror's event (public for tests).
  void onMirrorChange(uint32_t code, void* item);

protected:
  // The text of the status line, red for errors.
  void setStatus(const string& text, bool error);
  // "Ok" and "Apply" (the validation's); nothing while a save is on its way.
  void setSaveButtonsEnabled(bool on);
  // A save on its way greys "Ok", "Cancel" and "Apply"; its end gives "Cancel" back and
  // "Ok" and "Apply" as the last validation left them.
  void setSaving(bool on);
  // Lets go of what the window follows (timers, the mirror, the confirmer's callbacks) when
  // it closes or its frame goes; subclasses end what they keep running, then call this.
  virtual void detach();

private:
  void copyCommonValues();
  // The fields of a several-object window that the operator set through a view changed
  // since the last load, whatever value they hold now.
  vector<bool> fieldsSetByOperator();
  // The form's views into the working copy (checked with one object); false when a view
  // is invalid.
  bool storeForm();
  void saveAndThen(const Completion& completion);
  void onSaved(nv::message& reply, bool close);
  static void okDone(void* window, nv::message& reply);
  static void applyDone(void* window, nv::message& reply);
  void onAddReply(nv::message& reply);
  void onButton(IEvent* event);
  void onFrameDestroyed(IEvent* event);
  void onFocus(IEvent* event);
  void onRemoveDecided(IEvent* event);
  void startTimer();
  void onTimer();
  bool isIdField(uint32_t index) const;

  Ptr<IBase> mirrorSubscription;
  Ptr<PersistentDependence> persistence;
  Ptr<EventListener> removalListener;
  Ptr<Timer> validationTimer;
  string lastValidation;
  bool closed;
  bool saving = false;
  Ptr<PendingRequest> pendingAdd;
  Ptr<Session> session;
  Ptr<AMirror> mirror;
  Ptr<BaseObject> working;
  Ptr<ObjectArray> objects;
  Ptr<TopWindow> frame;
  Ptr<ButtonBar> buttons;
  Ptr<Form> form;
  Ptr<StatusBar> status;
  Ptr<SubscriptionList> subscriptions;
  vector<string> reference;
  vector<bool> mixed;
  // The completion of the pending add; the fields the operator set in the last store.
  Completion addCompletion;
  vector<bool> operatorSet;
  string statusText;
};
