// The rows of the contents choices over the test server's demo seed, with the program's
// pictures: every panel, map and chart under the root entry of its list, the lists at the
// top, and the icons of the element types ("Log Entry" 2047, "File" 2046, others 2116), as
// the Contents pane shows them.
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/panes/pane_registry.h"
#include "client/panes/type_panel.h"
#include "gui/table.h"

using namespace panetest;

namespace {

const uint32_t NONE = 0xFFFFFFFFu;

HICON iconOf(uint32_t id) {
  Icon* icon = resourceImages ? resourceImages->getIcon(id) : nullptr;
  return icon ? icon->getHandle() : nullptr;
}

// A listed pane of a list whose pane another part of the program makes (the test only
// needs the list offered).
IPane* makeNothing(Session*, IWindow*, BaseObject*) { return nullptr; }

class ContentsRowProxyTest : public PanePeerTest {
protected:
  void SetUp() override {
    PanePeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The program's panes ("Probe", "Log Entry", "History Action", "Panel" listed among
    // them) and the lists the test needs besides.
    for (const char* listed : {"Device", "File", "Network Map", "Chart"})
      getPaneRegistry()->registerPane(string(listed), &makeNothing, true);
  }
  void TearDown() override {
    releasePaneRegistry();
    PanePeerTest::TearDown();
  }
};

TEST_F(ContentsRowProxyTest, ParentsAndIcons) {
  AMirror* root = session->findMirror(1);
  ASSERT_TRUE(root);
  for (uint32_t type : {10u, 42u, 59u}) ASSERT_TRUE(session->getTypeMirror(type));
  ASSERT_TRUE(pump([&] {
    return session->getTypeMirror(10)->isSynced() && session->getTypeMirror(42)->isSynced() &&
           session->getTypeMirror(59)->isSynced();
  }));
  Ptr<IEnum> choices(panelContentChoices(session));
  ASSERT_TRUE(choices);
  ASSERT_TRUE(iconOf(2047) && iconOf(2046) && iconOf(2116));
  struct Case {
    uint32_t id;
    uint32_t parent;
    uint32_t picture;
  };
  const Case cases[] = {
      {73, NONE, 2047},  // Log Entry
      {5, NONE, 2046},   // File
      {15, NONE, 2116},  // Device
      {13, NONE, 2116},  // Probe
      {1500, 10, 2116},  // the Headquarters map, under "Network Map"
      {1502, 10, 2116},  // Wireless floor
      {5100, 42, 2116},  // the chart, under "Chart"
      {500, 59, 2116},   // the login panel, under "Panel"
  };
  for (const Case& c : cases) {
    BaseObject* row = choices->find(c.id);
    ASSERT_TRUE(row) << c.id;
    EXPECT_EQ(choices->parentId(row), c.parent) << c.id;
    EXPECT_EQ(choices->itemIcon(row), iconOf(c.picture)) << c.id;
  }
  // The element lists are never offered.
  EXPECT_FALSE(choices->find(74));
  EXPECT_FALSE(choices->find(77));
}

TEST_F(ContentsRowProxyTest, TheContentsPaneShowsTheTree) {
  Ptr<ObjectList> list(new ObjectList);
  list->type = string("Object List");
  Ptr<IPane> pane(getPaneRegistry()->createPane(session, top->getWindow(), list));
  ASSERT_TRUE(pane);
  TypePanel* contents = static_cast<TypePanel*>(pane.get());
  show(pane);
  ASSERT_TRUE(pump([&] { return contents->isLoaded(); }));
  TableRows* rows = contents->getTable()->rows;
  auto depthOf = [&](const char* name) -> int {
    rows->rebuildIfPending();
    for (TableRow* row = rows->firstShown(); row; row = rows->nextShown(row))
      if (row->object->name == name) return (int)row->depth();
    return -1;
  };
  ASSERT_TRUE(pump([&] { return depthOf("Headquarters") == 1; }));
  EXPECT_EQ(depthOf("Log Entry"), 0);
  EXPECT_EQ(depthOf("Probe"), 0);
  EXPECT_EQ(depthOf("History Action"), 0);
  EXPECT_EQ(depthOf("Branch"), 1);
  EXPECT_EQ(depthOf("Main"), 1);
  // The table draws the rows' icons from the same enumeration.
  IEnum* source = contents->getTable()->getSource();
  ASSERT_TRUE(source);
  EXPECT_EQ(source->itemIcon(source->find(73)), iconOf(2047));
  if (IWindow* w = queryAs<IWindow>(pane, IID_WINDOW)) w->destroy();
}

}  // namespace
