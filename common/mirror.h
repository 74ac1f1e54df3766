// Live copies of server lists. An AMirror subscribes to a list's path, reads the whole list
// page by page (CMD_GETALL), applies the change notifications (CMD_NOTIFY) that the server
// pushes to the subscription, and announces additions, changes and removals to its
// listeners through the collection's callback list (0 added, 1 changed, 2 removed while the
// object is still findable, 3 loaded). TypedMirror<T> completes it for one model class;
// MirrorRefresher waits for a queue of mirrors to finish their first load, one after the
// other.
//
//   Ptr<AMirror> devices = new TypedMirror<Device>(messenger);
//   Ptr<IBase> sub = devices->subscribe([](uint32_t code, void* object) { ... });
//   devices->start(nv::makePath(103, 15, -1), false, -1);
//   Ptr<IBase> ready = devices->whenReady([] { ... });    // after the first complete load
//
// Records are applied silently until the first load is complete (then event 3 and the ready
// callbacks run once); from then on every applied record fires its event. Notifications
// that arrive while the first load is still running are applied too (silently), so changes
// to objects of pages already received are not lost. GUI thread only.
#pragma once
#include "base/callback_list.h"
#include "base/function.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "common/pooled_object.h"
#include "message/message.h"
#include "model/collection.h"
#include "model/objecttype.h"
#include "net/zibmsng.h"
#include <cstdint>
#include <type_traits>

// The key of the flag that AMirror::sendCommand adds to every command.
const uint32_t MIRROR_COMMAND_FLAG = 0x1003EA;

class AMirror : public ObjectCollection {
public:
  typedef function<void()> ReadyCallback;
  typedef callback_list<void()> ReadyList;

  // Empty and unsubscribed: id -1, empty name and type, not ordered, no messenger,
  // filter 7, objectId -1.
  AMirror();
  // stop (the server hears CMD_UNSUBSCRIBE), then drops the ready callbacks uncalled, the
  // pending page request, the handler and the messenger; the collection then releases
  // every object (each gets id -1).
  ~AMirror() override;

  // (Re)binds the mirror to a path (not empty) and starts it: unsubscribes an earlier
  // subscription, registers a new handler with the messenger, subscribes and refreshes
  // with the current filter. Without a messenger only path, order and objectId are kept.
  // A list that the server keeps ordered is mirrored in server order only when the
  // mirror's objects can be ordered (OrderedObject); otherwise in id order, with a log
  // line.
  void start(const vector<uint32_t>& path, bool ordered, int32_t objectId);
  // Sends CMD_UNSUBSCRIBE when there is a messenger and a handler.
  void stop();
  // Re-reads the whole list with the filter and removes what the server no longer has.
  // Ignored while a refresh is running (the filter is not taken either).
  void refresh(uint32_t filter);
  // A page not answered within ms (0, the default: no limit) fails as an error reply does:
  // the load or refresh ends and what the mirror holds stays, so that the next refresh is
  // taken. For lists whose pages may be lost on the way (a router's live tables).
  void setPageTimeout(uint32_t ms) { pageTimeoutMs = ms; }
  // Handed the error reply whenever a page fails (ERROR_TIMEOUT when no reply came in time).
  void setPageFailure(const function<void(const nv::message&)>& callback) { pageFailure = callback; }
  // Runs the callback once after the first complete load: at once (returning null) when
  // the mirror is synced, else later; releasing the returned node before then cancels it.
  // An empty callback does nothing.
  IBase* whenReady(const ReadyCallback& callback);
  // Sends {SYS_CMD = command, SYS_TO = path, bool 0x1003EA = flag} with the object's
  // fields (mask 5, or the mask given) when an object is given; the reply goes to the
  // callback. Returns the pending request (null for an empty callback or without a
  // messenger).
  PendingRequest* sendCommand(uint32_t command, const PendingRequest::Callback& callback, BaseObject* object, bool flag,
                              uint32_t fieldMask = MASK_SEND);

  // A new, unreferenced object of the mirror's class (null here).
  virtual BaseObject* create() { return nullptr; }
  // Assigns every field of source to target, id and name included, keeping target's
  // count, shadow and links (nothing here).
  virtual void copy(BaseObject* target, BaseObject* source) {}
  // Whether the mirror's objects are OrderedObjects that can join the server order.
  virtual bool canOrder() const { return false; }

  // "AMirror-<type>-[a, b]-<ordered>: "
  string logPrefix() const;

  // The steps, public for tests.
  void requestPage(uint32_t cookie);
  void onPage(nv::message& reply);
  void onNotify(nv::message& msg);
  void apply(const nv::message& record);
  // The same from the record's flat bytes, which the object reads in place (no parse).
  void applyFlat(const void* data, uint32_t length);
  // Applies the first count records of the message's object array, each read where it lies
  // in the message's bytes (a missing one as an empty record).
  void applyRecordsOf(nv::message& holder, uint32_t count);

  bool isSynced() const { return synced; }
  bool isRefreshing() const { return refreshing; }
  const vector<uint32_t>& getPath() const { return path; }
  uint32_t getFilter() const { return filter; }
  uint32_t handlerId() const { return handler ? handler->id : 0; }

  Ptr<ZibMsng> messenger;

protected:
  // Takes an object out: event 2 while it is findable (only when synced), then out of the
  // ring and the tree, id -1, the mirror's reference dropped.
  void removeObject(BaseObject* object);
  void placeOrdered(BaseObject* object);
  // Gives the empty text fields of a new object back their shared empty block: a field
  // default of "" holds a 16-byte block of its own, which across a large list adds up.
  void releaseEmptyTexts(BaseObject* object);
  // apply and applyFlat: the fields from the message when there is one, else from the bytes.
  void applyRecord(const nv::message* record, const void* data, uint32_t length);

  Ptr<PendingRequest> handler;
  Ptr<PendingRequest> pendingPage;
  uint32_t pageTimeoutMs = 0;
  function<void(const nv::message&)> pageFailure;
  bool refreshing;
  uint32_t filter;
  int32_t objectId;
  bool synced;
  Ptr<ReadyList> readyCallbacks;
  vector<uint32_t> path;
  // The offsets of the text fields of the mirror's objects (found on the first new object).
  vector<uint32_t> textOffsets;
  ObjectInterface* textOffsetsOf = nullptr;
};

// The mirror of one model class T: makes T's (in T's pool, common/pooled_object.h), copies
// T's. Its name and element type are T's type name (a client subclass shares its model
// type's name).
template <class T>
class TypedMirror : public AMirror {
public:
  explicit TypedMirror(ZibMsng* m = nullptr) {
    messenger = m;
    if (ObjectInterface* i = T::typeInterface()) {
      name = i->name;
      type = i->name;
    }
  }
  BaseObject* find(uint32_t id) override { return findById(id); }
  BaseObject* create() override { return new PooledObject<T>; }
  void copy(BaseObject* target, BaseObject* source) override {
    if (!target || !source || target == source) return;
    uintptr_t shadow = target->shadow;
    *static_cast<T*>(target) = *static_cast<const T*>(source);
    target->shadow = shadow;
  }
  bool canOrder() const override { return std::is_base_of<OrderedObject, T>::value; }
};

// Waits for mirrors to finish their first load, one after the other in the order added,
// connects each entry's listener once its mirror is loaded (so the listener never sees
// event 3 of that load), and calls the completion when the queue is empty.
//
//   Ptr<MirrorRefresher> r = new MirrorRefresher;
//   r->add(devices, EnumCallback());
//   r->add(services, EnumCallback(pane, &Pane::onServiceEvent));
//   r->start([] { ... });
class MirrorRefresher : public IBase {
public:
  class Entry : public IBase {
  public:
    Ptr<AMirror> mirror;
    EnumCallback callback;
    Ptr<IBase> ready;
    Ptr<IBase> subscription;
  };

  MirrorRefresher();
  ~MirrorRefresher() override;
  // Queues a mirror (not null) with its listener (may be empty).
  void add(AMirror* mirror, const EnumCallback& callback);
  // Keeps the completion and runs next.
  void start(const function<void()>& completion);
  // Files the current entry (connecting its listener), then waits for the next queued
  // mirror; with the queue empty, calls the completion (again after later adds and starts).
  void next();

  uint32_t queued() const { return queue.size(); }
  uint32_t finishedCount() const { return finished.size(); }
  AMirror* currentMirror() const { return current ? current->mirror.get() : nullptr; }
  // The i-th mirror that finished loading, in queue order (null past the end).
  AMirror* finishedMirror(uint32_t i) const { return i < finished.size() ? finished[i]->mirror.get() : nullptr; }

private:
  vector<Ptr<Entry>> finished;
  Ptr<Entry> current;
  vector<Ptr<Entry>> queue;
  function<void()> completion;
};
