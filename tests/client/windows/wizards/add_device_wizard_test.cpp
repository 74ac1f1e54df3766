// The add-device wizard under wine with real input against the test server, each run read
// in the server's transcript: one "Address" for an address or a DNS name (added as the
// device's address or DNS name); the device is added on "Next" and its element on "Finish";
// "Back", "Cancel" and closing the window remove the device, also when its add was still on
// its way; a refused step leaves the server as it was; "Add" of the devices pane and "Add
// Device" of an address field open the wizard with the address filled in.
#include "tests/client/windows/wizards/wizard_peer_fixture.h"
#include "tests/client/windows/view_rows.h"
#include "base/ipv4text.h"
#include "client/panes/devices_pane.h"
#include "client/panes/table_view.h"
#include "client/tools/device_address_field.h"
#include "client/windows/wizards/add_device_wizard.h"
#include "client/windows/wizards/wizard_openers.h"
#include "gui/choiceviews.h"
#include "gui/core/interface_ids.h"
#include "model/types/device.h"

using namespace wizardtest;

namespace {

uint32_t ip(const char* text) {
  uint32_t a = 0;
  EXPECT_TRUE(parseIpv4(text, a)) << text;
  return a;
}

// The wizard the program's opener made last.
IBase*& openedWizard() {
  static IBase* w = nullptr;
  return w;
}

class AddDeviceWizardTest : public WizardPeerTest {
protected:
  AMirror* elements = nullptr;
  AMirror* maps = nullptr;

  void SetUp() override {
    WizardPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    elements = session->mirrorOf<NetworkMapElement>();
    maps = session->mirrorOf<NetworkMap>();
    ASSERT_TRUE(elements && maps);
    ASSERT_TRUE(pump([&] { return maps->find(HEADQUARTERS) && elements->isSynced(); }));
  }
  void TearDown() override {
    releaseWizardOpeners();
    WizardPeerTest::TearDown();
  }

  AddDeviceWizard* device() { return static_cast<AddDeviceWizard*>(wizard.get()); }
  void openOnMap(uint32_t x, uint32_t y) {
    NetworkMap* map = static_cast<NetworkMap*>(maps->find(HEADQUARTERS));
    wizard = static_cast<MapWizard*>(openAddDeviceWizardOnMap(session, elements, map, x, y));
    ASSERT_TRUE(wizard && wizard->getTopWindow());
    settle(100);
  }
  DeviceAddressField* addressField() { return viewOf<DeviceAddressField>(0, ""); }
  EditBox* addressBox() { return static_cast<EditBox*>(addressField()->queryInterface(IID_TEXT_EDIT)); }
  // Types the address and presses "Next": the server has the device once this returns.
  void nextWithAddress(const std::string& address) {
    typeInBox(addressBox(), address);
    next();
    ASSERT_TRUE(pump([&] { return device()->isDeviceAdded(); }, 10000)) << "no device added";
  }
};

// On a map at the click: the device goes on "Next" with the typed address as its name, its
// element on "Finish" at the point, in the map's device appearance.
TEST_F(AddDeviceWizardTest, DeviceOnNextElementOnFinish) {
  openOnMap(320, 240);
  size_t from = received().size();
  std::vector<size_t> before = counts();
  nextWithAddress("10.77.0.1");
  EXPECT_EQ(1, device()->getCurrentPage()) << "the services page";
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(chain(from), (std::vector<std::string>{"add 15"}));
  std::vector<Received> sent = changes(from);
  EXPECT_TRUE(sent[0].has("STD_NAME", "\"10.77.0.1\"") || sent[0].body.find("10.77.0.1") != std::string::npos)
      << sent[0].body;
  uint32_t id = device()->getDevice()->getId();
  EXPECT_EQ("10.77.0.1", serverName(15, id));

  next();  // "Finish"
  ASSERT_TRUE(pump([&] { return device()->isElementAdded(); }, 10000));
  ASSERT_TRUE(wizard->isClosed());
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(chain(from), (std::vector<std::string>{"add 15", "add 74"}));
  Received element = changes(from)[1];
  EXPECT_TRUE(element.has("0x08105dc4", std::to_string(id))) << element.body;    // itemID
  EXPECT_TRUE(element.has("0x08105dc0", std::to_string(HEADQUARTERS))) << element.body;  // mapID
  EXPECT_TRUE(element.has("0x08105dc5", "320")) << element.body;
  EXPECT_TRUE(element.has("0x08105dc6", "240")) << element.body;
  std::vector<size_t> after = counts();
  EXPECT_EQ(before[0] + 1, after[0]);
  EXPECT_EQ(before[1] + 1, after[1]);
}

// The first page has one "Address" (with its "Action" button) for an address or a DNS name, as
// the heading asks: an address typed with the keys is added as the device's address and
// name (look-up 1), a DNS name as its DNS name and name (look-up 2); a text that is neither
// keeps "Next" on the page and names what the field expects.
TEST_F(AddDeviceWizardTest, TheAddressTakesAnAddressOrADnsName) {
  openOnMap(10, 10);
  EXPECT_EQ(viewrows::rowsOf(wizard->getPageForm(0)->getViewGroup()),
            (std::vector<std::string>{"help: Enter IP address or DNS name", "Address",
                                      "help: Login for fast access to device with Telnet/Jandor", "User Name",
                                      "Password", "Secure Mode", "Pallix"}));
  ASSERT_TRUE(addressField()->getButtons());
  EXPECT_TRUE(addressField()->getButtons()->findItem(DeviceAddressField::ACTION_ITEM));

  // Neither an address nor a name: refused on the page.
  typeInBox(addressBox(), "no name!");
  string error;
  wizard->getPageForm(0)->getErrorText(error);
  EXPECT_EQ(text(error), "Error in Address - ip address or dns name expected");
  next();
  ASSERT_TRUE(pump([&] { return wizard->getPageForm(0)->getLastMessageBox() != nullptr; }, 5000));
  EXPECT_EQ(0, device()->getCurrentPage());
  wizard->getPageForm(0)->getLastMessageBox()->close();

  // The server keeps an address list as its numbers (network order).
  struct Case {
    const char* typed;
    const char* lookup;
    std::string addresses;
    const char* dnsNames;
  } cases[] = {{"10.77.0.11", "1", std::to_string(ip("10.77.0.11")), ""},
               {"printer-3.example.net", "2", "", "printer-3.example.net"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    size_t from = received().size();
    nextWithAddress(c.typed);
    uint32_t id = device()->getDevice()->getId();
    ASSERT_TRUE(roundTrip());
    EXPECT_EQ(chain(from), (std::vector<std::string>{"add 15"}));
    EXPECT_EQ(serverName(15, id), c.typed);
    EXPECT_EQ(serverField(15, id, "lookup"), c.lookup);
    EXPECT_EQ(serverField(15, id, "addresses"), c.addresses);
    EXPECT_EQ(serverField(15, id, "dnsNames"), c.dnsNames);
    press(Wizard::BACK, [&] { return device()->getCurrentPage() == 0; });
    // "Back" removes the device: the server has it before the next case counts what it received.
    ASSERT_TRUE(settled());
    EXPECT_EQ(c.typed, text(addressBox()->getWindow()->getText())) << "the page shows what was typed";
  }
}

// "Back" from the services page removes the device; "Next" adds it again, as edited.
TEST_F(AddDeviceWizardTest, BackRemovesTheDeviceAndNextAddsItAgain) {
  openOnMap(10, 10);
  size_t from = received().size();
  std::vector<size_t> before = counts();
  nextWithAddress("10.77.0.2");
  uint32_t first = device()->getDevice()->getId();
  press(Wizard::BACK, [&] { return device()->getCurrentPage() == 0; });
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(chain(from), (std::vector<std::string>{"add 15", "remove 15"}));
  EXPECT_TRUE(changes(from)[1].has("STD_ID", std::to_string(first)));
  EXPECT_EQ(before, counts());
  nextWithAddress("10.77.0.3");
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(chain(from), (std::vector<std::string>{"add 15", "remove 15", "add 15"}));
  EXPECT_EQ("10.77.0.3", serverName(15, device()->getDevice()->getId()));
}

// Cancel and closing the window after "Next" remove the device: the server as before.
TEST_F(AddDeviceWizardTest, CancelAndClosingRollBack) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "Cancel" : "closing the window");
    openOnMap(10, 10);
    size_t from = received().size();
    std::vector<size_t> before = counts();
    nextWithAddress(cancel ? "10.77.0.4" : "10.77.0.5");
    if (cancel)
      press(Wizard::CANCEL, [&] { return wizard->isClosed(); });
    else
      closeWindow();
    ASSERT_TRUE(roundTrip());
    EXPECT_EQ(chain(from), (std::vector<std::string>{"add 15", "remove 15"}));
    EXPECT_EQ(before, counts());
    wizard = nullptr;
  }
}

// The window goes while the device's add is held by the server: the device that the late
// reply announces is removed as soon as it arrives.
TEST_F(AddDeviceWizardTest, ClosedWhileTheAddIsPendingRemovesTheLateDevice) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "Cancel" : "closing the window");
    openOnMap(10, 10);
    std::vector<size_t> before = counts();
    control("rule 15 addobj hold count=1");
    size_t from = received().size();
    typeInBox(addressBox(), cancel ? "10.77.0.6" : "10.77.0.7");
    next();
    ASSERT_TRUE(pump([&] { return control("held") == "1"; }, 10000)) << "the add is not held";
    ASSERT_TRUE(wizard->isRequestPending());
    if (cancel)
      press(Wizard::CANCEL, [&] { return wizard->isClosed(); });
    else
      closeWindow();
    ASSERT_TRUE(roundTrip());
    EXPECT_EQ(chain(from), (std::vector<std::string>{"add 15"})) << "nothing to remove before the reply";
    control("release");
    ASSERT_TRUE(pump([&] { return !wizard->isRequestPending(); }, 10000));
    ASSERT_TRUE(roundTrip());
    EXPECT_EQ(chain(from), (std::vector<std::string>{"add 15", "remove 15"}));
    EXPECT_EQ(before, counts());
    control("rules-clear");
    wizard = nullptr;
  }
}

// A refused step leaves the server as it was: the device's add, or the element's (which
// takes the added device away again); the server's text is shown.
TEST_F(AddDeviceWizardTest, ARefusedStepLeavesTheServerAsItWas) {
  struct Case {
    const char* rule;
    std::vector<std::string> chain;
  } cases[] = {
      {"rule 15 addobj error 0xfe0006 \"no licence for more devices\" count=1", {"add 15"}},
      {"rule 74 addobj error 0xfe0006 \"no licence for more devices\" count=1", {"add 15", "add 74", "remove 15"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    openOnMap(10, 10);
    std::vector<size_t> before = counts();
    control(c.rule);
    size_t from = received().size();
    typeInBox(addressBox(), "10.77.0.8");
    next();
    if (c.chain.size() > 1) {
      ASSERT_TRUE(pump([&] { return device()->isDeviceAdded(); }, 10000));
      next();
    }
    ASSERT_TRUE(pump([&] { return wizard->isClosed() && !wizard->isRequestPending(); }, 10000));
    ASSERT_TRUE(roundTrip());
    EXPECT_EQ(chain(from), c.chain);
    EXPECT_EQ(before, counts());
    EXPECT_EQ("no licence for more devices", text(wizard->getErrorText()));
    ASSERT_TRUE(wizard->getErrorBox());
    wizard->getErrorBox()->close();
    control("rules-clear");
    wizard = nullptr;
  }
}

// The plain wizard without a chosen map adds the device and no element.
TEST_F(AddDeviceWizardTest, PlainWizardWithoutAMapAddsOnlyTheDevice) {
  wizard = static_cast<MapWizard*>(newAddDeviceWizard(session, ip("10.77.0.9")));
  ASSERT_TRUE(wizard && wizard->getTopWindow());
  session->windowManager()->open(wizard, "add device wizard", 1, nullptr);
  settle(100);
  size_t from = received().size();
  next();
  ASSERT_TRUE(pump([&] { return device()->isDeviceAdded(); }, 10000));
  next();
  ASSERT_TRUE(pump([&] { return wizard->isClosed(); }, 10000));
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(chain(from), (std::vector<std::string>{"add 15"}));
  EXPECT_EQ(AddChain::DONE, wizard->getChain().state());
}

// "Add" of the devices pane (the Insert key) opens the wizard in the window manager.
TEST_F(AddDeviceWizardTest, AddOfTheDevicesPaneOpensTheWizard) {
  installWizardOpeners();
  openedWizard() = nullptr;
  TableViewOpeners::newAddDeviceWizard = [](Session* s, uint32_t address) -> IBase* {
    return openedWizard() = newAddDeviceWizard(s, address);
  };
  DevicesPane* pane = showListPane(new DevicesPane(session, top.get(), nullptr, false));
  ButtonBar* bar = pane->getToolbar();
  ASSERT_TRUE(bar);
  pressItem(bar, ListPane::ITEM_ADD, [&] { return openedWizard() != nullptr; });
  ASSERT_TRUE(openedWizard());
  wizard = static_cast<MapWizard*>(openedWizard());
  EXPECT_TRUE(session->windowManager()->activate("add device wizard", 0, false));
  EXPECT_TRUE(viewOf<ChoiceView>(0, "")) << "the plain wizard offers the map";
  EXPECT_EQ(0u, device()->getChosenMap());
}

// "Add Device" of an address field opens the wizard with the typed address filled in.
TEST_F(AddDeviceWizardTest, AddDeviceOfAnAddressFieldFillsTheAddress) {
  installWizardOpeners();
  openedWizard() = nullptr;
  TableViewOpeners::newAddDeviceWizard = [](Session* s, uint32_t address) -> IBase* {
    return openedWizard() = newAddDeviceWizard(s, address);
  };
  Ptr<Form> form(newForm(top.get(), nullptr, false));
  top->setCenter(form);
  uint32_t bound = 0;
  DeviceAddressField* field = newDeviceAddressField("To", &bound, session, true);
  form->addView(field);
  top->getWindow()->layout();
  form->load();
  settle(100);
  typeInBox(static_cast<EditBox*>(field->queryInterface(IID_TEXT_EDIT)), "10.9.9.7");
  ButtonBar* bar = field->getButtons();
  Rect r = bar->itemRect(DeviceAddressField::ACTION_ITEM);
  Point p = bar->getWindow()->clientToScreen(Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  // "Tools", "Add Device": the second entry.
  run("( sleep 1; xdotool key Down Down Return ) >/dev/null 2>&1 &");
  run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
  ASSERT_TRUE(pump([&] { return openedWizard() != nullptr; }, 15000)) << "no wizard";
  wizard = static_cast<MapWizard*>(openedWizard());
  settle(200);
  ASSERT_EQ(1u, device()->getDevice()->addresses.size());
  EXPECT_EQ(ip("10.9.9.7"), device()->getDevice()->addresses[0]);
  EXPECT_EQ("10.9.9.7", text(addressBox()->getWindow()->getText()));
  form = nullptr;
}

}  // namespace
