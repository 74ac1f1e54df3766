#include "client/windows/link_end_interfaces.h"
#include "base/none.h"
#include "client/session/session.h"
#include "common/mirror.h"
#include "model/collection.h"
#include "model/types/connection_lookups.h"
#include "model/types/device.h"

LinkEndInterfaces::LinkEndInterfaces() : snmp(new SwitchableEnum), session(nullptr), chosen(NONE) {}

LinkEndInterfaces::~LinkEndInterfaces() { drop(); }

bool LinkEndInterfaces::follow(Session* s, uint32_t deviceId) {
  if (deviceId == chosen) return false;
  drop();
  session = s;
  chosen = deviceId;
  if (!session || deviceId == NONE) return true;
  Ptr<IEnum> choices(snmpInterfaceChoices(session, deviceId));
  snmp->setSource(choices);
  devices = session->getDeviceMirror();
  if (devices) deviceSubscription = devices->subscribe(EnumCallback(this, &LinkEndInterfaces::onDeviceEvent));
  followRouter(true);
  return true;
}

void LinkEndInterfaces::drop() {
  deviceSubscription = nullptr;
  devices = nullptr;
  snmp->setSource(nullptr);
  zib.drop();
  session = nullptr;
  chosen = NONE;
}

IEnum* LinkEndInterfaces::snmpChoices() const { return snmp; }

void LinkEndInterfaces::followRouter(bool present) {
  Device* device = present && devices ? dynamic_cast<Device*>(devices->find(chosen)) : nullptr;
  bool router = device && device->pallix;
  if (router == (zib.device() == chosen)) return;
  if (router)
    zib.follow(session, chosen);
  else
    zib.drop();
}

void LinkEndInterfaces::onDeviceEvent(uint32_t code, void* object) {
  // The device's own changes, and the list loaded anew (no object): a device that is
  // going is a router no more.
  BaseObject* changed = static_cast<BaseObject*>(object);
  if (changed && (uint32_t)changed->getId() != chosen) return;
  followRouter(code != ENUM_REMOVED);
}
