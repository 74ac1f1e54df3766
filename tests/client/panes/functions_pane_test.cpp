// The "Functions" list pane over the test server's functions (the demo seed's and some added
// by control lines, built-in ones among them) on the test's display: its title, tool bar
// and columns, the rows with their names, errors and descriptions sorted by name, a
// compile error the server reports appearing in its row, the built-in flag, removal by the
// Delete key with the operator's answer and what the server received, and its registration
// for lists of "Function".
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/panes/functions_pane.h"
#include "client/panes/list_pane.h"
#include "client/panes/pane_registry.h"
#include "gui/buttonbar.h"
#include "gui/table.h"
#include "message/vocabulary.h"
#include "model/marks.h"
#include "model/types/tool.h"

using namespace panetest;

namespace {

class FunctionsPaneTest : public OnePaneTest<FunctionsPane> {
protected:
  AMirror* functions = nullptr;
  uint32_t absId = 0, brokenId = 0;

  void SetUp() override {
    OnePaneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    absId = std::stoul(control("add 57 name=abs builtin=yes descr=\"the absolute value\""));
    brokenId = std::stoul(control("add 57 name=broken code=\"x +\" descr=\"\" error=\"unexpected end\""));
    control("add 57 name=avg code=\"(a + b) / 2\" descr=\"the mean of two\"");
    functions = session->mirrorOf<Function>();
    ASSERT_TRUE(functions);
    ASSERT_TRUE(pump([&] { return functions->isSynced() && functions->size() == 4; })) << functions->size();
    openPane(new FunctionsPane(session, top.get(), nullptr));
  }
  // The shown rows' cells after "Flag" ("name|error|description"), in the table's order.
  std::vector<std::string> shownRows() {
    std::vector<std::string> out;
    Table* table = pane->getTable();
    TableHeader* header = table->rows->header;
    for (uint32_t id = table->neighbourId(0xFFFFFFFFu, false); id != 0xFFFFFFFFu; id = table->neighbourId(id, false)) {
      std::string row;
      for (uint32_t c = header->fixedColumns + 1; c < header->fixedColumns + 4; ++c)
        row += (row.empty() ? "" : "|") + text(header->column(c)->cell->text(functions->find(id)));
      out.push_back(row);
    }
    return out;
  }
};

TEST_F(FunctionsPaneTest, TitleCommandsAndColumns) {
  EXPECT_EQ(text(pane->getTitle()), "Functions");
  EXPECT_EQ(text(pane->getTableView()->getName()), "Functions");
  EXPECT_EQ(pane->getFlags(), 0xCEu);
  EXPECT_EQ(pane->getMirror(), functions);
  std::vector<int32_t> items;
  for (ButtonBarItem* item : pane->getToolbar()->getItems())
    if (item->id < 200) items.push_back(item->id);
  EXPECT_EQ(items, (std::vector<int32_t>{100, 101, 102, 103, 107, 109}));
  TableHeader* header = pane->getTable()->rows->header;
  std::vector<std::pair<std::string, int32_t>> columns;
  for (uint32_t i = header->fixedColumns; i < header->count(); ++i)
    columns.push_back({text(header->column(i)->title), header->column(i)->width});
  EXPECT_EQ(columns, (std::vector<std::pair<std::string, int32_t>>{
                         {"", 32}, {"Name", 150}, {"Error", 150}, {"Description", 300}, {"Notes", 250}}));
}

TEST_F(FunctionsPaneTest, RowsByNameWithErrorsAndTheBuiltInFlag) {
  EXPECT_EQ(shownRows(), (std::vector<std::string>{"abs||the absolute value", "avg||the mean of two",
                                                   "broken|unexpected end|", "double||twice its argument"}));
  // A compile error the server reports, and one it clears.
  uint32_t doubleId = 1997;
  control("set 57 " + std::to_string(doubleId) + " error=\"unknown name x\"");
  control("set 57 " + std::to_string(brokenId) + " error=\"\"");
  ASSERT_TRUE(pump([&] {
    return shownRows() == std::vector<std::string>{"abs||the absolute value", "avg||the mean of two", "broken||",
                                                   "double|unknown name x|twice its argument"};
  })) << shownRows()[3];
  // Only the built-in function carries a flag.
  for (BaseObject* o = functions->next(nullptr); o; o = functions->next(o)) {
    vector<Ptr<IMark>> marks;
    o->getFlags(marks);
    EXPECT_EQ(marks.size(), o->getId() == absId ? 1u : 0u) << text(o->name);
    EXPECT_EQ(o->isEditable(), o->getId() != absId) << text(o->name);
  }
}

TEST_F(FunctionsPaneTest, DeleteRemovesTheSelectedFunctionOnceTheOperatorAgrees) {
  IWindow* tableWindow = pane->getTable()->getWindow();
  TableRows* rows = pane->getTable()->rows;
  TableRow* row = rows->rowOf(brokenId);
  ASSERT_TRUE(row);
  Rect r = pane->getTable()->rowRect(row);
  click(tableWindow, Point(r.left + 60, (r.top + r.bottom) / 2));
  ASSERT_TRUE(pump([&] { return tableWindow->hasFocus() && pane->selectedIds() == vector<uint32_t>{brokenId}; }, 5000));
  run("xdotool key Delete");
  if (pump([&] { return ui->questions.size() == 1; }, 3000)) ui->reply(true);
  ASSERT_TRUE(pump([&] { return functions->find(brokenId) == nullptr; }));
  EXPECT_EQ(control("count 57"), "3");
  int removes = 0;
  for (const Received& m : received())
    if (m.cmd == std::to_string(nv::CMD_REMOVEOBJ)) {
      ++removes;
      EXPECT_NE(m.body.find(std::to_string(brokenId)), std::string::npos) << m.body;
    }
  EXPECT_EQ(removes, 1);
  EXPECT_EQ(shownRows().size(), 3u);
}

TEST_F(FunctionsPaneTest, RegisteredForListsOfFunction) {
  Ptr<PaneRegistry> registry = new PaneRegistry;
  registerFunctionsPane(registry);
  EXPECT_TRUE(registry->isListed("Function"));
  BaseObject* list = session->getRootList()->find(57);
  ASSERT_TRUE(list);
  Ptr<IPane> made(registry->createPane(session, top->getWindow(), list));
  ASSERT_TRUE(made);
  FunctionsPane* p = dynamic_cast<FunctionsPane*>(made.get());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->getMirror(), functions);
  if (IWindow* w = p->getContainerWindow()) w->destroy();
  // The program's own registry has it too.
  Ptr<PaneRegistry> standard = new PaneRegistry;
  registerStandardPanes(standard);
  EXPECT_TRUE(standard->isListed("Function"));
}

}  // namespace
