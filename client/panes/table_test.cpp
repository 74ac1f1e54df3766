// The table self-test window.
#include "client/panes/table_test.h"
#include "base/format.h"
#include "base/member_listener.h"
#include "base/none.h"
#include "base/ostream.h"
#include "client/panes/table_view.h"
#include "client/session/session.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/persist_manager.h"
#include "gui/table_cells.h"
#include "gui/textviews.h"
#include "gui/toplevel.h"
#include "model/number_convertors.h"
#include "model/text_convertors.h"

namespace {
// Runs randomized edits against a local collection shown in a table view, and checks the row order
// as it goes. A run starts by applying the form to the settings, seeding the generator and arming
// a one-shot timer; each tick performs ten steps, checks the order and arms the next timer. A step
// changes the shared objects and announces the change through the collection, or sets the table's
// collapsed rows. The generator's single seed feeds every choice, so an extra or reordered draw
// changes the rest of the run.
const uint32_t MAX_I32 = 0x7FFFFFFFu;
}  // namespace

void openTableTest(Session* session) {
  WindowManager* manager = session ? session->windowManager() : nullptr;
  if (!manager || manager->activate("testTable", 0, true)) return;
  Ptr<TableTest> test(new TableTest(session));
  // Without a window the constructor returned before setting its self reference, so the local
  // pointer is the only owner and the object goes away here.
  if (test->getWindow()) manager->open(test, "testTable", 0, nullptr);
}

TableTest::TableTest(Session* session)
    : settings(new TableTestSettings), objects(new TypedCollection<TableTestObject>), stepCount(0), lastId(0),
      seed(0) {
  window = newTopWindow(nullptr, "Test Table", nullptr, 0, 0, true, nullptr);
  if (!window || !window->getWindow()) return;

  Ptr<BorderPane> north(newBorderPane(window.get(), 0, 0));
  window->setNorth(north.get());
  form = newForm(north.get(), settings.get(), false);
  form->addView(new EditView("Seed", &settings->seed, newIntegerConvertor(10, 0, MAX_I32, 5)));
  form->addView(new EditView("Steps", &settings->steps, newIntegerConvertor(10, 0, MAX_I32, 0)));
  form->addView(new EditView("Interval", &settings->interval, newIntegerConvertor(10, 0, MAX_I32, 0)), "ms");
  form->addView(new EditView("Max Objs", &settings->maxObjects, newIntegerConvertor(10, 1, MAX_I32, 10)));
  form->addView(new CheckView("Move Test", &settings->moveTest));
  north->setCenter(form.get());
  buttons = newButtonBar(north.get(), true);
  buttons->setMargins(5, 4, 3, 3);
  buttons->addItem(BUTTON_TEST, "Test", nullptr, nullptr, "");
  buttons->addItem(BUTTON_STOP, "Stop", nullptr, nullptr, "");
  buttons->addItem(BUTTON_STEP, "Step", nullptr, nullptr, "");
  buttons->setDefaultId(BUTTON_TEST);
  north->setEast(buttons.get());
  // The form has to be filled before start() below, which applies it back into the settings.
  form->load();

  Ptr<IEnum> rows(withParentField(objects, ZELK_FIELD_OFFSET(TableTestObject, parent)));
  view = new TableView(window.get(), session, rows, "Test");
  table = view->getTable();
  table->setPreferredRows(5);
  view->addColumn(new FieldCell(ZELK_FIELD_OFFSET(TableTestObject, name), newTextConvertor(0, NONE), true), "Name",
                  200, true, false);
  view->addColumn(new FieldCell(ZELK_FIELD_OFFSET(TableTestObject, id), newIntegerConvertor(10, 0, NONE, 0), false),
                  "ID", 60, true, false);
  view->addColumn(
      new FieldCell(ZELK_FIELD_OFFSET(TableTestObject, parent), newIntegerConvertor(10, 0, NONE, 0), false), "Parent",
      70, true, false);
  view->addColumn(new ConditionalFieldCell(ZELK_FIELD_OFFSET(TableTestObject, random),
                                           newIntegerConvertor(10, 0, NONE, 0), false),
                  "Random", 55, true, false);
  window->setCenter(view.get());

  IWindow* w = window->getWindow();
  EventListener* click = makeMemberListener(this, &TableTest::onButton);
  // Relies on the button ids being consecutive, from BUTTON_TEST to BUTTON_STEP.
  for (int32_t id = BUTTON_TEST; id <= BUTTON_STEP; ++id)
    subscriptions.push_back(subscribe(buttons->getItemEvents(id), click));
  subscriptions.push_back(subscribe(w->getSetFocusEvent(), makeMemberListener(this, &TableTest::onFocus)));
  subscriptions.push_back(subscribe(w->getDestroyEvent(), makeMemberListener(this, &TableTest::onDestroy)));
  persistence = new PersistentDependence(this, this);
  // Keeps the object alive after openTableTest() drops its pointer; onDestroy() breaks this cycle.
  self = this;
  start();
}

TableTest::~TableTest() {
  timer = nullptr;
  subscriptions.clear();
  persistence = nullptr;
}

void* TableTest::queryInterface(int id) { return id == IID_WINDOW ? getWindow() : nullptr; }

IWindow* TableTest::getWindow() const { return window ? window->getWindow() : nullptr; }

void TableTest::load(const StringMap& s) {
  if (view) view->load(s);
}

void TableTest::save(StringMap::Holder& s) {
  if (view) view->save(s);
}

void TableTest::onButton(IEvent* event) {
  switch (static_cast<ButtonBarEvent*>(event)->getId()) {
    case BUTTON_TEST: start(); break;
    case BUTTON_STOP: stop(); break;
    case BUTTON_STEP:
      // Uses the settings applied last, not unsaved edits in the form, and makes no order check.
      // It also works during a run, so stepCount need not be a multiple of ten at a tick.
      step();
      cout << "step to " << stepCount << endl;
      break;
  }
}

void TableTest::onFocus(IEvent*) {
  if (form && form->getLayout())
    if (IWindow* w = form->getLayout()->getWindow()) w->setFocus();
}

void TableTest::onDestroy(IEvent*) {
  // Clearing self may drop the last other reference, so this one holds the object until the method
  // returns.
  Ptr<TableTest> keep(this);
  stop();
  subscriptions.clear();
  self = nullptr;
}

// ---- the run -----------------------------------------------------------------------------------

double TableTest::random() {
  // The product wraps modulo 2^32 and the upper 16 bits give 0 to 1, both included. Seed 5 becomes
  // 1222621274, whose upper half 18655 yields about 0.285.
  seed = seed * 1103515245u + 12345u;
  return (seed >> 16) / 65535.0;
}

void TableTest::start() {
  // Applied before stop(), so an invalid form leaves a run in progress untouched.
  if (!form || !form->apply(false)) return;
  seed = (uint32_t)settings->seed;
  stop();
  stepCount = 0;
  // A move test keeps the objects of the previous run, since it only re-parents and would have
  // nothing to work on in an empty collection.
  if (!settings->moveTest) {
    objects->reset();
    lastId = 0;
  }
  arm();
}

void TableTest::stop() { timer = nullptr; }

void TableTest::arm() {
  timer = new Timer((uint32_t)settings->interval, function<void()>(this, &TableTest::onTimer));
}

void TableTest::onTimer() {
  Ptr<TableTest> keep(this);
  // Cleared first, so isRunning() is false when the run ends below without arming again.
  timer = nullptr;
  for (int i = 0; i < 10; ++i) step();
  if (!checkOrder()) {
    cout << "check order failed on iter " << stepCount << endl;
    return;
  }
  // The limit is tested once per tick: 25 steps asked for end at 30 when only the timer steps.
  if (settings->steps != 0 && stepCount >= settings->steps) return;
  arm();
}

void TableTest::step() {
  ++stepCount;
  if (settings->moveTest) {
    reparent();
    return;
  }
  // With seed 5 the first draw, 0.285, selects remove(), which finds no object and does nothing;
  // such a step still counts.
  double r = random();
  if (r < 0.25)
    add();
  else if (r < 0.4)
    remove();
  else if (r < 0.7)
    change();
  else if (r < 0.9)
    reparent();
  else
    collapse();
}

TableTestObject* TableTest::walk(uint32_t n) {
  // n = 0 gives the first object; n equal to the count or more gives null.
  BaseObject* o = objects->next(nullptr);
  while (o && n--) o = objects->next(o);
  return static_cast<TableTestObject*>(o);
}

// A draw of exactly 1 gives an index equal to the count, hence null; an empty collection gives
// null too. Callers must check.
TableTestObject* TableTest::pick() { return walk((uint32_t)(objects->size() * random())); }

int32_t TableTest::randomParent(TableTestObject* object) {
  // With fewer than ten objects allowed the walk may never run past the end, and an only
  // object could only be its own parent: after many draws it becomes a root.
  for (int tries = 0; tries < 1000; ++tries) {
    // The share added to the count lets draws run past the end and choose a root: with a maximum
    // of 10 and 4 objects, draws from 0.8 up give -1.
    TableTestObject* p = walk((uint32_t)((settings->maxObjects / 10 + (int32_t)objects->size()) * random()));
    int32_t parent = p ? p->id : -1;
    // The chain of parents from the candidate must not come back to the object; the walk
    // stops at the first id that is no object (a chain is never longer than the objects).
    bool cycle = false;
    int32_t at = parent;
    // If 2 is under 1 and 3 under 2, candidate 3 for object 1 leads 3, 2, 1 and is rejected.
    for (uint32_t hops = 0; at != -1 && hops <= objects->size(); ++hops) {
      if (object && at == object->id) {
        cycle = true;
        break;
      }
      // A parent id can outlive its object, because remove() leaves the children's parent fields
      // as they are.
      TableTestObject* up = objects->get((uint32_t)at);
      at = up ? up->parent : -1;
    }
    if (!cycle) return parent;
  }
  return -1;
}

void TableTest::add() {
  if ((int32_t)objects->size() >= settings->maxObjects) return;
  int32_t id = ++lastId;
  Ptr<TableTestObject> o(new TableTestObject(id, formatString("obj %d", id)));
  // Parent and number are set before the object joins the collection, so the addition is announced
  // with its final values.
  o->parent = randomParent(o);
  o->random = (int32_t)(random() * 100);
  objects->add(o);
}

void TableTest::remove() {
  if (TableTestObject* o = pick()) objects->remove(o->getId());
}

void TableTest::change() {
  // The 30 extra places make many changes miss: with 10 objects, only draws below 0.25 reach one.
  TableTestObject* o = walk((uint32_t)((objects->size() + 30) * random()));
  if (!o) return;
  o->random = (int32_t)(random() * 100);
  objects->emit(ENUM_CHANGED, o);
}

void TableTest::reparent() {
  TableTestObject* o = pick();
  if (!o) return;
  o->parent = randomParent(o);
  // Writing the field alone tells nobody; this event lets the table move the row.
  objects->emit(ENUM_CHANGED, o);
}

void TableTest::collapse() {
  vector<uint32_t> ids;
  // Takes one draw per object, so the number of objects affects all later draws.
  for (BaseObject* o = objects->next(nullptr); o; o = objects->next(o))
    if (random() < 0.1) ids.push_back(o->getId());
  if (table) table->setCollapsedItems(ids);
}

vector<uint32_t> TableTest::shownIds() {
  vector<uint32_t> ids;
  for (uint32_t id = table->neighbourId(NONE, false); id != NONE; id = table->neighbourId(id, false))
    ids.push_back(id);
  return ids;
}

bool TableTest::checkOrder() {
  if (!table) return true;
  // Rows wait for the next paint after a reset: the check reads them now.
  table->rows->rebuildIfPending();
  // Must be read before the sort order is touched, or both lists would come from the fresh sort.
  vector<uint32_t> before = shownIds();
  vector<uint32_t> order;
  table->getSortOrder(order);
  // Goes through an empty order and back so that the rows are sorted anew under the operator's own
  // order, which is in place again afterwards.
  table->setSortOrder(vector<uint32_t>());
  table->setSortOrder(order);
  vector<uint32_t> after = shownIds();
  bool same = before.size() == after.size();
  for (uint32_t i = 0; same && i < before.size(); ++i) same = before[i] == after[i];
  if (!same) cout << "TABLE TEST: order mismatch" << endl;
  return same;
}
