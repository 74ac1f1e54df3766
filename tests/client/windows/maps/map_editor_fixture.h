// The fixture of the map editor's journeys: the demo seed plus the editor's two maps
// (editor.seed beside this file) served by the test server, the editor of the map "Editor"
// shown in the test's frame, and the operator's mouse on its canvas (and in its context menu)
// through xdotool.
#pragma once
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/windows/maps/netmap_editor.h"
#include "client/windows/maps/netmap_editor_pane.h"
#include "client/windows/object_window_opener.h"
#include "model/types/netmap.h"
#include "tests/client/menu_picker.h"
#include <map>

namespace maptest {

using namespace panetest;

const uint32_t EDITOR_MAP = 1510;
const uint32_t TARGET_MAP = 1511;
const uint32_t ED_A = 9100, ED_B = 9101, ED_C = 9102, ED_D = 9103, LAN = 9104, LINK_AB = 9105;
const std::string SETOBJ = std::to_string(nv::CMD_SETOBJ);
const std::string REMOVEOBJ = std::to_string(nv::CMD_REMOVEOBJ);
const std::string ADDOBJ = std::to_string(nv::CMD_ADDOBJ);

class MapEditorTest : public PanePeerTest {
protected:
  NetMapEditorPane* pane = nullptr;
  NetMapEditor* editor = nullptr;

  std::vector<std::string> peerArguments() override {
    return {"--seed-file", std::string(ZELK_SOURCE_DIR) + "/tests/client/windows/maps/editor.seed"};
  }
  bool withFonts() override { return true; }

  void SetUp() override {
    PanePeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    session->setObjectOpener(new ObjectWindowOpener(session));
    pane = openMap(EDITOR_MAP);
    ASSERT_TRUE(pane);
    editor = pane->getEditor();
  }
  void TearDown() override {
    editor = nullptr;
    pane = nullptr;
    if (session) session->setObjectOpener(nullptr);
    PanePeerTest::TearDown();
  }

  // The editor of the map shown in the frame, loaded and painted.
  NetMapEditorPane* openMap(uint32_t id) {
    AMirror* maps = session->mirrorOf<NetworkMap>();
    if (!maps || !pump([&] { return maps->isSynced() && maps->find(id) != nullptr; })) return nullptr;
    NetMapEditorPane* made =
        showPane(new NetMapEditorPane(session, top.get(), static_cast<NetworkMap*>(maps->find(id)), false));
    if (!pump([&] { return !made->getEditor()->loading; })) return nullptr;
    made->getEditor()->getCanvas()->update();
    settle(200);
    return made;
  }
  IWindow* canvas() { return editor->getCanvas(); }
  // The view point of an element's centre.
  Point at(uint32_t elementId) {
    MapElementItem* item = editor->findElementItem(elementId);
    if (!item) return Point(-1, -1);
    item->prepare();
    return item->position - editor->scrollOrigin;
  }
  Point linkMiddle(uint32_t elementId) {
    MapLinkItem* l = editor->findLinkItem(elementId);
    return l ? l->middle() - editor->scrollOrigin : Point(-1, -1);
  }
  std::vector<uint32_t> selected() {
    std::vector<uint32_t> out;
    for (const Ptr<MapItem>& s : editor->selection) out.push_back(s->getElement() ? s->getElement()->getId() : 0);
    std::sort(out.begin(), out.end());
    return out;
  }
  void front() { bringToFront(canvas()); }
  // A left click on the canvas, with keys held ("ctrl", "shift" or "").
  void clickAt(Point p, const std::string& keys = "") {
    front();
    std::string down = keys.empty() ? "" : "keydown " + keys + " ";
    std::string up = keys.empty() ? "" : " keyup " + keys;
    run("xdotool mousemove " + screen(canvas(), p) + " sleep 0.2 " + down + "click 1" + up);
  }
  // A right click at the view point, then the menu's entries by the mouse until the effect.
  void chooseAt(Point view, const std::vector<std::string>& entries, const std::function<bool()>& effect,
                std::vector<std::string>* offered = nullptr) {
    clienttest::MenuPicker pick(entries);
    front();
    run("xdotool mousemove " + screen(canvas(), view) + " sleep 0.2 click 3");
    ASSERT_TRUE(pump([&] { return pick.done() && effect(); }, 15000))
        << "the context menu did not answer; last menu seen: " << ::testing::PrintToString(pick.lastSeen());
    if (offered) *offered = pick.lastSeen();
  }
  // A press at one point, moves in steps, and the release at another.
  void drag(Point from, Point to, int button = 1) {
    front();
    std::string b = std::to_string(button);
    std::string cmd = "xdotool mousemove " + screen(canvas(), from) + " sleep 0.2 mousedown " + b + " sleep 0.1";
    for (int i = 1; i <= 4; ++i) {
      Point p(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4);
      cmd += " mousemove " + screen(canvas(), p) + " sleep 0.1";
    }
    cmd += " mouseup " + b;
    run(cmd);
  }
  // Selects the elements with a click and Ctrl-clicks, checked in the selection. Each click
  // is done when the canvas has also had its release: the selection changes at the press,
  // and a release still on its way would otherwise meet the tool the test takes next.
  void selectElements(const std::vector<uint32_t>& ids) {
    for (size_t i = 0; i < ids.size(); ++i) {
      Point p = at(ids[i]);
      clickAt(p, i == 0 ? "" : "ctrl");
      std::vector<uint32_t> want(ids.begin(), ids.begin() + i + 1);
      std::sort(want.begin(), want.end());
      ASSERT_TRUE(pump([&] { return selected() == want && !editor->isButtonDown() && !canvas()->hasCapture(); }, 5000))
          << "selecting " << ids[i];
    }
  }
  // The element's place as the server has it.
  Point serverPlace(uint32_t id) {
    std::string all = " " + peer.control("get 74 " + std::to_string(id));
    auto value = [&](const char* name) {
      std::string key = std::string(" ") + name + "=";
      size_t p = all.find(key);
      return p == std::string::npos ? -1 : atoi(all.c_str() + p + key.size());
    };
    return Point(value("itemX"), value("itemY"));
  }
  // The element's place as the client's mirror has it.
  Point mirrorPlace(uint32_t id) {
    BaseObject* o = editor->getElementMirror()->find(id);
    NetworkMapElement* e = static_cast<NetworkMapElement*>(o);
    return e ? Point((int32_t)e->itemX, (int32_t)e->itemY) : Point(-1, -1);
  }
  // The transaction messages (begin 15, containers 14, finish 16) from the index on.
  std::vector<Received> transactionFrom(size_t index) {
    std::vector<Received> out;
    for (const Received& r : changesFrom(index))
      if (r.to == "103, 1") out.push_back(r);
    return out;
  }
  // Whether the messages name every id (the transcript prints the containers' messages).
  static bool mentions(const std::vector<Received>& list, const std::vector<uint32_t>& ids) {
    std::string all;
    for (const Received& r : list) all += r.body;
    for (uint32_t id : ids)
      if (all.find(std::to_string(id)) == std::string::npos) return false;
    return true;
  }
  size_t count(const std::vector<Received>& list, const std::string& cmd) {
    return (size_t)std::count_if(list.begin(), list.end(), [&](const Received& r) { return r.cmd == cmd; });
  }
  // The element items' places on the map, by element id.
  std::map<uint32_t, Point> itemPlaces() {
    std::map<uint32_t, Point> places;
    for (const Ptr<MapElementItem>& item : editor->elements) places[item->getElement()->getId()] = item->mapPosition();
    return places;
  }
  // After a layout whose messages come from the index on: its transaction reached the server
  // and came back, and every item stands elsewhere than it stood before.
  ::testing::AssertionResult laidOut(size_t from, const std::map<uint32_t, Point>& before) {
    if (!pump([&] { return count(transactionFrom(from), "16") >= 1; }))
      return ::testing::AssertionFailure() << "no transaction";
    if (!roundTrip()) return ::testing::AssertionFailure() << "no round trip";
    bool moved = pump([&] {
      for (const auto& place : itemPlaces()) {
        auto was = before.find(place.first);
        if (was != before.end() && was->second == place.second) return false;
      }
      return true;
    });
    if (!moved) return ::testing::AssertionFailure() << "the places did not all change";
    return ::testing::AssertionSuccess();
  }
};

}  // namespace maptest
