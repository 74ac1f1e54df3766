// The mirror of a server list and the mirror refresher.
#include "common/mirror.h"
#include "base/diag.h"
#include "base/format.h"
#include "base/ostream.h"
#include "message/flat_reader.h"
#include "message/vocabulary.h"
#include "model/flat_field_reader.h"

// ---- AMirror ------------------------------------------------------------------------------

namespace {

// What a record says of the object it is about: its id, whether it is gone and the id of
// its successor in an ordered list.
struct RecordHead {
  bool hasId = false;
  uint32_t id = 0;
  uint32_t dead = 0;
  bool hasNext = false;
  uint32_t nextId = 0;
};

RecordHead headOf(const nv::message& record) {
  RecordHead h;
  h.hasId = record.findU32(nv::STD_ID, h.id);
  h.dead = record.getU32(nv::STD_DEAD, 0);
  h.hasNext = record.findU32(nv::STD_NEXTID, h.nextId);
  return h;
}

// The same from a record's flat bytes, as their parse would give it (a later record of a
// key counts; a malformed record keeps what came before the fault).
RecordHead headOf(const void* data, uint32_t length) {
  struct Reader : nv::flat_reader {
    RecordHead h;
    void u32(uint32_t key, uint32_t value) override {
      if (key == nv::typedKey(nv::STD_ID, nv::VT_U32)) {
        h.hasId = true;
        h.id = value;
      } else if (key == nv::typedKey(nv::STD_DEAD, nv::VT_U32)) {
        h.dead = value;
      } else if (key == nv::typedKey(nv::STD_NEXTID, nv::VT_U32)) {
        h.hasNext = true;
        h.nextId = value;
      }
    }
  } reader;
  nv::flat_reader::read(data, length, reader);
  return reader.h;
}

}  // namespace

AMirror::AMirror() : refreshing(false), filter(7), objectId(-1), synced(false) {
  id = -1;
  // Every pushed change finds its object by id: a million-object list asks its index.
  indexIds();
  ReadyList::create(readyCallbacks);
}

AMirror::~AMirror() {
  stop();
  path.clear();
  readyCallbacks = nullptr;
  pendingPage = nullptr;
  handler = nullptr;
  messenger = nullptr;
}

string AMirror::logPrefix() const {
  string out("AMirror-");
  out.append(type);
  out.append("-[");
  for (uint32_t i = 0; i < path.size(); ++i) {
    if (i) out.append(", ");
    out.append(decimalText(path[i]));
  }
  out.append("]-");
  out.append(ordered ? "1" : "0");
  out.append(": ");
  return out;
}

void AMirror::start(const vector<uint32_t>& newPath, bool isOrdered, int32_t newObjectId) {
  ZELK_ASSERT(newPath.size() != 0);
  stop();
  refreshing = false;
  path = newPath;
  objectId = newObjectId;
  ordered = isOrdered && canOrder();
  id = (int32_t)path.back();
  if (isOrdered && !ordered) cout << logPrefix() << "objects of this list cannot keep the server's order; id order used" << endl;
  if (!messenger) return;
  handler = messenger->addHandler(PendingRequest::Callback(this, &AMirror::onNotify));
  nv::message subscription;
  subscription.setU32(nv::SYS_CMD, nv::CMD_SUBSCRIBE);
  subscription.setU32Array(nv::SYS_FROM, vector<uint32_t>{handler->id});
  subscription.setU32Array(nv::SYS_TO, path);
  messenger->send(subscription, PendingRequest::Callback(), 0);
  refresh(filter);
}

void AMirror::stop() {
  if (!messenger || !handler) return;
  nv::message unsubscription;
  unsubscription.setU32(nv::SYS_CMD, nv::CMD_UNSUBSCRIBE);
  unsubscription.setU32Array(nv::SYS_FROM, vector<uint32_t>{handler->id});
  unsubscription.setU32Array(nv::SYS_TO, path);
  messenger->send(unsubscription, PendingRequest::Callback(), 0);
}

void AMirror::refresh(uint32_t newFilter) {
  if (refreshing) return;
  filter = newFilter;
  refreshing = true;
  for (BaseObject* o = byId.first(); o; o = byId.next(o)) o->setStale(true);
  requestPage(0xFFFFFFFFu);
}

void AMirror::requestPage(uint32_t cookie) {
  if (!messenger) return;
  nv::message request;
  request.setU32(nv::SYS_CMD, nv::CMD_GETALL);
  request.setU32Array(nv::SYS_TO, path);
  request.setU32(nv::STD_GETALLID, cookie);
  request.setU32(nv::STD_FILTER, filter);
  if (objectId != -1) request.setU32(nv::STD_ID, (uint32_t)objectId);
  pendingPage = messenger->send(request, PendingRequest::Callback(this, &AMirror::onPage), pageTimeoutMs);
}

void AMirror::onPage(nv::message& reply) {
  Ptr<AMirror> self(this);
  string errorText;
  if (reply.isError(nullptr, &errorText)) {
    // A failed page ends the load, but what the mirror holds stays: a transient error must
    // not empty the view.
    cout << logPrefix() << "onGetall: " << nv::errorText(reply) << endl;
    pendingPage = nullptr;
    if (!synced) {
      synced = true;
      emit(ENUM_RESET, nullptr);
      Ptr<ReadyList> waiting(readyCallbacks);
      waiting->emitOnce();
    }
    if (refreshing) {
      refreshing = false;
      for (BaseObject* o = byId.first(); o; o = byId.next(o)) o->setStale(false);
    }
    if (pageFailure) {
      function<void(const nv::message&)> told(pageFailure);
      told(reply);
    }
    return;
  }
  uint32_t count = 0;
  nv::field_ref objects{nullptr, 0, 0};
  if (reply.hasMessageArray(nv::STD_OBJS)) {
    objects = reply.messageArrayRef(nv::STD_OBJS);
    count = objects.size();
  }
  uint32_t cookie = reply.getU32(nv::STD_GETALLID, 0xFFFFFFFFu);
  bool more = cookie != 0xFFFFFFFFu && count > 0;
  // In the first load the next page is asked for before this one is applied, so that the
  // server makes it while the records are applied. The first load applies silently, so no
  // listener can run a nested loop that would take the next page before this one is done;
  // a refresh, whose records reach the listeners, asks after applying.
  bool early = more && !synced;
  if (early) requestPage(cookie);
  applyRecordsOf(reply, count);
  if (more) {
    if (!early) requestPage(cookie);
    return;
  }
  pendingPage = nullptr;
  if (!synced) {
    synced = true;
    emit(ENUM_RESET, nullptr);
    Ptr<ReadyList> waiting(readyCallbacks);
    waiting->emitOnce();
  }
  if (refreshing) {
    refreshing = false;
    vector<Ptr<BaseObject>> gone;
    for (BaseObject* o = next(nullptr); o; o = next(o))
      if (o->isStale()) gone.push_back(Ptr<BaseObject>(o));
    for (uint32_t i = 0; i < gone.size(); ++i)
      if (gone[i]->isStale() && find(gone[i]->getId()) == gone[i].get()) removeObject(gone[i]);
  }
}

void AMirror::onNotify(nv::message& msg) {
  if (msg.getU32(nv::SYS_CMD, 0) != nv::CMD_NOTIFY) return;
  if (!msg.hasMessageArray(nv::STD_OBJS)) return;
  Ptr<AMirror> self(this);
  nv::field_ref objects = msg.messageArrayRef(nv::STD_OBJS);
  uint32_t count = objects.size();
  applyRecordsOf(msg, count);
}

void AMirror::applyRecordsOf(nv::message& holder, uint32_t count) {
  // The records are read where they lie in the message, without a parse of each.
  for (uint32_t i = 0; i < count; ++i) {
    const nv::bytes* flat = nv::messageArrayElement(holder, nv::STD_OBJS, i);
    if (flat)
      applyFlat(flat->data(), flat->size());
    else
      apply(nv::message());
  }
}

void AMirror::removeObject(BaseObject* object) {
  Ptr<BaseObject> hold(object);
  if (synced) emit(ENUM_REMOVED, object);
  if (!object->inTree() || find(object->getId()) != object) return;  // a listener took it out already
  unlinkElement(object);
  if (ordered) static_cast<OrderedObject*>(object)->orderHook()->unlink();
  object->setStale(false);
  object->id = -1;
  object->release();
}

void AMirror::placeOrdered(BaseObject* object) {
  OrderedObject* o = static_cast<OrderedObject*>(object);
  o->orderHook()->unlink();
  BaseObject* before = o->nextId == -1 ? nullptr : find((uint32_t)o->nextId);
  // An object that names itself as its successor stands at the end.
  if (before == object) before = nullptr;
  placeInOrder(o, static_cast<OrderedObject*>(before));
}

void AMirror::apply(const nv::message& record) { applyRecord(&record, nullptr, 0); }

void AMirror::applyFlat(const void* data, uint32_t length) { applyRecord(nullptr, data, length); }

// The record's fields come from the message when there is one, else from the flat bytes.
void AMirror::applyRecord(const nv::message* record, const void* data, uint32_t length) {
  RecordHead head = record ? headOf(*record) : headOf(data, length);
  auto readFields = [&](BaseObject* o) {
    if (record)
      o->getFields(*record, MASK_APPLY);
    else
      readRecordFields(o, data, length, MASK_APPLY);
  };
  uint32_t objectIdValue = head.id;
  if (!head.hasId || objectIdValue == 0xFFFFFFFFu) {
    cout << logPrefix() << "record without id ignored" << endl;
    return;
  }
  BaseObject* object = find(objectIdValue);
  if (head.dead) {
    if (object) removeObject(object);
    return;
  }
  uint32_t nextId = head.nextId;
  bool hasNext = head.hasNext;
  if (object) {
    Ptr<BaseObject> hold(object);
    object->setStale(false);
    readFields(object);
    object->id = (int32_t)objectIdValue;  // the tree's key stays what it was
    if (ordered) {
      if (hasNext) static_cast<OrderedObject*>(object)->nextId = (int32_t)nextId;
      placeOrdered(object);
    }
    if (synced) emit(ENUM_CHANGED, object);
    return;
  }
  Ptr<BaseObject> created(create());
  if (!created) return;
  readFields(created);
  created->id = (int32_t)objectIdValue;
  releaseEmptyTexts(created);
  if (!insert(created)) return;
  if (ordered) {
    if (hasNext) static_cast<OrderedObject*>(created.get())->nextId = (int32_t)nextId;
    placeOrdered(created);
  }
  if (synced) emit(ENUM_ADDED, created);
}

void AMirror::releaseEmptyTexts(BaseObject* object) {
  ObjectInterface* i = object->getInterface();
  if (!i) return;
  if (i != textOffsetsOf) {
    textOffsets.clear();
    for (ObjectProperty* p : i->properties)
      if (p->kind == KIND_STRING) textOffsets.push_back(p->offset);
    textOffsetsOf = i;
  }
  for (uint32_t offset : textOffsets) {
    string* text = reinterpret_cast<string*>(reinterpret_cast<char*>(object) + offset);
    if (text->empty() && !text->isSharedEmpty()) *text = string();
  }
}

IBase* AMirror::whenReady(const ReadyCallback& callback) {
  if (!callback) return nullptr;
  if (synced) {
    callback();
    return nullptr;
  }
  return readyCallbacks->connect(callback);
}

PendingRequest* AMirror::sendCommand(uint32_t command, const PendingRequest::Callback& callback, BaseObject* object,
                                     bool flag, uint32_t fieldMask) {
  if (!messenger) {
    cout << logPrefix() << "sendCommand without a connection" << endl;
    return nullptr;
  }
  nv::message request;
  request.setU32(nv::SYS_CMD, command);
  request.setU32Array(nv::SYS_TO, path);
  request.setBool(MIRROR_COMMAND_FLAG, flag);
  if (object) object->putFields(request, fieldMask);
  return messenger->send(request, callback, 0);
}

// ---- MirrorRefresher ------------------------------------------------------------------------

MirrorRefresher::MirrorRefresher() {}

MirrorRefresher::~MirrorRefresher() {
  completion.reset();
  queue.clear();
  current = nullptr;
  finished.clear();
}

void MirrorRefresher::add(AMirror* mirror, const EnumCallback& callback) {
  ZELK_ASSERT(mirror);
  Ptr<Entry> entry(new Entry);
  entry->mirror = mirror;
  entry->callback = callback;
  queue.push_back(entry);
}

void MirrorRefresher::start(const function<void()>& done) {
  completion = done;
  next();
}

void MirrorRefresher::next() {
  Ptr<MirrorRefresher> self(this);
  if (current) {
    Ptr<Entry> entry(current);
    current = nullptr;
    if (entry->callback) entry->subscription = entry->mirror->subscribe(entry->callback);
    entry->ready = nullptr;
    finished.push_back(entry);
  }
  if (queue.size()) {
    Ptr<Entry> entry(queue[0]);
    queue.erase(queue.begin());
    current = entry;
    // A loaded mirror calls back at once, so a run of loaded mirrors passes in this call.
    IBase* ready = entry->mirror->whenReady(AMirror::ReadyCallback(this, &MirrorRefresher::next));
    if (current == entry) entry->ready = ready;
    return;
  }
  if (completion) {
    function<void()> done(completion);
    done();
  }
}
