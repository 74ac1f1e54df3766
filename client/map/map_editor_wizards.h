// What the map editor opens that lives in the rooms above it: the add device, add network,
// add submap and add link wizards at a point of the map, the device discovery dialog, and
// (the other way round) the layout of a map that a finished discovery asks for. The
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
  // The "Device Discovery" window of the map; its opener keeps it (it follows the discovery
  // for the layout after it).
  static Discovery discover;
  // Whether a discovery dialog asked for the layout after the discovery.
  static std::function<bool(IBase* dialog)> layoutAfterDiscovery;
  // Filled by the map editor's room: the layout dialog of the map (a discovery with the
  // layout flag calls it when the scan has ended).
  static std::function<void(Session* session, uint32_t mapId)> openLayoutDialog;

  // Empties every entry (tear-down).
  static void clear();
};
