// Ping and traceroute of the demo seed's own devices, as the operator runs them from a
// device: the tool windows over a session logged in to the test server's demo seed, and
// the rows their tables show. The server makes the answers up (no packet leaves the
// machine): an up device answers from a few hops away, switch-floor5 is down and does not.
// Traceroute chosen from a device's row menu with the mouse opens wide enough to show its
// table's columns whole.
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/menu_picker.h"
#include "client/panes/devices_pane.h"
#include "client/panes/table_view.h"
#include "client/tools/ping_window.h"
#include "client/tools/tool_launcher.h"
#include "client/tools/traceroute_window.h"
#include "base/ipv4text.h"
#include "gui/statusbar.h"
#include "gui/table.h"
#include "model/types/device.h"
#include "model/types/tool.h"

using namespace panetest;

namespace {

const uint32_t CORE_ROUTER = 2000;
const uint32_t SWITCH5 = 2007;  // status 3: down
const uint32_t SERVER3 = 2011;
const uint32_t DMZ_HOST1 = 2028;

class DemoToolsTest : public PanePeerTest {
protected:
  AMirror* devices = nullptr;

  void SetUp() override {
    PanePeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    devices = session->mirrorOf<Device>();
    ASSERT_TRUE(devices);
    ASSERT_TRUE(pump([&] { return devices->isSynced(); }));
  }
  uint32_t addressOf(uint32_t id) {
    Device* d = static_cast<Device*>(devices->find(id));
    return d && !d->addresses.empty() ? d->addresses[0] : 0;
  }
  // The rows of the window's table as it shows them: each shown column's text, joined by "|".
  static std::vector<std::string> rows(ToolWindow* w) {
    std::vector<std::string> out;
    TableHeader* header = w->getTable()->rows->header;
    ObjectCollection* objects = w->getRows();
    for (BaseObject* o = objects->next(nullptr); o; o = objects->next(o)) {
      std::string row;
      for (uint32_t i = header->fixedColumns; i < header->count(); ++i) {
        if (i > header->fixedColumns) row += "|";
        row += text(header->column(i)->cell->text(o));
      }
      out.push_back(row);
    }
    return out;
  }
  static std::string status(ToolWindow* w) {
    StatusBar* s = w->getStatus();
    return s && s->findField(1) ? text(s->findField(1)->text) : "?";
  }
  // The host names come from look-ups the table asks for when it first shows a row: the
  // rows are read again until every named address has its name.
  static bool namesShown(ToolWindow* w, const std::vector<std::string>& names) {
    std::vector<std::string> shown = rows(w);
    for (const std::string& row : shown)
      for (const std::string& name : names)
        if (row.find(name) == std::string::npos) return false;
    return !shown.empty();
  }
};

TEST_F(DemoToolsTest, PingOfAnUpDeviceIsAnsweredByTheDevice) {
  for (uint32_t id : {CORE_ROUTER, SERVER3, DMZ_HOST1}) {
    uint32_t address = addressOf(id);
    ASSERT_NE(address, 0u);
    Ptr<PingWindow> w(new PingWindow(session, address));
    ASSERT_TRUE(w->getWindow());
    ASSERT_TRUE(pump([&] { return w->getRows()->size() >= 2; }, 10000)) << ::testing::PrintToString(rows(w));
    w->stop();
    std::string name = text(devices->find(id)->name);
    std::string host = text(ipToText(address));
    EXPECT_TRUE(pump([&] { return namesShown(w, {name}); }, 5000)) << ::testing::PrintToString(rows(w));
    std::vector<std::string> shown = rows(w);
    for (const std::string& row : shown) {
      // Host, Name, Time, Reply Size, TTL, Status: an answer of the device, no error. The
      // name is among the address's names (DNS, the server's look-up, SNMP).
      EXPECT_EQ(row.rfind(host + "|", 0), 0u) << row;
      EXPECT_NE(row.find("|" + name), std::string::npos) << row;
      EXPECT_EQ(row.find("timeout"), std::string::npos) << row;
      EXPECT_NE(row.find("|56|"), std::string::npos) << row;
      EXPECT_EQ(row.back(), '|') << "a status text: " << row;
    }
    EXPECT_EQ(w->getPing().received, shown.size()) << status(w);
    w->getWindow()->destroy();
  }
}

TEST_F(DemoToolsTest, PingOfTheDeviceThatIsDownTimesOut) {
  uint32_t address = addressOf(SWITCH5);
  Ptr<PingWindow> w(new PingWindow(session, address));
  ASSERT_TRUE(w->getWindow());
  ASSERT_TRUE(pump([&] { return w->getRows()->size() >= 2; }, 10000));
  w->stop();
  for (const std::string& row : rows(w)) EXPECT_NE(row.find("timeout"), std::string::npos) << row;
  EXPECT_EQ(w->getPing().received, 0u);
  w->getWindow()->destroy();
}

TEST_F(DemoToolsTest, TracerouteReachesADeviceInAFewHops) {
  Ptr<TracerouteWindow> w(new TracerouteWindow(session, addressOf(DMZ_HOST1)));
  ASSERT_TRUE(w->getWindow());
  ASSERT_TRUE(pump([&] { return status(w) == "done"; }, 20000)) << ::testing::PrintToString(rows(w));
  // Hop, Host, Name, Time: the two routers on the way (the second is the demo's
  // edge-router), then the device.
  pump([&] {
    std::vector<std::string> shown = rows(w);
    return shown.size() == 3 && shown[1].find("edge-router") != std::string::npos &&
           shown[2].find("dmz-host-1") != std::string::npos;
  }, 5000);
  EXPECT_EQ(rows(w), (std::vector<std::string>{"1|192.168.0.1||< 1ms", "2|192.168.100.1|edge-router|1 ms",
                                               "3|192.168.100.2|dmz-host-1|2 ms"}));
  w->getWindow()->destroy();

  Ptr<TracerouteWindow> core(new TracerouteWindow(session, addressOf(CORE_ROUTER)));
  ASSERT_TRUE(pump([&] { return status(core) == "done"; }, 20000));
  // Its DNS name, the server's name for it and its SNMP name.
  EXPECT_TRUE(pump([&] { return namesShown(core, {"core-router.example.net, core-router, core-router"}); }, 15000))
      << ::testing::PrintToString(rows(core));
  EXPECT_EQ(rows(core), std::vector<std::string>{"1|10.1.0.1|core-router.example.net, core-router, core-router|< 1ms"});
  core->getWindow()->destroy();
}

TEST_F(DemoToolsTest, TracerouteOfTheDeviceThatIsDownStopsAtItsRouter) {
  Ptr<TracerouteWindow> w(new TracerouteWindow(session, addressOf(SWITCH5)));
  ASSERT_TRUE(w->getWindow());
  ASSERT_TRUE(pump([&] { return w->getRows()->size() >= 3; }, 20000));
  w->stop();
  EXPECT_TRUE(pump([&] { return rows(w)[0].find("core-router, core-router") != std::string::npos; }, 15000));
  std::vector<std::string> shown = rows(w);
  EXPECT_EQ(shown[0], "1|10.1.0.1|core-router.example.net, core-router, core-router|< 1ms");
  EXPECT_NE(shown[1].find("timeout"), std::string::npos) << shown[1];
  EXPECT_NE(shown[2].find("timeout"), std::string::npos) << shown[2];
  w->getWindow()->destroy();
}

// The operator chooses "Tools", "Traceroute" in the row menu of a device: the window opens
// wide enough for its table's columns ("Hop" 40, "Host" 120, "Name" 200, "Time" 70) beside
// the scroll bar, and no wider than the screen.
TEST_F(DemoToolsTest, TracerouteFromADevicesRowMenuOpensWithItsColumnsWhole) {
  TableViewOpeners::runTool = &runTool;
  // The program has the tools at hand from its login on; the row menu offers them.
  AMirror* tools = session->mirrorOf<Tool>();
  ASSERT_TRUE(tools && pump([&] { return tools->isSynced() && tools->find(1901); }));
  DevicesPane* pane = showListPane(new DevicesPane(session, top.get(), nullptr, false));
  Table* table = pane->getTable();
  ASSERT_TRUE(pump([&] {
    table->rows->rebuildIfPending();
    return table->rows->rowOf(CORE_ROUTER) != nullptr;
  }));
  WindowManager* windows = session->windowManager();
  size_t before = windows->size();
  {
    clienttest::MenuPicker pick({"Tools", "Traceroute"});
    Rect r = table->rowRect(table->rows->rowOf(CORE_ROUTER));
    bringToFront(top->getWindow());
    run("xdotool mousemove " + screen(table->getWindow(), Point(r.left + 60, (r.top + r.bottom) / 2)) +
        " sleep 0.2 click 3");
    ASSERT_TRUE(pump([&] { return pick.done() && windows->activate(string("traceroute"), (int32_t)addressOf(CORE_ROUTER), false); },
                     15000))
        << "no traceroute window; last menu seen: " << ::testing::PrintToString(pick.lastSeen());
  }
  ASSERT_EQ(windows->size(), before + 1);
  IWindow* w = nullptr;
  for (uint32_t i = 0; i < windows->size(); ++i)
    if (text(windows->windowAt(i)->getText()) == "Traceroute " + text(ipToText(addressOf(CORE_ROUTER))))
      w = windows->windowAt(i);
  ASSERT_TRUE(w) << "no window titled for the traceroute";
  ASSERT_TRUE(pump([&] { return IsWindowVisible(w->getHandle()); }, 5000));
  RECT client, frame;
  GetClientRect(w->getHandle(), &client);
  GetWindowRect(w->getHandle(), &frame);
  const int32_t columns = 40 + 120 + 200 + 70;
  // The table's frame is one pixel on either side.
  EXPECT_GE(client.right - client.left, columns + GetSystemMetrics(SM_CXVSCROLL) + 2)
      << "the window opens " << frame.right - frame.left << " pixels wide";
  EXPECT_LE(frame.right - frame.left, GetSystemMetrics(SM_CXSCREEN));
  w->destroy();
  TableViewOpeners::runTool = nullptr;
}

}  // namespace
