// The device popup of the tables' address, MAC and device tooltips: the server's
// description of the device's first map element under the configuration's
// "mapDeviceTooltip" text for the device, and the last hour of the device's services
// charted below it (one graph per unit). Installed as DevicePopup::show at start-up.
//
//   DevicePopup::show = &showDevicePopupChart;   // client/panes/address_tooltips.h
//
// GUI thread only.
#pragma once
#include <cstdint>

class ISessionServices;
class IWindow;
class Session;

// The popup's window, which keeps the popup until it is destroyed; null when the device is
// unknown, has no map element or its text is empty.
IWindow* showPopupChart(uint32_t deviceId, Session* session);
// The same for the tooltips' hook (null for anything that is not a Session).
IWindow* showDevicePopupChart(ISessionServices* session, uint32_t deviceId);
