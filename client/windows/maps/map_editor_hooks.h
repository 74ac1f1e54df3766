// What the map editor starts that lives in rooms above it or is still to come: the add
// wizards (device, network, submap, link), the discovery dialog and the layout dialog.
// Each hook is empty until the program fills it; the editor's toolbar and menu entries of
// an empty hook are shown disabled, and the tools that would open it do nothing. A hook
// answers what it opened (a wizard or dialog whose interface 1 is its window; null when
// nothing opened): the editor keeps the last wizard, its discovery dialog and its layout
// dialog, and closes their windows when it goes.
//
//   mapEditorHooks().addLink = [](NetMapEditor* e, NetworkMapElement* from, NetworkMapElement* to) -> IBase* { ... };
//   if (mapEditorHooks().discover) ...
//
// GUI thread only.
#pragma once
#include "base/geometry.h"
#include <cstdint>
#include <functional>

class IBase;
class NetMapEditor;
class NetworkMapElement;

struct MapEditorHooks {
  // The wizard of an element of the kind (0 device, 1 network, 2 submap) at the position
  // (map units) of the editor's map; the window is the hook's to register and keep.
  std::function<IBase*(NetMapEditor*, uint32_t kind, Point position)> addElement;
  // The link wizard between two elements of the editor's map (both ends may be the same).
  std::function<IBase*(NetMapEditor*, NetworkMapElement* from, NetworkMapElement* to)> addLink;
  // The discovery dialog of the editor's map (the open one is brought to the front and
  // answered); isNew for a map the server has just made.
  std::function<IBase*(NetMapEditor*, bool isNew)> discover;
  // Whether a discovery dialog that discover answered asks for a layout of the map after
  // the discovery.
  std::function<bool(IBase* dialog)> asksLayoutAfter;
  // The layout dialog of the editor's map over the editor's window (the open one is brought
  // to the front and answered); runAtOnce lays the whole map out without asking.
  std::function<IBase*(NetMapEditor*, bool runAtOnce)> layout;
};

// The process's hooks (empty at start).
MapEditorHooks& mapEditorHooks();
