// The link's property window over the test server's demo seed (with SNMP interfaces and
// router interfaces for two devices) on the test's display: the devices it offers (every
// device for a link without a map element, exactly the two devices a link joins, a device
// and everything on a submap), choosing another device with real input refilling both
// interface lists, a device that is no router offering no router interfaces (and asked for
// none), a closed window following its device no more, the interface lists of the device the
// "Device" row shows when the link's stored device is not offered (also when the map elements
// arrive after the window), its pages and buttons, and what the server receives (Ok without a
// change sends nothing; one change sends that field alone; one choice of a router subscribes
// to its interfaces once).
#include "tests/client/windows/window_peer_fixture.h"
#include "base/none.h"
#include "client/widgets/object_ref_view.h"
#include "client/windows/link_window.h"
#include "gui/choiceviews.h"
#include "gui/combobox.h"
#include "gui/form.h"
#include "gui/tabbedpane.h"
#include "model/collection.h"
#include "model/snmp/snmp_types.h"
#include "model/types/device.h"
#include "model/types/netmap.h"
#include "tests/model/capture.h"
#include <algorithm>
#include <set>

namespace link_window_test {

using namespace windowtest;

namespace {

const uint32_t LINK_LIST = 31;
const uint32_t CORE_TO_SWITCH = 1600;  // element 4035: core-router (2000) to switch-floor1 (2003)
const uint32_t CORE_TO_EDGE = 1604;    // element 4039: core-router to edge-router (2001)
const uint32_t CORE_ROUTER = 2000;
const uint32_t EDGE_ROUTER = 2001;     // no router to the server: its "pallix" flag is clear
const uint32_t SWITCH_FLOOR1 = 2003;

const uint32_t MASTERED_BY_ROUTER = 2;  // the "Mastering Type" whose "Interface" is the router's

class LinkWindowTest : public WindowPeerTest {
protected:
  AMirror* links = nullptr;
  AMirror* devices = nullptr;
  AMirror* elements = nullptr;

  // SNMP interfaces of core-router (10.1.0.1) and switch-floor1 (10.1.0.10) through the
  // server itself (agent 0), and switch-floor1 made a router with interfaces of its own
  // beside those of core-router that the seed has.
  std::vector<std::string> peerArguments() override {
    // The demo's own interfaces (7400-7403) make way for the test's.
    return {"--control", "remove 27 7400", "--control", "remove 27 7401",
            "--control", "remove 27 7402", "--control", "remove 27 7403",
            "--control", "set 15 2000 agentID=0",
            "--control", "set 15 2003 agentID=0 pallix=yes",
            "--control", "27 2700 name=ether1 0x1080E8=u:0 0x1080E9=u:10.1.0.1 0x1084D0=u:1",
            "--control", "27 2701 name=ether2 0x1080E8=u:0 0x1080E9=u:10.1.0.1 0x1084D0=u:2",
            "--control", "27 2702 name=uplink 0x1080E8=u:0 0x1080E9=u:10.1.0.10 0x1084D0=u:24",
            "--control", "table 103,78,2003,20,0 \"Pallix Interface\"",
            "--control", "103,78,2003,20,0 6010 name=sfp1 0x20010006=s:sfp1"};
  }
  void SetUp() override {
    WindowPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    links = session->mirrorOf<Link>();
    devices = session->mirrorOf<Device>();
    elements = session->mirrorOf<NetworkMapElement>();
    AMirror* interfaces = session->mirrorOf<SnmpInterface>();
    // The program reports "connected" once every list is loaded: a window never opens
    // before the link types are there.
    AMirror* types = session->mirrorOf<LinkType>();
    ASSERT_TRUE(links && devices && elements && interfaces && types);
    ASSERT_TRUE(pump([&] {
      return links->isSynced() && devices->isSynced() && (elementsLate() || elements->isSynced()) &&
             interfaces->isSynced() && types->isSynced();
    }));
  }
  // Whether the server holds the map elements until the test releases them.
  virtual bool elementsLate() { return false; }
  static std::set<uint32_t> ids(IEnum* list) {
    std::set<uint32_t> out;
    for (BaseObject* o = list ? list->next(nullptr) : nullptr; o; o = list->next(o)) out.insert(o->getId());
    return out;
  }
  static std::set<std::string> names(IEnum* list) {
    std::set<std::string> out;
    for (BaseObject* o = list ? list->next(nullptr) : nullptr; o; o = list->next(o))
      out.insert(text(list->itemName(o)));
    return out;
  }
  std::set<uint32_t> devicesOnMap(uint32_t map) {
    std::set<uint32_t> out;
    for (BaseObject* o = devices->next(nullptr); o; o = devices->next(o))
      if (static_cast<Device*>(o)->netMapIDs.contains(map)) out.insert(o->getId());
    return out;
  }
  static ChoiceView* deviceChoice(LinkWindow* w) { return dynamic_cast<ChoiceView*>(w->getDeviceView()->getInner()); }
  // The form's views in the order added ("Device", "Mastering Type", its section, "Speed",
  // "Type", "Graph Bit Rate").
  static View* view(LinkWindow* w, uint32_t i) { return w->getForm()->getViewGroup()->getViews()[i]; }
  uint32_t refreshes() { return (uint32_t)std::stoul(control("command-count 30")); }
  // The subscriptions to the device's router interfaces the server received from the index on.
  size_t routerSubscribes(size_t from, uint32_t device) {
    return commandsFrom(from, "103, 78, " + std::to_string(device) + ", 20, 0", nv::CMD_SUBSCRIBE).size();
  }
};

TEST_F(LinkWindowTest, PagesButtonsAndTitle) {
  LinkWindow* w = open<LinkWindow>(links, {CORE_TO_SWITCH});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "core-router - switch-floor1 - Link");
  TabbedPane* tabs = w->getForm()->getTabbedPane();
  ASSERT_TRUE(tabs);
  EXPECT_EQ(text(tabs->getTitle(0)), "General");
  EXPECT_EQ(text(tabs->getTitle(1)), "History");
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_NOTES));
  EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_COPY));
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_REMOVE));
  // "Type": the link types after "unknown", the link's own chosen.
  ChoiceView* type = dynamic_cast<ChoiceView*>(static_cast<ObjectRefView*>(view(w, 4))->getInner());
  ASSERT_TRUE(type);
  EXPECT_EQ(type->getCombo()->rowIds().size(), 3u);
  EXPECT_EQ(type->currentId(), 1700u);
  EXPECT_EQ(text(type->getCombo()->getText()), "Ethernet");
}

TEST_F(LinkWindowTest, TheDevicesOfTheLinksEnds) {
  // A link between two devices: exactly those two.
  LinkWindow* w = open<LinkWindow>(links, {CORE_TO_SWITCH});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(ids(w->getDeviceChoices()), (std::set<uint32_t>{CORE_ROUTER, SWITCH_FLOOR1}));
  EXPECT_EQ(deviceChoice(w)->getCombo()->rowIds().size(), 2u);
  EXPECT_EQ(deviceChoice(w)->currentId(), CORE_ROUTER);

  // A map element the server does not have, and no element at all: every device.
  uint32_t lost = std::stoul(control("add 31 name=lost masterDevice=2005 netMapElementID=9999"));
  uint32_t none = std::stoul(control("add 31 name=none masterDevice=2006"));
  ASSERT_TRUE(pump([&] { return links->find(lost) && links->find(none); }));
  for (uint32_t id : {lost, none}) {
    LinkWindow* all = open<LinkWindow>(links, {id});
    ASSERT_TRUE(all);
    Ptr<ObjectWindow> keep(all);
    EXPECT_EQ(ids(all->getDeviceChoices()), ids(devices)) << id;
    EXPECT_EQ(deviceChoice(all)->getCombo()->rowIds().size(), devices->size()) << id;
    all->close();
  }

  // A device and a submap: the device and every device on the submap's map.
  uint32_t element = std::stoul(control("add 74 name=link type=1 linkFrom=4000 linkTo=4034"));
  uint32_t toBranch = std::stoul(control("add 31 name=\"core - branch\" masterDevice=2000 netMapElementID=" +
                                         std::to_string(element)));
  ASSERT_TRUE(pump([&] { return links->find(toBranch) && elements->find(element); }));
  LinkWindow* mixed = open<LinkWindow>(links, {toBranch});
  ASSERT_TRUE(mixed);
  Ptr<ObjectWindow> keep(mixed);
  std::set<uint32_t> expected = devicesOnMap(1501);
  EXPECT_EQ(expected.size(), 8u);
  expected.insert(CORE_ROUTER);
  EXPECT_EQ(ids(mixed->getDeviceChoices()), expected);
}

TEST_F(LinkWindowTest, AnotherDeviceRefillsBothInterfaceLists) {
  LinkWindow* w = open<LinkWindow>(links, {CORE_TO_SWITCH});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(w->getInterfacesDevice(), CORE_ROUTER);
  ASSERT_TRUE(pump([&] { return names(w->getZibInterfaces()).size() == 3; }));
  EXPECT_EQ(names(w->getSnmpInterfaces()), (std::set<std::string>{"ether1", "ether2"}));
  EXPECT_EQ(names(w->getZibInterfaces()), (std::set<std::string>{"ether1", "ether2", "wlan1"}));
  EXPECT_EQ(w->getSnmpInterfaceView()->getCombo()->rowIds().size(), 2u);

  uint32_t asked = refreshes();
  size_t from = received().size();
  // The other end chosen in the drop-down list: the box selects it and tells its view.
  ComboBox* combo = deviceChoice(w)->getCombo();
  combo->select(SWITCH_FLOOR1);
  combo->getSelectEvents()->fire(nullptr);
  ASSERT_TRUE(pump([&] { return w->getInterfacesDevice() == SWITCH_FLOOR1; }, 5000));
  // The lists of core-router are gone at once; switch-floor1's come in.
  EXPECT_FALSE(names(w->getZibInterfaces()).count("wlan1"));
  ASSERT_TRUE(pump([&] { return names(w->getZibInterfaces()) == std::set<std::string>{"sfp1"}; }));
  EXPECT_EQ(names(w->getSnmpInterfaces()), (std::set<std::string>{"uplink"}));
  EXPECT_EQ(w->getSnmpInterfaceView()->getCombo()->rowIds(), vector<uint32_t>{24});
  EXPECT_EQ(w->getZibInterfaceView()->getCombo()->rowIds(), vector<uint32_t>{6010});
  // The server was asked to read switch-floor1's SNMP interfaces again, and its router's
  // interfaces were subscribed to once, though the choice reached both the row and its box.
  EXPECT_EQ(refreshes(), asked + 1);
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(routerSubscribes(from, SWITCH_FLOOR1), 1u);

  // Saved: the device alone changes.
  EXPECT_TRUE(oneFieldSet(okAndSent(w), LINK_LIST, CORE_TO_SWITCH, "1055f1"));
  EXPECT_TRUE(pump([&] { return serverField(LINK_LIST, CORE_TO_SWITCH, "masterDevice") == "2003"; }));
}

// The router's "Interface" offers a router's interfaces; the other end, a device whose
// "pallix" flag is clear, offers none, and its router paths are not asked for (the server
// has none, and each refusal was an error line in the log).
TEST_F(LinkWindowTest, APlainDeviceOffersNoRouterInterfaces) {
  StreamCapture log(cout);
  size_t from = received().size();
  LinkWindow* w = open<LinkWindow>(links, {CORE_TO_EDGE});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  ComboBox* zib = w->getZibInterfaceView()->getCombo();
  ASSERT_TRUE(pump([&] { return zib->rowIds() == vector<uint32_t>{6000, 6001, 6002}; }));

  ComboBox* combo = deviceChoice(w)->getCombo();
  combo->select(EDGE_ROUTER);
  combo->getSelectEvents()->fire(nullptr);
  ASSERT_TRUE(pump([&] { return w->getInterfacesDevice() == EDGE_ROUTER; }, 5000));
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(zib->rowIds().empty()) << zib->rowIds().size() << " interfaces";
  std::vector<Received> asked = toRouter(from, EDGE_ROUTER);
  EXPECT_TRUE(asked.empty()) << asked.size() << " requests, the first:\n" << asked.front().body;
  EXPECT_EQ(errorLines(log.text()), std::vector<std::string>());
}

// A window closed while something still holds it follows its device no more: the router's
// interface list ends its subscription as the window closes, and the device's "pallix" flag
// turned off and on again afterwards asks nothing of the router.
TEST_F(LinkWindowTest, AClosedWindowFollowsItsDeviceNoMore) {
  LinkWindow* w = open<LinkWindow>(links, {CORE_TO_SWITCH});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  ComboBox* zib = w->getZibInterfaceView()->getCombo();
  ASSERT_TRUE(pump([&] { return zib->rowIds() == vector<uint32_t>{6000, 6001, 6002}; }));
  const std::string unsubscribe = std::to_string(nv::CMD_UNSUBSCRIBE) + " 103, 78, 2000, 20, 0";
  auto asked = [&](size_t from) {
    std::vector<std::string> out;
    for (const Received& r : toRouter(from, CORE_ROUTER)) out.push_back(r.cmd + " " + r.to);
    return out;
  };

  size_t from = received().size();
  press(w, ObjectWindow::BUTTON_CANCEL);
  ASSERT_TRUE(closedAfter(w));
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(asked(from), std::vector<std::string>{unsubscribe});
  EXPECT_EQ(w->getInterfacesDevice(), NONE);

  from = received().size();
  for (bool router : {false, true}) {
    control(std::string("set 15 2000 pallix=") + (router ? "yes" : "no"));
    ASSERT_TRUE(pump([&] { return static_cast<Device*>(devices->find(CORE_ROUTER))->pallix == router; }));
  }
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(asked(from), std::vector<std::string>());
}

// The window of a link whose stored device is not among the devices it offers: its "Device"
// row shows the first of them, in blue, as Ok would save it, and both "Interface" lists are
// that device's: a link made elsewhere (no device, -1) between core-router and switch-floor1,
// also with the map elements arriving after the window opened (the row offered every device
// until then, and its box then selected core-router by itself), and a link between
// core-router and edge-router whose device is switch-floor1, at neither end (a router with
// interfaces of both kinds here). Ok under mastering type 2 saves the shown device with the
// router interface shown.
struct ShownDevice {
  const char* name;
  std::vector<std::string> controls;  // the link, given to the server before the client comes
  uint32_t link;
  uint32_t otherEnd;  // the device at the link's other end from core-router
  bool elementsLate;
};

void PrintTo(const ShownDevice& c, std::ostream* out) { *out << c.name; }

class LinkWindowShownDeviceTest : public LinkWindowTest, public ::testing::WithParamInterface<ShownDevice> {
protected:
  std::vector<std::string> peerArguments() override {
    std::vector<std::string> args = LinkWindowTest::peerArguments();
    for (const std::string& line : GetParam().controls) {
      args.push_back("--control");
      args.push_back(line);
    }
    if (GetParam().elementsLate) {
      args.push_back("--rule");
      args.push_back("74 getall hold");
    }
    return args;
  }
  bool elementsLate() override { return GetParam().elementsLate; }
  static std::vector<uint32_t> rows(ChoiceView* choice) {
    const vector<uint32_t>& ids = choice->getCombo()->rowIds();
    std::vector<uint32_t> out(ids.begin(), ids.end());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_P(LinkWindowShownDeviceTest, OffersTheInterfacesOfTheShownDevice) {
  const ShownDevice& c = GetParam();
  ASSERT_TRUE(links->find(c.link));
  LinkWindow* w = open<LinkWindow>(links, {c.link});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  ChoiceView* device = deviceChoice(w);
  if (c.elementsLate) {
    ASSERT_FALSE(elements->isSynced()) << "the map elements came before the window";
    EXPECT_EQ(ids(w->getDeviceChoices()), ids(devices));
    control("rules-clear");
    control("release");
  }
  ASSERT_TRUE(pump([&] { return elements->isSynced() && device->currentId() == CORE_ROUTER; }))
      << device->currentId();
  EXPECT_EQ(ids(w->getDeviceChoices()), (std::set<uint32_t>{CORE_ROUTER, c.otherEnd}));
  EXPECT_TRUE(device->isStale());
  EXPECT_TRUE(device->isChanged()) << "the row is not shown as changed";

  EXPECT_TRUE(pump([&] { return rows(w->getSnmpInterfaceView()) == std::vector<uint32_t>{1, 2}; }))
      << "SNMP: " << ::testing::PrintToString(rows(w->getSnmpInterfaceView())) << ", following "
      << w->getInterfacesDevice();
  EXPECT_TRUE(pump([&] { return rows(w->getZibInterfaceView()) == std::vector<uint32_t>{6000, 6001, 6002}; }))
      << "router: " << ::testing::PrintToString(rows(w->getZibInterfaceView())) << ", following "
      << w->getInterfacesDevice();

  // Mastering type 2 clicked, then Ok: the shown device and router interface are saved.
  RadioView* mastering = dynamic_cast<RadioView*>(view(w, 1));
  ASSERT_TRUE(mastering);
  ASSERT_EQ(mastering->getButtons().size(), 3u);
  IWindow* pallix = mastering->getButtons()[MASTERED_BY_ROUTER].button->getWindow();
  ASSERT_TRUE(bringToFront(pallix));
  ASSERT_TRUE(clickUntil(pallix, Point(6, pallix->getClientRect().height() / 2),
                         [&] { return mastering->currentId() == MASTERED_BY_ROUTER; }));
  std::vector<Received> sent = okAndSent(w);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(serverField(LINK_LIST, c.link, "masterDevice"), std::to_string(CORE_ROUTER));
  EXPECT_EQ(serverField(LINK_LIST, c.link, "masteringType"), std::to_string(MASTERED_BY_ROUTER));
  EXPECT_EQ(serverField(LINK_LIST, c.link, "masterInterface"), "6000");
}

// A link made elsewhere, without a device, drawn by element 4090 from core-router to
// switch-floor1 on Headquarters.
const uint32_t ELSEWHERE = 1690;
const std::vector<std::string> MADE_ELSEWHERE = {
    "74 4090 name=link mapID=1500 type=1 linkFrom=4000 linkTo=4003 linkID=1690",
    "31 1690 name=elsewhere netMapID=1500 netMapElementID=4090"};
const ShownDevice SHOWN_DEVICES[] = {
    {"MadeElsewhere", MADE_ELSEWHERE, ELSEWHERE, SWITCH_FLOOR1, false},
    {"MadeElsewhereElementsLate", MADE_ELSEWHERE, ELSEWHERE, SWITCH_FLOOR1, true},
    {"DeviceAtNeitherEnd", {"set 31 1604 masterDevice=2003"}, CORE_TO_EDGE, EDGE_ROUTER, false},
};

INSTANTIATE_TEST_SUITE_P(Links, LinkWindowShownDeviceTest, ::testing::ValuesIn(SHOWN_DEVICES),
                         [](const ::testing::TestParamInfo<ShownDevice>& info) { return std::string(info.param.name); });

TEST_F(LinkWindowTest, OkWithoutAChangeSendsNothingAndOneChangeOneField) {
  LinkWindow* w = open<LinkWindow>(links, {CORE_TO_SWITCH});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  std::vector<Received> sent = okAndSent(w);
  EXPECT_TRUE(sent.empty()) << sent.front().body;

  w = open<LinkWindow>(links, {CORE_TO_SWITCH});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold2(w);
  CheckedEditView* speed = dynamic_cast<CheckedEditView*>(view(w, 3));
  ASSERT_TRUE(speed);
  EXPECT_EQ(text(speed->getInner()->getEdit()->getWindow()->getText()), "1000000000");
  type(speed->getInner(), "100000000");
  EXPECT_TRUE(oneFieldSet(okAndSent(w), LINK_LIST, CORE_TO_SWITCH, "1055f3"));
  EXPECT_TRUE(pump([&] { return serverField(LINK_LIST, CORE_TO_SWITCH, "speed") == "100000000"; }))
      << peer.control("get 31 1600");
}

TEST(LinkWindowEnds, TheDevicesAnEndStandsFor) {
  Ptr<NetworkMapElement> device(new NetworkMapElement), submap(new NetworkMapElement), network(new NetworkMapElement);
  device->itemType = 0;
  device->itemID = 7;
  submap->itemType = 2;
  submap->itemID = 9;
  network->itemType = 1;
  network->itemID = 7;
  Ptr<Device> seven(new Device), onNine(new Device), elsewhere(new Device);
  seven->id = 7;
  onNine->id = 8;
  onNine->netMapIDs.push_back(9);
  elsewhere->id = 9;
  elsewhere->netMapIDs.push_back(3);
  Ptr<ICondition> ofDevice(LinkWindow::endCondition(device));
  Ptr<ICondition> ofSubmap(LinkWindow::endCondition(submap));
  ASSERT_TRUE(ofDevice && ofSubmap);
  EXPECT_TRUE(ofDevice->test(seven));
  EXPECT_FALSE(ofDevice->test(onNine));
  EXPECT_FALSE(ofSubmap->test(seven));
  EXPECT_TRUE(ofSubmap->test(onNine));
  EXPECT_FALSE(ofSubmap->test(elsewhere));
  EXPECT_EQ(LinkWindow::endCondition(network), nullptr);
  EXPECT_EQ(LinkWindow::endCondition(nullptr), nullptr);
  EXPECT_EQ(LinkWindow::deviceCondition(nullptr, 4035), nullptr);
}

}  // namespace

}  // namespace link_window_test
