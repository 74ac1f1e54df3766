// The map editor's context menu and toolbar drop-downs as the operator uses them, with the
// real mouse and keys under wine against the test server: a tool of a device's "Tools"
// submenu runs that tool, also after a drop-down was left without a choice; "Notes" opens
// the notes of the element's object; "Torch" starts the torch on the link's master
// interface and is offered only for a link whose master router is one of its ends; a
// dependency drawn with "Add Dependency" reaches the server, and two dependencies of one
// device removed together leave the device without either; a link element's "Label" offers
// the identifiers of a walk of the link's master device; "Open Separately" shows the
// submap's whole map in a window of its own.
#include "tests/client/windows/maps/map_editor_fixture.h"
#include "client/map/core/map_geometry.h"
#include "client/panes/pane_registry.h"
#include "client/panes/panel_frame.h"
#include "client/tools/snmp/snmp_walk_view.h"
#include "client/widgets/code_editor_field.h"
#include "client/windows/maps/map_windows.h"
#include "client/windows/maps/network_map_element_window.h"
#include "client/windows/notes_window.h"
#include "gui/form.h"
#include "gui/optionalviews.h"
#include "gui/persist_manager.h"
#include "model/types/device.h"
#include "model/types/tool.h"
#include "tests/gui/menu_keys.h"

using namespace maptest;

namespace {

// A tool whose id (3) the picture formats of the "Tools" drop-down's "Export" also number.
const uint32_t QUICK_PING = 3;

// The element window the opener made last.
ObjectWindow*& lastElementWindow() {
  static ObjectWindow* window = nullptr;
  return window;
}
ObjectWindow* recordElementWindow(IWindow* parent, Session* s, AMirror* m, ObjectArray* o) {
  return lastElementWindow() = newNetworkMapElementWindow(parent, s, m, o);
}

class MapContextMenuTest : public MapEditorTest {
protected:
  void SetUp() override {
    MapEditorTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    registerMapWindows();
    lastElementWindow() = nullptr;
    setObjectWindowFactory("Network Map Element", &recordElementWindow);
    registerNetMapEditorPane(getPaneRegistry());
    // The frame as wide as the editor's toolbar, whose drop-downs lie at its right.
    IWindow* frame = top->getWindow();
    Rect wide(0, 40, 1270, 40 + 560);
    frame->setRect(nullptr, &wide, 0);
    frame->layout();
    frame->update();
    settle(100);
  }
  void TearDown() override {
    registerMapWindows();
    lastElementWindow() = nullptr;
    MapEditorTest::TearDown();
  }
  // A view point on the item where a click finds it (the topmost item there).
  Point pointOn(MapItem* item) {
    item->prepare();
    Rect b = item->getBounds();
    Point middle((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    if (MapDependencyItem* d = dynamic_cast<MapDependencyItem*>(item))
      middle = Point((d->parentPoint.x + d->childPoint.x) / 2, (d->parentPoint.y + d->childPoint.y) / 2);
    for (int r = 0; r < 8; ++r)
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
          if (editor->hitTest(middle + Point(dx, dy)) == item) return middle + Point(dx, dy) - editor->scrollOrigin;
    ADD_FAILURE() << "no point finds the item";
    return Point(-1, -1);
  }
  MapDependencyItem* dependency(uint32_t childElement, uint32_t parentElement) {
    for (const Ptr<MapDependencyItem>& d : editor->dependencies)
      if (d->childEnd && d->parentEnd && d->childEnd->getElement()->getId() == childElement &&
          d->parentEnd->getElement()->getId() == parentElement)
        return d;
    return nullptr;
  }
  // A field of an object as the server has it ("" when absent).
  std::string serverField(uint32_t list, uint32_t id, const std::string& name) {
    std::string all = " " + peer.control("get " + std::to_string(list) + " " + std::to_string(id));
    size_t p = all.find(" " + name + "=");
    if (p == std::string::npos) return std::string();
    p += name.size() + 2;
    return all.substr(p, all.find(' ', p) - p);
  }
  // The captions of a menu's entries, in order.
  static std::vector<std::string> captions(IMenu* menu) {
    std::vector<std::string> out;
    for (int i = 0; menu && i < GetMenuItemCount(menu->getHandle()); ++i) {
      char buffer[64] = {};
      GetMenuStringA(menu->getHandle(), (UINT)i, buffer, sizeof buffer, MF_BYPOSITION);
      out.push_back(buffer);
    }
    return out;
  }
  bool open(const char* kind, uint32_t key) { return session->windowManager()->activate(kind, (int32_t)key, false); }
  Device* device(uint32_t id) { return static_cast<Device*>(session->mirrorOf<Device>()->find(id)); }
};

// Both drop-downs left with Escape, then the device's tool "Quick ping" (id 3) from the
// context menu: the ping window of the device's address opens, and no picture is exported.
TEST_F(MapContextMenuTest, AToolOfTheContextMenuRunsAfterADropDownWasLeft) {
  control("4 " + std::to_string(QUICK_PING) + " name=\"Quick ping\" type=0 deviceID=-1");
  AMirror* tools = session->mirrorOf<Tool>();
  ASSERT_TRUE(tools && pump([&] { return tools->find(QUICK_PING) != nullptr; }));
  ASSERT_TRUE(device(2100));
  const uint32_t address = device(2100)->addresses[0];
  for (int32_t dropDown : {(int32_t)NetMapEditor::ID_TOOLS, (int32_t)NetMapEditor::ID_ADD}) {
    SCOPED_TRACE(dropDown);
    session->windowManager()->closeAll();
    ASSERT_FALSE(open("ping", address));
    {
      MenuKeys escape("Escape");
      pressItem(editor->getToolbar(), dropDown);
      // The drop-down shows from a timer of the loop after the press.
      ASSERT_TRUE(pump([&] { return escape.typed() && !shownMenuWindow(); }, 15000)) << "the drop-down did not show";
      escape.join();
      ASSERT_FALSE(escape.forced()) << "the drop-down stayed open";
    }
    EXPECT_EQ(NetMapEditor::TOOL_SELECT, editor->getTool()) << "the dismissed drop-down chose a tool";
    chooseAt(at(ED_A), {"Tools", "Quick ping"}, [&] { return open("ping", address); });
    if (HasFatalFailure()) return;
  }
}

// "Notes" of a device element opens the device's notes, and of a link item the link's; a
// second "Notes" raises the open window.
TEST_F(MapContextMenuTest, NotesOpensTheNotesOfTheElementsObject) {
  WindowManager* windows = session->windowManager();
  chooseAt(at(ED_A), {"Notes"}, [&] { return open(NOTES_WINDOW_KIND, 2100); });
  if (HasFatalFailure()) return;
  uint32_t count = windows->size();
  chooseAt(at(ED_A), {"Notes"}, [] { return true; });
  if (HasFatalFailure()) return;
  settle(300);
  EXPECT_EQ(count, windows->size()) << "a second notes window of the device";
  chooseAt(pointOn(editor->findLinkItem(LINK_AB)), {"Notes"}, [&] { return open(NOTES_WINDOW_KIND, 1650); });
  EXPECT_FALSE(open(NOTES_WINDOW_KIND, ED_A)) << "the element's own id";
}

// "Torch" on a link mastered by a Pallix router at one of its ends: the torch starts on that
// router's master interface. A link mastered by a device that is not one of its ends offers
// no "Torch".
TEST_F(MapContextMenuTest, TorchStartsOnTheLinksMasterInterface) {
  control("set 15 2100 pallix=yes");
  control("set 31 1650 masteringType=1 masterDevice=2100 masterInterface=6001");
  ASSERT_TRUE(pump([&] {
    MapLinkItem* l = editor->findLinkItem(LINK_AB);
    return l && l->link && l->link->masteringType == 1 && l->link->masterInterface == 6001 && device(2100)->pallix;
  }));
  const size_t from = received().size();
  chooseAt(pointOn(editor->findLinkItem(LINK_AB)), {"Torch"}, [&] {
    for (const Received& r : receivedFrom(from, {"1"}))
      if (r.to == "103, 78, 2100, 45, 5") return true;
    return false;
  });
  if (HasFatalFailure()) return;
  std::string masterInterface;
  for (const Received& r : receivedFrom(from, {"1"}))
    if (r.to == "103, 78, 2100, 45, 5")
      for (const auto& f : r.fields)
        if (f.first == "0x08000001") masterInterface = f.second;
  EXPECT_EQ("6001", masterInterface);
  EXPECT_TRUE(open("torch", (uint32_t)(uintptr_t)device(2100)));

  // Mastered by ed-c, which the link does not end at: no "Torch" (the menu's "Notes" closes it).
  control("set 31 1650 masterDevice=2102");
  control("set 15 2102 pallix=yes");
  ASSERT_TRUE(pump([&] { return editor->findLinkItem(LINK_AB)->link->masterDevice == 2102 && device(2102)->pallix; }));
  chooseAt(pointOn(editor->findLinkItem(LINK_AB)), {"Notes"}, [&] { return open(NOTES_WINDOW_KIND, 1650); });
  if (HasFatalFailure()) return;
  EXPECT_EQ(captions(editor->getContextMenu()), (std::vector<std::string>{"Settings", "Appearance", "Notes", "Remove"}));
}

// In the dependency layer: "Add Dependency" of the empty map's menu, a drag from ed-a onto
// ed-d makes ed-d depend on ed-a too; then both dependencies of ed-d, selected together,
// go with "Remove" in one change of ed-d.
TEST_F(MapContextMenuTest, DependenciesDrawnAndTwoOfOneDeviceRemovedTogether) {
  // ed-a below the row, so that its dependency does not run over ed-b and ed-c.
  control("set 74 9100 itemY=260");
  ASSERT_TRUE(pump([&] { return mirrorPlace(ED_A) == Point(100, 260); }));
  editor->setLayer(1);
  canvas()->update();
  ASSERT_TRUE(dependency(ED_D, ED_C));
  ASSERT_LT(at(ED_A).y + 20, editor->viewSize.height);
  std::vector<std::string> offered;
  chooseAt(Point(500, 250), {"Add Dependency"}, [&] { return editor->getTool() == NetMapEditor::TOOL_ADD_DEPENDENCY; },
           &offered);
  if (HasFatalFailure()) return;
  EXPECT_EQ(offered, (std::vector<std::string>{"Add Device", "Add Dependency"}));
  drag(at(ED_A), at(ED_D));
  ASSERT_TRUE(pump([&] { return serverField(15, 2103, "parentIDs") == "2102,2100"; }))
      << serverField(15, 2103, "parentIDs");
  ASSERT_TRUE(pump([&] { return dependency(ED_D, ED_A) != nullptr; }));
  canvas()->update();
  settle(100);

  MapDependencyItem* onC = dependency(ED_D, ED_C);
  MapDependencyItem* onA = dependency(ED_D, ED_A);
  ASSERT_TRUE(onC && onA);
  // A lone dependency takes no Ctrl-click: from ed-c, both dependencies added, ed-c taken off.
  selectElements({ED_C});
  if (HasFatalFailure()) return;
  clickAt(pointOn(onC), "ctrl");
  ASSERT_TRUE(pump([&] { return editor->selection.size() == 2 && !editor->isButtonDown(); }, 5000));
  clickAt(pointOn(onA), "ctrl");
  ASSERT_TRUE(pump([&] { return editor->selection.size() == 3 && !editor->isButtonDown(); }, 5000));
  clickAt(at(ED_C), "ctrl");
  ASSERT_TRUE(pump([&] {
    return editor->selection.size() == 2 && editor->selection[0].get() == onC && editor->selection[1].get() == onA &&
           !editor->isButtonDown();
  }, 5000)) << editor->selection.size();
  const size_t from = received().size();
  chooseAt(pointOn(onA), {"Remove"}, [&] { return receivedFrom(from, {SETOBJ}).size() == 1; });
  if (HasFatalFailure()) return;
  ASSERT_TRUE(roundTrip());
  // One change of ed-d's device without either parent; nothing else.
  EXPECT_EQ("", serverField(15, 2103, "parentIDs"));
  std::vector<Received> changes = changesFrom(from);
  ASSERT_EQ(1u, changes.size());
  EXPECT_EQ("103, 15", changes[0].to);
  EXPECT_TRUE(changes[0].has("STD_ID", "2103")) << changes[0].body;
  ASSERT_TRUE(pump([&] { return editor->dependencies.empty(); }));
}

// The "Label" of a link element offers, through "Insert Oid", the identifiers of a walk of
// the link's master device (ed-a), not the MIB's.
TEST_F(MapContextMenuTest, ALinkLabelWalksTheLinksMasterDevice) {
  ASSERT_TRUE(device(2100));
  chooseAt(pointOn(editor->findLinkItem(LINK_AB)), {"Appearance"}, [&] { return open("Network Map Element", LINK_AB); });
  if (HasFatalFailure()) return;
  NetworkMapElementWindow* w = dynamic_cast<NetworkMapElementWindow*>(lastElementWindow());
  ASSERT_TRUE(w && w->getWindow());
  NetworkMapElement* shown = static_cast<NetworkMapElement*>(w->getWorkingCopy());
  ASSERT_EQ(1u, shown->type);
  ASSERT_EQ(1650u, shown->linkID);
  CodeEditorField* label = nullptr;
  for (const Ptr<View>& v : w->getForm()->getViewGroup()->getViews())
    if (OptView* opt = dynamic_cast<OptView*>(v.get()))
      if (CodeEditorField* f = dynamic_cast<CodeEditorField*>(opt->getInner())) label = f;
  ASSERT_TRUE(label) << "no label template";
  // Its own label switched on, as the check box does.
  shown->itemUseLabel = true;
  w->getForm()->load();
  ASSERT_TRUE(label->takesInput());
  pressItem(label->getButtons(), CodeEditorField::INSERT_OID);
  ASSERT_TRUE(pump([&] { return label->getChooser() != nullptr; }, 5000)) << "nothing to choose from";
  ASSERT_TRUE(label->getPicker()) << "the MIB's identifiers, not the master device's walk";
  EXPECT_EQ(label->getPicker()->address, device(2100)->addresses[0]);
}

// "Open Separately" of a submap element (here of the map "Editor" itself): the submap's
// window shows its whole map, painted.
TEST_F(MapContextMenuTest, OpenSeparatelyShowsTheWholeSubmap) {
  uint32_t submap = (uint32_t)std::stoul(control("add 74 name=self mapID=1510 type=0 itemType=2 itemID=1510 itemX=500 itemY=220"));
  ASSERT_TRUE(pump([&] { return editor->findElementItem(submap) != nullptr; }));
  canvas()->update();
  selectElements({submap});
  if (HasFatalFailure()) return;
  chooseAt(at(submap), {"Open Separately"}, [&] { return session->windowManager()->find("panel", EDITOR_MAP) != nullptr; });
  if (HasFatalFailure()) return;
  NetMapEditorPane* shown = dynamic_cast<NetMapEditorPane*>(static_cast<IPane*>(session->windowManager()->find("panel", EDITOR_MAP)));
  ASSERT_TRUE(shown);
  NetMapEditor* separate = shown->getEditor();
  IWindow* separateCanvas = separate->getCanvas();
  ASSERT_TRUE(pump([&] { return !separate->loading; }));
  // The canvas shows the whole map (inside its edge) without scrolling.
  Size extent;
  Point mapExtent;
  separate->computeExtent(extent, mapExtent);
  ASSERT_GT(extent.width, 580) << "the map's elements reach x = 580";
  Rect client = separateCanvas->getClientRect();
  ASSERT_GE(client.width() - 2, extent.width) << client.width() << " x " << client.height();
  ASSERT_GE(client.height() - 2, extent.height) << client.width() << " x " << client.height();
  separateCanvas->update();
  ASSERT_TRUE(pump([&] { return separate->viewSize.height > 0; }));
  EXPECT_GE(separate->viewSize.width, separate->contentExtent.width);
  EXPECT_GE(separate->viewSize.height, separate->contentExtent.height);
  EXPECT_EQ(Point(0, 0), separate->scrollOrigin);

  // And paints it: ed-d's fill beside its label, and the empty map under it.
  ASSERT_TRUE(bringToFront(separateCanvas));
  MapElementItem* shownD = separate->findElementItem(ED_D);
  ASSERT_TRUE(shownD);
  shownD->prepare();
  Rect bounds = shownD->getBounds();
  Point fill(bounds.left + 4, (bounds.top + bounds.bottom) / 2);
  Point empty(fill.x, bounds.bottom + 8);
  COLORREF background = (COLORREF)separate->NetMapDrawer::getBackgroundColor();
  Point origin = separateCanvas->clientToScreen(Point(0, 0));
  std::string shot = unixPath("map-separate-shot.png");
  std::string seen = "no screenshot";
  EXPECT_TRUE(pump([&] {
    ::remove(shot.c_str());
    separateCanvas->update();
    int status = -1;
    run("import -window root -crop " + std::to_string(client.width()) + "x" + std::to_string(client.height()) + "+" +
            std::to_string(origin.x) + "+" + std::to_string(origin.y) + " +repage '" + shot + "'",
        &status);
    drawtest::Pixels pixels;
    if (status != 0 || !pixels.read(shot) || pixels.width <= fill.x || pixels.height <= empty.y) return false;
    bool painted = !pixels.matches(fill.x, fill.y, background, 8) && pixels.matches(empty.x, empty.y, background, 0);
    seen = painted ? "" : "the element's fill or the empty map differ from the map's painting";
    return painted;
  }, 10000)) << seen;
}

}  // namespace
