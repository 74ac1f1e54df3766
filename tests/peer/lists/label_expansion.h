// What the server fills in itself when a client adds an object, as a real server does:
// - a Note gets its time ("timeAdded", the server clock) when the client sent none;
// - a map element of a device, network or submap, or a link, gets its "label" (a status
//   field, never sent by the client) from its templates, expanded for what it shows
//   (labels.h).
#pragma once

#include <cstdint>
#include <string>

#include "store/store.h"
#include "wire/m2.h"

namespace peer {

class DownServices;

// Completes the fields of a record that a client adds to the list (`down`: the services that
// are down, which a device's label names).
void fillAdded(const Store& store, const DownServices& down, const List& list, Msg& fields, uint32_t now);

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
