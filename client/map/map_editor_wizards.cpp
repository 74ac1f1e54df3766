#include "client/map/map_editor_wizards.h"

MapEditorWizards::AtPoint MapEditorWizards::addDevice;
MapEditorWizards::AtPoint MapEditorWizards::addNetwork;
MapEditorWizards::AtPoint MapEditorWizards::addSubmap;
MapEditorWizards::Between MapEditorWizards::addLink;
MapEditorWizards::Discovery MapEditorWizards::discover;
std::function<bool(IBase*)> MapEditorWizards::layoutAfterDiscovery;
std::function<void(Session*, uint32_t)> MapEditorWizards::openLayoutDialog;

void MapEditorWizards::clear() {
  addDevice = nullptr;
  addNetwork = nullptr;
  addSubmap = nullptr;
  addLink = nullptr;
  discover = nullptr;
  layoutAfterDiscovery = nullptr;
  openLayoutDialog = nullptr;
}
