// The "History Actions" list pane over the test server's history on the test's display:
// the server's own order with the row numbers (whatever the names and times), the order
// following the server's moves and additions before another action, the steps a real
// change and its undo leave, the columns, no commands, and its registration for lists of
// "History Action".
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/panes/list_pane_rows.h"
#include "client/panes/history_actions_pane.h"
#include "client/panes/list_pane.h"
#include "client/panes/pane_registry.h"
#include "gui/buttonbar.h"
#include "gui/table.h"
#include "message/vocabulary.h"
#include "model/types/records.h"

using namespace panetest;

namespace {

class HistoryActionsPaneTest : public OnePaneTest<HistoryActionsPane> {
protected:
  AMirror* history = nullptr;

  void SetUp() override {
    OnePaneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    history = session->mirrorOf<HistoryAction>();
    ASSERT_TRUE(history);
    ASSERT_TRUE(pump([&] { return history->isSynced(); }));
    openPane(new HistoryActionsPane(session, top.get(), nullptr));
  }
  // The "Action" texts of the shown rows, in the table's order.
  std::vector<std::string> shownActions() { return panerows::shownRows(pane, {2}); }
};

TEST_F(HistoryActionsPaneTest, StrictOrderNoCommandsAndTheColumns) {
  EXPECT_EQ(text(pane->getTitle()), "History Actions");
  EXPECT_EQ(pane->getFlags(), 1u);
  EXPECT_TRUE(pane->getTable()->rows->isStrictOrdering());
  EXPECT_TRUE(panerows::commandItems(pane).empty());
  EXPECT_EQ(panerows::columnsOf(pane), (std::vector<std::pair<std::string, int32_t>>{{"", 32}, {"Time", 100}, {"Action", 400}}));
}

TEST_F(HistoryActionsPaneTest, TheServersOrderWhateverTheNamesAndTimes) {
  uint32_t c = std::stoul(control("add 2 name=\"c step\" status=0 time=1700000300"));
  uint32_t a = std::stoul(control("add 2 name=\"a step\" status=0 time=1700000100"));
  control("add 2 next=" + std::to_string(a) + " name=\"b step\" status=0 time=1700000900");
  ASSERT_TRUE(pump([&] { return shownActions().size() == 3; }));
  EXPECT_EQ(shownActions(), (std::vector<std::string>{"c step", "b step", "a step"}));
  control("move 2 " + std::to_string(c) + " end");
  ASSERT_TRUE(pump([&] { return shownActions() == std::vector<std::string>{"b step", "a step", "c step"}; }))
      << ::testing::PrintToString(shownActions());
  control("remove 2 " + std::to_string(a));
  ASSERT_TRUE(pump([&] { return shownActions() == std::vector<std::string>{"b step", "c step"}; }));
}

TEST_F(HistoryActionsPaneTest, AChangeAndItsUndoAreSteps) {
  AMirror* devices = session->getDeviceMirror();
  ASSERT_TRUE(pump([&] { return devices->isSynced(); }));
  Ptr<BaseObject> copy(devices->create());
  devices->copy(copy, devices->find(2000));
  copy->name = string("renamed-router");
  Confirmer* c = session->confirmer();
  c->begin(nullptr, Confirmer::Completion());
  c->add(devices, nv::CMD_SETOBJ, copy, 0xFFFFFFFFu);
  c->commitNow();
  ASSERT_TRUE(pump([&] { return shownActions().size() == 1; }));
  BaseObject* step = history->find(pane->getTable()->neighbourId(0xFFFFFFFFu, false));
  ASSERT_TRUE(step);
  EXPECT_EQ(static_cast<HistoryAction*>(step)->status, 0u);
  c->undo();
  ASSERT_TRUE(pump([&] { return static_cast<HistoryAction*>(step)->status == 1; }));
  EXPECT_EQ(shownActions().size(), 1u);
}

TEST_F(HistoryActionsPaneTest, RegisteredForListsOfHistoryAction) {
  bool listed = false;
  Ptr<IPane> made = panerows::madeByRegistration(&registerHistoryActionsPane, "History Action", session, top->getWindow(), 2, &listed);
  EXPECT_TRUE(listed);
  HistoryActionsPane* p = dynamic_cast<HistoryActionsPane*>(made.get());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->getMirror(), history);
  if (IWindow* w = p->getContainerWindow()) w->destroy();
}

}  // namespace
