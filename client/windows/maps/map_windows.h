// The map windows in the object-window opener's table: "Network Map" and "Network Map
// Element".
#pragma once

// Fills the opener's rows of both types.
void registerMapWindows();
