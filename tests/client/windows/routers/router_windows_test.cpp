// The router row windows over the test server's core router (the demo with the router
// seed): an interface opened by a double click on its row round-trips its MTU through the
// server and the row follows; the table's refresh of the row, as it was, tells a window with
// the operator's unsaved edit nothing, a real change of the row tells it so; a dynamic
// address opens read-only and a static one editable;
// the wireless registration shows its signal strengths table, also when opened from the
// list of every router (with the interfaces of its own router); the device window of the
// router has the page "Pallix" with the router's tables, and a table hidden behind another
// page of the window sends no refreshes; a neighbour's "Tools", pressed and answered with
// the mouse, pings the neighbour's address (the server's transcript); the ARP entry's "IP"
// and the registration's "Last IP" are device address fields whose "Action" menu opens the
// settings of the device at the typed address; the simple queue's targets are addresses and
// its packet marks texts, both edited and sent to the server as lists.
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/menu_picker.h"
#include "base/ipv4text.h"
#include "client/tools/device_address_field.h"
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
#include "gui/optionalviews.h"
#include "gui/segmentbar.h"
#include "gui/table.h"
#include "gui/tabbedpane.h"
#include "gui/textviews.h"
#include "model/router/zib_types.h"
#include "model/types/device.h"
#include "model/types/tool.h"

using namespace panetest;

namespace {

const uint32_t CORE_ROUTER = 2000;

uint32_t addressOf(const char* dotted) {
  uint32_t a = 0;
  EXPECT_TRUE(parseIpv4(dotted, a)) << dotted;
  return a;
}

// The captions of a menu's entries.
std::vector<std::string> captionsOf(IMenu* menu) {
  std::vector<std::string> out;
  HMENU h = menu ? menu->getHandle() : nullptr;
  for (int i = 0; h && i < GetMenuItemCount(h); ++i) {
    WCHAR caption[64] = {0};
    GetMenuStringW(h, i, caption, 63, MF_BYPOSITION);
    std::string narrow;
    for (const WCHAR* ch = caption; *ch; ++ch) narrow += (char)*ch;
    out.push_back(narrow);
  }
  return out;
}

class RouterWindowsTest : public windowtest::WindowPeerTest {
protected:
  std::vector<std::string> peerArguments() override {
    return {"--seed-file", std::string(ZELK_SOURCE_DIR) + "/tests/peer/seeds/routers.seed", "--control",
            "set 15 2000 pallix=yes !zibConnected=yes !zibArch=demo32"};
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

// The interfaces' table reads its rows again once a second while it shows. A window open over
// a row, with the operator's unsaved edit, says nothing while the server brings the row as it
// was, and says that it changed on the server once a field of the row really changes.
TEST_F(RouterWindowsTest, TheInterfacesRefreshReportsOnlyARealChangeToTheWindow) {
  ZibInterfacesPane* pane = showPane(new ZibInterfacesPane(session, top->getWindow(), CORE_ROUTER));
  ASSERT_TRUE(pump([&] { return shownCount(pane) == 3; }));
  AMirror* rows = pane->getMirror();
  ZibInterfaceWindow* w = open<ZibInterfaceWindow>(rows, {6000});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EditView* name = dynamic_cast<EditView*>(viewrows::viewNamed(w->getForm()->getViewGroup(), "Name"));
  ASSERT_TRUE(name);
  ASSERT_NO_FATAL_FAILURE(type(name, "uplink"));
  int brought = 0;
  Ptr<IBase> watch(rows->subscribe(EnumCallback([&](uint32_t code, void* item) {
    if (code == 1 && item && static_cast<BaseObject*>(item)->getId() == 6000) ++brought;
  })));
  ASSERT_TRUE(pump([&] { return brought >= 2; }, 15000)) << "the table did not bring the row again";
  settle(100);
  EXPECT_EQ(text(w->getStatusText()), "");
  EXPECT_EQ(text(name->getEdit()->getWindow()->getText()), "uplink");
  EXPECT_TRUE(name->isChanged());

  control("set 103,78,2000,20,0 6000 0x10064=u:1400");
  ASSERT_TRUE(pump([&] { return static_cast<ZibInterface*>(rows->find(6000))->mtu == 1400; }));
  ASSERT_TRUE(pump([&] { return text(w->getStatusText()) == "changed on the server; your unsaved changes are kept"; }, 5000))
      << text(w->getStatusText());
  EXPECT_EQ(text(name->getEdit()->getWindow()->getText()), "uplink") << "the operator's edit was overwritten";
  EditView* mtu = dynamic_cast<EditView*>(viewrows::viewNamed(w->getForm()->getViewGroup(), "MTU"));
  ASSERT_TRUE(mtu);
  EXPECT_EQ(text(mtu->getEdit()->getWindow()->getText()), "1400");
  w->close();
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
  ASSERT_TRUE(toolList && pump([&] { return toolList->isSynced() && toolList->size() == 12; }));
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
    EXPECT_EQ(offered, (std::vector<std::string>{"Bandwidth Test", "Jandor", "Ping", "Remote", "Scan", "Show address",
                                      "Snmp Walk", "Spectral Scan", "Terminal", "Torch", "Traceroute"}));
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

// The ARP entry's "IP" (editable on a static entry, shown on a dynamic one) and the wireless
// registration's "Last IP" offer the "Action" menu for their address. On the static entry
// the operator types a device's address, opens the menu with the mouse and chooses "Device
// Settings": the device's window opens; Ok sends the typed address.
TEST_F(RouterWindowsTest, AddressRowsOfArpAndRegistrationOfferTheActionMenu) {
  record<newDeviceWindow>("Device");
  TableViewOpeners::openObjectWindow = [](Session* s, IEnum* list, uint32_t id, IWindow* parent) {
    vector<uint32_t> ids;
    ids.push_back(id);
    s->objectOpener()->openByIds(dynamic_cast<AMirror*>(list), ids, parent);
  };
  ZibArpsPane* arps = showPane(new ZibArpsPane(session, top->getWindow(), CORE_ROUTER));
  ASSERT_TRUE(pump([&] { return shownCount(arps) == 2; }));
  ZibRegistrationsPane* registrations = showPane(new ZibRegistrationsPane(session, top->getWindow(), CORE_ROUTER));
  ASSERT_TRUE(pump([&] { return shownCount(registrations) == 1; }));
  struct Case {
    AMirror* rows;
    uint32_t id;
    const char* row;
    bool readOnly;
    const char* address;
  } cases[] = {
      {arps->getMirror(), 6500, "IP", false, "10.1.0.2"},
      {arps->getMirror(), 6501, "IP", true, "192.168.88.20"},
      {registrations->getMirror(), 6700, "Last IP", true, "192.168.88.30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.row);
    ObjectWindow* w = open<ObjectWindow>(c.rows, {c.id});
    ASSERT_TRUE(w);
    Ptr<ObjectWindow> hold(w);
    DeviceAddressField* field = dynamic_cast<DeviceAddressField*>(viewrows::viewNamed(w->getForm()->getViewGroup(), c.row));
    ASSERT_TRUE(field) << "no device address field";
    EXPECT_EQ(field->isReadOnly(), c.readOnly);
    EXPECT_EQ(field->getCurrent(), addressOf(c.address));
    ASSERT_TRUE(field->getButtons() && field->getButtons()->findItem(DeviceAddressField::ACTION_ITEM));
    field->showActionMenu(nullptr);
    field->closeActionMenu();
    EXPECT_EQ(captionsOf(field->getMenu()), (std::vector<std::string>{"Tools", "Add Device"}));
    if (c.readOnly) {
      w->close();
      continue;
    }
    // The operator types the address of server-01 and asks for its settings.
    EditBox* edit = static_cast<EditBox*>(field->queryInterface(IID_TEXT_EDIT));
    ASSERT_TRUE(edit);
    typeInto(edit->getWindow(), "10.2.0.10");
    recordedWindow() = nullptr;
    {
      clienttest::MenuPicker pick({"Device Settings"});
      pressItem(field->getButtons(), DeviceAddressField::ACTION_ITEM);
      ASSERT_TRUE(pump([&] { return pick.done() && recordedWindow() != nullptr; }, 15000))
          << "no device window; last menu seen: " << ::testing::PrintToString(pick.lastSeen());
    }
    DeviceWindow* device = dynamic_cast<DeviceWindow*>(recordedWindow());
    ASSERT_TRUE(device);
    EXPECT_EQ(device->getObjects()->objects.front()->getId(), 2009);
    device->close();
    std::vector<Received> sent = okAndSent(w);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, "103, 78, 2000, 20, 8");
    EXPECT_TRUE(sent[0].has("STD_ID", "6500")) << sent[0].body;
    EXPECT_NE(sent[0].body.find(std::to_string(addressOf("10.2.0.10"))), std::string::npos) << sent[0].body;
  }
  TableViewOpeners::openObjectWindow = nullptr;
}

// The simple queue shows its targets as addresses, as its table does; a target and the
// packet marks edited in the window reach the server as the lists typed.
TEST_F(RouterWindowsTest, TheSimpleQueuesTargetsAreAddressesAndItsPacketMarksTexts) {
  control("set 103,78,2000,20,9 6800 0x69=ua:10.5.0.7,10.5.0.8 0xC=sa:voip");
  ZibSimpleQueuePane* pane = showPane(new ZibSimpleQueuePane(session, top->getWindow(), CORE_ROUTER));
  AMirror* rows = pane->getMirror();
  ASSERT_TRUE(pump([&] {
    ZibSimpleQueue* q = static_cast<ZibSimpleQueue*>(rows->find(6800));
    return q && q->srcs.size() == 2 && q->flows.size() == 1;
  }));
  ZibSimpleQueueWindow* w = open<ZibSimpleQueueWindow>(rows, {6800});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  auto list = [&](const char* caption) {
    for (const Ptr<View>& v : w->getForm()->getViewGroup()->getViews())
      if (MultiView* m = dynamic_cast<MultiView*>(v.get()))
        if (text(m->getName()) == caption) return m;
    return (MultiView*)nullptr;
  };
  auto edits = [&](MultiView* m) {
    std::vector<std::string> out;
    for (uint32_t i = 0; m && i < m->rowCount(); ++i) {
      EditBox* box = static_cast<EditBox*>(m->getRow(i).view->queryInterface(IID_TEXT_EDIT));
      out.push_back(box && box->getWindow() ? text(box->getWindow()->getText()) : "(no edit)");
    }
    return out;
  };
  MultiView* targets = list("Target");
  MultiView* marks = list("Packet Marks");
  ASSERT_TRUE(targets && marks);
  EXPECT_EQ(edits(targets), (std::vector<std::string>{"10.5.0.7", "10.5.0.8"}));
  EXPECT_EQ(edits(marks), (std::vector<std::string>{"voip"}));

  // The second target retyped; on page "Advanced" a second mark added and typed.
  EditBox* second = static_cast<EditBox*>(targets->getRow(1).view->queryInterface(IID_TEXT_EDIT));
  ASSERT_TRUE(second);
  typeInto(second->getWindow(), "10.5.0.9");
  w->getForm()->getTabbedPane()->select(1);
  settle(100);
  // The add segment (the lower one) of the mark's row: a new row after it.
  IWindow* add = marks->getRow(0).bar ? marks->getRow(0).bar->getWindow() : nullptr;
  ASSERT_TRUE(add && IsWindowVisible(add->getHandle()));
  bringToFront(w->getWindow());
  Rect bar = add->getClientRect();
  ASSERT_TRUE(clickUntil(add, Point(bar.width() / 2, bar.height() * 3 / 4), [&] { return marks->rowCount() == 2; }));
  EXPECT_EQ(edits(marks), (std::vector<std::string>{"voip", ""}));
  EditBox* mark = static_cast<EditBox*>(marks->getRow(1).view->queryInterface(IID_TEXT_EDIT));
  ASSERT_TRUE(mark);
  typeInto(mark->getWindow(), "bulk");
  std::vector<Received> sent = okAndSent(w);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].to, "103, 78, 2000, 20, 9");
  // Only the two lists changed: the targets as addresses (u32, network order), the marks as
  // texts.
  EXPECT_EQ(fieldNames(sent[0]), (std::vector<std::string>{"0x88000069", "0xa000000c", "STD_ID"})) << sent[0].body;
  EXPECT_TRUE(sent[0].has("0x88000069", std::to_string(addressOf("10.5.0.7")) + ", " +
                                            std::to_string(addressOf("10.5.0.9"))))
      << sent[0].body;
  EXPECT_TRUE(sent[0].has("0xa000000c", "\"voip\", \"bulk\"")) << sent[0].body;
}

}  // namespace
