// The list families above the pane and window frameworks in the program's tables: their
// panes in the pane registry (services and outages, files, SNMP profiles, MIB, rules),
// their property windows in the object-window opener, and the windows the panes and views
// open by hook (the server configuration from the Contents' "Settings", the files of one
// kind from the picture, sound and font choosers, the nested session of a device window).
//
//   registerListFamilyPanes(getPaneRegistry());     // at start-up, beside the standard panes
//   registerListFamilyWindows();                     // beside registerStandardObjectWindows
//   ...
//   releaseListFamilyHooks();                        // at tear-down
//
// GUI thread only.
#pragma once

class PaneRegistry;

void registerListFamilyPanes(PaneRegistry* registry);
void registerListFamilyWindows();
void releaseListFamilyHooks();
