// The "Contents" pane over the test server's demo seed on the test's display: the lists it
// offers (those whose panes are listed, never the element lists, then every panel, map and
// chart), opening a row with one or two real clicks as the configuration says, dragging a
// row out, undo and redo with real clicks (what the server received in its transcript, and
// the buttons following the server's history), "Settings" with the configuration window
// hook and with an empty configuration list, "Open Separately", and the panels list pane.
#include "tests/client/panes/pane_peer_fixture.h"
#include "base/member_listener.h"
#include "client/panes/pane_openers.h"
#include "client/panes/pane_registry.h"
#include "client/panes/panels_list_pane.h"
#include "client/panes/type_panel.h"
#include "gui/buttonbar.h"
#include "gui/table.h"
#include "message/vocabulary.h"
#include "tests/gui/gui_test_util.h"

using namespace panetest;

namespace {

const uint32_t NONE = 0xFFFFFFFFu;

// Records the objects of the PaneEvents it is told.
class Told : public EventListener {
public:
  void onEvent(IEvent* event) override {
    PaneEvent* e = static_cast<PaneEvent*>(event);
    ids.push_back(e && e->getObject() ? e->getObject()->getId() : NONE);
    panes.push_back(e ? e->getPane() : nullptr);
  }
  std::vector<uint32_t> ids;
  std::vector<IPane*> panes;
};

// A listed pane that the registry would make for a list (the test only needs its name).
IPane* makeNothing(Session*, IWindow*, BaseObject*) { return nullptr; }

int configWindows = 0;
IBase* newConfigWindow(Session*, AMirror* configs, ObjectArray* objects) {
  ++configWindows;
  Size size(200, 100);
  return newTopWindow(nullptr, string("Server Configuration"), nullptr, 0, 0, true, &size);
}

std::vector<uint32_t> panelWindows;
IPane* openPanelWindow(Session*, IWindow*, uint32_t id) {
  panelWindows.push_back(id);
  return nullptr;
}

class TypePanelTest : public PanePeerTest {
protected:
  Ptr<IPane> pane;
  TypePanel* contents = nullptr;

  void SetUp() override {
    PanePeerTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    // The lists whose panes stand registered and listed in the program (the demo's own),
    // "Snmp Profile" registered but not listed.
    PaneRegistry* registry = getPaneRegistry();
    for (const char* listed : {"Device", "Network", "Link", "Network Map", "Network Map Element", "Service", "Probe",
                               "Notification", "Tool", "Function", "File", "Chart", "Chart Line", "Panel Element",
                               "Mib Node", "History Action"})
      registry->registerPane(string(listed), &makeNothing, true);
    for (const char* unlisted : {"Device Type", "Link Type", "Mib Module", "Snmp Profile", "Device Group", "Data Source"})
      registry->registerPane(string(unlisted), &makeNothing, false);
    configWindows = 0;
    panelWindows.clear();
    PaneOpeners::newConfigWindow = &newConfigWindow;
    PaneOpeners::openPanelWindow = &openPanelWindow;
  }
  void TearDown() override {
    if (pane && pane->queryInterface(IID_WINDOW)) queryAs<IWindow>(pane, IID_WINDOW)->destroy();
    pane = nullptr;
    PaneOpeners::newConfigWindow = nullptr;
    PaneOpeners::openPanelWindow = nullptr;
    releasePaneRegistry();
    PanePeerTest::TearDown();
  }
  // The Contents pane as the registry makes it for the root list.
  void open() {
    Ptr<ObjectList> root(new ObjectList);
    root->type = string("Object List");
    pane = getPaneRegistry()->createPane(session, top->getWindow(), root);
    ASSERT_TRUE(pane);
    contents = static_cast<TypePanel*>(pane.get());
    show(pane);
    ASSERT_TRUE(pump([&] { return contents->isLoaded(); }));
    contents->getTable()->rows->rebuildIfPending();
    top->getWindow()->update();
  }
  ButtonBar* bar() { return contents->getToolbar(); }
  bool enabled(int32_t id) { return bar()->findItem(id) && bar()->findItem(id)->enabled; }
  std::string tip(int32_t id) { return text(bar()->findItem(id)->toolTip); }
  // The rows: name and depth, in display order.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    TableRows* r = contents->getTable()->rows;
    for (TableRow* row = r->firstShown(); row; row = r->nextShown(row))
      out.push_back(std::string(row->depth() * 2, ' ') + text(row->object->name));
    return out;
  }
  TableRow* rowNamed(const char* name) {
    TableRows* r = contents->getTable()->rows;
    for (TableRow* row = r->firstShown(); row; row = r->nextShown(row))
      if (row->object->name == name) return row;
    return nullptr;
  }
  // Clicks the row (x pixels into it); done when the table has reported it (its click
  // event, or its activation for a double click).
  void clickRow(const char* name, const char* clicks, int32_t x = 60, bool doubled = false) {
    TableRow* row = rowNamed(name);
    ASSERT_TRUE(row) << name;
    Rect r = contents->getTable()->rowRect(row);
    Table* table = contents->getTable();
    Ptr<EventCount> seen(new EventCount);
    Ptr<IBase> subscription(subscribe(doubled ? table->activateEvent() : table->clickEvent(), seen));
    click(table->getWindow(), Point(r.left + x, (r.top + r.bottom) / 2), clicks);
    ASSERT_TRUE(pump([&] { return seen->count > 0; }, 5000)) << name << ": the table saw no " << clicks;
  }
  void clickItem(int32_t id) {
    Rect r = bar()->itemRect(id);
    click(bar()->getWindow(), Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  // The undo and redo commands the server received on the root list, in order.
  std::vector<std::string> undoRedoReceived() {
    std::vector<std::string> out;
    for (const Received& r : received())
      if (r.to == "103, 1" && (r.cmd == "10" || r.cmd == "11")) out.push_back(r.cmd == "10" ? "undo" : "redo");
    return out;
  }
  // A change made through the confirmer: one step of the server's history.
  void rename(uint32_t id, const char* name) {
    AMirror* devices = session->getDeviceMirror();
    ASSERT_TRUE(pump([&] { return devices->isSynced(); }));
    ASSERT_TRUE(devices->find(id));
    Ptr<BaseObject> copy(devices->create());
    devices->copy(copy, devices->find(id));
    copy->name = string(name);
    Confirmer* c = session->confirmer();
    c->begin(nullptr, Confirmer::Completion());
    c->add(devices, nv::CMD_SETOBJ, copy, NONE);
    c->commitNow();
    ASSERT_TRUE(pump([&] { return devices->find(id) && devices->find(id)->name == name; }));
  }
};

TEST_F(TypePanelTest, TheContentsListTheServersListsPanelsMapsAndCharts) {
  open();
  EXPECT_EQ(text(contents->getTitle()), "Contents");
  EXPECT_EQ(contents->getForbiddenCellActions(), 255u);
  // Column "Contents" only; no standard commands; Undo, Redo, Settings.
  std::vector<int32_t> ids;
  for (ButtonBarItem* item : bar()->getItems())
    if (item->id >= 500) ids.push_back(item->id);
  EXPECT_EQ(ids, (std::vector<int32_t>{500, 501, 502, 503, 504}));
  EXPECT_FALSE(bar()->findItem(ListPane::ITEM_ADD));
  TableHeader* header = contents->getTable()->rows->header;
  ASSERT_EQ(header->count() - header->fixedColumns, 1u);
  EXPECT_EQ(text(header->column(header->fixedColumns)->title), "Contents");
  std::vector<std::string> shown = rows();
  auto has = [&](const std::string& row) { return std::find(shown.begin(), shown.end(), row) != shown.end(); };
  // The listed lists of the demo's root list, by their names.
  AMirror* root = session->findMirror(1);
  for (BaseObject* o = root->next(nullptr); o; o = root->next(o)) {
    ObjectList* list = static_cast<ObjectList*>(o);
    bool element = o->getId() == 74 || o->getId() == 75 || o->getId() == 77;
    bool listed = getPaneRegistry()->isListed(list->type);
    EXPECT_EQ(has(text(o->name)), listed && !element) << text(o->name) << " (" << text(list->type) << ")";
  }
  EXPECT_TRUE(has("Device")) << ::testing::PrintToString(shown);
  EXPECT_FALSE(has("Snmp Profile"));
  EXPECT_FALSE(has("Network Map Element"));
  // Every panel, map and chart, under the entry of its list.
  for (const char* nested : {"  Main", "  Headquarters", "  Branch", "  Wireless floor"}) {
    EXPECT_TRUE(has(nested)) << nested << " in " << ::testing::PrintToString(shown);
  }
  // The server adds a map: it shows.
  control("add 10 name=Annex type=\"Network Map Element\"");
  ASSERT_TRUE(pump([&] {
    contents->getTable()->rows->rebuildIfPending();
    return rowNamed("Annex") != nullptr;
  }));
}

TEST_F(TypePanelTest, ARowOpensWithOneOrTwoClicksAsTheConfigurationSays) {
  open();
  Ptr<Told> opened(new Told), dragged(new Told);
  pane->setOpenListener(opened);
  pane->setDragListener(dragged);
  struct Case {
    uint32_t behaviour;
    const char* clicks;
    bool opens;
  };
  const Case cases[] = {
      {1, "click 1", false},
      {1, "click --repeat 2 --delay 80 1", true},
      {0, "click 1", true},
      {2, "click 1", false},
      {2, "click --repeat 2 --delay 80 1", true},
  };
  // Each case clicks 12 pixels right of the one before, out of the system's double-click
  // square, so that no click pairs with the last one of the case before. The table's own
  // report of each click is awaited before the pane's answer is judged (the pane hears it
  // first).
  int32_t x = 20;
  for (const Case& c : cases) {
    control("set 3 100 contentsPaneBehavior=" + std::to_string(c.behaviour));
    ASSERT_TRUE(pump([&] { return contents->contentsBehavior() == c.behaviour; }));
    opened->ids.clear();
    const bool doubled = std::string(c.clicks).find("--repeat 2") != std::string::npos;
    ASSERT_NO_FATAL_FAILURE(clickRow("Device", c.clicks, x += 12, doubled));
    if (c.opens) {
      ASSERT_TRUE(pump([&] { return !opened->ids.empty(); }, 5000)) << c.behaviour << " " << c.clicks;
      EXPECT_EQ(opened->ids[0], 15u) << "the root entry of the devices";
      EXPECT_EQ(opened->panes[0], nullptr) << "the Contents pane names no pane";
    } else {
      EXPECT_TRUE(opened->ids.empty()) << c.behaviour << " " << c.clicks;
    }
  }
  // A row dragged out tells the drag listener (real input: press, move, release).
  TableRow* row = rowNamed("Headquarters");
  ASSERT_TRUE(row);
  Rect r = contents->getTable()->rowRect(row);
  std::string from = screen(contents->getTable()->getWindow(), Point(r.left + 40, (r.top + r.bottom) / 2));
  std::string to = screen(contents->getTable()->getWindow(), Point(r.left + 90, (r.top + r.bottom) / 2 + 40));
  run("xdotool mousemove " + from + " mousedown 1 mousemove_relative 3 3 sleep 0.1 mousemove " + to + " mouseup 1");
  ASSERT_TRUE(pump([&] { return !dragged->ids.empty(); }, 5000));
  EXPECT_EQ(dragged->ids[0], 1500u);
  // Without listeners nothing happens.
  pane->setOpenListener(nullptr);
  pane->setDragListener(nullptr);
  ASSERT_NO_FATAL_FAILURE(clickRow("Device", "click --repeat 2 --delay 80 1", x += 12, true));
}

// Undo and redo send the server's undo and redo, and the buttons follow the server's
// history: the step they would undo or redo in their tooltips.
TEST_F(TypePanelTest, UndoAndRedoFollowTheServersHistory) {
  open();
  EXPECT_FALSE(enabled(500));
  EXPECT_FALSE(enabled(501));
  EXPECT_EQ(tip(500), "Nothing to undo");
  EXPECT_EQ(tip(501), "Nothing to redo");
  rename(2000, "core-1");
  ASSERT_TRUE(pump([&] { return enabled(500); }));
  rename(2001, "edge-1");
  ASSERT_TRUE(pump([&] { return control("history") == "+1 object of type Device changed; +1 object of type Device changed"; }));
  EXPECT_EQ(tip(500), "Undo: 1 object of type Device changed");
  EXPECT_FALSE(enabled(501));
  struct Step {
    int32_t button;
    const char* history;
    bool undo, redo;
    const char* name2000;
    const char* name2001;
  };
  const Step steps[] = {
      {500, "+1 object of type Device changed; -1 object of type Device changed", true, true, "core-1", "edge-router"},
      {500, "-1 object of type Device changed; -1 object of type Device changed", false, true, "core-router",
       "edge-router"},
      {501, "+1 object of type Device changed; -1 object of type Device changed", true, true, "core-1", "edge-router"},
      {501, "+1 object of type Device changed; +1 object of type Device changed", true, false, "core-1", "edge-1"},
  };
  AMirror* devices = session->getDeviceMirror();
  std::vector<std::string> sent;
  for (const Step& s : steps) {
    clickItem(s.button);
    sent.push_back(s.button == 500 ? "undo" : "redo");
    ASSERT_TRUE(pump([&] { return undoRedoReceived() == sent; }, 5000)) << ::testing::PrintToString(undoRedoReceived());
    ASSERT_TRUE(pump([&] {
      return control("history") == s.history && enabled(500) == s.undo && enabled(501) == s.redo &&
             devices->find(2000) && devices->find(2000)->name == s.name2000 && devices->find(2001) &&
             devices->find(2001)->name == s.name2001;
    }, 5000)) << control("history") << " undo " << enabled(500) << " redo " << enabled(501);
    EXPECT_EQ(tip(500), s.undo ? "Undo: 1 object of type Device changed" : "Nothing to undo");
    EXPECT_EQ(tip(501), s.redo ? "Redo: 1 object of type Device changed" : "Nothing to redo");
    settle(200);
  }
  // A new change drops what could be redone.
  clickItem(500);
  ASSERT_TRUE(pump([&] { return enabled(501); }, 5000));
  rename(2002, "branch-1");
  ASSERT_TRUE(pump([&] { return !enabled(501) && enabled(500); }, 5000));
  EXPECT_EQ(tip(501), "Nothing to redo");
  // The commands carry nothing but the system's keys.
  for (const Received& r : received()) {
    if (r.to != "103, 1" || (r.cmd != "10" && r.cmd != "11")) continue;
    for (const auto& f : r.fields) EXPECT_EQ(f.first.rfind("SYS_", 0), 0u) << r.body;
  }
}

TEST_F(TypePanelTest, SettingsOpensTheConfigurationOnceAndFollowsTheList) {
  open();
  ASSERT_TRUE(enabled(TypePanel::ITEM_SETTINGS_BUTTON));
  clickItem(TypePanel::ITEM_SETTINGS_BUTTON);
  ASSERT_TRUE(pump([&] { return configWindows == 1; }, 5000));
  WindowManager* manager = session->windowManager();
  EXPECT_TRUE(manager->activate(string("config"), 100, false));
  contents->onSettings(nullptr);
  EXPECT_EQ(configWindows, 1) << "the open window comes to the front";
  // The server takes the configuration away: "Settings" turns off, and asked anyway it
  // opens nothing (no assertion).
  control("remove 3 100");
  ASSERT_TRUE(pump([&] { return !enabled(TypePanel::ITEM_SETTINGS_BUTTON); }, 5000));
  manager->closeAll();
  settle(100);
  contents->onSettings(nullptr);
  EXPECT_EQ(configWindows, 1);
  // It comes back.
  control("add 3 id=101 name=\"Server Configuration\" confirmRemove=yes contentsPaneBehavior=1");
  ASSERT_TRUE(pump([&] { return enabled(TypePanel::ITEM_SETTINGS_BUTTON); }, 5000));
  contents->onSettings(nullptr);
  EXPECT_EQ(configWindows, 2);
  EXPECT_TRUE(manager->activate(string("config"), 101, false));
}

TEST_F(TypePanelTest, AnEmptyConfigurationListLeavesSettingsOff) {
  control("remove 3 100");
  AMirror* configs = session->mirrorOf<Config>();
  ASSERT_TRUE(pump([&] { return configs->size() == 0; }));
  LogCapture log;
  open();
  EXPECT_FALSE(enabled(TypePanel::ITEM_SETTINGS_BUTTON));
  contents->onSettings(nullptr);
  EXPECT_EQ(configWindows, 0);
  EXPECT_NE(log.stop().find("TypePanel: the server has no configuration to show"), std::string::npos);
  // Without a configuration a row opens with a double click.
  EXPECT_EQ(contents->contentsBehavior(), 1u);
}

TEST_F(TypePanelTest, OpenSeparatelyOpensAPanelWindowOfTheRow) {
  open();
  TableRow* row = rowNamed("Headquarters");
  ASSERT_TRUE(row);
  Ptr<RecordingMenu> menu(new RecordingMenu);
  TableMenuEvent over(menu, row->object, 0);
  contents->fillTableMenu(&over);
  EXPECT_EQ(menu->ids, std::vector<int32_t>{TypePanel::ITEM_OPEN_SEPARATELY});
  Ptr<RecordingMenu> empty(new RecordingMenu);
  TableMenuEvent none(empty, nullptr, 0);
  contents->fillTableMenu(&none);
  EXPECT_TRUE(empty->ids.empty());
  MenuChoiceEvent chosen(TypePanel::ITEM_OPEN_SEPARATELY, 0, row->id());
  contents->onTableMenuCommand(&chosen);
  EXPECT_EQ(panelWindows, std::vector<uint32_t>{1500});
}

TEST_F(TypePanelTest, ThePanelsListPane) {
  AMirror* root = session->findMirror(1);
  BaseObject* entry = root->find(59);
  ASSERT_TRUE(entry);
  Ptr<IPane> panels(getPaneRegistry()->createPane(session, top->getWindow(), entry));
  ASSERT_TRUE(panels);
  PanelsListPane* list = dynamic_cast<PanelsListPane*>(panels.get());
  ASSERT_TRUE(list);
  show(panels);
  EXPECT_EQ(text(panels->getTitle()), "Panels");
  EXPECT_EQ(list->getFlags(), 0xCEu);
  AMirror* mirror = list->getMirror();
  ASSERT_TRUE(mirror);
  ASSERT_TRUE(pump([&] { return mirror->isSynced(); }));
  list->getTable()->rows->rebuildIfPending();
  EXPECT_EQ(list->getTable()->rows->shownCount(), mirror->size());
  TableHeader* header = list->getTable()->rows->header;
  std::vector<std::string> titles;
  for (uint32_t i = header->fixedColumns; i < header->count(); ++i) titles.push_back(text(header->column(i)->title));
  EXPECT_EQ(titles, (std::vector<std::string>{"", "Name", "Notes"}));
  EXPECT_TRUE(getPaneRegistry()->isListed(string("Panel")));
  EXPECT_TRUE(getPaneRegistry()->isListed(string("Object List")));
  queryAs<IWindow>(panels, IID_WINDOW)->destroy();
}

}  // namespace
