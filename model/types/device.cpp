// Devices, device types and groups, networks.
#include "model/types/device.h"
#include "model/collection.h"
#include "model/marks.h"

// Defines the four device-related types and keeps the typed password apart from the shown one. The
// constructor and getFields put the placeholder in passwordCopy, and putFields compares against
// it: a differing text is taken as a new password and moved to pwd. The router list at the end is
// a proxy that replaces only the item icon.
const char* const devicePasswordPlaceholder = "oonqf-rfdqmieg";

ZELK_DEFINE_OBJECT_TYPE(Device, BaseObject, 15, "Device", DEVICE_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(DeviceGroup, BaseObject, 49, "Device Group", DEVICE_GROUP_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(DeviceType, OrderedObject, 14, "Device Type", DEVICE_TYPE_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(Network, BaseObject, 16, "Network", NETWORK_FIELDS)

namespace {
// The placeholder as a shared text: every device holds the same block.
const string& placeholderText() {
  static const string text = string::shared(devicePasswordPlaceholder);
  return text;
}
}  // namespace

ClientDevice::ClientDevice() { passwordCopy = placeholderText(); }

void ClientDevice::getFields(const nv::message& msg, uint32_t mask) {
  Device::getFields(msg, mask);
  // This must follow the base read, which may itself fill passwordCopy from the message.
  passwordCopy = placeholderText();
}

void ClientDevice::putFields(nv::message& msg, uint32_t mask) {
  if (passwordCopy != devicePasswordPlaceholder) {
    pwd = passwordCopy;
    // Both assignments come before the base write, so it finds the typed text in pwd and the
    // placeholder in passwordCopy. A second send without new typing skips this branch and leaves
    // pwd as it is.
    passwordCopy = placeholderText();
  }
  Device::putFields(msg, mask);
}

void ClientDevice::getFlags(vector<Ptr<IMark>>& list) {
  statusMarkOf(status, list);
  Device::getFlags(list);
}

namespace {

class RouterDeviceEnum : public EnumProxy {
public:
  RouterDeviceEnum(IEnum* devices, IBase* iconOwner, HICON icon) : EnumProxy(devices), owner(iconOwner), icon(icon) {}
  HICON itemIcon(BaseObject* item) override {
    Device* d = static_cast<Device*>(item);
    return d->zibConnected && d->secureMode ? icon : nullptr;
  }

private:
  // Never read here: icon is a bare handle without a count, and this reference keeps the picture
  // behind it alive.
  Ptr<IBase> owner;
  HICON icon;
};

}  // namespace

IEnum* newRouterDeviceEnum(IEnum* devices, IBase* iconOwner, HICON icon) {
  return new RouterDeviceEnum(devices, iconOwner, icon);
}
