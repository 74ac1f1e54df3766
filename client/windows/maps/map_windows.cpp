// The map windows' rows of the opener.
#include "client/windows/maps/map_windows.h"
#include "client/windows/maps/network_map_element_window.h"
#include "client/windows/maps/network_map_window.h"
#include "client/windows/object_window_opener.h"

// Ties each type name to the function that makes its window; a name must match the opener's type
// name exactly.
void registerMapWindows() {
  setObjectWindowFactory("Network Map", &newNetworkMapWindow);
  setObjectWindowFactory("Network Map Element", &newNetworkMapElementWindow);
}
