// The SNMP query over every profile.
#include "client/session/snmp_querier.h"
#include "message/vocabulary.h"
#include "model/enum.h"
#include "model/types/snmp_profile.h"

RequestFanout::RequestFanout(const Completion& c) : replies(0), completion(c) {}

RequestFanout::~RequestFanout() {
  requests.clear();
  completion.reset();
}

void RequestFanout::onReply(nv::message& reply, uint32_t profileId) {
  // The completion may release the caller's last reference, so this one keeps the object alive
  // until the method ends.
  Ptr<RequestFanout> self(this);
  ++replies;
  if (!reply.isError()) {
    // The first answer wins: the other profiles' requests are withdrawn.
    vector<Ptr<PendingRequest>> dropped;
    // Emptied before the completion runs, so the object no longer holds any request by then; the
    // requests themselves are released when dropped goes out of scope, after the completion has
    // returned.
    dropped.swap(requests);
    Completion done(completion);
    done(reply, profileId);
    return;
  }
  // With three profiles, the first two errors only raise the count to 1 and 2; the third makes 3
  // == 3 and its reply is the one passed on.
  if (replies == requests.size()) {
    Completion done(completion);
    done(reply, 0xFFFFFFFFu);
  }
}

SnmpQuerier::SnmpQuerier(ZibMsng* m, IEnum* p) : messenger(m), profiles(p) {}

SnmpQuerier::~SnmpQuerier() {}

RequestFanout* SnmpQuerier::ask(uint32_t target, const vector<uint32_t>& oids, uint32_t agentId,
                                const RequestFanout::Completion& completion) {
  if (!messenger || !profiles) return nullptr;
  // Count 0 until the caller adopts it; nothing below calls back synchronously.
  RequestFanout* fanout = new RequestFanout(completion);
  for (BaseObject* o = profiles->next(nullptr); o; o = profiles->next(o)) {
    if (o->getInterface() != SnmpProfile::typeInterface()) continue;
    SnmpProfile* profile = static_cast<SnmpProfile*>(o);
    if (profile->version == 0xFFFFFFFFu) continue;
    nv::message request;
    request.setU32Array(nv::SYS_TO, makeDevicePath(agentId, 34, 2));
    nv::message item;
    item.setU32Array(SNMP_QUERY_OIDS, oids);
    request.addMessage(SNMP_QUERY_ITEMS, item);
    request.setU32(SNMP_QUERY_TARGET, target);
    profile->writeQuery(request);
    // The request must outlast all the tries of the profile: 3 tries of 500 ms give 1500 ms.
    uint32_t timeout = profile->tryCount * profile->tryTimeout;
    uint32_t profileId = profile->getId();
    // The callback holds a plain pointer because a counted one would form a cycle: fan-out, its
    // requests, their callbacks, fan-out. The destructor clears the requests first for the same
    // reason.
    RequestFanout* f = fanout;
    Ptr<PendingRequest> pending(messenger->send(
        request, PendingRequest::Callback([f, profileId](nv::message& reply) { f->onReply(reply, profileId); }), timeout));
    fanout->requests.push_back(pending);
  }
  // No Ptr has adopted the object yet, so it is deleted directly.
  if (fanout->requests.empty()) {
    delete fanout;
    return nullptr;
  }
  return fanout;
}
