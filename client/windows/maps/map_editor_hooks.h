// What the map editor starts that lives in rooms above it or is still to come: the add
// wizards (device, network, submap, link), the discovery dialog and the layout dialog.
// Each hook is empty until the program fills it; the editor's toolbar and menu entries of
// an empty hook are shown disabled, and the tools that would open it do nothing.
//
//   mapEditorHooks().addLink = [](NetMapEditor* e, NetworkMapElement* from, NetworkMapElement* to) { ... };
//   if (mapEditorHooks().discover) ...
//
// GUI thread only.
#pragma once
#include "base/geometry.h"
#include <cstdint>
#include <functional>

class NetMapEditor;
class NetworkMapElement;

struct MapEditorHooks {
  // The wizard of an element of the kind (0 device, 1 network, 2 submap) at the position
  // (map units) of the editor's map; the window is the hook's to register and keep.
  std::function<void(NetMapEditor*, uint32_t kind, Point position)> addElement;
  // The link wizard between two elements of the editor's map (both ends may be the same).
  std::function<void(NetMapEditor*, NetworkMapElement* from, NetworkMapElement* to)> addLink;
  // The discovery dialog of the editor's map (brought to the front when open); isNew for a
  // map the server has just made.
  std::function<void(NetMapEditor*, bool isNew)> discover;
  // The layout dialog of the editor's map; runAtOnce starts the layout without asking.
  std::function<void(NetMapEditor*, bool runAtOnce)> layout;
};

// The process's hooks (empty at start).
MapEditorHooks& mapEditorHooks();
