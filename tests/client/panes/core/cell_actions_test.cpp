// The cell actions' tables: the panel command of every action of a stored panel, and the
// split a local layout makes, with the actions that do nothing.
#include "client/panes/core/cell_actions.h"
#include <gtest/gtest.h>

namespace {

TEST(CellActions, PanelCommands) {
  struct {
    int32_t action;
    bool sent;
    uint32_t command, splitType;
    bool keepFirst;
  } cases[] = {
      {0, true, 1, 0, false}, {1, true, 1, 0, true}, {2, true, 1, 1, false}, {3, true, 1, 1, true},
      {4, true, 1, 0, true},  {5, true, 1, 1, true}, {6, false, 0, 0, false}, {7, true, 2, 0, false},
      {8, false, 0, 0, false}, {-1, false, 0, 0, false}, {0x7FFFFFFF, false, 0, 0, false},
  };
  for (auto& c : cases) {
    PanelCommand p{99, 99, true};
    ASSERT_EQ(panelCommandFor(c.action, p), c.sent) << c.action;
    if (!c.sent) continue;
    EXPECT_EQ(p.command, c.command) << c.action;
    EXPECT_EQ(p.splitType, c.splitType) << c.action;
    EXPECT_EQ(p.keepFirst, c.keepFirst) << c.action;
  }
}

TEST(CellActions, LocalSplits) {
  struct {
    int32_t action;
    bool split;
    uint32_t splitType;
    bool newFirst;
  } cases[] = {
      {0, true, 0, true},  {1, true, 0, false}, {2, true, 1, true},  {3, true, 1, false},
      {4, true, 0, false}, {5, true, 1, false}, {6, false, 0, false}, {7, false, 0, false},
      {-3, false, 0, false},
  };
  for (auto& c : cases) {
    LocalSplit s{99, true};
    ASSERT_EQ(localSplitFor(c.action, s), c.split) << c.action;
    if (!c.split) continue;
    EXPECT_EQ(s.splitType, c.splitType) << c.action;
    EXPECT_EQ(s.newFirst, c.newFirst) << c.action;
  }
}

// A stored panel's command and a local layout's split agree on where the old cell goes:
// it stays the first child exactly when the new leaf is the second.
TEST(CellActions, StoredAndLocalAgree) {
  for (int32_t action = 0; action <= 5; ++action) {
    PanelCommand p;
    LocalSplit s;
    ASSERT_TRUE(panelCommandFor(action, p));
    ASSERT_TRUE(localSplitFor(action, s));
    EXPECT_EQ(p.splitType, s.splitType) << action;
    EXPECT_EQ(p.keepFirst, !s.newFirst) << action;
  }
}

}  // namespace
