// The device's property window over the test server's demo seed on the test's display, with
// real input: the pages of one existing device, of several and of a new one; what the
// server receives for Ok without a change, for one change, for a new device added through
// the window (only what was set, the login's user among it) and for two devices edited at
// once (one transaction); the command buttons sent for every device of the window; the
// notifications greyed while "Use Notifications" is off; "Tools" refusing to run while a
// field is invalid; the router's tables only while the device is a router (nothing asked of
// a plain device, read in the server's transcript, no error line in the log, its window on
// "General" after a router's left on "Pallix"; made and dropped with the flag the server
// pushes); and the opener's "Device" row.
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/windows/window_peer_fixture.h"
#include "client/charts/chart_frame.h"
#include "client/charts/chart_view.h"
#include "client/charts/core/db_chart_data.h"
#include "client/charts/graph_drawer.h"
#include "client/charts/series_binders.h"
#include "client/panes/snmp/snmp_table_panes.h"
#include "client/panes/tools_pane.h"
#include "client/widgets/check_list_view.h"
#include "client/windows/device_window.h"
#include "client/draw/font_manager.h"
#include "client/widgets/preset_view.h"
#include "client/widgets/slider_combo.h"
#include "tests/client/slider_shot.h"
#include "tests/model/capture.h"
#include "tests/gui/client_pixels.h"
#include "client/panes/services/outages_pane.h"
#include "client/panes/routers/zib_device_tab_pane.h"
#include "client/panes/services/services_pane.h"
#include "client/panes/snmp/snmp_tab_pane.h"
#include "client/windows/object_window_opener.h"
#include "gui/buttonbar.h"
#include "gui/checkbox.h"
#include "gui/choiceviews.h"
#include "gui/edit.h"
#include "gui/form.h"
#include "gui/messagebox.h"
#include "gui/optionalviews.h"
#include "gui/segmentbar.h"
#include "gui/tabbedpane.h"
#include "gui/table.h"
#include "gui/textviews.h"
#include "model/types/device.h"
#include "model/types/service.h"
#include "model/types/tool.h"
#include <algorithm>
#include <sstream>

using namespace panetest;

namespace {

const uint32_t CORE_ROUTER = 2000;
const uint32_t EDGE_ROUTER = 2001;
const uint32_t SWITCH = 2003;  // a plain device: no router

class DeviceWindowTest : public windowtest::WindowPeerTest {
protected:
  Ptr<AMirror> devices;

  void SetUp() override {
    WindowPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    devices = session->mirrorOf<Device>();
    AMirror* tools = session->mirrorOf<Tool>();
    AMirror* types = session->mirrorOf<DeviceType>();
    ASSERT_TRUE(devices && tools && types);
    ASSERT_TRUE(pump([&] { return devices->isSynced() && tools->isSynced() && types->isSynced(); }));
    ASSERT_EQ(objectWindowFactory(string("Device")), &newDeviceWindow);
    record<newDeviceWindow>("Device");
  }
  void TearDown() override {
    devices = nullptr;
    WindowPeerTest::TearDown();
  }

  // The window the opener made for the devices (registered under the first id).
  DeviceWindow* open(const std::vector<uint32_t>& ids) {
    vector<uint32_t> list;
    for (uint32_t id : ids) list.push_back(id);
    recordedWindow() = nullptr;
    session->objectOpener()->openByIds(devices, list, top.get());
    settle(100);
    return dynamic_cast<DeviceWindow*>(recordedWindow());
  }
  DeviceWindow* openNew() {
    Ptr<BaseObject> fresh(devices->create());
    recordedWindow() = nullptr;
    session->objectOpener()->openObject(devices, fresh, nullptr);
    settle(100);
    return dynamic_cast<DeviceWindow*>(recordedWindow());
  }
  // The caption of a view: its name, or a check box's text.
  static std::string nameOf(View* v) {
    if (EditView* e = dynamic_cast<EditView*>(v)) return text(e->getName());
    if (ControlView* c = dynamic_cast<ControlView*>(v)) return text(c->getName());
    if (CheckView* c = dynamic_cast<CheckView*>(v))
      return c->getCheckBox() && c->getCheckBox()->getWindow() ? text(c->getCheckBox()->getWindow()->getText()) : "";
    return std::string();
  }
  template <class V>
  static V* view(ObjectWindow* w, const std::string& name) {
    for (const Ptr<View>& v : w->getForm()->getViewGroup()->getViews()) {
      V* typed = dynamic_cast<V*>(v.get());
      if (typed && nameOf(v.get()) == name) return typed;
    }
    return nullptr;
  }
  // The first view of the kind (the "Addresses" list is the first list).
  template <class V>
  static V* first(ObjectWindow* w) {
    for (const Ptr<View>& v : w->getForm()->getViewGroup()->getViews())
      if (V* typed = dynamic_cast<V*>(v.get())) return typed;
    return nullptr;
  }
  void type(EditView* view, const std::string& value) {
    ASSERT_TRUE(view);
    typeInto(view->getEdit()->getWindow(), value);
    ASSERT_TRUE(pump([&] { return view->isChanged(); }, 5000));
  }
  void press(ObjectWindow* w, int32_t id, const std::function<bool()>& done = std::function<bool()>()) {
    pressItem(w->getButtons(), id, done);
  }
  // Ok, Apply: saving starts (the buttons go grey) or the window is gone.
  static std::function<bool()> saving(ObjectWindow* w) {
    return [w] { return w->isClosed() || !w->getButtons()->findItem(ObjectWindow::BUTTON_OK)->enabled; };
  }
  bool closedAfter(ObjectWindow* w) { return pump([&] { return w->isClosed(); }, 10000); }
  std::vector<Received> from(size_t index, const std::vector<std::string>& commands) {
    return receivedFrom(index, commands);
  }
  static std::string id(const Received& r) {
    for (const auto& f : r.fields)
      if (f.first == "STD_ID") return f.second;
    return std::string();
  }
  static std::string cmd(uint32_t c) { return std::to_string(c); }
  static std::vector<std::string> pages(DeviceWindow* w) {
    std::vector<std::string> out;
    for (const string& t : w->pageTitles()) out.push_back(text(t));
    return out;
  }
  // Clicks the page's tab until the window shows that page.
  bool choose(DeviceWindow* w, const char* title) {
    TabbedPane* tabs = w->getForm()->getTabbedPane();
    int32_t index = w->pageIndex(title);
    if (!tabs || index < 0) return false;
    const vector<Rect>& rects = tabs->getTabRects();
    if ((size_t)index >= rects.size() || rects[index].isEmpty()) return false;
    Rect tab = rects[index];
    bringToFront(w->getWindow());
    return clickUntil(tabs->getWindow(), Point((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2),
                      [&] { return tabs->getSelected() == index; });
  }
  // The router's tables (after [103, 78, device]) whose path got no request with the command
  // (any command when empty) from the index on.
  std::vector<std::string> tablesNotAsked(size_t index, uint32_t device, const std::string& command) {
    std::vector<std::string> missing;
    std::vector<Received> sent = toRouter(index, device);
    for (const char* table : {"20, 0", "20, 1", "44, 21", "20, 8", "24, 23", "72", "10, 1", "88, 1", "20, 9", "23, 1"}) {
      const std::string to = "103, 78, " + std::to_string(device) + ", " + table;
      bool asked = false;
      for (const Received& r : sent) asked = asked || (r.to == to && (command.empty() || r.cmd == command));
      if (!asked) missing.push_back(table);
    }
    return missing;
  }
  static bool isRouter(AMirror* devices, uint32_t id, bool router) {
    Device* d = static_cast<Device*>(devices->find(id));
    return d && d->pallix == router;
  }
};

TEST_F(DeviceWindowTest, OneExistingDeviceOkWithoutAChangeSendsNothingAndOneChangeOneField) {
  DeviceWindow* w = open({CORE_ROUTER});
  ASSERT_TRUE(w);
  Ptr<DeviceWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "core-router - Device");
  EXPECT_EQ(pages(w), (std::vector<std::string>{"General", "Polling", "Services", "Outages", "Snmp", "Pallix", "Zelk",
                                                "History", "Tools"}));
  // Not a monitoring server: its session's page is grey (and, in a program without nested
  // sessions, empty).
  EXPECT_FALSE(w->getForm()->getTabbedPane()->isTabEnabled(w->pageIndex("Zelk")));
  EXPECT_FALSE(w->getNestedSession());
  // The device's services, outages, SNMP tables and router tables.
  ASSERT_TRUE(w->getServicesPane() && w->getOutagesPane() && w->getSnmpPane() && w->getPallixPane());
  EXPECT_EQ(w->getServicesPane()->getDeviceId(), CORE_ROUTER);
  EXPECT_EQ(w->getOutagesPane()->getMode(), OUTAGES_OF_DEVICE);
  EXPECT_EQ(w->getOutagesPane()->getScopeId(), CORE_ROUTER);
  EXPECT_EQ(w->getSnmpPane()->getDeviceId(), CORE_ROUTER);
  std::vector<int32_t> buttons;
  for (ButtonBarItem* item : w->getButtons()->getItems()) buttons.push_back(item->id);
  EXPECT_EQ(buttons, (std::vector<int32_t>{1, 2, 3, 4, 5, 7, 500, 501, 502, 503, 504, 505, 506, 509, 512}));
  EXPECT_TRUE(w->getPie());
  // The tools of the device's own: none in the seed.
  ASSERT_TRUE(w->getToolsPane());
  EXPECT_EQ(w->getToolsPane()->getDeviceId(), CORE_ROUTER);
  EXPECT_EQ(text(view<EditView>(w, "User Name")->getEdit()->getWindow()->getText()), "admin");

  size_t index = received().size();
  press(w, ObjectWindow::BUTTON_OK, saving(w));
  ASSERT_TRUE(closedAfter(w));
  ASSERT_TRUE(roundTrip());
  std::vector<Received> sent = from(index, {cmd(nv::CMD_SETOBJ), cmd(nv::CMD_ADDOBJ), "14", "15", "16"});
  EXPECT_TRUE(sent.empty()) << sent.front().body;

  w = open({CORE_ROUTER});
  ASSERT_TRUE(w);
  Ptr<DeviceWindow> again(w);
  type(view<EditView>(w, "Custom Field 1"), "rack 7");
  index = received().size();
  press(w, ObjectWindow::BUTTON_OK, saving(w));
  ASSERT_TRUE(closedAfter(w));
  sent = from(index, {cmd(nv::CMD_SETOBJ), cmd(nv::CMD_ADDOBJ), "14", "15", "16"});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, cmd(nv::CMD_SETOBJ));
  EXPECT_EQ(sent[0].to, "103, 15");
  EXPECT_EQ(id(sent[0]), "2000");
  EXPECT_EQ(fieldNames(sent[0]), (std::vector<std::string>{"0x20101f58", "STD_ID"})) << sent[0].body;
  EXPECT_TRUE(pump([&] { return text(static_cast<Device*>(devices->find(CORE_ROUTER))->customField1) == "rack 7"; }));
  // Reopened: the same window comes to the front.
  DeviceWindow* third = open({CORE_ROUTER});
  ASSERT_TRUE(third);
  Ptr<DeviceWindow> hold3(third);
  EXPECT_EQ(open({CORE_ROUTER}), nullptr) << "a second window was made";
  EXPECT_EQ(windows()->size(), 1u);
}

TEST_F(DeviceWindowTest, ANewDeviceHasTwoPagesTheLoginsUserAndSendsOnlyWhatWasSet) {
  session->getLogin()->user = "ops";
  DeviceWindow* w = openNew();
  ASSERT_TRUE(w);
  Ptr<DeviceWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "New Device");
  EXPECT_EQ(pages(w), (std::vector<std::string>{"General", "Polling"}));
  EXPECT_FALSE(w->getToolsPane());
  EXPECT_EQ(text(view<EditView>(w, "User Name")->getEdit()->getWindow()->getText()), "ops");
  // An address is required: one row added and typed into, like the operator.
  MultiView* addresses = first<MultiView>(w);
  ASSERT_TRUE(addresses);
  EXPECT_FALSE(addresses->isValid()) << "no address yet";
  // The empty row's add segment (the lower one) clicked.
  IWindow* add = addresses->getEmptyBar()->getWindow();
  ASSERT_TRUE(add);
  bringToFront(w->getWindow());
  Rect bar = add->getClientRect();
  ASSERT_TRUE(clickUntil(add, Point(bar.width() / 2, bar.height() * 3 / 4), [&] { return addresses->rowCount() == 1; }));
  EditBox* address = static_cast<EditBox*>(addresses->getRow(0).view->queryInterface(IID_TEXT_EDIT));
  ASSERT_TRUE(address && address->getWindow());
  typeInto(address->getWindow(), "10.9.8.7");
  type(view<EditView>(w, "Name"), "lab-switch");
  ASSERT_TRUE(pump([&] { return addresses->isValid(); }, 5000));
  uint32_t count = devices->size();
  size_t index = received().size();
  ASSERT_TRUE(pump([&] { return w->getButtons()->findItem(ObjectWindow::BUTTON_APPLY)->enabled; }, 5000));
  press(w, ObjectWindow::BUTTON_APPLY, saving(w));
  ASSERT_TRUE(pump([&] { return devices->size() == count + 1; }));
  std::vector<Received> sent = from(index, {cmd(nv::CMD_SETOBJ), cmd(nv::CMD_ADDOBJ), "14", "15", "16"});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, cmd(nv::CMD_ADDOBJ));
  EXPECT_EQ(sent[0].to, "103, 15");
  // The name, the address and the user: nothing else differs from the defaults.
  EXPECT_EQ(fieldNames(sent[0]), (std::vector<std::string>{"0x20101f46", "0x88101f40", "STD_ID", "STD_NAME"}))
      << sent[0].body;
  EXPECT_TRUE(sent[0].has("0x20101f46", "\"ops\"")) << sent[0].body;
  uint32_t created = w->getObjects()->objects.front()->getId();
  ASSERT_NE(created, 0xFFFFFFFFu);
  ASSERT_TRUE(devices->find(created));
  EXPECT_EQ(text(devices->find(created)->name), "lab-switch");
}

// A new device opens invalid (no address yet): Ok and Apply wait for a valid form, while
// Cancel stays offered; Cancel, and Escape as well, close the window and send nothing.
TEST_F(DeviceWindowTest, ANewDeviceOpensInvalidWithCancelOfferedAndEscapeDiscardsIt) {
  size_t index = received().size();
  for (const char* how : {"Cancel", "Escape"}) {
    DeviceWindow* w = openNew();
    ASSERT_TRUE(w) << how;
    Ptr<DeviceWindow> hold(w);
    ASSERT_TRUE(pump([&] { return !w->getStatusText().empty(); }, 5000)) << "no validation text";
    EXPECT_NE(text(w->getStatusText()).find("Too few elements"), std::string::npos) << text(w->getStatusText());
    ButtonBar* buttons = w->getButtons();
    EXPECT_FALSE(buttons->findItem(ObjectWindow::BUTTON_OK)->enabled) << how;
    EXPECT_FALSE(buttons->findItem(ObjectWindow::BUTTON_APPLY)->enabled) << how;
    EXPECT_TRUE(buttons->findItem(ObjectWindow::BUTTON_CANCEL)->enabled) << how << ": Cancel is grey";
    if (std::string(how) == "Cancel") {
      press(w, ObjectWindow::BUTTON_CANCEL, [&] { return w->isClosed(); });
    } else {
      ASSERT_TRUE(bringToFront(w->getWindow()));
      run("xdotool key Escape");
    }
    EXPECT_TRUE(closedAfter(w)) << how << " left the window open";
  }
  EXPECT_TRUE(from(index, {cmd(nv::CMD_SETOBJ), cmd(nv::CMD_ADDOBJ), "14", "15", "16"}).empty());
}

// While a save is on its way the three buttons are grey; the server's answer gives them back
// (an error) or closes the window.
TEST_F(DeviceWindowTest, SavingGreysOkCancelAndApplyUntilTheServerAnswers) {
  control("rule 103,15 setobj hold count=1");
  DeviceWindow* w = open({CORE_ROUTER});
  ASSERT_TRUE(w);
  Ptr<DeviceWindow> hold(w);
  type(view<EditView>(w, "Custom Field 1"), "rack 7");
  ASSERT_TRUE(pump([&] { return w->getButtons()->findItem(ObjectWindow::BUTTON_APPLY)->enabled; }, 5000));
  press(w, ObjectWindow::BUTTON_APPLY, saving(w));
  ButtonBar* buttons = w->getButtons();
  for (int32_t id : {ObjectWindow::BUTTON_OK, ObjectWindow::BUTTON_CANCEL, ObjectWindow::BUTTON_APPLY})
    EXPECT_FALSE(buttons->findItem(id)->enabled) << "button " << id << " while saving";
  settle(600);  // validation runs meanwhile and leaves them grey
  EXPECT_FALSE(buttons->findItem(ObjectWindow::BUTTON_CANCEL)->enabled);
  EXPECT_EQ(control("release"), "1");
  ASSERT_TRUE(pump([&] { return buttons->findItem(ObjectWindow::BUTTON_CANCEL)->enabled; }, 10000));
  EXPECT_TRUE(buttons->findItem(ObjectWindow::BUTTON_OK)->enabled);
  EXPECT_TRUE(buttons->findItem(ObjectWindow::BUTTON_APPLY)->enabled);
}

TEST_F(DeviceWindowTest, TwoDevicesAtOnceGeneralAndPollingOneTransactionCommandsToBoth) {
  DeviceWindow* w = open({CORE_ROUTER, EDGE_ROUTER});
  ASSERT_TRUE(w);
  Ptr<DeviceWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "core-router, edge-router - 2 Devices");
  EXPECT_EQ(pages(w), (std::vector<std::string>{"General", "Polling"}));
  EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_NOTES));
  EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_COPY));
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_REMOVE));

  // The command buttons go to both devices, clicked.
  size_t index = received().size();
  press(w, DeviceWindow::BUTTON_ACK, [&] { return from(index, {"4"}).size() >= 2; });
  press(w, DeviceWindow::BUTTON_REBOOT, [&] { return from(index, {"9"}).size() >= 2; });
  ASSERT_TRUE(pump([&] { return from(index, {"4", "9"}).size() == 4; }));
  std::vector<std::string> commands;
  for (const Received& r : from(index, {"3", "4", "5", "9", "10"})) commands.push_back(r.cmd + " " + id(r) + " " + r.to);
  EXPECT_EQ(commands, (std::vector<std::string>{"4 2000 103, 15", "4 2001 103, 15", "9 2000 103, 15",
                                                "9 2001 103, 15"}));
  index = received().size();
  w->sendToAll(3);
  w->sendToAll(5);
  w->sendToAll(10);
  ASSERT_TRUE(pump([&] { return from(index, {"3", "5", "10"}).size() == 6; }));

  // One field changed: CMD_SETOBJ for each device, in one server transaction.
  type(view<EditView>(w, "Custom Field 2"), "audited");
  index = received().size();
  press(w, ObjectWindow::BUTTON_OK, saving(w));
  ASSERT_TRUE(closedAfter(w));
  std::vector<Received> sent = from(index, {cmd(nv::CMD_SETOBJ), cmd(nv::CMD_ADDOBJ), "14", "15", "16"});
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].cmd, "15");
  EXPECT_EQ(sent[1].cmd, "14");
  EXPECT_EQ(sent[2].cmd, "16");
  EXPECT_NE(sent[1].body.find("2000"), std::string::npos) << sent[1].body;
  EXPECT_NE(sent[1].body.find("2001"), std::string::npos) << sent[1].body;
  EXPECT_EQ(sent[1].body.find("STD_NAME"), std::string::npos) << sent[1].body;
  EXPECT_TRUE(pump([&] {
    return text(static_cast<Device*>(devices->find(CORE_ROUTER))->customField2) == "audited" &&
           text(static_cast<Device*>(devices->find(EDGE_ROUTER))->customField2) == "audited";
  }));
}

TEST_F(DeviceWindowTest, NotificationsAreGreyedWhileUseNotificationsIsOff) {
  DeviceWindow* w = open({CORE_ROUTER});
  ASSERT_TRUE(w);
  Ptr<DeviceWindow> hold(w);
  // The notifications' list (the check list without a caption) and the check before it.
  CheckView* use = nullptr;
  View* list = nullptr;
  const vector<Ptr<View>>& views = w->getForm()->getViewGroup()->getViews();
  for (size_t i = 1; i < views.size(); ++i)
    if (dynamic_cast<CheckListView*>(views[i].get()) && dynamic_cast<CheckView*>(views[i - 1].get())) {
      list = views[i].get();
      use = dynamic_cast<CheckView*>(views[i - 1].get());
    }
  ASSERT_TRUE(use && list);
  EXPECT_FALSE(list->isEnabled());
  w->getForm()->selectTab(w->pageIndex("Polling"));
  IWindow* box = use->getCheckBox() ? use->getCheckBox()->getWindow() : nullptr;
  ASSERT_TRUE(box);
  ASSERT_TRUE(pump([&] { return IsWindowVisible(box->getHandle()) != 0; }, 5000));
  bringToFront(w->getWindow());
  Point check(6, box->getClientRect().height() / 2);
  ASSERT_TRUE(clickUntil(box, check, [&] { return list->isEnabled(); }));
  ASSERT_TRUE(clickUntil(box, check, [&] { return !list->isEnabled(); }));
}

TEST_F(DeviceWindowTest, ToolsRunsOnlyWithAValidFormAndOffersTheDevicesTools) {
  control("add 4 id=1906 name=Mine type=0 deviceID=2000");
  control("add 4 id=1907 name=Theirs type=0 deviceID=2001");
  AMirror* tools = session->mirrorOf<Tool>();
  ASSERT_TRUE(pump([&] { return tools->find(1906) && tools->find(1907); }));
  DeviceWindow* w = open({CORE_ROUTER});
  ASSERT_TRUE(w);
  Ptr<DeviceWindow> hold(w);
  // The drop-down offers the tools of every device and this device's own.
  IMenu* menu = w->buildToolsMenu();
  ASSERT_TRUE(menu);
  std::vector<int32_t> offered;
  HMENU h = menu->getHandle();
  for (int i = 0; i < GetMenuItemCount(h); ++i) offered.push_back(menuItemOfCommand(GetMenuItemID(h, i)));
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(offered,
            (std::vector<int32_t>{1900, 1901, 1902, 1906, 1920, 1921, 1922, 1923, 1924, 1925, 1926, 1927}));
  // The embedded tools pane lists the device's own.
  ASSERT_TRUE(w->getToolsPane());
  TableRows* rows = w->getToolsPane()->getTable()->rows;
  rows->rebuildIfPending();
  ASSERT_EQ(rows->shownCount(), 1u);
  EXPECT_EQ(rows->firstShown()->id(), 1906u);

  // An invalid name: the message names it and nothing runs.
  type(view<EditView>(w, "Name"), "");
  uint32_t open = windows()->size();
  EXPECT_FALSE(w->runChosenTool(1900));
  MessageBox* complaint = w->getForm()->getLastMessageBox();
  ASSERT_TRUE(complaint);
  complaint->close();
  EXPECT_EQ(windows()->size(), open);
  // Valid again: the ping window of the device's address opens.
  type(view<EditView>(w, "Name"), "core-router");
  EXPECT_TRUE(w->runChosenTool(1900));
  EXPECT_TRUE(pump([&] { return windows()->size() == open + 1; }, 5000));
}

}  // namespace

namespace {

// The "Polling" page of a device that takes the configuration's values (0, "default"): each
// slider's handle on the "default" tick, "default" written once (by the tick); the number
// box beside "Probe Down Count" shows "default" whole. Seen on the display, with the
// program's fonts (the font manager of the session, as the frame makes it).
TEST_F(DeviceWindowTest, PollingShowsDefaultOnceAndWhole) {
  session->getUi()->setFontManager(new FontManager(session));
  DeviceWindow* w = open({CORE_ROUTER});
  ASSERT_TRUE(w);
  Ptr<DeviceWindow> hold(w);
  w->getForm()->getTabbedPane()->select(1);
  bringToFront(w->getWindow());
  settle(300);
  for (const char* name : {"Probe Interval", "Probe Timeout", "Probe Down Count"}) {
    SCOPED_TRACE(name);
    PresetView* view = DeviceWindowTest::view<PresetView>(w, name);
    ASSERT_TRUE(view && view->getSlider());
    TrackSelect* slider = view->getSlider()->getSlider();
    ASSERT_TRUE(slider && slider->getWindow());
    EXPECT_GT(slider->lineHeight(), 0) << "the slider has no font";
    slidershot::SliderShot shot = slidershot::shootSlider(slider, std::string("polling-") + name);
    ASSERT_TRUE(shot.taken);
    int at = shot.tickX(slider, "default");
    ASSERT_GE(at, 0) << ::testing::PrintToString(shot.ticks);
    EXPECT_NEAR(shot.handleX, at, 1);
    EXPECT_EQ(shot.inkAbove, 0) << "\"default\" written twice";
    ComboBox* combo = view->getSlider()->getComboView()->getCombo();
    ASSERT_TRUE(combo && combo->getWindow());
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(combo->getWindow()->getHandle(), &info));
    int need = 0, have = 0;
    EXPECT_TRUE(slidershot::showsWholeText(info.hwndItem, &need, &have))
        << "the box shows " << have << " of the " << need << " pixels of \"default\"";
  }
  session->getUi()->setFontManager(nullptr);
}

}  // namespace

namespace {

// The pixels of a window's client area as it paints now whose colour is saturated (the
// largest and smallest of red, green and blue at least 60 apart): a chart's white ground,
// grey grid and black texts have none, its series lines and areas do.
uint32_t saturatedPixels(IWindow* window) {
  HWND h = window->getHandle();
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  uint32_t count = 0;
  for (uint32_t px : clientPixels(h)) {
    const int r = px >> 16 & 0xFF, g = px >> 8 & 0xFF, b = px & 0xFF;
    if (std::max(r, std::max(g, b)) - std::min(r, std::min(g, b)) >= 60) ++count;
  }
  return count;
}

// Every page of one existing device, each chosen by a click on its tab, shows the device's
// data: its services, its outages, its SNMP interfaces and the chart of its services'
// history, drawn from the chart tables (one graph for the unit "ms" with the web check's
// series, its raw values loaded, its lines on the plot).
TEST_F(DeviceWindowTest, EveryPageOfOneDeviceShowsItsDataChosenByItsTab) {
  // The program's fonts: the chart draws nothing without them.
  session->getUi()->setFontManager(charttest::newDejaVuFonts());
  struct Unset {
    Session* s;
    ~Unset() { s->getUi()->setFontManager(nullptr); }
  } unset{session};
  control("add 17 id=3990 name=\"http core-router\" deviceID=2000 probeID=1301 status=1 enabled=yes dataSourceID=5000");
  AMirror* serviceList = session->mirrorOf<Service>();
  ASSERT_TRUE(serviceList && pump([&] { return serviceList->find(3990) != nullptr; }));
  DeviceWindow* w = open({CORE_ROUTER});
  ASSERT_TRUE(w);
  Ptr<DeviceWindow> hold(w);
  Rect larger(w->getWindow()->getRect().topLeft(), Size(760, 560));
  w->getWindow()->setRect(nullptr, &larger, 0);
  settle(200);
  ASSERT_TRUE(w->getForm()->getTabbedPane());

  ASSERT_TRUE(choose(w, "Services"));
  TableRows* services = w->getServicesPane()->getTable()->rows;
  ASSERT_TRUE(pump([&] {
    services->rebuildIfPending();
    return services->shownCount() == 2;
  }));
  EXPECT_TRUE(services->rowOf(3000) && services->rowOf(3990));

  ASSERT_TRUE(choose(w, "Outages"));
  Table* outages = w->getOutagesPane()->getTable();
  ASSERT_TRUE(outages);
  ASSERT_TRUE(pump([&] {
    outages->rows->rebuildIfPending();
    return outages->rows->shownCount() > 0;
  })) << "no outage of the device";

  ASSERT_TRUE(choose(w, "Snmp"));
  SnmpInterfacesPane* interfaces = dynamic_cast<SnmpInterfacesPane*>(w->getSnmpPane()->tabAt(0));
  ASSERT_TRUE(interfaces);
  ASSERT_TRUE(pump([&] {
    interfaces->getTable()->rows->rebuildIfPending();
    return interfaces->getTable()->rows->shownCount() == 3;
  })) << "the device's three interfaces";

  ASSERT_TRUE(choose(w, "History"));
  SeriesFeeder* feeder = w->getHistoryFeeder();
  ASSERT_TRUE(feeder && w->getHistoryFrame());
  EXPECT_FALSE(w->getHistoryFrame()->getButtons()->findItem(ChartFrame::BUTTON_SETTINGS));
  ASSERT_TRUE(pump([&] { return feeder->isReady() && feeder->units().size() == 1; }));
  EXPECT_EQ(text(feeder->units()[0]), "ms");
  ChartSeriesBinder* binder = feeder->binderOf("ms");
  ASSERT_TRUE(binder);
  EXPECT_EQ(binder->seriesCount(), 2u) << "the ping's round-trip times and the web check's";
  DBChartData* ping = dynamic_cast<DBChartData*>(binder->seriesOf(3000));
  ASSERT_TRUE(ping);
  EXPECT_EQ(text(ping->getName()), "ping core-router");
  DBChartData* values = dynamic_cast<DBChartData*>(binder->seriesOf(3990));
  ASSERT_TRUE(values);
  ASSERT_TRUE(pump([&] { return values->rowCount(0) == 4320; }, 20000));
  EXPECT_EQ(text(values->getName()), "web response");
  EXPECT_EQ(w->getHistoryStack()->graphCount(), 1u) << "one graph of the unit both share";
  IWindow* plot = w->getHistoryFrame()->getView()->getWindow();
  ASSERT_TRUE(plot && IsWindowVisible(plot->getHandle()));
  EXPECT_TRUE(pump([&] { return saturatedPixels(plot) > 200; }, 10000)) << saturatedPixels(plot);
}

// A device whose services keep no values: its history shows no graph, and its plot no series
// colour.
TEST_F(DeviceWindowTest, TheHistoryOfADeviceWithoutDataSourcesIsEmpty) {
  control("set 17 3001 dataSourceID=-1");  // the edge router's only service, its ping
  ASSERT_TRUE(roundTrip());
  DeviceWindow* w = open({EDGE_ROUTER});
  ASSERT_TRUE(w);
  Ptr<DeviceWindow> hold(w);
  SeriesFeeder* feeder = w->getHistoryFeeder();
  ASSERT_TRUE(feeder && pump([&] { return feeder->isReady(); }));
  settle(200);
  EXPECT_TRUE(feeder->units().empty());
  EXPECT_EQ(w->getHistoryStack()->graphCount(), 0u);
}

}  // namespace

namespace {

// The window of a device that is no router: no table of a router is asked of the server
// (none would be there: each refusal was an error line in the log) and the "Pallix" page,
// which keeps its place, is grey and empty. A router's window left on "Pallix" does not
// carry it over: the switch's window opens on "General".
TEST_F(DeviceWindowTest, APlainDevicesWindowAsksForNoRouterTableAndOpensOnGeneral) {
  StreamCapture log(cout);
  DeviceWindow* router = open({CORE_ROUTER});
  ASSERT_TRUE(router);
  Ptr<DeviceWindow> holdRouter(router);
  ASSERT_TRUE(router->getPallixPane());
  ASSERT_TRUE(choose(router, "Pallix"));
  router->close();  // the window manager keeps its page for the next device window
  settle(100);

  ASSERT_TRUE(isRouter(devices, SWITCH, false));
  size_t from = received().size();
  DeviceWindow* w = open({SWITCH});
  ASSERT_TRUE(w);
  Ptr<DeviceWindow> hold(w);
  EXPECT_EQ(pages(w), (std::vector<std::string>{"General", "Polling", "Services", "Outages", "Snmp", "Pallix", "Zelk",
                                                "History", "Tools"}));
  TabbedPane* tabs = w->getForm()->getTabbedPane();
  EXPECT_FALSE(tabs->isTabEnabled(5));
  EXPECT_FALSE(w->getPallixPane());
  EXPECT_EQ(GetWindow(tabs->getPage(5)->getHandle(), GW_CHILD), nullptr) << "the Pallix page shows something";
  EXPECT_EQ(tabs->getSelected(), 0) << "opened on " << (tabs->getSelected() >= 0 ? text(tabs->getTitle(tabs->getSelected())) : "none");
  EXPECT_TRUE(tabs->getPage(0)->hasVisibleStyle());
  EXPECT_FALSE(tabs->getTabRects()[0].isEmpty()) << "no tab shown as selected";
  // Longer than a table's refresh period, then a round trip: all the window sent is there.
  settle(1500);
  ASSERT_TRUE(roundTrip());
  std::vector<Received> asked = toRouter(from, SWITCH);
  EXPECT_TRUE(asked.empty()) << asked.size() << " requests, the first:\n" << asked.front().body;
  EXPECT_EQ(errorLines(log.text()), std::vector<std::string>());
}

// The router's tables follow the device's flag as the server pushes it: off, the window asks
// for none and its "Pallix" page is grey; turned on, the page is enabled and every table
// asks for its rows and shows the router's; turned off again, the tables go and end their
// subscriptions, and nothing more is asked (not even the interfaces' refresh).
TEST_F(DeviceWindowTest, TheRouterTablesComeAndGoWithThePallixFlag) {
  StreamCapture log(cout);
  control("set 15 2000 pallix=no");
  ASSERT_TRUE(pump([&] { return isRouter(devices, CORE_ROUTER, false); }));
  size_t from = received().size();
  DeviceWindow* w = open({CORE_ROUTER});
  ASSERT_TRUE(w);
  Ptr<DeviceWindow> hold(w);
  TabbedPane* tabs = w->getForm()->getTabbedPane();
  EXPECT_FALSE(w->getPallixPane());
  EXPECT_FALSE(tabs->isTabEnabled(5));
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(toRouter(from, CORE_ROUTER).empty());

  from = received().size();
  control("set 15 2000 pallix=yes");
  ASSERT_TRUE(pump([&] { return w->getPallixPane() && tabs->isTabEnabled(5); }));
  ZibDeviceTabPane* router = w->getPallixPane();
  EXPECT_EQ(router->getDeviceId(), CORE_ROUTER);
  EXPECT_EQ(w->pageIndex("Pallix"), 5);
  EXPECT_EQ(w->pageIndex("Zelk"), 6);
  EXPECT_TRUE(pump([&] { return tablesNotAsked(from, CORE_ROUTER, std::string()).empty(); }))
      << ::testing::PrintToString(tablesNotAsked(from, CORE_ROUTER, std::string()));
  ASSERT_TRUE(choose(w, "Pallix"));
  ListPane* interfaces = dynamic_cast<ListPane*>(router->tabAt(0));
  ASSERT_TRUE(interfaces);
  EXPECT_TRUE(pump([&] {
    TableRows* rows = interfaces->getTable()->rows;
    rows->rebuildIfPending();
    return rows->shownCount() == 3;
  })) << "the router's three interfaces";
  IWindow* shown = interfaces->getTable()->getWindow();
  EXPECT_TRUE(shown && IsWindowVisible(shown->getHandle()));

  from = received().size();
  control("set 15 2000 pallix=no");
  ASSERT_TRUE(pump([&] { return !w->getPallixPane() && !tabs->isTabEnabled(5); }));
  EXPECT_NE(tabs->getSelected(), 5);
  EXPECT_EQ(GetWindow(tabs->getPage(5)->getHandle(), GW_CHILD), nullptr) << "the Pallix page shows something";
  FormLayout* page = queryAs<FormLayout>(tabs->getPage(5), IID_FORM_PANE);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->getRows().empty()) << "the page keeps the tables' row";
  ASSERT_TRUE(roundTrip());
  std::vector<std::string> subscribed = tablesNotAsked(from, CORE_ROUTER, cmd(nv::CMD_UNSUBSCRIBE));
  EXPECT_TRUE(subscribed.empty()) << "still subscribed: " << ::testing::PrintToString(subscribed);
  from = received().size();
  settle(2500);
  ASSERT_TRUE(roundTrip());
  std::vector<Received> asked = toRouter(from, CORE_ROUTER);
  EXPECT_TRUE(asked.empty()) << asked.size() << " requests, the first:\n" << asked.front().body;
  EXPECT_EQ(errorLines(log.text()), std::vector<std::string>());
}

}  // namespace
