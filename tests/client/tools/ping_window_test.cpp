// The ping, traceroute and scan windows and their launchers in real windows of Wine, over an
// in-process connection whose traffic the test sees and answers (no server), with timers on
// a clock the test drives: the requests each window sends, the rows and status texts that
// replies make, stopping, late replies, reuse of open windows, runTool's choices, and a
// screenshot of a ping window with answers.
#include "base/widestring.h"
#include "client/draw/session_ui_services.h"
#include "client/panes/table_view.h"
#include "client/tools/address_scan_window.h"
#include "client/tools/device_address_field.h"
#include "client/tools/ping_window.h"
#include "client/tools/tool_launcher.h"
#include "client/tools/traceroute_window.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/menu.h"
#include "gui/persist_manager.h"
#include "gui/statusbar.h"
#include "gui/table.h"
#include "message/string_map.h"
#include "model/collection.h"
#include "model/types/types.h"
#include "tests/client/session_fixture.h"
#include "tests/host_tools.h"
#include "tests/gui/reference_picture.h"
#include "tests/gui/toolkit_fixture.h"
#include "tests/model/capture.h"
#include <algorithm>
#include <string>

using namespace clienttest;

namespace {

uint32_t loopback(uint32_t last) { return 127u | (last << 24); }

class ToolWindows : public SessionTest {
protected:
  void SetUp() override {
    installSessionUi(session);
    toConnected();
  }
  void TearDown() override {
    if (WindowManager* m = session->windowManager()) m->closeAll();
    toolkit::pumpUntil([] { return false; }, 20);
  }
  std::string title(IWindow* w) { return text(w->getText()); }
  std::string statusText(StatusBar* s) { return s->findField(1) ? text(s->findField(1)->text) : "?"; }
  // The echo requests sent so far.
  std::vector<nv::message> echoes() {
    std::vector<nv::message> out;
    for (const nv::message& m : connection->sent)
      if (m.getU32(nv::SYS_CMD, 0) == 0x70001) out.push_back(m);
    return out;
  }
  nv::message echoReply(const nv::message& request, uint32_t host, uint32_t time, const char* status = "") {
    nv::message r = replyTo(request);
    r.setU32(1, host);
    r.setU32(3, request.getU32(3));
    r.setU32(4, time);
    r.setU32(5, 60);
    if (*status) r.setString(14, string(status));
    return r;
  }
  static uint32_t rowCount(ObjectCollection* rows) { return rows->size(); }
};

TEST_F(ToolWindows, PingWithoutTargetDoesNotStart) {
  Ptr<PingWindow> w(new PingWindow(session, 0));
  ASSERT_TRUE(w->getWindow());
  EXPECT_EQ(title(w->getWindow()), "Ping");
  EXPECT_FALSE(w->isRunning());
  EXPECT_TRUE(echoes().empty());
  EXPECT_EQ(w->getButtons()->getDefaultId(), 0);
  w->getWindow()->destroy();
}

TEST_F(ToolWindows, PingSendsEveryIntervalAndCountsReplies) {
  Ptr<PingWindow> w(new PingWindow(session, loopback(1)));
  ASSERT_TRUE(w->getWindow());
  EXPECT_EQ(title(w->getWindow()), "Ping 127.0.0.1");
  EXPECT_TRUE(w->isRunning());
  EXPECT_EQ(w->getButtons()->getDefaultId(), 1);
  std::vector<nv::message> sent = echoes();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].getU32Array(nv::SYS_TO), path({22}));
  EXPECT_EQ(sent[0].getU32(1), loopback(1));
  EXPECT_EQ(sent[0].getU32(2), 1000u);
  EXPECT_EQ(sent[0].getU32(3), 56u);
  EXPECT_EQ(sent[0].getU32(5), 128u);

  connection->deliver(echoReply(sent[0], loopback(1), 0));
  ASSERT_EQ(rowCount(w->getRows()), 1u);
  PingReplyRow* row = static_cast<PingReplyRow*>(w->getRows()->next(nullptr));
  EXPECT_EQ(text(row->time), "<1 ms");
  EXPECT_EQ(row->ttl, 60u);
  EXPECT_EQ(statusText(w->getStatus()), "1 transmitted, 1 received, 0% packet loss, round trip min/avg/max = 0/0.0/0 ms");

  // The next request one interval later, answered or not.
  timers.tick(999);
  EXPECT_EQ(echoes().size(), 1u);
  timers.tick(1);
  EXPECT_EQ(echoes().size(), 2u);
  timers.tick(1000);
  ASSERT_EQ(echoes().size(), 3u);
  EXPECT_EQ(statusText(w->getStatus()),
            "3 transmitted, 1 received, 67% packet loss, round trip min/avg/max = 0/0.0/0 ms");
  nv::message failed = errorTo(echoes()[1], nv::ERROR_TIMEOUT, "timeout");
  failed.setU32(1, loopback(1));
  connection->deliver(failed);
  ASSERT_EQ(rowCount(w->getRows()), 2u);
  row = static_cast<PingReplyRow*>(w->getRows()->next(row));
  EXPECT_EQ(text(row->time), "");
  EXPECT_NE(text(row->status).find("timeout"), std::string::npos) << text(row->status);
  EXPECT_EQ(w->getPing().received, 1u);

  // Stop: no more requests, a late reply is not delivered, the rows stay.
  w->getButtons()->clickItem(1);
  EXPECT_FALSE(w->isRunning());
  EXPECT_EQ(w->getButtons()->getDefaultId(), 0);
  EXPECT_EQ(w->pendingCount(), 0u);
  connection->deliver(echoReply(echoes()[2], loopback(1), 5));
  timers.tick(5000);
  EXPECT_EQ(echoes().size(), 3u);
  EXPECT_EQ(rowCount(w->getRows()), 2u);

  // Start again: the table empties and the counts begin anew.
  w->getButtons()->clickItem(0);
  EXPECT_TRUE(w->isRunning());
  EXPECT_EQ(rowCount(w->getRows()), 0u);
  EXPECT_EQ(echoes().size(), 4u);
  EXPECT_EQ(w->getPing().transmitted, 1u);
  HWND handle = w->getWindow()->getHandle();
  w->getButtons()->clickItem(2);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_FALSE(w->isRunning());
}

TEST_F(ToolWindows, UnansweredPingsAreCappedTimeOutAndStopFreesThem) {
  Ptr<PingWindow> w(new PingWindow(session, loopback(1)));
  ASSERT_TRUE(w->isRunning());
  w->getPing().settings.interval = 10;  // far shorter than the replies' time-out
  timers.tick(1000);                     // the second request, the first at the new interval
  // A silent target: 200 requests more, at most the cap of them waiting.
  for (int i = 0; i < 200; ++i) timers.tick(10);
  EXPECT_EQ(echoes().size(), 202u);
  EXPECT_EQ(w->pendingCount(), (uint32_t)PingWindow::MAX_IN_FLIGHT);
  // Each waits at most the time-out: a request sent now is given up by then.
  w->getButtons()->clickItem(1);
  EXPECT_EQ(w->pendingCount(), 0u);  // Stop frees what was waiting
  w->getPing().settings.interval = 100000;  // no second request within the time-out
  w->getButtons()->clickItem(0);
  ASSERT_EQ(w->pendingCount(), 1u);
  timers.tick(PingWindow::REPLY_TIMEOUT_MS);
  PingReplyRow* row = static_cast<PingReplyRow*>(w->getRows()->next(nullptr));
  ASSERT_TRUE(row) << "the time-out makes a row";
  EXPECT_NE(text(row->status).find("timeout"), std::string::npos) << text(row->status);
}

TEST_F(ToolWindows, TracerouteProbesHopByHopUntilTheTarget) {
  Ptr<TracerouteWindow> w(new TracerouteWindow(session, loopback(3)));
  ASSERT_TRUE(w->getWindow());
  EXPECT_EQ(title(w->getWindow()), "Traceroute 127.0.0.3");
  EXPECT_EQ(statusText(w->getStatus()), "tracing...");
  EXPECT_EQ(w->getButtons()->getDefaultId(), 1);
  ASSERT_EQ(echoes().size(), 1u);
  EXPECT_EQ(echoes()[0].getU32(2), 10000u);
  EXPECT_EQ(echoes()[0].getU32(3), 64u);
  EXPECT_EQ(echoes()[0].getU32(5), 1u);
  connection->deliver(echoReply(echoes()[0], loopback(1), 0, "TTL exceeded"));
  ASSERT_EQ(echoes().size(), 2u);
  EXPECT_EQ(echoes()[1].getU32(5), 2u);
  nv::message failed = errorTo(echoes()[1], nv::ERROR_FAILED, "no answer");
  connection->deliver(failed);
  ASSERT_EQ(echoes().size(), 3u);
  EXPECT_EQ(echoes()[2].getU32(5), 3u);
  connection->deliver(echoReply(echoes()[2], loopback(3), 2));
  EXPECT_EQ(echoes().size(), 3u);
  EXPECT_EQ(statusText(w->getStatus()), "done");
  EXPECT_EQ(w->getButtons()->getDefaultId(), 0);
  std::string rows;
  for (BaseObject* o = w->getRows()->next(nullptr); o; o = w->getRows()->next(o)) {
    TracerouteHopRow* r = static_cast<TracerouteHopRow*>(o);
    rows += std::to_string(r->hop) + ":" + text(r->time) + " ";
  }
  EXPECT_EQ(rows, "1:< 1ms 2:" + text(nv::errorText(failed)) + " 3:2 ms ");
  w->getWindow()->destroy();
}

TEST_F(ToolWindows, TracerouteStopDropsTheProbe) {
  Ptr<TracerouteWindow> w(new TracerouteWindow(session, loopback(3)));
  ASSERT_EQ(echoes().size(), 1u);
  EXPECT_TRUE(w->hasPending());
  w->getButtons()->clickItem(1);
  EXPECT_FALSE(w->hasPending());
  EXPECT_EQ(statusText(w->getStatus()), "done");
  connection->deliver(echoReply(echoes()[0], loopback(1), 0, "TTL exceeded"));
  EXPECT_EQ(echoes().size(), 1u);
  EXPECT_EQ(w->getRows()->size(), 0u);
  w->getWindow()->destroy();
}

TEST_F(ToolWindows, ScanWindowSendsNothing) {
  Ptr<AddressScanWindow> w(new AddressScanWindow(session));
  ASSERT_TRUE(w->getWindow());
  EXPECT_EQ(title(w->getWindow()), "Scan");
  EXPECT_EQ(w->getButtons()->getDefaultId(), 0);
  size_t before = connection->sent.size();
  w->getButtons()->clickItem(0);
  w->getButtons()->clickItem(1);
  EXPECT_EQ(connection->sent.size(), before);
  EXPECT_EQ(w->getRows()->size(), 0u);
  HWND handle = w->getWindow()->getHandle();
  w->getButtons()->clickItem(2);
  EXPECT_FALSE(IsWindow(handle));
}

TEST_F(ToolWindows, LaunchersReuseWindowsOfTheSameKey) {
  WindowManager* manager = session->windowManager();
  ASSERT_TRUE(manager);
  openPingWindow(session, 0);
  openPingWindow(session, 0);
  EXPECT_EQ(manager->size(), 1u);
  openPingWindow(session, loopback(2));
  EXPECT_EQ(manager->size(), 2u);
  openTracerouteWindow(session, loopback(2));
  openTracerouteWindow(session, loopback(2));
  EXPECT_EQ(manager->size(), 3u);
  openScanWindow(session, loopback(2));
  openScanWindow(session, loopback(2));
  EXPECT_EQ(manager->size(), 4u);
  EXPECT_EQ(echoes().size(), 2u);  // the ping and the traceroute of 127.0.0.2 started
  manager->closeAll();
  EXPECT_EQ(manager->size(), 0u);
}

TEST_F(ToolWindows, RunToolByKind) {
  nv::message ping = record(1, "ping");
  ping.setU32(0x107530, 0);
  nv::message jandor = record(2, "jandor");
  jandor.setU32(0x107530, 2);
  nv::message torch = record(3, "torch");
  torch.setU32(0x107530, 7);
  nv::message scan = record(4, "scan");
  scan.setU32(0x107530, 9);
  nv::message execute = record(5, "execute");
  execute.setU32(0x107530, 4);
  execute.setString(0x107532, string("zelk-no-such-program-[Device.Name] --flag -pw [Device.Password] -a [Admin.Password]"));
  ASSERT_TRUE(loadList(4, {ping, jandor, torch, scan, execute}));
  WindowManager* manager = session->windowManager();
  Ptr<Device> device(new Device);
  device->addresses.push_back(loopback(5));

  runTool(session, device, 99);  // unknown tool
  runTool(session, device, 2);   // jandor
  EXPECT_EQ(manager->size(), 0u);
  runTool(session, device, 3);   // a router tool on a plain device: an error box, no window
  EXPECT_EQ(manager->size(), 0u);
  HWND box = nullptr;
  toolkit::pumpUntil([&] { return (box = FindWindowW(nullptr, L"Error")) != nullptr; }, 5000);
  EXPECT_TRUE(box);
  if (box) PostMessageW(box, WM_CLOSE, 0, 0);
  runTool(session, device, 1);
  ASSERT_EQ(manager->size(), 1u);
  ASSERT_EQ(echoes().size(), 1u);
  EXPECT_EQ(echoes()[0].getU32(1), loopback(5));
  runTool(session, device, 1);
  EXPECT_EQ(manager->size(), 1u);
  runTool(session, device, 4);
  EXPECT_EQ(manager->size(), 2u);

  // A command that cannot be started: the expanded command runs and fails, an error box;
  // the passwords filled into it (the device's, the login's "secret") are not logged.
  device->name = "gw";
  device->pwd = "routerpw";
  std::string log;
  {
    StreamCapture capture(cout);
    runTool(session, device, 5);
    log = capture.text();
  }
  EXPECT_EQ(manager->size(), 2u);
  EXPECT_NE(log.find("current dir: "), std::string::npos) << log;
  EXPECT_NE(log.find("execute: 'zelk-no-such-program-gw' with '--flag -pw ****** -a ******'"), std::string::npos) << log;
  EXPECT_EQ(log.find("routerpw"), std::string::npos) << log;
  EXPECT_EQ(log.find("-a secret"), std::string::npos) << log;
  box = nullptr;
  toolkit::pumpUntil([&] { return (box = FindWindowW(nullptr, L"Error")) != nullptr; }, 5000);
  ASSERT_TRUE(box);
  PostMessageW(box, WM_CLOSE, 0, 0);
}

namespace {

// The texts of a window's children (combo boxes show their chosen entry).
BOOL CALLBACK collectChildText(HWND h, LPARAM p) {
  WCHAR buffer[128] = {};
  GetWindowTextW(h, buffer, 128);
  reinterpret_cast<std::vector<std::string>*>(p)->push_back(
      std::string(utf16ToUtf8((const wchar16*)buffer).c_str()));
  return TRUE;
}

}  // namespace

// The SNMP walk tool takes the device's profile, the server's default when the device has
// none, so the walk window names the profile it walks with.
TEST_F(ToolWindows, RunToolWalksWithTheConfiguredProfile) {
  session->getConfig()->snmpProfileID = 12;
  ASSERT_TRUE(loadList(58, {record(12, "lan-profile"), record(13, "wan-profile")}));
  nv::message walk = record(1, "walk");
  walk.setU32(0x107530, 3);
  ASSERT_TRUE(loadList(4, {walk}));
  Ptr<Device> device(new Device);
  device->addresses.push_back(loopback(9));
  ASSERT_EQ(device->snmpProfileID, 0xFFFFFFFFu);
  runTool(session, device, 1);
  WindowManager* manager = session->windowManager();
  ASSERT_EQ(manager->size(), 1u);
  std::vector<std::string> texts;
  EnumChildWindows(manager->windowAt(0)->getHandle(), collectChildText, (LPARAM)&texts);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "lan-profile"), texts.end()) << ::testing::PrintToString(texts);
}

// SNMP table windows are kept per table (the kind carries the table's MIB name, so each
// table keeps its own placement) and per address; a table the MIB does not know opens none.
TEST_F(ToolWindows, SnmpTableWindowsAreKeptByTableNameAndAddress) {
  ASSERT_TRUE(loadList(53, {record(78, "ifEntry")}));
  WindowManager* manager = session->windowManager();
  openSnmpTableWindow(session, loopback(3), 0xFFFFFFFFu, 0xFFFFFFFFu, 77);
  EXPECT_EQ(manager->size(), 0u);
  openSnmpTableWindow(session, loopback(3), 0xFFFFFFFFu, 0xFFFFFFFFu, 78);
  ASSERT_EQ(manager->size(), 1u);
  EXPECT_TRUE(manager->activate(string("snmptable ifEntry"), (int32_t)loopback(3), false));
  openSnmpTableWindow(session, loopback(3), 0xFFFFFFFFu, 0xFFFFFFFFu, 78);
  EXPECT_EQ(manager->size(), 1u);
  openSnmpTableWindow(session, loopback(4), 0xFFFFFFFFu, 0xFFFFFFFFu, 78);
  EXPECT_EQ(manager->size(), 2u);
}

// The windows' rows are in table views: their columns in order, the device menu of a row's
// address, and the persisted column choice. The ping and traceroute "To" is the device
// address field.
TEST_F(ToolWindows, TablesAreTableViewsAndTheTargetIsTheDeviceAddressField) {
  Ptr<PingWindow> ping(new PingWindow(session, loopback(1)));
  Ptr<TracerouteWindow> trace(new TracerouteWindow(session, 0));
  Ptr<AddressScanWindow> scan(new AddressScanWindow(session));
  struct Case {
    ToolWindow* window;
    std::vector<std::string> columns;
    bool target;
  } cases[] = {
      {ping.get(), {"Host", "Name", "Time", "Reply Size", "TTL", "Status"}, true},
      {trace.get(), {"Hop", "Host", "Name", "Time"}, true},
      {scan.get(), {"Address", "Time", "DNS", "SNMP", "Netbios"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns[0] + " " + c.columns[1]);
    ASSERT_TRUE(c.window->getTableView());
    EXPECT_EQ(c.window->getTable(), c.window->getTableView()->getTable());
    std::vector<std::string> columns;
    TypedCollection<TableColumnEntry>* entries = c.window->getTableView()->getColumns();
    for (BaseObject* o = entries->next(nullptr); o; o = entries->next(o)) columns.push_back(text(o->name));
    EXPECT_EQ(columns, c.columns);
    DeviceAddressField* to = nullptr;
    for (const Ptr<View>& v : c.window->getForm()->getViewGroup()->getViews())
      if (DeviceAddressField* f = dynamic_cast<DeviceAddressField*>(v.get())) to = f;
    EXPECT_EQ(to != nullptr, c.target);
    if (to) {
      EXPECT_EQ(text(to->getName()), "To");
      EXPECT_TRUE(to->allowsZero()) << "0.0.0.0: no target yet";
      EXPECT_TRUE(to->getButtons() && to->getButtons()->findItem(DeviceAddressField::ACTION_ITEM));
    }
  }
  EXPECT_EQ(ping->getWindow()->getText(), string("Ping 127.0.0.1")) << "the field holds the target";

  // A reply's host: the row offers the device menu of its address.
  connection->deliver(echoReply(echoes()[0], loopback(1), 2));
  ASSERT_EQ(rowCount(ping->getRows()), 1u);
  BaseObject* row = ping->getRows()->next(nullptr);
  Ptr<IMenu> menu(newMenu());
  TableMenuEvent e(menu, row, 0);
  ping->getTableView()->fillTableMenu(&e);
  ASSERT_GT(GetMenuItemCount(menu->getHandle()), 0);
  wchar16 first[64] = {0};
  GetMenuStringW(menu->getHandle(), 0, (WCHAR*)first, 64, MF_BYPOSITION);
  EXPECT_EQ(text(utf16ToUtf8(first)), "Add Device") << "no device owns 127.0.0.1";

  // The window keeps its table view's state: a hidden column stays hidden.
  ping->getTableView()->toggleColumn(2);
  StringMap::Holder saved;
  StringMap::make(saved);
  ping->save(saved);
  Ptr<PingWindow> again(new PingWindow(session, 0));
  again->load(*saved);
  EXPECT_FALSE(static_cast<TableColumnEntry*>(again->getTableView()->getColumns()->find(2))->visible);
  EXPECT_TRUE(static_cast<TableColumnEntry*>(again->getTableView()->getColumns()->find(1))->visible);
  for (ToolWindow* w : {static_cast<ToolWindow*>(ping.get()), static_cast<ToolWindow*>(trace.get()),
                        static_cast<ToolWindow*>(scan.get()), static_cast<ToolWindow*>(again.get())})
    w->getWindow()->destroy();
}

TEST_F(ToolWindows, Screenshot) {
  ZELK_REQUIRE_TOOLS("import", "convert");
  // As the launcher opens it (openPingWindow), held here to find its parts.
  Ptr<PingWindow> ping(new PingWindow(session, loopback(1)));
  WindowManager* manager = session->windowManager();
  manager->open(ping, string("ping"), (int32_t)loopback(1), nullptr);
  ASSERT_EQ(manager->size(), 1u);
  IWindow* window = manager->windowAt(0);
  Rect r(20, 20, 620, 420);
  window->setRect(nullptr, &r, 0);
  for (int i = 0; i < 4; ++i) {
    connection->deliver(echoReply(echoes().back(), loopback(1), (uint32_t)i * 3));
    timers.tick(1000);
  }
  ASSERT_EQ(rowCount(ping->getRows()), 4u);
  // The display shows the window as it drew itself (kept as build/.../ping_window.png).
  Screenshot shot;
  WindowDrawing drawn;
  double share = awaitOnScreen(window->getHandle(), std::string(ZELK_BINARY_DIR) + "/ping_window", shot, drawn,
                               [] { toolkit::pumpUntil([] { return false; }, 50); });
  EXPECT_GE(share, 0.995) << "the screenshot does not show the window as it drew itself";
  // The window's client area as the reference shows it (tests/client/tools/data/ping_window.png).
  EXPECT_TRUE(reference::clientMatches(shot, window->getHandle(), reference::path("tests/client/tools", "ping_window"),
                                       std::string(ZELK_BINARY_DIR) + "/ping_window"));
  // Known places of that drawing: each reply's row and the status line hold dark text.
  auto place = [&](IWindow* w, const Rect& client) {
    Point p = w->clientToScreen(client.topLeft());
    return Rect(p.x - drawn.left, p.y - drawn.top, p.x - drawn.left + client.width(), p.y - drawn.top + client.height());
  };
  Table* table = ping->getTable();
  ASSERT_TRUE(table && table->getWindow());
  table->rows->rebuildIfPending();
  int rows = 0;
  for (TableRow* row = table->rows->firstShown(); row; row = table->rows->nextShown(row), ++rows) {
    Rect shown = place(table->getWindow(), table->rowRect(row));
    ASSERT_FALSE(shown.isEmpty()) << "row " << rows;
    EXPECT_GT(darkPixelsOf(drawn, shown.left, shown.top, shown.right, shown.bottom), 40) << "row " << rows << " is empty";
  }
  EXPECT_EQ(rows, 4);
  StatusBar* status = ping->getStatus();
  ASSERT_TRUE(status && status->getWindow());
  Rect line = place(status->getWindow(), status->fieldRect(0));
  EXPECT_GT(darkPixelsOf(drawn, line.left, line.top, line.right, line.bottom), 100) << "the status line is empty";
}

}  // namespace
