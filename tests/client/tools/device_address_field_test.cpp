// The device address field over the test server's demo seed, in a form on the test's
// display: addresses typed with real keys (xdotool) and the "Action" menu opened with a
// real click and chosen with real keys; the entries the menu offers for an address that a
// device owns and for one that none owns; what each entry starts (a tool on a temporary
// device, the device's settings, the map, the add-device wizard), checked in what the
// server received; the bound value reached only on save; the read-only form; zero
// allowed or not; a tool numbered like one of the menu's own entries; the ping window's
// "To" started with Enter; a DNS name in the address-or-name field, that of a device or
// one no device holds.
#include "tests/client/panes/pane_peer_fixture.h"  // first: Winsock's headers before the C library's
#include "base/event_records.h"
#include "base/ipv4text.h"
#include "base/widestring.h"
#include "client/panes/table_view.h"
#include "client/tools/device_address_field.h"
#include "client/tools/ping_window.h"
#include "client/tools/tool_launcher.h"
#include "gui/buttonbar.h"
#include "gui/core/interface_ids.h"
#include "gui/edit.h"
#include "gui/form.h"
#include "gui/textviews.h"
#include "tests/client/menu_picker.h"
#include "tests/gui/form_test_util.h"
#include "tests/gui/gui_test_util.h"

namespace device_address_field_test {

using namespace panetest;

namespace {

const uint32_t PING_COMMAND = 0x70001;
const uint32_t SERVER_01 = 2009;  // owns 10.2.0.10 in the demo seed

uint32_t ip(const char* text) {
  uint32_t a = 0;
  EXPECT_TRUE(parseIpv4(text, a)) << text;
  return a;
}

// What the menu asked the frame to open.
std::vector<std::string>& calls() {
  static std::vector<std::string> c;
  return c;
}

std::vector<std::string> menuTexts(HMENU h) {
  std::vector<std::string> out;
  for (int i = 0; h && i < GetMenuItemCount(h); ++i) {
    wchar16 buffer[200] = {0};
    GetMenuStringW(h, i, (WCHAR*)buffer, 200, MF_BYPOSITION);
    out.push_back(text(utf16ToUtf8(buffer)));
  }
  return out;
}

// Whether each item of the menu is greyed, in order.
std::vector<bool> greyed(HMENU h) {
  std::vector<bool> out;
  for (int i = 0; h && i < GetMenuItemCount(h); ++i) out.push_back((GetMenuState(h, (UINT)i, MF_BYPOSITION) & MF_GRAYED) != 0);
  return out;
}

// The command number of the menu's item with that text (in the submenus too), 0 if none.
uint32_t commandOf(HMENU h, const std::string& wanted, uint32_t* item = nullptr) {
  for (int i = 0; h && i < GetMenuItemCount(h); ++i) {
    if (HMENU sub = GetSubMenu(h, i)) {
      if (uint32_t c = commandOf(sub, wanted, item)) return c;
      continue;
    }
    wchar16 buffer[200] = {0};
    GetMenuStringW(h, i, (WCHAR*)buffer, 200, MF_BYPOSITION);
    if (text(utf16ToUtf8(buffer)) != wanted) continue;
    uint32_t command = GetMenuItemID(h, i);
    if (item) *item = (uint32_t)menuItemOfCommand(command);
    return command;
  }
  return 0;
}

class DeviceAddressFieldTest : public PanePeerTest {
protected:
  Ptr<Form> form;
  AMirror* tools = nullptr;

  void SetUp() override {
    PanePeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    tools = session->mirrorOf<Tool>();
    ASSERT_TRUE(tools);
    ASSERT_TRUE(pump([&] { return tools->find(1900) && session->getDeviceMirror()->find(SERVER_01); }));
    calls().clear();
    TableViewOpeners::openObjectWindow = [](Session*, IEnum* list, uint32_t id, IWindow* parent) {
      calls().push_back("settings " + std::to_string(list ? list->getId() : -1) + " " + std::to_string(id) +
                        (parent ? " from" : ""));
    };
    TableViewOpeners::showObjectOnMap = [](Session*, uint32_t id) { calls().push_back("map " + std::to_string(id)); };
    TableViewOpeners::newAddDeviceWizard = [](Session*, uint32_t address) -> IBase* {
      calls().push_back("wizard " + text(ipToText(address)));
      return nullptr;
    };
    TableViewOpeners::runTool = &runTool;
    form = newForm(top.get(), nullptr, false);
    top->setCenter(form);
  }
  void TearDown() override {
    TableViewOpeners::openObjectWindow = nullptr;
    TableViewOpeners::showObjectOnMap = nullptr;
    TableViewOpeners::newAddDeviceWizard = nullptr;
    TableViewOpeners::runTool = nullptr;
    form = nullptr;
    PanePeerTest::TearDown();
  }

  DeviceAddressField* add(DeviceAddressField* field) {
    form->addView(field);
    top->getWindow()->layout();
    form->load();
    settle(100);
    return field;
  }
  static EditBox* editOf(DeviceAddressField* field) {
    return static_cast<EditBox*>(field->queryInterface(IID_TEXT_EDIT));
  }
  // Real keys over the edit's text.
  bool type(DeviceAddressField* field, const std::string& address) {
    EditBox* edit = editOf(field);
    return edit && formtest::typeOver(top->getWindow(), edit->getWindow(), address);
  }
  // A real click on "Action".
  void clickAction(DeviceAddressField* field) {
    ButtonBar* bar = field->getButtons();
    ASSERT_TRUE(bar);
    Rect r = bar->itemRect(DeviceAddressField::ACTION_ITEM);
    ASSERT_FALSE(r.right <= r.left) << "the Action button is shown";
    Point p = bar->getWindow()->clientToScreen(Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
  }
  // The click, with keys pressed once the menu is up (the menu's own loop runs inside the
  // wait, so they are sent from a process of their own).
  void chooseWithKeys(DeviceAddressField* field, const std::string& keys) {
    run("( sleep 1; xdotool key " + keys + " ) >/dev/null 2>&1 &");
    clickAction(field);
  }
  // Builds the menu for what is typed now without showing it.
  std::vector<std::string> menuFor(DeviceAddressField* field) {
    field->showActionMenu(nullptr);
    field->closeActionMenu();
    return menuTexts(field->getMenu() ? field->getMenu()->getHandle() : nullptr);
  }
  struct MenuCase {
    const char* typed;
    std::vector<std::string> entries;
    std::vector<std::string> started;
  };
  // For each text put into the edit: the entries of the menu, none greyed, and what its
  // own entries (all but "Tools") start when chosen.
  void expectMenus(DeviceAddressField* field, const std::vector<MenuCase>& cases) {
    for (const MenuCase& c : cases) {
      SCOPED_TRACE(c.typed);
      calls().clear();
      EditBox* edit = editOf(field);
      ASSERT_TRUE(edit);
      edit->getWindow()->setText(string(c.typed));
      EXPECT_EQ(menuFor(field), c.entries);
      EXPECT_EQ(greyed(field->getMenu()->getHandle()), std::vector<bool>(c.entries.size(), false));
      for (const std::string& entry : c.entries)
        if (entry != "Tools") choose(field, entry);
      EXPECT_EQ(calls(), c.started);
    }
  }
  void choose(DeviceAddressField* field, const std::string& entry) {
    uint32_t item = 0;
    uint32_t command = commandOf(field->getMenu()->getHandle(), entry, &item);
    ASSERT_NE(command, 0u) << entry;
    MenuChoiceEvent choice(item, command, 0);
    field->onAction(&choice);
  }
  bool pingOpen(uint32_t address) {
    return session->windowManager() && session->windowManager()->activate(string("ping"), (int32_t)address, false);
  }
  std::vector<Received> pings() {
    std::vector<Received> out;
    for (const Received& m : received())
      if (m.cmd == std::to_string(PING_COMMAND)) out.push_back(m);
    return out;
  }
  size_t added() {
    size_t n = 0;
    for (const Received& m : received())
      if (m.cmd == "5") ++n;  // CMD_ADDOBJ
    return n;
  }
};

// An address that no device owns, typed and not yet applied: "Tools" and "Add Device"; the
// first tool (Ping) runs on a temporary device with that address, and nothing is added to
// the server.
TEST_F(DeviceAddressFieldTest, AToolOnAnUnknownTypedAddressRunsOnATemporaryDevice) {
  uint32_t bound = 0;
  DeviceAddressField* field = add(newDeviceAddressField("To", &bound, session, true));
  ASSERT_TRUE(type(field, "10.9.9.9"));
  EXPECT_TRUE(field->isChanged());
  EXPECT_EQ(bound, 0u) << "nothing before the form saves";

  chooseWithKeys(field, "Down Right Return");
  ASSERT_TRUE(pump([&] { return pingOpen(ip("10.9.9.9")); }, 15000)) << "no ping window";
  EXPECT_EQ(menuTexts(field->getMenu()->getHandle()), (std::vector<std::string>{"Tools", "Add Device"}));
  EXPECT_EQ(menuTexts(field->getToolsMenu()->getHandle()),
            (std::vector<std::string>{"Ping", "Traceroute", "Terminal", "Jandor", "Snmp Walk", "Show address", "Remote",
                                      "Torch", "Bandwidth Test", "Scan", "Spectral Scan"}));
  ASSERT_TRUE(pump([&] { return !pings().empty(); }, 15000)) << "the ping sent nothing";
  EXPECT_TRUE(pings()[0].has("0x08000001", std::to_string(ip("10.9.9.9")))) << pings()[0].body;
  EXPECT_EQ(added(), 0u) << "the temporary device stays in the client";
  EXPECT_TRUE(calls().empty());

  // The menu read the text without saving it: still an unsaved edit, saved by the form.
  EXPECT_TRUE(field->isChanged());
  EXPECT_EQ(bound, 0u);
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(bound, ip("10.9.9.9"));
}

// An address that a device owns: "Tools", "Device Settings", "Show On Map"; the settings
// open the owning device's window from the field's window.
TEST_F(DeviceAddressFieldTest, AnAddressOfADeviceOpensItsSettings) {
  uint32_t bound = ip("10.9.9.1");
  DeviceAddressField* field = add(newDeviceAddressField("Address", &bound, session, false));
  ASSERT_TRUE(type(field, "10.2.0.10"));
  chooseWithKeys(field, "Down Down Return");
  ASSERT_TRUE(pump([&] { return !calls().empty(); }, 15000)) << "nothing chosen";
  EXPECT_EQ(calls(), (std::vector<std::string>{"settings 15 2009 from"}));
  EXPECT_EQ(menuTexts(field->getMenu()->getHandle()),
            (std::vector<std::string>{"Tools", "Device Settings", "Show On Map"}));
  EXPECT_EQ(bound, ip("10.9.9.1"));
  EXPECT_EQ(added(), 0u);
}

// The menu follows the text typed so far, and each of its own entries starts its work for
// that address; an invalid text leaves the last loaded address in force.
TEST_F(DeviceAddressFieldTest, TheMenuFollowsTheTypedText) {
  uint32_t bound = ip("10.2.0.10");
  DeviceAddressField* field = add(newDeviceAddressField("Address", &bound, session, false));
  expectMenus(field, {
      {"10.2.0.10", {"Tools", "Device Settings", "Show On Map"}, {"settings 15 2009 from", "map 2009"}},
      {"10.9.9.2", {"Tools", "Add Device"}, {"wizard 10.9.9.2"}},
      {"10.2.0.300", {"Tools", "Device Settings", "Show On Map"}, {"settings 15 2009 from", "map 2009"}},
  });
  EXPECT_EQ(bound, ip("10.2.0.10"));
}

// A shown address still offers the whole menu; it has no edit.
TEST_F(DeviceAddressFieldTest, AReadOnlyFieldOffersTheFullMenu) {
  uint32_t bound = ip("10.2.0.10");
  DeviceAddressField* field = add(newDeviceAddressInfoField("Next Hop", &bound, session));
  EXPECT_TRUE(field->isReadOnly());
  EXPECT_EQ(editOf(field), nullptr);
  EXPECT_EQ(menuFor(field), (std::vector<std::string>{"Tools", "Device Settings", "Show On Map"}));
  choose(field, "Show On Map");
  EXPECT_EQ(calls(), (std::vector<std::string>{"map 2009"}));
  bound = ip("10.9.9.3");
  field->refresh();
  EXPECT_EQ(menuFor(field), (std::vector<std::string>{"Tools", "Add Device"}));
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(bound, ip("10.9.9.3"));
}

// 0.0.0.0 is refused unless the field allows it; the list element allows it.
TEST_F(DeviceAddressFieldTest, ZeroOnlyWhereAllowed) {
  uint32_t a = ip("10.9.9.4"), b = ip("10.9.9.5"), c = ip("10.9.9.6");
  DeviceAddressField* strict = add(newDeviceAddressField("Strict", &a, session, false));
  DeviceAddressField* lenient = add(newDeviceAddressField("Lenient", &b, session, true));
  View* element = newDeviceAddressElementField("Element", &c, session);
  form->addView(element);
  top->getWindow()->layout();
  form->load();
  settle(100);
  EXPECT_FALSE(strict->allowsZero());
  EXPECT_TRUE(lenient->allowsZero());
  EXPECT_TRUE(static_cast<DeviceAddressField*>(element)->allowsZero());
  for (DeviceAddressField* f : {strict, lenient, static_cast<DeviceAddressField*>(element)})
    editOf(f)->getWindow()->setText(string("0.0.0.0"));
  EXPECT_FALSE(strict->isValid());
  EXPECT_TRUE(lenient->isValid());
  EXPECT_TRUE(element->isValid());
  EXPECT_FALSE(form->apply(true)) << "the strict field holds the form back";
  EXPECT_EQ(a, ip("10.9.9.4"));
  editOf(strict)->getWindow()->setText(string("10.9.9.7"));
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(a, ip("10.9.9.7"));
  EXPECT_EQ(b, 0u);
  EXPECT_EQ(c, 0u);
}

// A tool whose id is one of the menu's own numbers (101 is "Device Settings") runs as the
// tool: the choice is told by its command number.
TEST_F(DeviceAddressFieldTest, AToolNumberedLikeAMenuEntryRunsTheTool) {
  control("add 4 id=101 name=Numbered type=0 deviceID=-1");
  ASSERT_TRUE(pump([&] { return tools->find(101) != nullptr; }));
  uint32_t bound = ip("10.2.0.10");
  DeviceAddressField* field = add(newDeviceAddressField("To", &bound, session, false));
  menuFor(field);
  choose(field, "Numbered");
  EXPECT_TRUE(calls().empty()) << "not the device's settings";
  EXPECT_TRUE(pingOpen(ip("10.2.0.10")));
}

// The ping window's "To": an address typed with real keys and Enter start the ping to it
// (the window's "Start", not the field's button), and the field's menu knows its device.
TEST_F(DeviceAddressFieldTest, InThePingWindowEnterStartsThePingToTheTypedAddress) {
  Ptr<PingWindow> window(new PingWindow(session, 0));
  ASSERT_TRUE(window->getWindow());
  Rect at(60, 60, 700, 460);
  window->getWindow()->setRect(nullptr, &at, 0);
  window->getWindow()->show(true);
  settle(100);
  DeviceAddressField* to = nullptr;
  for (const Ptr<View>& v : window->getForm()->getViewGroup()->getViews())
    if (DeviceAddressField* f = dynamic_cast<DeviceAddressField*>(v.get())) to = f;
  ASSERT_TRUE(to);
  EXPECT_FALSE(window->isRunning());
  ASSERT_TRUE(formtest::typeOver(window->getWindow(), editOf(to)->getWindow(), "10.2.0.10"));
  run("xdotool key Return");
  ASSERT_TRUE(pump([&] { return window->isRunning(); }, 5000)) << "Enter did not start the ping";
  EXPECT_EQ(text(window->getWindow()->getText()), "Ping 10.2.0.10");
  ASSERT_TRUE(pump([&] { return !pings().empty(); }, 15000));
  EXPECT_TRUE(pings()[0].has("0x08000001", std::to_string(ip("10.2.0.10")))) << pings()[0].body;
  EXPECT_EQ(menuFor(to), (std::vector<std::string>{"Tools", "Device Settings", "Show On Map"}));
  window->getButtons()->clickItem(ToolWindow::BUTTON_STOP);
  window->getWindow()->destroy();
}

// A DNS name in the add-device wizard's field: a name that no device holds greys every
// action under the hint "Name not resolved", and a choice made all the same starts nothing
// and sends nothing (never to the address 0.0.0.0); the name of a mirrored device (letter
// case aside) gives that device's menu, whose tools and entries work on the device.
TEST_F(DeviceAddressFieldTest, ADnsNameWorksOnItsDeviceOrOnNothing) {
  control("set 15 2009 dnsNames=server-01.lan");
  AMirror* devices = session->getDeviceMirror();
  ASSERT_TRUE(pump([&] { return !static_cast<Device*>(devices->find(SERVER_01))->dnsNames.empty(); }));
  uint32_t address = 0;
  string name;
  DeviceAddressField* field = add(newDeviceAddressOrNameField("Address", &address, &name, session));

  ASSERT_TRUE(type(field, "nowhere.lan"));
  EXPECT_EQ(menuFor(field), (std::vector<std::string>{"Tools", "Add Device", "Name not resolved"}));
  EXPECT_EQ(greyed(field->getMenu()->getHandle()), (std::vector<bool>{true, true, true}));
  size_t before = received().size();
  LogCapture log;
  for (const char* entry : {"Add Device", "Name not resolved", "Ping", "Traceroute"}) choose(field, entry);
  std::string out = log.stop();
  EXPECT_NE(out.find("DeviceAddressField: name nowhere.lan is not resolved"), std::string::npos) << out;
  EXPECT_TRUE(calls().empty()) << calls()[0];
  EXPECT_FALSE(pingOpen(0)) << "a ping of 0.0.0.0";
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(sentFrom(before).empty()) << sentFrom(before)[0].body;

  // With real keys and a real click: the device's first tool pings its address.
  ASSERT_TRUE(type(field, "server-01.lan"));
  {
    clienttest::MenuPicker pick({"Tools", "Ping"});
    clickAction(field);
    ASSERT_TRUE(pump([&] { return pick.done() && pingOpen(ip("10.2.0.10")); }, 20000))
        << ::testing::PrintToString(pick.lastSeen());
  }
  ASSERT_TRUE(pump([&] { return !pings().empty(); }, 15000)) << "the ping sent nothing";
  EXPECT_TRUE(pings()[0].has("0x08000001", std::to_string(ip("10.2.0.10")))) << pings()[0].body;

  expectMenus(field, {
      {"server-01.lan", {"Tools", "Device Settings", "Show On Map"}, {"settings 15 2009 from", "map 2009"}},
      {"SERVER-01.Lan", {"Tools", "Device Settings", "Show On Map"}, {"settings 15 2009 from", "map 2009"}},
      {"10.9.9.9", {"Tools", "Add Device"}, {"wizard 10.9.9.9"}},
  });
  EXPECT_EQ(address, 0u);
  EXPECT_EQ(name, string()) << "the menu saves nothing";
}

// Without the tool launcher installed, a tool is a log line and nothing opens.
TEST_F(DeviceAddressFieldTest, NoToolLauncherIsALogLine) {
  TableViewOpeners::runTool = nullptr;
  uint32_t bound = ip("10.9.9.8");
  DeviceAddressField* field = add(newDeviceAddressField("To", &bound, session, false));
  menuFor(field);
  LogCapture log;
  choose(field, "Ping");
  std::string out = log.stop();
  EXPECT_NE(out.find("DeviceAddressField: no tools to run for 10.9.9.8"), std::string::npos) << out;
  EXPECT_FALSE(pingOpen(ip("10.9.9.8")));
}

}  // namespace

}  // namespace device_address_field_test
