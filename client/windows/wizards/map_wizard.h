// What the map wizards share: a Wizard over the main window whose adds go to the server one
// after the other through AddChain, each started from the reply of the one before, with the
// rollback that keeps the server as it was when the wizard does not finish (Back removes
// the step's object; Cancel and closing the window remove what was added, also what an add
// still on its way creates; an error reply removes everything added and shows the server's
// text in the message box "Error"). A subclass names its slots' mirrors, sends with
// sendAdd or sendChange, and continues in onAnswer:
//
//   class AddThing : public MapWizard {
//     AddThing(Session* s) : MapWizard(s, "Add Thing", 2) { setSlotMirror(0, things); ... }
//     void onPageChanged() override { if (finishing) sendAdd(0, thing, false); }
//     void onAnswer(int32_t slot, uint32_t id, nv::message& reply) override { ... }
//   };
//
// A wizard with a request on its way stays alive until the reply has been handled, also
// after its window went. GUI thread only.
#pragma once
#include "base/string.h"
#include "client/windows/wizards/core/add_chain.h"
#include "gui/wizard.h"
#include "message/message.h"
#include <cstdint>

class AMirror;
class BaseObject;
class MessageBox;
class PendingRequest;
class Session;

class MapWizard : public Wizard {
public:
  // slots: how many objects the chain may add.
  MapWizard(Session* session, const string& title, int32_t slots);
  ~MapWizard() override;

  Session* getSession() const { return session.get(); }
  const AddChain& getChain() const { return chain; }
  bool isRequestPending() const { return chain.pending(); }
  // The error box shown last (null before any), for tests.
  MessageBox* getErrorBox() const { return errorBox.get(); }
  // The text of the last refused step ("" while none was).
  const string& getErrorText() const { return errorText; }

protected:
  // The mirror through which the slot's object is added and removed (null: the slot's
  // object is never removed, as the last change that only ties two objects together).
  void setSlotMirror(int32_t slot, AMirror* mirror);
  // CMD_ADDOBJ of the object through the slot's mirror, the reply to onAnswer; "Back" and
  // "Next" off while it runs. False when nothing could be sent.
  bool sendAdd(int32_t slot, BaseObject* object, bool flag);
  // CMD_SETOBJ of an added object through a mirror as the chain's step in the slot (its
  // answer rolls back on an error like an add's).
  bool sendChange(int32_t slot, AMirror* mirror, BaseObject* object, bool flag);
  // The answer to the slot's request, accepted: id is the new object's (or the changed one's).
  virtual void onAnswer(int32_t slot, uint32_t id, nv::message& reply) = 0;
  // Back over the slot: its object is removed from the server.
  void stepBack(int32_t slot);
  // The window went before the end: what was added goes (now, or when the pending reply
  // arrives).
  void abandon();
  // The chain is complete.
  void done() { chain.finish(); }
  AddChain& chainState() { return chain; }

private:
  bool send(int32_t slot, uint32_t command, AMirror* mirror, BaseObject* object, bool flag);
  void onReply(nv::message& reply);
  void removeAll(const AddChain::Removals& removals);
  void showError(const string& text);

  Ptr<Session> session;
  AddChain chain;
  vector<Ptr<AMirror>> mirrors;
  Ptr<PendingRequest> request;
  uint32_t pendingObjectId = AddChain::NONE;
  // Held while a request is on its way, so that its reply is handled after the window went.
  Ptr<IBase> selfWhilePending;
  Ptr<MessageBox> errorBox;
  string errorText;
};
