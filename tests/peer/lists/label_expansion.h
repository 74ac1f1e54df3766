// The label templates of map elements expanded for what an element shows (labels.h): the
// variables of devices, networks and maps that the server fills from its lists, and whether a
// template's text can change with time alone.
#pragma once

#include <cstdint>
#include <string>

#include "store/store.h"
#include "wire/m2.h"

namespace peer {

class DownServices;

// A label template expanded for one object of the store: "[Device.Name]" and the other
// variables of devices, networks and maps are replaced by their values ("[Device.ServicesDown]"
// from `down`); "[name()]" (a server function) and variables the server does not know give
// nothing.
std::string expandLabel(const Store& store, const DownServices& down, const std::string& text, uint32_t itemType,
                        uint32_t itemId);

// Whether a template's expansion can change with time alone, with no change of the lists: it
// calls a server function or shows a variable that no list holds (values a server reads from
// the network). The variables that expandLabel fills from the lists change only with them.
bool labelChangesWithTime(const std::string& text);

}  // namespace peer
