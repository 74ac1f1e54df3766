// The way every change of the operator leaves the client: the session's Confirmer. A
// caller opens a transaction, adds one message per object and then confirms it (asking
// the operator first when the server configuration wants removals confirmed), commits it
// at once, or turns it into a copy to the clipboard. One message travels alone, unchanged;
// several messages, a copy or a paste travel as one server transaction (begin, containers,
// finish with a description). Nothing changes locally: the mirrors show the result when the
// server notifies them.
//
//   Confirmer* c = newConfirmer(session);
//   c->begin(listener, completion);                   // listener: FlagEvent(sent or declined)
//   c->add(devices, nv::CMD_REMOVEOBJ, device, 0xFFFFFFFF);
//   c->confirm(window);                               // asks "Confirm Device Remove" first
//
//   c->begin(nullptr, ConfirmTransaction::Completion());
//   c->add(devices, nv::CMD_REMOVEOBJ, a, 0xFFFFFFFF); c->add(devices, nv::CMD_REMOVEOBJ, b, 0xFFFFFFFF);
//   c->copy();                                        // the objects' XML export on the clipboard
//
//   c->begin(nullptr, done);
//   c->paste(store, target);                          // records of an XML export as new objects
//   c->confirm(window);
//
// The question, the error notices and the clipboard go through a ConfirmerUi: the
// product's shows the toolkit's message boxes and uses the process clipboard; tests answer
// it themselves. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/tree.h"
#include "base/vector.h"
#include "client/session/transaction.h"
#include "message/message.h"
#include "model/objectinterface.h"
#include "net/zibmsng.h"
#include <cstdint>

class AMirror;
class BaseObject;
class IWindow;
class IXmlStore;
class Session;

// The operator's side of the Confirmer.
class ConfirmerUi : public IBase {
public:
  // Asks the question with "Yes" and "No" above the parent (null: the main window); the
  // answer reaches the listener later as a FlagEvent (true for Yes; false for No and for a
  // question closed without an answer). Returns the open question (closeQuestion takes
  // it), or null when none could be shown (the listener then hears nothing).
  virtual IBase* askYesNo(IWindow* parent, const string& title, const string& question, EventListener* answer) = 0;
  // Closes a question still open; its listener must have been detached before.
  virtual void closeQuestion(IBase* question) = 0;
  // A notice with an "Ok" button, above the main window.
  virtual void showError(const string& title, const string& text) = 0;
  // Puts the text on the clipboard as plain text; false when the clipboard refused it.
  virtual bool setClipboardText(const string& text) = 0;
};

// The product's operator side (message boxes and the process clipboard; natively: the log
// and the process's in-memory clipboard). New with count 0.
ConfirmerUi* newDefaultConfirmerUi();

class Confirmer : public IBase {
public:
  typedef ConfirmTransaction::Completion Completion;

  // Without a ui the default one is used.
  explicit Confirmer(Session* session, ConfirmerUi* ui = nullptr);
  // Drops the current transaction, closes every open question, cancels every request.
  ~Confirmer() override;

  // A new current transaction (one never confirmed before is dropped). The listener is
  // told the decision (FlagEvent: true sent, false declined) before any reply; the
  // completion gets the final reply (an error reply included).
  virtual void begin(EventListener* listener, const Completion& completion);
  // One change of the current transaction (there must be one): SYS_TO the mirror's path,
  // SYS_CMD the operation, STD_ID the object's id (not for an add), STD_NEXTID = position
  // for a move, the object's fields (mask 5) for every operation but remove and move. A
  // property window that sends only what the operator changed adds MASK_CHANGED to the
  // field mask (the fields that differ from the object's shadow).
  virtual void add(AMirror* mirror, uint32_t operation, BaseObject* object, uint32_t position,
                   uint32_t fieldMask = MASK_SEND);
  // Sends without asking; no error box.
  virtual void commitNow();
  // Asks first when the configuration's "confirmRemove" is set and the first operation is a
  // removal; otherwise sends. Error replies are shown unless there is a completion.
  virtual void confirm(IWindow* parent);
  // The objects named by the messages added (removals) are copied: their XML export goes
  // to the clipboard when the server has sent them all.
  virtual void copy();
  // Appends one add per record of the store (records of unknown types are skipped); the
  // caller confirms or commits afterwards. A store that reports an error pastes nothing:
  // the error is shown and the transaction stays empty. The contents a File record carries
  // go with the transaction: they are written below the data directory's "files" directory,
  // in the file's folder ("parentID"), when the paste is carried out (the server's reply to
  // its finish is good), and dropped when it is refused or declined; a File record whose
  // name would be written outside that directory is left out, with an error shown.
  virtual void paste(IXmlStore* store, uint32_t pasteTarget);
  // Clears this listener of the current and every active transaction.
  virtual void forgetListener(EventListener* listener);
  // Clears every completion equal to this one (same plain function or same function with
  // the same context; a bound member or lambda equals only a copy of itself that shares
  // its words, i.e. none).
  virtual void forgetCallback(const Completion& completion);
  // {SYS_TO = [103, 1], SYS_CMD = 10} or 11; an error reply is always shown.
  virtual void undo();
  virtual void redo();

  // The steps, public for tests.
  void prepareTexts(ConfirmTransaction* t);
  void commit(ConfirmTransaction* t, bool yes);
  void onAnswer(ConfirmTransaction* t, bool yes);
  void onStepReply(ConfirmTransaction* t, nv::message& reply);
  void finish(ConfirmTransaction* t, nv::message& reply);
  void done(ConfirmTransaction* t, nv::message& reply);
  // The export text of the copied objects ("\r\n" line ends, the "zelk" root element with
  // the client's version); messages that build no object are skipped.
  string exportXml(const vector<nv::message>& results);

  Session* getSession() const { return session; }
  ConfirmerUi* getUi() const { return ui; }
  ConfirmTransaction* getCurrent() const { return current; }
  uint32_t activeCount() const { return active.size(); }
  ConfirmTransaction* getActive(uint32_t i) const { return i < active.size() ? active[i].get() : nullptr; }
  // Requests sent and still waiting for their replies.
  uint32_t pendingCount() const;

private:
  // Sends through the session and keeps the handle; without a connection the reply
  // callback gets an error reply on the next turn of the wait loop.
  void send(nv::message& msg, ConfirmTransaction* t, bool undoRedo);
  void keep(PendingRequest* request);

  Ptr<Session> session;
  vector<Ptr<ConfirmTransaction>> active;
  Ptr<ConfirmTransaction> current;
  vector<Ptr<PendingRequest>> requests;
  Ptr<ConfirmerUi> ui;
  vector<Ptr<IBase>> deferred;
};

// The session's Confirmer (count 0).
Confirmer* newConfirmer(Session* session);

// The request of a pasted object: SYS_TO = [103, its type id] (when the type has one) and
// its fields with mask 5, no SYS_CMD.
nv::message objectToRequest(BaseObject* object);
// The object that a copied message describes: SYS_TO [103, list id] names a root list
// entry whose "type" gives the class; the fields are read with mask 5. Null when any step
// fails. No reference taken.
BaseObject* objectFromMessage(AMirror* rootMirror, const nv::message& msg);

// An operator side without windows: questions are logged and left unanswered (so nothing
// that needs a yes is sent), notices are logged, the clipboard is processClipboard().
// New with count 0.
ConfirmerUi* newLogConfirmerUi();
