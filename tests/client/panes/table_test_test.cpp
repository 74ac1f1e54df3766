// The table self-test window on the test's display: a thousand random steps with a fixed
// seed and no order mismatch, the same seed giving the same operations and log, the shown
// order against one computed here from the objects, the object limit, re-parenting only,
// the "Step" button, a mismatch that the check does find, and the managed window.
#include "base/globals.h"
#include "client/draw/session_ui_services.h"
#include "client/panes/table_test.h"
#include "client/panes/table_view.h"
#include "client/session/session.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/persist_manager.h"
#include "gui/resource.h"
#include "gui/table.h"
#include "gui/toplevel.h"
#include "tests/client/drawing_test_util.h"
#include "tests/gui/gui_test_util.h"
#include <gtest/gtest.h>
#include <ole2.h>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace table_test_test {

namespace {

const uint32_t NONE = 0xFFFFFFFFu;

// One announced change of the objects: code, id, parent and random value.
struct Change {
  uint32_t code, id;
  int32_t parent, random;
  bool operator==(const Change& o) const {
    return code == o.code && id == o.id && parent == o.parent && random == o.random;
  }
};

class TableTestWindow : public ::testing::Test {
protected:
  BaseGlobals* globals = nullptr;
  Ptr<TableTest> test;
  Ptr<IBase> recording;
  std::vector<Change> changes;
  size_t mostObjects = 0;

  void SetUp() override {
    if (!base) globals = new BaseGlobals;
    OleInitialize(nullptr);
    createResourceImages(GetModuleHandleW(nullptr));
  }
  void TearDown() override {
    recording = nullptr;
    if (test && test->getWindow()) test->getWindow()->destroy();
    test = nullptr;
    drawtest::pumpUntil([] { return false; }, 50);
    releaseResourceImages();
    OleUninitialize();
    delete globals;
  }
  // The window stays hidden unless shown: a visible table repaints its scroll bars and
  // rows with every change, which on a busy display makes the long runs slow without
  // changing what is checked (the order is read from the rows, not from the screen).
  void open(bool shown = false) {
    test = new TableTest(nullptr);
    ASSERT_TRUE(test->getWindow());
    test->stop();  // the run of the construction: the tests start their own
    if (shown) test->getWindow()->show(true);
    recording = test->getObjects()->subscribe([this](uint32_t code, void* item) {
      TableTestObject* o = static_cast<TableTestObject*>(item);
      changes.push_back(Change{code, o ? o->getId() : NONE, o ? o->parent : 0, o ? o->random : 0});
      mostObjects = std::max(mostObjects, (size_t)test->getObjects()->size());
    });
  }
  // A run of the form's settings to its end; the log it wrote.
  std::string runWith(int32_t seed, int32_t steps, int32_t maxObjects, bool moveTest) {
    TableTestSettings* s = test->getSettings();
    s->seed = seed;
    s->steps = steps;
    s->interval = 0;
    s->maxObjects = maxObjects;
    s->moveTest = moveTest;
    test->getForm()->load();
    changes.clear();
    mostObjects = 0;
    LogCapture log;
    test->start();
    EXPECT_TRUE(drawtest::pumpUntil([&] { return !test->isRunning(); }, 60000)) << "the run did not end";
    return log.stop();
  }
  std::vector<uint32_t> shown() {
    std::vector<uint32_t> ids;
    Table* t = test->getTable();
    for (uint32_t id = t->neighbourId(NONE, false); id != NONE; id = t->neighbourId(id, false)) ids.push_back(id);
    return ids;
  }
  // The display order computed from the objects: every level sorted by name, children
  // after their parent, an object whose parent is gone at the top, nothing below a
  // collapsed row.
  std::vector<uint32_t> expectedOrder() {
    std::map<uint32_t, TableTestObject*> objects;
    TypedCollection<TableTestObject>* c = test->getObjects();
    for (BaseObject* o = c->next(nullptr); o; o = c->next(o)) objects[o->getId()] = static_cast<TableTestObject*>(o);
    vector<uint32_t> collapsedList;
    test->getTable()->getCollapsedItems(collapsedList);
    std::set<uint32_t> collapsed(collapsedList.begin(), collapsedList.end());
    std::map<uint32_t, std::vector<TableTestObject*>> children;
    std::vector<TableTestObject*> top;
    for (auto& e : objects) {
      int32_t p = e.second->parent;
      if (p != -1 && objects.count((uint32_t)p))
        children[(uint32_t)p].push_back(e.second);
      else
        top.push_back(e.second);
    }
    auto byName = [](TableTestObject* a, TableTestObject* b) {
      return std::string(a->name.c_str()) < std::string(b->name.c_str());
    };
    std::vector<uint32_t> out;
    std::function<void(std::vector<TableTestObject*>&)> visit = [&](std::vector<TableTestObject*>& level) {
      std::sort(level.begin(), level.end(), byName);
      for (TableTestObject* o : level) {
        out.push_back(o->getId());
        if (!collapsed.count(o->getId())) visit(children[o->getId()]);
      }
    };
    visit(top);
    return out;
  }
};

}  // namespace

TEST_F(TableTestWindow, AThousandStepsWithAFixedSeedKeepTheOrder) {
  open();
  std::string first = runWith(17, 1000, 10, false);
  EXPECT_EQ(test->getStepCount(), 1000);
  EXPECT_EQ(first.find("TABLE TEST: order mismatch"), std::string::npos) << first;
  EXPECT_EQ(first.find("check order failed"), std::string::npos) << first;
  // Every kind of change happened, and the shown order is the one computed here.
  std::set<uint32_t> codes;
  for (const Change& c : changes) codes.insert(c.code);
  EXPECT_EQ(codes, (std::set<uint32_t>{0, 1, 2, 3}));
  EXPECT_GT(test->getObjects()->size(), 0u);
  EXPECT_EQ(shown(), expectedOrder());
  std::vector<Change> firstChanges = changes;
  std::vector<uint32_t> firstShown = shown();

  // The same seed: the same operations, the same rows, the same log.
  std::string second = runWith(17, 1000, 10, false);
  EXPECT_TRUE(changes == firstChanges);
  EXPECT_EQ(shown(), firstShown);
  EXPECT_EQ(second, first);
  // Another seed: other operations.
  runWith(18, 1000, 10, false);
  EXPECT_FALSE(changes == firstChanges);
  EXPECT_EQ(shown(), expectedOrder());
}

TEST_F(TableTestWindow, AdditionsStopAtTheLimitWhileTheRestGoesOn) {
  open();
  std::string log = runWith(5, 600, 10, false);
  EXPECT_EQ(log.find("TABLE TEST: order mismatch"), std::string::npos);
  EXPECT_EQ(mostObjects, 10u);
  // After the collection was full, changes and removals still came.
  size_t full = 0;
  while (full < changes.size() && !(changes[full].code == 0 && changes[full].id == 10)) ++full;
  ASSERT_LT(full, changes.size()) << "ten objects were never reached";
  size_t later = 0;
  for (size_t i = full + 1; i < changes.size(); ++i) later += changes[i].code == 1 || changes[i].code == 2;
  EXPECT_GT(later, 50u);
}

TEST_F(TableTestWindow, TheMoveTestOnlyReparentsTheObjectsOfThePreviousRun) {
  open();
  runWith(9, 200, 12, false);
  std::set<uint32_t> before;
  for (BaseObject* o = test->getObjects()->next(nullptr); o; o = test->getObjects()->next(o)) before.insert(o->getId());
  ASSERT_FALSE(before.empty());
  std::string log = runWith(9, 300, 12, true);
  EXPECT_EQ(log.find("TABLE TEST: order mismatch"), std::string::npos);
  ASSERT_FALSE(changes.empty());
  for (const Change& c : changes) EXPECT_EQ(c.code, 1u);
  std::set<uint32_t> after;
  for (BaseObject* o = test->getObjects()->next(nullptr); o; o = test->getObjects()->next(o)) after.insert(o->getId());
  EXPECT_EQ(after, before);
  EXPECT_EQ(shown(), expectedOrder());
}

TEST_F(TableTestWindow, StepButtonAndAMismatchTheCheckFinds) {
  open();
  runWith(3, 50, 10, false);
  LogCapture log;
  test->getButtons()->clickItem(TableTest::BUTTON_STEP);
  test->getButtons()->clickItem(TableTest::BUTTON_STEP);
  std::vector<std::string> lines;
  for (const std::string& l : log.lines())
    if (l.rfind("step to ", 0) == 0) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{"step to 51", "step to 52"}));
  EXPECT_TRUE(test->checkOrder());
  // A name changed without telling the table: its kept order no longer holds.
  TypedCollection<TableTestObject>* objects = test->getObjects();
  ASSERT_GE(test->getTable()->rows->shownCount(), 2u);
  uint32_t firstId = test->getTable()->neighbourId(NONE, false);
  objects->get(firstId)->name = string("zzz last");
  LogCapture mismatch;
  EXPECT_FALSE(test->checkOrder());
  EXPECT_NE(mismatch.stop().find("TABLE TEST: order mismatch"), std::string::npos);
}

TEST_F(TableTestWindow, TheWindowAndItsManagedOpening) {
  open(true);
  // A short run on the screen: the same order, the rows painted.
  std::string log = runWith(11, 60, 10, false);
  EXPECT_EQ(log.find("TABLE TEST: order mismatch"), std::string::npos);
  EXPECT_EQ(shown(), expectedOrder());
  EXPECT_EQ(std::string(test->getWindow()->getText().c_str()), "Test Table");
  Table* t = test->getTable();
  const char* titles[] = {"Name", "ID", "Parent", "Random"};
  const int32_t widths[] = {200, 60, 70, 55};
  ASSERT_EQ(t->rows->header->count(), 5u) << "# and the four columns";
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(std::string(t->rows->header->column(i + 1)->title.c_str()), titles[i]);
    EXPECT_EQ(t->rows->header->column(i + 1)->width, widths[i]);
  }
  EXPECT_EQ(test->getForm()->getViewGroup()->getViews().size(), 5u);
  EXPECT_EQ(std::string(test->getButtons()->findItem(TableTest::BUTTON_TEST)->text.c_str()), "Test");
  EXPECT_EQ(test->getButtons()->getDefaultId(), TableTest::BUTTON_TEST);

  // Through the session: one managed window "testTable", brought forward the second time.
  Ptr<Session> session(new Session);
  installSessionUi(session);
  openTableTest(session);
  WindowManager* manager = session->windowManager();
  ASSERT_EQ(manager->size(), 1u);
  IWindow* w = manager->windowAt(0);
  EXPECT_EQ(std::string(w->getText().c_str()), "Test Table");
  openTableTest(session);
  EXPECT_EQ(manager->size(), 1u);
  // Its run started at once (seed 5, steps without end): the timer keeps going until the
  // window goes, which stops it.
  drawtest::pumpUntil([] { return false; }, 200);
  w->destroy();
  drawtest::pumpUntil([] { return false; }, 50);
  EXPECT_EQ(manager->size(), 0u);
  session = nullptr;
}

}  // namespace table_test_test
