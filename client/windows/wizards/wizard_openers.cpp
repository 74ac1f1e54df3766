#include "client/windows/wizards/wizard_openers.h"
#include "client/map/map_editor_wizards.h"
#include "client/panes/table_view.h"
#include "client/windows/wizards/add_device_wizard.h"
#include "client/windows/wizards/add_link_wizard.h"
#include "client/windows/wizards/add_network_wizard.h"
#include "client/windows/wizards/discover_dialog.h"
#include "client/windows/wizards/submap_wizard.h"
#include "client/windows/maps/layouter_dialog.h"
#include "client/windows/maps/map_editor_hooks.h"
#include "client/windows/maps/netmap_editor.h"
#include "client/map/map_items.h"
#include "model/types/netmap.h"
#include "gui/window.h"
#include <algorithm>

namespace {

// The selected elements of the editor (links and dependencies stay where their ends go).
vector<uint32_t> selectedElements(NetMapEditor* editor) {
  vector<uint32_t> ids;
  for (const Ptr<MapItem>& item : editor->selection) {
    MapElementItem* element = dynamic_cast<MapElementItem*>(item.get());
    if (element && element->getElement()) ids.push_back(element->getElement()->getId());
  }
  return ids;
}

// The box of an element as the editor draws it, in map units and centred on its place (a
// shape need not be: the box holds it on both sides); empty when the editor has no item of
// it or the item no shape.
Size elementBox(NetMapEditor* editor, uint32_t elementId) {
  MapElementItem* item = editor->findElementItem(elementId);
  if (!item) return Size();
  item->prepare();
  const Rect& b = item->getBounds();
  if (b.isEmpty()) return Size();
  const Point c = item->position;
  // Map units of a length in pixels, rounded up.
  auto units = [editor](int32_t v) {
    int32_t u = editor->unzoomValue(v);
    return editor->zoomValue(u) < v ? u + 1 : u;
  };
  return Size(2 * units(std::max(c.x - b.left, b.right - c.x)), 2 * units(std::max(c.y - b.top, b.bottom - c.y)));
}

// The editor's own entries: the wizards at a point or between two elements of its map, its
// discovery and its layout.
void installEditorHooks() {
  MapEditorHooks& hooks = mapEditorHooks();
  hooks.addElement = [](NetMapEditor* editor, uint32_t kind, Point at) -> IBase* {
    NetworkMap* map = editor->getNetworkMap();
    AMirror* elements = editor->getElementMirror();
    if (!map || !elements) return nullptr;
    const uint32_t x = (uint32_t)std::max<int32_t>(at.x, 0), y = (uint32_t)std::max<int32_t>(at.y, 0);
    const MapEditorWizards::AtPoint* open[] = {&MapEditorWizards::addDevice, &MapEditorWizards::addNetwork,
                                               &MapEditorWizards::addSubmap};
    if (kind < 3 && *open[kind]) return (*open[kind])(editor->getSession(), elements, map, x, y);
    return nullptr;
  };
  hooks.addLink = [](NetMapEditor* editor, NetworkMapElement* from, NetworkMapElement* to) -> IBase* {
    NetworkMap* map = editor->getNetworkMap();
    AMirror* elements = editor->getElementMirror();
    if (map && elements && MapEditorWizards::addLink) return MapEditorWizards::addLink(editor->getSession(), elements, map, from, to);
    return nullptr;
  };
  hooks.discover = [](NetMapEditor* editor, bool isNew) -> IBase* {
    return openDiscoverDialog(editor->getSession(), editor->getCanvas(), editor->getMapId(), isNew);
  };
  hooks.asksLayoutAfter = [](IBase* dialog) {
    // Only a discovery sent to the server (taken, or its answer still on its way: the list
    // may report the scan first) has an end to follow.
    DiscoverDialog* d = dynamic_cast<DiscoverDialog*>(dialog);
    return d && (d->wasSent() || d->isRequestPending()) && d->layoutAfterDiscovery();
  };
  hooks.layout = [](NetMapEditor* editor, bool runAtOnce) -> IBase* {
    // The selection as it is when "Layout" is pressed and the boxes as they are drawn then;
    // the editor closes the dialog, which lets it go, when it goes.
    Ptr<NetMapEditor> kept(editor);
    LayouterDialog::SelectionOf selection([kept]() { return selectedElements(kept); });
    LayouterDialog::BoxOf boxes([kept](uint32_t id) { return elementBox(kept, id); });
    return openLayouter(editor->getSession(), editor->getMapId(), selection, runAtOnce, editor->getCanvas(), boxes);
  };
}

}  // namespace

void installWizardOpeners() {
  TableViewOpeners::newAddDeviceWizard = &newAddDeviceWizard;
  MapEditorWizards::addDevice = &openAddDeviceWizardOnMap;
  MapEditorWizards::addNetwork = &openAddNetworkWizard;
  MapEditorWizards::addSubmap = &openAddSubmapWizard;
  MapEditorWizards::addLink = &openAddLinkWizard;
  MapEditorWizards::discover = [](Session* session, IWindow* parent, uint32_t mapId, bool newMap) -> IBase* {
    return openDiscoverDialog(session, parent, mapId, newMap);
  };
  MapEditorWizards::layoutAfterDiscovery = [](IBase* dialog) {
    DiscoverDialog* d = dynamic_cast<DiscoverDialog*>(dialog);
    return d && d->layoutAfterDiscovery();
  };
  installEditorHooks();
}

void releaseWizardOpeners() {
  TableViewOpeners::newAddDeviceWizard = nullptr;
  MapEditorWizards::clear();
  mapEditorHooks() = MapEditorHooks();
}
