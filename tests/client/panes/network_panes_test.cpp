// The network panes over the test server's demo seed on the test's display: the "Networks"
// pane (its tool bar and columns, the rows with their subnets and map, the filter by map)
// and the "Network Maps" pane (device counts, the devices that are down following the
// server, the filter by status, a double click and Enter that ask the host to open the
// map instead of its property window, a row dragged out), and their registrations.
#include "tests/client/panes/list_pane_probe.h"
#include "client/panes/network_maps_pane.h"
#include "client/panes/networks_pane.h"
#include "client/panes/pane_openers.h"
#include "client/panes/pane_registry.h"
#include "model/types/device.h"
#include "model/types/netmap.h"

namespace network_panes_test {

using namespace panetest;

namespace {

const uint32_t NETWORK_LIST = 16;
const uint32_t MAP_LIST = 10;
const uint32_t HEADQUARTERS = 1500;
const uint32_t WIRELESS_FLOOR = 1502;

// The property windows the panes asked for: the ids of each request.
std::vector<std::vector<uint32_t>> openedWindows;
void recordOpen(Session*, AMirror*, ObjectArray* objects, IWindow*) {
  std::vector<uint32_t> ids;
  for (const Ptr<BaseObject>& o : objects->objects) ids.push_back(o->getId());
  openedWindows.push_back(ids);
}

// What a host hears from a pane.
class PaneEvents : public EventListener {
public:
  void onEvent(IEvent* event) override {
    PaneEvent* e = static_cast<PaneEvent*>(event);
    objects.push_back(e && e->getObject() ? e->getObject()->getId() : 0xFFFFFFFFu);
    panes.push_back(e ? e->getPane() : nullptr);
  }
  std::vector<uint32_t> objects;
  std::vector<IPane*> panes;
};

class NetworkPanesTest : public OnePaneTest<ListPane> {
protected:
  AMirror* networks = nullptr;
  AMirror* maps = nullptr;
  AMirror* devices = nullptr;

  void SetUp() override {
    OnePaneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    networks = session->mirrorOf<Network>();
    maps = session->mirrorOf<NetworkMap>();
    devices = session->mirrorOf<Device>();
    ASSERT_TRUE(networks && maps && devices);
    ASSERT_TRUE(pump([&] { return networks->isSynced() && maps->isSynced() && devices->isSynced(); }));
  }
  void TearDown() override {
    PaneOpeners::openObjects = nullptr;
    openedWindows.clear();
    OnePaneTest::TearDown();
  }
  void place(ListPane* p) {
    openPane(p);
  }
  // The middle of the row's first cell after "Flag", in the table's window.
  Point rowPoint(uint32_t id) {
    TableRow* row = pane->getTable()->rows->rowOf(id);
    EXPECT_TRUE(row);
    if (!row) return Point(0, 0);
    Rect r = pane->getTable()->rowRect(row);
    return Point(r.left + 60, (r.top + r.bottom) / 2);
  }
};

TEST_F(NetworkPanesTest, NetworksWithTheirSubnetsAndMap) {
  place(new NetworksPane(session, top.get(), nullptr));
  EXPECT_EQ(text(pane->getTitle()), "Networks");
  EXPECT_EQ(pane->getFlags(), 0xCCu);
  EXPECT_EQ(pane->getMirror(), networks);
  EXPECT_EQ(paneCommands(pane), (std::vector<int32_t>{101, 107, 109}));
  EXPECT_EQ(paneColumns(pane), (std::vector<std::pair<std::string, int32_t>>{
                           {"", 32}, {"Name", 100}, {"Subnets", 220}, {"Map", 100}, {"Notes", 250}}));
  // By name.
  EXPECT_EQ(paneRows(pane), (std::vector<std::string>{"DMZ|192.168.100.0/28|Branch", "Office LAN|10.1.0.0/24|Headquarters",
                                                   "Servers|10.2.0.0/24|Headquarters", "Wireless|10.3.0.0/24|Wireless floor"}));
  // A network of two subnets, and one without a name or map.
  control("add 16 name=Labs subnets=10.5.0.0/24,172.16.0.0/12 netMapID=1500");
  control("add 16 name=\"\" subnets=10.9.9.0/30");
  ASSERT_TRUE(pump([&] { return paneRows(pane).size() == 6; }));
  std::vector<std::string> rows = paneRows(pane);
  EXPECT_EQ(rows[0], "|10.9.9.0/30|");
  EXPECT_EQ(rows[2], "Labs|10.5.0.0/24, 172.16.0.0/12|Headquarters");
  chooseFilter(pane, 0, HEADQUARTERS);
  ASSERT_TRUE(pump([&] { return paneRows(pane).size() == 3; }));
  EXPECT_EQ(paneRows(pane), (std::vector<std::string>{"Labs|10.5.0.0/24, 172.16.0.0/12|Headquarters",
                                                   "Office LAN|10.1.0.0/24|Headquarters",
                                                   "Servers|10.2.0.0/24|Headquarters"}));
}

TEST_F(NetworkPanesTest, MapsWithTheirDevicesAndThoseDown) {
  place(new NetworkMapsPane(session, top.get(), nullptr));
  EXPECT_EQ(text(pane->getTitle()), "Network Maps");
  EXPECT_EQ(pane->getFlags(), 0xEEu);
  EXPECT_EQ(pane->getMirror(), maps);
  EXPECT_EQ(paneCommands(pane), (std::vector<int32_t>{100, 101, 102, 103, 104, 105, 106, 107, 109}));
  EXPECT_EQ(paneColumns(pane), (std::vector<std::pair<std::string, int32_t>>{
                           {"", 32}, {"Name", 100}, {"Devices", 60}, {"Down", 250}, {"Notes", 250}}));
  EXPECT_EQ(paneRows(pane), (std::vector<std::string>{"Branch|6|", "Headquarters|20|switch-floor5", "Wireless floor|6|"}));
  // Devices going down and coming back, as the server reports them.
  control("set 15 2022 status=3");
  control("set 15 2025 status=3");
  control("set 15 2007 status=1");
  ASSERT_TRUE(pump([&] {
    return paneRows(pane) == std::vector<std::string>{"Branch|6|", "Headquarters|20|", "Wireless floor|6|ap-1, ap-4"};
  })) << paneRows(pane)[2];
  control("set 10 1501 devicesCount=7");
  ASSERT_TRUE(pump([&] { return paneRows(pane)[0] == "Branch|7|"; }));
  // "Status": the maps acknowledged.
  chooseFilter(pane, 0, 4);
  ASSERT_TRUE(pump([&] { return paneRows(pane).size() == 1; }));
  EXPECT_EQ(paneRows(pane), std::vector<std::string>{"Wireless floor|6|ap-1, ap-4"});
}

TEST_F(NetworkPanesTest, ActivatingAMapAsksTheHostToOpenIt) {
  place(new NetworkMapsPane(session, top.get(), nullptr));
  Ptr<PaneEvents> opened = new PaneEvents, dragged = new PaneEvents;
  pane->setOpenListener(opened);
  pane->setDragListener(dragged);
  PaneOpeners::openObjects = &recordOpen;
  IWindow* table = pane->getTable()->getWindow();
  click(table, rowPoint(WIRELESS_FLOOR), "click --repeat 2 --delay 80 1");
  ASSERT_TRUE(pump([&] { return opened->objects.size() == 1; }, 5000));
  EXPECT_EQ(opened->objects[0], WIRELESS_FLOOR);
  EXPECT_EQ(opened->panes[0], pane.get());
  // Enter on the selected row does the same.
  ASSERT_TRUE(pump([&] { return table->hasFocus(); }, 5000));
  run("xdotool key Return");
  ASSERT_TRUE(pump([&] { return opened->objects.size() == 2; }, 5000));
  EXPECT_EQ(opened->objects[1], WIRELESS_FLOOR);
  // No property window was asked for; "Settings" in the row menu asks for it.
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(openedWindows.empty());
  pane->openSelected();
  EXPECT_EQ(openedWindows, (std::vector<std::vector<uint32_t>>{{WIRELESS_FLOOR}}));
  // A row dragged out of the table.
  Point from = rowPoint(HEADQUARTERS);
  run("xdotool mousemove " + screen(table, from) + " mousedown 1 mousemove " +
      screen(table, Point(from.x + 30, from.y + 40)) + " mousemove " + screen(table, Point(from.x + 60, from.y + 80)) +
      " mouseup 1");
  ASSERT_TRUE(pump([&] { return dragged->objects.size() == 1; }, 5000));
  EXPECT_EQ(dragged->objects[0], HEADQUARTERS);
  EXPECT_EQ(opened->objects.size(), 2u);
  // Without listeners the gestures do nothing.
  pane->setOpenListener(nullptr);
  Ptr<EventCount> activated(new EventCount);
  Ptr<IBase> subscription(subscribe(pane->getTable()->activateEvent(), activated));
  click(table, rowPoint(WIRELESS_FLOOR), "click --repeat 2 --delay 80 1");
  ASSERT_TRUE(pump([&] { return activated->count > 0; }, 5000)) << "the table saw no double click";
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(opened->objects.size(), 2u);
  EXPECT_EQ(openedWindows.size(), 1u) << "the property window instead";
}

TEST_F(NetworkPanesTest, RegisteredForListsOfNetworkAndNetworkMap) {
  Ptr<PaneRegistry> registry = new PaneRegistry;
  registerNetworksPane(registry);
  registerNetworkMapsPane(registry);
  EXPECT_TRUE(registry->isListed("Network"));
  EXPECT_TRUE(registry->isListed("Network Map"));
  Ptr<IPane> made(registry->createPane(session, top->getWindow(), session->getRootList()->find(NETWORK_LIST)));
  ASSERT_TRUE(dynamic_cast<NetworksPane*>(made.get()));
  if (IWindow* w = queryAs<IWindow>(made.get(), IID_WINDOW)) w->destroy();
  made = registry->createPane(session, top->getWindow(), session->getRootList()->find(MAP_LIST));
  ASSERT_TRUE(dynamic_cast<NetworkMapsPane*>(made.get()));
  if (IWindow* w = queryAs<IWindow>(made.get(), IID_WINDOW)) w->destroy();
  Ptr<PaneRegistry> standard = new PaneRegistry;
  registerStandardPanes(standard);
  EXPECT_TRUE(standard->isListed("Network"));
  EXPECT_TRUE(standard->isListed("Network Map"));
}

}  // namespace

}  // namespace network_panes_test
