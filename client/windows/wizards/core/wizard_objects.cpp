/*
 * Fills objects that the caller has already created and will send itself. Map elements take a copy
 * of the map's appearance at the time of the call, together with the ids that tie them to the map
 * and to what they show. The functions with a pointer to the object do nothing when it is null.
 */
#include "client/windows/wizards/core/wizard_objects.h"
#include "base/ipv4text.h"
#include "model/types/config.h"
#include "model/types/device.h"
#include "model/types/netmap.h"

void completeNewDevice(Device* d) {
  if (!d) return;
  // Only the first address decides: a leading 0 counts as no address even if others follow.
  if (!d->addresses.empty() && d->addresses[0] != 0) {
    d->lookup = 1;
    d->name = ipToText(d->addresses[0]);
  } else {
    d->lookup = 2;
    // With no DNS name either, the look-up is still 2 and the name stays as it was.
    if (!d->dnsNames.empty()) d->name = d->dnsNames[0];
  }
  d->probeInterval = 0;
  d->probeTimeout = 0;
  d->probeDownCount = 0;
}

namespace {

// Sets position and identity only; the callers add the appearance.
void place(NetworkMapElement* e, NetworkMap& map, uint32_t itemType, uint32_t itemId, uint32_t x, uint32_t y) {
  e->mapID = map.getId();
  e->type = ELEMENT_ITEM;
  e->itemType = itemType;
  e->itemID = itemId;
  e->itemX = x;
  e->itemY = y;
}

}  // namespace

void fillDeviceElement(NetworkMapElement* e, NetworkMap& map, uint32_t deviceId, uint32_t x, uint32_t y) {
  if (!e) return;
  place(e, map, ITEM_DEVICE, deviceId, x, y);
  // The label comes from the map's setting, not from the device's own name.
  e->name = map.deviceLabel;
  e->itemUpColor = map.upColor;
  e->itemDownPartialColor = map.downPartialColor;
  e->itemDownCompleteColor = map.downCompleteColor;
  e->itemUnknownColor = map.unknownColor;
  e->itemAckedColor = map.ackedColor;
  e->itemShape = map.deviceShape;
  e->itemFont = map.deviceFont;
}

void fillNetworkElement(NetworkMapElement* e, NetworkMap& map, uint32_t networkId, uint32_t x, uint32_t y) {
  if (!e) return;
  place(e, map, ITEM_NETWORK, networkId, x, y);
  e->name = map.networkLabel;
  // Just the up colour is set for a network; the other state colours keep what the element was
  // created with.
  e->itemUpColor = map.networkColor;
  e->itemShape = map.networkShape;
  e->itemFont = map.networkFont;
}

void fillSubmapElement(NetworkMapElement* e, NetworkMap& on, NetworkMap& to, uint32_t x, uint32_t y) {
  if (!e) return;
  // The target map gives only its id; place and appearance belong to the map the element lies on.
  place(e, on, ITEM_SUBMAP, to.getId(), x, y);
  e->name = on.submapLabel;
  e->itemUnknownColor = on.submapColor;
  e->itemUpColor = on.submapUpColor;
  e->itemDownPartialColor = on.submapDownPartialColor;
  e->itemDownCompleteColor = on.submapDownCompleteColor;
  e->itemAckedColor = on.submapAckedColor;
  e->itemShape = on.submapShape;
  e->itemFont = on.submapFont;
}

void fillLinkElement(NetworkMapElement* e, NetworkMap& map, uint32_t linkId, uint32_t fromElement,
                     uint32_t toElement) {
  if (!e) return;
  e->mapID = map.getId();
  e->name = map.linkLabel;
  e->type = ELEMENT_LINK;
  e->linkFrom = fromElement;
  e->linkTo = toElement;
  e->linkID = linkId;
  e->itemUpColor = map.linkColor;
  // A link reuses the item colour fields: partial-down carries the label colour and complete-down
  // the full-link colour.
  e->itemDownPartialColor = map.linkLabelColor;
  e->itemDownCompleteColor = map.linkFullColor;
  e->itemFont = map.linkFont;
  e->linkWidth = map.linkThickness;
}

void applyMapDefaults(NetworkMap* m, const Config& c) {
  if (!m) return;
  takeMapAppearance(m, c);
  // Set after the appearance is taken, so the zeros stand whatever that call wrote.
  m->probeInterval = 0;
  m->probeTimeout = 0;
  m->probeDownCount = 0;
}
