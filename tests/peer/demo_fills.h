// What the server fills in itself when a client adds an object, as a real server does:
// - a Note gets its time ("timeAdded", the server clock) when the client sent none;
// - a map element of a device, network or submap, or a link, gets its "label" (a status
//   field, never sent by the client) from its templates, expanded for what it shows
//   (labels.h).
#pragma once

#include <cstdint>
#include <string>

#include "m2.h"
#include "store.h"

namespace peer {

// Completes the fields of a record that a client adds to the list.
void fillAdded(const Store& store, const List& list, Msg& fields, uint32_t now);

// A label template expanded for one object of the store: "[Device.Name]" and the other
// variables of devices, networks and maps are replaced by their values; "[name()]" (a server
// function) and variables the server does not know give nothing.
std::string expandLabel(const Store& store, const std::string& text, uint32_t itemType, uint32_t itemId);

}  // namespace peer
