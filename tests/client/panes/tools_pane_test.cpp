// The "Tools" list pane over the test server's demo seed: the tools by name with the device
// or device type they are offered for ("all"), the filter by that device, the registration
// for lists of "Tool" (listed), and the embedded form of a device's window: the tools of
// that device only, and a new tool offered for it before anything is sent.
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/panes/pane_openers.h"
#include "client/panes/pane_registry.h"
#include "client/panes/tools_pane.h"
#include "gui/combobox.h"
#include "gui/table.h"
#include "model/types/device.h"
#include "model/types/tool.h"

using namespace panetest;

namespace {

class ToolsPaneTest : public PanePeerTest {
protected:
  AMirror* tools = nullptr;

  void SetUp() override {
    PanePeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    tools = session->mirrorOf<Tool>();
    AMirror* devices = session->mirrorOf<Device>();
    AMirror* types = session->mirrorOf<DeviceType>();
    ASSERT_TRUE(tools && devices && types);
    ASSERT_TRUE(pump([&] { return tools->isSynced() && devices->isSynced() && types->isSynced(); }));
  }
  void TearDown() override {
    PaneOpeners::openObjects = nullptr;
    PanePeerTest::TearDown();
  }
  ToolsPane* make(bool embedded) {
    return showPane(new ToolsPane(session, top.get(), nullptr, embedded));
  }
  static std::vector<std::pair<std::string, std::string>> rows(ToolsPane* p) {
    TableRows* r = p->getTable()->rows;
    r->rebuildIfPending();
    TableHeader* header = r->header;
    std::vector<std::pair<std::string, std::string>> out;
    for (TableRow* row = r->firstShown(); row; row = r->nextShown(row)) {
      std::string device;
      if (header->count() > header->fixedColumns + 2)
        device = text(header->column(header->fixedColumns + 2)->cell->text(row->object));
      out.push_back({text(row->object->name), device});
    }
    return out;
  }
  static std::vector<std::string> columns(ToolsPane* p) {
    std::vector<std::string> out;
    TableHeader* header = p->getTable()->rows->header;
    for (uint32_t i = header->fixedColumns; i < header->count(); ++i)
      out.push_back(text(header->column(i)->title) + " " + std::to_string(header->column(i)->width));
    return out;
  }
};

TEST_F(ToolsPaneTest, TheToolsByNameWithWhatTheyAreOfferedFor) {
  control("add 4 id=1904 name=\"Reboot edge\" type=4 command=\"x\" deviceID=2001");
  ASSERT_TRUE(pump([&] { return tools->find(1904) != nullptr; }));
  ToolsPane* p = make(false);
  EXPECT_EQ(text(p->getTitle()), "Tools");
  EXPECT_EQ(p->getFlags(), 0xCEu);
  EXPECT_EQ(columns(p), (std::vector<std::string>{" 32", "Name 200", "Device 200", "Notes 250"}));
  EXPECT_EQ(rows(p), (std::vector<std::pair<std::string, std::string>>{{"Bandwidth Test", "all"},
                                                                       {"Jandor", "all"},
                                                                       {"Ping", "all"},
                                                                       {"Reboot edge", "edge-router"},
                                                                       {"Remote", "all"},
                                                                       {"Scan", "all"},
                                                                       {"Show address", "all"},
                                                                       {"Snmp Walk", "all"},
                                                                       {"Spectral Scan", "all"},
                                                                       {"Terminal", "all"},
                                                                       {"Torch", "all"},
                                                                       {"Traceroute", "all"},
                                                                       {"Web page", "Server"}}));
  // The filter by device or type: the values the tools carry.
  ASSERT_EQ(p->getTableView()->filterCount(), 1u);
  p->getTableView()->filterCombo(0)->select(1202);
  p->getTableView()->refresh();
  EXPECT_TRUE(pump([&] { return rows(p).size() == 1 && rows(p)[0].first == "Web page"; }));

  // Registered for "Tool", listed.
  Ptr<PaneRegistry> registry(new PaneRegistry);
  registerToolsPane(registry);
  EXPECT_TRUE(registry->isListed("Tool"));
  BaseObject* list = session->getRootList()->find(4);
  ASSERT_TRUE(list);
  Ptr<IPane> made(registry->createPane(session, top->getWindow(), list));
  ToolsPane* fromRegistry = dynamic_cast<ToolsPane*>(made.get());
  ASSERT_TRUE(fromRegistry);
  EXPECT_FALSE(fromRegistry->isEmbedded());
  if (IWindow* w = fromRegistry->getContainerWindow()) w->destroy();
}

TEST_F(ToolsPaneTest, EmbeddedItShowsTheToolsOfOneDeviceAndANewToolIsOfferedForIt) {
  ToolsPane* p = make(true);
  EXPECT_EQ(columns(p), (std::vector<std::string>{" 32", "Name 200", "Notes 250"}));
  p->limitToDevice(1202);
  EXPECT_EQ(rows(p), (std::vector<std::pair<std::string, std::string>>{{"Web page", ""}}));
  // A tool tied to the type later shows up; one tied to another goes.
  control("add 4 id=1905 name=\"Console\" type=4 deviceID=1202");
  ASSERT_TRUE(pump([&] { return rows(p).size() == 2; }));
  control("set 4 1903 deviceID=1201");
  ASSERT_TRUE(pump([&] { return rows(p).size() == 1; }));
  EXPECT_EQ(rows(p)[0].first, "Console");

  // "Add": the new tool reaches the opener already offered for the type.
  static uint32_t offeredFor = 0;
  static int32_t openedId = 0;
  PaneOpeners::openObjects = [](Session*, AMirror*, ObjectArray* objects, IWindow*) {
    Tool* t = dynamic_cast<Tool*>(objects->objects.front().get());
    offeredFor = t ? t->deviceID : 0;
    openedId = t ? (int32_t)t->getId() : 0;
  };
  size_t from = received().size();
  p->addObject();
  EXPECT_EQ(offeredFor, 1202u);
  EXPECT_EQ(openedId, -1);
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(sentFrom(from).empty()) << "nothing is sent before the window saves: " << sentFrom(from).front().body;
  // A pane that is not embedded leaves a new tool for every device.
  ToolsPane* all = make(false);
  all->limitToDevice(1202);
  EXPECT_EQ(rows(all).size(), 13u) << "limitToDevice is for embedded panes only";
  all->addObject();
  EXPECT_EQ(offeredFor, 0xFFFFFFFFu);
}

}  // namespace
