// A large network map for the layout tests and benchmarks: the seed line
//
//   generate map MAP ELEMENTS LINKS
//
// adds ELEMENTS static elements ("node-00001", ...) to the Network Map Element list with
// mapID MAP (the map must exist in the Network Map list), on a grid 100 units apart, with
// ids from 100001, and LINKS links between them (ids from 300001): a tree of sites in
// which every element hangs from one of the 8 before it in its site of 25, sites chained
// to the one before, then rings and meshes closed between near elements until the count is
// reached. Deterministic: the same line gives the same map.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "lists/engine.h"
#include "lists/lists.h"
#include "store/store.h"

namespace peer {

// False (with the reason) when the map is unknown, the counts are 0, LINKS is below
// ELEMENTS - 1 (a tree needs that many) or above what the elements can take.
bool generateMap(Store& store, ListService& lists, uint32_t mapId, size_t elements, size_t links, Outbox& out,
                 std::string* why);

}  // namespace peer
