// Network maps, their elements, links and link types.
#include "model/types/netmap.h"
#include "model/types/config.h"
#include "model/collection.h"
#include "model/marks.h"

// Defines four object types and the map behaviour that goes beyond plain fields. Each definition
// takes the field table that the class in the header expands into members, so one row feeds both.
// A new map takes its "type" name from the element's type interface; on the client a map turns
// "status" into marks and an icon. takeMapAppearance fills a map with the configuration's default
// look.
ZELK_DEFINE_OBJECT_TYPE(NetworkMapElement, BaseObject, 74, "Network Map Element", NETWORK_MAP_ELEMENT_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(NetworkMap, ObjectList, 10, "Network Map", NETWORK_MAP_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(Link, BaseObject, 31, "Link", LINK_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(LinkType, OrderedObject, 34, "Link Type", LINK_TYPE_FIELDS)

NetworkMap::NetworkMap() { type = NetworkMapElement::typeInterface()->name; }

void ClientNetworkMap::getFlags(vector<Ptr<IMark>>& list) {
  statusMarkOf(status, list);
  NetworkMap::getFlags(list);
}

HICON ClientNetworkMap::getIcon() {
  // The marks are collected afresh instead of through getFlags, which also adds the base flags:
  // marks[0] is cast to StatusMark without a check.
  vector<Ptr<IMark>> marks;
  statusMarkOf(status, marks);
  // statusMarkOf gives status marks only: icons of the program's pictures.
  if (marks.empty() || !ResourcePictures::icon) return nullptr;
  return ResourcePictures::icon(static_cast<StatusMark*>(marks[0].get())->icon);
}

// Overwrites 29 values of the map and leaves its "use..." switches and "linkFullColor" alone; a
// caller that still needs the map's own values must keep them first.
void takeMapAppearance(NetworkMap* m, const Config& c) {
  m->backgroundColor = c.mapBackgroundColor;
  m->upColor = c.mapUpColor;
  m->downPartialColor = c.mapDownPartialColor;
  m->downCompleteColor = c.mapDownCompleteColor;
  m->unknownColor = c.mapUnknownColor;
  m->ackedColor = c.mapAckedColor;
  m->networkColor = c.mapNetworkColor;
  m->submapColor = c.mapSubmapColor;
  m->submapUpColor = c.mapSubmapUpColor;
  m->submapDownPartialColor = c.mapSubmapDownPartialColor;
  m->submapDownCompleteColor = c.mapSubmapDownCompleteColor;
  m->submapAckedColor = c.mapSubmapAckedColor;
  m->staticColor = c.mapStaticColor;
  m->linkColor = c.mapLinkColor;
  m->linkLabelColor = c.mapLinkLabelColor;
  m->deviceLabel = c.mapDeviceLabel;
  m->deviceShape = c.mapDeviceShape;
  m->deviceFont = c.mapDeviceFont;
  m->networkLabel = c.mapNetworkLabel;
  m->networkShape = c.mapNetworkShape;
  m->networkFont = c.mapNetworkFont;
  m->submapLabel = c.mapSubmapLabel;
  m->submapShape = c.mapSubmapShape;
  m->submapFont = c.mapSubmapFont;
  m->staticShape = c.mapStaticShape;
  m->staticFont = c.mapStaticFont;
  m->linkLabel = c.mapLinkLabel;
  m->linkFont = c.mapLinkFont;
  m->linkThickness = c.mapLinkThickness;
}
