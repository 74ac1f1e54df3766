// A move of elements repaints only what moved, and a scroll moves the pixels it keeps; the rest
// of the canvas keeps what it shows. After the steps of a drag, after the server's changes of
// elements' places (one, a burst of several, both ends of a link), after a layout and after
// scroll bars came, moved the map and went, the canvas must hold, pixel for pixel, what a
// whole repaint of the same state gives (its edge beyond the map included), and the display
// (read with ImageMagick's import) must show it. The canvas's pixels are read through GDI; the
// drag is the canvas's own mouse messages, so that no pointer of the display, and no hover
// popup, takes part.
#include "tests/client/windows/maps/map_editor_fixture.h"
#include "client/map/core/map_geometry.h"
#include "client/panes/pane_registry.h"
#include "client/panes/panel_frame.h"
#include "client/windows/maps/layouter_dialog.h"
#include "gui/dc.h"
#include "tests/gui/client_pixels.h"
#include <windows.h>
#include <fstream>
#include <map>

using namespace maptest;

namespace {

// A picture of the canvas's painted area: rows of 0x00RRGGBB.
struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> px;
  bool operator==(const Shot& o) const { return width == o.width && height == o.height && px == o.px; }
  // How many pixels differ from the other picture of the same size (all of them when the
  // sizes differ); the first of them in *first.
  size_t differing(const Shot& o, Point* first) const {
    if (width != o.width || height != o.height) return px.size() + o.px.size() + 1;
    size_t n = 0;
    for (size_t i = 0; i < px.size(); ++i)
      if (px[i] != o.px[i] && n++ == 0 && first) *first = Point((int32_t)(i % width), (int32_t)(i / width));
    return n;
  }
};

Shot readCanvas(HWND canvas, Size size) {
  Shot shot;
  shot.px = clientPixels(canvas, size.width, size.height);
  if (!shot.px.empty()) {
    shot.width = size.width;
    shot.height = size.height;
  }
  return shot;
}

// Writes the picture as a P6 file beside the test's other files (for a look at a failure).
void writeShot(const Shot& shot, const std::string& name) {
  std::ofstream out(drawtest::unixPath(name + ".ppm"), std::ios::binary);
  out << "P6\n" << shot.width << " " << shot.height << "\n255\n";
  for (uint32_t v : shot.px) {
    char rgb[3] = {(char)(v >> 16), (char)(v >> 8), (char)v};
    out.write(rgb, 3);
  }
}

// The same area as the X display shows it.
Shot readDisplay(IWindow* canvas, Size size, const std::string& name) {
  Shot shot;
  Point o = canvas->clientToScreen(Point(0, 0));
  std::string file = drawtest::unixPath(name + ".ppm");
  ::remove(file.c_str());
  run("import -window root -crop " + std::to_string(size.width) + "x" + std::to_string(size.height) + "+" +
      std::to_string(o.x) + "+" + std::to_string(o.y) + " +repage -depth 8 ppm:'" + file + "'");
  drawtest::Pixels pixels;
  if (!pixels.readPpm(file)) return shot;
  shot.width = pixels.width;
  shot.height = pixels.height;
  for (size_t i = 0; i + 2 < pixels.rgb.size(); i += 3)
    shot.px.push_back((uint32_t)pixels.rgb[i] << 16 | (uint32_t)pixels.rgb[i + 1] << 8 | pixels.rgb[i + 2]);
  return shot;
}

// The demo's Branch map: its link 4040 from edge-router (4050) to branch-router (4002) has a
// lower id than edge-router, so the element list holds the link before that end.
const uint32_t BRANCH_MAP = 1501, EDGE_ROUTER = 4050, BRANCH_ROUTER = 4002, EDGE_LINK = 4040, DMZ_HOST_1 = 4028,
               DMZ_HOST_4 = 4031, PRINTER_4 = 4020;

class MapDragPaintTest : public MapEditorTest {
protected:
  // The Branch map's editor in place of the editor map's.
  void openBranch() {
    closePane(pane);
    pane = openMap(BRANCH_MAP);
    ASSERT_TRUE(pane);
    editor = pane->getEditor();
    ASSERT_TRUE(editor->findLinkItem(EDGE_LINK) && editor->findElementItem(EDGE_ROUTER));
  }
  HWND handle() { return canvas()->getHandle(); }
  void send(UINT message, WPARAM flags, Point view) {
    SendMessageW(handle(), message, flags, MAKELPARAM(view.x, view.y));
  }
  // A click, or a Ctrl-click, on the element.
  void pick(uint32_t id, bool ctrl) {
    WPARAM keys = ctrl ? MK_CONTROL : 0;
    send(WM_LBUTTONDOWN, MK_LBUTTON | keys, at(id));
    send(WM_LBUTTONUP, keys, at(id));
  }
  // One step of the drag: the move, the part of the canvas it invalidated, then its paint.
  Rect moveTo(Point view) {
    send(WM_MOUSEMOVE, MK_LBUTTON, view);
    RECT box = {};
    GetUpdateRect(handle(), &box, FALSE);
    UpdateWindow(handle());
    return Rect(box.left, box.top, box.right, box.bottom);
  }
  // What the canvas shows of the editor's state: the selected elements and their places.
  std::vector<std::pair<uint32_t, Point>> selectedPlaces() {
    std::vector<std::pair<uint32_t, Point>> out;
    for (uint32_t id : selected()) {
      MapElementItem* item = editor->findElementItem(id);
      out.push_back({id, item ? item->position : Point(-1, -1)});
    }
    return out;
  }
  // The canvas after the steps' paints, against a whole repaint of the same state: the map
  // drawn at once, and the edge beyond it (2 pixels to the client area's right and bottom)
  // in the face colour.
  void expectSameAsWholeRepaint(const std::string& name) {
    UpdateWindow(handle());
    Size size = editor->getLastSize();
    ASSERT_GT(size.width, 100);
    Size client = canvas()->getClientRect().size();
    ASSERT_TRUE(client == Size(size.width + 2, size.height + 2))
        << "a map of " << size.width << " x " << size.height << " in " << client.width << " x " << client.height;
    Shot stepped = readCanvas(handle(), client);
    ASSERT_EQ((size_t)client.width * client.height, stepped.px.size());
    std::vector<std::pair<uint32_t, Point>> places = selectedPlaces();
    Shot shown;
    EXPECT_TRUE(pump([&] { return (shown = readDisplay(canvas(), client, name + "-stepped")) == stepped; }, 10000))
        << "the display does not show the canvas after the steps";
    // Only the test's own messages drive the drag: nothing heard while the display was read
    // may move or drop the selection.
    EXPECT_EQ(places, selectedPlaces()) << name << ": the selection or its places changed while the display was read";
    // The whole map drawn and put on the canvas at once, as every paint did before.
    {
      Ptr<DC> dc(newWindowDC(canvas()));
      ASSERT_TRUE(dc);
      editor->paintTo(dc, size);
    }
    Shot whole = readCanvas(handle(), client);
    ASSERT_EQ(stepped.px.size(), whole.px.size());
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const uint32_t faceRgb = (uint32_t)GetRValue(face) << 16 | (uint32_t)GetGValue(face) << 8 | GetBValue(face);
    for (int32_t y = 0; y < client.height; ++y)
      for (int32_t x = 0; x < client.width; ++x)
        if (x >= size.width || y >= size.height) whole.px[(size_t)y * client.width + x] = faceRgb;
    Point first(-1, -1);
    size_t differ = stepped.differing(whole, &first);
    EXPECT_EQ(0u, differ) << name << ": pixels differ from a whole repaint, the first at " << first.x << "," << first.y
                          << " (pictures in " << drawtest::outDir() << ")";
    if (differ) {
      writeShot(stepped, name + "-canvas-stepped");
      writeShot(whole, name + "-canvas-whole");
    }
    EXPECT_TRUE(pump([&] { return (shown = readDisplay(canvas(), client, name + "-whole")) == whole; }, 10000))
        << name << ": the display does not show the whole repaint";
  }
};

TEST_F(MapDragPaintTest, DragStepsRepaintWhatMovedAndShowAWholeRepaint) {
  ZELK_REQUIRE_TOOLS("import");
  Size size = editor->getLastSize();
  Shot before = readCanvas(handle(), size);
  // ed-b (linked to ed-a) and ed-c, dragged from ed-b in small steps, then over ed-a.
  pick(ED_B, false);
  pick(ED_C, true);
  ASSERT_EQ(selected(), (std::vector<uint32_t>{ED_B, ED_C}));
  Point start = at(ED_B);
  send(WM_LBUTTONDOWN, MK_LBUTTON, start);
  ASSERT_TRUE(editor->isButtonDown());
  int32_t canvasArea = size.width * size.height;
  for (int32_t i = 1; i <= 4; ++i) {
    Rect dirty = moveTo(start + Point(3 * i, 2 * i));
    EXPECT_FALSE(dirty.isEmpty()) << "step " << i << " repainted nothing";
    EXPECT_LT(dirty.width() * dirty.height(), canvasArea / 2) << "step " << i << " repainted most of the canvas";
  }
  expectSameAsWholeRepaint("small-steps");
  // Far below: the link to ed-a leaves the box it had.
  moveTo(start + Point(20, mapZoom(90, editor->zoom)));
  expectSameAsWholeRepaint("below");
  // Half over ed-a: the still element, the moved ones and the link between them overlap.
  Point overA = at(ED_A) + Point(mapZoom(25, editor->zoom), mapZoom(8, editor->zoom));
  moveTo(start + (overA - at(ED_B)));
  expectSameAsWholeRepaint("over-a");
  EXPECT_NE(0u, before.differing(readCanvas(handle(), size), nullptr)) << "the drag changed nothing on the canvas";
  // The release still sends both places in one transaction.
  size_t from = received().size();
  Point placeB = editor->findElementItem(ED_B)->mapPosition(), placeC = editor->findElementItem(ED_C)->mapPosition();
  send(WM_LBUTTONUP, 0, at(ED_B));
  ASSERT_TRUE(pump([&] { return serverPlace(ED_B) == placeB && serverPlace(ED_C) == placeC; }))
      << serverPlace(ED_B).x << "," << serverPlace(ED_B).y;
  EXPECT_EQ(1u, count(transactionFrom(from), "16"));
}

TEST_F(MapDragPaintTest, ZoomedScrolledDependencyLayerDragShowsAWholeRepaint) {
  ZELK_REQUIRE_TOOLS("import");
  // The dependency layer at 200 %, scrolled: ed-d hangs on ed-c by an arrow.
  editor->setLayer(1);
  editor->setZoomLevel(200);
  UpdateWindow(handle());
  MapElementItem* c = editor->findElementItem(ED_C);
  MapElementItem* d = editor->findElementItem(ED_D);
  ASSERT_TRUE(c && d);
  c->prepare();
  d->prepare();
  editor->centreOn(Point((c->position.x + d->position.x) / 2, (c->position.y + d->position.y) / 2));
  ASSERT_NE(Point(), editor->scrollOrigin) << "the map does not scroll at 200 %";
  UpdateWindow(handle());
  expectSameAsWholeRepaint("zoomed-scrolled");
  pick(ED_D, false);
  ASSERT_EQ(selected(), (std::vector<uint32_t>{ED_D}));
  expectSameAsWholeRepaint("zoomed-picked");
  Point start = at(ED_D);
  send(WM_LBUTTONDOWN, MK_LBUTTON, start);
  for (int32_t i = 1; i <= 3; ++i) moveTo(start + Point(-5 * i, 4 * i));
  expectSameAsWholeRepaint("zoomed-steps");
  // Towards ed-c, the arrow shortening under the dragged element.
  Point half = at(ED_C) - start;
  moveTo(start + Point(half.x / 2, half.y / 2));
  expectSameAsWholeRepaint("zoomed-near-c");
  send(WM_LBUTTONUP, 0, at(ED_D));
}

// The server moves elements of the Branch map, alone or several in one burst (held in the
// server and sent together), across the link between the routers: the link's old and new
// paths run far from the elements' boxes. Each time the canvas shows a whole repaint.
TEST_F(MapDragPaintTest, PushedMovesRepaintTheLinksOfTheMovedElements) {
  ZELK_REQUIRE_TOOLS("import");
  openBranch();
  struct Move {
    uint32_t element;
    Point place;
  };
  struct Case {
    const char* name;
    std::vector<Move> moves;
  } cases[] = {
      {"edge-router-down", {{EDGE_ROUTER, Point(300, 380)}}},
      {"branch-router-down", {{BRANCH_ROUTER, Point(700, 380)}}},
      {"both-ends", {{EDGE_ROUTER, Point(120, 200)}, {BRANCH_ROUTER, Point(820, 160)}}},
      {"several",
       {{DMZ_HOST_1, Point(150, 120)},
        {EDGE_ROUTER, Point(500, 420)},
        {PRINTER_4, Point(650, 300)},
        {BRANCH_ROUTER, Point(700, 80)},
        {DMZ_HOST_4, Point(780, 200)}}},
      {"edge-router-back", {{EDGE_ROUTER, Point(300, 80)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control("send-hold on");
    for (const Move& m : c.moves)
      control("set 74 " + std::to_string(m.element) + " itemX=" + std::to_string(m.place.x) +
              " itemY=" + std::to_string(m.place.y));
    control("send-hold off");
    ASSERT_TRUE(pump([&] {
      for (const Move& m : c.moves)
        if (mirrorPlace(m.element) != m.place) return false;
      return true;
    })) << "the moves did not reach the mirror";
    for (const Move& m : c.moves) EXPECT_EQ(m.place, editor->findElementItem(m.element)->mapPosition());
    expectSameAsWholeRepaint(std::string("pushed-") + c.name);
  }
}

// edge-router dragged across its link, then let go: the steps, and the server's change that
// follows the release, each leave a whole repaint on the canvas.
TEST_F(MapDragPaintTest, DragAcrossALinkListedBeforeItsEndShowsAWholeRepaint) {
  ZELK_REQUIRE_TOOLS("import");
  openBranch();
  pick(EDGE_ROUTER, false);
  ASSERT_EQ(selected(), (std::vector<uint32_t>{EDGE_ROUTER}));
  Point start = at(EDGE_ROUTER);
  send(WM_LBUTTONDOWN, MK_LBUTTON, start);
  ASSERT_TRUE(editor->isButtonDown());
  for (int32_t i = 1; i <= 4; ++i) moveTo(start + Point(2 * i, mapZoom(60, editor->zoom) * i));
  expectSameAsWholeRepaint("edge-router-dragged");
  Point place = editor->findElementItem(EDGE_ROUTER)->mapPosition();
  send(WM_LBUTTONUP, 0, at(EDGE_ROUTER));
  ASSERT_TRUE(pump([&] { return serverPlace(EDGE_ROUTER) == place && mirrorPlace(EDGE_ROUTER) == place; }));
  ASSERT_TRUE(roundTrip());
  expectSameAsWholeRepaint("edge-router-released");
}

// A layout of the whole Branch map: its places come back from the server as changes of every
// element, and the canvas then shows a whole repaint.
TEST_F(MapDragPaintTest, LayoutShowsAWholeRepaint) {
  ZELK_REQUIRE_TOOLS("import");
  openBranch();
  std::map<uint32_t, Point> before = itemPlaces();
  size_t from = received().size();
  Ptr<LayouterDialog> layouter(openLayouter(session, BRANCH_MAP, LayouterDialog::SelectionOf(), true, canvas()));
  // (None when the run ended in its first slice.)
  if (layouter) {
    ASSERT_TRUE(pump([&] { return layouter->isClosed(); }, 60000)) << "the layout did not end";
  }
  ASSERT_TRUE(laidOut(from, before));
  expectSameAsWholeRepaint("laid-out");
}

// The scroll bars come and go with the map's extent, here as the server moves an element far
// out and back (a layout moves them all): where a bar stood, the canvas shows the edge beyond
// the map as a whole repaint does, in the frame's pane and in a window of its own (whose edge
// nothing had painted before). While both bars are there, their steps move the map and leave
// its edge as it was. The bars and their ranges follow the extent after every move, also
// when the view shows neither the element's place before the move nor after it (so that
// nothing of the view is repainted): the bars go, and the view cannot be scrolled on into
// the space the element left.
TEST_F(MapDragPaintTest, ScrollBarsThatComeAndGoLeaveAWholeRepaint) {
  ZELK_REQUIRE_TOOLS("import");
  registerNetMapEditorPane(getPaneRegistry());
  struct Place {
    const char* name;
    Point place;
    bool vertical, horizontal;  // the bars the place asks for (the other may come with one); none back
    bool pagedAway;             // first both bars a page on: the view shows neither place
  } places[] = {
      {"below", Point(580, 1200), true, false, false},
      {"back from below", Point(580, 100), false, false, false},
      {"right", Point(2000, 100), false, true, false},
      {"back from the right", Point(580, 100), false, false, false},
      {"far", Point(2000, 1200), true, true, false},
      {"back from far", Point(580, 100), false, false, false},
      {"farther", Point(3000, 2000), true, true, false},
      {"back from farther out of view", Point(580, 100), false, false, true},
  };
  auto bars = [&] {
    LONG style = GetWindowLongW(handle(), GWL_STYLE);
    return std::make_pair((style & WS_VSCROLL) != 0, (style & WS_HSCROLL) != 0);
  };
  // The extent measured anew from the items is the one the bars were set for: a bar shown
  // spans it, one not shown has no range, and the view starts within it.
  auto expectBarsFollowTheExtent = [&](const std::string& name) {
    Size extent;
    Point inMap;
    editor->computeExtent(extent, inMap);
    EXPECT_TRUE(extent == editor->contentExtent)
        << name << ": the map is " << extent.width << " x " << extent.height << ", the bars were set for "
        << editor->contentExtent.width << " x " << editor->contentExtent.height;
    const std::pair<bool, bool> shown = bars();
    for (int axis = 0; axis < 2; ++axis) {
      const bool bar = axis == 0 ? shown.second : shown.first;
      const int32_t length = axis == 0 ? extent.width : extent.height;
      const int32_t view = axis == 0 ? editor->viewSize.width : editor->viewSize.height;
      const int32_t origin = axis == 0 ? editor->scrollOrigin.x : editor->scrollOrigin.y;
      int low = -1, high = -1;
      GetScrollRange(handle(), axis == 0 ? SB_HORZ : SB_VERT, &low, &high);
      SCOPED_TRACE(name + (axis == 0 ? ": horizontal" : ": vertical"));
      EXPECT_EQ(0, low);
      EXPECT_EQ(bar ? length - 1 : 0, high);
      EXPECT_EQ(bar, length > view) << "a map of " << length << " in a view of " << view;
      EXPECT_GE(origin, 0);
      EXPECT_LE(origin, length > view ? length - view : 0);
    }
  };
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "in a window of its own" : "in the frame's pane");
    const std::string host = own ? "own-" : "pane-";
    if (own) {
      NetMapEditorPane* shown = nullptr;
      ASSERT_TRUE(pump([&] {
        shown = dynamic_cast<NetMapEditorPane*>(openPanelWindow(session, nullptr, EDITOR_MAP));
        return shown && !shown->getEditor()->loading;
      })) << "the map's window did not open";
      editor = shown->getEditor();
      ASSERT_TRUE(bringToFront(canvas()));
    }
    expectSameAsWholeRepaint(host + "opened");
    expectBarsFollowTheExtent(host + "opened");
    for (const Place& p : places) {
      SCOPED_TRACE(p.name);
      if (p.pagedAway) {
        SendMessageW(handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
        SendMessageW(handle(), WM_HSCROLL, SB_PAGERIGHT, 0);
        UpdateWindow(handle());
        MapElementItem* item = editor->findElementItem(ED_D);
        ASSERT_TRUE(item);
        const Rect view(editor->scrollOrigin.x, editor->scrollOrigin.y, editor->scrollOrigin.x + editor->viewSize.width,
                        editor->scrollOrigin.y + editor->viewSize.height);
        const Rect before = item->getBounds(), after = rectMoved(before, editor->toScreen(p.place) - item->position);
        ASSERT_TRUE(rectIntersection(view, before).isEmpty() && rectIntersection(view, after).isEmpty())
            << "the view from " << view.left << "," << view.top << " shows the element's place";
      }
      control("set 74 " + std::to_string(ED_D) + " itemX=" + std::to_string(p.place.x) +
              " itemY=" + std::to_string(p.place.y));
      ASSERT_TRUE(pump([&] { return mirrorPlace(ED_D) == p.place; })) << "the move did not reach the mirror";
      // The extent is checked once the server's changes are in, and the area a bar leaves
      // is painted.
      ASSERT_TRUE(pump([&] {
        UpdateWindow(handle());
        std::pair<bool, bool> shown = bars();
        if (!p.vertical && !p.horizontal) return !shown.first && !shown.second;
        return shown.first >= p.vertical && shown.second >= p.horizontal;
      })) << "the bars shown: vertical " << bars().first << ", horizontal " << bars().second;
      expectSameAsWholeRepaint(host + p.name);
      expectBarsFollowTheExtent(host + p.name);
      if (p.pagedAway) {
        // Nothing to scroll to: the ends of the bars' ranges are where the view stands.
        for (UINT message : {WM_VSCROLL, WM_HSCROLL})
          for (WPARAM code : {SB_PAGEDOWN, SB_BOTTOM}) SendMessageW(handle(), message, code, 0);
        EXPECT_EQ(Point(), editor->scrollOrigin);
        expectSameAsWholeRepaint(host + p.name + "-bottom-right");
      }
      if (!p.vertical || !p.horizontal) continue;
      // Steps of the bars' page areas and arrows, each painted before the next, to a view
      // that still shows the element's place after the move back.
      const struct {
        UINT message;
        WPARAM code;
      } steps[] = {{WM_VSCROLL, SB_PAGEDOWN}, {WM_HSCROLL, SB_PAGERIGHT}, {WM_VSCROLL, SB_TOP},
                   {WM_HSCROLL, SB_LEFT},     {WM_VSCROLL, SB_LINEDOWN},  {WM_HSCROLL, SB_LINERIGHT},
                   {WM_VSCROLL, SB_LINEDOWN}, {WM_HSCROLL, SB_LINERIGHT}};
      for (const auto& step : steps) {
        SendMessageW(handle(), step.message, step.code, 0);
        UpdateWindow(handle());
      }
      EXPECT_EQ(Point(20, 20), editor->scrollOrigin);
      expectSameAsWholeRepaint(host + p.name + "-scrolled");
    }
  }
}

}  // namespace
