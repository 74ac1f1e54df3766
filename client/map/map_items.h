// The drawn forms of a network map's elements. MapItem caches an element's label, label
// font, picture and shape path; MapElementItem draws a device, network, submap or static
// element as one of eight shapes filled in the colour of its status; MapLinkItem draws a
// link between two element items in its Link Type's style with a label box in the middle;
// MapDependencyItem draws the arrow from a device depended upon to a dependent device.
//
// Colour, shape, font and picture of an element follow a cascade: the element's own
// override, else the map's for that kind of element, else the server configuration's map
// settings. Items live in content coordinates (map units zoomed by the drawer); refresh
// only drops the caches and prepare rebuilds them before the next paint.
//
//   item->prepare();                               // font, label, size, shape path
//   item->paint(cr, scrollOrigin, selected);
//   if (item->contains(contentPoint)) ...
//
// GUI thread only.
#pragma once
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include <cairo.h>
#include <cstdint>

class NetMapDrawer;
class NetworkMapElement;
class NetworkMap;
class Device;
class DeviceType;
class Link;
class LinkType;
class ScaledFont;
class CachedImage;
class MapLinkItem;
class MapDependencyItem;

// An element's `type`.
enum MapElementType : uint32_t { MAP_ELEMENT_ITEM = 0, MAP_ELEMENT_LINK = 1, MAP_ELEMENT_DEPENDENCY = 2 };
// An item element's `itemType`.
enum MapItemType : uint32_t { MAP_ITEM_DEVICE = 0, MAP_ITEM_NETWORK = 1, MAP_ITEM_SUBMAP = 2, MAP_ITEM_STATIC = 3 };
// Shape indexes: "rectangle", "diamond", "oval", "cloud", "hexagon", "hexagon2",
// "triangle", "triangle2".
enum MapShape : uint32_t {
  MAP_SHAPE_RECTANGLE = 0,
  MAP_SHAPE_DIAMOND,
  MAP_SHAPE_OVAL,
  MAP_SHAPE_CLOUD,
  MAP_SHAPE_HEXAGON,
  MAP_SHAPE_HEXAGON2,
  MAP_SHAPE_TRIANGLE,
  MAP_SHAPE_TRIANGLE2,
};
// No colour: drawn white.
const uint32_t MAP_NO_COLOR = 0xFFFFFFFFu;

// The common base of every map item.
class MapItem : public IBase {
public:
  MapItem(NetMapDrawer* drawer, NetworkMapElement* element);
  ~MapItem() override;

  // The element's label without trailing carriage returns and line feeds.
  virtual string getLabelText();
  virtual uint32_t getShapeIndex() { return 0; }
  // The label font (not counted for the caller); none here.
  virtual ScaledFont* getFont() { return nullptr; }
  virtual uint32_t getColor() { return 0; }
  virtual uint32_t getImageFileId() { return 0xFFFFFFFFu; }
  virtual uint32_t getImageScale();
  // A new path around (0, 0) and its bounds in content coordinates; null for no shape.
  virtual cairo_path_t* buildShapePath(Rect& outBounds) { return nullptr; }
  // Rebuilds what refresh dropped: font, label, label size, shape path.
  virtual void prepare();
  virtual void paintShadow(cairo_t* cr, Point scroll) {}
  virtual void paint(cairo_t* cr, Point scroll, bool selected) {}
  virtual bool contains(Point p) { return false; }

  // Drops the font, the label and its size and the paths; reloads the picture.
  void refresh();
  // Destroys the shape and label-box paths.
  void dropPaths();
  // Takes a changed label text, invalidating the old and the new rectangle.
  void updateLabel();
  // Reads the picture file of getImageFileId (none for -1).
  void loadImage();
  // Reads the picture's file, the one loadImage chose; again when the file came or changed on
  // the server after the item asked for it. The picture shown stays until the new one is in.
  void readImage();
  // The box of label and picture: at least zoomValue(10) each way.
  Size getSize();
  Point labelPosition();
  Point imagePosition();
  // Fills the path centred at c (view coordinates) and draws label and picture over it.
  void paintBody(cairo_t* cr, cairo_path_t* path, Point c, bool selected);
  double zoomValueD(double x);

  NetworkMapElement* getElement() const { return element; }
  NetMapDrawer* getDrawer() const { return drawer; }
  const Rect& getBounds() const { return bounds; }
  const Rect& getLabelBoxBounds() const { return labelBoxBounds; }
  cairo_path_t* getShapePath() const { return shapePath; }
  const string& getLabel() const { return label; }
  Size getLabelSize() const { return labelSize; }
  Size getPictureSize() const { return pictureSize; }
  uint32_t getImageFileIdLoaded() const { return imageFileId; }
  // Forgets the drawer (the drawer's clear).
  void detach();

  // The completion of the picture read: the local file or "" when it failed.
  void onImageRead(string path);

protected:
  cairo_path_t* shapePath;
  cairo_path_t* labelBoxPath;
  Rect bounds;
  Rect labelBoxBounds;
  NetMapDrawer* drawer;
  Ptr<NetworkMapElement> element;
  Ptr<IBase> pendingRead;
  uint32_t imageFileId;
  uint32_t imageScale;
  Ptr<CachedImage> picture;
  Size pictureSize;
  Ptr<ScaledFont> font;
  string label;
  Size labelSize;
};

// A device, network, submap or static element.
class MapElementItem : public MapItem {
public:
  MapElementItem(NetMapDrawer* drawer, NetworkMapElement* element);
  ~MapElementItem() override;

  uint32_t getShapeIndex() override;
  ScaledFont* getFont() override;
  uint32_t getColor() override;
  uint32_t getImageFileId() override;
  uint32_t getImageScale() override;
  cairo_path_t* buildShapePath(Rect& outBounds) override;
  void paintShadow(cairo_t* cr, Point scroll) override;
  void paint(cairo_t* cr, Point scroll, bool selected) override;
  bool contains(Point p) override;

  // Takes the element's new position (nothing before the shape is built).
  void updatePosition();
  // The place shown, in map units: heldAt while an editor holds the item (a drag or an
  // alignment the server has not accepted yet), else the element's itemX and itemY.
  Point mapPosition() const;
  // Drops the link and dependency lists and the objects (the drawer's clear).
  void unlink();

  Point position;
  // An editor's place for the item that the server has not confirmed; the mirror's
  // element keeps the server's place meanwhile.
  bool held = false;
  Point heldAt;
  vector<Ptr<MapLinkItem>> links;
  vector<Ptr<MapDependencyItem>> dependencies;
  bool visited;
  int32_t deviceTypeId;
  vector<uint32_t> parentIds;
  uint32_t pendingCount;
  Ptr<Device> device;
  Ptr<DeviceType> deviceType;
  Ptr<NetworkMap> submap;
};

// A link element between two element items.
class MapLinkItem : public MapItem {
public:
  MapLinkItem(NetMapDrawer* drawer, NetworkMapElement* element);
  ~MapLinkItem() override;

  ScaledFont* getFont() override;
  uint32_t getColor() override;
  uint32_t getImageFileId() override;
  uint32_t getImageScale() override;
  cairo_path_t* buildShapePath(Rect& outBounds) override;
  void prepare() override;
  void paintShadow(cairo_t* cr, Point scroll) override;
  void paint(cairo_t* cr, Point scroll, bool selected) override;
  bool contains(Point p) override;

  // The line colour blended toward the full colour by the element's linkUsage.
  uint32_t getLineColor();
  double getThickness();
  uint32_t getStyle();
  void drawLine(cairo_t* cr, Point from, Point to);
  // A new path of the link's body (zig-zag for style 3, else a band).
  cairo_path_t* bodyPath(Point from, Point to, double width);
  Point middle() const { return Point((fromPoint.x + toPoint.x) / 2, (fromPoint.y + toPoint.y) / 2); }
  // Drops both ends and the objects (the drawer's clear).
  void unlink();

  Ptr<MapElementItem> fromEnd, toEnd;
  // The element ids under which the drawer lists the link in its ends' link lists: the
  // element's linkFrom and linkTo when it listed it (a change of the element arrives with
  // the new ends already in its fields).
  uint32_t listedFrom, listedTo;
  Point fromPoint, toPoint;
  Ptr<Link> link;
  cairo_path_t* body;
  int32_t linkTypeId;
  Ptr<LinkType> linkType;
};

// The arrow from the element item of a device depended upon to a dependent device's.
class MapDependencyItem : public MapItem {
public:
  explicit MapDependencyItem(NetMapDrawer* drawer);
  ~MapDependencyItem() override;

  uint32_t getColor() override;
  cairo_path_t* buildShapePath(Rect& outBounds) override;
  void prepare() override;
  void paintShadow(cairo_t* cr, Point scroll) override;
  void paint(cairo_t* cr, Point scroll, bool selected) override;
  bool contains(Point p) override;

  double getThickness();
  uint32_t getStyle();
  // Whether the item is a control item of the curve (a first hop, see below).
  bool bendsThrough(const MapElementItem* item) const { return childHop.get() == item || parentHop.get() == item; }
  void unlink();

  Ptr<MapElementItem> parentEnd, childEnd;
  Point parentPoint, childPoint;
  // The curved style's control items when the paths were built: the first hop from the
  // child toward the parent and from the parent toward the child (none: the end itself),
  // with their positions then. A move of either builds the paths again.
  Ptr<MapElementItem> childHop, parentHop;
  Point childHopPoint, parentHopPoint;
  cairo_path_t* linePath;
  cairo_path_t* arrowPath;

private:
  void dropOwnPaths();
  void paintPaths(cairo_t* cr, Point offset);
};

// The first element item after `from` on a shortest chain of links that leads to `to`
// (breadth first through the link lists in order); null when none leads there or `to` is
// `from`. Uses and clears the items' `visited` marks.
MapElementItem* findFirstHop(MapElementItem* from, MapElementItem* to);

// The scratch context on which paths are built and measured (1 x 1, translated by 0.5, with
// the round caps and joins of the painting contexts).
cairo_t* mapScratchContext();
// The path's fill extents on the scratch context, truncated and grown by 1 on every side.
Rect pathFillExtents(cairo_path_t* path);
// The current stroke extents of the context, likewise.
Rect pathStrokeExtents(cairo_t* cr);
// The arrow head triangle (see arrowHeadPoints) as a new path.
cairo_path_t* arrowHeadPath(Point a, Point b, int32_t s);
cairo_path_t* barPath(Point a, Point b, double w);
cairo_path_t* boltPath(Point a, Point b, int32_t w);
// Sets the colour 0xBBGGRR as the source (MAP_NO_COLOR: white).
void setSourceColor(cairo_t* cr, uint32_t colour);
