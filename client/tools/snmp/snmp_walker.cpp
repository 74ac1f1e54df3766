#include "client/tools/snmp/snmp_walker.h"
#include "base/diag.h"
#include "client/session/session.h"
#include "client/session/snmp_querier.h"
#include "client/tools/snmp/snmp_text.h"
#include "common/mirror.h"
#include "message/vocabulary.h"
#include "model/types/mib.h"
#include "model/types/snmp_profile.h"

namespace {

const uint32_t SNMP_HANDLER = 34;
const uint32_t SNMP_WALK_COMMAND = 2;
const uint32_t WALK_GET_NEXT = 103;
const uint32_t SNMP_QUERY_TRIES = 105;
const uint32_t SNMP_QUERY_TIMEOUT = 106;

}  // namespace

nv::message makeWalkRequest(const nv::message& profileFields, int32_t agent, uint32_t address, const OID& oid,
                            bool getNext) {
  nv::message request = profileFields;
  uint32_t device = agent == -1 || agent == 0 ? 0xFFFFFFFFu : (uint32_t)agent;
  request.setU32Array(nv::SYS_TO, makeDevicePath(device, SNMP_HANDLER, 0xFFFFFFFFu));
  request.setU32(nv::SYS_CMD, SNMP_WALK_COMMAND);
  request.setU32(SNMP_QUERY_TARGET, address);
  nv::message varbind;
  varbind.setU32Array(VB_OID, oid.components());
  request.addMessage(SNMP_QUERY_ITEMS, varbind);
  if (getNext) request.setBool(WALK_GET_NEXT, true);
  return request;
}

SnmpWalker::SnmpWalker(Session* s)
    : walkType(WALK_ALL), address(0), agent(-1), profileId(-1), timeout(3000), tries(3), walking(false), session(s) {
  ZELK_ASSERT_TEXT(s, "ss");
  if (session) mib = session->mirrorOf<MibNode>();
}

SnmpWalker::~SnmpWalker() {
  statusTarget = nullptr;
  defaultButtonTarget = nullptr;
  stop();
}

void SnmpWalker::setProfile(SnmpProfile* profile) {
  requestTemplate = nv::message();
  if (!profile) return;
  profile->writeQuery(requestTemplate);
  tries = profile->tryCount;
  timeout = profile->tryTimeout;
}

void SnmpWalker::showStatus(const char* text) {
  if (statusTarget) statusTarget->showStatus(text);
}

void SnmpWalker::start() {
  stop();
  if (walkType == WALK_SUBTREE || walkType == WALK_SPECIFIC)
    startOid = currentOid;
  else
    currentOid = OID();
  while (currentOid.size() < 2) currentOid.append(0);
  if (defaultButtonTarget) defaultButtonTarget->setDefaultButton(1);
  showStatus("walking...");
  walking = true;
  sendRequest();
}

void SnmpWalker::stop() {
  if (!walking) return;
  pending = nullptr;
  if (defaultButtonTarget) defaultButtonTarget->setDefaultButton(0);
  walking = false;
  onStopped();
}

uint32_t SnmpWalker::replyTimeout() const {
  uint64_t ms = (uint64_t)timeout * (tries ? tries : 1) + REPLY_MARGIN_MS;
  return ms > 0x7FFFFFFFu ? 0x7FFFFFFFu : (uint32_t)ms;
}

void SnmpWalker::sendRequest() {
  nv::message request = makeWalkRequest(requestTemplate, agent, address, currentOid, walkType != WALK_SPECIFIC);
  // The walker's own time-out and tries (the window's fields; the profile's unless changed).
  request.removeU32(SNMP_QUERY_TRIES);
  request.removeU32(SNMP_QUERY_TIMEOUT);
  if (tries != 3) request.setU32(SNMP_QUERY_TRIES, tries);
  if (timeout != 3000) request.setU32(SNMP_QUERY_TIMEOUT, timeout);
  ZibMsng* messenger = session->getMessenger();
  // The server answers within tries x time-out; a reply lost beyond that ends the walk with
  // an error reply instead of leaving it walking for ever.
  pending = messenger ? messenger->send(request, PendingRequest::Callback(this, &SnmpWalker::onReply), replyTimeout())
                      : nullptr;
  if (!pending) {  // not connected: nothing was sent, and no reply will come
    showStatus("no response");
    stop();
  }
}

void SnmpWalker::onReply(nv::message& reply) {
  Ptr<SnmpWalker> hold(this);  // a listener may drop the walker while it is told
  pending = nullptr;
  if (reply.isError()) {
    string text = nv::errorText(reply);
    if (statusTarget) statusTarget->showStatus(text);
    stop();
    return;
  }
  nv::field_ref results = reply.messageArrayRef(SNMP_QUERY_ITEMS);
  if (results.size() == 0) {
    showStatus("no response");
    stop();
    return;
  }
  nv::message varbind = results.getMessage(0);
  OID n(varbind.getU32Array(VB_OID));
  // The agent must answer with an identifier after the one asked for, else the walk would
  // go round in circles.
  if (!(currentOid < n) && walkType != WALK_SPECIFIC) {
    showStatus("end of mib");
    stop();
    return;
  }
  currentOid = n;
  if (walkType != WALK_SUBTREE || startOid.isPrefixOf(n)) {
    onResult(varbind);
    if (!walking) return;  // the result's listener stopped the walk
    if (walkType == WALK_ALL || walkType == WALK_SUBTREE) {
      sendRequest();
      return;
    }
  }
  showStatus("done");
  stop();
}
