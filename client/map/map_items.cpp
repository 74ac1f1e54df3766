// Map items: caches, appearance cascade, shape paths, painting and hit tests with cairo.
#include "client/map/map_items.h"
#include "client/draw/font_manager.h"
#include "client/draw/picture.h"
#include "client/map/core/map_geometry.h"
#include "client/map/netmap_drawer.h"
#include "common/mirror.h"
#include "gui/gdi.h"
#include "model/types/config.h"
#include "model/types/device.h"
#include "model/types/netmap.h"
#include <cmath>
#include <cstring>

// ---- cairo helpers --------------------------------------------------------------------------

cairo_t* mapScratchContext() {
  // One shared context, made on first use and kept, on which paths are built, measured and
  // hit-tested. Its current path is shared state: helpers such as boltPath and pathFillExtents
  // reset it, so a path in progress must be copied before one of them is called.
  static cairo_t* scratch = nullptr;
  if (!scratch) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    scratch = cairo_create(s);
    // The context holds its own reference to the surface, so this only gives up the local one.
    cairo_surface_destroy(s);
    cairo_translate(scratch, 0.5, 0.5);
    // The caps and joins of the contexts the items are painted on (createCairoContext), so
    // that a stroke's measured extents hold its round ends.
    cairo_set_line_join(scratch, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(scratch, CAIRO_LINE_CAP_ROUND);
  }
  return scratch;
}

static Rect extentsRect(double x1, double y1, double x2, double y2) {
  // The casts cut toward zero, so a pixel is added on each side to hold the fractional edges: 3.7
  // to 9.2 becomes 2 to 10. A path without area, for which cairo reports zeros, gives (-1, -1, 1,
  // 1) and not an empty rectangle.
  return Rect((int32_t)x1 - 1, (int32_t)y1 - 1, (int32_t)x2 + 1, (int32_t)y2 + 1);
}

Rect pathFillExtents(cairo_path_t* path) {
  if (!path) return Rect();
  cairo_t* cr = mapScratchContext();
  cairo_new_path(cr);
  cairo_append_path(cr, path);
  double x1, y1, x2, y2;
  cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
  cairo_new_path(cr);
  return extentsRect(x1, y1, x2, y2);
}

// Measures the path now in cr with the line width, caps and dashes set there. The path stays in
// the context, so the caller can still copy it afterwards.
Rect pathStrokeExtents(cairo_t* cr) {
  double x1, y1, x2, y2;
  cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
  return extentsRect(x1, y1, x2, y2);
}

// The caller owns the returned path and has to free it with cairo_path_destroy.
static cairo_path_t* polygonPath(const double* xy, uint32_t corners) {
  cairo_t* cr = mapScratchContext();
  cairo_new_path(cr);
  // After cairo_new_path the first cairo_line_to acts as a cairo_move_to, so the outline needs no
  // separate start.
  for (uint32_t i = 0; i < corners; ++i) cairo_line_to(cr, xy[2 * i], xy[2 * i + 1]);
  cairo_close_path(cr);
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_new_path(cr);
  return path;
}

cairo_path_t* arrowHeadPath(Point a, Point b, int32_t s) {
  double p[6];
  arrowHeadPoints(a, b, s, p);
  return polygonPath(p, 3);
}

cairo_path_t* barPath(Point a, Point b, double w) {
  double p[8];
  barPoints(a, b, w, p);
  return polygonPath(p, 4);
}

cairo_path_t* boltPath(Point a, Point b, int32_t w) {
  cairo_t* cr = mapScratchContext();
  double dx = b.x - a.x, dy = b.y - a.y;
  double length = std::sqrt(dx * dx + dy * dy);
  double angle = segmentAngle(a, b);
  Point corners[5];
  boltCorners(length, w, corners);
  cairo_new_path(cr);
  cairo_move_to(cr, a.x, a.y);
  // boltCorners lays the corners out on a level link that starts at (0, 0), so each is passed on
  // with the start a and the link's angle. Closing the path leads from the last corner back to a.
  for (const Point& c : corners) lineToRotated(cr, a, c.x, c.y, angle);
  cairo_close_path(cr);
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_new_path(cr);
  return path;
}

void setSourceColor(cairo_t* cr, uint32_t c) {
  // An item without a colour is painted white. Otherwise red is the low byte, so 0x0000FF gives
  // (1, 0, 0).
  if (c == MAP_NO_COLOR) c = 0xFFFFFF;
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

// The pointer is taken by reference and set to null, so that a later call for the same member,
// from a destructor for instance, does nothing.
static void destroyPath(cairo_path_t*& p) {
  if (p) cairo_path_destroy(p);
  p = nullptr;
}

// A LOGFONTA record taken as exactly 60 bytes (in place), as a font at the zoomed height.
static ScaledFont* fontOfRecord(NetMapDrawer* drawer, vector<uint8_t>& record) {
  FontManager* fonts = drawer ? drawer->getFontManager() : nullptr;
  if (!fonts) return nullptr;
  // The caller's own vector is cut or padded here, because getFaceForLogFont and the memcpy below
  // read from its start and a short record would be read past its end.
  if (record.size() > 60) record.erase(record.begin() + 60, record.end());
  while (record.size() < 60) record.push_back(0);
  int32_t height;
  memcpy(&height, record.begin(), 4);
  // The record starts with the height, which LOGFONT allows to be negative; only its size counts
  // here, so -13 and 13 ask for the same font height.
  if (height < 0) height = -height;
  FontFace* face = fonts->getFaceForLogFont(record.begin());
  if (!face) return nullptr;
  return fonts->getScaledFont(face, (uint32_t)drawer->zoomValue(height));
}

// ---- MapItem -------------------------------------------------------------------------------

MapItem::MapItem(NetMapDrawer* drawer, NetworkMapElement* element)
    : shapePath(nullptr), labelBoxPath(nullptr), drawer(drawer), element(element), imageFileId(0xFFFFFFFFu),
      imageScale(100) {}

MapItem::~MapItem() {
  destroyPath(shapePath);
  destroyPath(labelBoxPath);
}

// From here on prepare, updateLabel, loadImage and onImageRead return at once, because each tests
// the drawer first. The pending read is given up before the drawer.
void MapItem::detach() {
  pendingRead = nullptr;
  drawer = nullptr;
}

string MapItem::getLabelText() {
  if (!element) return string();
  const string& l = element->label;
  // Only line breaks at the end are dropped; those between the lines of a label stay.
  uint32_t n = l.length();
  while (n > 0 && (l.c_str()[n - 1] == '\r' || l.c_str()[n - 1] == '\n')) --n;
  return l.substr(0, n);
}

uint32_t MapItem::getImageScale() { return (uint32_t)drawer->zoomValue(100); }

double MapItem::zoomValueD(double x) { return drawer ? drawer->zoomValueD(x) : x; }

// bounds is left as it was: it still tells which area the item covers on the screen until
// buildShapePath sets it again. A null shapePath is what makes prepare rebuild.
void MapItem::dropPaths() {
  destroyPath(shapePath);
  destroyPath(labelBoxPath);
  labelBoxBounds = Rect();
}

// Forgets the cached font, text and size so that the next prepare works them out again from the
// element. loadImage may still keep the picture when its file and scale are the same.
void MapItem::refresh() {
  font = nullptr;
  label = string();
  labelSize = Size();
  dropPaths();
  loadImage();
}

// Brings the caches up to date in the order in which they depend on each other: font, text,
// measured size, path. Without a font the label stays unmeasured, and the path is built around the
// picture or the minimum box.
void MapItem::prepare() {
  if (!drawer) return;
  if (!font) {
    font = getFont();
    labelSize = Size();
  }
  if (label.empty()) label = getLabelText();
  if (font && labelSize == Size()) {
    // Size() stands for "not measured yet", so an empty label gets (1, 1); with Size() it would be
    // measured, and its path dropped, at every prepare.
    labelSize = label.empty() ? Size(1, 1) : font->measure(label);
    dropPaths();
  }
  // Where buildShapePath answers null, as for a link with a missing end, the next prepare tries
  // again.
  if (!shapePath) shapePath = buildShapePath(bounds);
}

void MapItem::updateLabel() {
  if (!drawer) return;
  string t = getLabelText();
  if (t == label) return;
  label = t;
  if (!font) font = getFont();
  if (font) {
    Size measured = t.empty() ? Size(1, 1) : font->measure(t);
    if (measured != labelSize) {
      // The old area is invalidated before the paths are dropped and the new one at the end of the
      // method; otherwise a label that shrinks would leave its old edge on the screen.
      drawer->invalidateContentRect(labelBoxPath ? labelBoxBounds : bounds);
      labelSize = measured;
      dropPaths();
      // Built at once instead of at the next prepare, since the call below needs the new bounds.
      shapePath = buildShapePath(bounds);
    }
  }
  drawer->invalidateContentRect(labelBoxPath ? labelBoxBounds : bounds);
}

void MapItem::loadImage() {
  if (!drawer) return;
  uint32_t fileId = getImageFileId();
  // The picture shown already stays, read once: a change of the item that keeps its file
  // and scale reads nothing and repaints no more than the item.
  if (fileId != 0xFFFFFFFFu && fileId == imageFileId && picture && !pendingRead && getImageScale() == imageScale) return;
  pendingRead = nullptr;
  // Noted before the read starts. A picture already on show stays until onImageRead replaces it.
  imageFileId = fileId;
  if (imageFileId == 0xFFFFFFFFu) {
    // Only a picture that goes changes the drawing (the caller repaints the item itself).
    bool shown = picture || pictureSize != Size();
    picture = nullptr;
    pictureSize = Size();
    // The picture is part of the box that getSize computes, so a shape built around the old
    // picture no longer fits.
    dropPaths();
    if (shown) drawer->invalidate(Rect());
    return;
  }
  readImage();
}

void MapItem::readImage() {
  if (!drawer || imageFileId == 0xFFFFFFFFu) return;
  pendingRead = nullptr;
  pendingRead = drawer->readFile(imageFileId, function<void(string)>(this, &MapItem::onImageRead));
}

void MapItem::onImageRead(string path) {
  // While pendingRead is set, loadImage does not take its early return; clearing it marks the
  // picture as settled.
  pendingRead = nullptr;
  // A failed read leaves the earlier picture and its size in place.
  if (!drawer || path.empty()) return;
  // The scale is taken now and not when the read was started, so a zoom in between is included.
  // loadImage compares against this value later.
  imageScale = getImageScale();
  picture = drawer->imageOf(path);
  Size natural = picture ? picture->getSize() : Size();
  // A picture 48 pixels wide at scale 150 becomes 72 wide; the product is formed in 64 bits.
  pictureSize = Size((int32_t)((int64_t)natural.width * imageScale / 100), (int32_t)((int64_t)natural.height * imageScale / 100));
  dropPaths();
  drawer->invalidate(Rect());
}

// Works from the cached label and picture sizes, so it is right only once prepare or updateLabel
// has measured the label.
Size MapItem::getSize() { return itemBoxSize(labelSize, pictureSize, drawer ? drawer->zoom : 100); }

Point MapItem::labelPosition() { return itemLabelPosition(getSize(), labelSize, pictureSize); }

Point MapItem::imagePosition() { return itemImagePosition(getSize(), pictureSize); }

// Paints outline, label and picture around the centre c. The paths it is given are built around
// (0, 0), so moving the origin to c is enough to place all three.
void MapItem::paintBody(cairo_t* cr, cairo_path_t* path, Point c, bool selected) {
  if (!path) return;
  Size s = getSize();
  cairo_save(cr);
  cairo_translate(cr, c.x, c.y);
  uint32_t fill = getColor();
  // In 0x00BBGGRR the selection colour is a blue: blue 0xC0 with green and red 0x40.
  uint32_t top = selected ? 0xC04040 : 0xFFFFFF;
  Config* config = drawer ? drawer->getConfig() : nullptr;
  cairo_pattern_t* gradient = nullptr;
  if (config && config->mapGradients) {
    // A link passes its label box, which is smaller than the bounds of the whole link; the
    // gradient has to span the path that is filled.
    const Rect& b = path == labelBoxPath ? labelBoxBounds : bounds;
    double d = (b.bottom - b.top) / 2;
    gradient = cairo_pattern_create_linear(0, -d, 0, d);
    uint32_t f = fill == MAP_NO_COLOR ? 0xFFFFFF : fill;
    cairo_pattern_add_color_stop_rgb(gradient, 0, (top & 0xFF) / 255.0, ((top >> 8) & 0xFF) / 255.0, ((top >> 16) & 0xFF) / 255.0);
    cairo_pattern_add_color_stop_rgb(gradient, 1, (f & 0xFF) / 255.0, ((f >> 8) & 0xFF) / 255.0, ((f >> 16) & 0xFF) / 255.0);
    cairo_set_source(cr, gradient);
  } else {
    // Without gradients the area gets the middle of the two colours: a fill of 0x0000FF under
    // white becomes 0x7F7FFF.
    setSourceColor(cr, blendColors(fill, top, 50));
  }
  cairo_new_path(cr);
  cairo_append_path(cr, path);
  cairo_fill(cr);
  // The context keeps its own reference to the pattern while it is the source, so the local one
  // can go here.
  if (gradient) cairo_pattern_destroy(gradient);
  // The top-left of the item's box as seen from the centre, which is now the origin; labelPosition
  // and imagePosition count from there.
  Point box(-s.width / 2, -s.height / 2);
  // Text of 3 pixels or less is left out. The (1, 1) of an empty label falls under the same limit.
  if (font && labelSize.height > 3 && !label.empty()) {
    Point lp = box + labelPosition();
    cairo_set_scaled_font(cr, font->getHandle());
    cairo_set_source_rgb(cr, 0, 0, 0);
    drawCentredText(cr, lp, labelSize, label);
  }
  if (picture && (pictureSize.width > 3 || pictureSize.height > 3)) {
    Point ip = box + imagePosition();
    picture->draw(cr, Rect(ip, pictureSize));
  }
  cairo_restore(cr);
}

// ---- MapElementItem -------------------------------------------------------------------------

MapElementItem::MapElementItem(NetMapDrawer* drawer, NetworkMapElement* element)
    : MapItem(drawer, element), visited(false), deviceTypeId(-1), pendingCount(0) {
  // Both this lookup and the one for the submap go by itemID without regard to itemType; getColor
  // and getImageFileId test the type before they use a result. Whatever is not found stays null.
  if (AMirror* devices = drawer->getDeviceMirror()) {
    if (BaseObject* d = devices->find(element->itemID)) {
      device = static_cast<Device*>(d);
      parentIds = device->parentIDs;
      if (AMirror* types = drawer->getDeviceTypeMirror()) {
        if (BaseObject* t = types->find(device->typeID)) {
          deviceType = static_cast<DeviceType*>(t);
          deviceTypeId = deviceType->id;
        }
      }
    }
  }
  if (AMirror* maps = drawer->getNetworkMapMirror())
    if (BaseObject* m = maps->find(element->itemID)) submap = static_cast<NetworkMap*>(m);
  // These calls stand here and not in MapItem's constructor because they reach overrides such as
  // getFont and buildShapePath, which apply only once this class is being constructed. The device
  // type must be known by now, since it supplies the picture.
  updateLabel();
  loadImage();
}

MapElementItem::~MapElementItem() {}

// Elements hold their links and links hold their two ends, so the references form a cycle that has
// to be broken by hand before the items can be freed.
void MapElementItem::unlink() {
  links.clear();
  dependencies.clear();
  device = nullptr;
  deviceType = nullptr;
  submap = nullptr;
  detach();
}

uint32_t MapElementItem::getShapeIndex() {
  // The element's own setting comes first, then the map's, then the configuration's; without a
  // configuration the shape is 0. getFont and getColor follow the same order.
  if (element->itemUseShape) return element->itemShape;
  NetworkMap* m = drawer ? drawer->getMap() : nullptr;
  Config* c = drawer ? drawer->getConfig() : nullptr;
  switch (element->itemType) {
    case MAP_ITEM_DEVICE:
      if (m && m->useDeviceShape) return m->deviceShape;
      return c ? c->mapDeviceShape : 0;
    case MAP_ITEM_NETWORK:
      if (m && m->useNetworkShape) return m->networkShape;
      return c ? c->mapNetworkShape : 0;
    case MAP_ITEM_SUBMAP:
      if (m && m->useSubmapShape) return m->submapShape;
      return c ? c->mapSubmapShape : 0;
    case MAP_ITEM_STATIC:
      if (m && m->useStaticShape) return m->staticShape;
      return c ? c->mapStaticShape : 0;
    default:
      return 0;
  }
}

// A null answer leaves the label unmeasured, and paintBody then draws no text.
ScaledFont* MapElementItem::getFont() {
  if (element->itemUseFont) return fontOfRecord(drawer, element->itemFont);
  NetworkMap* m = drawer ? drawer->getMap() : nullptr;
  Config* c = drawer ? drawer->getConfig() : nullptr;
  switch (element->itemType) {
    case MAP_ITEM_DEVICE:
      if (m && m->useDeviceFont) return fontOfRecord(drawer, m->deviceFont);
      return c ? fontOfRecord(drawer, c->mapDeviceFont) : nullptr;
    case MAP_ITEM_NETWORK:
      if (m && m->useNetworkFont) return fontOfRecord(drawer, m->networkFont);
      return c ? fontOfRecord(drawer, c->mapNetworkFont) : nullptr;
    case MAP_ITEM_SUBMAP:
      if (m && m->useSubmapFont) return fontOfRecord(drawer, m->submapFont);
      return c ? fontOfRecord(drawer, c->mapSubmapFont) : nullptr;
    case MAP_ITEM_STATIC:
      if (m && m->useStaticFont) return fontOfRecord(drawer, m->staticFont);
      return c ? fontOfRecord(drawer, c->mapStaticFont) : nullptr;
    default:
      return nullptr;
  }
}

// An element has one set of colour overrides, reused by type: itemUpColor is the "up" colour of a
// device or submap but the only colour of a network or static item.
uint32_t MapElementItem::getColor() {
  NetworkMapElement* e = element;
  NetworkMap* m = drawer ? drawer->getMap() : nullptr;
  Config* c = drawer ? drawer->getConfig() : nullptr;
  // One step of the cascade: the element's override, the map's, the configuration's.
  auto pick = [](bool useItem, uint32_t item, bool useMap, uint32_t mapValue, uint32_t config) {
    return useItem ? item : useMap ? mapValue : config;
  };
  uint32_t status;
  switch (e->itemType) {
    case MAP_ITEM_DEVICE:
      // A device that was not found has no status to choose by, so the element's overrides are not
      // consulted either.
      if (!device) return MAP_NO_COLOR;
      status = device->status;
      switch (status) {
        case 1: return pick(e->itemUseUpColor, e->itemUpColor, m && m->useUpColor, m ? m->upColor : 0, c ? c->mapUpColor : 0);
        case 2:
          return pick(e->itemUseDownPartialColor, e->itemDownPartialColor, m && m->useDownPartialColor,
                      m ? m->downPartialColor : 0, c ? c->mapDownPartialColor : 0);
        case 3:
          return pick(e->itemUseDownCompleteColor, e->itemDownCompleteColor, m && m->useDownCompleteColor,
                      m ? m->downCompleteColor : 0, c ? c->mapDownCompleteColor : 0);
        case 4:
          return pick(e->itemUseAckedColor, e->itemAckedColor, m && m->useAckedColor, m ? m->ackedColor : 0,
                      c ? c->mapAckedColor : 0);
        case 0:
          return pick(e->itemUseUnknownColor, e->itemUnknownColor, m && m->useUnknownColor, m ? m->unknownColor : 0,
                      c ? c->mapUnknownColor : 0);
        default:
          return MAP_NO_COLOR;
      }
    case MAP_ITEM_NETWORK:
      return pick(e->itemUseUpColor, e->itemUpColor, m && m->useNetworkColor, m ? m->networkColor : 0,
                  c ? c->mapNetworkColor : 0);
    case MAP_ITEM_SUBMAP:
      if (!submap) return MAP_NO_COLOR;
      status = submap->status;
      switch (status) {
        case 1:
          return pick(e->itemUseUpColor, e->itemUpColor, m && m->useSubmapUpColor, m ? m->submapUpColor : 0,
                      c ? c->mapSubmapUpColor : 0);
        case 2:
          return pick(e->itemUseDownPartialColor, e->itemDownPartialColor, m && m->useSubmapDownPartialColor,
                      m ? m->submapDownPartialColor : 0, c ? c->mapSubmapDownPartialColor : 0);
        case 3:
          return pick(e->itemUseDownCompleteColor, e->itemDownCompleteColor, m && m->useSubmapDownCompleteColor,
                      m ? m->submapDownCompleteColor : 0, c ? c->mapSubmapDownCompleteColor : 0);
        case 4:
          return pick(e->itemUseAckedColor, e->itemAckedColor, m && m->useSubmapAckedColor, m ? m->submapAckedColor : 0,
                      c ? c->mapSubmapAckedColor : 0);
        case 0:
          return pick(e->itemUseUnknownColor, e->itemUnknownColor, m && m->useSubmapColor, m ? m->submapColor : 0,
                      c ? c->mapSubmapColor : 0);
        default:
          return MAP_NO_COLOR;
      }
    case MAP_ITEM_STATIC:
      return pick(e->itemUseUpColor, e->itemUpColor, m && m->useStaticColor, m ? m->staticColor : 0,
                  c ? c->mapStaticColor : 0);
    default:
      return MAP_NO_COLOR;
  }
}

uint32_t MapElementItem::getImageFileId() {
  if (element->itemUseImage) return element->itemImage;
  if (element->itemType == MAP_ITEM_DEVICE && deviceType) return deviceType->imageID;
  // This value means "no picture": loadImage then drops the one on show and reads nothing.
  return 0xFFFFFFFFu;
}

uint32_t MapElementItem::getImageScale() {
  if (element->itemUseImageScale) return (uint32_t)drawer->zoomValue((int32_t)element->itemImageScale);
  if (element->itemType == MAP_ITEM_DEVICE && deviceType) return (uint32_t)drawer->zoomValue((int32_t)deviceType->imageScale);
  return (uint32_t)drawer->zoomValue(100);
}

// Builds the outline around (0, 0) and keeps the place apart in position, so that moving an
// element shifts only position and bounds and the path can stay.
cairo_path_t* MapElementItem::buildShapePath(Rect& outBounds) {
  if (!drawer) return nullptr;
  Point at = mapPosition();
  position = Point(drawer->zoomValue(at.x), drawer->zoomValue(at.y));
  Size s = getSize();
  int32_t w = s.width, h = s.height, zoom = drawer->zoom;
  auto z = [zoom](int32_t v) { return mapZoom(v, zoom); };
  uint32_t shape = getShapeIndex();
  cairo_t* cr = mapScratchContext();
  cairo_new_path(cr);
  double corners[12];
  switch (shape) {
    case MAP_SHAPE_RECTANGLE: {
      // The centres of the corner arcs lie r inside the edges; cairo_arc draws a line from the
      // current point to its start, so the four arcs also produce the straight sides. A box of 40
      // x 20 at zoom 100 gives hw = 27, hh = 15 and r = 5.
      int32_t hw = w / 2 + z(7), hh = h / 2 + z(5), r = z(5);
      cairo_arc(cr, r - hw, r - hh, r, M_PI, 3 * M_PI / 2);
      cairo_arc(cr, hw - r, r - hh, r, 3 * M_PI / 2, 2 * M_PI);
      cairo_arc(cr, hw - r, hh - r, r, 0, M_PI / 2);
      cairo_arc(cr, r - hw, hh - r, r, M_PI / 2, M_PI);
      cairo_close_path(cr);
      break;
    }
    case MAP_SHAPE_OVAL:
      // A circle around the longer side, with a whole-number radius: 40 x 20 gives 40 * 5 / 8 =
      // 25.
      cairo_arc(cr, 0, 0, (w > h ? w : h) * 5 / 8, 0, 2 * M_PI);
      cairo_close_path(cr);
      break;
    case MAP_SHAPE_CLOUD: {
      double c, d;
      cloudExtents(w, h, &c, &d);
      double r = d / 1.45;
      // The arcs go once around the cloud: left end, two bumps on top, right end, two bumps below.
      // Each one is joined to the one before, so their order makes the outline.
      cairo_arc(cr, -d - c / 2, 0, c, M_PI / 3, 5 * M_PI / 3);
      cairo_arc(cr, -d / 2, 0.3 * c, r, 5 * M_PI / 4, 7 * M_PI / 4);
      cairo_arc(cr, d / 2, 0.3 * c, r, 5 * M_PI / 4, 7 * M_PI / 4);
      cairo_arc(cr, d + c / 2, 0, c, 4 * M_PI / 3, 8 * M_PI / 3);
      cairo_arc(cr, d / 2, -0.3 * c, r, M_PI / 4, 3 * M_PI / 4);
      cairo_arc(cr, -d / 2, -0.3 * c, r, M_PI / 4, 3 * M_PI / 4);
      cairo_close_path(cr);
      break;
    }
    default: {
      uint32_t n = shapeCorners(shape, w, h, zoom, corners);
      // A shape without corners has no outline here, and the element is then neither painted nor
      // hit.
      if (!n) {
        outBounds = Rect();
        return nullptr;
      }
      for (uint32_t i = 0; i < n; ++i) cairo_line_to(cr, corners[2 * i], corners[2 * i + 1]);
      cairo_close_path(cr);
      break;
    }
  }
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_new_path(cr);
  // pathFillExtents clears the shared context, which is why the path was copied first. The extents
  // are around (0, 0) and are moved to the element's place.
  outBounds = rectMoved(pathFillExtents(path), position);
  return path;
}

void MapElementItem::paint(cairo_t* cr, Point scroll, bool selected) {
  paintBody(cr, shapePath, position - scroll, selected);
}

void MapElementItem::paintShadow(cairo_t* cr, Point scroll) {
  if (!shapePath || !drawer) return;
  Point at = position - scroll + drawer->toScreen(Point(4, 4));
  cairo_save(cr);
  cairo_translate(cr, at.x, at.y);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_new_path(cr);
  cairo_append_path(cr, shapePath);
  cairo_fill(cr);
  cairo_restore(cr);
}

bool MapElementItem::contains(Point p) {
  if (!shapePath) return false;
  cairo_t* cr = mapScratchContext();
  cairo_new_path(cr);
  cairo_append_path(cr, shapePath);
  // The path is centred on (0, 0), so the point is brought into that frame instead of moving the
  // path.
  Point q = p - position;
  bool inside = cairo_in_fill(cr, q.x, q.y);
  cairo_new_path(cr);
  return inside;
}

Point MapElementItem::mapPosition() const {
  // While held is set, the coordinates stored in the element are ignored, both here in
  // buildShapePath's input and in updatePosition.
  if (held) return heldAt;
  return Point((int32_t)element->itemX, (int32_t)element->itemY);
}

void MapElementItem::updatePosition() {
  // Without a path there is nothing to shift; buildShapePath takes the current place when it runs.
  if (!shapePath || !drawer) return;
  Point at = mapPosition();
  Point next(drawer->zoomValue(at.x), drawer->zoomValue(at.y));
  if (next == position) return;
  // Invalidated before and after the move, so that the old place is repainted as well as the new
  // one. Attached links and dependencies notice the move in their own prepare, by comparing the
  // end points they remember.
  drawer->invalidateMovingItem(this);
  bounds = rectMoved(bounds, next - position);
  position = next;
  drawer->invalidateMovingItem(this);
}

// ---- MapLinkItem ---------------------------------------------------------------------------

MapLinkItem::MapLinkItem(NetMapDrawer* drawer, NetworkMapElement* element)
    : MapItem(drawer, element), listedFrom(0xFFFFFFFFu), listedTo(0xFFFFFFFFu), body(nullptr), linkTypeId(-1) {
  if (AMirror* links = drawer->getLinkMirror()) {
    if (BaseObject* l = links->find(element->linkID)) {
      link = static_cast<Link*>(l);
      if (AMirror* types = drawer->getLinkTypeMirror()) {
        if (BaseObject* t = types->find(link->typeID)) {
          linkType = static_cast<LinkType*>(t);
          linkTypeId = linkType->id;
        }
      }
    }
  }
  updateLabel();
  loadImage();
}

MapLinkItem::~MapLinkItem() { destroyPath(body); }

// The other half of the cycle with the elements' link lists: the references to both ends are given
// up here.
void MapLinkItem::unlink() {
  fromEnd = nullptr;
  toEnd = nullptr;
  link = nullptr;
  linkType = nullptr;
  detach();
}

ScaledFont* MapLinkItem::getFont() {
  if (element->itemUseFont) return fontOfRecord(drawer, element->itemFont);
  NetworkMap* m = drawer ? drawer->getMap() : nullptr;
  if (m && m->useLinkFont) return fontOfRecord(drawer, m->linkFont);
  Config* c = drawer ? drawer->getConfig() : nullptr;
  return c ? fontOfRecord(drawer, c->mapLinkFont) : nullptr;
}

// For a link the element's colour overrides have other roles: the partial-down colour is the
// background of the label, and getLineColor uses the up colour for an idle line and the
// complete-down colour for a full one.
uint32_t MapLinkItem::getColor() {
  if (element->itemUseDownPartialColor) return element->itemDownPartialColor;
  NetworkMap* m = drawer ? drawer->getMap() : nullptr;
  if (m && m->useLinkLabelColor) return m->linkLabelColor;
  Config* c = drawer ? drawer->getConfig() : nullptr;
  return c ? c->mapLinkLabelColor : 0;
}

uint32_t MapLinkItem::getImageFileId() { return element->itemUseImage ? element->itemImage : 0xFFFFFFFFu; }

uint32_t MapLinkItem::getImageScale() {
  return (uint32_t)drawer->zoomValue(element->itemUseImageScale ? (int32_t)element->itemImageScale : 100);
}

uint32_t MapLinkItem::getLineColor() {
  NetworkMap* m = drawer ? drawer->getMap() : nullptr;
  Config* c = drawer ? drawer->getConfig() : nullptr;
  uint32_t line = element->itemUseUpColor ? element->itemUpColor
                  : m && m->useLinkColor  ? m->linkColor
                  : c                     ? c->mapLinkColor
                                          : 0;
  uint32_t full = element->itemUseDownCompleteColor ? element->itemDownCompleteColor
                  : m && m->useLinkFullColor        ? m->linkFullColor
                  : c                               ? c->mapLinkFullColor
                                                    : 0;
  // linkUsage is the percentage on the way from the idle to the full colour: at 25, a red channel
  // going from 0 to 255 becomes 63.
  return blendColors(line, full, (int32_t)element->linkUsage);
}

double MapLinkItem::getThickness() {
  if (element->linkUseWidth) return zoomValueD(element->linkWidth);
  if (linkType) return zoomValueD(linkType->thickness);
  return zoomValueD(4);
}

uint32_t MapLinkItem::getStyle() { return linkType ? linkType->style : 0; }

void MapLinkItem::drawLine(cairo_t* cr, Point from, Point to) {
  double w = getThickness();
  uint32_t style = getStyle();
  cairo_set_line_width(cr, w);
  if (style == 1) {
    double dash = 4 * w;
    // A single entry makes cairo use the same length for dash and gap, so a line of width 2 gets 8
    // on and 8 off.
    cairo_set_dash(cr, &dash, 1, 0);
  } else if (style == 2) {
    // Dots: a near-zero dash shows only through a round cap (a butt cap, cairo's default,
    // draws nothing), whatever cap the context came with; the callers restore the state.
    double dashes[2] = {0.01, 2 * w};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  } else {
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  cairo_new_path(cr);
  if (style == 3) {
    // The path belongs to this method; appending copies it into the context, so it can be freed
    // before the fill.
    cairo_path_t* bolt = boltPath(from, to, (int32_t)w);
    cairo_append_path(cr, bolt);
    cairo_path_destroy(bolt);
    cairo_fill(cr);
  } else {
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
    cairo_stroke(cr);
  }
  cairo_set_dash(cr, nullptr, 0, 0);
}

// Follows the form that drawLine paints, so that a zig-zag link is hit along its zig-zag and the
// others along a straight band.
cairo_path_t* MapLinkItem::bodyPath(Point from, Point to, double width) {
  return getStyle() == 3 ? boltPath(from, to, (int32_t)width) : barPath(from, to, width);
}

void MapLinkItem::prepare() {
  if (!drawer) return;
  // An end that is not found is looked up again at each prepare, until its element item exists.
  if (!fromEnd) {
    fromEnd = drawer->findElementItem(element->linkFrom);
    fromPoint = Point();
  }
  if (!toEnd) {
    toEnd = drawer->findElementItem(element->linkTo);
    toPoint = Point();
  }
  if (fromEnd && toEnd) {
    // The ends get their position in their own buildShapePath, so elements have to be prepared
    // before their links; otherwise the link is laid out from old points until its next prepare.
    if (fromPoint != fromEnd->position || toPoint != toEnd->position || !shapePath) {
      fromPoint = fromEnd->position;
      toPoint = toEnd->position;
      dropPaths();
    }
  }
  MapItem::prepare();
}

cairo_path_t* MapLinkItem::buildShapePath(Rect& outBounds) {
  // dropPaths does not free body, which belongs to this class alone, so the old one goes here. The
  // label box must go too, because updateLabel can lead here with an empty label.
  destroyPath(body);
  destroyPath(labelBoxPath);
  labelBoxBounds = Rect();
  if (!fromEnd || !toEnd) {
    outBounds = Rect();
    return nullptr;
  }
  Point mid = middle();
  // All paths of a link are built relative to its middle. The band is 6 wider than the line, so a
  // line of width 4 can be hit 3 pixels beside its edge.
  body = bodyPath(fromPoint - mid, toPoint - mid, getThickness() + 6);
  cairo_t* cr = mapScratchContext();
  if (!label.empty()) {
    Size s = getSize();
    int32_t hw = s.width / 2, hh = s.height / 2;
    cairo_new_path(cr);
    // The arc centres are the corners of the label's box, so the rounded frame stands 2 pixels
    // outside it on each side.
    cairo_arc(cr, -hw, -hh, 2, M_PI, 3 * M_PI / 2);
    cairo_arc(cr, hw, -hh, 2, 3 * M_PI / 2, 2 * M_PI);
    cairo_arc(cr, hw, hh, 2, 0, M_PI / 2);
    cairo_arc(cr, -hw, hh, 2, M_PI / 2, M_PI);
    cairo_close_path(cr);
    labelBoxPath = cairo_copy_path(cr);
    labelBoxBounds = rectMoved(pathFillExtents(labelBoxPath), mid);
  }
  // Band and label box become one path, so that contains finds the link by either. boltPath and
  // pathFillExtents have used the context in between, hence the fresh start.
  cairo_new_path(cr);
  if (body) cairo_append_path(cr, body);
  if (labelBoxPath) cairo_append_path(cr, labelBoxPath);
  cairo_path_t* shape = cairo_copy_path(cr);
  cairo_new_path(cr);
  outBounds = rectMoved(pathFillExtents(shape), mid);
  return shape;
}

void MapLinkItem::paint(cairo_t* cr, Point scroll, bool selected) {
  uint32_t colour = getLineColor();
  if (selected) colour = lightenColor(colour);
  cairo_save(cr);
  setSourceColor(cr, colour);
  // The line is drawn from the end points and not from shapePath, which is wider and serves hit
  // tests and bounds. The label box comes afterwards and so covers the line.
  drawLine(cr, fromPoint - scroll, toPoint - scroll);
  cairo_restore(cr);
  if (labelBoxPath && !label.empty()) paintBody(cr, labelBoxPath, middle() - scroll, selected);
}

void MapLinkItem::paintShadow(cairo_t* cr, Point scroll) {
  if (!drawer) return;
  // The scroll is already subtracted here. The line's shadow is shifted by 2 and the label's below
  // by 4, so the label seems to stand higher than the line.
  Point shift = drawer->toScreen(Point(2, 2)) - scroll;
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  drawLine(cr, fromPoint + shift, toPoint + shift);
  if (labelBoxPath) {
    Point at = middle() - scroll + drawer->toScreen(Point(4, 4));
    // The origin moves only after the line has been drawn, as drawLine takes view coordinates; the
    // final cairo_restore undoes it.
    cairo_translate(cr, at.x, at.y);
    cairo_new_path(cr);
    cairo_append_path(cr, labelBoxPath);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

bool MapLinkItem::contains(Point p) {
  if (!shapePath) return false;
  // The link's paths are relative to its middle, so the point is converted first.
  Point q = p - middle();
  cairo_t* cr = mapScratchContext();
  cairo_new_path(cr);
  cairo_append_path(cr, shapePath);
  bool inside = cairo_in_fill(cr, q.x, q.y);
  cairo_new_path(cr);
  return inside;
}

// ---- MapDependencyItem ---------------------------------------------------------------------

static NetworkMapElement* newDependencyElement() {
  NetworkMapElement* e = new NetworkMapElement;
  e->type = MAP_ELEMENT_DEPENDENCY;
  e->label = string();
  e->itemImage = 0xFFFFFFFFu;
  e->itemImageScale = 100;
  e->linkFrom = 0xFFFFFFFFu;
  e->linkTo = 0xFFFFFFFFu;
  e->linkID = 0xFFFFFFFFu;
  e->linkUseWidth = false;
  e->linkWidth = 1;
  return e;
}

MapDependencyItem::MapDependencyItem(NetMapDrawer* drawer)
    : MapItem(drawer, newDependencyElement()), linePath(nullptr), arrowPath(nullptr) {}

MapDependencyItem::~MapDependencyItem() { dropOwnPaths(); }

// These two are kept apart from shapePath because each is used differently: the line is stroked,
// the arrow head is filled, and shapePath is the wider band for hit tests.
void MapDependencyItem::dropOwnPaths() {
  destroyPath(linePath);
  destroyPath(arrowPath);
}

void MapDependencyItem::unlink() {
  parentEnd = nullptr;
  childEnd = nullptr;
  childHop = nullptr;
  parentHop = nullptr;
  detach();
}

uint32_t MapDependencyItem::getColor() {
  Config* c = drawer ? drawer->getConfig() : nullptr;
  return c ? c->mapDepColor : 0;
}

double MapDependencyItem::getThickness() {
  Config* c = drawer ? drawer->getConfig() : nullptr;
  return zoomValueD(c ? c->mapDepThickness : 1);
}

uint32_t MapDependencyItem::getStyle() {
  Config* c = drawer ? drawer->getConfig() : nullptr;
  return c ? c->mapDepStyle : 0;
}

void MapDependencyItem::prepare() {
  if (!drawer || !parentEnd || !childEnd) return;
  // In the curved style the line bends toward these neighbours, so a move of one changes the path
  // although both ends stand still. The remembered points are set by buildShapePath.
  bool hopMoved = (childHop && childHop->position != childHopPoint) || (parentHop && parentHop->position != parentHopPoint);
  if (parentPoint != parentEnd->position || childPoint != childEnd->position || hopMoved) {
    parentPoint = parentEnd->position;
    childPoint = childEnd->position;
    dropPaths();
  }
  MapItem::prepare();
}

cairo_path_t* MapDependencyItem::buildShapePath(Rect& outBounds) {
  dropOwnPaths();
  outBounds = Rect();
  // Cleared first, so that in the straight style prepare has no neighbours to watch.
  childHop = nullptr;
  parentHop = nullptr;
  if (!drawer || !parentEnd || !childEnd) return nullptr;
  double thickness = getThickness();
  uint32_t style = getStyle();
  Point p = parentPoint, c = childPoint;
  // The line stops 60 map units short of the centre of each end, so that the arrow head is not
  // drawn over the middle of the child.
  int32_t d = drawer->zoomValue(60);
  cairo_t* cr = mapScratchContext();
  // The saved state holds the line width but not the current path, so each branch below also
  // clears the path itself.
  cairo_save(cr);
  cairo_set_line_width(cr, thickness);
  cairo_new_path(cr);
  cairo_path_t* hit = nullptr;
  Point arrowFrom, n;
  if (style == 0) {
    // l lies near the parent and n near the child: for p = (0, 0), c = (200, 0) and d = 60 they
    // are (60, 0) and (140, 0).
    Point l = pointBeforeEnd(c, p, d);
    n = pointBeforeEnd(p, c, d);
    cairo_move_to(cr, n.x, n.y);
    cairo_line_to(cr, l.x, l.y);
    // Measured while the path is still in the context and the line width is set; barPath below
    // resets the context.
    outBounds = pathStrokeExtents(cr);
    linePath = cairo_copy_path(cr);
    cairo_new_path(cr);
    hit = barPath(l, n, thickness + 2);
    arrowFrom = p;
  } else if (style == 1) {
    childHop = findFirstHop(childEnd, parentEnd);
    parentHop = findFirstHop(parentEnd, childEnd);
    if (childHop) childHopPoint = childHop->position;
    if (parentHop) parentHopPoint = parentHop->position;
    // The two neighbours are the control points of the curve, so it leaves each end in the
    // direction of the real link there. When the ends are linked directly, or no route exists, the
    // control points are the opposite ends and the curve becomes straight.
    Point s = childHop ? childHopPoint : parentEnd->position;
    Point q = parentHop ? parentHopPoint : childEnd->position;
    Point m = pointBeforeEnd(q, p, d);
    n = pointBeforeEnd(s, c, d);
    cairo_move_to(cr, n.x, n.y);
    cairo_curve_to(cr, s.x, s.y, q.x, q.y, m.x, m.y);
    outBounds = pathStrokeExtents(cr);
    linePath = cairo_copy_path(cr);
    cairo_new_path(cr);
    // The distance of each edge of the hit band from the curve, in whole pixels: thickness 1 gives
    // 3, so a band 6 wide.
    double f = (int32_t)(thickness + 2);
    auto unit = [f](double x, double y, double& ox, double& oy) {
      // Keeps the length above 0 when both points are the same.
      if (y == 0) y = 1;
      double length = std::sqrt(x * x + y * y);
      ox = f * x / length;
      oy = f * y / length;
    };
    double ax, ay, bx, by;
    unit((double)s.x - n.x, (double)s.y - n.y, ax, ay);
    unit((double)m.x - q.x, (double)m.y - q.y, bx, by);
    // (ay, -ax) is perpendicular to the direction at the child's end and (by, -bx) to that at the
    // parent's. The outline follows the curve on one side and returns on the other with the
    // control points in reverse order; a direction of (0, 3) shifts the sides by (3, 0) and (-3,
    // 0).
    cairo_move_to(cr, n.x + ay, n.y - ax);
    cairo_curve_to(cr, s.x + ay, s.y - ax, q.x + by, q.y - bx, m.x + by, m.y - bx);
    cairo_line_to(cr, m.x - by, m.y + bx);
    cairo_curve_to(cr, q.x - by, q.y + bx, s.x - ay, s.y + ax, n.x - ay, n.y + ax);
    cairo_close_path(cr);
    hit = cairo_copy_path(cr);
    cairo_new_path(cr);
    // At n the curve runs along the line to s, so an arrow from s to n continues it without a
    // bend.
    arrowFrom = s;
  } else {
    // An unknown style draws nothing and cannot be hit; the save above still has to be matched
    // before leaving.
    cairo_restore(cr);
    return nullptr;
  }
  cairo_restore(cr);
  // The head is four times the line's thickness, so 2 gives a size of 8, and it points at the
  // child.
  arrowPath = arrowHeadPath(arrowFrom, n, (int32_t)(thickness * 4));
  // These paths are already in content coordinates, so unlike those of elements and links their
  // extents need no shift.
  outBounds = rectUnion(outBounds, pathFillExtents(arrowPath));
  return hit;
}

void MapDependencyItem::paintPaths(cairo_t* cr, Point offset) {
  cairo_save(cr);
  cairo_translate(cr, -offset.x, -offset.y);
  cairo_set_line_width(cr, getThickness());
  if (linePath) {
    cairo_new_path(cr);
    cairo_append_path(cr, linePath);
    cairo_stroke(cr);
  }
  if (arrowPath) {
    cairo_new_path(cr);
    cairo_append_path(cr, arrowPath);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void MapDependencyItem::paint(cairo_t* cr, Point scroll, bool selected) {
  uint32_t colour = getColor();
  if (selected) colour = lightenColor(colour);
  cairo_save(cr);
  setSourceColor(cr, colour);
  paintPaths(cr, scroll);
  cairo_restore(cr);
}

void MapDependencyItem::paintShadow(cairo_t* cr, Point scroll) {
  if (!drawer) return;
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  // paintPaths subtracts its offset, so taking the shift away from the scroll moves the shadow
  // right and down.
  paintPaths(cr, scroll - drawer->toScreen(Point(2, 2)));
  cairo_restore(cr);
}

bool MapDependencyItem::contains(Point p) {
  if (!shapePath) return false;
  cairo_t* cr = mapScratchContext();
  cairo_new_path(cr);
  cairo_append_path(cr, shapePath);
  // The head reaches beyond the band, so it is added for the test. The point is used as it is,
  // because both paths are in content coordinates.
  if (arrowPath) cairo_append_path(cr, arrowPath);
  bool inside = cairo_in_fill(cr, p.x, p.y);
  cairo_new_path(cr);
  return inside;
}

// ---- path search ---------------------------------------------------------------------------

MapElementItem* findFirstHop(MapElementItem* from, MapElementItem* to) {
  if (!from || !to || from == to) return nullptr;
  // Breadth first: each element is marked once and stays marked until the search ends, so
  // a map of meshes costs its links once, found or not. Every element reached carries the
  // first hop it was reached through.
  vector<MapElementItem*> queue, hops;
  // The marks live in the items themselves, so each must be false when a search begins.
  from->visited = true;
  queue.push_back(from);
  hops.push_back(nullptr);
  MapElementItem* result = nullptr;
  // queue grows while it is read, so the loop goes by index and asks for the size each time. hops
  // runs parallel to it: hops[i] belongs to queue[i].
  for (uint32_t head = 0; head < queue.size() && !result; ++head) {
    MapElementItem* at = queue[head];
    for (const Ptr<MapLinkItem>& l : at->links) {
      // A link can be crossed from either side; one whose far end was not found is skipped.
      MapElementItem* other = l->fromEnd.get() == at ? l->toEnd.get() : l->fromEnd.get();
      if (!other || other->visited) continue;
      // Neighbours of the start are first hops themselves, later elements inherit one. With links
      // A-B, A-D and B-C, a search from A to C queues B and D, meets C from B and answers B.
      MapElementItem* hop = head == 0 ? other : hops[head];
      if (other == to) {
        result = hop;
        break;
      }
      other->visited = true;
      queue.push_back(other);
      hops.push_back(hop);
    }
  }
  // The queue holds exactly the elements that were marked, so this also clears up after an early
  // end. A mark left behind would hide its element from the next search.
  for (MapElementItem* e : queue) e->visited = false;
  return result;
}
