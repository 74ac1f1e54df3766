// Connects the wizards and the discovery dialog to the rooms below that open them: the
// add-device wizard of the devices pane and the device address field
// (TableViewOpeners::newAddDeviceWizard), and the map editor's entries (MapEditorWizards).
//
//   installWizardOpeners();    // at start-up
//   releaseWizardOpeners();    // in the tear-down
//
// GUI thread only.
#pragma once

void installWizardOpeners();
void releaseWizardOpeners();
