// The tool's property window over the test server's demo seed, with real input: a built-in
// tool shows only its kind; a new tool is an "execute" tool with a name, a command and the
// device it is offered for, and adding it sends the kind with what was typed; a tool tied
// to a device or type already has no "Device" row; the opener's "Tool" row.
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/windows/object_window_opener.h"
#include "client/windows/tool_property_window.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/textviews.h"
#include "model/types/device.h"
#include "model/types/tool.h"
#include <algorithm>

using namespace panetest;

namespace {

ObjectWindow* lastMade = nullptr;
ObjectWindow* recordToolWindow(IWindow* parent, Session* s, AMirror* m, ObjectArray* o) {
  return lastMade = newToolPropertyWindow(parent, s, m, o);
}

class ToolPropertyWindowTest : public PanePeerTest {
protected:
  Ptr<AMirror> tools;
  void SetUp() override {
    PanePeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    tools = session->mirrorOf<Tool>();
    AMirror* devices = session->mirrorOf<Device>();
    AMirror* types = session->mirrorOf<DeviceType>();
    ASSERT_TRUE(tools && devices && types);
    ASSERT_TRUE(pump([&] { return tools->isSynced() && devices->isSynced() && types->isSynced(); }));
    session->setObjectOpener(new ObjectWindowOpener(session));
    registerStandardObjectWindows();
    EXPECT_EQ(objectWindowFactory(string("Tool")), &newToolPropertyWindow);
    setObjectWindowFactory("Tool", &recordToolWindow);
  }
  void TearDown() override {
    clearObjectWindowFactories();
    if (session) session->setObjectOpener(nullptr);
    tools = nullptr;
    PanePeerTest::TearDown();
  }
  ObjectWindow* openTool(BaseObject* object) {
    lastMade = nullptr;
    session->objectOpener()->openObject(tools, object, nullptr);
    settle(100);
    return lastMade;
  }
  static std::vector<std::string> rows(ObjectWindow* w) {
    std::vector<std::string> out;
    for (const Ptr<View>& v : w->getForm()->getViewGroup()->getViews()) {
      if (EditView* e = dynamic_cast<EditView*>(v.get())) out.push_back(text(e->getName()));
      else if (ControlView* c = dynamic_cast<ControlView*>(v.get())) out.push_back(text(c->getName()));
      else if (dynamic_cast<InfoView*>(v.get())) out.push_back("(info)");
      else out.push_back("?");
    }
    return out;
  }
  static View* row(ObjectWindow* w, uint32_t i) { return w->getForm()->getViewGroup()->getViews()[i].get(); }
};

TEST_F(ToolPropertyWindowTest, ABuiltInToolShowsOnlyItsKind) {
  Ptr<BaseObject> ping(tools->create());
  tools->copy(ping, tools->find(1900));
  ObjectWindow* w = openTool(ping);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "Ping - Tool");
  ASSERT_EQ(w->getForm()->getViewGroup()->getViews().size(), 1u);
  InfoView* type = dynamic_cast<InfoView*>(row(w, 0));
  ASSERT_TRUE(type) << "the kind, shown only";
  // An execute tool tied to a type: name and command, no "Device".
  Ptr<BaseObject> web(tools->create());
  tools->copy(web, tools->find(1903));
  ObjectWindow* w2 = openTool(web);
  ASSERT_TRUE(w2);
  Ptr<ObjectWindow> hold2(w2);
  EXPECT_EQ(rows(w2).size(), 3u);
  EXPECT_EQ(rows(w2)[1], "Name");
}

TEST_F(ToolPropertyWindowTest, ANewToolIsAnExecuteToolAndItsAddCarriesTheKind) {
  Ptr<BaseObject> fresh(tools->create());
  ObjectWindow* w = openTool(fresh);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "New Tool");
  ASSERT_EQ(w->getForm()->getViewGroup()->getViews().size(), 4u) << "Type, Name, Command, Device";
  EXPECT_EQ(static_cast<Tool*>(w->getWorkingCopy())->type, ToolPropertyWindow::EXECUTE);
  EditView* name = dynamic_cast<EditView*>(row(w, 1));
  ASSERT_TRUE(name);
  typeInto(name->getEdit()->getWindow(), "Open console");
  ASSERT_TRUE(pump([&] { return name->isChanged(); }, 5000));
  uint32_t count = tools->size();
  size_t index = received().size();
  pressItem(w->getButtons(), ObjectWindow::BUTTON_OK, [w] {
    return w->isClosed() || !w->getButtons()->findItem(ObjectWindow::BUTTON_OK)->enabled;
  });
  ASSERT_TRUE(pump([&] { return tools->size() == count + 1; }));
  const Received* add = nullptr;
  std::vector<Received> all = received();
  for (size_t i = index; i < all.size(); ++i)
    if (all[i].cmd == std::to_string(nv::CMD_ADDOBJ)) add = &all[i];
  ASSERT_TRUE(add);
  EXPECT_EQ(add->to, "103, 4");
  EXPECT_TRUE(add->has("STD_NAME", "\"Open console\"")) << add->body;
  EXPECT_TRUE(add->has("0x08107530", "4")) << add->body;

  ASSERT_TRUE(pump([&] { return w->isClosed(); }));
  // A new tool made for a device type (the type's own tools pane) has no "Device" row.
  Ptr<Tool> tied(static_cast<Tool*>(tools->create()));
  tied->deviceID = 1202;
  ObjectWindow* w2 = openTool(tied);
  ASSERT_TRUE(w2);
  Ptr<ObjectWindow> hold2(w2);
  EXPECT_EQ(w2->getForm()->getViewGroup()->getViews().size(), 3u);
}

}  // namespace
