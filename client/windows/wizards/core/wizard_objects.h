// The objects the map wizards make, filled from the map they go on: the new device's name
// and look-up, the map element of a device, a network, a submap and a link in the map's
// appearance, and a new map in the server configuration's map defaults. No Win32 here.
//
//   fillDeviceElement(element, map, device->getId(), x, y);
//   elements->sendCommand(nv::CMD_ADDOBJ, reply, element, true);
#pragma once
#include "base/vector.h"
#include <cstdint>

class Config;
class Device;
class NetworkMap;
class NetworkMapElement;

// A device typed on the first page: named after its first address ("10.0.0.1", look-up 1)
// when it has one other than 0, else after its first DNS name (look-up 2); the probe
// settings at 0 (the map's and the server's apply).
void completeNewDevice(Device* device);

// Element kinds (the element's "type") and item kinds ("itemType").
const uint32_t ELEMENT_ITEM = 0;
const uint32_t ELEMENT_LINK = 1;
const uint32_t ITEM_DEVICE = 0;
const uint32_t ITEM_NETWORK = 1;
const uint32_t ITEM_SUBMAP = 2;

// The element of a device on the map at (x, y), in the map's device appearance.
void fillDeviceElement(NetworkMapElement* element, NetworkMap& map, uint32_t deviceId, uint32_t x, uint32_t y);
// The element of a network on the map at (x, y), in the map's network appearance.
void fillNetworkElement(NetworkMapElement* element, NetworkMap& map, uint32_t networkId, uint32_t x, uint32_t y);
// The element on map `on` that leads to map `to`, at (x, y), in `on`'s submap appearance.
void fillSubmapElement(NetworkMapElement* element, NetworkMap& on, NetworkMap& to, uint32_t x, uint32_t y);
// The element drawing a link between two elements of the map, in the map's link appearance.
void fillLinkElement(NetworkMapElement* element, NetworkMap& map, uint32_t linkId, uint32_t fromElement,
                     uint32_t toElement);

// A new map in the server configuration's map appearance (the colour of full links is not
// taken), with the probe settings at 0.
void applyMapDefaults(NetworkMap* map, const Config& config);
