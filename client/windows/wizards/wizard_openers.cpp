#include "client/windows/wizards/wizard_openers.h"
#include "client/map/map_editor_wizards.h"
#include "client/panes/table_view.h"
#include "client/windows/wizards/add_device_wizard.h"
#include "client/windows/wizards/add_link_wizard.h"
#include "client/windows/wizards/add_network_wizard.h"
#include "client/windows/wizards/discover_dialog.h"
#include "client/windows/wizards/submap_wizard.h"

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
}

void releaseWizardOpeners() {
  TableViewOpeners::newAddDeviceWizard = nullptr;
  MapEditorWizards::clear();
}
