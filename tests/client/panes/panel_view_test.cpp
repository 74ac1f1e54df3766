// The panel dashboard over the test server's demo panel (a split of the Headquarters map
// and the device list), on the test's display with real input (xdotool): the tree built
// from the server's records and its splitter drawn; a divider dragged with the mouse, whose
// share reaches the server (the server's transcript of what it received, and its record);
// a cell split and closed with its title-bar buttons through the panel commands, the tree
// following the server's notifications with the panes kept; the buttons a cell offers by
// its content, as root, empty and locked; records that form a cycle, name a missing element
// or nest deeper than any screen; an object dragged out of a pane into a cell; objects that
// go and come back; the cells' state in "objMeta" and its limit; opening and adding lists;
// and the main window's local layout. The panes in the cells are stand-ins registered for
// the element types the demo panel shows.
#include "tests/net/live_loop.h"  // first: Winsock's headers before the C library's
#include "base/member_listener.h"
#include "client/panes/core/split_geometry.h"
#include "client/panes/ipane.h"
#include "client/panes/pane_registry.h"
#include "client/panes/panel_cell.h"
#include "client/panes/panel_split.h"
#include "client/panes/panel_view.h"
#include "client/panes/view_pane.h"
#include "client/session/session.h"
#include "gui/dc.h"
#include "gui/gdi.h"
#include "gui/keyboard.h"
#include "gui/layout.h"
#include "gui/resource.h"
#include "gui/toplevel.h"
#include "model/types/connection_lookups.h"
#include "model/types/panel.h"
#include "model/types/registry.h"
#include "model/types/types.h"
#include "tests/client/drawing_test_util.h"
#include "tests/client/round_trip.h"
#include "tests/gui/gui_test_util.h"
#include "tests/gui/reference_picture.h"
#include "tests/host_tools.h"
#include "tests/net/peer_process.h"
#include <gtest/gtest.h>
#include <ole2.h>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace panel_view_test {

using namespace drawtest;

namespace {

const DWORD WAIT_MS = 15000;
const uint32_t NONE = 0xFFFFFFFFu;
const uint32_t PANEL = 500, TOP = 501, MAP_CELL = 502, DEVICE_CELL = 503;
const uint32_t MAP = 1500, DEVICES = 15;

std::string text(const string& s) { return std::string(s.c_str(), s.length()); }

// ---- stand-in panes ------------------------------------------------------------------------

class StandInPane;
// The live stand-ins by the id of the object they show, and how many were made.
std::map<uint32_t, StandInPane*> liveStandIns;
int standInsMade = 0;

// The window of a stand-in: a plain colour; a left click drags the pane's object out.
class StandInBody : public WidgetBase {
public:
  StandInBody(StandInPane* pane, COLORREF colour) : pane(pane), colour(colour) {}
  void make(IWindow* parent) { window = createCanvasWindow(parent, this, WS_CHILD | WS_VISIBLE, 0, false, true); }
  // Whatever room it is offered.
  Size getPreferredSize(int32_t width, int32_t height) override {
    return Size(width < 0 ? 100 : width, height < 0 ? 100 : height);
  }
  bool onMessage(uint32_t m, WPARAM, LPARAM, LRESULT* r) override;
  StandInPane* pane;
  COLORREF colour;
};

// A pane of a test: the object's name as its title, the forbidden cell actions given, a
// "zoom" setting (and optional padding) as its state, and its object dragged out on a click.
class StandInPane : public ViewPane {
public:
  StandInPane(IWindow* parent, BaseObject* object, uint32_t forbidden, COLORREF colour)
      : ViewPane(parent), object(object), forbidden(forbidden) {
    ++standInsMade;
    liveStandIns[object->getId()] = this;
    dragObject = object;
    body = new StandInBody(this, colour);
    body->make(getContainerWindow());
    getContainer()->setCenter(body->getWindow());
  }
  ~StandInPane() override {
    auto it = liveStandIns.find(object->getId());
    if (it != liveStandIns.end() && it->second == this) liveStandIns.erase(it);
    if (body) body->pane = nullptr;
  }
  string getTitle() override { return object->name; }
  uint32_t getForbiddenCellActions() override { return forbidden; }
  void loadSettings(const StringMap& s) override {
    ++loads;
    zoom = s.getInt("zoom", -1);
  }
  void saveSettings(StringMap::Holder& s) override {
    StringMap::set(s, "zoom", zoom);
    if (padding) {
      std::string pad(padding, 'x');
      StringMap::set(s, "pad", pad.data(), (uint32_t)pad.size());
    }
  }
  void dragOut() { tellDrag(dragObject, this); }
  void navigateTo(BaseObject* other) { tellNavigate(other, this); }
  void changed() { tellSettingsChanged(); }

  Ptr<BaseObject> object;
  // What a click drags out (the object by default).
  Ptr<BaseObject> dragObject;
  uint32_t forbidden;
  Ptr<StandInBody> body;
  int32_t zoom = 100;
  uint32_t padding = 0;
  int loads = 0;
};

bool StandInBody::onMessage(uint32_t m, WPARAM, LPARAM, LRESULT* r) {
  if (m == WM_LBUTTONDOWN && pane) {
    pane->dragOut();
    *r = 0;
    return true;
  }
  if (m != WM_PAINT) return false;
  Ptr<DC> dc(newPaintDC(window));
  Ptr<Brush> fill(createSolidBrush(colour));
  dc->fillRect(window->getClientRect(), fill);
  *r = 0;
  return true;
}

const COLORREF MAP_COLOUR = RGB(40, 120, 200), LIST_COLOUR = RGB(200, 160, 40), CONTENTS_COLOUR = RGB(90, 170, 90);

IPane* makeMapStandIn(Session*, IWindow* parent, BaseObject* object) {
  return new StandInPane(parent, object, ViewPane::FORBIDDEN_SPLITS, MAP_COLOUR);
}
IPane* makeListStandIn(Session*, IWindow* parent, BaseObject* object) {
  return new StandInPane(parent, object, ViewPane::FORBIDDEN_SPLITS, LIST_COLOUR);
}
IPane* makeContentsStandIn(Session*, IWindow* parent, BaseObject* object) {
  return new StandInPane(parent, object, 255, CONTENTS_COLOUR);
}

// A listener that calls a function with the event.
class Call : public EventListener {
public:
  explicit Call(std::function<void(IEvent*)> f) : f(std::move(f)) {}
  void onEvent(IEvent* e) override { f(e); }
  std::function<void(IEvent*)> f;
};

// Counts the left-button releases of real input that this thread takes from its queue for
// the windows of one top-level window (a WH_GETMESSAGE hook): a click or a drag has been
// delivered once its release has.
class ReleaseCounter {
public:
  explicit ReleaseCounter(HWND top) {
    root() = top;
    count() = 0;
    hook = SetWindowsHookExW(WH_GETMESSAGE, &ReleaseCounter::onMessage, nullptr, GetCurrentThreadId());
  }
  ~ReleaseCounter() {
    if (hook) UnhookWindowsHookEx(hook);
    root() = nullptr;
  }
  bool hooked() const { return hook != nullptr; }
  int releases() const { return count(); }

private:
  static HWND& root() {
    static HWND h = nullptr;
    return h;
  }
  static int& count() {
    static int n = 0;
    return n;
  }
  static LRESULT CALLBACK onMessage(int code, WPARAM removal, LPARAM param) {
    const MSG* m = reinterpret_cast<const MSG*>(param);
    if (code == HC_ACTION && removal == PM_REMOVE && m->message == WM_LBUTTONUP && root() &&
        (m->hwnd == root() || IsChild(root(), m->hwnd)))
      ++count();
    return CallNextHookEx(nullptr, code, removal, param);
  }
  HHOOK hook = nullptr;
};

// ---- the fixture -----------------------------------------------------------------------------

class PanelViewTest : public ::testing::Test {
protected:
  std::unique_ptr<nettest::LiveLoop> loop;
  nettest::PeerProcess peer;
  Ptr<Session> session;
  Ptr<TopWindow> top;
  Ptr<PanelView> view;
  std::string transcriptPath;

  void SetUp() override {
    ZELK_REQUIRE_TOOLS("xdotool", "import");
    loop.reset(new nettest::LiveLoop);
    static bool hooked = false;
    if (!hooked) {
      getHandleManager().addHook(HandleManager::Hook(&keyboardHook));
      getHandleManager().addHook(HandleManager::Hook(&translateHook));
      hooked = true;
    }
    registerObjectTypes();
    OleInitialize(nullptr);
    createResourceImages(GetModuleHandleW(nullptr));
    transcriptPath = unixPath(std::string("panel_view_transcript_") +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    ::remove(transcriptPath.c_str());
    ASSERT_TRUE(peer.start({"--control-port", "0", "--seed-file", std::string(ZELK_SOURCE_DIR) + "/tests/peer/seeds/demo.seed",
                            "--transcript", transcriptPath}))
        << peer.error();
    session = new Session;
    Ptr<ServerLogin> login(new ServerLogin("127.0.0.1", peer.port(), "admin", ""));
    session->connect(login, Session::StatusCallback());
    ASSERT_TRUE(loop->run([&] { return session->getStatus() == 2; }, WAIT_MS)) << text(session->getStatusText());
    // What a client session loads before it opens the panel: the lists the contents offer.
    AMirror* maps = session->mirrorOf<NetworkMap>();
    AMirror* charts = session->mirrorOf<Chart>();
    ASSERT_TRUE(maps && charts);
    ASSERT_TRUE(loop->run([&] { return maps->isSynced() && charts->isSynced(); }, WAIT_MS));
    PaneRegistry* registry = getPaneRegistry();
    registry->registerPane("Network Map Element", &makeMapStandIn, true);
    registry->registerPane("Device", &makeListStandIn, true);
    registry->registerPane("Object List", &makeContentsStandIn, true);
    registerPanelView(registry);
    standInsMade = 0;
  }
  void TearDown() override {
    if (top && top->getWindow()) top->getWindow()->destroy();
    view = nullptr;
    top = nullptr;
    if (session) session->disconnect();
    session = nullptr;
    if (loop) {
      loop->idle(50);
      loop.reset();
    }
    releasePanelResources();
    releaseResourceImages();
    OleUninitialize();
    if (HasFailure()) std::cerr << "test server log:\n" << peer.log() << std::endl;
    peer.stop();
  }

  bool pump(const std::function<bool()>& done, DWORD ms = WAIT_MS) { return loop->run(done, ms); }
  void settle(DWORD ms = 150) { loop->idle(ms); }
  // A round trip to the server (tests/client/round_trip.h): afterwards the server has
  // everything the client sent before it, and the client everything the server sent.
  bool roundTrip() { return clienttest::roundTrip(session, *loop); }

  std::string control(const std::string& line) {
    std::string answer = peer.control(line);
    EXPECT_EQ(answer.rfind("ok", 0), 0u) << line << " -> " << answer;
    return answer.size() > 3 ? answer.substr(3) : std::string();
  }
  // The fields of a server record by name, as the control line "get" tells them.
  std::map<std::string, std::string> record(const std::string& list, uint32_t id) {
    std::map<std::string, std::string> fields;
    std::istringstream in(peer.control("get " + list + " " + std::to_string(id)));
    std::string word;
    in >> word;
    if (word != "ok") return fields;
    while (in >> word) {
      size_t eq = word.find('=');
      if (eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return fields;
  }

  // A top-level window of 800 x 500 client pixels at (40, 40) holding the pane.
  void host(IPane* pane) {
    IWindow* w = top->getWindow();
    top->setCenter(pane);
    Size client(800, 500);
    Size outer = w->getFrameSize(&client);
    Rect frame(40, 40, 40 + outer.width, 40 + outer.height);
    w->setRect(nullptr, &frame, 0);
    w->show(true);
    SetForegroundWindow(w->getHandle());
    w->layout();
    w->update();
  }
  void openStored(uint32_t panelId = PANEL) {
    Size size(800, 500);
    top = newTopWindow(nullptr, "panel", nullptr, 0, 0, true, &size);
    ASSERT_TRUE(top && top->getWindow());
    AMirror* panels = session->mirrorOf<Panel>();
    ASSERT_TRUE(panels);
    ASSERT_TRUE(pump([&] { return panels->isSynced(); }));
    Panel* panel = static_cast<Panel*>(panels->find(panelId));
    ASSERT_TRUE(panel);
    view = static_cast<PanelView*>(getPaneRegistry()->createPane(session, top->getWindow(), panel));
    ASSERT_TRUE(view);
    host(view);
    ASSERT_TRUE(pump([&] { return !view->isLoading() && view->rootNode(); }));
    settle();
  }

  PanelSplit* split(PanelElementView* node) { return dynamic_cast<PanelSplit*>(node); }
  PanelCell* cell(PanelElementView* node) { return dynamic_cast<PanelCell*>(node); }
  PanelElementView* node(uint32_t elementId) { return view->rootNode() ? view->rootNode()->findById(elementId) : nullptr; }
  // The leaf whose pane shows the object, or null.
  PanelCell* showing(uint32_t objectId) {
    auto it = liveStandIns.find(objectId);
    if (it == liveStandIns.end() || !view->rootNode()) return nullptr;
    return cell(view->rootNode()->findByContent(it->second));
  }
  // The shape of the tree as text: "501(502:1500,503:15)", a leaf without element "-",
  // a leaf without pane "502:empty".
  std::string shape(PanelElementView* n) {
    if (!n) return "null";
    std::string id = n->getElement()->id == -1 ? std::string("-") : std::to_string(n->getElement()->id);
    if (PanelSplit* s = split(n)) return id + "(" + shape(s->getFirst()) + "," + shape(s->getSecond()) + ")";
    PanelCell* c = cell(n);
    std::string shown = "empty";
    for (auto& e : liveStandIns)
      if (c && c->getContent() == e.second) shown = std::to_string(e.first);
    return id + ":" + shown;
  }
  std::string shape() { return shape(view->rootNode()); }

  Point screen(Point client) { return view->getCanvas()->clientToScreen(client); }
  std::string at(Point client) {
    Point s = screen(client);
    return std::to_string(s.x) + " " + std::to_string(s.y);
  }
  void click(Point client) {
    run("xdotool mousemove --sync " + at(client) + " click 1");
  }
  // A screenshot (kept as NAME.png in the test's folder) taken once the display shows the
  // view's top-level window as it drew itself; `drawn` is that drawing, for the test's checks
  // of known colours at known places.
  void screenshot(const std::string& name, WindowDrawing& drawn) {
    Screenshot shot;
    HWND frame = GetAncestor(view->getCanvas()->getHandle(), GA_ROOT);
    double share = awaitOnScreen(frame, unixPath(name), shot, drawn, [&] { loop->idle(50); });
    EXPECT_GE(share, 0.995) << name << ": the screenshot does not show the window as it drew itself";
    // The window's client area as the reference shows it (tests/client/panes/data/NAME.png).
    EXPECT_TRUE(reference::clientMatches(shot, frame, reference::path("tests/client/panes", name), unixPath(name)));
  }
  // A rectangle of the view's canvas in the drawing's pixels.
  Rect inDrawing(const WindowDrawing& drawn, const Rect& canvasRect) {
    Point p = view->getCanvas()->clientToScreen(canvasRect.topLeft());
    return Rect(p.x - drawn.left, p.y - drawn.top, p.x - drawn.left + canvasRect.width(),
                p.y - drawn.top + canvasRect.height());
  }
  // The splitter bar across the drawing at the canvas point: a light line, the face, a dark
  // line (x along a side-by-side bar, y along one above the other).
  void expectBar(const WindowDrawing& drawn, Point canvasPoint, bool across) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    Point p = inDrawing(drawn, Rect(canvasPoint.x, canvasPoint.y, canvasPoint.x + 1, canvasPoint.y + 1)).topLeft();
    const int dx = across ? 1 : 0, dy = across ? 0 : 1;
    EXPECT_EQ(drawn.at(p.x, p.y), scaleColor(face, 110)) << "the bar's light line at " << canvasPoint.x << "," << canvasPoint.y;
    EXPECT_EQ(drawn.at(p.x + dx, p.y + dy), face) << "the bar's face";
    EXPECT_EQ(drawn.at(p.x + 2 * dx, p.y + 2 * dy), scaleColor(face, 90)) << "the bar's dark line";
  }
  // The pixels of the colour in a rectangle of the canvas.
  int colourIn(const WindowDrawing& drawn, const Rect& canvasRect, COLORREF colour) {
    Rect r = inDrawing(drawn, canvasRect);
    return pixelsOf(drawn, r.left, r.top, r.right, r.bottom, colour, 0);
  }

  // The messages the server received, each as its dump's lines joined.
  std::vector<std::string> received() {
    std::ifstream in(transcriptPath);
    std::vector<std::string> blocks;
    std::string line, block;
    bool inBlock = false;
    while (std::getline(in, line)) {
      if (line.find("C>S message") != std::string::npos) {
        if (inBlock) blocks.push_back(block);
        block.clear();
        inBlock = true;
        continue;
      }
      if (inBlock && !line.empty() && line[0] == ' ') {
        block += line + "\n";
        continue;
      }
      if (inBlock) blocks.push_back(block);
      inBlock = false;
    }
    if (inBlock) blocks.push_back(block);
    return blocks;
  }
  // The received changes (CMD_SETOBJ) of element records, in order.
  std::vector<std::string> receivedElementChanges(uint32_t elementId) {
    std::vector<std::string> out;
    char id[64];
    snprintf(id, sizeof id, "STD_ID u = %u ", elementId);
    for (const std::string& b : received())
      if (b.find("(0xfe0003)") != std::string::npos && b.find(id) != std::string::npos) out.push_back(b);
    return out;
  }
};

// The value of a field (its key in hex) in a received message's dump, or -1.
int64_t dumpedValue(const std::string& block, const char* key) {
  size_t at = block.find(std::string(key) + " u = ");
  if (at == std::string::npos) return -1;
  return std::stoll(block.substr(at + strlen(key) + 5));
}

}  // namespace

// ---- the stored view ------------------------------------------------------------------------

TEST_F(PanelViewTest, StoredViewBuildsFromTheServerAndDrawsItsSplitter) {
  openStored();
  EXPECT_EQ(view->getTitle(), "Main");
  EXPECT_TRUE(view->isStored());
  EXPECT_TRUE(view->isEditing());
  EXPECT_FALSE(view->isLocked());
  EXPECT_EQ(shape(), "501(502:1500,503:15)");
  PanelSplit* root = split(view->rootNode());
  ASSERT_TRUE(root);
  EXPECT_EQ(root->getElement()->splitShare, 60000u);
  EXPECT_EQ(root->getElement()->splitType, 0u);

  // The parts: 60 % of 800 pixels less one, the bar, the rest.
  Rect client = view->getCanvas()->getClientRect();
  ASSERT_EQ(client.width(), 800);
  SplitParts parts = splitParts(client, 0, 60000);
  EXPECT_EQ(view->rectOf(node(MAP_CELL)), parts.first);
  EXPECT_EQ(view->rectOf(node(DEVICE_CELL)), parts.second);
  EXPECT_EQ(parts.bar.left, 479);
  // Each pane's window fills its cell below the caption.
  StandInPane* map = liveStandIns[MAP];
  ASSERT_TRUE(map);
  Rect placed = map->getContainerWindow()->getRect();  // in the canvas's client pixels
  EXPECT_EQ(placed.left, 0);
  EXPECT_EQ(placed.right, parts.first.right);
  EXPECT_GT(placed.top, 0);  // the caption is above it
  EXPECT_EQ(placed.bottom, client.bottom);

  // The splitter on the screen: a light line, the face, a dark line. The screen has the panes'
  // paint once the X server has drawn it, which a loaded machine does late: the shot is taken
  // again until both panes show beside the bar.
  Screenshot shot;
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  Point bar = screen(Point(parts.bar.left, 250));
  EXPECT_TRUE(pump([&] {
    return shot.take(unixPath("panel_view_split.ppm"), unixPath("panel_view_split.png")) &&
           shot.at(bar.x - 1, bar.y) == MAP_COLOUR && shot.at(bar.x + 3, bar.y) == LIST_COLOUR;
  }, 5000));
  EXPECT_EQ(shot.at(bar.x, bar.y), scaleColor(face, 110));
  EXPECT_EQ(shot.at(bar.x + 1, bar.y), face);
  EXPECT_EQ(shot.at(bar.x + 2, bar.y), scaleColor(face, 90));
  EXPECT_EQ(shot.at(bar.x - 1, bar.y), MAP_COLOUR);
  EXPECT_EQ(shot.at(bar.x + 3, bar.y), LIST_COLOUR);

  // Its window destroyed, the view lets go of the tree, the mirrors and the panel; the
  // server's later changes reach nothing.
  view->getContainerWindow()->destroy();
  EXPECT_EQ(view->rootNode(), nullptr);
  EXPECT_EQ(view->getCanvas(), nullptr);
  EXPECT_EQ(view->getPanel(), nullptr);
  EXPECT_FALSE(liveStandIns.count(MAP));
  control("set 77 501 splitShare=30000");
  control("set 59 500 topElementID=502");
  ASSERT_TRUE(roundTrip());  // the server's notices of both changes have come
  EXPECT_EQ(view->rootNode(), nullptr);
}

// Until the panel's lists have loaded the view shows "Loading..." and takes no input; then
// the tree is built.
TEST_F(PanelViewTest, LoadingUntilTheListsHaveLoaded) {
  control("rule 77 getall hold");
  Size size(800, 500);
  top = newTopWindow(nullptr, "panel", nullptr, 0, 0, true, &size);
  AMirror* panels = session->mirrorOf<Panel>();
  ASSERT_TRUE(pump([&] { return panels->isSynced(); }));
  view = static_cast<PanelView*>(getPaneRegistry()->createPane(session, top->getWindow(), panels->find(PANEL)));
  ASSERT_TRUE(view);
  host(view);
  ASSERT_TRUE(pump([&] { return control("held") != "0"; }));
  settle();
  EXPECT_TRUE(view->isLoading());
  EXPECT_EQ(view->rootNode(), nullptr);
  view->splitCell(nullptr, 3);
  view->startDrag(panels->find(PANEL));
  EXPECT_EQ(view->getDraggedObject(), nullptr);
  // On the screen: "Loading..." in the middle of the face, nothing else.
  WindowDrawing drawn;
  screenshot("panel_view_loading", drawn);
  Rect client = view->getCanvas()->getClientRect();
  Rect middle(client.width() / 4, client.height() / 3, client.width() * 3 / 4, client.height() * 2 / 3);
  Rect text = inDrawing(drawn, middle);
  EXPECT_GT(darkPixelsOf(drawn, text.left, text.top, text.right, text.bottom, 128), 15) << "no \"Loading...\"";
  EXPECT_EQ(colourIn(drawn, Rect(0, 0, client.width(), client.height() / 3), GetSysColor(COLOR_BTNFACE)),
            client.width() * (client.height() / 3))
      << "the face above it";
  control("rules-clear");
  control("release");
  ASSERT_TRUE(pump([&] { return !view->isLoading() && shape() == "501(502:1500,503:15)"; })) << shape();
}

TEST_F(PanelViewTest, DraggingTheDividerSendsTheShare) {
  openStored();
  Rect client = view->getCanvas()->getClientRect();
  SplitParts parts = splitParts(client, 0, 60000);
  Point grab(parts.bar.left + 1, 300), to(200, 310);
  // Hovering over the bar shows the resize cursor.
  run("xdotool mousemove --sync " + at(grab));
  settle();
  EXPECT_EQ(GetCursor(), panelResources()->sizeWE->getHandle());
  run("xdotool mousedown 1 mousemove --sync " + at(Point(400, 305)) + " mousemove --sync " + at(to));
  uint32_t expected = 0;
  ASSERT_TRUE(shareAtPointer(to.x, 0, 800, expected));
  PanelSplit* root = split(view->rootNode());
  // While the button is held the share follows the pointer locally; nothing is sent yet.
  ASSERT_TRUE(pump([&] { return root->getElement()->splitShare == expected; }));
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(receivedElementChanges(TOP).empty());
  EXPECT_EQ(view->rectOf(node(MAP_CELL)).right, splitParts(client, 0, expected).first.right);
  run("xdotool mouseup 1");
  // The release sends the element; the server's record and its transcript have the share.
  ASSERT_TRUE(pump([&] { return record("77", TOP)["splitShare"] == std::to_string(expected); }));
  std::vector<std::string> changes = receivedElementChanges(TOP);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(dumpedValue(changes[0], "0x08104a3b"), (int64_t)expected) << changes[0];
  EXPECT_EQ(dumpedValue(changes[0], "0x08104a3c"), (int64_t)MAP_CELL) << changes[0];
  EXPECT_EQ(record("77", TOP)["firstID"], std::to_string(MAP_CELL));
  EXPECT_FALSE(view->getCanvas()->hasCapture());

  // Dragged past the far edge: 5 pixels short of it.
  Point bar(splitParts(client, 0, expected).bar.left + 1, 200);
  run("xdotool mousemove --sync " + at(bar) + " mousedown 1 mousemove --sync " + at(Point(790, 200)) +
      " mousemove --sync " + at(Point(1000, 200)) + " mouseup 1");
  uint32_t edge = 0;
  ASSERT_TRUE(shareAtPointer(795, 0, 800, edge));
  ASSERT_TRUE(pump([&] { return record("77", TOP)["splitShare"] == std::to_string(edge); }));
  EXPECT_EQ(root->getElement()->splitShare, edge);
  EXPECT_EQ(view->rectOf(node(DEVICE_CELL)).width(), 800 - (int32_t)(edge * 800ull / 100000) + 1 - 3);
  // On the screen: the bar where the share puts it, the map's pane left of it and the
  // list's right of it.
  WindowDrawing drawn;
  screenshot("panel_view_dragged", drawn);
  SplitParts now = splitParts(client, 0, edge);
  expectBar(drawn, Point(now.bar.left, 250), true);
  Rect map = liveStandIns[MAP] ? liveStandIns[MAP]->getContainerWindow()->getRect() : Rect();
  Rect list = view->rectOf(node(DEVICE_CELL));
  EXPECT_GT(colourIn(drawn, Rect(map.left, map.top, map.right, map.bottom), MAP_COLOUR), map.width() * map.height() / 2);
  EXPECT_GT(colourIn(drawn, Rect(list.left, list.bottom - 100, list.right, list.bottom), LIST_COLOUR),
            list.width() * 100 / 2);
}

TEST_F(PanelViewTest, SplitAndCloseWithTheCellButtons) {
  openStored();
  StandInPane* devices = liveStandIns[DEVICES];
  ASSERT_TRUE(devices);
  int made = standInsMade;
  // "Insert Below" (3) on the device cell, clicked: the server splits it, the tree follows.
  PanelCell* deviceCell = cell(node(DEVICE_CELL));
  ASSERT_TRUE(deviceCell);
  Rect r = view->rectOf(deviceCell);
  Rect button = deviceCell->buttonRect(r, 3);
  ASSERT_FALSE(button.isEmpty());
  click(Point(button.left + 6, button.top + 6));
  ASSERT_TRUE(pump([&] { return split(view->rootNode()->findParent(node(DEVICE_CELL))) != view->rootNode(); }));
  PanelSplit* added = split(view->rootNode()->findParent(node(DEVICE_CELL)));
  ASSERT_TRUE(added);
  EXPECT_EQ(added->getElement()->splitType, 1u);
  EXPECT_EQ(added->getElement()->splitShare, 50000u);
  EXPECT_EQ(added->getFirst(), node(DEVICE_CELL));
  PanelCell* fresh = cell(added->getSecond());
  ASSERT_TRUE(fresh);
  EXPECT_FALSE(fresh->getContent());
  EXPECT_NE(fresh->getElement()->id, -1);
  // The device list kept its pane (no new pane was made), and the server has the split.
  EXPECT_EQ(liveStandIns[DEVICES], devices);
  EXPECT_EQ(standInsMade, made);
  EXPECT_EQ(record("77", TOP)["secondID"], std::to_string(added->getElement()->id));
  std::string last = control("last-command 1");
  EXPECT_NE(last.find("0x08100408=503"), std::string::npos) << last;
  EXPECT_NE(last.find("0x08100409=1"), std::string::npos) << last;
  EXPECT_NE(last.find("0x0010040a=true"), std::string::npos) << last;
  EXPECT_TRUE(last.find("0x0810040b=4294967295") != std::string::npos ||
              last.find("0x0810040b=-1") != std::string::npos)
      << last;
  // On the screen: the device cell over the new one, a bar between them, "Empty" in the new.
  WindowDrawing drawn;
  screenshot("panel_view_split_cell", drawn);
  Rect pair = view->rectOf(added);
  SplitParts halves = splitParts(pair, 1, 50000);
  expectBar(drawn, Point(pair.left + pair.width() / 2, halves.bar.top), false);
  Rect freshRect = view->rectOf(fresh);
  EXPECT_GT(colourIn(drawn, freshRect, GetSysColor(COLOR_WINDOW)), 30) << "no \"Empty\" in the new cell";
  Rect upper = view->rectOf(node(DEVICE_CELL));
  EXPECT_GT(colourIn(drawn, Rect(upper.left, upper.bottom - 20, upper.right, upper.bottom), LIST_COLOUR),
            upper.width() * 20 / 2);

  // The new empty cell offers 4, 5 and 7; "Close" on it brings the old shape back.
  r = view->rectOf(fresh);
  EXPECT_EQ(fresh->getButtonMask() & 0xBF, (1u << 4) | (1u << 5) | (1u << 7));
  button = fresh->buttonRect(r, 7);
  ASSERT_FALSE(button.isEmpty());
  uint32_t freshId = (uint32_t)fresh->getElement()->id;
  click(Point(button.left + 6, button.top + 6));
  ASSERT_TRUE(pump([&] { return shape() == "501(502:1500,503:15)"; })) << shape();
  EXPECT_EQ(record("77", freshId).size(), 0u);
  EXPECT_EQ(liveStandIns[DEVICES], devices);
}

TEST_F(PanelViewTest, ButtonsFollowTheContentTheRootAndTheLock) {
  openStored();
  // A cell with a map or a list shows 0-3 and 7 (and the gap); the root is a split here.
  for (uint32_t id : {MAP_CELL, DEVICE_CELL}) {
    PanelCell* c = cell(node(id));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getButtonMask(), 0xCFu) << id;
  }
  // A panel of one cell: the root never offers "Close".
  control("set 59 500 topElementID=503");
  ASSERT_TRUE(pump([&] { return shape() == "503:15"; })) << shape();
  EXPECT_EQ(cell(view->rootNode())->getButtonMask(), 0x0Fu);
  // Locked: no buttons, and a click where a button was does nothing.
  control("set 59 500 topElementID=501 locked=yes");
  ASSERT_TRUE(pump([&] { return view->isLocked() && shape() == "501(502:1500,503:15)"; })) << shape();
  settle();
  EXPECT_EQ(cell(node(MAP_CELL))->getButtonMask(), 0u);
  EXPECT_EQ(cell(node(DEVICE_CELL))->getButtonMask(), 0u);
  Rect r = view->rectOf(node(DEVICE_CELL));
  ReleaseCounter delivered(top->getWindow()->getHandle());
  ASSERT_TRUE(delivered.hooked());
  click(Point(r.right - 10, r.top + 8));
  // A locked panel's splitter does not move either.
  Rect bar = splitParts(view->getCanvas()->getClientRect(), 0, 60000).bar;
  run("xdotool mousemove --sync " + at(Point(bar.left + 1, 300)) + " mousedown 1 mousemove --sync " +
      at(Point(300, 300)) + " mouseup 1");
  // Both gestures reached the window before their (absent) effect is judged.
  ASSERT_TRUE(pump([&] { return delivered.releases() >= 2; })) << delivered.releases() << " releases delivered";
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(split(view->rootNode())->getElement()->splitShare, 60000u);
  EXPECT_EQ(control("command-count 1"), "0");
  EXPECT_TRUE(receivedElementChanges(TOP).empty());
  // A panel of another admin is locked as well; the login panel is not.
  control("set 59 500 locked=no admin=someone");
  ASSERT_TRUE(pump([&] { return view->getPanel()->admin == "someone"; }));
  EXPECT_EQ(view->isLocked(), session->getPanelId() != PANEL);
}

TEST_F(PanelViewTest, CyclesAndMissingElementsShowEmptyCells) {
  openStored();
  // The device cell becomes a split that names the top (a cycle) and a missing element.
  LogCapture log;
  control("set 77 503 split=yes splitType=1 firstID=501 secondID=999");
  ASSERT_TRUE(pump([&] { return split(node(DEVICE_CELL)) != nullptr; }));
  EXPECT_EQ(shape(), "501(502:1500,503(-:empty,-:empty))");
  std::string lines = log.stop();
  EXPECT_NE(lines.find("element 501 is used twice in the tree"), std::string::npos) << lines;
  // The top names itself: one empty cell beside the map.
  control("set 77 501 secondID=501");
  ASSERT_TRUE(pump([&] { return shape() == "501(502:1500,-:empty)"; })) << shape();
  // A chain deeper than any screen ends in empty cells.
  std::string previous = "502";
  for (int i = 0; i < 80; ++i) {
    std::string id = control("add 77 panelID=500 split=yes firstID=502 secondID=" + previous);
    previous = id;
  }
  control("set 59 500 topElementID=" + previous);
  ASSERT_TRUE(pump([&] { return view->rootNode() && view->rootNode()->getElement()->id == std::stoi(previous); }));
  int depth = 0;
  for (PanelElementView* n = view->rootNode(); split(n); n = split(n)->getSecond()) ++depth;
  EXPECT_EQ(depth, 65);
  // The panel's top is missing: one empty cell.
  control("set 59 500 topElementID=4242");
  ASSERT_TRUE(pump([&] { return shape() == "-:empty"; })) << shape();
  // On the screen: one empty cell, "Empty" in its middle, no pane.
  WindowDrawing drawn;
  screenshot("panel_view_empty", drawn);
  Rect whole = view->getCanvas()->getClientRect();
  Rect middle(whole.width() / 4, whole.height() / 3, whole.width() * 3 / 4, whole.height() * 2 / 3);
  EXPECT_GT(colourIn(drawn, middle, GetSysColor(COLOR_WINDOW)), 30) << "no \"Empty\"";
  EXPECT_EQ(colourIn(drawn, whole, MAP_COLOUR) + colourIn(drawn, whole, LIST_COLOUR), 0) << "a pane still shows";
}

TEST_F(PanelViewTest, DraggingAnObjectIntoACell) {
  // The client session's wiring: the local view holds a contents stand-in and the login
  // panel; a drag out of any pane goes to the login panel's view.
  Size size(800, 500);
  top = newTopWindow(nullptr, "local", nullptr, 0, 0, true, &size);
  Ptr<PanelView> local(new PanelView(session, top->getWindow()));
  Ptr<PanelView> stored;
  local->setDragListener(new Call([&](IEvent* e) {
    if (stored) stored->onElementEvent(e);
  }));
  host(local);
  Ptr<IPane> contents(local->createElementPane(session->getRootList()));
  ASSERT_TRUE(contents);
  local->setListCell(contents);
  AMirror* panels = session->mirrorOf<Panel>();
  ASSERT_TRUE(panels);
  ASSERT_TRUE(pump([&] { return panels->isSynced(); }));
  Panel* panel = static_cast<Panel*>(panels->find(PANEL));
  ASSERT_TRUE(panel);
  stored = static_cast<PanelView*>(local->createElementPane(panel));
  ASSERT_TRUE(stored);
  local->setPanelCell(stored);
  view = stored;
  ASSERT_TRUE(pump([&] { return !stored->isLoading(); }));
  settle();

  // Press in the contents stand-in (it drags the map "Branch" out), move over the map cell:
  // the cell shows the object's name; release: the cell shows the Branch map.
  StandInPane* rootPane = static_cast<StandInPane*>(local->getListCellPane());
  ASSERT_TRUE(rootPane);
  Ptr<IEnum> choices(panelContentChoices(session));
  rootPane->dragObject = choices->find(1501);
  ASSERT_TRUE(rootPane->dragObject);
  Rect contentsRect = rootPane->getContainerWindow()->getRect();  // in the local canvas
  Point press = local->getCanvas()->clientToScreen(Point(contentsRect.left + 20, contentsRect.top + 20));
  run("xdotool mousemove --sync " + std::to_string(press.x) + " " + std::to_string(press.y) + " mousedown 1");
  ASSERT_TRUE(pump([&] { return stored->getDraggedObject() != nullptr; }));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, (LPCWSTR)IDC_NO));  // not over a cell yet
  PanelCell* mapCell = cell(node(MAP_CELL));
  Rect target = stored->rectOf(mapCell);
  Point over(target.left + target.width() / 2, target.top + target.height() / 2);
  run("xdotool mousemove --sync " + std::to_string(screen(over).x - 5) + " " + std::to_string(screen(over).y) +
      " mousemove --sync " + at(over));
  ASSERT_TRUE(pump([&] { return mapCell->getOverlayText().length() > 0; }));
  EXPECT_EQ(mapCell->getOverlayText(), "Branch");
  // The drop cursor (the program's own, 2040): neither the arrow nor the "no" of the system.
  EXPECT_NE(GetCursor(), LoadCursorW(nullptr, (LPCWSTR)IDC_NO));
  EXPECT_NE(GetCursor(), LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW));
  EXPECT_NE(GetCursor(), nullptr);
  // On the screen: the map cell shows the object's name over the face, its pane hidden; the
  // list's pane beside it as it was.
  WindowDrawing drawn;
  screenshot("panel_view_drop_hint", drawn);
  EXPECT_GT(colourIn(drawn, target, GetSysColor(COLOR_WINDOW)), 30) << "no \"Branch\" over the cell";
  EXPECT_EQ(colourIn(drawn, target, MAP_COLOUR), 0) << "the map's pane still shows under the hint";
  Rect listCell = stored->rectOf(node(DEVICE_CELL));
  EXPECT_GT(colourIn(drawn, Rect(listCell.left, listCell.bottom - 50, listCell.right, listCell.bottom), LIST_COLOUR),
            listCell.width() * 50 / 2);
  run("xdotool mouseup 1");
  ASSERT_TRUE(pump([&] { return stored->getDraggedObject() == nullptr && showing(1501) == mapCell; }));
  EXPECT_EQ(mapCell->getOverlayText().length(), 0u);
  EXPECT_EQ(mapCell->getElement()->objID, 1501u);
  ASSERT_TRUE(pump([&] { return record("77", MAP_CELL)["objID"] == "1501"; }));
  EXPECT_FALSE(liveStandIns.count(MAP));  // the map's pane went with its window
  // A locked panel takes no drops.
  control("set 59 500 locked=yes");
  ASSERT_TRUE(pump([&] { return stored->isLocked(); }));
  stored->startDrag(panel);
  EXPECT_EQ(stored->getDraggedObject(), nullptr);
}

TEST_F(PanelViewTest, ObjectsThatGoAndComeBackAndChangesFromTheServer) {
  openStored();
  // The server shows another map in the map cell: the cell gets its pane.
  control("set 77 502 objID=1501");
  ASSERT_TRUE(pump([&] { return showing(1501) == cell(node(MAP_CELL)); }));
  EXPECT_FALSE(liveStandIns.count(MAP));
  // The map goes: the cell is empty but keeps the object's id; it comes back: shown again.
  control("remove 10 1501");
  ASSERT_TRUE(pump([&] { return cell(node(MAP_CELL))->getContent() == nullptr; }));
  EXPECT_EQ(cell(node(MAP_CELL))->getElement()->objID, 1501u);
  control("add 10 id=1501 name=Branch type=\"Network Map Element\" ordered=no");
  ASSERT_TRUE(pump([&] { return showing(1501) == cell(node(MAP_CELL)); }));
  // A state from the server is loaded into the pane: {"zoom": 250} as a layout store.
  StandInPane* pane = liveStandIns[1501];
  int loads = pane->loads;
  control("set 77 502 objMeta=047a6f6f6d04fa000000");
  ASSERT_TRUE(pump([&] { return pane->loads > loads; }));
  EXPECT_EQ(pane->zoom, 250);
  // A malformed one is logged and leaves the pane as it is.
  LogCapture log;
  loads = pane->loads;
  control("set 77 502 objMeta=ff01");
  ASSERT_TRUE(pump([&] { return cell(node(MAP_CELL))->getElement()->objMeta.size() == 2; }));
  EXPECT_EQ(pane->loads, loads);
  std::string lines = log.stop();
  EXPECT_NE(lines.find("PanelView: the stored state of element 502 (2 bytes) is malformed"), std::string::npos)
      << lines;
}

// A pane that asks to show another object in its place (a map opening a submap), and the
// content chooser's choice: the cell shows the object, and the server's record says so.
TEST_F(PanelViewTest, NavigationAndTheContentChooserShowObjectsInTheirCell) {
  openStored();
  Ptr<IEnum> choices(panelContentChoices(session));
  StandInPane* map = liveStandIns[MAP];
  ASSERT_TRUE(map);
  map->navigateTo(choices->find(1501));
  ASSERT_TRUE(pump([&] { return showing(1501) == cell(node(MAP_CELL)); }));
  ASSERT_TRUE(pump([&] { return record("77", MAP_CELL)["objID"] == "1501"; }));
  EXPECT_FALSE(liveStandIns.count(MAP));
  view->placeChosen(node(DEVICE_CELL), choices->find(1502));
  ASSERT_TRUE(pump([&] { return record("77", DEVICE_CELL)["objID"] == "1502"; }));
  EXPECT_EQ(showing(1502), cell(node(DEVICE_CELL)));
  // The panel never shows itself, and a locked one takes no choice.
  view->placeChosen(node(DEVICE_CELL), view->getPanel());
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(record("77", DEVICE_CELL)["objID"], "1502");
  control("set 59 500 locked=yes");
  ASSERT_TRUE(pump([&] { return view->isLocked(); }));
  view->placeChosen(node(DEVICE_CELL), choices->find(MAP));
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(showing(1502), cell(node(DEVICE_CELL)));
}

TEST_F(PanelViewTest, TheCellStateIsKeptWithinItsLimit) {
  openStored();
  StandInPane* map = liveStandIns[MAP];
  ASSERT_TRUE(map);
  // A settings change of the pane is stored in its element.
  map->zoom = 175;
  map->changed();
  ASSERT_TRUE(pump([&] { return record("77", MAP_CELL).count("objMeta"); }));
  PanelElement* e = cell(node(MAP_CELL))->getElement();
  StringMap::Holder store;
  StringMap::make(store);
  ASSERT_TRUE(StringMap::read(store, e->objMeta.data(), e->objMeta.size()));
  EXPECT_EQ(store->getInt("zoom", 0), 175);
  // Too large a state is not kept: the element's objMeta is cleared and sent so.
  map->padding = 9000;
  map->changed();
  // (The server's echo of the first change may come in between; the second one settles it.)
  ASSERT_TRUE(pump([&] { return receivedElementChanges(MAP_CELL).size() == 2 && e->objMeta.empty() &&
                                record("77", MAP_CELL)["objMeta"].empty(); }));
  EXPECT_NE(receivedElementChanges(MAP_CELL)[1].find("0x30104a3f r[0]"), std::string::npos)
      << receivedElementChanges(MAP_CELL)[1];
  // Exactly at the limit it is kept.
  map->padding = 0;
  StringMap::Holder probe;
  StringMap::make(probe);
  map->saveSettings(probe);
  uint32_t base = probe->blob().size();
  // "pad" adds 1 + 3 + the length's bytes (2 for 128..16383) + the padding.
  map->padding = PanelView::MAX_ELEMENT_STATE - base - 6;
  map->changed();
  ASSERT_TRUE(pump([&] { return e->objMeta.size() == PanelView::MAX_ELEMENT_STATE; })) << e->objMeta.size();
}

TEST_F(PanelViewTest, OpeningAndAddingLists) {
  openStored();
  Ptr<IEnum> choices(panelContentChoices(session));
  BaseObject* devices = choices->find(DEVICES);
  BaseObject* map = choices->find(MAP);
  ASSERT_TRUE(devices && map);
  // No empty cell: showing a list changes nothing.
  view->showElement(map);
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(control("command-count 2"), "0");
  EXPECT_EQ(shape(), "501(502:1500,503:15)");
  // Three empty cells: two are closed and the last shows the list.
  control("set 77 502 objID=-1");
  ASSERT_TRUE(pump([&] { return shape() == "501(502:empty,503:15)"; })) << shape();
  PanelCell* deviceCell = cell(node(DEVICE_CELL));
  view->splitCell(deviceCell, 3);
  ASSERT_TRUE(pump([&] { return split(view->rootNode()->findParent(node(DEVICE_CELL))) != view->rootNode(); }));
  PanelSplit* lower = split(view->rootNode()->findParent(node(DEVICE_CELL)));
  view->splitCell(lower->getSecond(), 1);
  ASSERT_TRUE(pump([&] {
    vector<PanelElementView*> empty;
    view->rootNode()->collectCells(NONE, empty);
    return empty.size() == 3;
  }));
  vector<PanelElementView*> empty;
  view->rootNode()->collectCells(NONE, empty);
  uint32_t last = (uint32_t)empty.back()->getElement()->id;
  view->showElement(map);
  ASSERT_TRUE(pump([&] {
    vector<PanelElementView*> left;
    view->rootNode()->collectCells(NONE, left);
    return left.empty() && showing(MAP) && showing(MAP)->getElement()->id == (int32_t)last;
  })) << shape();
  EXPECT_EQ(control("command-count 2"), "2");
  ASSERT_TRUE(pump([&] { return record("77", last)["objID"] == std::to_string(MAP); }));
  // The top cell shows the list: nothing.
  // Adding: a new cell above everything, and the cell that showed the devices goes.
  view->addElement(devices);
  ASSERT_TRUE(pump([&] {
    PanelSplit* root = split(view->rootNode());
    return root && root->getElement()->splitType == 1 && cell(root->getFirst()) &&
           showing(DEVICES) == root->getFirst() && !node(DEVICE_CELL);
  })) << shape();
  EXPECT_EQ(split(view->rootNode())->getSecond(), showing(MAP));
  EXPECT_FALSE(node(TOP));
}

// ---- the local view --------------------------------------------------------------------------

TEST_F(PanelViewTest, LocalLayout) {
  Size size(800, 500);
  top = newTopWindow(nullptr, "local", nullptr, 0, 0, true, &size);
  view = new PanelView(session, top->getWindow());
  host(view);
  EXPECT_FALSE(view->isStored());
  EXPECT_FALSE(view->isLoading());
  EXPECT_FALSE(view->isEditing());
  EXPECT_EQ(view->getTitle(), "Panel");
  Ptr<IEnum> choices(panelContentChoices(session));
  Ptr<IPane> contents(view->createElementPane(session->getRootList()));
  Ptr<IPane> devices(view->createElementPane(choices->find(DEVICES)));
  Ptr<IPane> map(view->createElementPane(choices->find(MAP)));
  ASSERT_TRUE(contents && devices && map);
  view->setListCell(contents);
  view->setPanelCell(devices);
  view->showCompanion(map);
  settle();
  // The left column: 20 % of the width; the list in its upper 70 %, the companion below.
  Rect client = view->getCanvas()->getClientRect();
  SplitParts columns = splitParts(client, 0, 20000);
  SplitParts left = splitParts(columns.first, 1, 70000);
  PanelElementView* root = view->rootNode();
  EXPECT_EQ(view->rectOf(root->findByContent(contents)), left.first);
  EXPECT_EQ(view->rectOf(root->findByContent(map)), left.second);
  EXPECT_EQ(view->rectOf(root->findByContent(devices)), columns.second);
  // No captions: the panes fill their cells.
  EXPECT_EQ(static_cast<ViewPane*>(devices.get())->getContainerWindow()->getRect(), columns.second);
  // The same companion again changes nothing; another panel pane replaces the devices.
  view->showCompanion(map);
  EXPECT_EQ(view->getCompanionPane(), map.get());
  Ptr<IPane> other(view->createElementPane(choices->find(1502)));
  HWND devicesWindow = static_cast<ViewPane*>(devices.get())->getContainerWindow()->getHandle();
  ASSERT_TRUE(IsWindow(devicesWindow));
  view->replacePanelCell(other);
  EXPECT_EQ(view->getPanelCellPane(), other.get());
  EXPECT_FALSE(IsWindow(devicesWindow));

  // Local cell actions: insert on the right of the panel cell, then close the new cell.
  PanelElementView* panelLeaf = root->findByContent(other);
  view->splitCell(panelLeaf, 1);
  PanelSplit* made = split(view->rootNode()->findParent(panelLeaf));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->getElement()->splitType, 0u);
  EXPECT_EQ(made->getElement()->splitShare, 50000u);
  EXPECT_EQ(made->getFirst(), panelLeaf);
  view->splitCell(made->getSecond(), 7);
  EXPECT_EQ(view->rootNode()->findParent(panelLeaf), view->rootNode());
  // Insert above (2): the new leaf first, stacked.
  view->splitCell(panelLeaf, 2);
  made = split(view->rootNode()->findParent(panelLeaf));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->getElement()->splitType, 1u);
  EXPECT_EQ(made->getSecond(), panelLeaf);
  // Adding to a local view: a new split of type 1 over everything.
  PanelElementView* before = view->rootNode();
  view->addElement(choices->find(1501));
  PanelSplit* top2 = split(view->rootNode());
  ASSERT_TRUE(top2);
  EXPECT_EQ(top2->getElement()->splitType, 1u);
  EXPECT_EQ(top2->getSecond(), before);
  EXPECT_TRUE(showing(1501) == top2->getFirst());
  // The view never shows its own panel.
  EXPECT_EQ(view->createElementPane(view->getPanel()), nullptr);
  // No message went to the server for any of it.
  EXPECT_EQ(control("command-count 1"), "0");
}

}  // namespace panel_view_test
