// A diagnostic window that drives a table view over a local collection with random
// additions, removals, changes, re-parentings and collapses, and after every ten steps
// checks that the table's row order, kept up to date change by change, equals the order it
// computes from scratch ("TABLE TEST: order mismatch" when not). The random numbers come
// from the window's own generator, so a seed always gives the same run.
//
//   openTableTest(session);            // the managed window "testTable"; a run starts
//
// The window is "Test Table": the settings (seed, steps (0: without end), interval in ms,
// most objects, re-parenting only) with the buttons "Test", "Stop" and "Step" above the
// table of the objects (Name, ID, Parent, Random). Nothing in the client's menus opens it.
// GUI thread only.
#pragma once
#include "base/ibase.h"
#include "base/timer.h"
#include "base/vector.h"
#include "gui/persist.h"
#include "model/baseobject.h"
#include "model/collection.h"

class ButtonBar;
class Form;
class IEvent;
class IWindow;
class Session;
class Table;
class TableView;
class TopWindow;

// What a run does.
class TableTestSettings : public BaseObject {
public:
  static ObjectInterface* typeInterface() { return nullptr; }
  int32_t seed = 5;
  int32_t steps = 0;
  int32_t interval = 0;
  int32_t maxObjects = 10;
  bool moveTest = false;
};

// One row of the test: a name, a parent id (-1 none) and a random number 0-99.
class TableTestObject : public BaseObject {
public:
  TableTestObject(int32_t id, const string& name) : BaseObject(id, nullptr) { this->name = name; }
  static ObjectInterface* typeInterface() { return nullptr; }
  int32_t parent = -1;
  int32_t random = 0;
};

class TableTest : public IBase, public IPersistent {
public:
  enum { BUTTON_TEST = 0, BUTTON_STOP = 1, BUTTON_STEP = 2 };

  // Makes the window (not shown: the window manager shows it) and starts a run.
  explicit TableTest(Session* session);
  ~TableTest() override;
  // 1 the top-level window.
  void* queryInterface(int id) override;

  // A run with the form's settings (nothing when the form is not valid).
  void start();
  // Cancels the pending timer.
  void stop();
  // One random operation.
  void step();
  // The order check; false (logged) on a mismatch.
  bool checkOrder();
  // The generator's next value, 0 to a little above 1.
  double random();

  void load(const StringMap& settings) override;
  void save(StringMap::Holder& settings) override;

  IWindow* getWindow() const;
  TableTestSettings* getSettings() const { return settings; }
  Form* getForm() const { return form; }
  ButtonBar* getButtons() const { return buttons; }
  TableView* getView() const { return view; }
  Table* getTable() const { return table; }
  TypedCollection<TableTestObject>* getObjects() const { return objects; }
  int32_t getStepCount() const { return stepCount; }
  bool isRunning() const { return timer.get() != nullptr; }

private:
  void onTimer();
  void onButton(IEvent* event);
  void onFocus(IEvent* event);
  void onDestroy(IEvent* event);
  void arm();
  // The object index floor(count * random) from the first; null past the end.
  TableTestObject* pick();
  TableTestObject* walk(uint32_t n);
  // A parent whose chain of parents does not lead back to the object.
  int32_t randomParent(TableTestObject* object);
  void add();
  void remove();
  void change();
  void reparent();
  void collapse();
  // The ids of the shown rows in display order.
  vector<uint32_t> shownIds();

  Ptr<TableTestSettings> settings;
  Ptr<ButtonBar> buttons;
  Ptr<Form> form;
  Ptr<TableView> view;
  Ptr<Table> table;
  Ptr<TypedCollection<TableTestObject>> objects;
  Ptr<TopWindow> window;
  vector<Ptr<IBase>> subscriptions;
  Ptr<PersistentDependence> persistence;
  Ptr<Timer> timer;
  int32_t stepCount;
  int32_t lastId;
  uint32_t seed;
  // The window holds the test until it is destroyed.
  Ptr<IBase> self;
};

// Brings the table self-test window ("testTable") of the session's window manager to the
// front, or opens it; nothing without a window manager.
void openTableTest(Session* session);
