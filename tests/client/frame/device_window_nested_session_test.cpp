// The device window of a device that runs the monitoring server itself, against two test
// servers on the test's display: its "Zelk" page, chosen with the mouse, holds a whole
// client session to the second server, which asks for a password (logged in to the
// device's first address with the device's user and the password the first server keeps
// for it, which the client's log never shows), whose dashboard lists that server's
// devices; the session follows the device's flag (off: the page goes grey and the session
// ends; on again: it logs in again) and its stored password, and stays up through changes
// that leave the login alone; closing the window ends it: the second server sees the
// client close its connection and no timer of it is left.
#include "tests/client/windows/window_peer_fixture.h"
#include "base/globals.h"
#include "base/timer.h"
#include "client/frame/client_session.h"
#include "client/panes/list_pane.h"
#include "client/panes/panel_cell.h"
#include "client/panes/panel_view.h"
#include "client/panes/tab_pane.h"
#include "client/windows/device_window.h"
#include "client/windows/nested_session.h"
#include "gui/tabbedpane.h"
#include "model/types/device.h"
#include "tests/model/capture.h"
#include <cstdlib>

using namespace windowtest;

namespace {

const uint32_t CORE_ROUTER = 2000;
const uint32_t INNER_DEVICE = 2990;
const uint32_t DEVICE_LIST = 15;
const char* const INNER_PASSWORD = "n3sted:pw";

class NestedSessionTest : public WindowPeerTest {
protected:
  nettest::PeerProcess inner;
  Ptr<AMirror> devices;

  void SetUp() override {
    WindowPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Only the device's user with its password logs in there.
    ASSERT_TRUE(inner.start({"--control-port", "0", "--user", std::string("ops:") + INNER_PASSWORD + ":salted", "--seed-file",
                             std::string(ZELK_SOURCE_DIR) + "/tests/peer/seeds/demo.seed"}))
        << inner.error();
    ASSERT_EQ(inner.control("add 15 id=2990 name=inner-device addresses=10.99.0.1").rfind("ok", 0), 0u);
    setNestedSessionFactory(&newNestedClientSession);
    setNestedServerPort(inner.port());
    devices = session->mirrorOf<Device>();
    ASSERT_TRUE(devices && pump([&] { return devices->isSynced(); }));
    record<newDeviceWindow>("Device");
  }
  void TearDown() override {
    devices = nullptr;
    WindowPeerTest::TearDown();
    setNestedSessionFactory(nullptr);
    setNestedServerPort(0);
    if (HasFailure()) std::cerr << "second test server log:\n" << inner.log() << std::endl;
    inner.stop();
  }
  uint32_t innerConnections() {
    std::string answer = inner.control("connections");
    return answer.rfind("ok ", 0) == 0 ? (uint32_t)strtoul(answer.c_str() + 3, nullptr, 10) : 999;
  }
  Device* serverCopy() { return static_cast<Device*>(devices->find(CORE_ROUTER)); }
  DeviceWindow* openCoreRouter() {
    recordedWindow() = nullptr;
    vector<uint32_t> ids;
    ids.push_back(CORE_ROUTER);
    session->objectOpener()->openByIds(devices, ids, top.get());
    if (!pump([&] { return recordedWindow() != nullptr; }, 5000)) return nullptr;
    settle(100);
    return dynamic_cast<DeviceWindow*>(recordedWindow());
  }
  // The rows of the Device list in the nested session's dashboard (empty while it has none).
  static std::vector<uint32_t> nestedDeviceRows(Session* nested) {
    std::vector<uint32_t> ids;
    ClientSession* client = dynamic_cast<ClientSession*>(nested);
    PanelView* login = client ? dynamic_cast<PanelView*>(client->getLoginPanelPane()) : nullptr;
    if (!login || login->isLoading() || !login->rootNode()) return ids;
    vector<PanelElementView*> cells;
    login->rootNode()->collectCells(DEVICE_LIST, cells);
    for (PanelElementView* cell : cells) {
      PanelCell* shown = dynamic_cast<PanelCell*>(cell);
      IPane* content = shown ? shown->getContent() : nullptr;
      // The Device list shows as the devices' tab pane: its lists are its tabs.
      std::vector<IPane*> panes(1, content);
      if (TabPane* tabbed = dynamic_cast<TabPane*>(content))
        for (uint32_t i = 0; i < tabbed->tabCount(); ++i) panes.push_back(tabbed->tabAt(i));
      for (IPane* pane : panes) {
        ListPane* list = dynamic_cast<ListPane*>(pane);
        if (!list || !list->getTable() || list->getMirror() != nested->mirrorOf<Device>()) continue;
        TableRows* rows = list->getTable()->rows;
        rows->rebuildIfPending();
        vector<uint32_t> shownIds;
        rows->shownIds(shownIds);
        for (uint32_t id : shownIds) ids.push_back(id);
      }
    }
    return ids;
  }
  static bool lists(const std::vector<uint32_t>& ids, uint32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
};

TEST_F(NestedSessionTest, TheServersPageListsItsDevicesFollowsTheFlagAndEndsWithTheWindow) {
  settle(200);
  const uint32_t timersBefore = base->timerManager->size();
  // The device runs a server on the loopback address; the client logs in as its user, with
  // the password the server keeps for the device (the window shows only the placeholder).
  StreamCapture log(cout);
  control(std::string("set 15 2000 zelkServer=yes addresses=127.0.0.1 user=ops pwd=") + INNER_PASSWORD);
  ASSERT_TRUE(pump([&] { return serverCopy() && serverCopy()->zelkServer && text(serverCopy()->pwd) == INNER_PASSWORD; }));
  DeviceWindow* w = openCoreRouter();
  ASSERT_TRUE(w);
  Ptr<DeviceWindow> hold(w);
  Ptr<Session> nested(w->getNestedSession());
  ASSERT_TRUE(nested);
  Rect larger(w->getWindow()->getRect().topLeft(), Size(800, 600));
  w->getWindow()->setRect(nullptr, &larger, 0);
  TabbedPane* tabs = w->getForm()->getTabbedPane();
  int32_t page = w->pageIndex("Zelk");
  ASSERT_GE(page, 0);
  EXPECT_TRUE(tabs->isTabEnabled(page));
  Rect tab = tabs->getTabRects()[page];
  ASSERT_TRUE(bringToFront(w->getWindow()));
  ASSERT_TRUE(clickUntil(tabs->getWindow(), Point((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2),
                         [&] { return tabs->getSelected() == page; }));
  ASSERT_TRUE(pump([&] { return nested->getStatus() == 2; }, 30000))
      << text(nested->getStatusText()) << "\nsecond test server log:\n" << inner.log();
  EXPECT_EQ(text(nested->getLogin()->address), "127.0.0.1");
  EXPECT_EQ(nested->getLogin()->port, (uint32_t)inner.port());
  EXPECT_EQ(text(nested->getLogin()->user), "ops");
  EXPECT_EQ(text(nested->getLogin()->password), INNER_PASSWORD);
  EXPECT_EQ(innerConnections(), 1u);
  // The second server's devices, listed in the page's dashboard, shown.
  ASSERT_TRUE(pump([&] { return lists(nestedDeviceRows(nested), INNER_DEVICE); }))
      << ::testing::PrintToString(nestedDeviceRows(nested));
  EXPECT_FALSE(lists(nestedDeviceRows(nested), 9999));
  IWindow* content = queryAs<IWindow>(w->getNestedContent(), IID_WINDOW);
  ASSERT_TRUE(content);
  EXPECT_TRUE(IsWindowVisible(content->getHandle()));

  // A change that leaves the login alone keeps the session.
  control("set 15 2000 customField3=rack-9");
  ASSERT_TRUE(pump([&] {
    return text(static_cast<Device*>(w->getObjects()->objects.front().get())->customField3) == "rack-9";
  }));
  EXPECT_EQ(nested->getStatus(), 2u) << "logged in again for a change of no matter";

  // The flag off: the page goes grey and the session ends; on again: it logs in again.
  control("set 15 2000 zelkServer=no");
  ASSERT_TRUE(pump([&] { return !tabs->isTabEnabled(page) && nested->getStatus() == 0 && innerConnections() == 0; }));
  control("set 15 2000 zelkServer=yes");
  ASSERT_TRUE(pump([&] { return tabs->isTabEnabled(page) && nested->getStatus() == 2; }, 30000))
      << text(nested->getStatusText());
  EXPECT_EQ(innerConnections(), 1u);

  // A new password kept for the device (the second server's changed with it): the session
  // logs in again with it.
  ASSERT_EQ(inner.control("user ops:an0ther:pw2:salted").rfind("ok", 0), 0u);
  control("set 15 2000 pwd=an0ther:pw2");
  ASSERT_TRUE(pump([&] { return text(nested->getLogin()->password) == "an0ther:pw2" && nested->getStatus() == 2; }, 30000))
      << text(nested->getStatusText()) << "\nsecond test server log:\n" << inner.log();
  EXPECT_TRUE(pump([&] { return innerConnections() == 1; })) << innerConnections() << " connections";

  // Closed by the operator: the second server sees the client go, nothing of it stays.
  press(w, ObjectWindow::BUTTON_CANCEL);
  ASSERT_TRUE(closedAfter(w));
  EXPECT_EQ(nested->getStatus(), 0u);
  EXPECT_FALSE(nested->getMessenger());
  ASSERT_TRUE(pump([&] { return innerConnections() == 0; }));
  EXPECT_NE(inner.log().find("client closed the connection"), std::string::npos) << inner.log();
  EXPECT_TRUE(pump([&] { return base->timerManager->size() <= timersBefore; }))
      << base->timerManager->size() << " timers, " << timersBefore << " before the window";
  EXPECT_EQ(nested->getStatus(), 0u) << "connected again after the window closed";
  // No log line shows a password.
  const std::string written = log.text();
  EXPECT_EQ(written.find(INNER_PASSWORD), std::string::npos) << written;
  EXPECT_EQ(written.find("an0ther"), std::string::npos) << written;
  EXPECT_NE(written.find("DeviceWindow: nested session to 127.0.0.1:"), std::string::npos) << written;
}

}  // namespace
