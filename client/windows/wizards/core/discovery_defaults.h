// The start values of the device discovery dialog: a discovery into one map filled from
// the server configuration's discovery defaults and its local subnets. No Win32 here.
//
//   ClientDiscoverInfo info;
//   fillDiscoveryFromConfig(&info, *config, mapId, newMap);
#pragma once
#include "base/vector.h"
#include <cstdint>

class Config;
class DiscoverInfo;

// The local subnets (address, netmask pairs) as scan ranges (network, broadcast pairs),
// at most `limit` of them; one range 0..0 when there are none.
vector<uint32_t> localScanRanges(const vector<uint32_t>& localAddrs, uint32_t limit);

// How many local subnets a discovery offers: five into a new map, else one.
const uint32_t NEW_MAP_RANGES = 5;
const uint32_t MAP_RANGES = 1;
// Recursive hops into a new map.
const uint32_t NEW_MAP_HOPS = 3;

// Every field of the discovery into the map (the object's id is the map's): the ranges and
// the hops by new map or not, the configuration's discovery defaults, a one-off enabled job
// of the server that is not listed under a map (netMapID and agent -1, interval 3600).
void fillDiscoveryFromConfig(DiscoverInfo* info, const Config& config, uint32_t mapId, bool newMap);
