// Small counted objects built on events: a barrier that fires once several sources have
// fired, a source that forwards to two sources, listeners that call a virtual operation
// of another object, and the token that unregisters a popup menu.
//
//   Ptr<CompletionBarrier> all = createCompletionBarrier();
//   all->add(seriesA->getLoaded());  all->add(seriesB->getLoaded());
//   Ptr<IBase> sub = subscribe(all, makeMemberListener(this, &Chart::onAllLoaded));
//   all->arm();                       // fires once both sources have fired
#pragma once
#include "base/event.h"
#include "base/vector.h"
#include <cstdint>

class CompletionBarrier;

// One source a barrier waits for; done once the source fired.
class CompletionEntry : public IBase {
public:
  CompletionEntry(CompletionBarrier* barrier, EventSource* source);
  ~CompletionEntry() override;
  bool isDone() const { return done; }
  void onFired(IEvent* event);

private:
  friend class CompletionBarrier;
  CompletionBarrier* barrier;  // not counted: the barrier owns the entry
  Ptr<EventSource> source;
  Ptr<IBase> subscription;
  bool done;
};

// An event source (its listeners hear `done`) that fires once armed and every added
// source has fired; then it drops its entries and disarms, so waiting again needs new
// sources and a new arm.
class CompletionBarrier : public EventSource {
public:
  CompletionBarrier();
  ~CompletionBarrier() override;
  void add(EventListener* listener) override;
  void remove(EventListener* listener) override;
  virtual void add(EventSource* source);
  virtual void arm();
  // Fires done when armed and every entry is done.
  void check();
  uint32_t entryCount() const { return entries.size(); }

private:
  vector<Ptr<CompletionEntry>> entries;
  bool armed;
  Ptr<Dependee> done;
};

CompletionBarrier* createCompletionBarrier();

// A source whose listeners are added to (and removed from) two sources, the first first.
class ListenerTee : public EventSource {
public:
  ListenerTee(EventSource* first, EventSource* second);
  void add(EventListener* listener) override;
  void remove(EventListener* listener) override;

private:
  Ptr<EventSource> first;
  Ptr<EventSource> second;
};

// A tee over a and b, or the non-null one of the two when the other is null.
EventSource* joinListeners(EventSource* a, EventSource* b);

// An object that serves the events of several numbered items with one handler.
class ItemEventTarget : public IBase {
public:
  virtual void onItemEvent(int32_t index, IEvent* event) = 0;
};

// Calls target->onItemEvent(index, event).
class BoundSlotListener : public EventListener {
public:
  BoundSlotListener(ItemEventTarget* target, int32_t index);
  void onEvent(IEvent* event) override;

private:
  Ptr<ItemEventTarget> target;
  int32_t index;
};

// A view whose validity a form tracks.
class ValidityItem : public IBase {
public:
  // Does this event concern validity?
  virtual bool isValidityEvent(IEvent* event) = 0;
  // The current validity.
  virtual uint32_t currentValidity() = 0;
};

// On an event that concerns the item's validity, calls notify(item->currentValidity()).
// The forwarder keeps its subscription to the source (and so itself alive) until cancel.
class ConditionalForwarder : public EventListener {
public:
  typedef void (*Notify)(uint32_t validity);
  ConditionalForwarder(ValidityItem* item, Notify notify);
  ~ConditionalForwarder() override;
  // Subscribes this forwarder to the source (replacing an earlier subscription).
  void attach(EventSource* source);
  // Drops the subscription.
  void cancel();
  void onEvent(IEvent* event) override;

private:
  Ptr<ValidityItem> item;
  Notify notify;
  Ptr<IBase> subscription;
};

// The key of one pending popup menu: destroying the token asks the popup-menu runner to
// cancel that menu (the runner ignores a token whose menu is not the pending one).
class RegistrationToken : public IBase {
public:
  explicit RegistrationToken(EventListener* listener);
  ~RegistrationToken() override;
  EventListener* getListener() const { return listener; }

  // Installed by the GUI toolkit's popup-menu runner.
  static void (*cancelHook)(EventListener* listener);

private:
  Ptr<EventListener> listener;
};
