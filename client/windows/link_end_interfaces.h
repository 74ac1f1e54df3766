// The interfaces the device at a link's end offers to the link's two "Interface" fields:
// the device's SNMP interfaces and, while the device is a router (its "pallix" flag set in
// the session's Device list), its router interfaces. Both are swapped whole when another
// device is chosen and emptied at once, so that nothing of the device before shows while
// the new lists load. The router's list follows the flag as the server pushes it: made
// when it turns on, dropped (and the server no longer asked) when it turns off; a plain
// device's router paths are never asked for.
//
//   LinkEndInterfaces interfaces;
//   section->addView(newChoiceView("Interface", &link->masterInterface, interfaces.snmpChoices(), true));
//   if (interfaces.follow(session, chosenDeviceId)) ...  // another device: the lists swapped
//
// The owner keeps the session until it drops the lists. GUI thread only.
#pragma once
#include "base/ibase.h"
#include "client/tools/router_interfaces.h"
#include <cstdint>

class AMirror;
class IEnum;
class Session;
class SwitchableEnum;

class LinkEndInterfaces {
public:
  LinkEndInterfaces();
  ~LinkEndInterfaces();
  LinkEndInterfaces(const LinkEndInterfaces&) = delete;
  LinkEndInterfaces& operator=(const LinkEndInterfaces&) = delete;
  // Follows the device's lists (none for -1, or without a session); false when it is the
  // device followed already.
  bool follow(Session* session, uint32_t deviceId);
  // Follows no device (the window goes).
  void drop();
  IEnum* snmpChoices() const;
  IEnum* zibChoices() const { return zib.choices(); }
  // The device followed (-1: none), a router or not.
  uint32_t device() const { return chosen; }

private:
  // The router's list while the chosen device is a router (present: it is in the list).
  void followRouter(bool present);
  void onDeviceEvent(uint32_t code, void* object);

  Ptr<SwitchableEnum> snmp;
  RouterInterfaces zib;
  Session* session;
  Ptr<AMirror> devices;
  Ptr<IBase> deviceSubscription;
  uint32_t chosen;
};
