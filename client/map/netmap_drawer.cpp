// The network map drawer: loading from the mirrors, following their changes, painting,
// hit tests, selection and zoom (see netmap_drawer.h).
#include "client/map/netmap_drawer.h"
#include "base/log.h"
#include "base/ostream.h"
#include "client/draw/font_manager.h"
#include "client/draw/picture.h"
#include "client/map/core/map_geometry.h"
#include "client/session/file_operator.h"
#include "client/session/session.h"
#include "common/mirror.h"
#include "model/types/config.h"
#include "model/types/device.h"
#include "model/types/netmap.h"
#include "model/types/service.h"

// Keeps a drawable model of one network map in step with the session's mirrors. Loading has two
// stages: the shared lists are awaited, then the map is looked up and its elements are awaited;
// most listeners ignore events until the items are built and loading is cleared. Elements and
// links sit both in a vector, whose order is the paint order, and in an index by id, and each
// element also lists the links and dependencies that end at it, so adding and removing must keep
// all of these in agreement. Changes only mark areas through invalidate; draw prepares the shapes,
// settles extent and zoom, then paints.
static const char* const LOG_PREFIX = "NetMapDrawer: ";

// Without a session the body stops at once: no mirror and no refresher is set and loading stays
// true, which is why later methods test these pointers before using them.
NetMapDrawer::NetMapDrawer(Session* s, uint32_t id)
    : loading(true), zoom(100), mode(0), justAdded(false), dragMode(false), moved(false), session(s), mapId(id) {
  if (!session) return;
  probeMirror = session->mirrorOf<Probe>();
  deviceTypeMirror = session->mirrorOf<DeviceType>();
  deviceMirror = session->mirrorOf<Device>();
  networkMirror = session->getTypeMirror(16);
  linkTypeMirror = session->mirrorOf<LinkType>();
  linkMirror = session->getTypeMirror(31);
  discoverMirror = session->getTypeMirror(11);
  mapMirror = session->mirrorOf<NetworkMap>();
  configMirror = session->mirrorOf<Config>();
  // The File list through the file operator, which follows it before the drawer does: when
  // a file changes, the operator has dropped its old copy by the time the drawer reads it.
  fileMirror = session->fileOperator()->getFiles();
  refresher = new MirrorRefresher;
  // Lists the server does not offer are left out: nothing of them can change.
  auto queue = [this](AMirror* m, void (NetMapDrawer::*listener)(uint32_t, void*)) {
    // A null listener becomes an empty callback, so the list is queued with the others but its
    // events reach no method of the drawer.
    if (m) refresher->add(m, listener ? EnumCallback(this, listener) : EnumCallback());
  };
  // The root list first: every other list is found through it.
  queue(dynamic_cast<AMirror*>(session->getRootList()), nullptr);
  queue(configMirror, &NetMapDrawer::onConfigEvent);
  queue(probeMirror, &NetMapDrawer::onProbeEvent);
  queue(deviceTypeMirror, &NetMapDrawer::onDeviceTypeEvent);
  queue(deviceMirror, &NetMapDrawer::onDeviceEvent);
  queue(networkMirror, &NetMapDrawer::onNetworkEvent);
  queue(linkTypeMirror, &NetMapDrawer::onLinkTypeEvent);
  queue(linkMirror, &NetMapDrawer::onLinkEvent);
  queue(discoverMirror, &NetMapDrawer::onDiscoverInfoEvent);
  // The pictures' files: the items made at the load find them.
  queue(fileMirror, &NetMapDrawer::onFileEvent);
  queue(mapMirror, &NetMapDrawer::onMapEvent);
  refresher->start(function<void()>(this, &NetMapDrawer::onMirrorsReady));
}

NetMapDrawer::~NetMapDrawer() { clear(); }

// ---- coordinates ---------------------------------------------------------------------------

int32_t NetMapDrawer::zoomValue(int32_t v) const { return mapZoom(v, zoom); }
int32_t NetMapDrawer::unzoomValue(int32_t v) const { return mapUnzoom(v, zoom); }
// The result is in content pixels, zoomed but not scrolled. Painting code subtracts scrollOrigin
// itself to get to view pixels.
Point NetMapDrawer::toScreen(Point p) const { return mapZoomPoint(p, zoom); }
Point NetMapDrawer::fromScreen(Point p) const { return mapUnzoomPoint(p, zoom); }
double NetMapDrawer::zoomValueD(double x) const { return mapZoomD(x, zoom); }

// ---- what the items read -------------------------------------------------------------------

Config* NetMapDrawer::getConfig() const {
  if (!session) return nullptr;
  uint32_t status = session->getStatus();
  // In any other session state callers get null even though a session exists, so each use needs a
  // default of its own, as getBackgroundColor has with white.
  if (status != 2 && status != 4) return nullptr;
  return session->getConfig();
}

FontManager* NetMapDrawer::getFontManager() const {
  return session ? session->fontManager() : nullptr;
}

// The pointer is borrowed from the index. A caller that may cause the item's removal takes a Ptr
// first, as removeItem and onDeviceEvent do.
MapElementItem* NetMapDrawer::findElementItem(uint32_t elementId) {
  Ptr<MapElementItem>* p = elementIndex.get(elementId);
  return p ? p->get() : nullptr;
}

MapLinkItem* NetMapDrawer::findLinkItem(uint32_t elementId) {
  Ptr<MapLinkItem>* p = linkIndex.get(elementId);
  return p ? p->get() : nullptr;
}

IBase* NetMapDrawer::readFile(uint32_t fileId, const function<void(string)>& done) {
  if (!session) return nullptr;
  FileOperator* files = session->fileOperator();
  // Outside a measure the caller gets the operator's request object to keep. During one, done runs
  // before this method returns, and only if the file is cached already; the result is then null.
  if (!measuring) return files->read(fileId, done);
  // A download started for an item that is dropped at once would run for nobody.
  string path = files->cachedPath(fileId);
  if (!path.empty() && done) done(path);
  return nullptr;
}

CachedImage* NetMapDrawer::imageOf(const string& path) {
  if (!session) return nullptr;
  ImageCache* cache = session->imageCache();
  return cache ? cache->get(path) : nullptr;
}

// The map's own colour wins if it is switched on, then the configuration's, then white, which also
// serves while the map is not found yet.
uint32_t NetMapDrawer::getBackgroundColor() {
  if (!networkMap) return 0xFFFFFF;
  if (networkMap->useBackgroundColor) return networkMap->backgroundColor;
  Config* c = getConfig();
  return c ? c->mapBackgroundColor : 0xFFFFFF;
}

// ---- loading -------------------------------------------------------------------------------

void NetMapDrawer::onMirrorsReady() {
  // A set elementMirror means that the second stage has begun, so a repeated call cannot start it
  // twice.
  if (!mapMirror || elementMirror) return;
  BaseObject* found = mapMirror->find(mapId);
  // If the map is not in the list yet, the drawer simply stays in loading; onMapEvent calls this
  // method again at the next map notification.
  if (!found) return;
  networkMap = static_cast<NetworkMap*>(found);
  // A separate copy, because onMapEvent needs the earlier device counters to compare with those of
  // the object it is given.
  mapSnapshot = new NetworkMap;
  mapSnapshot->assignFields(*networkMap);
  // Called for its side effect: it stores the map's present fields as the baseline for later
  // comparisons. The result does not matter here.
  lookChanged(networkMap, mapLook);
  elementMirror = session->mirrorOf<NetworkMapElement>();
  if (!elementMirror) return;
  refresher->add(elementMirror, EnumCallback(this, &NetMapDrawer::onElementEvent));
  // The same refresher is started a second time, now with the element list added and with the
  // callback that ends the load.
  refresher->start(function<void()>(this, &NetMapDrawer::onElementsLoaded));
}

void NetMapDrawer::onElementsLoaded() {
  if (!loading || !elementMirror) return;
  // The element items first, then the links, which join their ends' lists as they come: no
  // element looks through the links for its own.
  vector<NetworkMapElement*> mapLinks;
  for (BaseObject* o = elementMirror->next(nullptr); o; o = elementMirror->next(o)) {
    NetworkMapElement* e = static_cast<NetworkMapElement*>(o);
    if (e->mapID != mapId) continue;
    if (e->type == MAP_ELEMENT_LINK)
      mapLinks.push_back(e);
    else
      addItem(e);
  }
  for (NetworkMapElement* e : mapLinks) addItem(e);
  // With no old parents to compare against, syncDependencies treats each parent of a device as
  // new.
  vector<uint32_t> none;
  // The index is in element-id order.
  vector<Ptr<MapElementItem>> items;
  for (auto it = elementIndex.begin(); it != elementIndex.end(); ++it) items.push_back(it->value);
  // This waits until all elements are indexed, so a child can find a parent whatever their ids. A
  // parent still missing leaves the child in pending.
  for (const Ptr<MapElementItem>& item : items) syncDependencies(item, none);
  readBackgroundImage();
  if (Config* c = getConfig()) lookChanged(c, configLook);
  // Cleared only after the items are built: while it is set, addItem does not search the links for
  // a new element and reshapeCurvedDependencies returns at once. The full repaint then replaces
  // the "Loading..." picture.
  loading = false;
  invalidate(Rect());
  onLoaded();
}

void NetMapDrawer::readBackgroundImage() {
  backgroundRead = nullptr;
  // The id 0xFFFFFFFF means that the map has no background picture.
  if (!networkMap || networkMap->imageID == 0xFFFFFFFFu) return;
  backgroundRead = readFile(networkMap->imageID, function<void(string)>(this, &NetMapDrawer::onBackgroundImageRead));
}

void NetMapDrawer::onBackgroundImageRead(string path) {
  backgroundRead = nullptr;
  // A read that yields no path leaves the picture shown so far in place.
  if (path.empty() || !networkMap) return;
  backgroundImage = imageOf(path);
  Size natural = backgroundImage ? backgroundImage->getSize() : Size();
  uint32_t scale = networkMap->imageScale;
  // imageScale is a percentage: a picture 1920 wide at 150 becomes 2880 map units wide. The
  // product is formed in 64 bits because it can exceed 32 bits before the division. Without a
  // picture the size is zero.
  backgroundSize = Size((int32_t)((int64_t)natural.width * scale / 100), (int32_t)((int64_t)natural.height * scale / 100));
  invalidate(Rect());
}

// ---- items ---------------------------------------------------------------------------------

void NetMapDrawer::addItem(NetworkMapElement* element) {
  if (!element) return;
  // An id that is already present is replaced, not doubled: the old item leaves the lists, the
  // index and the selection before the new one is made.
  removeItem(element->id);
  if (element->type == MAP_ELEMENT_ITEM) {
    Ptr<MapElementItem> item(new MapElementItem(this, element));
    elementIndex[element->id] = item;
    // The end of the vector is the top of the paint order, so a new element covers the older ones.
    elements.push_back(item);
    // An element added after the load (or added again) takes the links that were there
    // before it into its list: a move of the element repaints the links it ends, and a path
    // search follows them. The load adds the links after every element.
    if (!loading) {
      for (const Ptr<MapLinkItem>& l : links)
        if (l->listedFrom == (uint32_t)element->id || l->listedTo == (uint32_t)element->id) item->links.push_back(l);
      if (!item->links.empty()) reshapeCurvedDependencies();
    }
  } else if (element->type == MAP_ELEMENT_LINK) {
    Ptr<MapLinkItem> item(new MapLinkItem(this, element));
    linkIndex[element->id] = item;
    links.push_back(item);
    listLink(item);
  }
}

// Enters the link at its two end elements and remembers the ids used. An end that has no item is
// skipped; the remembered id lets addItem attach the link when that element arrives.
void NetMapDrawer::listLink(MapLinkItem* link) {
  Ptr<MapLinkItem> keep(link);
  link->listedFrom = link->getElement()->linkFrom;
  link->listedTo = link->getElement()->linkTo;
  bool listed = false;
  for (uint32_t end : {link->listedFrom, link->listedTo}) {
    if (MapElementItem* item = findElementItem(end)) {
      item->links.push_back(keep);
      listed = true;
    }
  }
  if (listed) reshapeCurvedDependencies();
}

// Works from the remembered ids, not from the element's current ones: by the time this runs the
// mirror may already hold the new ends, and the link would then stay listed at the old ones.
void NetMapDrawer::unlistLink(MapLinkItem* link) {
  Ptr<MapLinkItem> keep(link);
  bool unlisted = false;
  for (uint32_t end : {link->listedFrom, link->listedTo})
    if (MapElementItem* item = findElementItem(end))
      if (item->links.removeAll(keep)) unlisted = true;
  link->listedFrom = link->listedTo = 0xFFFFFFFFu;
  if (unlisted) reshapeCurvedDependencies();
}

void NetMapDrawer::followLinkEnds(MapLinkItem* link) {
  NetworkMapElement* e = link->getElement();
  // With unchanged ends nothing is relisted, which spares the curved dependencies a rebuild. If a
  // link listed as 5 to 7 now reads 5 to 9, it is taken off 5 and 7 and then put on 5 and 9.
  if (e->linkFrom == link->listedFrom && e->linkTo == link->listedTo) return;
  unlistLink(link);
  listLink(link);
  // Found again when prepared; the paths stay until the caller has repainted their place.
  link->fromEnd = nullptr;
  link->toEnd = nullptr;
}

// Style 1 is the curved one, whose course depends on which elements are linked. Dropping the paths
// makes the next prepare compute them afresh, so this must follow each change of an element's link
// list.
void NetMapDrawer::reshapeCurvedDependencies() {
  if (loading) return;
  bool curved = false;
  for (const Ptr<MapDependencyItem>& d : dependencies) {
    if (d->getStyle() != 1) continue;
    d->dropPaths();
    curved = true;
  }
  // Dependencies are painted only in mode 1. In mode 0 the dropped paths can wait until draw
  // prepares them after a change of mode.
  if (curved && mode == 1) invalidate(Rect());
}

void NetMapDrawer::dropSelectionOf(MapItem* item) {
  Ptr<MapItem> p(item);
  selection.removeAll(p);
  previousSelection.removeAll(p);
}

// An unknown id is harmless: nothing is found and no selection change is reported, which lets
// addItem call this for each new element.
void NetMapDrawer::removeItem(uint32_t elementId) {
  bool found = false;
  Ptr<MapItem> removed;
  if (MapElementItem* item = findElementItem(elementId)) {
    // Holds the item to the end of the block. The vector and the index give up their references on
    // the way, while its links and dependencies are still being read.
    Ptr<MapElementItem> keep(item);
    removed = item;
    elements.removeAll(keep);
    if (linkStart.get() == item) linkStart = nullptr;
    if (linkEnd.get() == item) linkEnd = nullptr;
    // This puts the item's children back into pending, so they are joined again if an element for
    // the same device is added later.
    removeDependenciesOf(item);
    elementIndex.erase(elementId);
    pending.removeAll(keep);
    // Its links stay listed, unresolved, until the element comes back.
    for (const Ptr<MapLinkItem>& l : item->links) {
      if (l->fromEnd.get() == item) l->fromEnd = nullptr;
      if (l->toEnd.get() == item) l->toEnd = nullptr;
      l->dropPaths();
    }
    // Noted before the list is emptied, since the curves must be rebuilt after the links are gone,
    // not before.
    bool hadLinks = !item->links.empty();
    item->links.clear();
    if (hadLinks) reshapeCurvedDependencies();
    found = true;
  }
  if (MapLinkItem* link = findLinkItem(elementId)) {
    Ptr<MapLinkItem> keep(link);
    removed = link;
    links.removeAll(keep);
    unlistLink(link);
    linkIndex.erase(elementId);
    found = true;
  }
  if (found) {
    dropSelectionOf(removed);
    onSelectionChanged();
  }
}

// A dependency is entered in three lists, the drawer's and those of its two ends. removeDependency
// has to take it out of the same three.
void NetMapDrawer::makeDependency(MapElementItem* parent, MapElementItem* child) {
  Ptr<MapDependencyItem> d(new MapDependencyItem(this));
  d->parentEnd = parent;
  d->childEnd = child;
  dependencies.push_back(d);
  parent->dependencies.push_back(d);
  child->dependencies.push_back(d);
  invalidate(Rect());
}

// Brings the item's dependencies from oldParents to the device's present parents, then joins
// children that waited for this device. With old parents {3, 4} and present ones {4, 6}, the
// dependency on 3 is removed, 4 is left alone, and 6 gets a dependency or, if it cannot be found,
// a place in pending. An item without a device has no dependencies to follow.
void NetMapDrawer::syncDependencies(MapElementItem* item, const vector<uint32_t>& oldParents) {
  if (!item || !item->device) return;
  Ptr<MapElementItem> keep(item);
  const vector<uint32_t> current = item->device->parentIDs;
  for (uint32_t parentId : oldParents) {
    if (current.contains(parentId)) continue;
    for (uint32_t i = 0; i < item->dependencies.size(); ++i) {
      MapDependencyItem* d = item->dependencies[i];
      // The childEnd test matters because the same list also holds the dependencies in which this
      // item is the parent, and those must stay.
      if (d->childEnd.get() == item && d->parentEnd && d->parentEnd->device && (uint32_t)d->parentEnd->device->id == parentId) {
        cout << LOG_PREFIX << "rem dep: " << d->parentEnd->device->name << "->" << item->device->name << endl;
        removeDependency(d);
        break;
      }
    }
  }
  for (uint32_t parentId : current) {
    if (oldParents.contains(parentId)) continue;
    BaseObject* found = deviceMirror ? deviceMirror->find(parentId) : nullptr;
    if (!found) {
      addPending(item);
      continue;
    }
    Device* parent = static_cast<Device*>(found);
    // The two lists run in parallel: entry i of one belongs to entry i of the other. With unequal
    // lengths no pair can be relied on, so this parent is passed over.
    if (parent->netMapIDs.size() != parent->netMapElementIDs.size()) continue;
    for (uint32_t i = 0; i < parent->netMapIDs.size(); ++i) {
      // A device can be placed on several maps. With map ids {2, 5} and element ids {10, 31}, a
      // drawer of map 5 takes element 31.
      if (parent->netMapIDs[i] != mapId) continue;
      MapElementItem* parentItem = findElementItem(parent->netMapElementIDs[i]);
      if (!parentItem)
        addPending(item);
      else
        makeDependency(parentItem, item);
    }
  }
  // Remembered so that onDeviceEvent can tell a change of parents from any other change of the
  // device.
  item->parentIds = current;
  uint32_t ownId = (uint32_t)item->device->id;
  // The loop runs over a copy because it removes finished children from pending as it goes.
  vector<Ptr<MapElementItem>> waiting = pending;
  for (const Ptr<MapElementItem>& child : waiting) {
    if (!child->device || child.get() == item) continue;
    for (uint32_t parentId : child->device->parentIDs) {
      if (parentId != ownId) continue;
      makeDependency(item, child);
      // A child leaves pending only when its count of missing parents reaches zero: one waiting
      // for two parents is joined to the first, drops to 1 and stays for the second.
      if (child->pendingCount > 0) --child->pendingCount;
      if (child->pendingCount == 0) pending.removeAll(child);
    }
  }
}

// An item is in pending once at most, however many parents it lacks; pendingCount holds how many.
void NetMapDrawer::addPending(MapElementItem* item) {
  if (item->pendingCount == 0) pending.push_back(Ptr<MapElementItem>(item));
  ++item->pendingCount;
}

void NetMapDrawer::removeDependency(MapDependencyItem* dependency) {
  Ptr<MapDependencyItem> keep(dependency);
  if (dependency->parentEnd) dependency->parentEnd->dependencies.removeAll(keep);
  if (dependency->childEnd) dependency->childEnd->dependencies.removeAll(keep);
  dependencies.removeAll(keep);
  dropSelectionOf(dependency);
  onSelectionChanged();
  // Unlinking comes last, since the lines above still need the two ends to find the lists that
  // hold the dependency.
  dependency->unlink();
  invalidate(Rect());
}

void NetMapDrawer::removeDependenciesOf(MapElementItem* item) {
  Ptr<MapElementItem> keep(item);
  // Each pass removes the first entry and shortens the list, so the loop ends without an index
  // that removal would upset.
  while (!item->dependencies.empty()) {
    Ptr<MapDependencyItem> d = item->dependencies[0];
    // Only children are put back to wait. Where the item is itself the child, it is the one going
    // away and has nothing to wait for.
    if (d->parentEnd.get() == item && d->childEnd) addPending(d->childEnd);
    removeDependency(d);
  }
}

// The items are only refreshed here. Their shapes are built again by prepare, which draw reaches
// before it paints them.
void NetMapDrawer::refreshAllItems() {
  for (const Ptr<MapElementItem>& i : elements) i->refresh();
  for (const Ptr<MapLinkItem>& i : links) i->refresh();
  for (const Ptr<MapDependencyItem>& i : dependencies) i->refresh();
  invalidate(Rect());
}

void NetMapDrawer::refreshItem(MapItem* item) {
  if (!item) return;
  Ptr<MapItem> keep(item);
  MapElementItem* element =
      item->getElement()->type == MAP_ELEMENT_ITEM ? static_cast<MapElementItem*>(item) : nullptr;
  // The bounds are read at the moment of the call, so the same lambda serves for the old place and
  // for the new one.
  auto invalidatePlace = [&]() {
    if (element)
      invalidateMovingItem(element);
    else if (item->getShapePath())
      invalidateContentRect(item->getBounds());
  };
  // The old place is marked before the rebuild and the new one after it. With only the second
  // call, an item that moved or shrank would leave its former picture on the view.
  invalidatePlace();
  item->refresh();
  item->prepare();
  invalidatePlace();
}

// Compares the fields written under MASK_SEND with the message kept from last time and, if they
// differ, replaces it. A true result therefore uses up the change: a second call with the same
// object returns false.
bool NetMapDrawer::lookChanged(BaseObject* object, nv::message& kept) {
  nv::message look;
  object->putFields(look, MASK_SEND);
  if (look == kept) return false;
  kept = look;
  return true;
}

void NetMapDrawer::moveElementItem(MapElementItem* item) {
  if (item) item->updatePosition();
}

// ---- listeners -----------------------------------------------------------------------------

void NetMapDrawer::onElementEvent(uint32_t event, void* object) {
  NetworkMapElement* e = static_cast<NetworkMapElement*>(object);
  // The element mirror is not limited to this map, so elements of other maps are turned away here.
  if (!e || e->mapID != mapId) return;
  if (event == ENUM_REMOVED) {
    removeItem(e->id);
  } else if (event == ENUM_CHANGED) {
    if (e->type == MAP_ELEMENT_ITEM) {
      MapElementItem* item = findElementItem(e->id);
      if (!item) {
        cout << LOG_PREFIX << "no such element" << endl;
        return;
      }
      // An item an editor holds keeps its place while the drag runs (the mirror's element
      // keeps the server's); afterwards the server's place is the one shown.
      if (item->held && !(isDragging() && isSelected(item))) item->held = false;
      refreshItem(item);
    } else if (e->type == MAP_ELEMENT_LINK) {
      MapLinkItem* item = findLinkItem(e->id);
      if (!item) {
        cout << LOG_PREFIX << "no such element" << endl;
        return;
      }
      // The ends are followed first, because refreshItem prepares the link and must find the new
      // elements. The old path survives this call, so its place is still repainted.
      followLinkEnds(item);
      refreshItem(item);
    }
    // Nothing else of the map changed.
    return;
  } else if (event == ENUM_ADDED) {
    addItem(e);
    // The empty list of old parents makes all of the new element's parents count as new, and the
    // same call joins children that were waiting for it.
    if (e->type == MAP_ELEMENT_ITEM) syncDependencies(findElementItem(e->id), vector<uint32_t>());
  } else {
    return;
  }
  invalidate(Rect());
}

void NetMapDrawer::onMapEvent(uint32_t event, void* object) {
  // Until the second stage begins, any map notification is a chance that the awaited map has
  // arrived.
  if (loading && !elementMirror) {
    onMirrorsReady();
    return;
  }
  NetworkMap* m = static_cast<NetworkMap*>(object);
  if (loading || !m) return;
  // Runs for each map that changes, not just this one: an element can stand for another map and
  // show its label.
  for (const Ptr<MapElementItem>& item : elements) {
    if (item->getElement()->itemType == MAP_ITEM_SUBMAP && item->getElement()->itemID == (uint32_t)m->id) {
      item->updateLabel();
      refreshItem(item);
    }
  }
  if ((uint32_t)m->id == mapId && event == ENUM_REMOVED) {
    onMapRemoved();
    return;
  }
  if ((uint32_t)m->id != mapId || !mapSnapshot) return;
  bool statusChanged = m->devicesCount != mapSnapshot->devicesCount || m->devicesUnknown != mapSnapshot->devicesUnknown ||
                       m->devicesUp != mapSnapshot->devicesUp || m->devicesPartiallyDown != mapSnapshot->devicesPartiallyDown ||
                       m->devicesDown != mapSnapshot->devicesDown || m->devicesAcked != mapSnapshot->devicesAcked;
  // The snapshot takes the new counters before the return below, so the next notification is
  // compared with these and not with older ones.
  mapSnapshot->devicesCount = m->devicesCount;
  mapSnapshot->devicesUnknown = m->devicesUnknown;
  mapSnapshot->devicesUp = m->devicesUp;
  mapSnapshot->devicesPartiallyDown = m->devicesPartiallyDown;
  mapSnapshot->devicesDown = m->devicesDown;
  mapSnapshot->devicesAcked = m->devicesAcked;
  if (statusChanged) return;
  // Nor does a notification that leaves every other field as it was change the drawing.
  if (!lookChanged(m, mapLook)) return;
  refreshAllItems();
  // A zero extent differs from what the next paint computes, unless the map is empty, so
  // followExtent calls onViewChanged again even if the elements have not moved.
  mapExtent = Point();
  onMapChanged();
  if (m->imageID == 0xFFFFFFFFu) {
    backgroundRead = nullptr;
    backgroundImage = nullptr;
    // The size goes with the picture; otherwise computeExtent would go on reserving room for it.
    backgroundSize = Size();
    invalidate(Rect());
  } else {
    readBackgroundImage();
  }
}

void NetMapDrawer::onConfigEvent(uint32_t, void*) {
  if (loading) return;
  // The configuration's clock and counters change all the time; its map settings seldom.
  Config* c = getConfig();
  // Without a configuration there is nothing to compare, and the items are refreshed all the same.
  if (c && !lookChanged(c, configLook)) return;
  refreshAllItems();
  mapExtent = Point();
  invalidate(Rect());
}

void NetMapDrawer::onProbeEvent(uint32_t, void* object) {
  if (loading || !object) return;
  for (const Ptr<MapElementItem>& item : elements)
    if (item->getElement()->itemType == MAP_ITEM_DEVICE) item->updateLabel();
}

void NetMapDrawer::onDeviceTypeEvent(uint32_t event, void* object) {
  DeviceType* t = static_cast<DeviceType*>(object);
  if (loading || !t) return;
  for (const Ptr<MapElementItem>& item : elements) {
    if (item->deviceTypeId != t->id) continue;
    // After a removal the item must not go on using the type. loadImage then runs with no type
    // set.
    item->deviceType = event == ENUM_REMOVED ? nullptr : t;
    item->loadImage();
  }
}

void NetMapDrawer::onDeviceEvent(uint32_t event, void* object) {
  Device* d = static_cast<Device*>(object);
  if (loading || !d || (event != ENUM_CHANGED && event != ENUM_REMOVED)) return;
  Ptr<Device> keep(d);
  // One device may have several elements on this map, so the loop goes on after a match. The
  // double bound keeps to the pairs that both lists have.
  for (uint32_t i = 0; i < d->netMapIDs.size() && i < d->netMapElementIDs.size(); ++i) {
    if (d->netMapIDs[i] != mapId) continue;
    MapElementItem* item = findElementItem(d->netMapElementIDs[i]);
    if (!item) continue;
    Ptr<MapElementItem> hold(item);
    if (event == ENUM_REMOVED) {
      // Only the dependencies go with the device. The item itself stays until its element is
      // removed by onElementEvent.
      removeDependenciesOf(item);
      continue;
    }
    item->device = d;
    // The type is looked up again only when its id changes, and before the refresh, so that the
    // item is rebuilt with the new type.
    if ((int32_t)d->typeID != item->deviceTypeId) {
      item->deviceTypeId = (int32_t)d->typeID;
      BaseObject* t = deviceTypeMirror ? deviceTypeMirror->find(d->typeID) : nullptr;
      item->deviceType = static_cast<DeviceType*>(t);
    }
    item->updateLabel();
    refreshItem(item);
    if (d->parentIDs != item->parentIds) {
      // syncDependencies takes the old list by reference and also overwrites item->parentIds, so
      // it is handed a copy.
      vector<uint32_t> remembered = item->parentIds;
      syncDependencies(item, remembered);
    }
  }
}

void NetMapDrawer::onNetworkEvent(uint32_t event, void* object) {
  Network* n = static_cast<Network*>(object);
  if (loading || !n || event != ENUM_CHANGED || n->netMapID != mapId) return;
  if (MapElementItem* item = findElementItem(n->netMapElementID)) item->updateLabel();
}

void NetMapDrawer::onLinkTypeEvent(uint32_t event, void* object) {
  LinkType* t = static_cast<LinkType*>(object);
  if (loading || !t) return;
  for (const Ptr<MapLinkItem>& item : links) {
    if (item->linkTypeId != t->id) continue;
    item->linkType = event == ENUM_REMOVED ? nullptr : t;
    refreshItem(item);
  }
}

void NetMapDrawer::onLinkEvent(uint32_t event, void* object) {
  Link* l = static_cast<Link*>(object);
  if (loading || !l) return;
  // Links of other maps end here too, as their element ids are not in this drawer's index.
  MapLinkItem* item = findLinkItem(l->netMapElementID);
  if (!item) return;
  if (event == ENUM_CHANGED) {
    item->link = l;
    if ((int32_t)l->typeID != item->linkTypeId) {
      item->linkTypeId = (int32_t)l->typeID;
      BaseObject* t = linkTypeMirror ? linkTypeMirror->find(l->typeID) : nullptr;
      item->linkType = static_cast<LinkType*>(t);
    }
  }
  refreshItem(item);
}

void NetMapDrawer::onDiscoverInfoEvent(uint32_t event, void* object) {
  if (loading || !object) return;
  onDiscoverInfoChanged(event, static_cast<BaseObject*>(object));
}

void NetMapDrawer::onFileEvent(uint32_t event, void* object) {
  BaseObject* file = static_cast<BaseObject*>(object);
  if (loading || !file || (event != ENUM_ADDED && event != ENUM_CHANGED)) return;
  // A picture whose file changed (the file operator has dropped its copy) or came after its
  // item asked for it is read anew.
  uint32_t id = file->getId();
  for (const Ptr<MapElementItem>& item : elements)
    if (item->getImageFileIdLoaded() == id) item->readImage();
  for (const Ptr<MapLinkItem>& item : links)
    if (item->getImageFileIdLoaded() == id) item->readImage();
  if (networkMap && networkMap->imageID == id) readBackgroundImage();
}

// ---- painting ------------------------------------------------------------------------------

void NetMapDrawer::paintItem(cairo_t* cr, MapItem* item) {
  if (!item->getShapePath()) return;
  // Bounds are in content pixels. With scrollOrigin (100, 0), an item whose left edge is at 120 is
  // tested at 20 in the view.
  if (!isVisible(rectMoved(item->getBounds(), Point(-scrollOrigin.x, -scrollOrigin.y)))) return;
  item->paint(cr, scrollOrigin, isSelected(item));
}

// Widens e and m to take in one item; the caller must start both at zero. e is in zoomed pixels
// and m in map units. Only right and bottom edges count, so the extent starts at the origin.
void NetMapDrawer::coverItem(MapElementItem* item, Size& e, Point& m) {
  item->prepare();
  const Rect& b = item->getBounds();
  if (b.right > e.width) e.width = b.right;
  if (b.bottom > e.height) e.height = b.bottom;
  Point at = item->mapPosition();
  if (at.x > m.x) m.x = at.x;
  if (at.y > m.y) m.y = at.y;
}

void NetMapDrawer::closeExtent(Size& e) const {
  // The margin and the limit are given in map units and zoomed, so they keep their proportion to
  // the content.
  Point grow = toScreen(Point(4, 4));
  e.width += grow.x;
  e.height += grow.y;
  int32_t limit = zoomValue(65535);
  if (e.width > limit) e.width = limit;
  if (e.height > limit) e.height = limit;
}

void NetMapDrawer::computeExtent(Size& e, Point& m) {
  e = Size();
  m = Point();
  for (auto it = elementIndex.begin(); it != elementIndex.end(); ++it) coverItem(it->value, e, m);
  closeExtent(e);
  // While dragging, the content may grow but not shrink: if 800 pixels were set and the items now
  // need 760, it stays at 800. Keeping mapExtent also avoids a refit of the view under the
  // pointer.
  if (isDragging()) {
    if (e.width < contentExtent.width) e.width = contentExtent.width;
    if (e.height < contentExtent.height) e.height = contentExtent.height;
    m = mapExtent;
  }
  // The background comes after closeExtent, so it gets neither the margin nor the limit.
  Point b = toScreen(Point(backgroundSize.width, backgroundSize.height));
  if (e.width < b.x) e.width = b.x;
  if (e.height < b.y) e.height = b.y;
  if (m.x < backgroundSize.width) m.x = backgroundSize.width;
  if (m.y < backgroundSize.height) m.y = backgroundSize.height;
}

// Gives the extent even before the load is done, from temporary items over lists that are already
// mirrored. It returns false, with both results zero, if the elements are not synced or the map is
// not found. In that early case the background picture is not counted.
bool NetMapDrawer::measureExtent(Size& e, Point& m) {
  e = Size();
  m = Point();
  if (!loading) {
    computeExtent(e, m);
    return true;
  }
  // Before the map is found the drawer holds no element mirror: the session's, where
  // another view mirrors the elements already, is looked for (not made).
  AMirror* elementList = elementMirror;
  if (!elementList && session) elementList = session->findTypeMirror(NetworkMapElement::typeInterface()->typeId);
  BaseObject* map = mapMirror ? mapMirror->find(mapId) : nullptr;
  if (!elementList || !elementList->isSynced() || !map) return false;
  // The items take the map's shapes and fonts through getMap: the mirrored map stands in
  // for the one the load finds, for the measure only.
  Ptr<NetworkMap> kept = networkMap;
  if (!kept) networkMap = static_cast<NetworkMap*>(map);
  // Set while temporary items exist, so that readFile answers from the cache and starts no
  // download for them.
  measuring = true;
  for (BaseObject* o = elementList->next(nullptr); o; o = elementList->next(o)) {
    NetworkMapElement* element = static_cast<NetworkMapElement*>(o);
    if (element->mapID != mapId || element->type != MAP_ELEMENT_ITEM) continue;
    Ptr<MapElementItem> item(new MapElementItem(this, element));
    coverItem(item, e, m);
    // The temporary item never enters the lists or the index, so clear would not unlink it; it has
    // to be done here.
    item->unlink();
  }
  measuring = false;
  // Puts back what was there, normally null before the load, so that other methods do not take the
  // map for loaded.
  networkMap = kept;
  closeExtent(e);
  return true;
}

void NetMapDrawer::draw(cairo_t* cr, const Size& size) {
  Config* config = getConfig();
  cairo_set_antialias(cr, config && config->mapAntialiasedGeometry ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  setSourceColor(cr, getBackgroundColor());
  cairo_paint(cr);
  if (loading) {
    FontManager* fonts = getFontManager();
    if (ScaledFont* f = fonts ? fonts->getHeadlineFont() : nullptr) {
      cairo_set_scaled_font(cr, f->getHandle());
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_move_to(cr, 40, 50);
      cairo_show_text(cr, "Loading...");
    }
    // Returning before followExtent leaves paintedSize unset, which onExtentCheck relies on to
    // recognise a view that has not been painted.
    return;
  }
  // This comes before anything is placed, because onViewChanged may change the zoom that the
  // coordinates below depend on.
  followExtent(size);
  if (backgroundImage) {
    Point b = toScreen(Point(backgroundSize.width, backgroundSize.height));
    if (!networkMap || !networkMap->imageTile) {
      backgroundImage->draw(cr, Rect(-scrollOrigin.x, -scrollOrigin.y, b.x - scrollOrigin.x, b.y - scrollOrigin.y));
    } else if (b.x != 0 && b.y != 0) {
      // The first tile starts at or before the view's edge: with a scroll of 250 and tiles 100
      // wide, x runs -50, 50, 150 and so on. The test for zero above guards the remainder and
      // keeps the step from being zero.
      for (int32_t x = -(scrollOrigin.x % b.x); x < size.width; x += b.x)
        for (int32_t y = -(scrollOrigin.y % b.y); y < size.height; y += b.y) backgroundImage->draw(cr, Rect(x, y, x + b.x, y + b.y));
    }
  }
  // Links are prepared in mode 1 as well, though not painted there: preparing finds their ends
  // again, and curved dependencies take their course from the linked elements.
  for (const Ptr<MapLinkItem>& l : links) l->prepare();
  if (mode == 0) {
    for (const Ptr<MapLinkItem>& l : links) paintItem(cr, l);
  } else {
    for (const Ptr<MapDependencyItem>& d : dependencies) {
      d->prepare();
      paintItem(cr, d);
    }
  }
  // The line of a link being drawn comes before the elements, so they cover its start. Mode 1 adds
  // an arrow head, as a dependency has a direction.
  if (linkStart) {
    Point from = linkStart->position - scrollOrigin, to = linkEndPoint - scrollOrigin;
    cairo_save(cr);
    cairo_set_line_width(cr, zoomValue(2));
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_new_path(cr);
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
    cairo_stroke(cr);
    if (mode == 1) {
      cairo_path_t* head = arrowHeadPath(from, to, zoomValue(8));
      cairo_append_path(cr, head);
      cairo_path_destroy(head);
      cairo_fill(cr);
    }
    cairo_restore(cr);
  }
  for (const Ptr<MapElementItem>& item : elements) {
    if (mode == 1 && item->getElement()->itemType != MAP_ITEM_DEVICE) continue;
    item->prepare();
    paintItem(cr, item);
  }
  if (bandStart != bandEnd) {
    Point a = bandStart - scrollOrigin, b = bandEnd - scrollOrigin;
    // The band can be pulled in any direction, so its corners are sorted before the width and
    // height are taken.
    int32_t x0 = a.x < b.x ? a.x : b.x, y0 = a.y < b.y ? a.y : b.y;
    int32_t x1 = a.x < b.x ? b.x : a.x, y1 = a.y < b.y ? b.y : a.y;
    cairo_save(cr);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_new_path(cr);
    // The half pixel puts a line of width 1 on pixel centres. Corners at 10 and 20 give a line
    // from 10.5 to 19.5, which fills pixels 10 to 19 and stays inside the band.
    cairo_rectangle(cr, x0 + 0.5, y0 + 0.5, x1 - x0 - 1, y1 - y0 - 1);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
}

void NetMapDrawer::followExtent(const Size& size) {
  // A check that is still waiting has become needless, since this call does its work.
  extentCheck = nullptr;
  Size e;
  Point m;
  computeExtent(e, m);
  // mapExtent is in map units and does not change with the zoom, so a zoom made by the hook does
  // not trigger another refit at the next paint.
  if (m != mapExtent || size != paintedSize) {
    mapExtent = m;
    int32_t before = zoom;
    Point unzoomed = fromScreen(Point(e.width, e.height));
    // The hook gets the extent in map units with 5 added to each side length, and may answer by
    // setting the zoom.
    onViewChanged(size, Size(unzoomed.x + 5, unzoomed.y + 5));
    // e was measured in pixels of the old zoom, so it has to be computed again.
    if (zoom != before) computeExtent(e, m);
  }
  if (e != contentExtent || size != paintedSize) {
    contentExtent = e;
    paintedSize = size;
    onExtentChanged();
  }
}

void NetMapDrawer::onExtentCheck() {
  // Holds the drawer while the hooks called from followExtent run.
  Ptr<NetMapDrawer> self(this);
  extentCheck = nullptr;
  // Before the first paint there is no view whose extent could be stale: that paint sets it.
  if (loading || paintedSize.width <= 0 || paintedSize.height <= 0) return;
  followExtent(paintedSize);
}

// ---- hit test, selection, zoom -------------------------------------------------------------

MapItem* NetMapDrawer::hitTest(Point p) {
  // Goes from the end of the vector, the reverse of painting, so the item on top is hit first;
  // elements come before links for the same reason. The test precedes the decrement, so an empty
  // list is skipped without wrapping the unsigned index.
  for (uint32_t i = elements.size(); i-- > 0;) {
    MapElementItem* item = elements[i];
    if (mode == 1 && item->getElement()->itemType != MAP_ITEM_DEVICE) continue;
    if (item->contains(p)) return item;
  }
  if (mode == 0) {
    for (uint32_t i = links.size(); i-- > 0;)
      if (links[i]->contains(p)) return links[i];
  } else {
    for (uint32_t i = dependencies.size(); i-- > 0;)
      if (dependencies[i]->contains(p)) return dependencies[i];
  }
  return nullptr;
}

bool NetMapDrawer::isSelected(MapItem* item) const {
  for (const Ptr<MapItem>& s : selection)
    if (s.get() == item) return true;
  return false;
}

// Moves the item to the end of its own list, where it is painted last and hit first. An item that
// is no longer in the list is not put back, since removeAll reports whether it was found.
void NetMapDrawer::bringToFront(MapItem* item) {
  if (!item) return;
  switch (item->getElement()->type) {
    case MAP_ELEMENT_ITEM: {
      Ptr<MapElementItem> p(static_cast<MapElementItem*>(item));
      if (elements.removeAll(p)) elements.push_back(p);
      break;
    }
    case MAP_ELEMENT_LINK: {
      Ptr<MapLinkItem> p(static_cast<MapLinkItem*>(item));
      if (links.removeAll(p)) links.push_back(p);
      break;
    }
    case MAP_ELEMENT_DEPENDENCY: {
      Ptr<MapDependencyItem> p(static_cast<MapDependencyItem*>(item));
      if (dependencies.removeAll(p)) dependencies.push_back(p);
      break;
    }
    default:
      break;
  }
}

// Runs at the press and at the release of a click, told apart by release. A miss clears the
// selection unless ctrl is down; a hit with ctrl toggles one item; a plain hit selects just that
// item, except at the press on one already selected.
void NetMapDrawer::selectAt(Point p, bool ctrl, bool release) {
  Ptr<MapItem> hit(hitTest(p));
  // A single selected link or dependency cannot be extended with ctrl, so the hit is treated as a
  // miss and the selection stays.
  if (ctrl && selection.size() == 1 && selection[0]->getElement()->type != MAP_ELEMENT_ITEM) hit = nullptr;
  if (!hit) {
    if (ctrl) {
      previousSelection = selection;
    } else {
      for (const Ptr<MapItem>& s : selection) invalidateItem(s, false);
      selection.clear();
      previousSelection.clear();
    }
    dragMode = false;
  } else if (ctrl) {
    if (!isSelected(hit)) {
      if (!release) {
        bringToFront(hit);
        selection.push_back(hit);
        justAdded = true;
      }
    } else {
      // The flag stops the release from undoing its own press. First ctrl click: the press adds
      // the item and sets justAdded, the release finds it set and keeps the item. Second click:
      // the press clears the flag, so the release removes the item.
      if (release && !justAdded) selection.removeAll(hit);
      justAdded = false;
    }
    invalidateItem(hit, false);
    dragMode = true;
  } else {
    // A press on a selected item keeps the whole group, so that it can be dragged together. The
    // release then goes on below and narrows the selection to this item.
    if (!release && isSelected(hit)) {
      dragMode = true;
      onSelectionChanged();
      return;
    }
    for (const Ptr<MapItem>& s : selection) invalidateItem(s, false);
    selection.clear();
    selection.push_back(hit);
    invalidateItem(hit, false);
    bringToFront(hit);
    dragMode = true;
  }
  onSelectionChanged();
}

void NetMapDrawer::invalidateItem(MapItem* item, bool withAttached) {
  if (!item) return;
  // The bounds are collected before the attached items are refreshed, so the marked area is where
  // they are shown now. It is one rectangle round them all.
  Rect r = item->getBounds();
  if (withAttached && item->getElement()->type == MAP_ELEMENT_ITEM) {
    MapElementItem* e = static_cast<MapElementItem*>(item);
    for (const Ptr<MapLinkItem>& l : e->links) {
      if (l->getShapePath()) r = rectUnion(r, l->getBounds());
      l->refresh();
    }
    if (mode == 1) {
      for (const Ptr<MapDependencyItem>& d : e->dependencies) {
        if (d->getShapePath()) r = rectUnion(r, d->getBounds());
        d->refresh();
      }
    }
  }
  invalidateContentRect(r);
}

// Marks the item and what hangs on it as separate rectangles and prepares the attached shapes
// first. refreshItem calls it before and after a change, so both the old and the new courses are
// covered.
void NetMapDrawer::invalidateMovingItem(MapElementItem* item) {
  if (!item) return;
  invalidateContentRect(item->getBounds());
  for (const Ptr<MapLinkItem>& l : item->links) {
    l->prepare();
    if (l->getShapePath()) invalidateContentRect(l->getBounds());
  }
  if (mode == 1) {
    for (const Ptr<MapDependencyItem>& d : item->dependencies) {
      d->prepare();
      if (d->getShapePath()) invalidateContentRect(d->getBounds());
    }
    // The curved dependencies of the elements it is linked to that bend through it.
    for (const Ptr<MapLinkItem>& l : item->links) {
      // The other end is null while that element has no item; the link then leads to no further
      // dependencies.
      MapElementItem* other = l->fromEnd.get() == item ? l->toEnd.get() : l->fromEnd.get();
      if (!other) continue;
      for (const Ptr<MapDependencyItem>& d : other->dependencies) {
        if (!d->bendsThrough(item)) continue;
        d->prepare();
        if (d->getShapePath()) invalidateContentRect(d->getBounds());
      }
    }
  }
}

void NetMapDrawer::invalidateContentRect(const Rect& r) {
  Rect v = viewDirtyRect(r, scrollOrigin, zoom, viewSize);
  if (!v.isEmpty()) {
    invalidate(v);
    return;
  }
  // A change outside the view causes no paint, so followExtent would not run and the scrollable
  // size could go stale. One timer stands for any number of such changes, and a paint that comes
  // first cancels it.
  if (!extentCheck && !loading) extentCheck = new Timer(0, function<void()>(this, &NetMapDrawer::onExtentCheck));
}

void NetMapDrawer::setZoom(int32_t z, Point point) {
  if (z <= 0) z = 1;
  if (z == zoom) return;
  // The point (0, 0) means that none was given, and the middle of the view is held instead.
  if (point == Point()) point = Point(paintedSize.width / 2, paintedSize.height / 2);
  // Needs both the old and the new zoom, so it must come before the assignment to zoom.
  scrollOrigin = zoomScrollOrigin(scrollOrigin, point, zoom, z);
  zoom = z;
  refreshAllItems();
  invalidate(Rect());
}

void NetMapDrawer::setMode(int32_t m) {
  mode = m;
  // Only the kind that the new mode shows is refreshed; the other is refreshed when the mode
  // changes back.
  if (m == 0)
    for (const Ptr<MapLinkItem>& l : links) l->refresh();
  else
    for (const Ptr<MapDependencyItem>& d : dependencies) d->refresh();
  // What was selected may not be shown in the new mode, and a link half drawn in one mode has no
  // meaning in the other.
  selection.clear();
  previousSelection.clear();
  onSelectionChanged();
  linkStart = nullptr;
  linkEnd = nullptr;
  invalidate(Rect());
}

// ---- tear-down -----------------------------------------------------------------------------

void NetMapDrawer::clear() {
  // The timer and the refresher go first, as both hold callbacks into this drawer that must not
  // run while the rest is taken apart.
  extentCheck = nullptr;
  refresher = nullptr;
  probeMirror = deviceTypeMirror = deviceMirror = networkMirror = linkTypeMirror = linkMirror = nullptr;
  discoverMirror = mapMirror = configMirror = elementMirror = fileMirror = nullptr;
  networkMap = nullptr;
  mapSnapshot = nullptr;
  backgroundRead = nullptr;
  backgroundImage = nullptr;
  backgroundSize = Size();
  // Items, their ends and their lists refer to one another by counted references. Unlinking comes
  // before the containers are emptied, since clearing these alone would leave such cycles alive.
  for (const Ptr<MapElementItem>& i : elements) i->unlink();
  for (const Ptr<MapLinkItem>& i : links) i->unlink();
  for (const Ptr<MapDependencyItem>& i : dependencies) i->unlink();
  linkStart = nullptr;
  linkEnd = nullptr;
  selection.clear();
  previousSelection.clear();
  pending.clear();
  dependencies.clear();
  links.clear();
  linkIndex.clear();
  elements.clear();
  elementIndex.clear();
}
