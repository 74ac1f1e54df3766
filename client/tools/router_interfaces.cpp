/*
 * Puts one router's interface list behind an enumeration that stays the same object, so a form can
 * hold choices() while follow() and drop() exchange the mirror underneath.
 */
#include "client/tools/router_interfaces.h"
#include "client/session/session.h"
#include "common/mirror.h"
#include "common/typed_mirrors.h"
#include "model/collection.h"

RouterInterfaces::RouterInterfaces() : interfaces(new SwitchableEnum), followed(0xFFFFFFFFu) {}

RouterInterfaces::~RouterInterfaces() { drop(); }

bool RouterInterfaces::follow(Session* session, uint32_t deviceId) {
  if (deviceId == followed) return false;
  drop();
  // Set after drop(), which resets it to -1; the early return above compares against it.
  followed = deviceId;
  ZibMsng* messenger = session ? session->getMessenger() : nullptr;
  if (!messenger || deviceId == 0xFFFFFFFFu || deviceId == 0) return true;
  mirror = newZibInterfaceMirror(messenger, deviceId);
  interfaces->setSource(mirror);
  return true;
}

void RouterInterfaces::drop() {
  interfaces->setSource(nullptr);
  mirror = nullptr;
  followed = 0xFFFFFFFFu;
}

IEnum* RouterInterfaces::choices() const { return interfaces; }
