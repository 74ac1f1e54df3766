// The interfaces of the router chosen in a tool window's form, as the choices of its
// "Interface" field: the router's interface list from the server, swapped whole when
// another router is chosen, and emptied at once, so that nothing of the router before
// shows while the new list loads.
//
//   RouterInterfaces interfaces;
//   form->addView(newChoiceView("Interface", &o->interfaceId, interfaces.choices(), true));
//   if (interfaces.follow(session, chosenDeviceId)) ...  // another router: the list swapped
#pragma once
#include "base/ibase.h"
#include <cstdint>

class AMirror;
class IEnum;
class Session;
class SwitchableEnum;

class RouterInterfaces {
public:
  RouterInterfaces();
  ~RouterInterfaces();
  RouterInterfaces(const RouterInterfaces&) = delete;
  RouterInterfaces& operator=(const RouterInterfaces&) = delete;
  // Follows the router's list (none for -1 or 0, or without a connection); false when it
  // is the router followed already.
  bool follow(Session* session, uint32_t deviceId);
  // Follows no router (the window goes).
  void drop();
  IEnum* choices() const;
  uint32_t device() const { return followed; }

private:
  Ptr<SwitchableEnum> interfaces;
  Ptr<AMirror> mirror;
  uint32_t followed;
};
