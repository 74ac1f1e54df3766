// The add link, add network and add submap wizards under wine with real input against the
// test server, each chain of requests read in the server's transcript: the objects go one
// after the other, each from the reply of the one before; a refused element takes the
// wizard's Link or Network away again; the submap choice tells maps apart by id; closing a
// wizard before "Finish" sends nothing; the link's router interfaces are asked of a router
// alone and follow its "pallix" flag; the link wizard's interfaces are those of the device
// it shows, also when the Device list arrives after its page.
#include "tests/client/windows/wizards/wizard_peer_fixture.h"
#include "base/none.h"
#include "client/windows/wizards/add_link_wizard.h"
#include "client/windows/wizards/add_network_wizard.h"
#include "client/windows/wizards/submap_wizard.h"
#include "gui/checkbox.h"
#include "gui/choiceviews.h"
#include "gui/combobox.h"
#include "model/snmp/snmp_types.h"
#include "model/types/device.h"
#include "tests/model/capture.h"
#include <algorithm>

using namespace wizardtest;

namespace {

const uint32_t CORE_ROUTER_ELEMENT = 4000;  // device 2000 on Headquarters
const uint32_t EDGE_ROUTER_ELEMENT = 4001;  // device 2001
const uint32_t SWITCH_ELEMENT = 4003;       // device 2003 on Headquarters
const uint32_t AP1_ELEMENT = 4022;          // device 2022 on the Wireless floor
const uint32_t AP2_ELEMENT = 4023;          // device 2023
const uint32_t WIRELESS = 1502;
const uint32_t CORE_ROUTER = 2000;  // a router (its "pallix" flag set), with three interfaces
const uint32_t SWITCH = 2003;       // no router, as the access points
const uint32_t AP1 = 2022;
const uint32_t AP2 = 2023;
const std::vector<uint32_t> CORE_ROUTER_INTERFACES = {6000, 6001, 6002};
const uint32_t MASTERED_BY_SNMP = 1;    // the "Mastering Type" whose "Interface" is an SNMP one
const uint32_t MASTERED_BY_ROUTER = 2;  // the "Mastering Type" whose "Interface" is the router's

std::vector<uint32_t> idsOf(IEnum* e) {
  std::vector<uint32_t> out;
  for (BaseObject* o = e ? e->next(nullptr) : nullptr; o; o = e->next(o)) out.push_back(o->getId());
  std::sort(out.begin(), out.end());
  return out;
}

class MapWizardsTest : public WizardPeerTest {
protected:
  AMirror* elements = nullptr;
  AMirror* maps = nullptr;
  NetworkMap* headquarters = nullptr;

  void SetUp() override {
    WizardPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    elements = session->mirrorOf<NetworkMapElement>();
    maps = session->mirrorOf<NetworkMap>();
    ASSERT_TRUE(elements && maps);
    ASSERT_TRUE(pump([&] { return maps->find(HEADQUARTERS) && elements->find(CORE_ROUTER_ELEMENT); }));
    headquarters = static_cast<NetworkMap*>(maps->find(HEADQUARTERS));
  }
  NetworkMapElement* element(uint32_t id) { return static_cast<NetworkMapElement*>(elements->find(id)); }
  void opened(IBase* w) {
    wizard = static_cast<MapWizard*>(w);
    ASSERT_TRUE(wizard && wizard->getTopWindow());
    settle(100);
  }
  // "Finish" on the last page: the window goes, the chain runs to its end.
  void finish() {
    next();
    ASSERT_TRUE(pump([&] { return wizard->isClosed() && !wizard->isRequestPending(); }, 10000));
    ASSERT_TRUE(roundTrip());
  }
  void dismissError() {
    if (MessageBox* box = wizard->getErrorBox()) box->close();
  }
  // An item of a choice of the page chosen as the operator does: the box clicked open, the
  // item's row reached with the keys and taken with Return.
  void choose(const std::string& view, uint32_t id) {
    ChoiceView* choice = viewOf<ChoiceView>(0, view);
    ASSERT_TRUE(choice && choice->getCombo()) << view;
    ComboBox* combo = choice->getCombo();
    const vector<uint32_t>& rows = combo->rowIds();
    size_t row = std::find(rows.begin(), rows.end(), id) - rows.begin();
    ASSERT_LT(row, rows.size()) << view << " offers no " << id;
    ASSERT_TRUE(bringToFront(combo->getWindow()));
    ASSERT_TRUE(clickUntil(combo->getWindow(), Point(5, 5), [&] { return combo->isDroppedDown(); })) << view;
    std::string keys = "xdotool key Home";
    for (size_t i = 0; i < row; ++i) keys += " Down";
    run(keys + " Return");
    ASSERT_TRUE(pump([&] { return !combo->isDroppedDown() && choice->currentId() == id; }, 5000))
        << view << ": " << choice->currentId();
  }
  // The ids a choice's box offers, sorted ({-1} without a box).
  static std::vector<uint32_t> rows(ChoiceView* choice) {
    if (!choice || !choice->getCombo()) return {NONE};
    const vector<uint32_t>& ids = choice->getCombo()->rowIds();
    std::vector<uint32_t> out(ids.begin(), ids.end());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The ids the router's "Interface" (of mastering type 2) offers.
  std::vector<uint32_t> routerInterfaces() { return rows(static_cast<AddLinkWizard*>(wizard.get())->getZibInterfaceView()); }
  // The request that subscribes to the device's router interfaces, as routerRequests tells it.
  static std::string subscribeTo(uint32_t device) {
    return std::to_string(nv::CMD_SUBSCRIBE) + " to 103, 78, " + std::to_string(device) + ", 20, 0";
  }
  // The requests of the "Interface" list to the device's router paths from the index on.
  std::vector<std::string> routerRequests(size_t from, uint32_t device) {
    std::vector<std::string> out;
    for (const Received& r : toRouter(from, device)) out.push_back(r.cmd + " to " + r.to);
    return out;
  }
};

// A link between two device elements: exactly those two devices to choose from; the Link,
// its element and the Link tied to the element, in that order.
TEST_F(MapWizardsTest, AddLinkChainsLinkElementAndTie) {
  opened(openAddLinkWizard(session, elements, headquarters, element(CORE_ROUTER_ELEMENT), element(EDGE_ROUTER_ELEMENT)));
  AddLinkWizard* link = static_cast<AddLinkWizard*>(wizard.get());
  EXPECT_EQ(idsOf(link->getDeviceChoices()), (std::vector<uint32_t>{2000, 2001}));
  size_t from = received().size();
  finish();
  EXPECT_EQ(chain(from), (std::vector<std::string>{"add 31", "add 74", "set 31"}));
  std::vector<Received> sent = changes(from);
  uint32_t linkId = link->getLink()->getId(), elementId = link->getElement()->getId();
  EXPECT_TRUE(sent[1].has("0x08105ddd", std::to_string(linkId))) << sent[1].body;          // linkID
  EXPECT_TRUE(sent[1].has("0x08105ddb", std::to_string(CORE_ROUTER_ELEMENT))) << sent[1].body;  // linkFrom
  EXPECT_TRUE(sent[2].has("0x081055f5", std::to_string(elementId))) << sent[2].body;      // netMapElementID
  EXPECT_EQ(std::to_string(elementId), serverField(31, linkId, "netMapElementID"));
  EXPECT_EQ(AddChain::DONE, wizard->getChain().state());
}

// The element's add refused: the Link just added goes again; the server as before.
TEST_F(MapWizardsTest, AddLinkWhoseElementFailsRemovesItsLink) {
  opened(openAddLinkWizard(session, elements, headquarters, element(CORE_ROUTER_ELEMENT), element(EDGE_ROUTER_ELEMENT)));
  std::vector<size_t> before = counts();
  control("rule 74 addobj error 0xfe0006 \"map is full\" count=1");
  size_t from = received().size();
  finish();
  EXPECT_EQ(chain(from), (std::vector<std::string>{"add 31", "add 74", "remove 31"}));
  EXPECT_EQ(before, counts());
  EXPECT_EQ("map is full", text(wizard->getErrorText()));
  dismissError();
}

// The router's "Interface" as the operator chooses one device after the other under
// mastering type 2: a router offers its interfaces, a device that is no router nothing, and
// nothing is asked of its router paths (the server has none and refused each request with
// an error line in the log): the demo's wireless floor between two access points, and a
// router and a switch, the router's list dropped for the switch and made again. A choice
// reaches both the "Device" row and its box, and subscribes to a router's interfaces once
// (none for the router shown already, which the wizard opened with).
TEST_F(MapWizardsTest, AddLinkAsksOnlyARouterForItsInterfaces) {
  struct Step {
    uint32_t device;
    std::vector<uint32_t> interfaces;
    size_t subscribes;  // to the device's router interfaces
  };
  struct Case {
    const char* what;
    uint32_t map, from, to;
    std::vector<Step> steps;
    std::vector<uint32_t> plain;
  };
  const Case cases[] = {
      {"the wireless floor", WIRELESS, AP1_ELEMENT, AP2_ELEMENT, {{AP1, {}, 0}, {AP2, {}, 0}, {AP1, {}, 0}}, {AP1, AP2}},
      {"a router and a switch",
       HEADQUARTERS,
       CORE_ROUTER_ELEMENT,
       SWITCH_ELEMENT,
       {{CORE_ROUTER, CORE_ROUTER_INTERFACES, 0}, {SWITCH, {}, 0}, {CORE_ROUTER, CORE_ROUTER_INTERFACES, 1}},
       {SWITCH}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamCapture log(cout);
    NetworkMap* map = static_cast<NetworkMap*>(maps->find(c.map));
    ASSERT_TRUE(map && element(c.from) && element(c.to));
    size_t from = received().size();
    opened(openAddLinkWizard(session, elements, map, element(c.from), element(c.to)));
    AddLinkWizard* link = static_cast<AddLinkWizard*>(wizard.get());
    choose("Mastering Type", MASTERED_BY_ROUTER);
    for (const Step& step : c.steps) {
      size_t before = received().size();
      choose("Device", step.device);
      ASSERT_TRUE(pump([&] { return link->getInterfacesDevice() == step.device; }, 5000)) << link->getInterfacesDevice();
      EXPECT_TRUE(pump([&] { return routerInterfaces() == step.interfaces; })) << step.device << ": "
                                                                              << ::testing::PrintToString(routerInterfaces());
      ASSERT_TRUE(roundTrip());
      std::vector<std::string> asked = routerRequests(before, step.device);
      EXPECT_EQ((size_t)std::count(asked.begin(), asked.end(), subscribeTo(step.device)), step.subscribes)
          << step.device << ": " << ::testing::PrintToString(asked);
    }
    ASSERT_TRUE(roundTrip());
    for (uint32_t device : c.plain)
      EXPECT_EQ(routerRequests(from, device), std::vector<std::string>()) << device;
    EXPECT_EQ(errorLines(log.text()), std::vector<std::string>());
    wizard->close();
    settle(100);
  }
}

// A device whose "pallix" flag the server turns on while the wizard is open becomes a router
// to the "Interface" of mastering type 2, which then offers its interfaces; turned off again,
// the list goes and its subscription ends.
TEST_F(MapWizardsTest, AddLinkFollowsThePallixFlagOfItsDevice) {
  StreamCapture log(cout);
  control("table 103,78,2022,20,0 \"Pallix Interface\"");
  control("103,78,2022,20,0 6020 name=wlan1 0x20010006=s:wlan1");
  NetworkMap* wireless = static_cast<NetworkMap*>(maps->find(WIRELESS));
  ASSERT_TRUE(wireless);
  size_t from = received().size();
  opened(openAddLinkWizard(session, elements, wireless, element(AP1_ELEMENT), element(AP2_ELEMENT)));
  choose("Mastering Type", MASTERED_BY_ROUTER);
  choose("Device", AP1);
  ASSERT_TRUE(pump([&] { return static_cast<AddLinkWizard*>(wizard.get())->getInterfacesDevice() == AP1; }, 5000));
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(routerRequests(from, AP1), std::vector<std::string>());
  EXPECT_EQ(routerInterfaces(), std::vector<uint32_t>());

  control("set 15 2022 pallix=yes");
  EXPECT_TRUE(pump([&] { return routerInterfaces() == std::vector<uint32_t>{6020}; }))
      << ::testing::PrintToString(routerInterfaces());

  control("set 15 2022 pallix=no");
  EXPECT_TRUE(pump([&] { return routerInterfaces().empty(); })) << ::testing::PrintToString(routerInterfaces());
  ASSERT_TRUE(roundTrip());
  const std::string unsubscribe = std::to_string(nv::CMD_UNSUBSCRIBE);
  std::vector<std::string> asked = routerRequests(from, AP1);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), subscribeTo(AP1)), 1)
      << ::testing::PrintToString(asked);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), unsubscribe + " to 103, 78, 2022, 20, 0");
  EXPECT_EQ(errorLines(log.text()), std::vector<std::string>());
}

// The Add Link wizard left as it opens, no device picked: its "Device" row shows the first of
// its two devices, and the "Interface" lists are that device's, whether the Device list was in
// before the page loaded or arrived after it (its answers held by the server until the page
// was shown, the box then selecting the first device by itself). ap-1 and core-router are
// routers here, each with interfaces of both kinds; "Finish" sends the shown device.
struct ShownDevice {
  const char* name;
  uint32_t map, from, to;
  bool late;  // the Device list arrives after the page is shown
  uint32_t shown;
  std::vector<uint32_t> snmp, router;  // the ids the two "Interface" lists offer
};

void PrintTo(const ShownDevice& c, std::ostream* out) { *out << c.name; }

class AddLinkShownDeviceTest : public MapWizardsTest, public ::testing::WithParamInterface<ShownDevice> {
protected:
  std::vector<std::string> peerArguments() override {
    std::vector<std::string> args = {
        // SNMP interfaces of ap-1 (10.3.0.10) and ap-2 (10.3.0.11) through the server itself
        // (agent 0), beside core-router's of the seed (ifIndex 1 to 3).
        "--control", "27 2720 name=wlan0 agentID=0 addr=10.3.0.10 ifIndex=4",
        "--control", "27 2721 name=ether5 agentID=0 addr=10.3.0.10 ifIndex=5",
        "--control", "27 2722 name=wlan0 agentID=0 addr=10.3.0.11 ifIndex=6",
        "--control", "set 15 2022 pallix=yes",
        "--control", "table 103,78,2022,20,0 \"Pallix Interface\"",
        "--control", "103,78,2022,20,0 6020 name=wlan1 0x20010006=s:wlan1"};
    if (GetParam().late) {
      args.push_back("--rule");
      args.push_back("15 getall hold");
    }
    return args;
  }
};

TEST_P(AddLinkShownDeviceTest, OffersTheInterfacesOfTheShownDevice) {
  const ShownDevice& c = GetParam();
  AMirror* devices = session->getDeviceMirror();
  AMirror* snmp = session->mirrorOf<SnmpInterface>();
  ASSERT_TRUE(devices && snmp);
  if (!c.late) {
    ASSERT_TRUE(pump([&] { return devices->isSynced(); }));
  }
  NetworkMap* map = static_cast<NetworkMap*>(maps->find(c.map));
  ASSERT_TRUE(map && element(c.from) && element(c.to));
  opened(openAddLinkWizard(session, elements, map, element(c.from), element(c.to)));
  AddLinkWizard* link = static_cast<AddLinkWizard*>(wizard.get());
  ChoiceView* device = viewOf<ChoiceView>(0, "Device");
  ASSERT_TRUE(device && device->getCombo());
  if (c.late) {
    ASSERT_TRUE(device->getCombo()->rowIds().empty()) << "the Device list came before the page";
    control("rules-clear");
    control("release");
  }
  ASSERT_TRUE(pump([&] { return devices->isSynced() && snmp->isSynced() && device->currentId() == c.shown; }))
      << device->currentId();

  choose("Mastering Type", MASTERED_BY_SNMP);
  EXPECT_TRUE(pump([&] { return rows(link->getSnmpInterfaceView()) == c.snmp; }))
      << "SNMP: " << ::testing::PrintToString(rows(link->getSnmpInterfaceView())) << ", following "
      << link->getInterfacesDevice();
  choose("Mastering Type", MASTERED_BY_ROUTER);
  EXPECT_TRUE(pump([&] { return rows(link->getZibInterfaceView()) == c.router; }))
      << "router: " << ::testing::PrintToString(rows(link->getZibInterfaceView())) << ", following "
      << link->getInterfacesDevice();

  size_t from = received().size();
  finish();
  EXPECT_EQ(chain(from), (std::vector<std::string>{"add 31", "add 74", "set 31"}));
  uint32_t linkId = link->getLink()->getId();
  EXPECT_EQ(serverField(31, linkId, "masterDevice"), std::to_string(c.shown));
  EXPECT_EQ(serverField(31, linkId, "masteringType"), std::to_string(MASTERED_BY_ROUTER));
  EXPECT_EQ(serverField(31, linkId, "masterInterface"), std::to_string(c.router.front()));
}

const ShownDevice SHOWN_DEVICES[] = {
    {"WirelessFloor", WIRELESS, AP1_ELEMENT, AP2_ELEMENT, false, AP1, {4, 5}, {6020}},
    {"WirelessFloorListLate", WIRELESS, AP1_ELEMENT, AP2_ELEMENT, true, AP1, {4, 5}, {6020}},
    {"Headquarters", HEADQUARTERS, CORE_ROUTER_ELEMENT, SWITCH_ELEMENT, false, CORE_ROUTER, {1, 2, 3},
     CORE_ROUTER_INTERFACES},
    {"HeadquartersListLate", HEADQUARTERS, CORE_ROUTER_ELEMENT, SWITCH_ELEMENT, true, CORE_ROUTER, {1, 2, 3},
     CORE_ROUTER_INTERFACES},
};

INSTANTIATE_TEST_SUITE_P(Maps, AddLinkShownDeviceTest, ::testing::ValuesIn(SHOWN_DEVICES),
                         [](const ::testing::TestParamInfo<ShownDevice>& info) { return std::string(info.param.name); });

// Closing the link wizard before "Finish" sends nothing.
TEST_F(MapWizardsTest, ClosingAWizardBeforeFinishSendsNothing) {
  opened(openAddNetworkWizard(session, elements, headquarters, 50, 60));
  size_t from = received().size();
  closeWindow();
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(chain(from).empty());
}

// A network: the Network, its element at the point, the Network tied to the element.
TEST_F(MapWizardsTest, AddNetworkChainsNetworkElementAndTie) {
  opened(openAddNetworkWizard(session, elements, headquarters, 50, 60));
  AddNetworkWizard* network = static_cast<AddNetworkWizard*>(wizard.get());
  typeInBox(viewOf<EditView>(0, "Name")->getEdit(), "lab");
  size_t from = received().size();
  finish();
  EXPECT_EQ(chain(from), (std::vector<std::string>{"add 16", "add 74", "set 16"}));
  std::vector<Received> sent = changes(from);
  uint32_t networkId = network->getNetwork()->getId();
  EXPECT_EQ("lab", serverName(16, networkId));
  EXPECT_TRUE(sent[1].has("0x08105dc4", std::to_string(networkId))) << sent[1].body;  // itemID
  EXPECT_TRUE(sent[1].has("0x08105dc3", "1")) << sent[1].body;                        // itemType network
  EXPECT_EQ(std::to_string(network->getElement()->getId()), serverField(16, networkId, "netMapElementID"));
}

// The network's element refused: no orphan Network stays; the same for a refused tie, which
// takes the element and the Network away.
TEST_F(MapWizardsTest, AddNetworkRollsBackOnARefusedStep) {
  struct Case {
    const char* rule;
    std::vector<std::string> chain;
  } cases[] = {
      {"rule 16 addobj error 0xfe0006 \"refused\" count=1", {"add 16"}},
      {"rule 74 addobj error 0xfe0006 \"refused\" count=1", {"add 16", "add 74", "remove 16"}},
      {"rule 16 setobj error 0xfe0006 \"refused\" count=1", {"add 16", "add 74", "set 16", "remove 74", "remove 16"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    opened(openAddNetworkWizard(session, elements, headquarters, 50, 60));
    std::vector<size_t> before = counts();
    control(c.rule);
    size_t from = received().size();
    finish();
    EXPECT_EQ(chain(from), c.chain);
    EXPECT_EQ(before, counts());
    dismissError();
    control("rules-clear");
    wizard = nullptr;
  }
}

// An existing map: every map but this one by id, also another map of this map's name;
// "Finish" adds an element on each map pointing at the other, at the same point.
TEST_F(MapWizardsTest, SubmapToAnExistingMapOffersMapsById) {
  uint32_t twin = (uint32_t)std::stoul(control("add 10 name=Headquarters"));
  ASSERT_TRUE(pump([&] { return maps->find(twin) != nullptr; }));
  opened(openAddSubmapWizard(session, elements, headquarters, 70, 80));
  SubmapWizard* submap = static_cast<SubmapWizard*>(wizard.get());
  std::vector<uint32_t> offered = idsOf(submap->getMapChoices());
  EXPECT_EQ(offered.end(), std::find(offered.begin(), offered.end(), HEADQUARTERS));
  EXPECT_NE(offered.end(), std::find(offered.begin(), offered.end(), twin)) << "a map of the same name is offered";
  EXPECT_NE(offered.end(), std::find(offered.begin(), offered.end(), BRANCH));

  next();  // "New Map" unchecked: the choice
  ASSERT_TRUE(pump([&] { return wizard->getCurrentPage() == SubmapWizard::PAGE_CHOICE; }, 5000));
  ChoiceView* choice = viewOf<ChoiceView>(SubmapWizard::PAGE_CHOICE, "");
  ASSERT_TRUE(choice && choice->getCombo());
  // Sorted by name, "Branch" first.
  IWindow* combo = choice->getCombo()->getWindow();
  ASSERT_TRUE(bringToFront(combo));
  click(combo, Point(5, 5));
  settle(300);
  run("xdotool key Home Return");
  ASSERT_TRUE(pump([&] { return choice->currentId() == BRANCH; }, 5000)) << choice->currentId();
  size_t from = received().size();
  finish();
  EXPECT_EQ(chain(from), (std::vector<std::string>{"add 74", "add 74"}));
  std::vector<Received> sent = changes(from);
  EXPECT_TRUE(sent[0].has("0x08105dc0", std::to_string(HEADQUARTERS))) << sent[0].body;
  EXPECT_TRUE(sent[0].has("0x08105dc4", std::to_string(BRANCH))) << sent[0].body;
  EXPECT_TRUE(sent[1].has("0x08105dc0", std::to_string(BRANCH))) << sent[1].body;
  EXPECT_TRUE(sent[1].has("0x08105dc4", std::to_string(HEADQUARTERS))) << sent[1].body;
  for (const Received& r : sent) {
    EXPECT_TRUE(r.has("0x08105dc5", "70")) << r.body;
    EXPECT_TRUE(r.has("0x08105dc3", "2")) << r.body;
  }
}

// A new map: the map first, then the two elements; a refused second element takes the
// first one and the new map away again.
TEST_F(MapWizardsTest, SubmapToANewMapAndItsRollback) {
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "refused" : "accepted");
    opened(openAddSubmapWizard(session, elements, headquarters, 90, 95));
    SubmapWizard* submap = static_cast<SubmapWizard*>(wizard.get());
    CheckView* check = nullptr;
    for (const Ptr<View>& v : wizard->getPageForm(0)->getViewGroup()->getViews())
      if (CheckView* c = dynamic_cast<CheckView*>(v.get())) check = c;
    ASSERT_TRUE(check && check->getCheckBox());
    ASSERT_TRUE(bringToFront(check->getCheckBox()->getWindow()));
    ASSERT_TRUE(clickUntil(check->getCheckBox()->getWindow(), Point(5, 5), [&] { return check->isChecked(); }));
    next();
    ASSERT_TRUE(pump([&] { return wizard->getCurrentPage() == SubmapWizard::PAGE_NAME; }, 5000));
    typeInBox(viewOf<EditView>(SubmapWizard::PAGE_NAME, "Name")->getEdit(), refuse ? "annex-2" : "annex");
    std::vector<size_t> before = counts();
    if (refuse) {
      // The first element passes (the first rule goes after one use), the second is refused.
      control("rule 74 addobj delay 1 count=1");
      control("rule 74 addobj error 0xfe0006 \"refused\" count=1");
    }
    size_t from = received().size();
    finish();
    if (!refuse) {
      EXPECT_EQ(chain(from), (std::vector<std::string>{"add 10", "add 74", "add 74"}));
      uint32_t newMap = submap->getOtherMap()->getId();
      EXPECT_EQ("annex", serverName(10, newMap));
      std::vector<Received> sent = changes(from);
      EXPECT_TRUE(sent[2].has("0x08105dc0", std::to_string(newMap))) << sent[2].body;
    } else {
      EXPECT_EQ(chain(from), (std::vector<std::string>{"add 10", "add 74", "add 74", "remove 74", "remove 10"}));
      EXPECT_EQ(before, counts());
      dismissError();
    }
    control("rules-clear");
    wizard = nullptr;
  }
}

}  // namespace
