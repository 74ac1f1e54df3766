// The interfaces the device at a link's end offers to the link's two "Interface" fields:
// the device's SNMP interfaces and, while the device is a router (its "pallix" flag set in
// the session's Device list), its router interfaces. They are those of the device the link's
// "Device" row shows, whatever put it there: the operator's choice, the row's load, or its
// box selecting an entry by itself (the first device while the stored one is not offered, as
// on a link made elsewhere, also when the offered devices arrive or change under the row),
// which the row does not announce while it waits for its stored device. So the lists always
// belong to the device that saving the row stores.
//
// Both lists are swapped whole when the row shows another device and emptied at once, so
// that nothing of the device before shows while the new lists load; the two "Interface" rows
// then load again. The router's list follows the flag as the server pushes it: made when it
// turns on, dropped (and the server no longer asked) when it turns off; a plain device's
// router paths are never asked for.
//
//   LinkEndInterfaces interfaces;
//   snmpRow = newChoiceView("Interface", &link->masterInterface, interfaces.snmpChoices(), true);
//   ...
//   interfaces.followRow(session, deviceRow, snmpRow, zibRow);  // before the form loads
//
// The owner keeps the session until it drops the lists. GUI thread only.
#pragma once
#include "base/ibase.h"
#include "client/tools/router_interfaces.h"
#include <cstdint>

class AMirror;
class ChoiceView;
class IEnum;
class IEvent;
class Session;
class SwitchableEnum;

class LinkEndInterfaces {
public:
  LinkEndInterfaces();
  ~LinkEndInterfaces();
  LinkEndInterfaces(const LinkEndInterfaces&) = delete;
  LinkEndInterfaces& operator=(const LinkEndInterfaces&) = delete;
  // From now on the lists are those of the device the row shows (none while it shows none),
  // and the two interface rows (either may be null) load again when it shows another. The
  // row's widget must be made already (its box is listened to); the lists follow from the
  // row's next load on.
  void followRow(Session* session, ChoiceView* deviceRow, ChoiceView* snmpRow, ChoiceView* zibRow);
  // Follows no device and no row (the window goes).
  void drop();
  IEnum* snmpChoices() const;
  IEnum* zibChoices() const { return zib.choices(); }
  // The device followed (-1: none), a router or not.
  uint32_t device() const { return chosen; }

private:
  // The row shows a device (again, or another).
  void onShown(IEvent* event);
  // Follows the device's lists (none for -1); false when it is the device followed already.
  bool follow(uint32_t deviceId);
  // The lists of the device followed go.
  void forget();
  // The router's list while the chosen device is a router (present: it is in the list).
  void followRouter(bool present);
  void onDeviceEvent(uint32_t code, void* object);

  Ptr<SwitchableEnum> snmp;
  RouterInterfaces zib;
  Session* session;
  Ptr<ChoiceView> deviceRow, snmpRow, zibRow;
  // The row's own changes (loaded, chosen) and its box's selections.
  Ptr<IBase> rowSubscription, boxSubscription;
  Ptr<AMirror> devices;
  Ptr<IBase> deviceSubscription;
  uint32_t chosen;
};
