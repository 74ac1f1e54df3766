// The map editor with real input (xdotool) against the test server, each step checked in
// what the server received: opening a map through the pane registry and from the Network
// Maps list, dragging two selected elements (one transaction; a refused move puts them back
// where the server has them, and the mirror never held a place the server did not give),
// the rubber band, aligning three in a line, wheel zoom through the zoom table, a locked map
// sending nothing, drawing a link, removing a mixed selection in one transaction, copy and
// paste into another map, "Show On Map", the hover popup's server text and the exports.
#include "tests/client/windows/maps/map_editor_fixture.h"
#include "client/map/core/map_geometry.h"
#include "client/map/core/zoom_steps.h"
#include "client/panes/network_maps_pane.h"
#include "client/panes/pane_registry.h"
#include "client/panes/panel_frame.h"
#include "gui/persist_manager.h"
#include "client/windows/maps/element_popup.h"
#include "client/windows/maps/map_editor_hooks.h"
#include "gui/table.h"
#include "model/types/device.h"

using namespace maptest;

namespace {

struct OpenRecorder : EventListener {
  void onEvent(IEvent* e) override {
    if (PaneEvent* p = dynamic_cast<PaneEvent*>(e)) opened = p->getObject();
  }
  Ptr<BaseObject> opened;
};

TEST_F(MapEditorTest, DragOfTwoSelectedElementsIsOneTransactionAndARefusalPutsThemBack) {
  ASSERT_EQ(Point(100, 100), mirrorPlace(ED_A));
  selectElements({ED_A, ED_B});
  size_t from = received().size();
  drag(at(ED_A), at(ED_A) + Point(40, 30));
  ASSERT_TRUE(pump([&] { return serverPlace(ED_A) == Point(140, 130) && serverPlace(ED_B) == Point(300, 130); }))
      << serverPlace(ED_A).x << "," << serverPlace(ED_A).y;
  std::vector<Received> tx = transactionFrom(from);
  EXPECT_EQ(1u, count(tx, "15"));
  EXPECT_LE(1u, count(tx, "14"));
  EXPECT_EQ(1u, count(tx, "16"));
  EXPECT_TRUE(mentions(tx, {ED_A, ED_B}));
  EXPECT_TRUE(receivedFrom(from, {SETOBJ}).empty()) << "a lone change besides the transaction";
  ASSERT_TRUE(pump([&] { return mirrorPlace(ED_A) == Point(140, 130) && !editor->findElementItem(ED_A)->held; }));
  EXPECT_EQ(selected(), (std::vector<uint32_t>{ED_A, ED_B}));

  // The server refuses the next move: both go back to where it has them, and the mirror's
  // elements never showed the refused places.
  control("rule 1 16 error 0xfe0006 count=1");
  std::vector<Point> seen;
  Ptr<IBase> watch(editor->getElementMirror()->subscribe([&](uint32_t, void*) { seen.push_back(mirrorPlace(ED_A)); }));
  from = received().size();
  drag(at(ED_A), at(ED_A) + Point(50, 20));
  ASSERT_TRUE(pump([&] { return !ui->errors.empty(); })) << "no error shown";
  ASSERT_TRUE(pump([&] { return !editor->findElementItem(ED_A)->held && !editor->findElementItem(ED_B)->held; }));
  EXPECT_EQ(1u, count(transactionFrom(from), "16"));
  EXPECT_EQ(Point(140, 130), serverPlace(ED_A));
  EXPECT_EQ(Point(140, 130), mirrorPlace(ED_A));
  EXPECT_EQ(Point(300, 130), mirrorPlace(ED_B));
  EXPECT_EQ(Point(mapZoom(140, editor->zoom), mapZoom(130, editor->zoom)), editor->findElementItem(ED_A)->position);
  EXPECT_EQ(Point(mapZoom(300, editor->zoom), mapZoom(130, editor->zoom)), editor->findElementItem(ED_B)->position);
  for (const Point& p : seen) EXPECT_EQ(Point(140, 130), p) << "the mirror held a refused place";
}

TEST_F(MapEditorTest, BandSelectsTheTouchedElementsAndSendsNothing) {
  size_t from = received().size();
  Point a = at(ED_A), b = at(ED_B);
  drag(Point(a.x - 40, a.y - 40), Point(b.x + 20, b.y + 30));
  ASSERT_TRUE(pump([&] { return selected() == std::vector<uint32_t>({ED_A, ED_B}); }, 5000));
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(changesFrom(from).empty());
  EXPECT_EQ(Point(100, 100), serverPlace(ED_A));
}

TEST_F(MapEditorTest, AlignThreeInALine) {
  selectElements({ED_A, ED_B, ED_C});
  editor->setTool(NetMapEditor::TOOL_ALIGN_LINE);
  size_t from = received().size();
  Point start = at(ED_A) + Point(0, 100);
  drag(start, start + Point(200, 0));
  ASSERT_TRUE(pump([&] { return serverPlace(ED_C).y == 200 && serverPlace(ED_A).y == 200 && serverPlace(ED_B).y == 200; }));
  std::vector<Received> tx = transactionFrom(from);
  EXPECT_LE(1u, count(tx, "14"));
  EXPECT_EQ(1u, count(tx, "16"));
  EXPECT_TRUE(mentions(tx, {ED_A, ED_B, ED_C}));
  EXPECT_EQ(100, serverPlace(ED_A).x);
  EXPECT_EQ(200, serverPlace(ED_B).x);
  EXPECT_EQ(300, serverPlace(ED_C).x);
  // The tool returns to Select after the release.
  EXPECT_EQ(NetMapEditor::TOOL_SELECT, editor->getTool());
}

// The editor an element popup holds for a submap has the toolbar too, its zoom at "Fit", and
// no overview.
TEST_F(MapEditorTest, AnEmbeddedEditorHasItsToolbarAndStartsFitted) {
  AMirror* maps = session->mirrorOf<NetworkMap>();
  ASSERT_TRUE(maps && maps->find(TARGET_MAP));
  Ptr<NetMapEditorPane> embedded(new NetMapEditorPane(session, top.get(), static_cast<NetworkMap*>(maps->find(TARGET_MAP)), true));
  NetMapEditor* e = embedded->getEditor();
  ASSERT_TRUE(e->getToolbar());
  EXPECT_TRUE(e->getToolbar()->findItem(NetMapEditor::TOOL_SELECT));
  ASSERT_TRUE(e->getZoomBox());
  uint32_t zoom = 0;
  ASSERT_TRUE(e->getZoomBox()->getSelected(&zoom));
  EXPECT_EQ((int32_t)zoom, MAP_ZOOM_FIT);
  EXPECT_EQ(e->getOverviewPane(top->getWindow()), nullptr);
  // The editor of the frame starts at 100 %.
  ASSERT_TRUE(editor->getZoomBox()->getSelected(&zoom));
  EXPECT_EQ(zoom, 100u);
}

TEST_F(MapEditorTest, WheelZoomStepsThroughTheTable) {
  ASSERT_EQ(100, editor->zoom);
  // The wheel reaches the window with the focus: a click on the empty map gives it.
  clickAt(at(ED_A) + Point(0, 80));
  ASSERT_TRUE(pump([&] { return canvas()->hasFocus(); }, 5000));
  Point p = at(ED_A);
  run("xdotool mousemove " + screen(canvas(), p) + " sleep 0.2 click 4");
  ASSERT_TRUE(pump([&] { return editor->zoom == 200; }, 5000)) << editor->zoom;
  run("xdotool click 4");
  ASSERT_TRUE(pump([&] { return editor->zoom == 400; }, 5000)) << editor->zoom;
  run("xdotool click 4");
  settle(300);
  EXPECT_EQ(400, editor->zoom);
  run("xdotool click 5 sleep 0.1 click 5 sleep 0.1 click 5");
  ASSERT_TRUE(pump([&] { return editor->zoom == 75; }, 5000)) << editor->zoom;
  EXPECT_EQ(75, editor->getZoomChoice());
  StringMap::Holder saved(new StringMap);
  pane->saveSettings(saved);
  EXPECT_EQ(75u, (uint32_t)saved->getInt("zoomLevel", 0));
}

TEST_F(MapEditorTest, ALockedMapSendsNothing) {
  control("set 10 1510 locked=yes");
  ASSERT_TRUE(pump([&] { return editor->getNetworkMap()->locked; }));
  selectElements({ED_A});
  size_t from = received().size();
  Point a = at(ED_A);
  drag(a, a + Point(60, 40));
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(changesFrom(from).empty());
  EXPECT_EQ(a, at(ED_A));
  EXPECT_EQ(Point(100, 100), serverPlace(ED_A));
}

TEST_F(MapEditorTest, DrawingALinkHandsBothEndsToTheLinkWizard) {
  std::vector<std::pair<uint32_t, uint32_t>> asked;
  mapEditorHooks().addLink = [&](NetMapEditor*, NetworkMapElement* a, NetworkMapElement* b) -> IBase* {
    asked.push_back({a->getId(), b->getId()});
    return nullptr;
  };
  editor->setTool(NetMapEditor::TOOL_ADD_LINK);
  size_t from = received().size();
  drag(at(ED_C), at(ED_D));
  ASSERT_TRUE(pump([&] { return !asked.empty(); }, 5000));
  mapEditorHooks().addLink = nullptr;
  EXPECT_EQ(ED_C, asked[0].first);
  EXPECT_EQ(ED_D, asked[0].second);
  EXPECT_EQ(NetMapEditor::TOOL_SELECT, editor->getTool());
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(changesFrom(from).empty());
}

TEST_F(MapEditorTest, RemoveOfAMixedSelectionIsOneTransaction) {
  // An element and the link item: one transaction of two removals after the question.
  selectElements({ED_C});
  clickAt(linkMiddle(LINK_AB), "ctrl");
  ASSERT_TRUE(pump([&] { return selected() == std::vector<uint32_t>({ED_C, LINK_AB}); }, 5000));
  size_t from = received().size();
  front();
  run("xdotool key Delete");
  ASSERT_TRUE(pump([&] { return ui->pending != nullptr; }, 5000)) << "no question";
  ui->reply(true);
  ASSERT_TRUE(pump([&] { return editor->findElementItem(ED_C) == nullptr && editor->findLinkItem(LINK_AB) == nullptr; }));
  std::vector<Received> tx = transactionFrom(from);
  EXPECT_LE(1u, count(tx, "14"));
  EXPECT_EQ(1u, count(tx, "16"));
  EXPECT_TRUE(mentions(tx, {ED_C, LINK_AB}));
  EXPECT_EQ("", serverPlace(ED_C) == Point(-1, -1) ? "" : "ed-c is still on the server");
}

TEST_F(MapEditorTest, CopyTwoAndPasteIntoAnotherMap) {
  selectElements({ED_A, ED_B});
  front();
  run("xdotool key c");
  ASSERT_TRUE(pump([&] { return ui->clipboard.find("NetworkMapElement") != std::string::npos; })) << ui->clipboard;
  NetMapEditorPane* target = openMap(TARGET_MAP);
  ASSERT_TRUE(target);
  editor = target->getEditor();
  ASSERT_TRUE(pump([&] { return editor->getToolbar()->findItem(NetMapEditor::ID_PASTE)->enabled; }, 5000));
  size_t from = received().size();
  front();
  clickAt(Point(300, 300));
  run("xdotool key v");
  ASSERT_TRUE(pump([&] { return editor->elements.size() == 2; })) << editor->elements.size();
  std::vector<Received> tx = transactionFrom(from);
  EXPECT_EQ(1u, count(tx, "16"));
  bool targeted = false;
  for (const Received& r : tx) targeted = targeted || r.body.find(std::to_string(TARGET_MAP)) != std::string::npos;
  EXPECT_TRUE(targeted) << "the paste does not name map " << TARGET_MAP;
  closePane(target);
}

TEST_F(MapEditorTest, HoverPopupShowsTheServersText) {
  front();
  Point a = at(ED_A);
  run("xdotool mousemove " + screen(canvas(), a + Point(-3, 0)) + " sleep 0.2 mousemove " + screen(canvas(), a));
  ASSERT_TRUE(pump([&] { return editor->getLastPopup() != nullptr; }, 10000)) << "no popup";
  ElementPopup* popup = static_cast<ElementPopup*>(editor->getLastPopup());
  // The server describes the device the element shows: its name, addresses and status.
  ASSERT_TRUE(pump([&] { return text(popup->getText()) == "ed-a\r\n10.9.0.1\r\nstatus: up"; }, 10000))
      << text(popup->getText());
}

TEST_F(MapEditorTest, OpensThroughThePaneRegistryAndFromTheNetworkMapsList) {
  AMirror* maps = session->mirrorOf<NetworkMap>();
  registerNetMapEditorPane(getPaneRegistry());
  EXPECT_TRUE(getPaneRegistry()->isListed("Network Map Element"));
  // The list's open gesture hands the map to the host, which asks the registry.
  NetworkMapsPane* list = showListPane(new NetworkMapsPane(session, top.get(), nullptr));
  Ptr<OpenRecorder> open(new OpenRecorder);
  list->setOpenListener(open);
  Ptr<BaseObject>& opened = open->opened;
  Table* table = list->getTable();
  ASSERT_TRUE(pump([&] { return table->rows->rowOf(EDITOR_MAP) != nullptr; }));
  table->showItem(EDITOR_MAP);
  settle(100);
  Rect r = table->rowRect(table->rows->rowOf(EDITOR_MAP));
  bringToFront(table->getWindow());
  run("xdotool mousemove " + screen(table->getWindow(), Point(r.left + 30, r.top + r.height() / 2)) + " sleep 0.2 click --repeat 2 1");
  ASSERT_TRUE(pump([&] { return opened != nullptr; }, 10000)) << "the list did not open the map";
  IPane* made = getPaneRegistry()->createPane(session, top->getWindow(), opened);
  ASSERT_TRUE(made);
  showPane(made);
  NetMapEditorPane* editorPane = dynamic_cast<NetMapEditorPane*>(made);
  ASSERT_TRUE(editorPane);
  EXPECT_EQ("Editor", text(editorPane->getTitle()));
  ASSERT_TRUE(pump([&] { return !editorPane->getEditor()->loading; }));
  EXPECT_EQ(6u, editorPane->getEditor()->elements.size() + editorPane->getEditor()->links.size());
  (void)maps;
}

TEST_F(MapEditorTest, SelectElementScrollsItToTheCentre) {
  // "Show On Map" ends in selectElementWhenLoaded: at 400 % ed-d lies beyond the view.
  editor->setZoomLevel(400);
  canvas()->update();
  settle(200);
  editor->selectElementWhenLoaded(ED_D);
  canvas()->update();
  ASSERT_TRUE(pump([&] { return selected() == std::vector<uint32_t>({ED_D}); }, 5000));
  // In view: centred, or as near the centre as the map's extent lets the view scroll.
  Point p = at(ED_D);
  EXPECT_GT(editor->scrollOrigin.x, 0);
  EXPECT_GT(p.x, 0);
  EXPECT_LT(p.x, editor->viewSize.width);
  EXPECT_GT(p.y, 0);
  EXPECT_LT(p.y, editor->viewSize.height);
}

TEST_F(MapEditorTest, ShowOnMapOpensTheDevicesMapWithItsElementSelected) {
  registerNetMapEditorPane(getPaneRegistry());
  showObjectOnMap(session, 2103);
  IPane* shown = nullptr;
  ASSERT_TRUE(pump([&] {
    shown = openPanelWindow(session, nullptr, EDITOR_MAP);
    NetMapEditorPane* p = dynamic_cast<NetMapEditorPane*>(shown);
    if (!p || p->getEditor()->loading) return false;
    p->getEditor()->getCanvas()->update();
    return p->getEditor()->selection.size() == 1 && p->getEditor()->selection[0]->getElement()->getId() == ED_D;
  })) << "the map's window does not show ed-d selected";
  // A device on no map opens nothing.
  WindowManager* windows = session->windowManager();
  ASSERT_TRUE(windows);
  const uint32_t nowhere = (uint32_t)std::stoul(control("add 15 name=nowhere addresses=10.9.0.9"));
  AMirror* devices = session->mirrorOf<Device>();
  ASSERT_TRUE(devices && pump([&] { return devices->find(nowhere) != nullptr; }));
  size_t panels = 0;
  for (uint32_t map : {1500u, 1501u, 1502u, TARGET_MAP}) panels += windows->activate("panel", (int32_t)map, false);
  EXPECT_EQ(panels, 0u);
  showObjectOnMap(session, nowhere);
  settle(200);
  for (uint32_t map : {1500u, 1501u, 1502u, TARGET_MAP}) panels += windows->activate("panel", (int32_t)map, false);
  EXPECT_EQ(panels, 0u);
}

}  // namespace
