// The interfaces the device at a link's end offers to the link's two "Interface" fields:
// the device's SNMP interfaces and its router interfaces, swapped whole when another device
// is chosen and emptied at once, so that nothing of the device before shows while the new
// lists load.
//
//   LinkEndInterfaces interfaces;
//   section->addView(newChoiceView("Interface", &link->masterInterface, interfaces.snmpChoices(), true));
//   if (interfaces.follow(session, chosenDeviceId)) ...  // another device: the lists swapped
//
// GUI thread only.
#pragma once
#include "base/ibase.h"
#include "client/tools/router_interfaces.h"
#include <cstdint>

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
  // The device followed (-1: none).
  uint32_t device() const { return zib.device(); }

private:
  Ptr<SwitchableEnum> snmp;
  RouterInterfaces zib;
};
