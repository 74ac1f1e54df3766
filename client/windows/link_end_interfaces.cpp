/*
 * Keeps the interface choices of a link's end in step with the device chosen in a form row. Events
 * of the row and of its combo box arrive in onShown, which passes the selected id to follow and
 * reloads the two interface rows only if the id is new. Follow then exchanges the source of the
 * SNMP list and watches the device mirror, through which followRouter starts or drops the router's
 * lists as the device's flag changes.
 */
#include "client/windows/link_end_interfaces.h"
#include "base/member_listener.h"
#include "base/none.h"
#include "client/session/session.h"
#include "common/mirror.h"
#include "gui/choiceviews.h"
#include "gui/combobox.h"
#include "model/collection.h"
#include "model/types/connection_lookups.h"
#include "model/types/device.h"

LinkEndInterfaces::LinkEndInterfaces() : snmp(new SwitchableEnum), session(nullptr), chosen(NONE) {}

LinkEndInterfaces::~LinkEndInterfaces() { drop(); }

// Can be called again for other rows, as the earlier ones are dropped first. It does not read the
// current selection: the lists stay empty until the first event.
void LinkEndInterfaces::followRow(Session* s, ChoiceView* device, ChoiceView* snmpView, ChoiceView* zibView) {
  drop();
  session = s;
  deviceRow = device;
  snmpRow = snmpView;
  zibRow = zibView;
  if (!deviceRow) return;
  rowSubscription = subscribe(deviceRow->getDependee(), makeMemberListener(this, &LinkEndInterfaces::onShown));
  if (ComboBox* box = deviceRow->getCombo())
    boxSubscription = subscribe(box->getSelectEvents(), makeMemberListener(this, &LinkEndInterfaces::onShown));
}

// The subscriptions end before the rows are cleared, so no event finds a half-cleared object.
void LinkEndInterfaces::drop() {
  rowSubscription = nullptr;
  boxSubscription = nullptr;
  deviceRow = nullptr;
  snmpRow = nullptr;
  zibRow = nullptr;
  forget();
  session = nullptr;
}

IEnum* LinkEndInterfaces::snmpChoices() const { return snmp; }

void LinkEndInterfaces::onShown(IEvent*) {
  // The box's selection, which saving the row stores: none while the box shows nothing.
  uint32_t shown = NONE;
  ComboBox* box = deviceRow ? deviceRow->getCombo() : nullptr;
  if (!box || !box->getSelected(&shown)) shown = NONE;
  if (!follow(shown)) return;
  if (snmpRow) snmpRow->load();
  if (zibRow) zibRow->load();
}

bool LinkEndInterfaces::follow(uint32_t deviceId) {
  // One choice reaches the row's listener and its box's: the lists are made once.
  if (deviceId == chosen) return false;
  // Has to precede the next assignment, because it sets the chosen id back to NONE.
  forget();
  chosen = deviceId;
  // Still true with empty lists, so that the rows are reloaded and lose the previous device's
  // interfaces.
  if (!session || deviceId == NONE) return true;
  Ptr<IEnum> choices(snmpInterfaceChoices(session, deviceId));
  snmp->setSource(choices);
  devices = session->getDeviceMirror();
  if (devices) deviceSubscription = devices->subscribe(EnumCallback(this, &LinkEndInterfaces::onDeviceEvent));
  // Reads the present state once, since the subscription above is there for later changes.
  followRouter(true);
  return true;
}

void LinkEndInterfaces::forget() {
  deviceSubscription = nullptr;
  devices = nullptr;
  snmp->setSource(nullptr);
  zib.drop();
  chosen = NONE;
}

void LinkEndInterfaces::followRouter(bool present) {
  Device* device = present && devices ? dynamic_cast<Device*>(devices->find(chosen)) : nullptr;
  bool router = device && device->pallix;
  // Nothing to do when the lists already agree with the flag. If router 7 is merely renamed, both
  // sides are true and its lists are kept instead of being made anew.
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
