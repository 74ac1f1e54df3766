// The network map drawer over a session whose mirrors the test loads with model objects:
// loading, painting into an image surface (pixels checked, a PNG kept for a look), hit
// tests and selection, dependencies from the devices' parents (pending parents included),
// the drag guard, status-only map changes, zoom about a point, the extent measured from the
// mirrored elements before the load (with the pictures at hand, reading no file), what one
// item's change repaints, the link lists that follow a link's ends, and curved dependencies
// that follow the elements they bend through.
#include "tests/client/map/netmap_fixture.h"
#include "client/session/file_operator.h"
#include "client/session/session.h"
#include "common/mirror.h"
#include "model/marks.h"
#include "tests/client/fake_file_store.h"
#include <functional>
#include <set>

TEST_F(MapDrawer, LoadsTheElementsOfItsMapOnly) {
  loadMap();
  EXPECT_FALSE(drawer->loading);
  EXPECT_EQ(1, drawer->loaded);
  EXPECT_EQ(3u, drawer->elements.size());
  EXPECT_EQ(1u, drawer->links.size());
  EXPECT_EQ(nullptr, drawer->findElementItem(200));
  // The link is in both ends' link lists; the child device depends on the gateway.
  EXPECT_EQ(1u, drawer->findElementItem(100)->links.size());
  EXPECT_EQ(1u, drawer->findElementItem(101)->links.size());
  ASSERT_EQ(1u, drawer->dependencies.size());
  EXPECT_EQ(drawer->findElementItem(100), drawer->dependencies[0]->parentEnd.get());
  EXPECT_EQ(drawer->findElementItem(103), drawer->dependencies[0]->childEnd.get());
}

TEST_F(MapDrawer, AwaitsTheRootListBeforeTheOtherLists) {
  loadMap();
  MirrorRefresher* refresher = drawer->getRefresher();
  ASSERT_TRUE(refresher);
  AMirror* root = dynamic_cast<AMirror*>(session->getRootList());
  ASSERT_TRUE(root);
  EXPECT_EQ(root, refresher->finishedMirror(0)) << "the root list first";
  EXPECT_EQ(session->mirrorOf<Config>(), refresher->finishedMirror(1)) << "then the configuration";
  EXPECT_EQ(session->getTypeMirror(5), refresher->finishedMirror(9)) << "the files before the maps";
  EXPECT_EQ(session->getTypeMirror(10), refresher->finishedMirror(10)) << "the maps last before the elements";
  EXPECT_EQ(session->getTypeMirror(74), refresher->finishedMirror(11));
}

TEST_F(MapDrawer, PaintsLoadingUntilTheMapIsThere) {
  drawer = new CountingDrawer(session, MAP);
  std::vector<uint32_t> px = paint(Size(200, 100));
  // White while the map is unknown, with some dark text.
  EXPECT_EQ(0xFFFFFFu, px[5]);
  int dark = 0;
  for (uint32_t p : px)
    if (similar(p, 0, 60)) ++dark;
  EXPECT_GT(dark, 20);
}

TEST_F(MapDrawer, PaintsBackgroundLinksAndElements) {
  loadMap();
  Ptr<ISurface> surface;
  std::vector<uint32_t> px = paint(Size(400, 400), &surface);
  auto at = [&](int x, int y) { return px[(size_t)y * 400 + x]; };
  EXPECT_EQ(rgb(GREY), at(5, 5));
  // Up device: its colour blended half way to white (left of its label).
  EXPECT_TRUE(similar(rgb(blendColors(RED, 0xFFFFFF, 50)), at(89, 100))) << std::hex << at(89, 100);
  EXPECT_TRUE(similar(rgb(blendColors(GREEN, 0xFFFFFF, 50)), at(300, 100))) << std::hex << at(300, 100);
  // The link: blue (usage 0), 4 wide, half way between.
  EXPECT_TRUE(similar(rgb(BLUE), at(200, 100))) << std::hex << at(200, 100);
  EXPECT_TRUE(similar(rgb(GREY), at(200, 106)));
  // Links mode shows no dependency arrows between gw and pc (at x 100, y 200).
  EXPECT_TRUE(similar(rgb(GREY), at(100, 200)));
  // The label "gw" leaves dark pixels inside the gateway's box.
  const Rect& b = drawer->findElementItem(100)->getBounds();
  int dark = 0;
  for (int y = b.top; y < b.bottom; ++y)
    for (int x = b.left; x < b.right; ++x)
      if (similar(at(x, y), 0, 80)) ++dark;
  EXPECT_GT(dark, 5);
  drawtest::removeFile("netmap.png");
  EXPECT_TRUE(surface->saveToFile(drawtest::winPath("netmap.png"), PIXBUF_PNG));

  // Dependency mode: the arrow between gw and pc, no link, the static element hidden.
  drawer->setMode(1);
  px = paint(Size(400, 400));
  EXPECT_TRUE(similar(rgb(GREY), at(200, 100)));
  EXPECT_TRUE(similar(rgb(GREY), at(300, 100)));
  EXPECT_TRUE(similar(0, at(100, 200), 60)) << std::hex << at(100, 200);
  drawer->setMode(0);
}

TEST_F(MapDrawer, HitTestAndSelection) {
  loadMap();
  paint(Size(400, 400));
  MapItem* gw = drawer->findElementItem(100);
  EXPECT_EQ(gw, drawer->hitTest(Point(100, 100)));
  EXPECT_EQ(drawer->findLinkItem(102), drawer->hitTest(Point(200, 101)));
  EXPECT_EQ(nullptr, drawer->hitTest(Point(200, 250)));
  drawer->selectAt(Point(100, 100), false, false);
  ASSERT_EQ(1u, drawer->selection.size());
  EXPECT_TRUE(drawer->isSelected(gw));
  EXPECT_TRUE(drawer->dragMode);
  // Raised to the top of the z-order.
  EXPECT_EQ(gw, drawer->elements.back().get());
  // Ctrl adds; a ctrl release on a just-added item keeps it.
  drawer->selectAt(Point(300, 100), true, false);
  drawer->selectAt(Point(300, 100), true, true);
  EXPECT_EQ(2u, drawer->selection.size());
  // Ctrl release on an item selected before removes it.
  drawer->selectAt(Point(300, 100), true, true);
  EXPECT_EQ(1u, drawer->selection.size());
  // Selected: blended toward the selection colour.
  std::vector<uint32_t> px = paint(Size(400, 400));
  EXPECT_TRUE(similar(rgb(blendColors(RED, 0xC04040, 50)), px[100 * 400 + 89])) << std::hex << px[100 * 400 + 89];
  // A click on nothing clears the selection.
  drawer->selectAt(Point(200, 300), false, false);
  EXPECT_TRUE(drawer->selection.empty());
  EXPECT_FALSE(drawer->dragMode);
}

TEST_F(MapDrawer, PendingParentsGetTheirDependencyLater) {
  // Device 3 depends on device 4, whose element arrives later.
  loadMap({device(3, "leaf", 1, {104}, {4}),
           device(4, "core", 1, {105})},
          {recordOf(*element(104, 0, 0, 3, 200, 300))});
  MapElementItem* leaf = drawer->findElementItem(104);
  ASSERT_TRUE(leaf);
  EXPECT_EQ(1u, leaf->pendingCount);
  EXPECT_EQ(1u, drawer->pending.size());
  EXPECT_EQ(1u, drawer->dependencies.size());
  connection->deliver(notification(elementMirror()->handlerId(), {recordOf(*element(105, 0, 0, 4, 300, 300))}));
  EXPECT_EQ(2u, drawer->dependencies.size());
  EXPECT_EQ(0u, leaf->pendingCount);
  EXPECT_TRUE(drawer->pending.empty());
  // Removing the parent element makes the child pending again.
  drawer->removeItem(105);
  EXPECT_EQ(1u, drawer->dependencies.size());
  EXPECT_EQ(1u, drawer->pending.size());
}

TEST_F(MapDrawer, AHeldPlaceNeverReachesTheMirror) {
  loadMap();
  paint(Size(400, 400));
  MapElementItem* gw = drawer->findElementItem(100);
  // An editor shows a place the server has not accepted: the mirror's element keeps the
  // server's, and once no drag holds the item the server's change is what it shows.
  gw->held = true;
  gw->heldAt = Point(150, 120);
  drawer->moveElementItem(gw);
  connection->deliver(notification(elementMirror()->handlerId(), {recordOf(*element(100, 0, 0, 1, 10, 10))}));
  NetworkMapElement* e = static_cast<NetworkMapElement*>(elementMirror()->find(100));
  EXPECT_EQ(10u, e->itemX);
  EXPECT_EQ(10u, e->itemY);
  EXPECT_FALSE(gw->held);
  gw->prepare();
  EXPECT_EQ(Point(drawer->zoomValue(10), drawer->zoomValue(10)), gw->position);
}

TEST_F(MapDrawer, StatusCountersAloneRepaintNothing) {
  loadMap();
  Ptr<NetworkMap> m(new NetworkMap);
  NetworkMap& map = *m;
  map.id = MAP;
  map.name = string("lan");
  map.devicesUp = 3;
  AMirror* maps = session->getTypeMirror(10);
  int before = drawer->invalidations;
  connection->deliver(notification(maps->handlerId(), {recordOf(map)}));
  EXPECT_EQ(before, drawer->invalidations);
  // Another change refreshes and repaints.
  map.useBackgroundColor = true;
  map.backgroundColor = GREEN;
  connection->deliver(notification(maps->handlerId(), {recordOf(map)}));
  EXPECT_LT(before, drawer->invalidations);
  std::vector<uint32_t> px = paint(Size(50, 50));
  EXPECT_EQ(rgb(GREEN), px[0]);
}

TEST_F(MapDrawer, ZoomAboutAPoint) {
  loadMap();
  paint(Size(400, 400));
  drawer->setZoom(200, Point(100, 100));
  EXPECT_EQ(200, drawer->zoom);
  EXPECT_EQ(Point(100, 100), drawer->scrollOrigin);
  paint(Size(400, 400));
  // The gateway at map (100, 100) is now at content (200, 200), view (100, 100).
  EXPECT_EQ(Point(200, 200), drawer->findElementItem(100)->position);
  EXPECT_EQ(drawer->findElementItem(100), drawer->hitTest(Point(200, 200)));
  drawer->setZoom(0, Point(10, 10));
  EXPECT_EQ(1, drawer->zoom);
  EXPECT_GE(drawer->scrollOrigin.x, 0);
  EXPECT_GE(drawer->scrollOrigin.y, 0);
}

TEST_F(MapDrawer, ChangedElementWithoutItemIsLogged) {
  loadMap();
  int before = drawer->invalidations;
  drawer->removeItem(101);
  Ptr<NetworkMapElement> st = element(101, 0, 3, 0xFFFFFFFFu, 300, 100);
  drawer->onElementEvent(ENUM_CHANGED, st.get());
  EXPECT_EQ(before, drawer->invalidations);
  EXPECT_EQ(2u, drawer->elements.size());
  // The link lost its end: it is neither drawn nor hit.
  paint(Size(400, 400));
  EXPECT_EQ(nullptr, drawer->hitTest(Point(200, 101)));
}

TEST_F(MapDrawer, EmptyLabelGivesTheSmallestRoundedRectangle) {
  loadMap();
  paint(Size(400, 400));
  // Half size (5 + 7, 5 + 5) around (100, 300), grown by a pixel for the bounds.
  EXPECT_EQ(Rect(100 - 13, 300 - 11, 100 + 13, 300 + 11), drawer->findElementItem(103)->getBounds());
}

TEST_F(MapDrawer, DependencyModeHidesOtherKinds) {
  loadMap();
  paint(Size(400, 400));
  drawer->setMode(1);
  paint(Size(400, 400));
  EXPECT_EQ(nullptr, drawer->hitTest(Point(300, 100)));
  EXPECT_EQ(drawer->findElementItem(100), drawer->hitTest(Point(100, 100)));
  // The arrow between gw and pc is hit between them; links are not.
  EXPECT_EQ(drawer->dependencies[0].get(), drawer->hitTest(Point(100, 200)));
  EXPECT_EQ(nullptr, drawer->hitTest(Point(200, 101)));
}

TEST_F(MapDrawer, LinkColourFollowsItsUsage) {
  loadMap();
  MapLinkItem* link = drawer->findLinkItem(102);
  ASSERT_TRUE(link);
  NetworkMapElement* e = link->getElement();
  struct Case {
    uint32_t usage, colour;
  } cases[] = {{0, BLUE}, {100, RED}, {50, blendColors(BLUE, RED, 50)}};
  for (const Case& c : cases) {
    e->linkUsage = c.usage;
    EXPECT_EQ(c.colour, link->getLineColor()) << c.usage;
  }
  // No Link Type: 4 wide at zoom 100, solid; an own width wins.
  EXPECT_DOUBLE_EQ(4, link->getThickness());
  EXPECT_EQ(0u, link->getStyle());
  e->linkUseWidth = true;
  e->linkWidth = 3;
  EXPECT_DOUBLE_EQ(3, link->getThickness());
}

TEST_F(MapDrawer, FirstHopFollowsTheLinks) {
  loadMap();
  paint(Size(400, 400));
  MapElementItem* gw = drawer->findElementItem(100);
  MapElementItem* st = drawer->findElementItem(101);
  MapElementItem* pc = drawer->findElementItem(103);
  EXPECT_EQ(st, findFirstHop(gw, st));
  EXPECT_EQ(gw, findFirstHop(st, gw));
  EXPECT_EQ(nullptr, findFirstHop(pc, gw));
  EXPECT_FALSE(gw->visited);
  EXPECT_FALSE(st->visited);
}

TEST_F(MapDrawer, FirstHopOnAMeshIsBreadthFirst) {
  // A 10 x 10 mesh of static elements (ids 1000 + 10 * row + column) linked to their right
  // and lower neighbours, beside the map's own pc (103), which no link reaches: a search
  // that forgot its marks on the way back walked every simple path of the mesh.
  std::vector<nv::message> extra;
  auto at = [](uint32_t r, uint32_t c) { return 1000 + 10 * r + c; };
  uint32_t linkId = 5000;
  for (uint32_t r = 0; r < 10; ++r)
    for (uint32_t c = 0; c < 10; ++c) {
      extra.push_back(recordOf(*element(at(r, c), 0, 3, 0xFFFFFFFFu, 400 + 50 * c, 400 + 50 * r)));
      for (uint32_t to : {c + 1 < 10 ? at(r, c + 1) : 0u, r + 1 < 10 ? at(r + 1, c) : 0u}) {
        if (!to) continue;
        Ptr<NetworkMapElement> l = element(linkId++, 1, 0, 0xFFFFFFFFu, 0, 0);
        l->linkFrom = at(r, c);
        l->linkTo = to;
        extra.push_back(recordOf(*l));
      }
    }
  loadMap({}, extra);
  paint(Size(400, 400));
  MapElementItem* corner = drawer->findElementItem(at(0, 0));
  MapElementItem* opposite = drawer->findElementItem(at(9, 9));
  MapElementItem* pc = drawer->findElementItem(103);
  ASSERT_TRUE(corner && opposite && pc);
  EXPECT_EQ(nullptr, findFirstHop(corner, pc));
  EXPECT_EQ(nullptr, findFirstHop(pc, corner));
  // The first hop of a shortest chain, the first link in the list among equals.
  MapElementItem* hop = findFirstHop(corner, opposite);
  EXPECT_TRUE(hop == drawer->findElementItem(at(0, 1)) || hop == drawer->findElementItem(at(1, 0)));
  EXPECT_EQ(drawer->findElementItem(at(0, 2)), findFirstHop(drawer->findElementItem(at(0, 3)), drawer->findElementItem(at(0, 0))));
  EXPECT_EQ(nullptr, findFirstHop(corner, corner));
  for (const Ptr<MapElementItem>& e : drawer->elements) EXPECT_FALSE(e->visited);
}

TEST_F(MapDrawer, ExtentIsLimitedAndNeverShrinksDuringADrag) {
  loadMap();
  connection->deliver(notification(elementMirror()->handlerId(), {recordOf(*element(150, 0, 3, 0xFFFFFFFFu, 65535, 65535))}));
  Size e;
  Point m;
  drawer->computeExtent(e, m);
  EXPECT_EQ(Size(65535, 65535), e);
  EXPECT_EQ(Point(65535, 65535), m);
  paint(Size(400, 400));
  drawer->dragging = true;
  drawer->removeItem(150);
  drawer->computeExtent(e, m);
  EXPECT_EQ(Size(65535, 65535), e);
  EXPECT_EQ(Point(65535, 65535), m);
  drawer->dragging = false;
  drawer->computeExtent(e, m);
  EXPECT_GT(65535, e.width);
  EXPECT_EQ(Point(300, 300), m);
}

namespace {

// The extent of the loaded drawer is the one measured before the load.
void expectExtentAsMeasured(NetMapDrawer* drawer, const Size& measured, const Point& measuredMap) {
  Size loaded;
  Point loadedMap;
  drawer->computeExtent(loaded, loadedMap);
  EXPECT_EQ(loaded, measured) << loaded.width << " x " << loaded.height << " loaded, " << measured.width << " x "
                              << measured.height << " measured";
  EXPECT_EQ(loadedMap, measuredMap);
}

}  // namespace

// Where the map and its elements are mirrored already (for another view) while the drawer
// still waits for its other lists, it measures the extent it will have once loaded: the
// items' shapes and labels come from the elements, the map (here its own oval devices) and
// the configuration alone. Before the elements are mirrored it knows none.
TEST_F(MapDrawer, MeasuresTheMirroredElementsBeforeItHasLoaded) {
  Ptr<NetworkMap> m(new NetworkMap);
  m->id = MAP;
  m->name = string("lan");
  m->useDeviceShape = true;
  m->deviceShape = 2;
  loadList(10, {recordOf(*m)});
  drawer = new CountingDrawer(session, MAP);
  Size measured;
  Point measuredMap;
  EXPECT_FALSE(drawer->measureExtent(measured, measuredMap)) << "no element mirrored";
  EXPECT_EQ(Size(), measured);
  EXPECT_EQ(Point(), measuredMap);

  Ptr<NetworkMapElement> gw = element(100, 0, 0, 1, 100, 100), wide = element(101, 0, 0, 2, 400, 250);
  gw->label = string("gw");
  wide->label = string("a device with a long label");
  Ptr<NetworkMapElement> other = element(200, 0, 0, 1, 900, 900);
  other->mapID = MAP + 1;
  ASSERT_TRUE(loadList(74, {recordOf(*gw), recordOf(*wide), recordOf(*other)}));
  ASSERT_TRUE(drawer->loading);
  ASSERT_TRUE(drawer->measureExtent(measured, measuredMap));
  EXPECT_EQ(Point(400, 250), measuredMap);
  EXPECT_EQ(nullptr, drawer->getMap()) << "the map is found by the load alone";

  for (uint32_t type : {5u, 13u, 14u, 16u, 11u, 34u, 31u}) loadList(type, {});
  loadList(15, {device(1, "gw", 1, {100}), device(2, "pc", 1, {101})});
  timers.tick(0);
  ASSERT_FALSE(drawer->loading);
  expectExtentAsMeasured(drawer, measured, measuredMap);
  Size again;
  Point againMap;
  EXPECT_TRUE(drawer->measureExtent(again, againMap));
  EXPECT_EQ(measured, again) << "measured again once loaded";
}

// A measure before the load counts an element's picture where the session has it at hand:
// its device and device type mirrored (before, the element is measured by its shape) and
// the file in the file operator's cache. It starts no download: the items it makes are
// dropped again at once.
TEST_F(MapDrawer, MeasuresThePicturesAtHandAndReadsNoFile) {
  FakeFileStore store;
  auto svg = [](int w, int h) {
    std::string size = "width='" + std::to_string(w) + "' height='" + std::to_string(h) + "'";
    return "<svg xmlns='http://www.w3.org/2000/svg' " + size + "><rect " + size + " fill='#d62728'/></svg>";
  };
  store.files["data/files/big.svg"] = svg(80, 60);
  store.files["data/files/small.svg"] = svg(30, 20);
  auto file = [](uint32_t id, const char* name) {
    nv::message r = record(id, name);
    r.setString(0x106979, string(name));  // fullName
    r.setU32(0x10697B, FILE_KIND_IMAGE);
    return r;
  };
  auto serve = [&] {
    for (int i = 0; i < 4; ++i) {
      timers.tick(0);
      store.serve(*connection);
    }
  };
  ASSERT_TRUE(loadList(5, {file(31, "big.svg"), file(32, "small.svg")}));
  // The big picture is at hand (a view showed it); the small one is not.
  FileOperator* files = session->fileOperator();
  std::string bigPath;
  Ptr<IBase> read(files->read(31, [&](string p) { bigPath = text(p); }));
  serve();
  ASSERT_FALSE(bigPath.empty());
  const size_t opensBefore = store.opens;

  Ptr<NetworkMap> m(new NetworkMap);
  m->id = MAP;
  m->name = string("lan");
  loadList(10, {recordOf(*m)});
  drawer = new CountingDrawer(session, MAP);
  // The device's type shows the big picture at twice its size; the device stands at the
  // map's bottom-right corner. The static element inside shows the small one of its own.
  Ptr<NetworkMapElement> gw = element(100, 0, 0, 1, 400, 300), inside = element(101, 0, 3, 0xFFFFFFFFu, 100, 100);
  inside->itemUseImage = true;
  inside->itemImage = 32;
  ASSERT_TRUE(loadList(74, {recordOf(*gw), recordOf(*inside)}));
  ASSERT_TRUE(drawer->loading);
  Size shapes;
  Point shapesMap;
  ASSERT_TRUE(drawer->measureExtent(shapes, shapesMap)) << "the devices and their types not mirrored yet";

  Ptr<DeviceType> type(new DeviceType);
  type->id = 7;
  type->name = string("router");
  type->imageID = 31;
  type->imageScale = 200;
  loadList(14, {recordOf(*type)});
  nv::message device1 = device(1, "gw", 1, {100});
  device1.setU32(0x101F4C, 7);  // typeID
  loadList(15, {device1});
  ASSERT_TRUE(drawer->loading) << "the drawer waits for its other lists";
  Size measured;
  Point measuredMap;
  ASSERT_TRUE(drawer->measureExtent(measured, measuredMap));
  EXPECT_GT(measured.width, shapes.width) << "the device type's picture counts";
  EXPECT_GT(measured.height, shapes.height) << "the device type's picture counts";
  EXPECT_EQ(measuredMap, shapesMap);
  // Nothing was read.
  EXPECT_FALSE(files->isDownloading(32));
  EXPECT_EQ(files->entryCount(), 1u);
  serve();
  EXPECT_EQ(store.opens, opensBefore) << "downloads asked of the server";

  // Loaded, the items read their pictures; the small one, inside the map, leaves the extent
  // as measured.
  for (uint32_t t : {13u, 16u, 11u, 34u, 31u}) loadList(t, {});
  timers.tick(0);
  ASSERT_FALSE(drawer->loading);
  serve();
  ASSERT_TRUE(drawer->findElementItem(100) && drawer->findElementItem(101));
  EXPECT_EQ(Size(160, 120), drawer->findElementItem(100)->getPictureSize());
  EXPECT_EQ(Size(30, 20), drawer->findElementItem(101)->getPictureSize());
  expectExtentAsMeasured(drawer, measured, measuredMap);
}

TEST_F(MapDrawer, CurvedDependencyWithoutLinkPathRunsStraight) {
  loadMap();
  Config* config = session->getConfig();
  config->mapDepStyle = 1;
  drawer->onConfigEvent(ENUM_CHANGED, config);
  drawer->setMode(1);
  std::vector<uint32_t> px = paint(Size(400, 400));
  ASSERT_EQ(1u, drawer->dependencies.size());
  EXPECT_EQ(drawer->dependencies[0].get(), drawer->hitTest(Point(100, 200)));
  EXPECT_TRUE(similar(0, px[200 * 400 + 100], 60)) << std::hex << px[200 * 400 + 100];
  // Beside the line nothing is drawn or hit.
  EXPECT_EQ(nullptr, drawer->hitTest(Point(130, 200)));
  EXPECT_TRUE(similar(rgb(GREY), px[200 * 400 + 130]));
}

namespace {

// The map with link 9 "uplink" on element 102, of link type 7 of the style and thickness.
Ptr<LinkType> loadStyledLink(MapDrawer& test, const char* name, uint32_t style, uint32_t thickness) {
  Ptr<LinkType> type(new LinkType);
  type->id = 7;
  type->name = string(name);
  type->style = style;
  type->thickness = thickness;
  Ptr<Link> link(new Link);
  link->id = 9;
  link->name = string("uplink");
  link->typeID = 7;
  link->netMapElementID = 102;
  test.loadMap({}, {}, {recordOf(*type)}, {recordOf(*link)});
  return type;
}

}  // namespace

TEST_F(MapDrawer, DashedLinkOfThicknessThree) {
  Ptr<LinkType> type = loadStyledLink(*this, "dashed", 1, 3);
  MapLinkItem* item = drawer->findLinkItem(102);
  ASSERT_TRUE(item && item->linkType);
  EXPECT_EQ(1u, item->getStyle());
  EXPECT_DOUBLE_EQ(3, item->getThickness());
  std::vector<uint32_t> px = paint(Size(400, 400));
  // Dashes of 12 from the gateway's centre: on [100, 112), off [112, 124), on [124, 136)...
  // (the ends are under the elements).
  auto at = [&](int x) { return px[100 * 400 + x]; };
  EXPECT_TRUE(similar(rgb(GREY), at(118))) << std::hex << at(118);
  EXPECT_TRUE(similar(rgb(BLUE), at(130))) << std::hex << at(130);
  EXPECT_TRUE(similar(rgb(GREY), at(142))) << std::hex << at(142);
  EXPECT_TRUE(similar(rgb(BLUE), at(154))) << std::hex << at(154);
  // A type change of the link's type reaches the item: solid now.
  type->style = 0;
  connection->deliver(notification(session->getTypeMirror(34)->handlerId(), {recordOf(*type)}));
  px = paint(Size(400, 400));
  EXPECT_TRUE(similar(rgb(BLUE), at(118))) << std::hex << at(118);
}

TEST_F(MapDrawer, DottedLinkShowsItsDots) {
  loadStyledLink(*this, "dotted", 2, 4);
  ASSERT_EQ(2u, drawer->findLinkItem(102)->getStyle());
  // Painted into a context with cairo's own defaults (a butt cap), as any host may give.
  Ptr<ISurface> surface(newBlankSurface(Size(400, 400)));
  cairo_t* cr = cairo_create(surface->getSurface());
  ASSERT_EQ(CAIRO_LINE_CAP_BUTT, cairo_get_line_cap(cr));
  drawer->viewSize = Size(400, 400);
  drawer->redraw(cr, Size(400, 400));
  cairo_destroy(cr);
  cairo_surface_flush(surface->getSurface());
  unsigned char* data = cairo_image_surface_get_data(surface->getSurface());
  int stride = cairo_image_surface_get_stride(surface->getSurface());
  std::vector<uint32_t> px(400 * 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) px[(size_t)y * 400 + x] = ((uint32_t*)(data + y * stride))[x] & 0xFFFFFF;
  // Round dots 4 across, one every 8 pixels from the gateway's centre: between the two
  // elements the row holds both blue dots and the background between them.
  int blue = 0, grey = 0, runs = 0;
  bool inDot = false;
  for (int x = 150; x < 250; ++x) {
    uint32_t p = px[100 * 400 + x];
    bool dot = similar(rgb(BLUE), p, 60);
    if (dot) ++blue;
    if (similar(rgb(GREY), p)) ++grey;
    if (dot && !inDot) ++runs;
    inDot = dot;
  }
  EXPECT_GE(runs, 10) << "dots along the link";
  EXPECT_GT(blue, 20);
  EXPECT_GT(grey, 20) << "gaps between the dots";
  // Above and below the line the dots reach half their width only.
  EXPECT_TRUE(similar(rgb(GREY), px[104 * 400 + 200]));
}

TEST_F(MapDrawer, ColourCascadeByKindAndStatus) {
  loadMap();
  Config* config = session->getConfig();
  config->mapDownPartialColor = 0x000080;
  config->mapDownCompleteColor = 0x000040;
  config->mapAckedColor = 0x004000;
  config->mapUnknownColor = 0x400000;
  MapElementItem* gw = drawer->findElementItem(100);
  Device* device = gw->device;
  ASSERT_TRUE(device);
  struct Case {
    uint32_t status, colour;
  } cases[] = {{1, RED}, {2, 0x000080}, {3, 0x000040}, {4, 0x004000}, {0, 0x400000}, {5, MAP_NO_COLOR}};
  for (const Case& c : cases) {
    device->status = c.status;
    EXPECT_EQ(c.colour, gw->getColor()) << c.status;
  }
  // The map's override beats the configuration, the element's beats the map's.
  device->status = 1;
  drawer->getMap()->useUpColor = true;
  drawer->getMap()->upColor = 0x111111;
  EXPECT_EQ(0x111111u, gw->getColor());
  gw->getElement()->itemUseUpColor = true;
  gw->getElement()->itemUpColor = 0x222222;
  EXPECT_EQ(0x222222u, gw->getColor());
  // An own shape wins whatever the kind: a cloud.
  gw->getElement()->itemUseShape = true;
  gw->getElement()->itemShape = MAP_SHAPE_CLOUD;
  EXPECT_EQ((uint32_t)MAP_SHAPE_CLOUD, gw->getShapeIndex());
  // A device element whose device is gone is white.
  gw->device = nullptr;
  EXPECT_EQ(MAP_NO_COLOR, gw->getColor());
}

namespace {

// The check after a change: the drawer's whole drawing is pixel for pixel that of a drawer
// made from scratch over the changed lists (`likewise` gives it what the lists do not hold:
// the layer shown, an editor's held places), and every pixel it changed since `shown` lies in
// what the drawer asked to repaint, unless it asked for all. `shown` becomes the drawing now.
void expectRepaintedAsFresh(MapDrawer& test, std::vector<uint32_t>& shown, Size size,
                            const std::function<void(CountingDrawer*)>& likewise = nullptr) {
  CountingDrawer* drawer = test.drawer;
  bool all = drawer->invalidatedAll;
  DirtyRects repainted = drawer->asked;
  repainted.clipTo(size);
  // Whole drawings, compared pixel by pixel: a repaint clipped to the rectangles would
  // round slanted edges that a rectangle cuts a little differently (cairo).
  std::vector<uint32_t> now = test.paint(size);
  Ptr<CountingDrawer> scratch(new CountingDrawer(test.session, MAP));
  test.timers.tick(0);
  ASSERT_FALSE(scratch->loading);
  if (likewise) likewise(scratch);
  std::vector<uint32_t> fresh = MapDrawer::paintOf(scratch, size);
  scratch->clear();
  size_t differing = 0, outside = 0, first = 0, firstOutside = 0;
  for (size_t p = 0; p < now.size(); ++p) {
    if (now[p] != fresh[p] && !differing++) first = p;
    int32_t x = (int32_t)(p % size.width), y = (int32_t)(p / size.width);
    if (!all && now[p] != shown[p] && !repainted.touches(Rect(x, y, x + 1, y + 1)) && !outside++) firstOutside = p;
  }
  EXPECT_EQ(differing, 0u) << "first at (" << first % size.width << ", " << first / size.width << ")";
  EXPECT_EQ(outside, 0u) << "changed and not repainted, the first at (" << firstOutside % size.width << ", "
                         << firstOutside / size.width << ")";
  shown = now;
}

// The server's change of an element: its record as the mirror holds it, edited.
void pushElement(MapDrawer& test, uint32_t id, const std::function<void(NetworkMapElement&)>& edit) {
  AMirror* elements = test.elementMirror();
  Ptr<NetworkMapElement> e(new NetworkMapElement);
  *e = *static_cast<NetworkMapElement*>(elements->find(id));
  edit(*e);
  test.connection->deliver(notification(elements->handlerId(), {recordOf(*e)}));
}

Ptr<NetworkMapElement> linkElement(uint32_t id, uint32_t from, uint32_t to) {
  Ptr<NetworkMapElement> l = element(id, 1, 0, 0xFFFFFFFFu, 0, 0);
  l->linkFrom = from;
  l->linkTo = to;
  return l;
}

}  // namespace

// A pushed change of one item prepares that item alone and repaints only the places it took
// and takes (with the links that end at it): the drawing afterwards is pixel for pixel that
// of a drawer made from scratch over the changed lists, and every pixel it changed lies in
// what the drawer asked to repaint. Link 99 from pc to the static element comes before both
// its ends in the element list.
TEST_F(MapDrawer, OneItemsChangeRepaintsItsPlacesAlone) {
  loadMap({}, {recordOf(*linkElement(99, 103, 101))});
  const Size size(400, 400);
  std::vector<uint32_t> shown = paint(size);
  struct Case {
    const char* what;
    uint32_t element;  // 0: the device of element 100
    std::function<void(NetworkMapElement&)> edit;
  } cases[] = {
      {"an element moved, its link with it", 100, [](NetworkMapElement& e) { e.itemX = 160, e.itemY = 140; }},
      {"an element's longer label", 101, [](NetworkMapElement& e) { e.label = string("a much longer label"); }},
      {"an element's own colour and shape", 103,
       [](NetworkMapElement& e) {
         e.itemUseUpColor = e.itemUseShape = true;
         e.itemUpColor = BLUE;
         e.itemShape = MAP_SHAPE_DIAMOND;
       }},
      {"the status of an element's device", 0, nullptr},
      {"a link's width and label", 102,
       [](NetworkMapElement& e) {
         e.linkUseWidth = true;
         e.linkWidth = 9;
         e.label = string("uplink");
       }},
      {"an element moved back, beside the others", 100, [](NetworkMapElement& e) { e.itemX = 100, e.itemY = 100; }},
      {"an element moved across a link listed before it", 103,
       [](NetworkMapElement& e) { e.itemX = 190, e.itemY = 370; }},
      // Link 99 from pc to the static element now ends at the gateway.
      {"a link given another end", 99, [](NetworkMapElement& e) { e.linkTo = 100; }},
      {"the link's new end moved", 100, [](NetworkMapElement& e) { e.itemX = 60, e.itemY = 220; }},
      {"the link's old end moved", 101, [](NetworkMapElement& e) { e.itemX = 330, e.itemY = 260; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.element)
      pushElement(*this, c.element, c.edit);
    else
      connection->deliver(notification(session->mirrorOf<Device>()->handlerId(), {device(1, "gw", 3, {100})}));
    EXPECT_FALSE(drawer->invalidatedAll) << "the whole drawing asked for";
    ASSERT_FALSE(drawer->asked.empty());
    const Rect& asked = drawer->asked.bounds();
    EXPECT_LT(asked.width() * asked.height(), size.width * size.height / 2) << "more than its places";
    expectRepaintedAsFresh(*this, shown, size);
  }
}

// Bursts of changes (several elements in one notification) that lie wholly outside the view
// ask for no repaint, and with no paint to find the extent the drawer follows it itself once
// the burst is in (the wait loop's timers run): the stored extents are the map's, and the
// hooks hear each burst once. Out: the map grows under a view that shows none of it; back:
// it shrinks again.
TEST_F(MapDrawer, ChangesOutsideTheViewMoveTheExtentOncePerBurst) {
  loadMap();
  const Size size(400, 400);
  paint(size);
  const Size shown = drawer->contentExtent;
  const Point shownMap = drawer->mapExtent;
  drawer->scrollOrigin = Point(1000, 1000);
  paint(size);
  auto burst = [&](std::vector<std::pair<uint32_t, Point>> moves) {
    std::vector<nv::message> records;
    for (const auto& m : moves) {
      Ptr<NetworkMapElement> e(new NetworkMapElement);
      *e = *static_cast<NetworkMapElement*>(elementMirror()->find(m.first));
      e->itemX = (uint32_t)m.second.x;
      e->itemY = (uint32_t)m.second.y;
      records.push_back(recordOf(*e));
    }
    connection->deliver(notification(elementMirror()->handlerId(), records));
  };
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, Point>> moves;
    Point map;  // the map extent after it
  } cases[] = {
      // (The link between 100 and 101 stays out of the view at every step.)
      {"out", {{101, Point(3000, 100)}, {100, Point(3000, 3000)}, {103, Point(100, 3000)}}, Point(3000, 3000)},
      {"back", {{100, Point(100, 100)}, {101, Point(300, 100)}, {103, Point(100, 300)}}, shownMap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int invalidations = drawer->invalidations, views = drawer->viewChanges, extents = drawer->extentChanges;
    const Size before = drawer->contentExtent;
    burst(c.moves);
    EXPECT_EQ(invalidations, drawer->invalidations) << "a repaint asked for";
    timers.tick(0);
    Size extent;
    Point map;
    drawer->computeExtent(extent, map);
    EXPECT_EQ(c.map, map);
    EXPECT_FALSE(extent == before) << "the map's extent did not change";
    EXPECT_TRUE(extent == drawer->contentExtent) << extent.width << " x " << extent.height << ", stored "
                                                 << drawer->contentExtent.width << " x " << drawer->contentExtent.height;
    EXPECT_EQ(map, drawer->mapExtent);
    EXPECT_EQ(views + 1, drawer->viewChanges);
    EXPECT_EQ(extents + 1, drawer->extentChanges);
  }
  EXPECT_TRUE(shown == drawer->contentExtent);
}

// A link stands in the link lists of the element items its element names, and of those
// alone, through changes of its ends, the removal and return of an end and its own removal.
TEST_F(MapDrawer, ALinkIsListedByTheEndsItsElementNames) {
  loadMap();
  AMirror* elements = elementMirror();
  Ptr<NetworkMapElement> pc(new NetworkMapElement);
  *pc = *static_cast<NetworkMapElement*>(elements->find(103));
  auto deliver = [&](const nv::message& record) { connection->deliver(notification(elements->handlerId(), {record})); };
  struct Step {
    const char* what;
    std::function<void()> act;
  } steps[] = {
      {"another end", [&] { pushElement(*this, 102, [](NetworkMapElement& e) { e.linkTo = 103; }); }},
      {"both ends others", [&] { pushElement(*this, 102, [](NetworkMapElement& e) { e.linkFrom = 103, e.linkTo = 101; }); }},
      {"an end removed", [&] { deliver(deadRecord(103)); }},
      {"the end back", [&] { deliver(recordOf(*pc)); }},
      {"the link removed", [&] { deliver(deadRecord(102)); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    for (const Ptr<MapElementItem>& item : drawer->elements) {
      std::multiset<MapLinkItem*> listed, named;
      for (const Ptr<MapLinkItem>& l : item->links) listed.insert(l);
      for (const Ptr<MapLinkItem>& l : drawer->links) {
        NetworkMapElement* e = l->getElement();
        if (e->linkFrom == (uint32_t)item->getElement()->id || e->linkTo == (uint32_t)item->getElement()->id)
          named.insert(l);
      }
      EXPECT_EQ(named, listed) << "the list of element " << item->getElement()->id;
    }
  }
  EXPECT_EQ(nullptr, drawer->findLinkItem(102));
}

// With curved dependencies shown, a dependency bends through the first hops of the link chain
// between its ends: a move of such an element (the server's or a drag) reshapes it and
// repaints its places alone; a hop removed straightens it where the chain broke and the hop
// delivered again bends it back; links added, removed or given other ends bend it through
// the new first hops. Here gw and pc are linked through two static elements far to their
// right, hop 104 next to gw and hop 105 next to pc: the middle of the curve lies away from
// the hops and their links.
TEST_F(MapDrawer, CurvedDependencyFollowsTheElementsItBendsThrough) {
  loadMap({}, {recordOf(*element(104, 0, 3, 0xFFFFFFFFu, 300, 60)), recordOf(*element(105, 0, 3, 0xFFFFFFFFu, 300, 340)),
               recordOf(*linkElement(106, 100, 104)), recordOf(*linkElement(107, 104, 105)),
               recordOf(*linkElement(108, 105, 103))});
  Config* config = session->getConfig();
  config->mapDepStyle = 1;
  drawer->onConfigEvent(ENUM_CHANGED, config);
  drawer->setMode(1);
  const Size size(400, 400);
  std::vector<uint32_t> shown = paint(size);
  ASSERT_EQ(1u, drawer->dependencies.size());
  MapElementItem* nextToPc = drawer->findElementItem(105);
  EXPECT_TRUE(drawer->dependencies[0]->bendsThrough(drawer->findElementItem(104)));
  EXPECT_TRUE(drawer->dependencies[0]->bendsThrough(nextToPc));
  Point held;
  AMirror* elements = elementMirror();
  auto deliver = [&](const nv::message& record) { connection->deliver(notification(elements->handlerId(), {record})); };
  Ptr<NetworkMapElement> hop(new NetworkMapElement);
  struct Step {
    const char* what;
    std::function<void()> act;
    bool alone;  // only the places of what moved repainted
  } steps[] = {
      {"the hop next to gw moved", [&] { pushElement(*this, 104, [](NetworkMapElement& e) { e.itemX = 340, e.itemY = 30; }); },
       true},
      {"the hop next to pc dragged",
       [&] {
         held = Point(360, 370);
         nextToPc->held = true;
         nextToPc->heldAt = held;
         drawer->moveElementItem(nextToPc);
       },
       true},
      {"the hop next to gw removed",
       [&] {
         *hop = *static_cast<NetworkMapElement*>(elements->find(104));
         deliver(deadRecord(104));
         EXPECT_EQ(nullptr, drawer->findElementItem(104));
       },
       false},
      {"that hop delivered again", [&] { deliver(recordOf(*hop)); }, false},
      {"a link from gw to pc", [&] { deliver(recordOf(*linkElement(109, 100, 103))); }, false},
      {"that link removed", [&] { deliver(deadRecord(109)); }, false},
      {"the link between the hops given another end",
       [&] { pushElement(*this, 107, [](NetworkMapElement& e) { e.linkTo = 101; }); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    if (step.alone) {
      EXPECT_FALSE(drawer->invalidatedAll) << "the whole drawing asked for";
      ASSERT_FALSE(drawer->asked.empty());
    }
    expectRepaintedAsFresh(*this, shown, size, [&](CountingDrawer* scratch) {
      scratch->setMode(1);
      if (held == Point()) return;
      MapElementItem* there = scratch->findElementItem(105);
      there->held = true;
      there->heldAt = held;
    });
  }
}

// A notification that leaves what the map shows as it was prepares nothing again and asks for
// no repaint: the configuration's clock and counters, the map itself sent again. A change of
// the configuration's map settings touches every item: each is prepared again.
TEST_F(MapDrawer, NotificationsThatChangeNothingDrawnPrepareNothing) {
  loadMap();
  paint(Size(400, 400));
  std::vector<cairo_path_t*> paths;
  auto pathsNow = [&] {
    std::vector<cairo_path_t*> out;
    for (const Ptr<MapElementItem>& i : drawer->elements) out.push_back(i->getShapePath());
    for (const Ptr<MapLinkItem>& i : drawer->links) out.push_back(i->getShapePath());
    return out;
  };
  paths = pathsNow();
  for (cairo_path_t* p : paths) ASSERT_TRUE(p);
  const int before = drawer->invalidations;
  Config* config = session->getConfig();
  ASSERT_TRUE(config);
  auto configWith = [&](const std::function<void(Config&)>& edit) {
    Ptr<Config> c(new Config);
    c->getFields(recordOf(*config), MASK_APPLY);
    c->id = config->id;
    edit(*c);
    return recordOf(*c);
  };
  AMirror* configs = session->mirrorOf<Config>();
  connection->deliver(notification(configs->handlerId(), {configWith([](Config& c) {
                                     c.currentSeconds += 60;
                                     c.statsTx += 1000;
                                   })}));
  Ptr<NetworkMap> m(new NetworkMap);
  *m = *drawer->getMap();
  connection->deliver(notification(session->getTypeMirror(10)->handlerId(), {recordOf(*m)}));
  EXPECT_EQ(before, drawer->invalidations);
  EXPECT_EQ(pathsNow(), paths) << "items prepared again";
  // The map settings of the configuration change how every item looks.
  connection->deliver(notification(configs->handlerId(), {configWith([](Config& c) { c.mapUpColor = GREEN; })}));
  EXPECT_TRUE(drawer->invalidatedAll);
  for (cairo_path_t* p : pathsNow()) EXPECT_FALSE(p) << "an item kept what it had prepared";
}
