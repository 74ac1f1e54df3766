// A session whose mirrors hold a small network map, and a drawer over it with its hooks
// counted: the fixture of the map drawer and overview tests (wine).
#pragma once
#include "client/draw/core/dirty_rects.h"
#include "client/draw/font_manager.h"
#include "client/draw/session_ui_services.h"
#include "client/map/core/map_geometry.h"
#include "client/map/netmap_drawer.h"
#include "model/types/config.h"
#include "model/types/device.h"
#include "model/types/netmap.h"
#include "tests/client/drawing_test_util.h"
#include "tests/client/session_fixture.h"
#include <gtest/gtest.h>

using namespace clienttest;

namespace {

// Builds a session in memory with a small network map and paints that map onto an image surface,
// so that tests can compare single pixels. SetUp logs the session in and delivers a configuration
// with known colours. After that loadMap creates the drawer and feeds it the object lists, and
// paint reads back what it drew. The drawer records its notifications instead of acting on them,
// and tests look at those records between paints.
const uint32_t MAP = 5;
// Stored as 0x00BBGGRR, so RED is 0x0000FF here but 0xFF0000 among painted pixels; convert with
// rgb() before comparing.
const uint32_t RED = 0x0000FF, GREEN = 0x00FF00, BLUE = 0xFF0000, GREY = 0xC0C0C0;

// Turns a model object into the message a list page carries. The id and name are set here from the
// object itself, after putFields has written its fields.
nv::message recordOf(BaseObject& o) {
  nv::message r;
  o.putFields(r, MASK_APPLY);
  r.setU32(nv::STD_ID, (uint32_t)o.id);
  r.setString(nv::STD_NAME, o.name);
  return r;
}

// The element is put on MAP; a caller wanting another map changes mapID afterwards. An itemId of
// 0xFFFFFFFF stands for no object, as with the static element and the link in loadMap.
Ptr<NetworkMapElement> element(uint32_t id, uint32_t type, uint32_t itemType, uint32_t itemId, uint32_t x, uint32_t y) {
  Ptr<NetworkMapElement> e(new NetworkMapElement);
  e->id = (int32_t)id;
  e->mapID = MAP;
  e->type = type;
  e->itemType = itemType;
  e->itemID = itemId;
  e->itemX = x;
  e->itemY = y;
  return e;
}

// The map and element id lists run in parallel: elementIds {100} gives netMapIDs {5} and
// netMapElementIDs {100}, so both must grow together.
nv::message device(uint32_t id, const char* name, uint32_t status, std::vector<uint32_t> elementIds,
                   std::vector<uint32_t> parents = {}) {
  Ptr<ClientDevice> d(new ClientDevice);
  d->id = (int32_t)id;
  d->name = string(name);
  d->status = status;
  for (uint32_t e : elementIds) {
    d->netMapIDs.push_back(MAP);
    d->netMapElementIDs.push_back(e);
  }
  for (uint32_t p : parents) d->parentIDs.push_back(p);
  return recordOf(*d);
}

// The drawer with its hooks counted, and the parts it asks to repaint kept (all of it, or
// the rectangles).
class CountingDrawer : public NetMapDrawer {
public:
  CountingDrawer(Session* s, uint32_t id) : NetMapDrawer(s, id) {}
  // Does not call the base method; the request is only recorded. An empty rectangle means the
  // whole view and sets the flag, since adding it to the region would lose that meaning.
  void invalidate(const Rect& r) override {
    ++invalidations;
    if (r.isEmpty())
      invalidatedAll = true;
    else
      asked.add(r);
  }
  // Leaves the counters alone, so a test that counts across a paint must compare with the value it
  // noted before.
  void forgetAsked() {
    asked.clear();
    invalidatedAll = false;
  }
  DirtyRects asked;
  bool invalidatedAll = false;
  void onLoaded() override { ++loaded; }
  void onSelectionChanged() override { ++selections; }
  void onViewChanged(Size, Size) override { ++viewChanges; }
  void onExtentChanged() override { ++extentChanges; }
  bool isDragging() override { return dragging; }
  int invalidations = 0, loaded = 0, selections = 0, viewChanges = 0, extentChanges = 0;
  bool dragging = false;
};

class MapDrawer : public SessionTest {
public:
  Ptr<CountingDrawer> drawer;

  void SetUp() override {
    std::vector<nv::message> entries = loginEntries();
    for (auto e : {rootEntry(13, "Probe"), rootEntry(16, "Network"), rootEntry(34, "Link Type"), rootEntry(31, "Link"),
                   rootEntry(11, "Discover Info"), rootEntry(10, "Network Map"), rootEntry(74, "Network Map Element"),
                   rootEntry(5, "File")})
      entries.push_back(e);
    // The root list goes in before the configuration page, and the status is checked once both
    // have been delivered.
    toRoot(entries);
    Ptr<Config> c(new Config);
    Config& config = *c;
    config.id = 1;
    config.mapBackgroundColor = GREY;
    config.mapUpColor = RED;
    config.mapLinkColor = BLUE;
    config.mapLinkFullColor = RED;
    config.mapDepColor = 0;
    config.mapDepThickness = 2;
    config.mapDepStyle = 0;
    config.mapAntialiasedGeometry = true;
    config.mapGradients = false;
    connection->deliver(page(last(103, nv::CMD_GETALL), {recordOf(config)}));
    ASSERT_EQ(2u, session->getStatus());
    // Wine maps drive Z: to the Unix root, so this font must be installed on the machine running
    // the tests.
    installSessionUi(session)->setFontManager(
        new FontManager(vector<string>{string("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf")}));
  }
  void TearDown() override {
    // A test that never called loadMap has no drawer. Otherwise it is cleared and released while
    // the session and its font manager still exist.
    if (drawer) drawer->clear();
    drawer = nullptr;
    if (session->getUi()) session->getUi()->setFontManager(nullptr);
  }

  // A map with: device 1 "gw" (up) at (100, 100) as element 100, a static element 101 at
  // (300, 100) in green, a link 102 between them, device 2 (child of 1) at (100, 300) as
  // element 103.
  void loadMap(std::vector<nv::message> extraDevices = {}, std::vector<nv::message> extraElements = {},
               std::vector<nv::message> linkTypes = {}, std::vector<nv::message> linkObjects = {}) {
    // Created before any list arrives, which is why it must still report loading on the next line.
    drawer = new CountingDrawer(session, MAP);
    EXPECT_TRUE(drawer->loading);
    Ptr<NetworkMap> m(new NetworkMap);
    NetworkMap& map = *m;
    map.id = MAP;
    map.name = string("lan");
    std::vector<nv::message> devices = {device(1, "gw", 1, {100}),
                                        device(2, "pc", 1, {103}, {1})};
    for (auto& d : extraDevices) devices.push_back(d);
    // These lists are delivered empty, so they count as answered rather than outstanding.
    for (uint32_t type : {5u, 13u, 14u, 16u, 11u}) loadList(type, {});
    loadList(34, linkTypes);
    loadList(31, linkObjects);
    loadList(15, devices);
    loadList(10, {recordOf(map)});
    timers.tick(0);
    Ptr<NetworkMapElement> gw = element(100, 0, 0, 1, 100, 100), st = element(101, 0, 3, 0xFFFFFFFFu, 300, 100);
    gw->label = string("gw");
    st->itemUseUpColor = true;
    st->itemUpColor = GREEN;
    Ptr<NetworkMapElement> link = element(102, 1, 0, 0xFFFFFFFFu, 0, 0);
    // The ends are element ids, not device ids. With the default arguments list 31 is empty, so
    // link id 9 matches no object.
    link->linkFrom = 100;
    link->linkTo = 101;
    link->linkID = 9;
    Ptr<NetworkMapElement> pc = element(103, 0, 0, 2, 100, 300);
    // Refers to device 1 but lies on map 6, so it is in the element mirror without belonging to
    // the drawer's map.
    Ptr<NetworkMapElement> other = element(200, 0, 0, 1, 50, 50);
    other->mapID = MAP + 1;
    std::vector<nv::message> elements = {recordOf(*gw), recordOf(*st), recordOf(*link), recordOf(*pc), recordOf(*other)};
    for (auto& e : extraElements) elements.push_back(e);
    // Elements come last, after the devices and the map they refer to. A failed assertion here
    // leaves only loadMap; the calling test goes on.
    ASSERT_TRUE(loadList(74, elements));
    timers.tick(0);
  }
  AMirror* elementMirror() { return session->getTypeMirror(74); }

  // Paints at the size; answers the pixels (0x00RRGGBB as cairo keeps them).
  std::vector<uint32_t> paint(Size size, Ptr<ISurface>* keep = nullptr) { return paintOf(drawer, size, keep); }
  // The same for another drawer; the parts it asked to repaint are forgotten.
  static std::vector<uint32_t> paintOf(CountingDrawer* d, Size size, Ptr<ISurface>* keep = nullptr) {
    Ptr<ISurface> surface(newBlankSurface(size));
    cairo_t* cr = createCairoContext(surface->getSurface());
    d->viewSize = size;
    d->redraw(cr, size);
    cairo_destroy(cr);
    // Done after the redraw, so whatever the drawer holds afterwards was asked for since this
    // paint.
    d->forgetAsked();
    // Without keep the surface is released on return; only the copied pixels remain.
    if (keep) *keep = surface;
    return pixelsOf(surface, size);
  }
  // The pixels of a surface of the size.
  static std::vector<uint32_t> pixelsOf(ISurface* surface, Size size) {
    // Cairo requires a flush before its pixel memory is read directly.
    cairo_surface_flush(surface->getSurface());
    std::vector<uint32_t> pixels((size_t)size.width * size.height);
    unsigned char* data = cairo_image_surface_get_data(surface->getSurface());
    // Rows are stepped by the stride in bytes, which may exceed four times the width. The result
    // is packed: at width 400 the pixel (100, 100) is at index 40100. The mask drops the top byte.
    int stride = cairo_image_surface_get_stride(surface->getSurface());
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) pixels[(size_t)y * size.width + x] = ((uint32_t*)(data + y * stride))[x] & 0xFFFFFF;
    return pixels;
  }
};

// 0x00BBGGRR to cairo's 0x00RRGGBB.
inline uint32_t rgb(uint32_t bgr) { return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF); }
// Compares each of the three channels by itself, so both colours must have the same byte order.
// With the default tolerance 0x0000FF matches 0x0000FC but not 0x0000FB.
inline bool similar(uint32_t a, uint32_t b, int tolerance = 3) {
  for (int s = 0; s < 24; s += 8)
    if (abs((int)((a >> s) & 0xFF) - (int)((b >> s) & 0xFF)) > tolerance) return false;
  return true;
}

}  // namespace
