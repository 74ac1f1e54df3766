#include "client/windows/link_end_interfaces.h"
#include "client/session/session.h"
#include "model/collection.h"
#include "model/types/connection_lookups.h"

LinkEndInterfaces::LinkEndInterfaces() : snmp(new SwitchableEnum) {}

LinkEndInterfaces::~LinkEndInterfaces() { drop(); }

bool LinkEndInterfaces::follow(Session* session, uint32_t deviceId) {
  if (deviceId == zib.device()) return false;
  snmp->setSource(nullptr);
  zib.follow(session, deviceId);
  if (session && deviceId != 0xFFFFFFFFu) {
    Ptr<IEnum> choices(snmpInterfaceChoices(session, deviceId));
    snmp->setSource(choices);
  }
  return true;
}

void LinkEndInterfaces::drop() {
  snmp->setSource(nullptr);
  zib.drop();
}

IEnum* LinkEndInterfaces::snmpChoices() const { return snmp; }
