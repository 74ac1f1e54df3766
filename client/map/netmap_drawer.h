// The drawing of one "Network Map" and its "Network Map Element" objects. NetMapDrawer
// keeps the live map items (client/map/map_items.h), follows every change the session's
// mirrors report, converts between map units and zoomed pixels, paints the map in a fixed
// layer order (background, background picture, links or dependencies, the link being
// drawn, elements, rubber band), answers hit tests and keeps the selection. It has no
// window: a host (the map editor, the overview) gives it a cairo context and overrides its
// hooks.
//
//   Ptr<NetMapDrawer> d = new NetMapDrawer(session, mapId);   // "Loading..." until loaded
//   d->viewSize = canvasSize;
//   d->redraw(cr, canvasSize);
//   MapItem* hit = d->hitTest(d->toContent(clientPoint));
//
// Coordinates: map units (0..65535) of the elements; content pixels = map units × zoom /
// 100; view pixels = content pixels − scrollOrigin. The drawer changes no server object,
// except that a mirror change that arrives during a drag keeps the dragged position.
// Log lines start with "NetMapDrawer: ". GUI thread only.
#pragma once
#include "base/function.h"
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/map.h"
#include "base/string.h"
#include "base/timer.h"
#include "base/vector.h"
#include "client/draw/image.h"
#include "client/map/map_items.h"
#include "message/message.h"
#include <cairo.h>
#include <cstdint>

class Session;
class AMirror;
class MirrorRefresher;
class Config;
class FontManager;
class BaseObject;

class NetMapDrawer : public CairoDrawer {
public:
  NetMapDrawer(Session* session, uint32_t mapId);
  ~NetMapDrawer() override;

  // Paints the map at the size (see the layer order above).
  void draw(cairo_t* cr, const Size& size) override;

  // Hooks of the hosts.
  virtual void onLoaded() {}
  // A view rectangle to repaint; empty means everything.
  virtual void invalidate(const Rect& r) {}
  virtual void onMapChanged() {}
  // The server has removed the drawn map.
  virtual void onMapRemoved() {}
  virtual void onExtentChanged() {}
  virtual bool isDragging() { return false; }
  virtual void onViewChanged(Size painted, Size extent) {}
  virtual bool isVisible(const Rect& viewRect) { return true; }
  virtual void onSelectionChanged() {}
  virtual void onDiscoverInfoChanged(uint32_t event, BaseObject* info) {}

  int32_t zoomValue(int32_t v) const;
  int32_t unzoomValue(int32_t v) const;
  Point toScreen(Point p) const;
  Point fromScreen(Point p) const;
  double zoomValueD(double x) const;

  void setZoom(int32_t percent, Point viewPoint);
  void setMode(int32_t m);
  // The topmost item under a content point, or null.
  MapItem* hitTest(Point p);
  void selectAt(Point p, bool ctrl, bool release);
  bool isSelected(MapItem* item) const;
  void bringToFront(MapItem* item);
  void invalidateItem(MapItem* item, bool withAttached);
  // The places of an element item that moves and of the links (in the dependency layer,
  // the dependencies) it ends, each on its own; the attached paths are rebuilt for the
  // item's current position (not dropped: nothing else of theirs changed).
  void invalidateMovingItem(MapElementItem* item);
  // The item's caches are dropped and built again at once, and only the places it took
  // before and takes now are repainted (an element's with the links and, shown, the
  // dependencies that end at it): a change of one item costs what that item costs.
  void refreshItem(MapItem* item);
  // The content rectangle's part in the view is repainted. A change that lies wholly
  // outside the view repaints nothing, so no paint comes to find the extent it may have
  // changed: the extent is then followed once the burst of changes it belongs to is over
  // (when the wait loop runs its timers), once for the whole burst.
  void invalidateContentRect(const Rect& r);
  void paintItem(cairo_t* cr, MapItem* item);
  void computeExtent(Size& contentOut, Point& mapOut);
  // The stored extents follow the items for a view of the size: a changed map extent (or
  // size) goes to onViewChanged, a changed content extent (or size) to onExtentChanged.
  // Each paint does this; a check still waiting for the end of a burst is then done too.
  void followExtent(const Size& size);
  // The extent of the map as the session mirrors it now (as computeExtent: content pixels
  // at the zoom shown, map units): once loaded, computeExtent's; while loading, as soon as
  // the map and its elements are mirrored, that of an item made for each of the map's
  // elements and dropped again (an item's shape and size come from its element, the map and
  // the configuration, not from the lists the drawer may still wait for; its picture counts
  // where the session has it at hand: its device and device type mirrored, the file in the
  // file operator's cache). Such a measure reads no file. False, both 0, while the elements
  // are not mirrored yet.
  bool measureExtent(Size& contentOut, Point& mapOut);
  uint32_t getBackgroundColor();
  void moveElementItem(MapElementItem* item);
  // Ends the drawer's work: mirrors, map, items and lists are dropped.
  void clear();

  // What the items read.
  Session* getSession() const { return session; }
  uint32_t getMapId() const { return mapId; }
  NetworkMap* getMap() const { return networkMap; }
  // The server configuration once the session has it, else null.
  Config* getConfig() const;
  FontManager* getFontManager() const;
  AMirror* getDeviceMirror() const { return deviceMirror; }
  AMirror* getDeviceTypeMirror() const { return deviceTypeMirror; }
  AMirror* getNetworkMapMirror() const { return mapMirror; }
  AMirror* getLinkMirror() const { return linkMirror; }
  AMirror* getLinkTypeMirror() const { return linkTypeMirror; }
  // The loader of the mirrors (the order in which they were awaited, for tests).
  MirrorRefresher* getRefresher() const { return refresher; }
  MapElementItem* findElementItem(uint32_t elementId);
  MapLinkItem* findLinkItem(uint32_t elementId);
  // A file read through the session's file operator (null when none can start). For the
  // items of a measure, which are dropped again at once, only a copy at hand is taken (the
  // call comes at once) and nothing is read.
  IBase* readFile(uint32_t fileId, const function<void(string)>& done);
  // The session's picture cache entry of a local file.
  CachedImage* imageOf(const string& path);

  // The steps, public for hosts and tests.
  void onMirrorsReady();
  void onElementsLoaded();
  void onBackgroundImageRead(string path);
  void addItem(NetworkMapElement* element);
  void removeItem(uint32_t elementId);
  void syncDependencies(MapElementItem* item, const vector<uint32_t>& oldParents);
  void addPending(MapElementItem* item);
  void removeDependency(MapDependencyItem* dependency);
  void removeDependenciesOf(MapElementItem* item);
  void onElementEvent(uint32_t event, void* object);
  void onMapEvent(uint32_t event, void* object);
  void onConfigEvent(uint32_t event, void* object);
  void onProbeEvent(uint32_t event, void* object);
  void onDeviceTypeEvent(uint32_t event, void* object);
  void onDeviceEvent(uint32_t event, void* object);
  void onNetworkEvent(uint32_t event, void* object);
  void onLinkTypeEvent(uint32_t event, void* object);
  void onLinkEvent(uint32_t event, void* object);
  void onDiscoverInfoEvent(uint32_t event, void* object);
  void onFileEvent(uint32_t event, void* object);

  // State the hosts read and write.
  bool loading;
  int32_t zoom;
  int32_t mode;
  Size paintedSize;
  Point mapExtent;
  Size contentExtent;
  Size viewSize;
  Point scrollOrigin;
  bool justAdded, dragMode, moved;
  Point bandStart, bandEnd;
  vector<Ptr<MapElementItem>> elements;
  map<uint32_t, Ptr<MapElementItem>> elementIndex;
  vector<Ptr<MapLinkItem>> links;
  map<uint32_t, Ptr<MapLinkItem>> linkIndex;
  vector<Ptr<MapDependencyItem>> dependencies;
  vector<Ptr<MapElementItem>> pending;
  vector<Ptr<MapItem>> selection;
  vector<Ptr<MapItem>> previousSelection;
  Ptr<MapElementItem> linkStart, linkEnd;
  Point linkEndPoint;

private:
  // Every item's caches are dropped; everything is repainted.
  void refreshAllItems();
  // Whether the object's user fields differ from the kept ones, which they replace.
  static bool lookChanged(BaseObject* object, nv::message& kept);
  void readBackgroundImage();
  // Grows both extents to cover the item (prepared here) and its element's place.
  static void coverItem(MapElementItem* item, Size& content, Point& map);
  // The margin around the items, within the largest map.
  void closeExtent(Size& content) const;
  void makeDependency(MapElementItem* parent, MapElementItem* child);
  void dropSelectionOf(MapItem* item);
  // The link joins the link lists of the element items of its element's linkFrom and linkTo
  // (those there are), and remembers those ids; unlistLink takes it out of the lists of the
  // ids it remembers.
  void listLink(MapLinkItem* link);
  void unlistLink(MapLinkItem* link);
  // A link whose element names other ends than those it is listed under moves to their
  // lists and drops its resolved ends (its paths stay for the repaint of its old place).
  void followLinkEnds(MapLinkItem* link);
  // After a change of an element item's link list (a curved dependency may bend through
  // other first hops now): every curved dependency is built again when next prepared, and
  // the dependency layer is repainted whole.
  void reshapeCurvedDependencies();

  Ptr<Session> session;
  uint32_t mapId;
  Ptr<NetworkMap> networkMap;
  Ptr<NetworkMap> mapSnapshot;
  // The user fields of the map and of the server configuration as the items were last
  // prepared with them: a notification that leaves them as they were (a status update, the
  // configuration's clock and counters) prepares nothing again.
  nv::message mapLook, configLook;
  Ptr<AMirror> probeMirror, deviceTypeMirror, deviceMirror, networkMirror, linkTypeMirror, linkMirror,
      discoverMirror, mapMirror, configMirror, elementMirror, fileMirror;
  Ptr<MirrorRefresher> refresher;
  Ptr<IBase> backgroundRead;
  Ptr<CachedImage> backgroundImage;
  Size backgroundSize;
  // Set while measureExtent makes its items.
  bool measuring = false;
  // The extent check that waits for the end of a burst of changes outside the view.
  Ptr<Timer> extentCheck;
  void onExtentCheck();
};
