// Paints of network maps, under wine: generated maps of 100, 1,000 and 5,000 elements
// (devices on a grid, 120 map units apart, each linked to its right neighbour and every
// second one to the one below: about 1.5 links an element; statuses and labels cycle), over
// a session whose mirrors the benchmark loads in-process, drawn as the editor draws them
// (only the items in the view are painted; after a change, only what the drawer asked to
// repaint, as the editor's canvas repaints its update region). For each map are timed:
//   - its load: from the element list's arrival to the drawer loaded (once);
//   - a paint of a 1280 x 1024 view at 100 % (the top-left corner of the map);
//   - a paint of the whole map fitted into 1280 x 1024;
// each the median of RUNS paints (ZELK_BENCH_RUNS, 21 by default): a plain repaint; one
// element's change pushed by the server (an element in the view moves back and forth,
// with its links) with the repaint that follows it, from the notification to the paint
// done; and, for comparison, a change of the server configuration's map settings, which
// touches every item (every item is prepared again and the whole view repainted). The
// test run's smoke run takes one paint of the smallest map (ZELK_BENCH_MAP_LIMIT leaves out
// the larger ones).
#include "bench/bench_util.h"
#include "client/draw/core/dirty_rects.h"
#include "tests/client/map/netmap_fixture.h"
#include "model/types/service.h"
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

using namespace benchutil;

const uint32_t RUNS = std::max<uint32_t>(1, envNumber("ZELK_BENCH_RUNS", 21));
const uint32_t SPACING = 120;
const Size VIEW(1280, 1024);
// The element ids of the generated maps: the links' below the elements'.
const uint32_t FIRST_ELEMENT = 100000, FIRST_LINK = 10000;

// Maps larger than this are left out (the test run's smoke run paints the smallest only).
const uint32_t LARGEST = envNumber("ZELK_BENCH_MAP_LIMIT", 5000);

// Paints only what lies in the view, as the editor's canvas does; what the drawer asks to
// repaint is kept for the next paint, which repaints only that when it is not everything.
class ViewDrawer : public NetMapDrawer {
public:
  ViewDrawer(Session* s, uint32_t id) : NetMapDrawer(s, id) {}
  bool isVisible(const Rect& r) override {
    bool inView = r.right > 0 && r.bottom > 0 && r.left < viewSize.width && r.top < viewSize.height;
    return inView && (!paintingDirty || dirty.touches(r));
  }
  void invalidate(const Rect& r) override {
    if (r.isEmpty())
      all = true;
    else
      dirty.add(r);
  }
  // The paint that follows the changes since the last one: the whole view, or only the
  // rectangles the drawer invalidated.
  void repaint(cairo_t* cr, Size size) {
    dirty.clipTo(size);
    if (all || dirty.empty()) {
      redraw(cr, size);
    } else {
      cairo_save(cr);
      cairo_new_path(cr);
      for (const Rect& r : dirty.rects()) cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
      cairo_clip(cr);
      paintingDirty = true;
      redraw(cr, size);
      paintingDirty = false;
      cairo_restore(cr);
    }
    forget();
  }
  void forget() {
    dirty.clear();
    all = false;
  }
  DirtyRects dirty;
  bool all = false, paintingDirty = false;
};

class MapPaintBench : public MapDrawer {
protected:
  Ptr<ViewDrawer> view;

  void TearDown() override {
    if (view) view->clear();
    view = nullptr;
    MapDrawer::TearDown();
  }
  // A map of n device elements (ids from 100000) with their devices (ids from 1) and links
  // (element ids from 10000: listed before every end, as on a map whose links were drawn
  // before some of their ends were placed).
  void loadGenerated(uint32_t n) {
    view = new ViewDrawer(session, MAP);
    uint32_t columns = 1;
    while (columns * columns < n) ++columns;
    Ptr<NetworkMap> m(new NetworkMap);
    m->id = MAP;
    m->name = string("generated");
    std::vector<nv::message> devices, elements;
    for (uint32_t i = 0; i < n; ++i) {
      char name[32];
      snprintf(name, sizeof name, "device-%u", i);
      devices.push_back(device(1 + i, name, 1 + i % 4, {FIRST_ELEMENT + i}));
      Ptr<NetworkMapElement> e = element(FIRST_ELEMENT + i, 0, 0, 1 + i, 60 + (i % columns) * SPACING, 60 + (i / columns) * SPACING);
      e->label = string(name);
      elements.push_back(recordOf(*e));
    }
    uint32_t linkId = FIRST_LINK;
    auto link = [&](uint32_t from, uint32_t to) {
      Ptr<NetworkMapElement> l = element(linkId++, 1, 0, 0xFFFFFFFFu, 0, 0);
      l->linkFrom = FIRST_ELEMENT + from;
      l->linkTo = FIRST_ELEMENT + to;
      elements.push_back(recordOf(*l));
    };
    for (uint32_t i = 0; i < n; ++i) {
      if (i % columns + 1 < columns && i + 1 < n) link(i, i + 1);
      if (i % 2 == 0 && i + columns < n) link(i, i + columns);
    }
    for (uint32_t type : {5u, 13u, 14u, 16u, 11u, 34u, 31u}) loadList(type, {});
    loadList(15, devices);
    loadList(10, {recordOf(*m)});
    timers.tick(0);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(loadList(74, elements));
    timers.tick(0);
    loadMs = msSince(start);
    ASSERT_FALSE(view->loading);
    ASSERT_EQ(n, view->elements.size());
    links = linkId - FIRST_LINK;
    this->columns = columns;
  }
  enum Change { NONE, ONE_ELEMENT, EVERY_ITEM };
  // The median of RUNS paints of the view at its size: plain, or each after a change (timed
  // from the notification to the paint done).
  double medianPaint(Change change) {
    Ptr<ISurface> surface(newBlankSurface(VIEW));
    cairo_t* cr = createCairoContext(surface->getSurface());
    view->viewSize = VIEW;
    view->redraw(cr, VIEW);  // the first paint builds the items' caches
    view->forget();
    // The element that moves: the second of the second row, in the view at either zoom.
    NetworkMapElement* moving = static_cast<NetworkMapElement*>(session->getTypeMirror(74)->find(FIRST_ELEMENT + columns + 1));
    Config* config = session->getConfig();
    std::vector<double> ms;
    for (uint32_t r = 0; r < RUNS; ++r) {
      nv::message record;
      AMirror* mirror = nullptr;
      if (change == ONE_ELEMENT) {
        Ptr<NetworkMapElement> e(new NetworkMapElement);
        *e = *moving;
        e->itemX = moving->itemX + (r % 2 ? -30 : 30);
        record = recordOf(*e);
        mirror = session->getTypeMirror(74);
      } else if (change == EVERY_ITEM) {
        uint32_t kept = config->mapUpColor;
        config->mapUpColor = r % 2 ? RED : GREEN;
        record = recordOf(*config);
        config->mapUpColor = kept;
        mirror = session->mirrorOf<Config>();
      }
      auto start = std::chrono::steady_clock::now();
      if (mirror) connection->deliver(notification(mirror->handlerId(), {record}));
      view->repaint(cr, VIEW);
      ms.push_back(msSince(start));
    }
    cairo_destroy(cr);
    return median(ms);
  }
  uint32_t links = 0, columns = 1;
  double loadMs = 0;

  // One line of figures for a map of n elements.
  void measure(uint32_t n) {
    if (n > LARGEST) {
      printf("Map paint of %u elements: left out (ZELK_BENCH_MAP_LIMIT %u)\n", (unsigned)n, (unsigned)LARGEST);
      return;
    }
    loadGenerated(n);
    if (HasFatalFailure()) return;
    view->setZoom(100, Point());
    view->scrollOrigin = Point();
    double at100 = medianPaint(NONE), at100One = medianPaint(ONE_ELEMENT), at100Every = medianPaint(EVERY_ITEM);
    // Fitted: the whole map in the view.
    int32_t extent = (int32_t)(columns * SPACING + 120);
    view->setZoom(std::max(1, VIEW.height * 100 / extent), Point());
    view->scrollOrigin = Point();
    double whole = medianPaint(NONE), wholeOne = medianPaint(ONE_ELEMENT), wholeEvery = medianPaint(EVERY_ITEM);
    printf("Map paint of %u elements and %u links (%u runs, medians in ms; view %d x %d):\n", (unsigned)n,
           (unsigned)links, (unsigned)RUNS, VIEW.width, VIEW.height);
    printf("  %-40s %8.2f (one run: the element list's arrival to the map loaded)\n", "load of the elements", loadMs);
    printf("  %-40s %8.2f (after one element's change %.2f; after a change of every item %.2f)\n", "view at 100%",
           at100, at100One, at100Every);
    char whole_[48];
    snprintf(whole_, sizeof whole_, "whole map at %d%%", view->zoom);
    printf("  %-40s %8.2f (after one element's change %.2f; after a change of every item %.2f)\n", whole_, whole,
           wholeOne, wholeEvery);
  }
};

}  // namespace

TEST_F(MapPaintBench, OneHundredElements) { measure(100); }
TEST_F(MapPaintBench, OneThousandElements) { measure(1000); }
TEST_F(MapPaintBench, FiveThousandElements) { measure(5000); }
