// The fixture of the session's property views: the test server with the demo seed (its
// devices, device groups, probes, MIB, notifications) over loopback TCP, a session logged in
// to it with the DejaVu fonts and a chart font, the program's pictures, and a form in a
// top-level window on the test's display for real input (xdotool). What the views open in
// the frame (property windows, panels, the windows of the server's files) is stood in by
// recorders.
#pragma once
#include "tests/client/live_session_end.h"  // first: Winsock's headers (live_loop.h) before the C library's
#include "tests/client/round_trip.h"
#include "client/draw/font_manager.h"
#include "client/draw/session_ui_services.h"
#include "client/session/session.h"
#include "client/widgets/slider.h"
#include "client/widgets/view_openers.h"
#include "gui/combobox.h"
#include "gui/form.h"
#include "gui/keyboard.h"
#include <fstream>
#include <sstream>
#include "gui/persist_manager.h"
#include "gui/resource.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/connection_lookups.h"
#include "model/types/fonts.h"
#include "model/types/registry.h"
#include "model/types/types.h"
#include "tests/client/drawing_test_util.h"
#include "tests/gui/form_test_util.h"
#include "tests/host_tools.h"
#include "tests/net/peer_process.h"
#include <gtest/gtest.h>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace liveviews {

const COLORREF RED = 0x000000FF, BLUE = 0x00FF0000;
const DWORD WAIT_MS = 15000;

inline std::string text(const string& s) { return std::string(s.c_str(), s.length()); }

// What the views asked the frame to open.
struct Opened {
  std::vector<std::string> calls;
  static Opened& get() {
    static Opened o;
    return o;
  }
  static void objectWindow(Session*, IEnum* list, uint32_t id, IBase* from) {
    get().calls.push_back("object " + std::to_string(list ? list->getId() : -1) + " " + std::to_string(id) +
                          (from ? " from" : ""));
  }
  static void panel(Session*, IWindow*, uint32_t id) { get().calls.push_back("panel " + std::to_string(id)); }
  // A plain top-level window standing in for the pane of the server's files.
  static IBase* filesPane(Session*, IWindow*, uint32_t kind) {
    get().calls.push_back("files " + std::to_string(kind));
    return newTopWindow(nullptr, string("files"), nullptr, 0, 0, true, nullptr);
  }
  static void install() {
    get().calls.clear();
    ViewOpeners::openObjectWindow = &objectWindow;
    ViewOpeners::openPanelWindow = &panel;
    ViewOpeners::newFilesByKindPane = &filesPane;
  }
  static void uninstall() {
    ViewOpeners::openObjectWindow = nullptr;
    ViewOpeners::openPanelWindow = nullptr;
    ViewOpeners::newFilesByKindPane = nullptr;
  }
};

class LiveViewsTest : public ::testing::Test {
protected:
  std::unique_ptr<nettest::LiveLoop> loop;
  nettest::PeerProcess peer;
  Ptr<Session> session;
  Ptr<FontManager> fonts;
  Ptr<TopWindow> top;
  Ptr<Form> form;

  void SetUp() override {
    ZELK_REQUIRE_TOOLS("xdotool");
    ZELK_REQUIRE_FILE("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core");
    loop.reset(new nettest::LiveLoop);
    static bool hooked = false;
    if (!hooked) {
      getHandleManager().addHook(HandleManager::Hook(&keyboardHook));
      getHandleManager().addHook(HandleManager::Hook(&translateHook));
      hooked = true;
    }
    registerObjectTypes();
    createResourceImages(GetModuleHandleW(nullptr));
    Opened::install();
    const std::string seed = std::string(ZELK_SOURCE_DIR) + "/tests/peer/seeds/demo.seed";
    std::vector<std::string> arguments = {"--control-port", "0", "--seed-file", seed};
    // The views choose among files the tests add themselves: the demo's own files go first
    // (the deepest last in the seed, so removed first).
    std::vector<std::string> demoFiles;
    std::ifstream seedLines(seed);
    for (std::string line; std::getline(seedLines, line);) {
      std::istringstream words(line);
      std::string list, id;
      if (words >> list >> id && list == "5") demoFiles.push_back(id);
    }
    for (auto it = demoFiles.rbegin(); it != demoFiles.rend(); ++it) {
      arguments.push_back("--control");
      arguments.push_back("remove 5 " + *it);
    }
    ASSERT_TRUE(peer.start(arguments)) << peer.error();
    session = new Session;
    Ptr<ServerLogin> login(new ServerLogin("127.0.0.1", peer.port(), "admin", ""));
    session->connect(login, Session::StatusCallback());
    ASSERT_TRUE(pump([&] { return session->getStatus() == 2; })) << text(session->getStatusText());
    fonts = new FontManager(vector<string>{string("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf")});
    installSessionUi(session)->setFontManager(fonts);
    // The sliders draw (and take input) with the configuration's chart font.
    session->getConfig()->chartFont = makeFontRecord(12, 400, 1, "DejaVu Sans");
    session->getConfig()->chartTextColor = RGB(0, 0, 160);
    top = formtest::openTop("Views", 620, 420);
    ASSERT_TRUE(top);
    form = newForm(top.get(), nullptr, false);
    top->setCenter(form);
  }
  void TearDown() override {
    form = nullptr;
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    if (session) {
      if (WindowManager* m = session->getUi() ? session->windowManager() : nullptr) m->closeAll();
      if (session->getUi()) session->getUi()->setFontManager(nullptr);
      session->disconnect();
      session->releaseHelpers();
    }
    session = nullptr;
    fonts = nullptr;
    endLiveLoop(loop);
    Opened::uninstall();
    releaseResourceImages();
    if (HasFailure()) std::cerr << "test server log:\n" << peer.log() << std::endl;
    peer.stop();
  }

  // The program's own wait loop until done.
  bool pump(const std::function<bool()>& done, DWORD ms = WAIT_MS) { return loop->run(done, ms); }
  void settle(DWORD ms = 150) { loop->idle(ms); }
  // A round trip to the server (tests/client/round_trip.h).
  bool roundTrip() { return clienttest::roundTrip(session, *loop); }
  // A control line of the test server; the text after "ok ".
  std::string control(const std::string& line) {
    std::string answer = peer.control(line);
    EXPECT_EQ(answer.rfind("ok", 0), 0u) << line << " -> " << answer;
    return answer.size() > 3 ? answer.substr(3) : std::string();
  }
  // A mirror of the session once it has loaded.
  template <class T>
  AMirror* loaded() {
    AMirror* m = session->mirrorOf<T>();
    EXPECT_TRUE(m) << "the demo lists it";
    if (m) {
      EXPECT_TRUE(pump([&] { return m->isSynced(); }));
    }
    return m;
  }
  // The window's copy of an object of the server (null when the list lacks it).
  template <class T>
  Ptr<T> copyOf(uint32_t id) {
    AMirror* m = loaded<T>();
    BaseObject* object = m ? m->find(id) : nullptr;
    EXPECT_TRUE(object) << "the demo has " << id;
    if (!object) return Ptr<T>();
    Ptr<T> copy(new T);
    *copy = *static_cast<T*>(object);
    return copy;
  }
  // The view in the form, laid out, loaded and shown.
  template <class V>
  V* add(V* view) {
    form->addView(view);
    top->getWindow()->layout();
    form->load();
    settle();
    return view;
  }
  IWindow* topWindow() { return top->getWindow(); }
  // Drags a slider's handle from its value to another with the mouse.
  void drag(TrackSelect* slider, double from, double to) {
    AxisLabelLayout* axis = slider->getLayout();
    int h = slider->lineHeight(), y = slider->trackTop(h) - h / 4;
    auto pixel = [&](double v) { return (int)((v - axis->min) * axis->scale); };
    Point a = slider->getWindow()->clientToScreen(Point(pixel(from) + h, y));
    Point b = slider->getWindow()->clientToScreen(Point(h + pixel(to), y));
    formtest::xdoMove(a);
    formtest::xdo("mousedown 1");
    settle(100);
    formtest::xdoMove(Point(a.x + 2, a.y));
    settle(50);
    formtest::xdoMove(b);
    settle(100);
    formtest::xdo("mouseup 1");
    settle(100);
  }
  // A real choice in a drop-down list: a click opens it, the keys pick by the first
  // letters, Enter takes the item.
  bool choose(ComboBox* combo, const std::string& keys) {
    if (!formtest::click(topWindow(), combo->getWindow(), 8)) return false;
    if (!pump([&] { return combo->isDroppedDown(); }, 3000)) return false;
    formtest::typeKeys(keys);
    formtest::xdo("key Return");
    return pump([&] { return !combo->isDroppedDown(); }, 3000);
  }
};

// The views of the demo's notification ("Mail the admins"), over the window's copy of it.
class NotificationViewsTest : public LiveViewsTest {
protected:
  Ptr<Notification> notification;

  void SetUp() override {
    LiveViewsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    notification = copyOf<Notification>(1995);
    ASSERT_TRUE(notification);
  }
  void TearDown() override {
    notification = nullptr;
    LiveViewsTest::TearDown();
  }
};

}  // namespace liveviews
