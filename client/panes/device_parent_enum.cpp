// The device tree's parents.
#include "client/panes/device_parent_enum.h"
#include "model/types/device.h"

namespace {

uint32_t firstParent(BaseObject* item) {
  Device* device = dynamic_cast<Device*>(item);
  if (!device || device->parentIDs.empty()) return DeviceParentEnum::NO_PARENT;
  return device->parentIDs[0];
}

}  // namespace

DeviceParentEnum::DeviceParentEnum(IEnum* devices) : EnumProxy(devices) {}

uint32_t DeviceParentEnum::parentId(BaseObject* item) {
  uint32_t parent = firstParent(item);
  if (parent == NO_PARENT) return NO_PARENT;
  return isOnCycle(item) ? NO_PARENT : parent;
}

bool DeviceParentEnum::isOnCycle(BaseObject* device) {
  if (!device) return false;
  // Brent's walk: the tortoise waits at powers of two while the hare steps on; they meet
  // only inside a ring, after at most twice the length of the path into it and round it.
  BaseObject* tortoise = device;
  BaseObject* hare = device;
  uint32_t power = 1, length = 0;
  for (;;) {
    uint32_t next = firstParent(hare);
    if (next == NO_PARENT) return false;
    hare = source->find(next);
    if (!hare) return false;
    ++length;
    if (hare == device) return true;
    if (hare == tortoise) return false;  // a ring the device leads into but is not on
    if (length == power) {
      tortoise = hare;
      power *= 2;
      length = 0;
    }
  }
}
