/*
 * Computes scan ranges from local address and mask pairs and fills a discovery object from them,
 * the configuration and fixed values. The same new-map flag picks both the number of ranges and
 * the source of the hops.
 */
#include "client/windows/wizards/core/discovery_defaults.h"
#include "model/types/config.h"
#include "model/types/discovery.h"

vector<uint32_t> localScanRanges(const vector<uint32_t>& localAddrs, uint32_t limit) {
  vector<uint32_t> out;
  // A trailing address without a mask is skipped. The output holds two values per range, hence the
  // halving.
  for (uint32_t i = 0; i + 1 < localAddrs.size() && out.size() / 2 < limit; i += 2) {
    uint32_t address = localAddrs[i], mask = localAddrs[i + 1];
    // Address 0x0A010203 with mask 0xFFFFFF00 gives the range 0x0A010200 to 0x0A0102FF.
    out.push_back(address & mask);
    out.push_back(address | ~mask);
  }
  // Also reached with a limit of 0, so the result holds at least one pair.
  if (out.empty()) {
    out.push_back(0);
    out.push_back(0);
  }
  return out;
}

void fillDiscoveryFromConfig(DiscoverInfo* d, const Config& c, uint32_t mapId, bool newMap) {
  if (!d) return;
  d->id = (int32_t)mapId;
  d->scanNetworks = localScanRanges(c.localAddrs, newMap ? NEW_MAP_RANGES : MAP_RANGES);
  d->agentID = 0xFFFFFFFFu;
  d->addToAuto = false;
  // The configured hop count applies to an existing map only.
  d->hops = newMap ? NEW_MAP_HOPS : c.discoverHops;
  d->maxSimultaneous = c.discoverSimultaneous;
  d->enabled = true;
  d->singleTime = false;
  d->netMapID = 0xFFFFFFFFu;
  d->network.first = 0;
  d->network.last = 0;
  d->interval = 3600;
  d->blackList = c.discoverBlackList;
  d->namePreference = c.discoverNamePreference;
  d->mode = c.discoverMode;
  d->typeIdentification = c.discoverIdentification;
  d->probeIDs = c.discoverSkipProbes;
  d->typeIDs = c.discoverSkipTypes;
  d->addNetworks = c.discoverNetworks;
  d->addLinks = c.discoverLinks;
  d->layer2 = c.discoverLayer2;
  d->ppp = c.discoverPpp;
  d->graphServices = c.discoverGraphServices;
  d->graphLinks = c.discoverGraphLinks;
  d->addServiceLess = c.discoverServiceLess;
  d->nextScan = 0xFFFFFFFFu;
  d->scanning = false;
  d->scanString = string();
  d->scanProgress = 0;
}
