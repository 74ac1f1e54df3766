/*
 * Collects changes in a current transaction and carries it to the server in steps, each later step
 * started by the reply to the one before. Call begin first, then add or paste, then confirm,
 * commitNow or copy, which take the transaction out of current. prepareTexts enters it in active,
 * commit sends the first request, and replies come back through onStepReply to finish and done.
 * Reply callbacks hold the transaction but only a plain pointer to the confirmer, so the
 * destructor has to drop request handles and timers.
 */
#include "client/session/confirmer.h"
#include "base/diag.h"
#include "base/event_records.h"
#include "base/log.h"
#include "base/ostream.h"
#include "base/stringstream.h"
#include "base/timer.h"
#include "base/version.h"
#include "client/session/clipboard_watcher.h"
#include "client/session/session.h"
#include "common/mirror.h"
#include "message/vocabulary.h"
#include "model/baseobject.h"
#include "model/file_writer.h"
#include "model/marks.h"
#include "model/objectinterface.h"
#include "model/types/config.h"
#include "model/types/file.h"
#include "model/xml.h"
#include <cstring>

namespace {

// The answer of one question, bound to its transaction until the confirmer lets go.
class AnswerListener : public EventListener {
public:
  // Both pointers are plain, not counted: the transaction holds this listener, so a counted
  // pointer back would keep the two alive for good.
  AnswerListener(Confirmer* c, ConfirmTransaction* t) : confirmer(c), transaction(t) {}
  void onEvent(IEvent* event) override {
    FlagEvent* answer = static_cast<FlagEvent*>(event);
    Confirmer* c = confirmer;
    ConfirmTransaction* t = transaction;
    // Detaching first makes a second event do nothing. The pointers are copied to locals before
    // that because onAnswer drops the transaction's handle on this listener, which may be the last
    // one.
    detach();
    if (c && t) c->onAnswer(t, answer && answer->flag());
  }
  void detach() {
    confirmer = nullptr;
    transaction = nullptr;
  }

private:
  Confirmer* confirmer;
  ConfirmTransaction* transaction;
};

// The server configuration while the session holds it, else null.
Config* configOf(Session* session) {
  if (!session || !session->getRootList()) return nullptr;
  AMirror* m = session->mirrorOf<Config>();
  BaseObject* first = m ? m->next(nullptr) : nullptr;
  // The interface is compared before the cast, so a first entry of another class gives null
  // instead of a wrongly typed pointer.
  if (first && first->getInterface() == Config::typeInterface()) return static_cast<Config*>(first);
  return nullptr;
}

// A pasted File with no full name of its own is placed in its folder ("parentID", a
// directory of the File mirror) under the folder's full name, as the server names it.
void placeInFolder(BaseObject* object, AMirror* files) {
  File* file = dynamic_cast<File*>(object);
  if (!file || !file->fullName.empty() || !files) return;
  // With a folder whose full name is "maps/old", a file named "a.png" becomes "maps/old/a.png".
  // When the parent is unknown, is no directory or has no full name, the file's full name stays
  // empty.
  File* folder = dynamic_cast<File*>(files->find(file->parentID));
  if (folder && folder->type == FILE_KIND_DIRECTORY && !folder->fullName.empty())
    file->fullName = folder->fullName + "/" + file->name;
}

bool sameCompletion(const Confirmer::Completion& a, const Confirmer::Completion& b) {
  // The two words of the values: equal for the same plain function or the same function
  // with the same context.
  static_assert(sizeof(Confirmer::Completion) == 2 * sizeof(void*), "a function is two words");
  return memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(a)) == 0;
}

}  // namespace

Confirmer::Confirmer(Session* s, ConfirmerUi* u) : session(s), ui(u ? u : newDefaultConfirmerUi()) {}

Confirmer::~Confirmer() {
  // Each listener is detached before its box is closed, because closing may deliver a last "No" to
  // a confirmer that is being destroyed. Clearing requests and deferred then drops the callbacks
  // that point to this object.
  current = nullptr;
  for (Ptr<ConfirmTransaction>& t : active) {
    if (t->answerHandler) static_cast<AnswerListener*>(t->answerHandler.get())->detach();
    if (t->dialog) {
      Ptr<IBase> dialog = t->dialog;
      t->dialog = nullptr;
      ui->closeQuestion(dialog);
    }
  }
  requests.clear();
  deferred.clear();
  active.clear();
  session = nullptr;
}

void Confirmer::begin(EventListener* listener, const Completion& completion) {
  current = new ConfirmTransaction(this, listener, completion);
}

// The fields are written into the message now, so later edits of the object do not reach the
// request. The mask has no effect for a removal or a move.
void Confirmer::add(AMirror* mirror, uint32_t operation, BaseObject* object, uint32_t position, uint32_t fieldMask) {
  ZELK_ASSERT_TEXT(current, "current");
  nv::message m;
  m.setU32Array(nv::SYS_TO, mirror->getPath());
  m.setU32(nv::SYS_CMD, operation);
  if (operation != nv::CMD_ADDOBJ) m.setU32(nv::STD_ID, object->getId());
  if (operation == nv::CMD_MOVEOBJ)
    m.setU32(nv::STD_NEXTID, position);
  else if (operation != nv::CMD_REMOVEOBJ)
    object->putFields(m, fieldMask);
  current->messages.push_back(m);
  // The first operation decides whether confirm asks, while the type name is overwritten by each
  // call. A removal followed by a change of another type therefore still asks, with the second
  // object's type in the text.
  if (current->firstOperation == 0) current->firstOperation = operation;
  current->typeName = object->getInterface()->name;
}

void Confirmer::confirm(IWindow* parent) {
  Ptr<ConfirmTransaction> t = current;
  // Current is emptied before anything is called, so a listener or completion can begin a new
  // transaction at once, and a second confirm without a begin does nothing.
  current = nullptr;
  if (!t) return;
  prepareTexts(t);
  t->quiet = false;
  Config* config = configOf(session);
  // Without a configuration the type's default ("confirmRemove" set) holds: ask.
  bool ask = t->firstOperation == nv::CMD_REMOVEOBJ && (!config || config->confirmRemove);
  if (!ask) {
    commit(t, true);
    return;
  }
  t->answerHandler = new AnswerListener(this, t);
  t->dialog = ui->askYesNo(parent, t->title, t->question, t->answerHandler);
  // A null dialog whose handler is already gone means the answer came during askYesNo and was
  // committed by onAnswer. Without the second test the listener would be told twice.
  if (!t->dialog && t->answerHandler) {
    // No question could be shown: nothing is sent without the operator's yes.
    static_cast<AnswerListener*>(t->answerHandler.get())->detach();
    t->answerHandler = nullptr;
    cout << "Confirmer: cannot ask \"" << t->question << "\": not sent" << endl;
    commit(t, false);
  }
}

void Confirmer::commitNow() {
  Ptr<ConfirmTransaction> t = current;
  current = nullptr;
  if (!t) return;
  prepareTexts(t);
  t->quiet = true;
  commit(t, true);
}

void Confirmer::copy() {
  Ptr<ConfirmTransaction> t = current;
  current = nullptr;
  if (!t) return;
  t->quiet = true;
  // Must be set before prepareTexts: it makes even a single message go into a container. Otherwise
  // one added removal would leave containers empty, and commit would send it as a real removal.
  t->copy = true;
  prepareTexts(t);
  commit(t, true);
}

void Confirmer::paste(IXmlStore* store, uint32_t pasteTarget) {
  ZELK_ASSERT_TEXT(current, "current");
  ConfirmTransaction* t = current;
  t->quiet = false;
  t->paste = true;
  t->pasteTarget = pasteTarget;
  // Marks the transaction as an add, so confirm sends a paste without asking, even if the first
  // message added earlier was a removal.
  t->firstOperation = nv::CMD_ADDOBJ;
  if (!store) return;
  // Marks for undoing a failed paste. With 2 messages added earlier and 3 read before the store
  // fails, the list shrinks from 5 back to 2, so the earlier ones stay.
  uint32_t before = t->messages.size();
  uint32_t filesBefore = t->files.size();
  bool first = true;
  Ptr<StringMap> record;
  while (store->next(record)) {
    Ptr<BaseObject> object(createObjectFromRecord(*record));
    if (!object) continue;  // a record of a type this client does not know
    // The contents a File record carries wait with the transaction, not with the object.
    placeInFolder(object, session ? session->mirrorOf<File>() : nullptr);
    ImportedContents file;
    if (takeImportedFile(object, file)) {
      if (file.relative.empty()) {  // refused, and said
        ui->showError("Error", "The file \"" + object->name + "\" is not pasted: its name is not a plain file name");
        continue;
      }
      t->files.push_back(file);
    }
    // The first pasted record names the type in the texts, unlike add, where the last object does.
    if (first) t->typeName = object->getInterface()->name;
    first = false;
    t->messages.push_back(objectToRequest(object));
  }
  // Read after the loop because next returns false both at the end of the records and at a fault;
  // only the error text tells them apart.
  string error = store->errorText();
  if (!error.empty()) {
    // A broken export pastes nothing rather than the part before the fault.
    while (t->messages.size() > before) t->messages.pop_back();
    while (t->files.size() > filesBefore) t->files.pop_back();
    cout << "Confirmer: paste failed: " << error << endl;
    ui->showError("Error", error);
  }
}

// The transaction itself goes on: an open question can still be answered and its requests are
// still sent, but this listener no longer hears the decision.
void Confirmer::forgetListener(EventListener* listener) {
  if (current && current->listener.get() == listener) current->listener = nullptr;
  for (Ptr<ConfirmTransaction>& t : active)
    if (t->listener.get() == listener) t->listener = nullptr;
}

// Clearing the completion also changes error handling: onStepReply shows an error reply in a box
// once a transaction that is not quiet has no completion.
void Confirmer::forgetCallback(const Completion& completion) {
  if (current && sameCompletion(current->completion, completion)) current->completion = Completion();
  for (Ptr<ConfirmTransaction>& t : active)
    if (sameCompletion(t->completion, completion)) t->completion = Completion();
}

void Confirmer::undo() {
  nv::message m;
  m.setU32Array(nv::SYS_TO, rootListPath());
  m.setU32(nv::SYS_CMD, CMD_TX_UNDO);
  // Runs beside the transactions: neither current nor active is touched, and the callback only
  // reports errors.
  send(m, nullptr, true);
}

void Confirmer::redo() {
  nv::message m;
  m.setU32Array(nv::SYS_TO, rootListPath());
  m.setU32(nv::SYS_CMD, CMD_TX_REDO);
  send(m, nullptr, true);
}

// Runs once the messages are complete, since it counts and packs them. Empty containers tell
// commit to send the message alone: one plain change stays unpacked, two are packed. From here
// active keeps the transaction until done removes it.
void Confirmer::prepareTexts(ConfirmTransaction* t) {
  ConfirmTexts texts = makeConfirmTexts(t->firstOperation, t->typeName, t->messages.size());
  t->title = texts.title;
  t->question = texts.question;
  t->result = texts.result;
  if (t->messages.size() > 1 || t->copy || t->paste) t->containers = packContainers(t->messages);
  active.push_back(t);
}

void Confirmer::onAnswer(ConfirmTransaction* t, bool yes) {
  Ptr<ConfirmTransaction> hold(t);
  // The question is over, so both handles go before commit; the destructor would otherwise try to
  // close it again. The local handle keeps the transaction alive while its listener is released.
  t->dialog = nullptr;
  t->answerHandler = nullptr;
  commit(t, yes);
}

void Confirmer::commit(ConfirmTransaction* t, bool yes) {
  Ptr<ConfirmTransaction> hold(t);
  // A paste declined writes none of its files.
  if (!yes) t->files.clear();
  if (yes) {
    nv::message m;
    if (t->containers.empty()) {
      if (!t->messages.empty()) m = t->messages[0];
      // A lone message has no begin or finish request, so its first reply must already lead to
      // done.
      t->finishing = true;
    } else {
      m.setU32Array(nv::SYS_TO, rootListPath());
      m.setU32(nv::SYS_CMD, CMD_TX_BEGIN);
    }
    if (!m.isEmpty()) send(m, t, false);
  }
  // The decision is told after the request is sent but ahead of its reply: even without a
  // connection, send delivers the error through a timer, not from inside this call.
  if (Ptr<EventListener> listener = t->listener) {
    FlagEvent decision(yes);
    listener->onEvent(&decision);
  }
}

void Confirmer::onStepReply(ConfirmTransaction* t, nv::message& reply) {
  Ptr<ConfirmTransaction> hold(t);
  // An error at any step ends the transaction, and containers still waiting are not sent. A
  // completion takes the place of the error box, since done hands it the same reply.
  if (reply.isError()) {
    if (!t->completion && !t->quiet) ui->showError("Error", nv::errorText(reply));
    done(t, reply);
    return;
  }
  // The id is kept from the first good reply that carries one, and the containers and the finish
  // request repeat it.
  if (t->transactionId == TX_NO_ID) t->transactionId = reply.getU32(TX_ID_KEY, TX_NO_ID);
  if (!t->containers.empty()) {
    // One container leaves per reply. With two containers the requests are begin, container,
    // container, finish, and each waits for the answer to the one before. The copy is taken before
    // erase destroys the element.
    nv::message c = t->containers[0];
    t->containers.erase(t->containers.begin());
    c.setU32(TX_ID_KEY, t->transactionId);
    send(c, t, false);
    return;
  }
  finish(t, reply);
}

void Confirmer::finish(ConfirmTransaction* t, nv::message& reply) {
  if (t->finishing) {
    done(t, reply);
    return;
  }
  // A copy comes through here repeatedly: each reply may add objects, and until one carries the
  // done flag another finish request is sent. Replies with 40, 40 and 5 objects, the last one
  // flagged, give one export of 85 messages.
  if (t->copy) {
    vector<nv::bytes> objects;
    reply.findMessageArray(nv::STD_OBJS, objects);
    for (const nv::bytes& flat : objects) {
      bool ok = false;
      nv::message m(flat, &ok);
      if (ok)
        t->results.push_back(m);
      else
        cout << "Confirmer: copy: an unreadable object skipped" << endl;
    }
    if (reply.getBool(TX_COPY_DONE_KEY, false)) {
      cout << "copy done" << endl;
      string text = exportXml(t->results);
      if (!ui->setClipboardText(text)) {
        cout << "Confirmer: the clipboard refused the copy" << endl;
        ui->showError("Error", "cannot put the copied objects on the clipboard");
      }
      done(t, reply);
      return;
    }
  } else {
    // Set before the request goes out, so that its reply ends the transaction instead of sending
    // finish again.
    t->finishing = true;
  }
  nv::message m;
  m.setU32Array(nv::SYS_TO, rootListPath());
  m.setU32(nv::SYS_CMD, CMD_TX_FINISH);
  m.setU32(TX_ID_KEY, t->transactionId);
  m.setString(nv::STD_DESCR, t->result);
  if (t->copy) m.setBool(TX_COPY_KEY, true);
  if (t->paste) {
    m.setBool(TX_PASTE_KEY, true);
    m.setU32(TX_PASTE_TARGET_KEY, t->pasteTarget);
  }
  send(m, t, false);
}

void Confirmer::done(ConfirmTransaction* t, nv::message& reply) {
  Ptr<ConfirmTransaction> hold(t);
  // Files are written only after a good final reply and before the completion runs, so the
  // completion finds them in place. A failed write is shown but does not stop the remaining files.
  if (!t->files.empty()) {
    if (reply.isError()) {
      cout << "Confirmer: the paste was refused: " << t->files.size() << " pasted files not written" << endl;
    } else {
      for (const ImportedContents& file : t->files)
        if (!writeImportedFile(file))
          ui->showError("Error", "The pasted file \"" + file.relative + "\" could not be written");
    }
    t->files.clear();
  }
  // The completion runs from a copy, so it may call forgetCallback on itself while running. The
  // transaction is still in active at that moment.
  Completion completion(t->completion);
  if (completion) completion(reply);
  active.removeAll(Ptr<ConfirmTransaction>(t));
}

string Confirmer::exportXml(const vector<nv::message>& results) {
  ostringstream out;
  out << "<?xml version=\"1.0\" ?>\r\n";
  out << "<zelk version=\"" << clientVersion() << "\">\r\n";
  // Mirror 1 is the root list that maps list ids to types. Without a session no object can be
  // built, and the text holds just the empty root element.
  AMirror* root = session ? session->findMirror(1) : nullptr;
  for (const nv::message& m : results) {
    Ptr<BaseObject> object(objectFromMessage(root, m));
    if (object) object->getInterface()->writeXml(object, out);
  }
  out << "</zelk>\r\n";
  return out.str();
}

uint32_t Confirmer::pendingCount() const {
  uint32_t n = 0;
  // Answered handles stay in the list until the next keep, so the size of the list would count too
  // many.
  for (const Ptr<PendingRequest>& r : requests)
    if (r->isPending()) ++n;
  return n;
}

void Confirmer::keep(PendingRequest* request) {
  // Answered requests are never called again: only the waiting ones need their handles.
  for (uint32_t i = requests.size(); i-- > 0;)
    if (!requests[i]->isPending()) requests.erase(requests.begin() + i);
  requests.push_back(Ptr<PendingRequest>(request));
}

void Confirmer::send(nv::message& msg, ConfirmTransaction* t, bool undoRedo) {
  PendingRequest::Callback callback;
  if (undoRedo) {
    callback = [this](nv::message& reply) {
      if (reply.isError()) ui->showError("Error", nv::errorText(reply));
    };
  } else {
    // The captured handle keeps the transaction alive until the callback is dropped, even if
    // active no longer holds it.
    Ptr<ConfirmTransaction> hold(t);
    callback = [this, hold](nv::message& reply) { onStepReply(hold, reply); };
  }
  PendingRequest* request = session ? session->request(msg, callback) : nullptr;
  if (request) {
    keep(request);
    return;
  }
  // Not connected: the step fails like a refused request, once the caller's stack unwound.
  cout << "Confirmer: not connected, request not sent" << endl;
  for (uint32_t i = deferred.size(); i-- > 0;)
    if (!static_cast<Timer*>(deferred[i].get())->isPending()) deferred.erase(deferred.begin() + i);
  deferred.push_back(Ptr<IBase>(new Timer(0, [callback]() {
    nv::message error(nv::ERROR_FAILED, strview("not connected"));
    callback(error);
  })));
}

Confirmer* newConfirmer(Session* session) { return new Confirmer(session); }

nv::message objectToRequest(BaseObject* object) {
  nv::message m;
  ObjectInterface* iface = object->getInterface();
  // A type id of 0xFFFFFFFF means the type has none, and the request then goes without SYS_TO.
  if (iface && iface->typeId != 0xFFFFFFFFu) m.setU32Array(nv::SYS_TO, nv::makePath(103, iface->typeId, 0xFFFFFFFFu));
  object->putFields(m, MASK_SEND);
  return m;
}

BaseObject* objectFromMessage(AMirror* rootMirror, const nv::message& msg) {
  vector<uint32_t> to = msg.getU32Array(nv::SYS_TO);
  if (to.size() != 2 || !rootMirror) return nullptr;
  // For SYS_TO [103, 7], entry 7 of the root list is looked up and its type name selects the
  // factory. The interface test must come before the cast, as the root mirror may hold other
  // classes.
  BaseObject* entry = rootMirror->find(to[1]);
  if (!entry || entry->getInterface() != ObjectList::typeInterface()) return nullptr;
  ObjectInterface* iface = ObjectInterface::byName(static_cast<ObjectList*>(entry)->type);
  if (!iface || !iface->factory) return nullptr;
  BaseObject* object = iface->factory();
  if (!object) return nullptr;
  object->getFields(msg, MASK_SEND);
  return object;
}

namespace {

class LogConfirmerUi : public ConfirmerUi {
public:
  IBase* askYesNo(IWindow*, const string& title, const string& question, EventListener*) override {
    cout << "Confirmer: " << title << ": " << question << "? (no one to answer)" << endl;
    // Null makes confirm detach the listener and commit a "No". Transactions that need no question
    // are still sent.
    return nullptr;
  }
  void closeQuestion(IBase*) override {}
  void showError(const string& title, const string& text) override { cout << title << ": " << text << endl; }
  bool setClipboardText(const string& text) override { return processClipboard()->setText(text); }
};

}  // namespace

ConfirmerUi* newLogConfirmerUi() { return new LogConfirmerUi; }
