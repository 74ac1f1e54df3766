// The router row windows over the test server's core router (the demo with the router
// seed): an interface opened by a double click on its row round-trips its MTU through the
// server and the row follows; a dynamic address opens read-only and a static one editable;
// the wireless registration shows its signal strengths table, also when opened from the
// list of every router (with the interfaces of its own router); the device window of the
// router has the page "Pallix" with the router's tables, and a table hidden behind another
// page of the window sends no refreshes; a neighbour's "Tools", pressed and answered with
// the mouse, pings the neighbour's address (the server's transcript).
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/menu_picker.h"
#include "base/ipv4text.h"
#include "client/tools/ping_window.h"
#include "tests/client/windows/window_peer_fixture.h"
#include "tests/client/windows/view_rows.h"
#include "client/panes/routers/router_table_panes.h"
#include "client/panes/routers/zib_device_tab_pane.h"
#include "client/panes/routers/core/table_refresh.h"
#include "client/panes/pane_openers.h"
#include "client/panes/table_view.h"
#include "client/windows/device_window.h"
#include "client/windows/routers/router_row_windows.h"
#include "client/windows/routers/signal_strengths_view.h"
#include "gui/form.h"
#include "gui/table.h"
#include "gui/tabbedpane.h"
#include "gui/textviews.h"
#include "model/router/zib_types.h"
#include "model/types/device.h"
#include "model/types/tool.h"

using namespace panetest;

namespace {

const uint32_t CORE_ROUTER = 2000;

class RouterWindowsTest : public windowtest::WindowPeerTest {
protected:
  std::vector<std::string> peerArguments() override {
    return {"--seed-file", std::string(ZELK_SOURCE_DIR) + "/tests/peer/seeds/routers.seed", "--control",
            "set 15 2000 pallix=yes !zibConnected=yes !zibArch=mipsbe"};
  }
  void SetUp() override {
    WindowPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    registerRouterWindows();
    PaneOpeners::openObjects = &openObjectsThroughSession;
    IWindow* w = top->getWindow();
    Rect at(20, 20, 20 + 1000, 20 + 600);
    w->setRect(nullptr, &at, 0);
    w->layout();
    settle(100);
  }
  void TearDown() override {
    PaneOpeners::openObjects = nullptr;
    WindowPeerTest::TearDown();
  }
  size_t shownCount(ListPane* pane) {
    TableRows* rows = pane->getTable()->rows;
    rows->rebuildIfPending();
    size_t n = 0;
    for (TableRow* r = rows->firstShown(); r; r = rows->nextShown(r)) ++n;
    return n;
  }
  std::string info(ObjectWindow* w, const char* caption) {
    InfoView* v = dynamic_cast<InfoView*>(viewrows::viewNamed(w->getForm()->getViewGroup(), caption));
    return v ? text(v->shownText()) : "(no row " + std::string(caption) + ")";
  }
  size_t countTo(size_t from, const std::string& cmd, const std::string& to) {
    size_t n = 0;
    std::vector<Received> all = received();
    for (size_t i = from; i < all.size(); ++i)
      if (all[i].cmd == cmd && all[i].to == to) ++n;
    return n;
  }
};

TEST_F(RouterWindowsTest, AnInterfaceOpenedFromItsRowRoundTripsItsMtu) {
  record<newZibInterfaceWindow>("Pallix Interface");
  ZibInterfacesPane* pane = showPane(new ZibInterfacesPane(session, top->getWindow(), CORE_ROUTER));
  ASSERT_TRUE(pump([&] { return shownCount(pane) == 3; }));
  Table* table = pane->getTable();
  TableRow* row = table->rows->rowOf(6000);
  ASSERT_TRUE(row);
  Rect r = table->rowRect(row);
  recordedWindow() = nullptr;
  bringToFront(top->getWindow());
  run("xdotool mousemove " + screen(table->getWindow(), Point(r.left + 30, (r.top + r.bottom) / 2)) +
      " sleep 0.2 click --repeat 2 --delay 80 1");
  ASSERT_TRUE(pump([&] { return recordedWindow() != nullptr; }, 10000)) << "the double click opened no window";
  ZibInterfaceWindow* w = dynamic_cast<ZibInterfaceWindow*>(recordedWindow());
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  settle(100);
  EXPECT_EQ(viewrows::rowsOf(w->getForm()->getViewGroup()), (std::vector<std::string>{"Name", "Type", "MTU"}));
  EditView* mtu = dynamic_cast<EditView*>(viewrows::viewNamed(w->getForm()->getViewGroup(), "MTU"));
  ASSERT_TRUE(mtu);
  type(mtu, "9000");
  std::vector<Received> sent = okAndSent(w);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, cmd(nv::CMD_SETOBJ));
  EXPECT_EQ(sent[0].to, "103, 78, 2000, 20, 0");
  EXPECT_TRUE(sent[0].has("STD_ID", "6000")) << sent[0].body;
  EXPECT_NE(sent[0].body.find("9000"), std::string::npos) << sent[0].body;
  // The server applied it: the row follows.
  AMirror* rows = pane->getMirror();
  ASSERT_TRUE(pump([&] { return static_cast<ZibInterface*>(rows->find(6000))->mtu == 9000; }));
}

TEST_F(RouterWindowsTest, ADynamicAddressOpensReadOnlyAndAStaticOneEditable) {
  ZibIpsPane* pane = showPane(new ZibIpsPane(session, top->getWindow(), CORE_ROUTER));
  ASSERT_TRUE(pump([&] { return shownCount(pane) == 2; }));
  ZibIpWindow* fixed = open<ZibIpWindow>(pane->getMirror(), {6300});
  ASSERT_TRUE(fixed);
  Ptr<ObjectWindow> holdFixed(fixed);
  EXPECT_TRUE(dynamic_cast<EditView*>(viewrows::viewNamed(fixed->getForm()->getViewGroup(), "Address")));
  EXPECT_EQ(fixed->getRouterId(), CORE_ROUTER);
  ZibIpWindow* dynamicOne = open<ZibIpWindow>(pane->getMirror(), {6301});
  ASSERT_TRUE(dynamicOne);
  Ptr<ObjectWindow> holdDynamic(dynamicOne);
  EXPECT_FALSE(dynamic_cast<EditView*>(viewrows::viewNamed(dynamicOne->getForm()->getViewGroup(), "Address")));
  EXPECT_EQ(info(dynamicOne, "Address").substr(0, 12), "192.168.88.1");
}

TEST_F(RouterWindowsTest, TheWirelessRegistrationShowsItsSignalStrengths) {
  for (uint32_t device : {CORE_ROUTER, 0xFFFFFFFFu}) {
    SCOPED_TRACE(device);
    ZibRegistrationsPane* pane = showPane(new ZibRegistrationsPane(session, top->getWindow(), device));
    ASSERT_TRUE(pump([&] { return shownCount(pane) == 1; }));
    uint32_t id = device == CORE_ROUTER ? 6700 : 6710;
    ZibWirelessRegistrationWindow* w = open<ZibWirelessRegistrationWindow>(pane->getMirror(), {id});
    ASSERT_TRUE(w);
    Ptr<ObjectWindow> hold(w);
    // The router whose interfaces the window offers: from the path, or the row's own.
    EXPECT_EQ(w->getRouterId(), CORE_ROUTER);
    TabbedPane* pages = w->getForm()->getTabbedPane();
    ASSERT_TRUE(pages);
    std::vector<std::string> titles;
    for (int32_t i = 0; i < pages->getTabCount(); ++i) titles.push_back(text(pages->getTitle(i)));
    EXPECT_EQ(titles, (std::vector<std::string>{"General", "Signal", "Streamlink", "Statistics"}));
    if (device == CORE_ROUTER) {
      SignalStrengthsView* strengths = nullptr;
      for (const Ptr<View>& v : w->getForm()->getViewGroup()->getViews())
        if (auto* s = dynamic_cast<SignalStrengthsView*>(v.get())) strengths = s;
      ASSERT_TRUE(strengths);
      std::vector<std::string> rows;
      ObjectCollection* list = strengths->getRows();
      for (BaseObject* o = list->next(nullptr); o; o = list->next(o)) {
        SignalGraphRow* row = static_cast<SignalGraphRow*>(o);
        rows.push_back(std::to_string(row->rate) + ":" + std::to_string(row->strength));
      }
      EXPECT_EQ(rows, (std::vector<std::string>{"15:-60", "3:-70"}));
      EXPECT_EQ(info(w, "Tx/Rx Rate"), "54Mbps/48Mbps");
    }
    closePane(pane);
  }
}

// "Tools" of a neighbour drops down the tools bound to no device ("Web page" is bound to a
// device type); "Ping", chosen with the mouse, pings the neighbour's address, both for a
// neighbour that is a known device and for one that no device owns.
TEST_F(RouterWindowsTest, TheNeighborsToolsRunForTheDeviceOfItsAddress) {
  // The program has the tools at hand from its login on; the test waits for them.
  AMirror* toolList = session->mirrorOf<Tool>();
  ASSERT_TRUE(toolList && pump([&] { return toolList->isSynced() && toolList->size() == 4; }));
  ZibNeighborsPane* pane = showPane(new ZibNeighborsPane(session, top->getWindow(), CORE_ROUTER));
  control("add 103,78,2000,10,1 id=6211 0x1=u:10.77.0.9 0x2=r:00000C0000B1 0x6=s:lab-switch");
  ASSERT_TRUE(pump([&] { return shownCount(pane) == 2; }));
  struct Case {
    uint32_t neighbour;
    const char* address;
  } cases[] = {{6200, "192.168.100.1"}, {6211, "10.77.0.9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    uint32_t address = 0;
    ASSERT_TRUE(parseIpv4(c.address, address));
    ZibNeighborWindow* w = open<ZibNeighborWindow>(pane->getMirror(), {c.neighbour});
    ASSERT_TRUE(w);
    Ptr<ObjectWindow> hold(w);
    ButtonBar* bar = w->getButtons();
    ButtonBarItem* tools = bar ? bar->findItem(ZibNeighborWindow::BUTTON_TOOLS) : nullptr;
    ASSERT_TRUE(tools);
    EXPECT_EQ(text(tools->text), "Tools");
    size_t from = received().size();
    {
      clienttest::MenuPicker pick({"Ping"});
      pressItem(bar, ZibNeighborWindow::BUTTON_TOOLS);
      ASSERT_TRUE(pump([&] { return pick.done() && windows()->activate(string("ping"), (int32_t)address, false); }, 15000))
          << "no ping window; last menu seen: " << ::testing::PrintToString(pick.lastSeen());
    }
    std::vector<std::string> offered;
    HMENU menu = w->getToolsMenu() ? w->getToolsMenu()->getHandle() : nullptr;
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
      WCHAR caption[64] = {0};
      GetMenuStringW(menu, i, caption, 63, MF_BYPOSITION);
      std::string narrow;
      for (const WCHAR* ch = caption; *ch; ++ch) narrow += (char)*ch;
      offered.push_back(narrow);
    }
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{"Ping", "Terminal", "Traceroute"}));
    std::vector<Received> pings;
    ASSERT_TRUE(pump([&] {
      pings = receivedFrom(from, {std::to_string(ECHO_CMD)});
      return !pings.empty();
    })) << "the ping sent nothing";
    EXPECT_TRUE(pings[0].has("0x08000001", std::to_string(address))) << pings[0].body;
    windows()->closeAll();
    w->close();
  }
  // No device was added for the unknown neighbour: the tool ran on a temporary one.
  EXPECT_TRUE(receivedFrom(0, {std::to_string(nv::CMD_ADDOBJ)}).empty());
}

TEST_F(RouterWindowsTest, TheRoutersDeviceWindowHasItsTablesAndAHiddenPageSendsNoRefresh) {
  record<newDeviceWindow>("Device");
  AMirror* devices = session->getDeviceMirror();
  DeviceWindow* w = openByIds<DeviceWindow>(devices, {CORE_ROUTER});
  ASSERT_TRUE(w);
  ZibDeviceTabPane* router = w->getPallixPane();
  ASSERT_TRUE(router);
  EXPECT_EQ(router->getDeviceId(), CORE_ROUTER);
  TabbedPane* pages = w->getForm()->getTabbedPane();
  int32_t pallix = -1;
  for (int32_t i = 0; i < pages->getTabCount(); ++i)
    if (text(pages->getTitle(i)) == "Pallix") pallix = i;
  ASSERT_GE(pallix, 0);
  const std::string getall = cmd(nv::CMD_GETALL), path = "103, 78, 2000, 20, 0";
  // The page shows: the interfaces refresh.
  pages->select(pallix);
  size_t from = received().size();
  ASSERT_TRUE(pump([&] { return countTo(from, getall, path) >= 2; }, 15000));
  ListPane* interfaces = dynamic_cast<ListPane*>(router->tabAt(0));
  ASSERT_TRUE(interfaces);
  EXPECT_EQ(shownCount(interfaces), 3u);
  // Another page: the table cannot be seen, nothing more is sent.
  pages->select(0);
  ASSERT_TRUE(roundTrip());
  from = received().size();
  settle(2500);
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(countTo(from, getall, path), 0u);
  // The window closed: nothing either.
  w->close();
  ASSERT_TRUE(roundTrip());
  from = received().size();
  settle(2000);
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(countTo(from, getall, path), 0u);
}

}  // namespace
