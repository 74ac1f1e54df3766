// The network name look-ups and the convertor that joins them.
#include "model/lookup_convertors.h"
#include "base/event.h"
#include "base/member_listener.h"
#include "base/list.h"
#include "base/map.h"
#include "message/message.h"
#include "message/vocabulary.h"
#include "model/session_services.h"

namespace {

// Keys of the look-up requests and answers (namespace 0).
const uint32_t LIST_ADDRESS = 4;     // u32: the address asked (handler 14)
const uint32_t LIST_NAMES = 5;       // string array: the names found
const uint32_t LIST_ADDRESSES = 6;   // u32 array: the addresses the names belong to
const uint32_t LOOKUP_ADDRESS = 3;   // u32: the address asked (handler 104)
// Field of the SNMP reply that holds a whole serialized message as raw bytes. The name is read
// from that inner message, so its field number 5 does not clash with the 5 of the name list reply.
const uint32_t SNMP_RAW_ANSWER = 104;
const uint32_t SNMP_VALUE = 5;

// One cached look-up: each address is asked once; the answer fills the cache and fires.
class LookupConvertor : public IConvertor {
public:
  // The session may be null: toString then gives empty texts and sends nothing. sessionHold keeps
  // the session's object alive for as long as this convertor uses the plain pointer.
  LookupConvertor(ISessionServices* s, uint32_t device) : session(s), sessionHold(s ? s->sessionObject() : nullptr),
                                                          deviceId(device), changed(new Dependee) {}
  // Pending answers are dropped with their handles: their callbacks never run.
  ~LookupConvertor() override { pending.clear(); }

  // Answers from the cache and never waits. The first call for an address sends the request and
  // returns an empty text; the later answer replaces the cache entry and fires, and the next
  // toString shows the name.
  void toString(string& out, const void* value) override {
    uint32_t address = u32Of(value);
    auto it = cache.find(address);
    if (it != cache.end()) {
      out = it->value;
      return;
    }
    // The empty entry goes in before the request is sent and marks the address as asked. Without
    // it each redraw of a table would send another request for the same address until the answer
    // came.
    cache.insert(address, string());
    out = string();
    if (!session) return;
    Ptr<IBase> handle(ask(address));
    if (handle) pending.push_back(handle);
  }
  void fromString(void*, const string&) override {}
  bool isValidString(const string&) override { return true; }
  bool isSet(const void* value) override { return u32Of(value) != 0; }
  void setDefault(void* value) override { *static_cast<uint32_t*>(value) = 0; }
  EventSource* getChangeSource() override { return changed; }

  uint32_t pendingCount() const { return pending.size(); }

protected:
  // Sends the request for one address; the handle is kept until the answer.
  virtual IBase* ask(uint32_t address) = 0;
  // Overwrites the empty entry made by toString. It may also add an address that was never asked,
  // which then needs no request of its own.
  void store(uint32_t address, const string& text) { cache[address] = text; }
  // Call this after the texts are stored, because listeners may read the cache at once. The local
  // pointer keeps the source alive if a listener releases the convertor while the event runs.
  void answered() {
    Ptr<Dependee> hold(changed);
    hold->fire(nullptr);
  }
  vector<uint32_t> path(uint32_t handler) const { return makeDevicePath(deviceId, handler, 0xFFFFFFFFu); }

  ISessionServices* session;
  Ptr<IBase> sessionHold;
  uint32_t deviceId;
  Ptr<Dependee> changed;
  // An empty text means that the address was asked but no name is known: the answer is still due,
  // it failed, or it held an empty name.
  map<uint32_t, string> cache;
  vector<Ptr<IBase>> pending;
};

// One reply can serve several addresses: all those it lists get the same joined text.
class NameListLookupConvertor : public LookupConvertor {
public:
  using LookupConvertor::LookupConvertor;

protected:
  IBase* ask(uint32_t address) override {
    nv::message request;
    request.setU32Array(nv::SYS_TO, path(NAME_LIST_HANDLER));
    request.setU32(nv::SYS_CMD, 4);
    request.setU32(LIST_ADDRESS, address);
    return session->sendRequest(request, function<void(nv::message&)>(this, &NameListLookupConvertor::onAnswer),
                                NAME_LOOKUP_TIMEOUT_MS);
  }

private:
  void onAnswer(nv::message& reply) {
    // Keeps the convertor alive to the end of the method, since a listener called from answered()
    // may drop the last other reference.
    Ptr<IConvertor> self(this);
    // An error leaves the empty entry in place, so the address stays without a name, is not asked
    // again, and no event is fired.
    if (reply.isError()) return;
    vector<string> names = reply.getStringArray(LIST_NAMES);
    string joined;
    for (uint32_t i = 0; i < names.size(); ++i) {
      if (i) joined.append(", ");
      joined.append(names[i]);
    }
    vector<uint32_t> addresses = reply.getU32Array(LIST_ADDRESSES);
    // The texts are filed under the addresses named in the reply, not under the one asked. If the
    // asked address is not among them, its entry stays empty.
    for (uint32_t a : addresses) store(a, joined);
    answered();
  }
};

class NameLookupConvertor : public LookupConvertor {
public:
  using LookupConvertor::LookupConvertor;

protected:
  IBase* ask(uint32_t address) override {
    nv::message request;
    request.setU32Array(nv::SYS_TO, path(NAME_LOOKUP_HANDLER));
    request.setU32(nv::SYS_CMD, 3);
    request.setU32(LOOKUP_ADDRESS, address);
    // A server that never answers must not keep the request for ever.
    return session->sendRequest(request, function<void(nv::message&)>([this, address](nv::message& reply) {
                                  // The address travels with the callback because onAnswer does
                                  // not read it from the reply, and several requests may be open
                                  // at once.
                                  onAnswer(address, reply);
                                }),
                                NAME_LOOKUP_TIMEOUT_MS);
  }

private:
  void onAnswer(uint32_t address, nv::message& reply) {
    Ptr<IConvertor> self(this);
    if (reply.isError()) return;
    store(address, reply.getString(nv::STD_NAME));
    answered();
  }
};

class SnmpNameLookupConvertor : public LookupConvertor {
public:
  using LookupConvertor::LookupConvertor;

protected:
  IBase* ask(uint32_t address) override {
    static const uint32_t SYS_NAME[] = {1, 3, 6, 1, 2, 1, 1, 5, 0};
    // The count 9 must match the length of SYS_NAME, including the closing 0 that selects the
    // single instance of the object.
    vector<uint32_t> oid(SYS_NAME, SYS_NAME + 9);
    return session->snmpGet(address, oid, deviceId, function<void(nv::message&)>([this, address](nv::message& reply) {
                              onAnswer(address, reply);
                            }));
  }

private:
  void onAnswer(uint32_t address, nv::message& reply) {
    Ptr<IConvertor> self(this);
    if (reply.isError()) return;
    nv::bytes raw = reply.getRaw(SNMP_RAW_ANSWER);
    // An error, an empty raw field and bytes that do not parse all end the same way: the cached
    // text stays empty and nothing is fired.
    if (raw.empty()) return;
    bool ok = false;
    nv::message answer(raw, &ok);
    if (!ok) return;
    store(address, answer.getString(SNMP_VALUE));
    answered();
  }
};

// Joins three look-ups into one text and passes their events on, so a table listens to this
// convertor alone.
class TargetNameConvertor : public IConvertor {
public:
  TargetNameConvertor(ISessionServices* session, uint32_t device)
      : changed(new Dependee),
        relay(makeMemberListener(this, &TargetNameConvertor::onLookup)),
        names(new NameListLookupConvertor(session, device)),
        name(new NameLookupConvertor(session, device)),
        snmpName(new SnmpNameLookupConvertor(session, device)) {
    subscriptions[0] = subscribe(names->getChangeSource(), relay);
    subscriptions[1] = subscribe(name->getChangeSource(), relay);
    subscriptions[2] = subscribe(snmpName->getChangeSource(), relay);
  }
  ~TargetNameConvertor() override {
    // Ends the events from the look-ups before the other members go, because the relay calls back
    // into this object.
    for (Ptr<IBase>& s : subscriptions) s = nullptr;
  }
  // The first call for an address starts all three look-ups. Each answer fires separately, so the
  // text can grow in steps: "gw.example" may later become "gw.example, gw-sys". Empty parts add no
  // separator, and a name found by two look-ups is shown twice.
  void toString(string& out, const void* value) override {
    out = names->text(value);
    for (IConvertor* c : {name.get(), snmpName.get()}) {
      string t = c->text(value);
      if (t.empty()) continue;
      if (!out.empty()) out.append(", ");
      out.append(t);
    }
  }
  EventSource* getChangeSource() override { return changed; }

private:
  void onLookup(IEvent*) {
    Ptr<Dependee> hold(changed);
    hold->fire(nullptr);
  }
  Ptr<Dependee> changed;
  Ptr<EventListener> relay;
  Ptr<IConvertor> names, name, snmpName;
  Ptr<IBase> subscriptions[3];
};

}  // namespace

IConvertor* newDeviceTargetConvertor(ISessionServices* session, uint32_t deviceId) {
  return new TargetNameConvertor(session, deviceId);
}
IConvertor* newNameListLookupConvertor(ISessionServices* session, uint32_t deviceId) {
  return new NameListLookupConvertor(session, deviceId);
}
IConvertor* newNameLookupConvertor(ISessionServices* session, uint32_t deviceId) {
  return new NameLookupConvertor(session, deviceId);
}
IConvertor* newSnmpNameLookupConvertor(ISessionServices* session, uint32_t deviceId) {
  return new SnmpNameLookupConvertor(session, deviceId);
}
