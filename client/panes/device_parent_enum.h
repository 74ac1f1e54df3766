// The device list as a tree: each device stands under its first parent device (the first
// id of "parentIDs"), a device without parents at the top. The server's data may hold
// parent cycles (a device its own parent, or a ring of devices each the first parent of the
// next): the devices on such a ring stand at the top, so each device is shown once and
// walking up from any device ends. A device whose first parent is not in the list is left
// to the tree (shown at the top until its parent comes).
//
//   Ptr<IEnum> tree(new DeviceParentEnum(session->mirrorOf<Device>()));
//   table->setSource(tree);
//
// GUI thread only.
#pragma once
#include "model/collection.h"

class DeviceParentEnum : public EnumProxy {
public:
  static const uint32_t NO_PARENT = 0xFFFFFFFFu;

  explicit DeviceParentEnum(IEnum* devices);
  // The first of "parentIDs"; NO_PARENT for none, and for a device on a parent cycle.
  uint32_t parentId(BaseObject* item) override;

  // Whether following first parents from the device comes back to it. The walk finds the
  // ring it runs into (whether or not the device is on it) in steps bounded by the length of
  // the path, and stops at a parent that is not in the list.
  bool isOnCycle(BaseObject* device);
};
