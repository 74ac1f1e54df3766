// Events and listeners: every notification from one object to another goes through
// EventListener::onEvent. An object that can change owns a Dependee (its listener list)
// and fires it; interested objects keep counted Subscription handles, so that dropping the
// handle (or the object that keeps it) detaches the listener.
//
//   Ptr<Dependee> changed = new Dependee;
//   Ptr<IBase> sub = subscribe(changed, makeMemberListener(this, &Pane::onChanged));
//   changed->fire(nullptr);             // Pane::onChanged(nullptr)
//   sub = nullptr;                      // unsubscribed
//
// A Dependee is a counted heap object: fire holds a reference to it for the duration of
// the call, so it must be held by a Ptr (a Dependee that nobody holds is deleted by its
// first fire). GUI thread only; nothing here is locked.
#pragma once
#include "base/ibase.h"
#include "base/list.h"
#include "base/string.h"
#include <cstdint>

// The event handed to a listener. Events live on the stack of whoever fires them, for the
// duration of the call; a null event means only that something changed. Records that
// carry data derive from it (base/event_records.h).
class IEvent {
public:
  virtual ~IEvent() {}
};

class EventListener : public IBase {
public:
  virtual void onEvent(IEvent* event) = 0;
};

// Anything listeners can be added to and removed from: Dependee, the shared NullDependee,
// CompletionBarrier, ListenerTee. subscribe works with any of them.
class EventSource : public IBase {
public:
  virtual void add(EventListener* listener) = 0;
  virtual void remove(EventListener* listener) = 0;
};

class Dependee : public EventSource {
public:
  Dependee();
  ~Dependee() override;
  Dependee(const Dependee&) = delete;
  Dependee& operator=(const Dependee&) = delete;

  // Appends a node holding the listener (with a reference). The same listener may be added
  // more than once and is then notified once per node.
  void add(EventListener* listener) override;
  // Every node of the listener: during a fire only marked removed (unlinked when the
  // outermost fire ends), otherwise unlinked and the listener released.
  void remove(EventListener* listener) override;
  // Appends unless some node (a node marked removed included) already holds the listener.
  void addUnique(EventListener* listener);
  // Calls every listener not marked removed, in insertion order; listeners added during
  // the fire are reached in the same walk.
  void fire(IEvent* event);
  // Unlinks every node; asserts when called during a fire.
  void clear();

  // The number of nodes not marked removed.
  uint32_t listenerCount() const;
  bool hasListeners() const { return listenerCount() != 0; }
  int32_t fireDepth() const { return infire; }

private:
  struct Node {
    Ptr<EventListener> listener;
    bool removed;
  };
  list<Node> listeners;
  int32_t infire;
};

// The shared source that never fires: add and remove take a reference to the listener and
// drop it at once (so a listener that nobody else holds is deleted) and keep nothing.
class NullDependee : public EventSource {
public:
  void add(EventListener* listener) override;
  void remove(EventListener* listener) override;
};

// The shared NullDependee, made on first use into BaseGlobals; no reference is added for
// the caller. Components with nothing that changes return it as their change source.
NullDependee* nullDependee();

// Base of the value controls: owns a Dependee that fires when the value changes.
class Observable : public IBase {
public:
  Observable();
  ~Observable() override;
  virtual void setEnabled(bool enabled) = 0;
  virtual void setValue(const void* value) = 0;
  virtual void getValue(void* out) = 0;
  virtual bool isValid() { return true; }
  virtual string getText() { return string(); }
  // The change source (no reference added).
  virtual Dependee* getDependee() { return changed; }

protected:
  Ptr<Dependee> changed;
};

// One listener on one source: active from construction until cancel or destruction.
class Subscription : public IBase {
public:
  Subscription(EventSource* source, EventListener* listener);
  ~Subscription() override;
  // Removes the listener from the source (once) and drops both.
  void cancel();

private:
  Ptr<EventSource> source;
  Ptr<EventListener> listener;
};

// A new Subscription (count 0): the caller keeps it in a Ptr or a SubscriptionList.
IBase* subscribe(EventSource* source, EventListener* listener);

// The subscriptions of one owner; destroying the list releases every handle.
class SubscriptionList : public IBase {
public:
  virtual void add(EventSource* source, EventListener* listener);
  uint32_t size() const { return subscriptions.size(); }

private:
  list<Ptr<IBase>> subscriptions;
};

SubscriptionList* createSubscriptionList();
