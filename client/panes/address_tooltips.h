// The tooltips that tell what the connection knows of an address or a MAC address: the
// popup of the device that owns it, else a text of the address (or MAC) with the MAC
// addresses (or addresses) that the Mac Mappings pair with it. Each answers a tooltip
// window of the toolkit, or null.
//
//   IWindow* tip = addressTooltip(row->address, session);   // in a cell's toolTip
//
// GUI thread only.
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

class ISessionServices;
class IWindow;

// The popup of one device. The charts install theirs (a chart of the device's services);
// until then, and where they install none, the popup is a tooltip with the server
// configuration's "mapDeviceTooltip" expanded for the device. Either way null when the
// device is unknown, has no map element or the text is empty.
typedef IWindow* (*DevicePopupFunction)(ISessionServices* session, uint32_t deviceId);
struct DevicePopup {
  static DevicePopupFunction show;
};
IWindow* showDevicePopup(ISessionServices* session, uint32_t deviceId);
// The tooltip form of the popup.
IWindow* deviceTooltip(ISessionServices* session, uint32_t deviceId);
// The text of the device's popup: the server configuration's "mapDeviceTooltip" expanded
// for the device; empty when the device is unknown or has no map element. firstElement
// (when given) takes the id of the device's first map element.
string devicePopupText(ISessionServices* session, uint32_t deviceId, uint32_t* firstElement);

// Null for the address 0; the device popup when a device owns the address; else the text
// of addressInfoText (model/types/connection_lookups.h).
IWindow* addressTooltip(uint32_t address, ISessionServices* session);
// The device popup when a device owns the MAC; else the text of macInfoText.
IWindow* macTooltip(const vector<uint8_t>& mac, ISessionServices* session);

// The tooltips of table columns over the member of the row object.
// A u32 address (or the first u32 of a range or a network).
IWindow* addressMemberTooltip(const void* member, ISessionServices* session);
// A u32 vector of addresses: the first one's; none for an empty list.
IWindow* addressListTooltip(const void* member, ISessionServices* session);
// A string holding an address as text: when it reads as one.
IWindow* addressTextTooltip(const void* member, ISessionServices* session);
// A string holding the bytes of a MAC address.
IWindow* macTextTooltip(const void* member, ISessionServices* session);
// A byte vector holding a MAC address.
IWindow* macBytesTooltip(const void* member, ISessionServices* session);
// A u32 device id: the device popup.
IWindow* deviceIdTooltip(const void* member, ISessionServices* session);
