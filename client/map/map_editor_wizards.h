// What the map editor opens that lives in the rooms above it: the add device, add network,
// add submap and add link wizards at a point of the map and the device discovery dialog. The
// program fills the entries at start-up; an empty entry opens nothing.
//
//   if (MapEditorWizards::addDevice) MapEditorWizards::addDevice(session, elements, map, x, y);
//
// Positions are map units. GUI thread only.
#pragma once
#include <cstdint>
#include <functional>

class AMirror;
class IBase;
class IWindow;
class NetworkMap;
class NetworkMapElement;
class Session;

struct MapEditorWizards {
  typedef std::function<IBase*(Session* session, AMirror* elements, NetworkMap* map, uint32_t x, uint32_t y)> AtPoint;
  typedef std::function<IBase*(Session* session, AMirror* elements, NetworkMap* map, NetworkMapElement* from,
                               NetworkMapElement* to)>
      Between;
  typedef std::function<IBase*(Session* session, IWindow* parent, uint32_t mapId, bool newMap)> Discovery;

  // Each opens its window in the session's window manager and answers it (not held).
  static AtPoint addDevice;
  static AtPoint addNetwork;
  static AtPoint addSubmap;
  static Between addLink;
  // The "Device Discovery" window of the map (the open one comes to the front and is
  // answered).
  static Discovery discover;
  // Whether a discovery dialog asked for the layout after the discovery (the map editor
  // that opened the dialog follows the discovery and opens the layout).
  static std::function<bool(IBase* dialog)> layoutAfterDiscovery;

  // Empties every entry (tear-down).
  static void clear();
};
