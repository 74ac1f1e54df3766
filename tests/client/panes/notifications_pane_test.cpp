// The "Notifications" list pane over the test server's notification settings (the demo
// seed's and some of every kind added by control lines) on the test's display: its title,
// tool bar and columns, the kinds shown by name, the rows sorted by kind, the filter by
// kind, enabling and disabling carried out by the server, and its registration for lists
// of "Notification". The choice tables of a notification against their numbers.
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/panes/list_pane.h"
#include "client/panes/notifications_pane.h"
#include "client/panes/pane_registry.h"
#include "gui/buttonbar.h"
#include "gui/combobox.h"
#include "gui/table.h"
#include "model/types/notification.h"
#include <algorithm>

using namespace panetest;

namespace {

// The table ends at the first entry whose name is null, not at id 0, so an entry such as {0, "no"}
// is kept. The pairs come out in table order, so comparing them checks the order of the choices as
// well as their numbers and names.
std::vector<std::pair<uint32_t, std::string>> entries(const MapEntry* table) {
  std::vector<std::pair<uint32_t, std::string>> out;
  for (; table->name; ++table) out.push_back({table->id, table->name});
  return out;
}

// Each test starts with the pane already open over twelve synced notifications, so row counts in
// the tests build on 12. Closing the pane and ending the session are left to the base fixtures'
// TearDown.
class NotificationsPaneTest : public OnePaneTest<NotificationsPane> {
protected:
  AMirror* notifications = nullptr;

  void SetUp() override {
    OnePaneTest::SetUp();
    // A skip or fatal assertion in the base SetUp returns only from that function, so it has to be
    // checked here before the session is used.
    if (IsSkipped() || HasFatalFailure()) return;
    // One of each kind besides the seed's mail notification (kind 0 there).
    const char* kinds[] = {"email", "syslog", "popup", "flash", "beep", "sound", "execute on server",
                           "execute locally", "group", "log", "speak"};
    // Rows are created from kind 11 down to 1, "n11 speak" first and "n1 email" last, which is not
    // the alphabetical order the sorting test expects. The names array starts at 0, hence kind -
    // 1.
    for (uint32_t kind = 11; kind >= 1; --kind)
      control("add 24 name=\"n" + std::to_string(kind) + " " + kinds[kind - 1] + "\" typeID=" + std::to_string(kind));
    notifications = session->mirrorOf<Notification>();
    ASSERT_TRUE(notifications);
    // The control lines change the server, and the mirror follows only as updates arrive, so the
    // pane is opened after all 11 additions and the seed's one are in.
    ASSERT_TRUE(pump([&] { return notifications->isSynced() && notifications->size() == 12; }))
        << notifications->size();
    openPane(new NotificationsPane(session, top.get(), nullptr));
  }
  // Texts of the Type column from the top row to the bottom one. The id 0xFFFFFFFF means "no row":
  // passed in, it starts the walk, and returned, it ends it. Type is two columns after the fixed
  // ones, behind the unnamed column and Name.
  std::vector<std::string> shownTypes() {
    std::vector<std::string> out;
    Table* table = pane->getTable();
    TableCell* type = table->rows->header->column(table->rows->header->fixedColumns + 2)->cell;
    for (uint32_t id = table->neighbourId(0xFFFFFFFFu, false); id != 0xFFFFFFFFu; id = table->neighbourId(id, false))
      out.push_back(text(type->text(notifications->find(id))));
    return out;
  }
};

TEST_F(NotificationsPaneTest, TitleCommandsAndColumns) {
  EXPECT_EQ(text(pane->getTitle()), "Notifications");
  EXPECT_EQ(text(pane->getTableView()->getName()), "Notifications");
  EXPECT_EQ(pane->getFlags(), 0xEEu);
  std::vector<int32_t> items;
  // Only item ids below 200 are compared; other items on the bar do not affect the test.
  for (ButtonBarItem* item : pane->getToolbar()->getItems())
    if (item->id < 200) items.push_back(item->id);
  EXPECT_EQ(items, (std::vector<int32_t>{100, 101, 102, 103, 104, 105, 106, 107, 109}));
  TableHeader* header = pane->getTable()->rows->header;
  std::vector<std::pair<std::string, int32_t>> columns;
  for (uint32_t i = header->fixedColumns; i < header->count(); ++i)
    columns.push_back({text(header->column(i)->title), header->column(i)->width});
  EXPECT_EQ(columns, (std::vector<std::pair<std::string, int32_t>>{{"", 32}, {"Name", 100}, {"Type", 100}, {"Notes", 250}}));
  // The preferred width is not the sum of the columns, which would be 32 + 100 + 100 + 250 = 482.
  EXPECT_EQ(pane->getTable()->getPreferredSize(-1, -1).width, 250);
  EXPECT_EQ(pane->getTableView()->filterCount(), 1u);
  EXPECT_EQ(pane->getTable()->rows->shownCount(), 12u);
}

TEST_F(NotificationsPaneTest, KindsByNameSortedAndFiltered) {
  // Sorted by the kind's text; the seed's kind 0 has no name.
  std::vector<std::string> types = shownTypes();
  ASSERT_EQ(types.size(), 12u);
  std::vector<std::string> named(types.begin(), types.end());
  // The nameless row is taken out before comparing, so its place in the order is not checked; the
  // 11 named ones must remain.
  named.erase(std::remove(named.begin(), named.end(), std::string()), named.end());
  std::vector<std::string> sorted = named;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(named, sorted) << "by Type, ascending";
  EXPECT_EQ(named.size(), 11u);

  // The filter offers the kinds the rows carry; choosing one shows its rows only.
  ComboBox* combo = pane->getTableView()->filterCombo(0);
  ASSERT_TRUE(combo);
  // The combo box is selected by the kind's number, not by position, so 11 leaves only the "speak"
  // row.
  combo->select(11);
  pane->getTableView()->refresh();
  ASSERT_TRUE(pump([&] { return pane->getTable()->rows->shownCount() == 1; }));
  EXPECT_EQ(shownTypes(), std::vector<std::string>({"speak"}));
  // A row added while the filter is on must appear without another refresh, making two.
  control("add 24 name=\"another voice\" typeID=11");
  ASSERT_TRUE(pump([&] { return pane->getTable()->rows->shownCount() == 2; }));
  // Selecting 0xFFFFFFFF lifts the filter: the 12 starting rows and the one just added make 13.
  combo->select(0xFFFFFFFFu);
  pane->getTableView()->refresh();
  ASSERT_TRUE(pump([&] { return pane->getTable()->rows->shownCount() == 13; }));
}

TEST_F(NotificationsPaneTest, EnableAndDisableGoThroughTheServer) {
  // The server's answer after "ok" is the new object's id.
  uint32_t id = std::stoul(control("add 24 name=\"beep them\" typeID=5 enabled=yes"));
  ASSERT_TRUE(pump([&] { return notifications->find(id) != nullptr; }));
  TableRows* rows = pane->getTable()->rows;
  // enableSelected acts on the selection, so the new row must be the only one selected.
  rows->clearSelection();
  rows->select(rows->rowOf(id));
  pane->enableSelected(false);
  // The object is looked up again on each pass, so no pointer is held while the mirror takes
  // updates.
  ASSERT_TRUE(pump([&] { return !static_cast<Notification*>(notifications->find(id))->enabled; }));
  std::string stored = control("get 24 " + std::to_string(id));
  // Position 0 means the server's own record begins with this field; the trailing space makes the
  // value match whole.
  EXPECT_EQ(stored.find("enabled=false "), 0u) << stored;
  pane->enableSelected(true);
  ASSERT_TRUE(pump([&] { return static_cast<Notification*>(notifications->find(id))->enabled; }));
}

TEST_F(NotificationsPaneTest, RegisteredForListsOfNotification) {
  Ptr<PaneRegistry> registry = new PaneRegistry;
  registerNotificationsPane(registry);
  EXPECT_TRUE(registry->isListed("Notification"));
  // The root list's entry of the Notification list.
  BaseObject* list = session->getRootList()->find(24);
  ASSERT_TRUE(list);
  Ptr<IPane> made(registry->createPane(session, top->getWindow(), list));
  ASSERT_TRUE(made);
  NotificationsPane* p = dynamic_cast<NotificationsPane*>(made.get());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->getMirror(), notifications);
  // This pane was not opened through the fixture, so closePanes does not know it and its window is
  // destroyed here.
  if (IWindow* w = p->getContainerWindow()) w->destroy();
}

TEST(NotificationChoices, KindsTlsModesAndStatusChanges) {
  EXPECT_EQ(entries(notificationKindChoices),
            (std::vector<std::pair<uint32_t, std::string>>{{1, "email"},
                                                           {2, "syslog"},
                                                           {3, "popup"},
                                                           {4, "flash"},
                                                           {5, "beep"},
                                                           {6, "sound"},
                                                           {7, "execute on server"},
                                                           {8, "execute locally"},
                                                           {9, "group"},
                                                           {10, "log"},
                                                           {11, "speak"}}));
  EXPECT_EQ(entries(mailTlsModeChoices), (std::vector<std::pair<uint32_t, std::string>>{{0, "no"}, {1, "tls-only"}, {2, "yes"}}));
  // Each change's text names the states of its two halves, except the one value that
  // stands for "acked -> unstable".
  const char* states[] = {"unknown", "up", "down", "acked", "unstable"};
  std::vector<std::pair<uint32_t, std::string>> changes = entries(notificationStatusChoices);
  ASSERT_EQ(changes.size(), 16u);
  for (const auto& c : changes) {
    // The high 16 bits hold the old state and the low 16 the new one: 0x10002 splits into 1 and 2,
    // giving "up -> down".
    uint32_t from = c.first >> 16, to = c.first & 0xFFFF;
    // Both halves index the five names above, so they are checked before use.
    ASSERT_LT(from, 5u);
    ASSERT_LT(to, 5u);
    std::string expected = std::string(states[from]) + " -> " + states[to];
    // By the general rule 0x30000 would read "acked -> unknown".
    if (c.first == 0x30000) expected = "acked -> unstable";
    EXPECT_EQ(c.second, expected) << std::hex << c.first;
  }
  EXPECT_EQ(changes.front().second, "unknown -> up");
  EXPECT_EQ(changes.back().second, "acked -> down");
}

}  // namespace
