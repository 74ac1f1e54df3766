// The operator's journey through the devices, in one run over the test server's demo seed
// with real input (keys and clicks through xdotool), each step checked in what the server
// received: a device added from the Devices pane through its window (only the fields set;
// Apply keeps the id the server gave), two devices edited at once ("a, b - 2 Devices", one
// transaction of one change per device), a removal with the configuration's question,
// Undo bringing it back, a copy through the X clipboard (read back with xclip) pasted into
// a second server's devices, a change pushed by the server refreshing the open window and
// the list, the server's removal closing the window, and a second open raising the same
// window.
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/windows/window_peer_fixture.h"
#include "client/panes/devices_pane.h"
#include "client/panes/pane_openers.h"
#include "client/panes/type_panel.h"
#include "client/windows/device_window.h"
#include "client/windows/object_window_opener.h"
#include "gui/buttonbar.h"
#include "gui/edit.h"
#include "gui/form.h"
#include "gui/optionalviews.h"
#include "gui/segmentbar.h"
#include "gui/table.h"
#include "gui/textviews.h"
#include "model/types/device.h"
#include "tests/host_tools.h"
#include <algorithm>

namespace devices_journey_test {

using namespace panetest;

namespace {

const uint32_t DEVICE_LIST = 15;
const uint32_t CORE_ROUTER = 2000;
const uint32_t EDGE_ROUTER = 2001;
const std::string SETOBJ = std::to_string(nv::CMD_SETOBJ);
const std::string ADDOBJ = std::to_string(nv::CMD_ADDOBJ);
const std::string REMOVEOBJ = std::to_string(nv::CMD_REMOVEOBJ);

class DevicesJourneyTest : public OnePaneTest<DevicesPane>, public windowtest::RecordedWindows {
protected:
  Ptr<AMirror> devices;

  void SetUp() override {
    OnePaneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ZELK_REQUIRE_TOOLS("xclip");
    devices = session->mirrorOf<Device>();
    ASSERT_TRUE(devices);
    ASSERT_TRUE(pump([&] { return devices->isSynced(); }));
    session->setObjectOpener(new ObjectWindowOpener(session));
    registerStandardObjectWindows();
    record<newDeviceWindow>("Device");
    PaneOpeners::openObjects = &openObjectsThroughSession;
    openPane(new DevicesPane(session, top.get(), nullptr, false));
  }
  void TearDown() override {
    PaneOpeners::openObjects = nullptr;
    clearObjectWindowFactories();
    if (session) session->setObjectOpener(nullptr);
    devices = nullptr;
    OnePaneTest::TearDown();
  }

  Table* table() { return pane->getTable(); }
  // Selects the device's row with a click on it (the table takes the focus).
  void clickRow(uint32_t id) {
    table()->showItem(id);
    settle(100);
    TableRow* row = table()->rows->rowOf(id);
    ASSERT_TRUE(row) << "no row for " << id;
    Rect r = table()->rowRect(row);
    bringToFront(table()->getWindow());
    ASSERT_TRUE(clickUntil(table()->getWindow(), Point(r.left + 40, r.top + r.height() / 2), [&] {
      vector<uint32_t> selected;
      table()->getSelection(selected);
      return selected.size() == 1 && selected[0] == id;
    })) << "the click did not select " << id;
  }
  void key(const char* name) { run(std::string("xdotool key ") + name); }
  template <class V>
  static V* view(ObjectWindow* w, const char* name) {
    for (const Ptr<View>& v : w->getForm()->getViewGroup()->getViews()) {
      V* typed = dynamic_cast<V*>(v.get());
      if (typed && text(typed->getName()) == name) return typed;
    }
    return nullptr;
  }
  void press(ObjectWindow* w, int32_t id) { pressItem(w->getButtons(), id); }
  DeviceWindow* waitForWindow() {
    pump([&] { return recordedWindow() != nullptr; }, 10000);
    settle(200);
    return dynamic_cast<DeviceWindow*>(recordedWindow());
  }
  static std::string field(const Received& r, const char* name) {
    for (const auto& f : r.fields)
      if (f.first == name) return f.second;
    return std::string();
  }
};

TEST_F(DevicesJourneyTest, AddEditRemoveUndoCopyPastePushAndRemove) {
  // Add: Insert on the devices opens the window of a new device; Apply sends what was set
  // and keeps the id the server gave; Ok then sends nothing more.
  clickRow(CORE_ROUTER);
  recordedWindow() = nullptr;
  key("Insert");
  DeviceWindow* added = waitForWindow();
  ASSERT_TRUE(added) << "Insert opened no device window";
  EditView* name = view<EditView>(added, "Name");
  ASSERT_TRUE(name);
  typeInto(name->getEdit()->getWindow(), "journey-1");
  // An address is required: a row added with the list's add segment and typed into.
  MultiView* addresses = nullptr;
  for (const Ptr<View>& v : added->getForm()->getViewGroup()->getViews())
    if (!addresses) addresses = dynamic_cast<MultiView*>(v.get());
  ASSERT_TRUE(addresses);
  IWindow* addRow = addresses->getEmptyBar()->getWindow();
  ASSERT_TRUE(addRow);
  bringToFront(added->getWindow());
  Rect bar = addRow->getClientRect();
  ASSERT_TRUE(clickUntil(addRow, Point(bar.width() / 2, bar.height() * 3 / 4), [&] { return addresses->rowCount() == 1; }));
  EditBox* address = static_cast<EditBox*>(addresses->getRow(0).view->queryInterface(IID_TEXT_EDIT));
  ASSERT_TRUE(address && address->getWindow());
  typeInto(address->getWindow(), "10.9.8.7");
  ASSERT_TRUE(pump([&] { return added->getButtons()->findItem(ObjectWindow::BUTTON_APPLY)->enabled; }, 5000));
  size_t index = received().size();
  press(added, ObjectWindow::BUTTON_APPLY);
  ASSERT_TRUE(pump([&] { return !receivedFrom(index, {ADDOBJ}).empty(); }));
  Received add = receivedFrom(index, {ADDOBJ})[0];
  EXPECT_EQ(add.to, "103, 15");
  EXPECT_EQ(field(add, "STD_NAME"), "\"journey-1\"") << add.body;
  // The name and the address: nothing else differs from a new device's values.
  EXPECT_EQ(fieldNames(add), (std::vector<std::string>{"0x88101f40", "STD_ID", "STD_NAME"})) << add.body;
  int32_t newId = -1;
  ASSERT_TRUE(pump([&] {
    for (BaseObject* o = devices->next(nullptr); o; o = devices->next(o))
      if (text(o->name) == "journey-1") newId = o->getId();
    return newId != -1 && added->getObjects()->objects.size() == 1 &&
           (int32_t)added->getObjects()->objects.front()->getId() == newId;
  })) << "the window did not keep the new id";
  index = received().size();
  press(added, ObjectWindow::BUTTON_OK);
  ASSERT_TRUE(pump([&] { return added->isClosed(); }));
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(changesFrom(index).empty());

  // Two devices at once: a click and Shift+Down select them; the row menu's "Settings" (what
  // openSelected does) opens one window titled with both names.
  clickRow(CORE_ROUTER);
  key("shift+Down");
  ASSERT_TRUE(pump([&] {
    vector<uint32_t> s;
    table()->getSelection(s);
    return s.size() == 2;
  }));
  vector<uint32_t> two;
  table()->getSelection(two);
  recordedWindow() = nullptr;
  pane->openSelected();
  DeviceWindow* both = waitForWindow();
  ASSERT_TRUE(both) << "Settings opened no window";
  std::string title = text(both->getWindow()->getText());
  EXPECT_NE(title.find(" - 2 Devices"), std::string::npos) << title;
  EXPECT_NE(title.find(", "), std::string::npos) << title;
  EditView* custom = view<EditView>(both, "Custom Field 1");
  ASSERT_TRUE(custom);
  typeInto(custom->getEdit()->getWindow(), "rack 7");
  index = received().size();
  press(both, ObjectWindow::BUTTON_OK);
  ASSERT_TRUE(pump([&] { return both->isClosed(); }));
  // One transaction: its begin, the container of one CMD_SETOBJ per device, its finish.
  ASSERT_TRUE(pump([&] { return receivedFrom(index, {"16"}).size() == 1; }));
  std::vector<Received> sent = receivedFrom(index, {SETOBJ, ADDOBJ, "14", "15", "16"});
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].cmd + " " + sent[1].cmd + " " + sent[2].cmd, "15 14 16");
  for (uint32_t id : two) EXPECT_NE(sent[1].body.find(std::to_string(id)), std::string::npos) << sent[1].body;
  EXPECT_EQ(sent[1].body.find("STD_NAME"), std::string::npos) << "more than the changed field: " << sent[1].body;
  EXPECT_TRUE(pump([&] {
    return text(static_cast<Device*>(devices->find(two[0]))->customField1) == "rack 7" &&
           text(static_cast<Device*>(devices->find(two[1]))->customField1) == "rack 7";
  }));

  // Copy: C puts the device's XML on the X clipboard.
  clickRow(EDGE_ROUTER);
  ui->clipboardSets = 0;
  key("c");
  ASSERT_TRUE(pump([&] { return ui->clipboardSets > 0; })) << "nothing reached the clipboard";
  std::string xml;
  ASSERT_TRUE(pump([&] {
    xml = run("xclip -o -selection clipboard 2>/dev/null");
    return xml.find("edge-router") != std::string::npos;
  })) << "X clipboard: " << xml << "\nthe copy's text: " << ui->clipboard;
  EXPECT_NE(xml.find("<sys-name>edge-router</sys-name>"), std::string::npos) << xml;

  // Paste: V in another server's devices adds the copied device there, in one paste
  // transaction (its begin, a container with the add, the finish with the paste flag).
  {
    nettest::PeerProcess other;
    std::string otherTranscript = unixPath("DevicesJourneyOther.transcript");
    ::remove(otherTranscript.c_str());
    ASSERT_TRUE(other.start({"--control-port", "0", "--seed-file", std::string(ZELK_SOURCE_DIR) + "/tests/peer/seeds/minimal.seed",
                             "--transcript", otherTranscript}))
        << other.error();
    Ptr<PaneSession> second(new PaneSession);
    second->connect(Ptr<ServerLogin>(new ServerLogin("127.0.0.1", other.port(), "admin", "")), Session::StatusCallback());
    ASSERT_TRUE(pump([&] { return second->getStatus() == 2; })) << text(second->getStatusText());
    second->useConfirmer(new Confirmer(second, ui));
    installSessionUi(second);
    AMirror* otherDevices = second->mirrorOf<Device>();
    ASSERT_TRUE(otherDevices);
    ASSERT_TRUE(pump([&] { return otherDevices->isSynced(); }));
    Size size(480, 320);
    Ptr<TopWindow> otherTop(newTopWindow(nullptr, string("other server"), nullptr, 0, 0, true, &size));
    ASSERT_TRUE(otherTop && otherTop->getWindow());
    Rect at(720, 40, 720 + size.width, 40 + size.height);
    otherTop->getWindow()->setRect(nullptr, &at, 0);
    otherTop->getWindow()->show(true);
    Ptr<DevicesPane> otherPane(new DevicesPane(second, otherTop.get(), nullptr, false));
    otherTop->setCenter(otherPane);
    otherTop->getWindow()->layout();
    settle(200);
    Table* otherTable = otherPane->getTable();
    bringToFront(otherTable->getWindow());
    Rect area = otherTable->getWindow()->getClientRect();
    ASSERT_TRUE(clickUntil(otherTable->getWindow(), Point(area.width() / 2, area.height() / 2),
                           [&] { return otherTable->getWindow()->hasFocus(); }));
    ASSERT_TRUE(pump([&] { return otherPane->canPaste(); })) << "the export on the clipboard is not one of devices";
    key("v");
    BaseObject* pasted = nullptr;
    ASSERT_TRUE(pump([&] {
      for (BaseObject* o = otherDevices->next(nullptr); o && !pasted; o = otherDevices->next(o))
        if (text(o->name) == "edge-router") pasted = o;
      return pasted != nullptr;
    })) << "the paste added nothing";
    ASSERT_TRUE(pump([&] { return otherTable->rows->rowOf(pasted->getId()) != nullptr; }));
    std::vector<Received> there = receivedMessages(otherTranscript), steps;
    for (const Received& r : there)
      if (r.to == "103, 1" && (r.cmd == "14" || r.cmd == "15" || r.cmd == "16")) steps.push_back(r);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].cmd + " " + steps[1].cmd + " " + steps[2].cmd, "15 14 16");
    EXPECT_NE(steps[1].body.find("edge-router"), std::string::npos) << steps[1].body;
    EXPECT_TRUE(steps[2].has("0x001003f2", "true")) << "a finish without the paste flag:\n" << steps[2].body;
    // Nothing of the first server changed.
    EXPECT_NE(devices->find(EDGE_ROUTER), nullptr);
    otherTop->getWindow()->destroy();
    otherPane = nullptr;
    otherTop = nullptr;
    if (WindowManager* m = second->windowManager()) m->closeAll();
    second->useConfirmer(nullptr);
    second->disconnect();
    second = nullptr;
    settle(100);
    other.stop();
  }


  // Remove: Delete asks as the configuration wants; yes removes it on the server.
  clickRow(newId);
  index = received().size();
  key("Delete");
  ASSERT_TRUE(pump([&] { return ui->pending != nullptr; })) << "no question";
  ASSERT_FALSE(ui->questions.empty());
  EXPECT_EQ(ui->questions.back(), "Confirm Device Remove|Are you sure you want to remove this Device");
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(receivedFrom(index, {REMOVEOBJ}).empty()) << "removed before the answer";
  ui->reply(true);
  ASSERT_TRUE(pump([&] { return devices->find(newId) == nullptr; }));
  EXPECT_FALSE(receivedFrom(index, {REMOVEOBJ}).empty());

  // Undo in Contents brings it back: its button names the removal once the server's
  // history holds it, and a click sends the undo.
  {
    Size size(300, 400);
    Ptr<TopWindow> contentsTop(newTopWindow(nullptr, string("contents"), nullptr, 0, 0, true, &size));
    ASSERT_TRUE(contentsTop && contentsTop->getWindow());
    Rect at(720, 40, 720 + size.width, 40 + size.height);
    contentsTop->getWindow()->setRect(nullptr, &at, 0);
    contentsTop->getWindow()->show(true);
    Ptr<TypePanel> contents(new TypePanel(session, contentsTop->getWindow()));
    contentsTop->setCenter(contents);
    contentsTop->getWindow()->layout();
    ButtonBar* bar = contents->getToolbar();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(pump([&] {
      ButtonBarItem* undo = bar->findItem(TypePanel::ITEM_UNDO);
      return undo && undo->enabled && text(undo->toolTip).find("remove") != std::string::npos;
    })) << text(bar->findItem(TypePanel::ITEM_UNDO)->toolTip);
    index = received().size();
    pressItem(bar, TypePanel::ITEM_UNDO, [&] { return devices->find(newId) != nullptr; });
    ASSERT_NE(devices->find(newId), nullptr) << "undo did not bring the device back";
    bool undoSent = false;
    for (const Received& r : receivedFrom(index, {"10"})) undoSent = undoSent || r.to == "103, 1";
    EXPECT_TRUE(undoSent);
    contentsTop->getWindow()->destroy();
    contents = nullptr;
    contentsTop = nullptr;
  }

  // A change pushed by the server refreshes an open window and the list.
  recordedWindow() = nullptr;
  session->objectOpener()->openByIds(devices, vector<uint32_t>{EDGE_ROUTER}, top.get());
  DeviceWindow* edge = waitForWindow();
  ASSERT_TRUE(edge);
  TableRows* rows = table()->rows;
  ASSERT_TRUE(rows->firstShown());
  ASSERT_NE(rows->firstShown()->object->getId(), (uint32_t)EDGE_ROUTER);
  control("set 15 " + std::to_string(EDGE_ROUTER) + " customField1=pushed name=aaa-edge addresses=10.0.0.9");
  EditView* edgeCustom = view<EditView>(edge, "Custom Field 1");
  EditView* edgeName = view<EditView>(edge, "Name");
  ASSERT_TRUE(edgeCustom && edgeName);
  ASSERT_TRUE(pump([&] {
    return text(edgeCustom->getEdit()->getWindow()->getText()) == "pushed" &&
           text(edgeName->getEdit()->getWindow()->getText()) == "aaa-edge";
  }));
  // The list sorts by address: the device comes first with its new one.
  ASSERT_TRUE(pump([&] {
    rows->rebuildIfPending();
    return rows->firstShown() && rows->firstShown()->object->getId() == EDGE_ROUTER;
  }));

  // A second open raises the same window (the frame stands in front of it first).
  ASSERT_TRUE(bringToFront(top->getWindow()));
  recordedWindow() = nullptr;
  session->objectOpener()->openByIds(devices, vector<uint32_t>{EDGE_ROUTER}, top.get());
  HWND edgeFrame = edge->getWindow()->getHandle();
  EXPECT_TRUE(pump([&] { return GetForegroundWindow() == edgeFrame; }, 5000)) << "the open window was not raised";
  EXPECT_EQ(recordedWindow(), nullptr) << "a second window was made";
  EXPECT_FALSE(edge->isClosed());

  // The server's removal closes it.
  control("remove 15 " + std::to_string(EDGE_ROUTER));
  ASSERT_TRUE(pump([&] { return edge->isClosed(); }));
}

}  // namespace

}  // namespace devices_journey_test
