// The listener list of an object that can change, the shared source that never fires, and
// subscriptions.
#include "base/event.h"
#include "base/diag.h"
#include "base/globals.h"

Dependee::Dependee() : infire(0) {}

Dependee::~Dependee() { listeners.clear(); }

void Dependee::add(EventListener* listener) { listeners.push_back(Node{Ptr<EventListener>(listener), false}); }

// Unlinked nodes are moved to a local list first and released after the walk: a
// listener's destructor may reach back into this Dependee.
void Dependee::remove(EventListener* listener) {
  list<Node> dropped;
  for (list<Node>::iterator it = listeners.begin(); it != listeners.end();) {
    list<Node>::iterator next = it;
    ++next;
    if (it->listener.get() == listener) {
      if (infire != 0)
        it->removed = true;
      else
        dropped.splice(dropped.end(), it, next);
    }
    it = next;
  }
}

void Dependee::addUnique(EventListener* listener) {
  for (const Node& n : listeners)
    if (n.listener.get() == listener) return;
  add(listener);
}

void Dependee::fire(IEvent* event) {
  Ptr<Dependee> self(this);
  ++infire;
  // Nodes are unlinked only after the outermost fire, so the walk's node stays valid even
  // when a listener removes it; nodes appended meanwhile are reached as well.
  for (list<Node>::iterator it = listeners.begin(); it != listeners.end(); ++it)
    if (!it->removed) it->listener->onEvent(event);
  if (--infire == 0) {
    list<Node> dropped;
    for (list<Node>::iterator it = listeners.begin(); it != listeners.end();) {
      list<Node>::iterator next = it;
      ++next;
      if (it->removed) dropped.splice(dropped.end(), it, next);
      it = next;
    }
  }
}

void Dependee::clear() {
  ZELK_ASSERT(!infire);
  listeners.clear();
}

uint32_t Dependee::listenerCount() const {
  uint32_t n = 0;
  for (const Node& node : listeners)
    if (!node.removed) ++n;
  return n;
}

void NullDependee::add(EventListener* listener) { Ptr<EventListener> hold(listener); }

void NullDependee::remove(EventListener* listener) { Ptr<EventListener> hold(listener); }

NullDependee* nullDependee() {
  if (!base->nullSource) base->nullSource = new NullDependee;
  return base->nullSource;
}

Observable::Observable() : changed(new Dependee) {}

Observable::~Observable() {}

Subscription::Subscription(EventSource* s, EventListener* l) : source(s), listener(l) {
  if (source) source->add(listener);
}

Subscription::~Subscription() { cancel(); }

void Subscription::cancel() {
  if (!source) return;
  // Taken out of the fields first, so a listener whose removal reaches back into this
  // subscription finds it cancelled.
  Ptr<EventSource> s = source;
  Ptr<EventListener> l = listener;
  s->remove(l);
  source = nullptr;
  listener = nullptr;
}

IBase* subscribe(EventSource* source, EventListener* listener) { return new Subscription(source, listener); }

void SubscriptionList::add(EventSource* source, EventListener* listener) {
  subscriptions.push_back(Ptr<IBase>(subscribe(source, listener)));
}

SubscriptionList* createSubscriptionList() { return new SubscriptionList; }
