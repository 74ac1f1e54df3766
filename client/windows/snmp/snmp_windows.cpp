// The opener's rows of the SNMP windows.
#include "client/windows/snmp/snmp_windows.h"
#include "client/windows/object_window_opener.h"
#include "client/windows/snmp/mib_node_window.h"
#include "client/windows/snmp/snmp_profile_window.h"
#include "client/windows/snmp/snmp_row_windows.h"

// Ties each SNMP object type's name to the factory that builds its property window, so that the
// opener can make the right window; each text must match the type's name exactly, and this must
// run before the first such window is opened.
void registerSnmpWindows() {
  setObjectWindowFactory("Snmp Profile", &newSnmpProfileWindow);
  setObjectWindowFactory("Snmp Interface", &newSnmpInterfaceWindow);
  setObjectWindowFactory("Snmp Route", &newSnmpRouteWindow);
  setObjectWindowFactory("Snmp Storage", &newSnmpStorageWindow);
  setObjectWindowFactory("Snmp Wireless Station", &newSnmpWirelessStationWindow);
  setObjectWindowFactory("Snmp Registration Table Entry", &newSnmpRegistrationTableEntryWindow);
  setObjectWindowFactory("Snmp Wifi Station", &newSnmpWifiStationWindow);
  setObjectWindowFactory("Snmp Wifi Registration Table Entry", &newSnmpWifiRegistrationTableEntryWindow);
  setObjectWindowFactory("Snmp Queue", &newSnmpQueueWindow);
  setObjectWindowFactory("Mib Node", &newMibNodeWindow);
}
