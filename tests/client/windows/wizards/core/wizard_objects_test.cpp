// The objects of the map wizards: a typed device's name and look-up, each kind of element in
// its map's appearance, a new map in the configuration's defaults, and the discovery's
// start values from the configuration.
#include "client/windows/wizards/core/discovery_defaults.h"
#include "client/windows/wizards/core/wizard_objects.h"
#include "model/types/config.h"
#include "model/types/device.h"
#include "model/types/discovery.h"
#include "model/types/netmap.h"
#include <gtest/gtest.h>

namespace {

// 10.0.0.1 as the protocol's u32: the first number is the first byte.
uint32_t ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a | b << 8 | c << 16 | d << 24; }

// A font record of the map (its bytes) made of a text, and read back.
vector<uint8_t> font(const char* text) {
  // The loop stops before the terminating zero, so the bytes hold the characters alone and an
  // empty text gives an empty record.
  vector<uint8_t> out;
  for (const char* c = text; *c; ++c) out.push_back((uint8_t)*c);
  return out;
}
// The length comes from the vector, as the record has no terminating zero.
std::string fontText(const vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The caller owns the returned map; the tests hand it to a Ptr at once. The colours run from 1 to
// 14 without a repeat, so an element colour filled from the wrong map colour shows up as a wrong
// number.
NetworkMap* sampleMap() {
  NetworkMap* m = new NetworkMap;
  m->id = 700;
  m->deviceLabel = "[Device.Name]";
  m->networkLabel = "[Network.Name]";
  m->submapLabel = "[Map.Name]";
  m->linkLabel = "[Link.Speed]";
  m->upColor = 1, m->downPartialColor = 2, m->downCompleteColor = 3, m->unknownColor = 4, m->ackedColor = 5;
  m->networkColor = 6, m->submapColor = 7, m->submapUpColor = 8, m->submapDownPartialColor = 9;
  m->submapDownCompleteColor = 10, m->submapAckedColor = 11, m->linkColor = 12, m->linkLabelColor = 13;
  m->linkFullColor = 14, m->deviceShape = 2, m->networkShape = 3, m->submapShape = 4, m->linkThickness = 6;
  m->deviceFont = font("device-font"), m->networkFont = font("network-font"), m->submapFont = font("submap-font");
  m->linkFont = font("link-font");
  return m;
}

}  // namespace

TEST(WizardObjects, DeviceIsNamedAfterItsAddressElseItsDnsName) {
  Ptr<Device> d(new Device);
  // Both an address and a DNS name are given, so the name and lookup 1 show that the address wins.
  // The probe interval of 30 is there to be reset to 0.
  d->addresses = {ip(10, 0, 0, 1)};
  d->dnsNames = {"router.example"};
  d->probeInterval = 30;
  completeNewDevice(d);
  EXPECT_EQ("10.0.0.1", std::string(d->name.c_str()));
  EXPECT_EQ(1u, d->lookup);
  EXPECT_EQ(0u, d->probeInterval);

  Ptr<Device> byName(new Device);
  // An address of 0 counts as no address although the list is not empty, so the DNS name is used
  // and lookup becomes 2.
  byName->addresses = {0};
  byName->dnsNames = {"router.example"};
  completeNewDevice(byName);
  EXPECT_EQ("router.example", std::string(byName->name.c_str()));
  EXPECT_EQ(2u, byName->lookup);
}

TEST(WizardObjects, ElementsTakeTheirMapsAppearance) {
  Ptr<NetworkMap> map(sampleMap());
  Ptr<NetworkMapElement> e(new NetworkMapElement);
  fillDeviceElement(e, *map, 41, 120, 340);
  EXPECT_EQ(700u, e->mapID);
  // The label is copied as it stands, with its placeholder unexpanded.
  EXPECT_EQ("[Device.Name]", std::string(e->name.c_str()));
  EXPECT_EQ(0u, e->type);
  EXPECT_EQ(0u, e->itemType);
  EXPECT_EQ(41u, e->itemID);
  EXPECT_EQ(120u, e->itemX);
  EXPECT_EQ(340u, e->itemY);
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 5}),
            (std::vector<uint32_t>{e->itemUpColor, e->itemDownPartialColor, e->itemDownCompleteColor,
                                   e->itemUnknownColor, e->itemAckedColor}));
  EXPECT_EQ(2u, e->itemShape);
  EXPECT_EQ("device-font", fontText(e->itemFont));

  Ptr<NetworkMapElement> n(new NetworkMapElement);
  fillNetworkElement(n, *map, 9, 5, 6);
  EXPECT_EQ(1u, n->itemType);
  EXPECT_EQ(9u, n->itemID);
  // The map has a single network colour, 6, and it lands in the element's up colour.
  EXPECT_EQ(6u, n->itemUpColor);
  EXPECT_EQ(3u, n->itemShape);
  EXPECT_EQ("[Network.Name]", std::string(n->name.c_str()));

  // The same appearance under another id: the first map passed is the one that holds the element
  // (mapID 700), the second the one it points at (itemID 800). As their colours are equal, this
  // test does not tell which of the two maps supplies them.
  Ptr<NetworkMap> other(sampleMap());
  other->id = 800;
  Ptr<NetworkMapElement> s(new NetworkMapElement);
  fillSubmapElement(s, *map, *other, 7, 8);
  EXPECT_EQ(700u, s->mapID);
  EXPECT_EQ(2u, s->itemType);
  EXPECT_EQ(800u, s->itemID);
  // The plain submap colour, 7, serves as the unknown colour, while the up and acknowledged states
  // have colours of their own, 8 and 11.
  EXPECT_EQ(7u, s->itemUnknownColor);
  EXPECT_EQ(8u, s->itemUpColor);
  EXPECT_EQ(11u, s->itemAckedColor);
  EXPECT_EQ(4u, s->itemShape);

  Ptr<NetworkMapElement> l(new NetworkMapElement);
  fillLinkElement(l, *map, 55, 3, 4);
  EXPECT_EQ(1u, l->type);
  EXPECT_EQ(55u, l->linkID);
  EXPECT_EQ(3u, l->linkFrom);
  EXPECT_EQ(4u, l->linkTo);
  // A link element reuses the state colour fields for other purposes: up holds the link colour 12,
  // partially down the label colour 13, and completely down the full link colour 14.
  EXPECT_EQ(12u, l->itemUpColor);
  EXPECT_EQ(13u, l->itemDownPartialColor);
  EXPECT_EQ(14u, l->itemDownCompleteColor);
  EXPECT_EQ(6u, l->linkWidth);
  EXPECT_EQ("link-font", fontText(l->itemFont));
}

TEST(WizardObjects, NewMapTakesTheConfigurationsDefaultsButNotTheFullLinkColour) {
  Ptr<Config> c(new Config);
  c->mapUpColor = 0x123456;
  c->mapLinkFullColor = 0xABCDEF;
  c->mapLinkThickness = 9;
  c->mapDeviceLabel = "label";
  Ptr<NetworkMap> m(new NetworkMap);
  // Read before the defaults are applied, so the later check holds whatever value a new map starts
  // with; the configured 0xABCDEF must not replace it.
  uint32_t fullBefore = m->linkFullColor;
  m->probeInterval = 77;
  applyMapDefaults(m, *c);
  EXPECT_EQ(0x123456u, m->upColor);
  EXPECT_EQ(9u, m->linkThickness);
  EXPECT_EQ("label", std::string(m->deviceLabel.c_str()));
  EXPECT_EQ(fullBefore, m->linkFullColor);
  EXPECT_EQ(0u, m->probeInterval);
}

TEST(DiscoveryDefaults, LocalSubnetsBecomeScanRanges) {
  // The list alternates address and mask, so these four entries are two subnets.
  vector<uint32_t> local = {ip(192, 168, 88, 1), ip(255, 255, 255, 0), ip(10, 1, 2, 3), ip(255, 255, 0, 0)};
  // The limit counts ranges, not entries: 1 gives two numbers, the first and last address.
  vector<uint32_t> one = localScanRanges(local, 1);
  ASSERT_EQ(2u, one.size());
  EXPECT_EQ(ip(192, 168, 88, 0), one[0]);
  EXPECT_EQ(ip(192, 168, 88, 255), one[1]);
  vector<uint32_t> five = localScanRanges(local, 5);
  ASSERT_EQ(4u, five.size());
  EXPECT_EQ(ip(10, 1, 0, 0), five[2]);
  EXPECT_EQ(ip(10, 1, 255, 255), five[3]);
  vector<uint32_t> none = localScanRanges(vector<uint32_t>(), 5);
  // Without a subnet the result is one range of zeros rather than an empty list.
  EXPECT_EQ((std::vector<uint32_t>{0, 0}), std::vector<uint32_t>(none.begin(), none.end()));
  // A list of odd length ends before its unpaired address.
  vector<uint32_t> odd = {ip(10, 0, 0, 1)};
  EXPECT_EQ(2u, localScanRanges(odd, 5).size());
}

TEST(DiscoveryDefaults, NewMapAndExistingMapDiffer) {
  Ptr<Config> c(new Config);
  // Seven subnets, more than the limit of five for a new map, so that the cut shows: 5 ranges make
  // 10 entries.
  for (uint32_t i = 0; i < 7; ++i) {
    c->localAddrs.push_back(ip(10, i, 0, 1));
    c->localAddrs.push_back(ip(255, 255, 255, 0));
  }
  c->discoverHops = 7;
  c->discoverSimultaneous = 12;
  c->discoverBlackList = "skip";
  c->discoverMode = 1;
  c->discoverSkipTypes = {4};
  c->discoverServiceLess = true;
  Ptr<DiscoverInfo> fresh(new DiscoverInfo);
  fillDiscoveryFromConfig(fresh, *c, 700, true);
  EXPECT_EQ(700u, fresh->getId());
  EXPECT_EQ(10u, fresh->scanNetworks.size()) << "five ranges into a new map";
  // A new map gets 3 hops whatever the configuration says; the existing map below takes the
  // configured 7.
  EXPECT_EQ(3u, fresh->hops);
  Ptr<DiscoverInfo> existing(new DiscoverInfo);
  fillDiscoveryFromConfig(existing, *c, 700, false);
  // One range, as start and end, although seven subnets are configured.
  EXPECT_EQ(2u, existing->scanNetworks.size());
  EXPECT_EQ(7u, existing->hops);
  EXPECT_EQ(12u, existing->maxSimultaneous);
  EXPECT_EQ("skip", std::string(existing->blackList.c_str()));
  EXPECT_EQ(1u, existing->mode);
  EXPECT_EQ(1u, existing->typeIDs.size());
  EXPECT_TRUE(existing->addServiceLess);
  EXPECT_EQ(0xFFFFFFFFu, existing->agentID);
  // The map's id, 700, goes into the record's own id; netMapID stays at the all-ones value.
  EXPECT_EQ(0xFFFFFFFFu, existing->netMapID);
  EXPECT_EQ(3600u, existing->interval);
  EXPECT_TRUE(existing->enabled);
}
