/*
 * Turns an address, a MAC or a device id into a tooltip window, preferring the popup of the device
 * that owns it to a plain text. The functions that take a void pointer are adapters: each reads
 * the row member as the type its column holds and passes the value on. All device popups go
 * through showDevicePopup, which uses the installed function or else deviceTooltip. Once a device
 * is found its popup is final: if that is null, the address or MAC text is not tried.
 */
#include "client/panes/address_tooltips.h"
#include "gui/toplevel.h"
#include "model/session_services.h"
#include "model/template.h"
#include "model/types/connection_lookups.h"
#include "model/types/types.h"

DevicePopupFunction DevicePopup::show = nullptr;

// firstElement is written only after every lookup has succeeded, so an early empty return leaves
// the caller's variable as it was. It can also be set while the text still expands to nothing.
string devicePopupText(ISessionServices* session, uint32_t deviceId, uint32_t* firstElement) {
  IEnum* devices = session ? session->getDeviceMirror() : nullptr;
  BaseObject* found = devices ? devices->find(deviceId) : nullptr;
  // The interface is compared first because the static_cast below checks nothing itself.
  if (!found || found->getInterface() != Device::typeInterface()) return string();
  Device* device = static_cast<Device*>(found);
  // This also guards the read of element 0 further down.
  if (device->netMapElementIDs.empty()) return string();
  IServerConfig* config = session->getConfig();
  BaseObject* c = config ? config->configObject() : nullptr;
  TemplateContextSet* variables = session->getVariableContext();
  if (!c || c->getInterface() != Config::typeInterface() || !variables) return string();
  if (firstElement) *firstElement = device->netMapElementIDs[0];
  return expandTemplate(variables->get(TEMPLATE_DEVICE), static_cast<Config*>(c)->mapDeviceTooltip, device);
}

IWindow* deviceTooltip(ISessionServices* session, uint32_t deviceId) {
  string text = devicePopupText(session, deviceId, nullptr);
  return text.length() ? makeToolTip(text) : nullptr;
}

IWindow* showDevicePopup(ISessionServices* session, uint32_t deviceId) {
  return DevicePopup::show ? DevicePopup::show(session, deviceId) : deviceTooltip(session, deviceId);
}

IWindow* addressTooltip(uint32_t address, ISessionServices* session) {
  if (!address) return nullptr;
  // A copy made for an address that is not the device's first goes with this call.
  Ptr<Device> device(findDeviceByAddress(session, address));
  if (device) return showDevicePopup(session, device->getId());
  return makeToolTip(addressInfoText(session, address));
}

IWindow* macTooltip(const vector<uint8_t>& mac, ISessionServices* session) {
  Ptr<Device> device(deviceForMac(session, mac));
  if (device) return showDevicePopup(session, device->getId());
  return makeToolTip(macInfoText(session, mac));
}

IWindow* addressMemberTooltip(const void* member, ISessionServices* session) {
  return addressTooltip(*static_cast<const uint32_t*>(member), session);
}

IWindow* addressListTooltip(const void* member, ISessionServices* session) {
  const vector<uint32_t>& addresses = *static_cast<const vector<uint32_t>*>(member);
  return addresses.empty() ? nullptr : addressTooltip(addresses[0], session);
}

IWindow* addressTextTooltip(const void* member, ISessionServices* session) {
  // Text that reads as address 0 passes the check below, but addressTooltip then answers null for
  // it.
  uint32_t address = 0;
  if (!addressOfText(*static_cast<const string*>(member), address)) return nullptr;
  return addressTooltip(address, session);
}

IWindow* macTextTooltip(const void* member, ISessionServices* session) {
  const string& text = *static_cast<const string*>(member);
  // The string is raw bytes, not readable text. The copy is bounded by its length, so a six-byte
  // string gives a six-byte vector, zero bytes included.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
  return macTooltip(vector<uint8_t>(bytes, bytes + text.length()), session);
}

IWindow* macBytesTooltip(const void* member, ISessionServices* session) {
  return macTooltip(*static_cast<const vector<uint8_t>*>(member), session);
}

IWindow* deviceIdTooltip(const void* member, ISessionServices* session) {
  return showDevicePopup(session, *static_cast<const uint32_t*>(member));
}
