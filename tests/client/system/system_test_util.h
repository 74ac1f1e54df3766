// Helpers of the system room's tests over a live session on the test's display: the session's
// window services with a real window manager (and nothing else), real input, and the fixture that starts the test server, connects a session
// to it and opens a main window.
#pragma once
#include "tests/net/live_loop.h"  // first: Winsock's headers before the C library's
#include "client/session/session.h"
#include "client/session/session_ui.h"
#include "gui/mainwindow.h"
#include "gui/persist_manager.h"
#include "gui/window.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/connection_lookups.h"
#include "tests/gui/toolkit_fixture.h"
#include "tests/net/peer_process.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace systemtest {

inline std::string text(const string& s) { return std::string(s.c_str(), s.length()); }

// A shell command's output and errors.
inline std::string sh(const std::string& command) { return toolkit::shell(command + " 2>&1"); }

// What the product's installer gives a session, as far as these tests need it: the window
// manager ("update2", "popup").
class WindowsOnlyUi : public SessionUi {
public:
  ImageCache* imageCache() override { return nullptr; }
  FontManager* fontManager() override { return nullptr; }
  void setFontManager(FontManager*) override {}
  WindowManager* windowManager() override {
    if (!windows) windows = newWindowManager();
    return windows.get();
  }
  void disconnected() override {}
  Ptr<WindowManager> windows;
};

// A left click with xdotool at a client point of the window.
inline void click(IWindow* window, Point client) {
  Point p = window->clientToScreen(client);
  std::system(("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1").c_str());
}

// The test server with the arguments, a session of it with the window services at the
// status awaited, and a shown main window.
class LiveSessionTest : public ::testing::Test {
protected:
  std::unique_ptr<nettest::LiveLoop> loop;
  nettest::PeerProcess peer;
  Ptr<WindowsOnlyUi> ui{new WindowsOnlyUi};
  Ptr<Session> session;
  Ptr<toolkit::Top> main;

  void start(const std::vector<std::string>& arguments, uint32_t status) {
    loop.reset(new nettest::LiveLoop);
    ASSERT_TRUE(peer.start(arguments)) << peer.error();
    session = new Session;
    session->setUi(ui.get());
    connect(status);
    main = toolkit::Top::open("main", Rect(Point(20, 20), Size(400, 300)));
    ASSERT_TRUE(main && main->getWindow());
    setMainWindow(main->getWindow());
  }
  void connect(uint32_t status) {
    Ptr<ServerLogin> login(new ServerLogin("127.0.0.1", peer.port(), "admin", ""));
    session->connect(login, Session::StatusCallback());
    ASSERT_TRUE(loop->run([&] { return session->getStatus() == status; }, 20000)) << text(session->getStatusText());
  }
  void TearDown() override {
    if (ui->windows) ui->windows->closeAll();
    if (main && main->getWindow()) main->getWindow()->destroy();
    main = nullptr;
    setMainWindow(nullptr);
    if (session) session->disconnect();
    session = nullptr;
    if (loop) {
      loop->idle(50);
      ui->windows = nullptr;
      releaseDefaultSnmpProfile();
      releaseOtherIdCache();
      setConditionCaches(nullptr);
      loop.reset();
    }
    if (HasFailure()) std::cerr << "test server log:\n" << peer.log() << std::endl;
    peer.stop();
  }
};

}  // namespace systemtest
