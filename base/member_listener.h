// Listeners bound to a method of the interested object:
//
//   class Pane : public IBase {
//     void onChanged(IEvent* e);
//     Ptr<IBase> sub;
//     Pane(Dependee* source) : sub(subscribe(source, makeMemberListener(this, &Pane::onChanged))) {}
//   };
//
// The listener does not keep its target alive: the target must drop its subscriptions
// before it goes away. The method may be virtual (the target's own override is called),
// may belong to any base class of the target, and may return a value (which is dropped).
// A method may take the event record its source fires (IMsgEvent*, ThreadMessageEvent*,
// ...) instead of IEvent*: the event is handed over as that record without a check.
#pragma once
#include "base/event.h"
#include <type_traits>

template <class T, class E = IEvent, class R = void>
class MemberListener : public EventListener {
  static_assert(std::is_base_of<IEvent, E>::value, "the method takes an event record");

public:
  typedef R (T::*Method)(E*);
  MemberListener(T* t, Method m) : target(t), method(m) {}
  ~MemberListener() override {}
  void onEvent(IEvent* event) override { (void)(target->*method)(static_cast<E*>(event)); }
  T* getTarget() const { return target; }

private:
  T* target;
  Method method;
};

// A new listener (count 0) calling target->method(event).
template <class T, class C, class E, class R>
EventListener* makeMemberListener(T* target, R (C::*method)(E*)) {
  return new MemberListener<T, E, R>(target, static_cast<R (T::*)(E*)>(method));
}
