// Completion barrier, listener tee and the small forwarding listeners.
#include "base/listener_adapters.h"
#include "base/member_listener.h"

CompletionEntry::CompletionEntry(CompletionBarrier* b, EventSource* s) : barrier(b), source(s), done(false) {}

CompletionEntry::~CompletionEntry() {}

void CompletionEntry::onFired(IEvent*) {
  done = true;
  // The check may drop this entry: nothing of it is touched afterwards.
  barrier->check();
}

CompletionBarrier::CompletionBarrier() : armed(false), done(new Dependee) {}

CompletionBarrier::~CompletionBarrier() {}

void CompletionBarrier::add(EventListener* listener) { done->add(listener); }

void CompletionBarrier::remove(EventListener* listener) { done->remove(listener); }

// An event that arrives before arm() is kept in the entry's done flag. Add every source before
// arming, because check() knows only the entries already listed.
void CompletionBarrier::add(EventSource* source) {
  Ptr<CompletionEntry> entry(new CompletionEntry(this, source));
  entry->subscription = subscribe(source, makeMemberListener(entry.get(), &CompletionEntry::onFired));
  entries.push_back(entry);
}

void CompletionBarrier::arm() {
  armed = true;
  check();
}

// Fires done once per arm(), when no entry is still waiting; with no entries at all, arm() fires
// at once.
void CompletionBarrier::check() {
  if (!armed) return;
  for (const Ptr<CompletionEntry>& e : entries)
    if (!e->done) return;
  Ptr<CompletionBarrier> self(this);  // a listener of done may drop the barrier
  // Cleared before the entries are released and done fires, so a nested check() returns early
  // instead of firing twice.
  armed = false;
  {
    vector<Ptr<CompletionEntry>> finished;
    // The member list is already empty while the entries are destroyed.
    finished.swap(entries);
  }  // the entries and their subscriptions end here
  Ptr<Dependee> d = done;
  d->fire(nullptr);
}

CompletionBarrier* createCompletionBarrier() { return new CompletionBarrier; }

ListenerTee::ListenerTee(EventSource* a, EventSource* b) : first(a), second(b) {}

void ListenerTee::add(EventListener* listener) {
  Ptr<EventListener> hold(listener);
  first->add(listener);
  second->add(listener);
}

void ListenerTee::remove(EventListener* listener) {
  // Keeps the listener alive for the second call in case the first source drops the last other
  // reference.
  Ptr<EventListener> hold(listener);
  first->remove(listener);
  second->remove(listener);
}

// A tee is made only when both sources exist; two nulls give null.
EventSource* joinListeners(EventSource* a, EventSource* b) {
  if (!a) return b;
  if (!b) return a;
  return new ListenerTee(a, b);
}

BoundSlotListener::BoundSlotListener(ItemEventTarget* t, int32_t i) : target(t), index(i) {}

// The stored index lets one target tell its slots apart.
void BoundSlotListener::onEvent(IEvent* event) { target->onItemEvent(index, event); }

ConditionalForwarder::ConditionalForwarder(ValidityItem* i, Notify n) : item(i), notify(n) {}

ConditionalForwarder::~ConditionalForwarder() {}

void ConditionalForwarder::attach(EventSource* source) { subscription = subscribe(source, this); }

void ConditionalForwarder::cancel() {
  Ptr<ConditionalForwarder> self(this);  // the subscription may hold the last reference
  subscription = nullptr;
}

// The validity is read when the event arrives, and an empty notify is skipped.
void ConditionalForwarder::onEvent(IEvent* event) {
  if (item->isValidityEvent(event) && notify) notify(item->currentValidity());
}

void (*RegistrationToken::cancelHook)(EventListener* listener) = nullptr;

RegistrationToken::RegistrationToken(EventListener* l) : listener(l) {}

RegistrationToken::~RegistrationToken() {
  // Without an installed hook, or with a null listener, the end of a token cancels nothing.
  if (cancelHook && listener) cancelHook(listener);
}
