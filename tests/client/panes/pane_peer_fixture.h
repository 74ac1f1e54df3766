// The fixture of the pane tests that work over the test server's live mirrors on the test's
// display: the demo seed served by the test server (with its transcript of everything it
// received), a session logged in to it whose confirmer answers to the test, the session's
// window services, a top-level frame to put panes into, real input through xdotool, and a
// reader of the server's transcript.
#pragma once
#include "tests/client/live_session_end.h"  // first: Winsock's headers (live_loop.h) before the C library's
#include "base/event_records.h"
#include "base/handle_manager.h"
#include "client/draw/session_ui_services.h"
#include "client/panes/ipane.h"
#include "client/panes/list_pane.h"
#include "client/session/clipboard_watcher.h"
#include "client/session/confirmer.h"
#include "client/session/session.h"
#include "gui/buttonbar.h"
#include "gui/keyboard.h"
#include "gui/menu.h"
#include "gui/layout.h"
#include "gui/persist_manager.h"
#include "gui/resource.h"
#include "gui/toplevel.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/connection_lookups.h"
#include "model/types/registry.h"
#include "model/types/types.h"
#include "tests/client/chart_test_util.h"
#include "tests/client/drawing_test_util.h"
#include "tests/client/round_trip.h"
#include "tests/client/session/confirmer_fixture.h"
#include "tests/host_tools.h"
#include "tests/net/peer_process.h"
#include <gtest/gtest.h>
#include <ole2.h>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace panetest {

using drawtest::answerSaveDialog;
using drawtest::run;
using drawtest::unixPath;
using drawtest::whenFocused;

using clienttest::text;

// A click whose pointer rests on the target first, so that the window under it has seen the
// pointer arrive before the button goes down (click(w, point, PACED_CLICK)).
const char* const PACED_CLICK = "sleep 0.2 click 1";

// The operator's side of the confirmer (questions wait for reply(), notices and clipboard
// texts are kept), as the confirmer's own tests have it.
using clienttest::FakeUi;

// A menu that records the ids of its items.
class RecordingMenu : public IMenu {
public:
  HMENU getHandle() override { return nullptr; }
  void addItem(int32_t id, const char*, bool) override { ids.push_back(id); }
  void addSubmenu(int32_t id, const char*, IMenu*, Bitmap*) override { ids.push_back(id); }
  void addImageItem(int32_t id, const char*, Bitmap*) override { ids.push_back(id); }
  void addSeparator(int32_t) override {}
  void setText(int32_t, const char*) override {}
  void enable(int32_t, bool) override {}
  void check(int32_t, bool) override {}
  void remove(int32_t) override {}
  void clear() override { ids.clear(); }
  int32_t count() override { return (int32_t)ids.size(); }
  bool hasCommand(uint32_t) override { return false; }
  int32_t show(Point, uint32_t*) override { return 0; }
  std::vector<int32_t> ids;
};

// Counts the events it hears.
struct EventCount : EventListener {
  void onEvent(IEvent*) override { ++count; }
  int count = 0;
};

// A session whose confirmer asks the test.
class PaneSession : public Session {
public:
  void useConfirmer(Confirmer* c) { confirmations = c; }
};

// One message the server received: its top-level fields as the transcript prints them
// (name -> value text), in the order received.
struct Received {
  std::string cmd;   // SYS_CMD's number, "" without one
  std::string to;    // SYS_TO's elements, "103, 1"
  std::vector<std::pair<std::string, std::string>> fields;
  std::string body;  // the whole dump
  bool has(const std::string& name, const std::string& value) const {
    for (const auto& f : fields)
      if (f.first == name && f.second == value) return true;
    return false;
  }
};

// The messages received by the server (C>S) in its transcript, in order.
inline std::vector<Received> receivedMessages(const std::string& path) {
  std::ifstream in(path);
  std::vector<Received> out;
  std::string line;
  bool inMessage = false;
  static const std::regex top("^    ([A-Za-z_0-9x]+) [^ =]+ = (.*)$");
  static const std::regex number("^([0-9]+) \\(0x[0-9a-f]+\\)$");
  while (std::getline(in, line)) {
    if (line.rfind("conn ", 0) == 0) {
      inMessage = line.find("C>S message") != std::string::npos;
      if (inMessage) out.push_back(Received());
      continue;
    }
    if (!inMessage || out.empty()) continue;
    Received& r = out.back();
    r.body += line + "\n";
    std::smatch m;
    if (!std::regex_match(line, m, top)) continue;
    std::string value = m[2];
    std::smatch n;
    if (std::regex_match(value, n, number)) value = n[1];
    r.fields.push_back({m[1], value});
    if (m[1] == "SYS_CMD") r.cmd = value;
    if (m[1] == "SYS_TO") r.to = value;
  }
  return out;
}

class PanePeerTest : public ::testing::Test {
protected:
  std::unique_ptr<nettest::LiveLoop> loop;
  nettest::PeerProcess peer;
  Ptr<PaneSession> session;
  Ptr<FakeUi> ui;
  Ptr<TopWindow> top;
  std::string transcript;

  // Extra arguments of the test server, before it starts.
  virtual std::vector<std::string> peerArguments() { return {}; }
  // Whether the server keeps its transcript (benchmarks over large lists turn it off).
  virtual bool recordTranscript() { return true; }
  // Whether the session gets the font manager that the program always installs (over
  // DejaVu Sans): the charts draw nothing without one.
  virtual bool withFonts() { return false; }
  Ptr<FontManager> fonts;

  void SetUp() override {
    ZELK_REQUIRE_TOOLS("xdotool");
    // The pointer starts off every window: an earlier test on this display may have left it
    // where this test's frame comes up, and a cell under it shows its tool tip over the rows
    // below it, which the tests that read the screen would then read.
    parkPointer();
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
    // Named by fixture and test: tests of one name in two fixtures (each fixture's "Ok after
    // one change") run side by side on other X slots, and their servers would write one file.
    // (The names of a table's tests, "Table/Fixture.Test/Row", make no folders.)
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string named = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(named.begin(), named.end(), '/', '.');
    transcript = unixPath(named + ".transcript");
    ::remove(transcript.c_str());
    std::vector<std::string> args = {"--control-port", "0", "--seed-file", std::string(ZELK_SOURCE_DIR) + "/tests/peer/seeds/demo.seed"};
    if (recordTranscript()) {
      args.push_back("--transcript");
      args.push_back(transcript);
    }
    for (const std::string& a : peerArguments()) args.push_back(a);
    ASSERT_TRUE(peer.start(args)) << peer.error();
    session = new PaneSession;
    ui = new FakeUi;
    Ptr<ServerLogin> login(new ServerLogin("127.0.0.1", peer.port(), "admin", ""));
    session->connect(login, Session::StatusCallback());
    ASSERT_TRUE(loop->run([&] { return session->getStatus() == 2; })) << text(session->getStatusText());
    // The session's helpers are made anew by a connect: the test's confirmer comes after.
    session->useConfirmer(new Confirmer(session, ui));
    SessionUiServices* services = installSessionUi(session);
    if (withFonts()) {
      fonts = charttest::newDejaVuFonts();
      services->setFontManager(fonts);
    }
    Size size(640, 480);
    top = newTopWindow(nullptr, string("panes"), nullptr, 0, 0, true, &size);
    ASSERT_TRUE(top && top->getWindow());
    IWindow* w = top->getWindow();
    Rect at(40, 40, 40 + size.width, 40 + size.height);
    w->setRect(nullptr, &at, 0);
    w->show(true);
    SetForegroundWindow(w->getHandle());
  }
  void TearDown() override {
    closePanes();
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    if (session) {
      if (WindowManager* m = session->windowManager()) m->closeAll();
      session->useConfirmer(nullptr);
      session->disconnect();
    }
    session = nullptr;
    fonts = nullptr;
    ui = nullptr;
    endLiveLoop(loop);
    releaseResourceImages();
    OleUninitialize();
    if (HasFailure()) std::cerr << "test server log:\n" << peer.log() << std::endl;
    peer.stop();
  }

  // Puts the pointer in the display's bottom-right corner, off every window, for X and for
  // Wine alike. Wine learns where the pointer is only from the motions its own windows see,
  // and an X slot's Wine server outlives the test: moved by xdotool alone, the pointer would
  // stay, for Wine, where an earlier test's windows last saw it. A window that takes or lets
  // go the capture there, or appears there, then gets a mouse move from that place, which a
  // drag driven by the canvas's own messages follows.
  static void parkPointer() {
    run("xdotool mousemove 1279 1023");
    SetCursorPos(1279, 1023);
  }
  std::string control(const std::string& line) {
    std::string answer = peer.control(line);
    EXPECT_EQ(answer.rfind("ok", 0), 0u) << line << " -> " << answer;
    return answer.size() > 3 ? answer.substr(3) : std::string();
  }
  bool pump(const std::function<bool()>& done, DWORD ms = 15000) { return loop->run(done, ms); }
  void settle(DWORD ms = 200) { loop->idle(ms); }
  // A round trip to the server through the session (tests/client/round_trip.h): afterwards
  // the transcript holds everything the client sent before it.
  bool roundTrip() { return clienttest::roundTrip(session, *loop); }
  // Puts a pane into the frame (hiding the one shown before) and lets it lay out and paint.
  void show(IPane* pane) {
    if (IWindow* before = top->getRegion(BORDER_CENTER))
      if (before != queryAs<IWindow>(pane, IID_WINDOW)) before->show(false);
    top->setCenter(pane);
    top->getWindow()->layout();
    top->getWindow()->update();
    settle(100);
  }
  std::vector<Received> received() { return receivedMessages(transcript); }
  // The messages received from the index on, but the requests of roundTrip().
  std::vector<Received> sentFrom(size_t index) {
    std::vector<Received> all = received(), out;
    for (size_t i = index; i < all.size(); ++i)
      if (!(all[i].cmd == std::to_string(nv::CMD_GET) && all[i].to == "24, 2")) out.push_back(all[i]);
    return out;
  }
  // The requests to the device's router ([103, 78, device, ...]) received from the index on.
  std::vector<Received> toRouter(size_t index, uint32_t device) {
    const std::string prefix = "103, 78, " + std::to_string(device) + ", ";
    std::vector<Received> all = received(), out;
    for (size_t i = index; i < all.size(); ++i)
      if (all[i].to.rfind(prefix, 0) == 0) out.push_back(all[i]);
    return out;
  }
  // The lines of the client's log that tell of an error.
  static std::vector<std::string> errorLines(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
      for (const char* bad : {"failure", "error", "Error", "failed", "broken path"})
        if (line.find(bad) != std::string::npos) {
          out.push_back(line);
          break;
        }
    return out;
  }

  // Panes a test shows in the frame: TearDown destroys them before the session goes.
  std::vector<Ptr<IPane>> shownPanes;
  template <class P>
  P* showPane(P* pane) {
    shownPanes.push_back(Ptr<IPane>(pane));
    show(pane);
    return pane;
  }
  // The same for a list pane, its rows built.
  template <class P>
  P* showListPane(P* pane) {
    showPane(pane);
    pane->getTable()->rows->rebuildIfPending();
    return pane;
  }
  void closePane(IPane* pane) {
    if (IWindow* w = queryAs<IWindow>(pane, IID_WINDOW)) w->destroy();
    for (size_t i = shownPanes.size(); i-- > 0;)
      if (shownPanes[i].get() == pane) shownPanes.erase(shownPanes.begin() + i);
  }
  void closePanes() {
    while (!shownPanes.empty()) closePane(shownPanes.back());
  }

  static std::string screen(IWindow* w, Point client) {
    Point s = w->clientToScreen(client);
    return std::to_string(s.x) + " " + std::to_string(s.y);
  }
  static void click(IWindow* w, Point client, const char* clicks = "click 1") {
    run("xdotool mousemove " + screen(w, client) + " " + clicks);
  }
  // Makes the top-level window the X input focus and Wine's foreground window, so that
  // clicks and keys reach it on a busy machine; false when it could not.
  bool bringToFront(IWindow* frame) {
    HWND handle = frame ? GetAncestor(frame->getHandle(), GA_ROOT) : nullptr;
    if (!handle) return false;
    WCHAR title[256] = {0};
    GetWindowTextW(handle, title, 255);
    std::string name;
    for (const WCHAR* c = title; *c; ++c) name += (*c < 128 && *c != '\'' ? (char)*c : '.');
    run(whenFocused(name, "true"));
    SetForegroundWindow(handle);
    return pump([&] { return GetForegroundWindow() == handle; }, 3000);
  }
  // Brings the box's top-level window to the front and clicks into the box until it has the
  // focus; false when it never took it.
  bool clickIntoBox(IWindow* box) {
    if (!box) return false;
    bringToFront(box);
    return clickUntil(box, Point(5, 5), [&] { return box->hasFocus(); });
  }
  // Types into an edit box like the operator: the box clicked (until it has the focus), its
  // text selected and deleted, then the value typed; done when the box shows the value.
  void typeInto(IWindow* box, const std::string& value) {
    ASSERT_TRUE(clickIntoBox(box)) << "the click did not reach the box";
    run("xdotool key End shift+Home Delete");
    if (!value.empty()) run("xdotool type --delay 20 '" + value + "'");
    ASSERT_TRUE(pump([&] { return text(box->getText()) == value; })) << text(box->getText());
  }
  // Clicks the item of the button bar in the top-level window until done holds; when done
  // is empty, until the bar reports the item pressed (its own handlers have run by then, as
  // they subscribed first).
  void pressItem(ButtonBar* bar, int32_t id, const std::function<bool()>& done = std::function<bool()>()) {
    ASSERT_TRUE(bar && bar->getWindow());
    bringToFront(bar->getWindow());
    Rect r = bar->itemRect(id);
    Point at(r.left + r.width() / 2, r.top + r.height() / 2);
    Ptr<EventCount> pressed(new EventCount);
    Ptr<IBase> subscription(subscribe(bar->getItemEvents(id), pressed));
    if (done)
      EXPECT_TRUE(clickUntil(bar->getWindow(), at, done)) << "button " << id;
    else
      EXPECT_TRUE(clickUntil(bar->getWindow(), at, [&] { return pressed->count > 0; })) << "button " << id << " was not pressed";
  }
  // The messages with one of the commands (SYS_CMD numbers) received from the index on.
  std::vector<Received> receivedFrom(size_t index, const std::vector<std::string>& commands) {
    std::vector<Received> all = received(), out;
    for (size_t i = index; i < all.size(); ++i)
      for (const std::string& c : commands)
        if (all[i].cmd == c) out.push_back(all[i]);
    return out;
  }
  // The changes of objects received from the index on: adds, changes, removals, and a
  // transaction's container, begin and finish (14, 15, 16 to the root list [103, 1]).
  std::vector<Received> changesFrom(size_t index) {
    std::vector<Received> all = received(), out;
    for (size_t i = index; i < all.size(); ++i) {
      const Received& r = all[i];
      if (r.cmd == std::to_string(0xFE0003) || r.cmd == std::to_string(0xFE0005) || r.cmd == std::to_string(0xFE0006) ||
          (r.to == "103, 1" && (r.cmd == "14" || r.cmd == "15" || r.cmd == "16")))
        out.push_back(r);
    }
    return out;
  }
  // The field names of a message besides routing and bookkeeping, sorted.
  static std::vector<std::string> fieldNames(const Received& r) {
    std::vector<std::string> out;
    for (const auto& f : r.fields)
      if (f.first.rfind("SYS_", 0) != 0 && f.first != "0x001003ea") out.push_back(f.first);
    std::sort(out.begin(), out.end());
    return out;
  }
  // Clicks at the point until what the click should do is seen: a click that a loaded
  // machine lost is given again (at most three, each awaited for three seconds). Each repeat
  // is said on the test's output with the test's name and the point, so that a run that
  // needed one shows it.
  bool clickUntil(IWindow* w, Point client, const std::function<bool()>& done) {
    for (int attempt = 1; attempt <= 3; ++attempt) {
      if (attempt > 1)
        std::cout << "clickUntil: " << ::testing::UnitTest::GetInstance()->current_test_info()->name()
                  << ": the click at " << screen(w, client) << " showed no effect in 3 s; click " << attempt
                  << " of 3" << std::endl;
      click(w, client, PACED_CLICK);
      if (pump(done, 3000)) return true;
    }
    return false;
  }
};

// A test of one list pane of class P over the live session: openPane shows a pane in the
// frame with its rows built, closing the one opened before.
template <class P>
class OnePaneTest : public PanePeerTest {
protected:
  Ptr<P> pane;

  void openPane(P* made) {
    if (pane) closePane(pane);
    pane = showListPane(made);
  }
  void TearDown() override {
    pane = nullptr;
    PanePeerTest::TearDown();
  }
};

}  // namespace panetest
