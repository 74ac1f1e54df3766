/*
 * Runs a wizard's server commands one at a time and undoes them when a step fails or the window
 * goes early. send() records the step in chain before the command leaves, and onReply() reports
 * the result back to chain, which answers with the objects to remove. An accepted reply goes to
 * the subclass's onAnswer(), which may send the next step.
 */
#include "client/windows/wizards/map_wizard.h"
#include "base/ostream.h"
#include "client/session/session.h"
#include "common/mirror.h"
#include "gui/mainwindow.h"
#include "gui/messagebox.h"
#include "message/vocabulary.h"
#include "model/baseobject.h"

MapWizard::MapWizard(Session* s, const string& title, int32_t slots)
    : Wizard(getMainWindow(), title), session(s), chain(slots) {
  for (int32_t i = 0; i < slots; ++i) mirrors.push_back(Ptr<AMirror>());
}

MapWizard::~MapWizard() {
  request = nullptr;
  errorBox = nullptr;
}

void MapWizard::setSlotMirror(int32_t slot, AMirror* mirror) {
  if (slot >= 0 && slot < (int32_t)mirrors.size()) mirrors[slot] = mirror;
}

bool MapWizard::sendAdd(int32_t slot, BaseObject* object, bool flag) {
  AMirror* mirror = slot >= 0 && slot < (int32_t)mirrors.size() ? mirrors[slot].get() : nullptr;
  return send(slot, nv::CMD_ADDOBJ, mirror, object, flag);
}

bool MapWizard::sendChange(int32_t slot, AMirror* mirror, BaseObject* object, bool flag) {
  return send(slot, nv::CMD_SETOBJ, mirror, object, flag);
}

bool MapWizard::send(int32_t slot, uint32_t command, AMirror* mirror, BaseObject* object, bool flag) {
  if (!mirror || !object || !chain.sent(slot)) return false;
  Ptr<PendingRequest> sent(mirror->sendCommand(command, PendingRequest::Callback(this, &MapWizard::onReply), object, flag));
  if (!sent) {
    // No connection: the step counts as refused.
    nv::message refused;
    refused.setU32(nv::SYS_STATUS, 2);
    refused.setU32(nv::SYS_ERRNO, nv::ERROR_FAILED);
    // Called directly, so the rollback, the error box and close() have all run before send()
    // returns false.
    onReply(refused);
    return false;
  }
  request = sent;
  // A reply without STD_ID names the object it was sent for (a change, or an add the
  // server numbered as the client asked).
  pendingObjectId = object->getId();
  // The wizard now refers to itself; onReply() must clear this or the wizard is never freed.
  selfWhilePending = this;
  enableButtons(false);
  return true;
}

void MapWizard::onReply(nv::message& reply) {
  Ptr<MapWizard> keep(this);
  Ptr<PendingRequest> answered(request);
  request = nullptr;
  selfWhilePending = nullptr;
  int32_t slot = chain.pendingOn();
  string text;
  bool failed = reply.isError(nullptr, &text);
  if (failed && text.empty()) text = nv::errorText(reply);
  // A reply without an id to a change of object 57 yields 57; if the object's own id is NONE too,
  // the step counts as failed below.
  uint32_t id = failed ? AddChain::NONE : reply.getU32(nv::STD_ID, pendingObjectId);
  if (!failed && id == AddChain::NONE) {
    failed = true;
    text = "the server gave no id";
  }
  bool wasClosed = chain.state() == AddChain::CLOSED;
  removeAll(chain.replied(!failed, id));
  if (failed) {
    showError(text);
    close();
    return;
  }
  if (wasClosed) return;
  // Must precede onAnswer(): a next step sent from there turns the buttons off again, and the
  // reverse order would leave them on while it runs.
  enableButtons(true);
  onAnswer(slot, id, reply);
}

void MapWizard::stepBack(int32_t slot) { removeAll(chain.back(slot)); }

void MapWizard::abandon() { removeAll(chain.close()); }

void MapWizard::removeAll(const AddChain::Removals& removals) {
  for (const AddChain::Removal& r : removals) {
    AMirror* mirror = r.slot >= 0 && r.slot < (int32_t)mirrors.size() ? mirrors[r.slot].get() : nullptr;
    if (!mirror || !mirror->messenger) continue;
    nv::message remove;
    remove.setU32(nv::SYS_CMD, nv::CMD_REMOVEOBJ);
    remove.setU32Array(nv::SYS_TO, mirror->getPath());
    remove.setBool(MIRROR_COMMAND_FLAG, false);
    remove.setU32(nv::STD_ID, r.id);
    // The callback is empty: the outcome of a removal is neither awaited nor shown.
    mirror->messenger->send(remove, PendingRequest::Callback(), 0);
  }
}

void MapWizard::showError(const string& text) {
  errorText = text;
  cout << "MapWizard: " << text << endl;
  errorBox = showMessageBox(getMainWindow(), "Error", text, nullptr);
}
