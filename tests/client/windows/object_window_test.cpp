// The property window base over the test server's demo seed, with a small device window
// (name, user, a custom field and the probe check box): what the server receives for Ok
// without a change, one change, a new device (only the fields set; Apply keeps the reply's
// id and a second Apply changes the created device), two devices at once (only the changed
// fields, one transaction, the mixed field the operator set to the default included),
// removal with the configuration's question, the server's changes refreshing the window
// without losing the operator's edits, the server's removal closing it, and the title.
#include "tests/client/windows/window_peer_fixture.h"
#include "client/session/confirmer.h"
#include "client/windows/object_window.h"
#include "client/windows/object_window_opener.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/textviews.h"
#include "gui/view_factories.h"
#include "model/types/device.h"
#include <algorithm>

namespace object_window_test {

using namespace panetest;
using namespace windowtest;

namespace {

const uint32_t DEVICE_LIST = 15;
const uint32_t CORE_ROUTER = 2000;
const uint32_t EDGE_ROUTER = 2001;
const uint32_t BRANCH_ROUTER = 2002;

// A device window with a few views.
class TestDeviceWindow : public ObjectWindow {
public:
  TestDeviceWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
      : ObjectWindow(parent, session, mirror, objects, false, true, true, true) {
    Device* d = static_cast<Device*>(getWorkingCopy());
    name = newTextView("Name", &d->name, 1, 64);
    user = newTextView("User", &d->user, 0, 64);
    custom = newTextView("Custom Field 1", &d->customField1, 0, 64);
    getForm()->addView(name);
    getForm()->addView(user);
    getForm()->addView(custom);
    getForm()->addView(newCheckView("Probe Enabled", &d->probeEnabled));
    getForm()->load();
  }
  void onObjectChanged(BaseObject*) override { ++changes; }
  Ptr<EditView> name, user, custom;
  uint32_t changes = 0;
};

TestDeviceWindow* lastMade = nullptr;

ObjectWindow* newTestDeviceWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  lastMade = new TestDeviceWindow(parent, session, mirror, objects);
  return lastMade;
}

class ObjectWindowTest : public WindowPeerTest {
protected:
  void SetUp() override {
    WindowPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    devices = session->mirrorOf<Device>();
    ASSERT_TRUE(devices);
    ASSERT_TRUE(pump([&] { return devices->isSynced(); }));
    setObjectWindowFactory("Device", &newTestDeviceWindow);
  }
  void TearDown() override {
    devices = nullptr;
    WindowPeerTest::TearDown();
  }
  WindowManager* windows() { return session->windowManager(); }

  // The window of the devices through the session's opener (copies of the mirror's).
  TestDeviceWindow* open(const std::vector<uint32_t>& ids) {
    vector<uint32_t> list;
    for (uint32_t id : ids) list.push_back(id);
    lastMade = nullptr;
    session->objectOpener()->openByIds(devices, list, top.get());
    if (!lastMade) return nullptr;
    settle(100);
    return lastMade;
  }
  std::string serverField(uint32_t id, const char* field) {
    return WindowPeerTest::serverField(DEVICE_LIST, id, field);
  }

  Ptr<AMirror> devices;
};

TEST_F(ObjectWindowTest, OkWithoutAChangeSendsNothingAndOneChangeSendsOneField) {
  TestDeviceWindow* w = open({CORE_ROUTER});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "core-router - Device");
  EXPECT_TRUE(IsWindowVisible(w->getWindow()->getHandle()));
  size_t from = received().size();
  press(w, ObjectWindow::BUTTON_OK);
  ASSERT_TRUE(closedAfter(w));
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(changesFrom(from).empty()) << changesFrom(from).front().body;

  w = open({CORE_ROUTER});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold2(w);
  type(w->user, "operator");
  from = received().size();
  press(w, ObjectWindow::BUTTON_OK);
  ASSERT_TRUE(closedAfter(w));
  ASSERT_TRUE(roundTrip());  // what the Ok sent has reached the server
  std::vector<Received> sent = changesFrom(from);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, cmd(nv::CMD_SETOBJ));
  EXPECT_EQ(sent[0].to, "103, 15");
  EXPECT_TRUE(sent[0].has("STD_ID", "2000")) << sent[0].body;
  EXPECT_EQ(fieldNames(sent[0]), (std::vector<std::string>{"0x20101f46", "STD_ID"})) << sent[0].body;
  EXPECT_TRUE(pump([&] { return text(static_cast<Device*>(devices->find(CORE_ROUTER))->user) == "operator"; }));
  EXPECT_EQ(serverField(CORE_ROUTER, "user"), "operator");
}

TEST_F(ObjectWindowTest, ANewDeviceSendsOnlyWhatWasSetAndApplyKeepsTheNewId) {
  Ptr<BaseObject> fresh(devices->create());
  lastMade = nullptr;
  session->objectOpener()->openObject(devices, fresh, nullptr);
  TestDeviceWindow* w = lastMade;
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  settle(100);
  EXPECT_EQ(text(w->getWindow()->getText()), "New Device");
  EXPECT_EQ(w->getButtons()->findItem(ObjectWindow::BUTTON_NOTES) != nullptr, true);
  type(w->name, "lab-switch");
  type(w->custom, "rack 4");
  uint32_t count = devices->size();
  size_t from = received().size();
  press(w, ObjectWindow::BUTTON_APPLY);
  ASSERT_TRUE(pump([&] { return devices->size() == count + 1; }));
  ASSERT_TRUE(pump([&] { return w->getButtons()->findItem(ObjectWindow::BUTTON_OK)->enabled; }));
  std::vector<Received> sent = changesFrom(from);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, cmd(nv::CMD_ADDOBJ));
  // The id placeholder, the name and the custom field: nothing left at its default.
  EXPECT_EQ(fieldNames(sent[0]), (std::vector<std::string>{"0x20101f58", "STD_ID", "STD_NAME"})) << sent[0].body;
  uint32_t newId = w->getObjects()->objects.front()->getId();
  ASSERT_NE(newId, 0xFFFFFFFFu);
  ASSERT_TRUE(devices->find(newId));
  EXPECT_EQ(text(devices->find(newId)->name), "lab-switch");
  // The title stays that of a new object until the window reloads it.
  EXPECT_EQ(text(w->getWindow()->getText()), "New Device");

  type(w->user, "lab");
  from = received().size();
  press(w, ObjectWindow::BUTTON_APPLY);
  ASSERT_TRUE(pump([&] { return changesFrom(from).size() == 1; }));
  sent = changesFrom(from);
  EXPECT_EQ(sent[0].cmd, cmd(nv::CMD_SETOBJ));
  EXPECT_TRUE(sent[0].has("STD_ID", std::to_string(newId))) << sent[0].body;
  EXPECT_EQ(fieldNames(sent[0]), (std::vector<std::string>{"0x20101f46", "STD_ID"})) << sent[0].body;
  EXPECT_EQ(devices->size(), count + 1) << "no second device";
  EXPECT_TRUE(pump([&] { return serverField(newId, "user") == "lab"; }));
}

TEST_F(ObjectWindowTest, TwoDevicesSendOnlyTheChangedFieldsInOneTransaction) {
  // The two differ in name and custom field; the user they share.
  control("set 15 2001 customField1=west");
  ASSERT_TRUE(pump([&] { return text(static_cast<Device*>(devices->find(EDGE_ROUTER))->customField1) == "west"; }));
  TestDeviceWindow* w = open({CORE_ROUTER, EDGE_ROUTER});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "core-router, edge-router - 2 Devices");
  EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_NOTES));
  EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_COPY));
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_REMOVE));
  // A mixed field shows the type's default (an empty name).
  EXPECT_EQ(text(w->name->getEdit()->getWindow()->getText()), "");
  EXPECT_EQ(text(w->custom->getEdit()->getWindow()->getText()), "");

  // The user changes; the custom field is set to what the form showed (empty), which both
  // must then have; the name is left alone.
  type(w->user, "noc");
  type(w->custom, "x");
  type(w->custom, "");
  size_t from = received().size();
  press(w, ObjectWindow::BUTTON_OK);
  ASSERT_TRUE(closedAfter(w));
  ASSERT_TRUE(roundTrip());  // what the Ok sent has reached the server
  std::vector<Received> sent = changesFrom(from);
  // begin, one container, finish
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].cmd, "15");
  EXPECT_EQ(sent[1].cmd, "14");
  EXPECT_EQ(sent[2].cmd, "16");
  const std::string& body = sent[1].body;
  EXPECT_EQ(body.find("STD_NAME"), std::string::npos) << "the untouched mixed name went along:\n" << body;
  EXPECT_NE(body.find("2000"), std::string::npos) << body;
  EXPECT_NE(body.find("2001"), std::string::npos) << body;
  EXPECT_TRUE(pump([&] { return serverField(EDGE_ROUTER, "customField1").empty() && serverField(CORE_ROUTER, "user") == "noc"; }));
  EXPECT_EQ(serverField(EDGE_ROUTER, "user"), "noc");
  EXPECT_EQ(serverField(EDGE_ROUTER, "name"), "edge-router");
  EXPECT_EQ(serverField(CORE_ROUTER, "name"), "core-router");
}

TEST_F(ObjectWindowTest, RemoveAsksAsTheConfigurationWantsAndClosesTheWindow) {
  TestDeviceWindow* w = open({BRANCH_ROUTER});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  press(w, ObjectWindow::BUTTON_REMOVE);
  ASSERT_TRUE(pump([&] { return ui->questions.size() == 1; }, 5000));
  EXPECT_EQ(ui->questions[0], "Confirm Device Remove|Are you sure you want to remove this Device");
  size_t from = received().size();
  ui->reply(false);
  ASSERT_TRUE(roundTrip());
  EXPECT_FALSE(w->isClosed());
  EXPECT_TRUE(changesFrom(from).empty());
  press(w, ObjectWindow::BUTTON_REMOVE);
  ASSERT_TRUE(pump([&] { return ui->questions.size() == 2; }, 5000));
  ui->reply(true);
  ASSERT_TRUE(closedAfter(w));
  ASSERT_TRUE(pump([&] { return !devices->find(BRANCH_ROUTER); }));
  std::vector<Received> sent = changesFrom(from);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, cmd(nv::CMD_REMOVEOBJ));
  EXPECT_TRUE(sent[0].has("STD_ID", "2002"));
  EXPECT_EQ(windows()->size(), 0u);
}

TEST_F(ObjectWindowTest, AServerChangeRefreshesTheWindowAndKeepsTheOperatorsEdits) {
  TestDeviceWindow* w = open({CORE_ROUTER});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  type(w->user, "mine");
  // The server changes the field being edited and two others.
  control("set 15 2000 user=theirs customField1=rack-9 name=core-1");
  ASSERT_TRUE(pump([&] { return w->changes == 1; }));
  settle(100);
  EXPECT_EQ(text(w->custom->getEdit()->getWindow()->getText()), "rack-9");
  EXPECT_EQ(text(w->name->getEdit()->getWindow()->getText()), "core-1");
  EXPECT_EQ(text(w->user->getEdit()->getWindow()->getText()), "mine") << "the operator's edit was overwritten";
  EXPECT_TRUE(w->user->isChanged()) << "the kept edit is still marked";
  EXPECT_EQ(w->user->getCaption()->stateColour(), LABEL_CHANGED_COLOUR);
  EXPECT_EQ(text(w->getStatusText()), "changed on the server; your unsaved changes are kept");
  EXPECT_EQ(text(w->getWindow()->getText()), "core-1 - Device");

  size_t from = received().size();
  press(w, ObjectWindow::BUTTON_OK);
  ASSERT_TRUE(closedAfter(w));
  ASSERT_TRUE(roundTrip());  // what the Ok sent has reached the server
  std::vector<Received> sent = changesFrom(from);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(fieldNames(sent[0]), (std::vector<std::string>{"0x20101f46", "STD_ID"})) << sent[0].body;
  EXPECT_TRUE(sent[0].has("0x20101f46", "\"mine\"")) << sent[0].body;
  EXPECT_TRUE(pump([&] { return serverField(CORE_ROUTER, "user") == "mine"; }));
  EXPECT_EQ(serverField(CORE_ROUTER, "customField1"), "rack-9");
}

TEST_F(ObjectWindowTest, TheServersRemovalClosesOrShrinksTheWindow) {
  TestDeviceWindow* w = open({CORE_ROUTER});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> one(w);
  HWND handle = w->getWindow()->getHandle();
  control("remove 15 2000");
  ASSERT_TRUE(pump([&] { return w->isClosed(); }));
  EXPECT_FALSE(IsWindow(handle));

  TestDeviceWindow* three = open({EDGE_ROUTER, BRANCH_ROUTER, 2003});
  ASSERT_TRUE(three);
  Ptr<ObjectWindow> hold(three);
  EXPECT_EQ(text(three->getWindow()->getText()), "edge-router, branch-router, switch-floor1 - 3 Devices");
  control("remove 15 2002");
  ASSERT_TRUE(pump([&] { return three->getObjects()->objects.size() == 2; }));
  EXPECT_FALSE(three->isClosed());
  EXPECT_EQ(text(three->getWindow()->getText()), "edge-router, switch-floor1 - 2 Devices");
}

TEST_F(ObjectWindowTest, ReopeningRaisesTheSameWindow) {
  TestDeviceWindow* w = open({CORE_ROUTER, EDGE_ROUTER});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  HWND frame = top->getWindow()->getHandle();
  SetForegroundWindow(frame);
  ASSERT_TRUE(pump([&] { return GetForegroundWindow() == frame; }, 5000)) << "the frame stands in front first";
  lastMade = nullptr;
  session->objectOpener()->openById(devices, CORE_ROUTER, nullptr);
  EXPECT_EQ(lastMade, nullptr) << "a second window";
  EXPECT_EQ(windows()->size(), 1u);
  EXPECT_TRUE(pump([&] { return GetForegroundWindow() == w->getWindow()->getHandle(); }, 5000));
}

TEST_F(ObjectWindowTest, AnInvalidViewKeepsOkAndApplyOffAndSendsNothing) {
  TestDeviceWindow* w = open({CORE_ROUTER});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  type(w->name, "");
  ASSERT_TRUE(pump([&] { return !w->getStatusText().empty(); }, 5000));
  EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_OK)->enabled);
  EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_APPLY)->enabled);
  size_t from = received().size();
  w->ok();
  ASSERT_TRUE(roundTrip());
  EXPECT_FALSE(w->isClosed());
  EXPECT_TRUE(changesFrom(from).empty());
  EXPECT_EQ(w->getForm()->getLastMessageBox(), nullptr) << "no message box";
  type(w->name, "core");
  ASSERT_TRUE(pump([&] { return w->getStatusText().empty(); }, 5000));
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_OK)->enabled);
}

}  // namespace

namespace {

TEST_F(ObjectWindowTest, CopyOpensANewWindowWithTheValuesAndNotesOpensTheObjectsNotes) {
  TestDeviceWindow* w = open({CORE_ROUTER});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  type(w->custom, "copied");
  lastMade = nullptr;
  press(w, ObjectWindow::BUTTON_COPY);
  ASSERT_TRUE(pump([&] { return lastMade != nullptr; }, 5000));
  TestDeviceWindow* copy = lastMade;
  Ptr<ObjectWindow> holdCopy(copy);
  EXPECT_EQ(text(copy->getWindow()->getText()), "New Device");
  EXPECT_EQ(copy->getObjects()->objects.front()->getId(), 0xFFFFFFFFu);
  EXPECT_EQ(text(copy->name->getEdit()->getWindow()->getText()), "core-router");
  EXPECT_EQ(text(copy->custom->getEdit()->getWindow()->getText()), "copied");
  EXPECT_EQ(windows()->size(), 2u);
  // The copy's window stands over the first one: it goes before the next click.
  copy->close();
  ASSERT_TRUE(pump([&] { return windows()->size() == 1; }, 5000));

  press(w, ObjectWindow::BUTTON_NOTES);
  ASSERT_TRUE(pump([&] { return windows()->activate(string("notes"), CORE_ROUTER, false); }, 5000));
  EXPECT_EQ(windows()->size(), 2u);
  HWND notes = nullptr;
  for (uint32_t i = 0; i < windows()->size(); ++i)
    if (windows()->windowAt(i)->getHandle() != w->getWindow()->getHandle()) notes = windows()->windowAt(i)->getHandle();
  ASSERT_TRUE(notes);
  // The notes window, owned by the device window, stays above it: moved off the device
  // window (as an operator would) so that its button row can be clicked.
  RECT device, note;
  GetWindowRect(w->getWindow()->getHandle(), &device);
  GetWindowRect(notes, &note);
  const int width = note.right - note.left;
  const int x = device.left >= width + 10 ? 0 : GetSystemMetrics(SM_CXSCREEN) - width;
  SetWindowPos(notes, nullptr, x, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT moved, overlap;
  ASSERT_TRUE(pump([&] { return GetWindowRect(notes, &moved) && moved.left == x; }, 5000));
  ASSERT_FALSE(IntersectRect(&overlap, &moved, &device)) << "no room beside the device window";
  // The second press (press() brings the device window to the front first, and waits for it)
  // raises the open notes window instead of opening another.
  press(w, ObjectWindow::BUTTON_NOTES);
  ASSERT_TRUE(pump([&] { return GetForegroundWindow() == notes; }, 5000)) << "the second press did not raise the notes";
  EXPECT_EQ(windows()->size(), 2u) << "the open notes window is raised, not another made";
  // Nothing was sent by any of it.
  ASSERT_TRUE(roundTrip());
  for (const Received& r : received()) EXPECT_NE(r.cmd, cmd(nv::CMD_ADDOBJ));
}

}  // namespace

}  // namespace object_window_test
