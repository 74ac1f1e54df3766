/*
 * Holds the map editor's hooks as static functions that stay empty until they are assigned; clear
 * empties them again, which also releases whatever the assigned functions had captured.
 */
#include "client/map/map_editor_wizards.h"

MapEditorWizards::AtPoint MapEditorWizards::addDevice;
MapEditorWizards::AtPoint MapEditorWizards::addNetwork;
MapEditorWizards::AtPoint MapEditorWizards::addSubmap;
MapEditorWizards::Between MapEditorWizards::addLink;
MapEditorWizards::Discovery MapEditorWizards::discover;
std::function<bool(IBase*)> MapEditorWizards::layoutAfterDiscovery;

void MapEditorWizards::clear() {
  addDevice = nullptr;
  addNetwork = nullptr;
  addSubmap = nullptr;
  addLink = nullptr;
  discover = nullptr;
  layoutAfterDiscovery = nullptr;
}
