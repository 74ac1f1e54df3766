// The device type and device group property windows over the test server's demo seed, with
// real input: the pages of a type (the "Tools" page only for one existing type, listing
// the type's tools), Ok without a change sending nothing and one change sending one field,
// a group's devices offered among the router devices only, and the opener's rows.
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/panes/tools_pane.h"
#include "client/windows/device_group_window.h"
#include "client/windows/device_type_window.h"
#include "client/windows/object_window_opener.h"
#include "client/widgets/check_list_view.h"
#include "gui/buttonbar.h"
#include "gui/checklist.h"
#include "gui/form.h"
#include "gui/tabbedpane.h"
#include "gui/table.h"
#include "gui/textviews.h"
#include "model/types/device.h"
#include "model/types/tool.h"
#include <algorithm>

using namespace panetest;

namespace {

// Ids from the demo seed. The tests rely on what the seed keeps under them: 1202 is "Server" with
// one tool, 1200 is "Router", and 1990 is the group "Core".
const uint32_t SERVER_TYPE = 1202;
const uint32_t ROUTER_TYPE = 1200;
const uint32_t CORE_GROUP = 1990;

// The window last made through one of the two recorders below. It is a plain pointer that owns
// nothing, so a test takes a Ptr on it before closing the window.
ObjectWindow* lastMade = nullptr;

// Passes its arguments on to the real factory and notes the result. The opener calls factories
// itself, so this is how a test gets hold of the window it made.
ObjectWindow* recordTypeWindow(IWindow* parent, Session* s, AMirror* m, ObjectArray* o) {
  return lastMade = newDeviceTypeWindow(parent, s, m, o);
}
ObjectWindow* recordGroupWindow(IWindow* parent, Session* s, AMirror* m, ObjectArray* o) {
  return lastMade = newDeviceGroupWindow(parent, s, m, o);
}

class DeviceTypeWindowTest : public PanePeerTest {
protected:
  Ptr<AMirror> types, groups, devices;

  void SetUp() override {
    PanePeerTest::SetUp();
    // A skip or a fatal failure in the base only returns from the base's SetUp, so it is checked
    // here before the session is used.
    if (IsSkipped() || HasFatalFailure()) return;
    types = session->mirrorOf<DeviceType>();
    groups = session->mirrorOf<DeviceGroup>();
    devices = session->mirrorOf<Device>();
    AMirror* tools = session->mirrorOf<Tool>();
    ASSERT_TRUE(types && groups && devices && tools);
    // The tools are waited for as well, because a test counts the rows of the "Tools" page.
    ASSERT_TRUE(pump([&] { return types->isSynced() && groups->isSynced() && devices->isSynced() && tools->isSynced(); }));
    session->setObjectOpener(new ObjectWindowOpener(session));
    registerStandardObjectWindows();
    // The standard registration is compared before the recorders replace it; after the two calls
    // below, the table would hold the recorders instead.
    EXPECT_EQ(objectWindowFactory(string("Device Type")), &newDeviceTypeWindow);
    EXPECT_EQ(objectWindowFactory(string("Device Group")), &newDeviceGroupWindow);
    setObjectWindowFactory("Device Type", &recordTypeWindow);
    setObjectWindowFactory("Device Group", &recordGroupWindow);
  }
  // Undoes SetUp in the order of use: the recorders go first, then the opener, then the mirror
  // references, all before the base ends the session. The session is tested because a skipped
  // SetUp may have left none.
  void TearDown() override {
    clearObjectWindowFactories();
    if (session) session->setObjectOpener(nullptr);
    types = groups = devices = nullptr;
    PanePeerTest::TearDown();
  }
  // Opens the objects through the session's opener, as the program does, and returns the window
  // made for them. The result is null when no factory ran, for example when the opener raised a
  // window already open for the first id.
  ObjectWindow* open(AMirror* mirror, const std::vector<uint32_t>& ids) {
    vector<uint32_t> list;
    for (uint32_t id : ids) list.push_back(id);
    lastMade = nullptr;
    session->objectOpener()->openByIds(mirror, list, top.get());
    settle(100);
    return lastMade;
  }
  // The same for an object just created by the mirror and not yet known to the server, opened
  // without a parent window.
  ObjectWindow* openNew(AMirror* mirror) {
    Ptr<BaseObject> fresh(mirror->create());
    lastMade = nullptr;
    session->objectOpener()->openObject(mirror, fresh, nullptr);
    settle(100);
    return lastMade;
  }
  // The page titles in tab order, or an empty list for a form without tabs.
  static std::vector<std::string> pages(ObjectWindow* w) {
    std::vector<std::string> out;
    TabbedPane* tabs = w->getForm()->getTabbedPane();
    for (int32_t i = 0; tabs && i < tabs->getTabCount(); ++i) out.push_back(text(tabs->getTitle(i)));
    return out;
  }
  // Searches by caption, since a form can hold several edit views; null when none is called
  // "Name".
  static EditView* nameView(ObjectWindow* w) {
    for (const Ptr<View>& v : w->getForm()->getViewGroup()->getViews())
      if (EditView* e = dynamic_cast<EditView*>(v.get()))
        if (text(e->getName()) == "Name") return e;
    return nullptr;
  }
  // Typed keys arrive through the message loop, so the method waits until the view counts as
  // changed; an Ok pressed earlier could find nothing to save.
  void typeName(ObjectWindow* w, const std::string& value) {
    EditView* view = nameView(w);
    ASSERT_TRUE(view);
    typeInto(view->getEdit()->getWindow(), value);
    ASSERT_TRUE(pump([&] { return view->isChanged(); }, 5000));
  }
  // Clicks the button until saving started (the buttons go grey) or the window is gone.
  void press(ObjectWindow* w, int32_t id) {
    // The closed state is tested first, so the buttons of a closed window are not looked up. The
    // Ok button is watched whichever button was pressed.
    pressItem(w->getButtons(), id, [w] {
      return w->isClosed() || !w->getButtons()->findItem(ObjectWindow::BUTTON_OK)->enabled;
    });
  }
  // Ok without a change sends nothing; the name typed anew sends only the name.
  void roundTrip(AMirror* mirror, uint32_t id, const std::string& newName) {
    // The new name must differ from the stored one, as "Routers" does from "Router", or the second
    // half would have no change to send.
    ObjectWindow* w = open(mirror, {id});
    ASSERT_TRUE(w);
    Ptr<ObjectWindow> hold(w);
    // The count of messages so far marks where this press begins; changesFrom looks only at what
    // came later.
    size_t index = received().size();
    press(w, ObjectWindow::BUTTON_OK);
    ASSERT_TRUE(pump([&] { return w->isClosed(); }, 10000));
    // The base's method, qualified because this one hides it. Once an exchange with the server is
    // complete, anything the window sent before it has arrived too, so an empty list means that
    // nothing was sent.
    ASSERT_TRUE(PanePeerTest::roundTrip());
    EXPECT_TRUE(changesFrom(index).empty()) << changesFrom(index).front().body;
    w = open(mirror, {id});
    ASSERT_TRUE(w);
    Ptr<ObjectWindow> again(w);
    typeName(w, newName);
    index = received().size();
    press(w, ObjectWindow::BUTTON_OK);
    ASSERT_TRUE(pump([&] { return w->isClosed(); }, 10000));
    std::vector<Received> sent = changesFrom(index);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, std::to_string(nv::CMD_SETOBJ));
    EXPECT_EQ(fieldNames(sent[0]), (std::vector<std::string>{"STD_ID", "STD_NAME"})) << sent[0].body;
    EXPECT_TRUE(sent[0].has("STD_ID", std::to_string(id))) << sent[0].body;
    // The mirror takes the new name from the server, which may come after the window has closed.
    EXPECT_TRUE(pump([&] { return text(mirror->find(id)->name) == newName; }));
  }
};

TEST_F(DeviceTypeWindowTest, OneTypeHasItsToolsPageAndRoundTripsItsFields) {
  ObjectWindow* w = open(types, {SERVER_TYPE});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "Server - Device Type");
  EXPECT_EQ(pages(w), (std::vector<std::string>{"General", "Required Services", "Allowed Services",
                                                "Ignored Services", "Tools"}));
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_COPY));
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_NOTES));
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_REMOVE));
  ToolsPane* tools = static_cast<DeviceTypeWindow*>(w)->getToolsPane();
  ASSERT_TRUE(tools);
  EXPECT_TRUE(tools->isEmbedded());
  TableRows* rows = tools->getTable()->rows;
  // Row changes are gathered and applied later; without this the count could be out of date.
  rows->rebuildIfPending();
  ASSERT_EQ(rows->shownCount(), 1u);
  EXPECT_EQ(text(rows->firstShown()->object->name), "Web page");
  w->close();
  roundTrip(types, ROUTER_TYPE, "Routers");
}

TEST_F(DeviceTypeWindowTest, ANewTypeAndSeveralTypesHaveNoToolsPage) {
  ObjectWindow* fresh = openNew(types);
  ASSERT_TRUE(fresh);
  Ptr<ObjectWindow> hold(fresh);
  EXPECT_EQ(text(fresh->getWindow()->getText()), "New Device Type");
  // The five pages of an existing type less "Tools".
  EXPECT_EQ(pages(fresh).size(), 4u);
  EXPECT_FALSE(static_cast<DeviceTypeWindow*>(fresh)->getToolsPane());
  ObjectWindow* two = open(types, {ROUTER_TYPE, SERVER_TYPE});
  ASSERT_TRUE(two);
  Ptr<ObjectWindow> hold2(two);
  EXPECT_EQ(text(two->getWindow()->getText()), "Router, Server - 2 Device Types");
  EXPECT_EQ(pages(two).size(), 4u);
  EXPECT_FALSE(static_cast<DeviceTypeWindow*>(two)->getToolsPane());
}

TEST_F(DeviceTypeWindowTest, AGroupRoundTripsAndOffersOnlyRouterDevices) {
  ObjectWindow* w = open(groups, {CORE_GROUP});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "Core - Device Group");
  EXPECT_FALSE(w->getForm()->getTabbedPane());
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_COPY));
  // The devices view: its choices are the router devices, following the server.
  CheckListView* list = nullptr;
  for (const Ptr<View>& v : w->getForm()->getViewGroup()->getViews())
    if (CheckListView* c = dynamic_cast<CheckListView*>(v.get())) list = c;
  ASSERT_TRUE(list);
  ASSERT_TRUE(list->getCheckList());
  TableRows* rows = list->getCheckList()->getTable()->rows;
  // Brings the rows up to date at every call, since the waits below call it repeatedly, and sorts
  // the ids so that the table's own order does not matter.
  auto ids = [&] {
    rows->rebuildIfPending();
    std::vector<uint32_t> out;
    for (TableRow* r = rows->firstShown(); r; r = rows->nextShown(r)) out.push_back(r->id());
    std::sort(out.begin(), out.end());
    return out;
  };
  // The demo's routers made plain devices: no choices; then two of them routers again.
  control("set 15 2000 pallix=no");
  control("set 15 2001 pallix=no");
  // Empty although 2002 was not touched, so 2002 was no choice before. The next step therefore
  // covers both a device that returns (2000) and one that is new to the list (2002).
  ASSERT_TRUE(pump([&] { return ids().empty(); })) << "no router devices";
  control("set 15 2000 pallix=yes");
  control("set 15 2002 pallix=yes");
  ASSERT_TRUE(pump([&] { return ids() == std::vector<uint32_t>{2000, 2002}; }));
  // Closed before the round trip, which opens the same group: with this window still open the
  // opener would raise it and open would return null.
  w->close();
  roundTrip(groups, CORE_GROUP, "Backbone");
}

}  // namespace
