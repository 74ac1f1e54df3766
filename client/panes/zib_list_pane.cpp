// The router table panes' base: reload when the router connects again.
#include "client/panes/zib_list_pane.h"
#include "client/session/session.h"
#include "gui/table.h"
#include "model/collection.h"
#include "model/types/device.h"

namespace {

// The router's "zibConnected", false for anything that is no device.
bool routerConnected(BaseObject* object) {
  // The interface is compared before the cast, so null or an object of another type yields false.
  return object && object->getInterface() == Device::typeInterface() && static_cast<Device*>(object)->zibConnected;
}

}  // namespace

ZibListPane::ZibListPane(IBase* parent, Session* session, AMirror* mirror, uint32_t id)
    : ListPane(parent, session, mirror, nullptr), deviceId(id), connected(false) {
  if (Table* table = getTable()) table->setPreferredRows(16);
  AMirror* devices = session ? session->getDeviceMirror() : nullptr;
  if (!devices) return;
  // Taking the present state first keeps a router that is already connected from counting as newly
  // connected at its next change event.
  connected = routerConnected(devices->find(deviceId));
  deviceSubscription = devices->subscribe(EnumCallback(this, &ZibListPane::onDeviceEvent));
}

ZibListPane::~ZibListPane() { deviceSubscription = nullptr; }

void ZibListPane::onDeviceEvent(uint32_t code, void* object) {
  BaseObject* device = static_cast<BaseObject*>(object);
  if (code != ENUM_CHANGED || !device || device->getId() != deviceId) return;
  bool now = routerConnected(device);
  // Only the step from false to true reloads: after false, the states true, true, false, true give
  // two refreshes. The mirror's own filter is passed back, so the same selection is asked for
  // again.
  bool reconnected = now && !connected;
  connected = now;
  AMirror* mirror = getMirror();
  if (reconnected && mirror) mirror->refresh(mirror->getFilter());
}
