// The SNMP walk window's row menu and module filters against the test server's SNMP agent
// of the demo router (10.1.0.1, community "public", with two interface counters added) and
// the demo seed's piece of the MIB (grown by the interfaces group of IF-MIB, sysName in both
// modules), with real input: a right click on a row of the "List" tab and the menu's items
// chosen with the keys. "Copy Oid" and "Copy Value" put the dotted identifier and the value
// text on the Win32 clipboard; "Create Probe" opens a new probe above the walk window with
// the result's SNMP fields, and Apply sends the add with them; "Create Data Source" gives
// the oid_raw code by the value's type (Counter32 and Counter64 as rates in "x/s", a string
// as it is) and Apply sends it. The menu's items per row kind (branch rows of the tree hold
// no result, an empty value has nothing to copy) and the "Module" filters of the three tabs
// (a node in two modules is found under each) as tables of cases.
#include "tests/client/windows/window_peer_fixture.h"  // first: Winsock's headers before the C library's
#include "client/tools/snmp/snmp_text.h"
#include "client/tools/snmp_walk_window.h"
#include "client/windows/data_source_window.h"
#include "client/windows/probe_window.h"
#include "gui/clipboard.h"
#include "gui/combobox.h"
#include "gui/statusbar.h"
#include "gui/core/treetable_rows.h"
#include "gui/tabbedpane.h"
#include "gui/table.h"
#include "model/types/chart.h"
#include "model/types/mib.h"
#include "model/types/service.h"
#include "model/types/snmp_profile.h"
#include "tests/client/windows/view_rows.h"
#include "tests/gui/menu_keys.h"
#include <set>

using namespace windowtest;

namespace {

const uint32_t ROUTER = 0x0100010Au;  // 10.1.0.1, first byte first
const uint32_t PROFILE = 1100;        // "public v2c"
const uint32_t SNMPV2_MIB = 1970, IF_MIB = 1971;

const char SYS_DESCR[] = "1.3.6.1.2.1.1.1.0";
const char SYS_UPTIME[] = "1.3.6.1.2.1.1.3.0";
const char SYS_NAME[] = "1.3.6.1.2.1.1.5.0";
const char IF_INDEX[] = "1.3.6.1.2.1.2.2.1.1.1";
const char IF_IN_OCTETS[] = "1.3.6.1.2.1.2.2.1.10.1";
const char HC_IN_OCTETS[] = "1.3.6.1.2.1.31.1.1.1.6.1";
const char IF_ALIAS[] = "1.3.6.1.2.1.31.1.1.1.18.1";

// The menu's item at the position (from 0) with the keys: the first "Down" lights the first
// item, each further one the next; then Return.
std::string itemKeys(int position) {
  std::string keys;
  for (int i = 0; i <= position; ++i) keys += "Down ";
  return keys + "Return";
}

class WalkMenuTest : public WindowPeerTest {
protected:
  void SetUp() override {
    WindowPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The router's agent: the seed's system group and two counters of its first interface.
    control("snmp 10.1.0.1 public 1.3.6.1.2.1.2.2.1.10.1 c:123456");
    control("snmp 10.1.0.1 public 1.3.6.1.2.1.31.1.1.1.6.1 q:5000000000");
    control("snmp 10.1.0.1 public 1.3.6.1.2.1.31.1.1.1.18.1 s:\"\"");
    control("snmp 10.1.0.1 public 1.3.6.1.2.1.2.2.1.1.1 i:1");
    // The seed's ifEntry (IF-MIB; its ifIndex in both modules) grows ifInOctets; sysName is
    // in both modules too.
    control("add 53 id=1944 name=ifInOctets oid=10 parentID=1974 type=6 access=18 moduleIDs=1971");
    control("set 53 1974 childrenIDs=1975,1976,1944");
    control("set 53 1969 moduleIDs=1970,1971");
    mib = session->mirrorOf<MibNode>();
    AMirror* modules = session->mirrorOf<MibModule>();
    probes = session->mirrorOf<Probe>();
    sources = session->mirrorOf<DataSource>();
    AMirror* profiles = session->mirrorOf<SnmpProfile>();
    ASSERT_TRUE(mib && modules && probes && sources && profiles);
    ASSERT_TRUE(pump([&] {
      return mib->isSynced() && modules->isSynced() && probes->isSynced() && sources->isSynced() &&
             profiles->isSynced() && mib->find(1944) && modules->size() == 2;
    }));
    record<newProbeWindow>("Probe");
    record<newDataSourceWindow>("Data Source");
  }
  void TearDown() override {
    if (walk && walk->getWindow()) walk->getWindow()->destroy();
    walk = nullptr;
    WindowPeerTest::TearDown();
  }

  // The window walks the router's whole tree with the profile at once.
  void openWalk() {
    walk = new SnmpWalkWindow(session, ROUTER, PROFILE);
    ASSERT_TRUE(walk->getWindow());
    // Shown as the launcher shows it.
    session->windowManager()->open(walk, string("snmpwalk"), (int32_t)ROUTER, nullptr);
    ASSERT_TRUE(pump([&] { return !walk->getView()->isWalking(); }, 15000));
    ASSERT_EQ(walk->getView()->getList()->size(), 7u) << text(walk->getStatus()->findField(1)->text);
    Rect at(300, 60, 300 + 700, 60 + 500);
    walk->getWindow()->setRect(nullptr, &at, 0);
    walk->getWindow()->layout();
    settle(100);
  }
  // The shown row of the table whose result has the identifier (null when none).
  static TableRow* rowOf(Table* table, const char* oid) {
    table->rows->rebuildIfPending();
    for (TableRow* r = table->rows->firstShown(); r; r = table->rows->nextShown(r))
      if (static_cast<SnmpWalkNode*>(r->object.get())->oid.toString() == string(oid)) return r;
    return nullptr;
  }
  static SnmpWalkNode* nodeOf(SnmpWalkView* view, const char* oid) {
    TypedCollection<SnmpWalkNode>* list = view->getList();
    for (BaseObject* o = list->next(nullptr); o; o = list->next(o))
      if (static_cast<SnmpWalkNode*>(o)->oid.toString() == string(oid)) return static_cast<SnmpWalkNode*>(o);
    return nullptr;
  }
  // A right click on the row of the "List" tab, then the menu's item at the position (from 0)
  // chosen with the keys; done when `done` holds. The menu's loop runs inside the test's
  // pump, so the keys come from outside once the menu is up.
  bool chooseFromRowMenu(const char* oid, int position, const std::function<bool()>& done) {
    Table* table = walk->getListView()->getTable();
    TableRow* row = rowOf(table, oid);
    if (!row) return false;
    EXPECT_TRUE(bringToFront(walk->getWindow()));
    Rect r = table->rowRect(row);
    MenuKeys keys(itemKeys(position));
    click(table->getWindow(), Point(r.left + 40, (r.top + r.bottom) / 2), "sleep 0.2 click 3");
    bool answered = pump(done, 10000);
    EXPECT_TRUE(keys.typed());
    return answered;
  }
  static std::string clip() { return text(getClipboard()->getText()); }
  // The ids of the row menu's items for a row of the table.
  std::vector<int32_t> menuOf(Table* table, BaseObject* row) {
    Ptr<RecordingMenu> menu(new RecordingMenu);
    TableMenuEvent event(menu, row, 0);
    walk->fillTableMenu(&event);
    return menu->ids;
  }
  // The new object's window the opener made last, once made.
  ObjectWindow* madeWindow() {
    pump([&] { return recordedWindow() != nullptr; }, 5000);
    return recordedWindow();
  }
  static std::string field(const Received& r, const std::string& name) {
    for (const auto& f : r.fields)
      if (f.first == name) return f.second;
    return "(none)";
  }
  // Apply on a new object's window: the one add the server received, to the list.
  Received applyAndAdd(ObjectWindow* w, const std::string& list) {
    size_t from = received().size();
    press(w, ObjectWindow::BUTTON_APPLY);
    std::vector<Received> adds;
    pump([&] {
      adds = commandsFrom(from, list, nv::CMD_ADDOBJ);
      return !adds.empty();
    }, 10000);
    if (adds.size() != 1) {
      ADD_FAILURE() << adds.size() << " adds to " << list << "; status: " << text(w->getStatusText());
      return Received();
    }
    return adds[0];
  }

  Ptr<SnmpWalkWindow> walk;
  AMirror* mib = nullptr;
  AMirror* probes = nullptr;
  AMirror* sources = nullptr;
};

TEST_F(WalkMenuTest, CopyOidAndCopyValuePutTheRowsTextsOnTheClipboard) {
  openWalk();
  getClipboard()->setText("before");
  ASSERT_TRUE(chooseFromRowMenu(SYS_NAME, 0, [&] { return clip() != "before"; })) << "the menu did not answer";
  EXPECT_EQ(clip(), SYS_NAME);
  ASSERT_TRUE(chooseFromRowMenu(SYS_NAME, 1, [&] { return clip() != SYS_NAME; })) << "the menu did not answer";
  EXPECT_EQ(clip(), "core-router");
  // A Counter64 by its number; the time ticks as the list shows them.
  ASSERT_TRUE(chooseFromRowMenu(HC_IN_OCTETS, 1, [&] { return clip() != "core-router"; }));
  EXPECT_EQ(clip(), "5000000000");
  ASSERT_TRUE(chooseFromRowMenu(SYS_UPTIME, 1, [&] { return clip() != "5000000000"; }));
  EXPECT_EQ(clip(), "1d 00:00:01.23");
}

TEST_F(WalkMenuTest, TheMenusItemsByRow) {
  openWalk();
  using Ids = std::vector<int32_t>;
  const Ids all = {SnmpWalkWindow::MENU_COPY_OID, SnmpWalkWindow::MENU_COPY_VALUE, SnmpWalkWindow::MENU_CREATE_PROBE,
                   SnmpWalkWindow::MENU_CREATE_DATA_SOURCE};
  Table* list = walk->getListView()->getTable();
  Table* tree = walk->getTreeView()->getTable();
  TypedCollection<SnmpWalkNode>* treeRows = walk->getView()->getTree();
  auto treeRow = [&](const char* name) -> BaseObject* {
    for (BaseObject* o = treeRows->next(nullptr); o; o = treeRows->next(o))
      if (text(o->name) == name) return o;
    return nullptr;
  };
  struct Case {
    const char* what;
    Table* table;
    BaseObject* row;
    Ids items;
  } cases[] = {
      {"a list row", list, nodeOf(walk->getView(), SYS_NAME), all},
      {"a list row without a value text", list, nodeOf(walk->getView(), IF_ALIAS),
       {SnmpWalkWindow::MENU_COPY_OID, SnmpWalkWindow::MENU_CREATE_PROBE, SnmpWalkWindow::MENU_CREATE_DATA_SOURCE}},
      {"a leaf of the tree", tree, treeRow("sysName=core-router"), all},
      {"a branch of the tree", tree, treeRow("system"), {SnmpWalkWindow::MENU_COPY_OID}},
      {"no row", list, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.what != std::string("no row")) { ASSERT_TRUE(c.row); }
    EXPECT_EQ(menuOf(c.table, c.row), c.items);
  }
  // The tree's leaf copies its whole identifier, a branch its own.
  getClipboard()->setText("before");
  walk->copyOid(static_cast<SnmpWalkNode*>(treeRow("sysName=core-router")));
  EXPECT_EQ(clip(), SYS_NAME);
  walk->copyOid(static_cast<SnmpWalkNode*>(treeRow("system")));
  EXPECT_EQ(clip(), "1.3.6.1.2.1.1");
  walk->copyOid(static_cast<SnmpWalkNode*>(treeRow("ifInOctets")));
  EXPECT_EQ(clip(), "1.3.6.1.2.1.2.2.1.10");
  walk->copyOid(static_cast<SnmpWalkNode*>(treeRow("1=123456")));
  EXPECT_EQ(clip(), IF_IN_OCTETS);
}

TEST_F(WalkMenuTest, CreateProbeOpensANewProbeAboveTheWalkAndApplySendsItsFields) {
  openWalk();
  ASSERT_TRUE(chooseFromRowMenu(SYS_NAME, 2, [&] { return recordedWindow() != nullptr; })) << "no probe window";
  ObjectWindow* w = madeWindow();
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  ASSERT_TRUE(dynamic_cast<ProbeWindow*>(w));
  EXPECT_EQ(w->getMirror(), probes);
  // Above the walk window.
  EXPECT_EQ(GetWindow(w->getWindow()->getHandle(), GW_OWNER), walk->getWindow()->getHandle());
  Probe* probe = static_cast<Probe*>(w->getWorkingCopy());
  EXPECT_EQ(probe->getId(), 0xFFFFFFFFu);
  EXPECT_EQ(probe->typeID, 5u);
  EXPECT_EQ(probe->snmpProfileID, PROFILE);
  EXPECT_EQ(text(OID(probe->snmpOid).toString()), SYS_NAME);
  EXPECT_EQ(probe->snmpOidType, (uint32_t)ASN_OCTET_STRING);
  EXPECT_EQ(probe->snmpCompareMethod, 1u);
  EXPECT_EQ(text(probe->snmpValueString), "core-router");
  // The operator names it and applies: the server receives the add with the fields.
  EditView* name = dynamic_cast<EditView*>(viewrows::viewNamed(w->getForm()->getViewGroup(), "Name"));
  ASSERT_TRUE(name);
  type(name, "router name");
  Received add = applyAndAdd(w, "103, 13");
  EXPECT_EQ(field(add, "STD_NAME"), "\"router name\"") << add.body;
  EXPECT_EQ(field(add, "0x081036b0"), "5") << add.body;           // SNMP
  EXPECT_EQ(field(add, "0x081036c3"), "1100") << add.body;        // the profile
  EXPECT_EQ(field(add, "0x081036c5"), "4") << add.body;           // octet string
  EXPECT_EQ(field(add, "0x081036c6"), "1") << add.body;           // equal
  EXPECT_EQ(field(add, "0x201036ca"), "\"core-router\"") << add.body;   // the value
  EXPECT_EQ(field(add, "0x881036c4"), "1, 3, 6, 1, 2, 1, 1, 5, 0") << add.body;  // the identifier
  ASSERT_TRUE(pump([&] {
    for (BaseObject* o = probes->next(nullptr); o; o = probes->next(o))
      if (text(o->name) == "router name") return true;
    return false;
  }));
}

TEST_F(WalkMenuTest, CreateDataSourceReadsTheIdentifierByItsType) {
  openWalk();
  struct Case {
    const char* oid;
    const char* code;
    const char* unit;
  } cases[] = {
      {IF_IN_OCTETS, "rate(diff32(oid_raw(\"1.3.6.1.2.1.2.2.1.10.1\", 5, 5, \"10.1.0.1\", \"public v2c\")))", "x/s"},
      {HC_IN_OCTETS, "rate(diff64(oid_raw(\"1.3.6.1.2.1.31.1.1.1.6.1\", 5, 5, \"10.1.0.1\", \"public v2c\")))", "x/s"},
      {SYS_DESCR, "oid_raw(\"1.3.6.1.2.1.1.1.0\", 5, 5, \"10.1.0.1\", \"public v2c\")", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oid);
    recordedWindow() = nullptr;
    ASSERT_TRUE(chooseFromRowMenu(c.oid, 3, [&] { return recordedWindow() != nullptr; })) << "no data source window";
    ObjectWindow* w = madeWindow();
    ASSERT_TRUE(w);
    Ptr<ObjectWindow> hold(w);
    ASSERT_TRUE(dynamic_cast<DataSourceWindow*>(w));
    EXPECT_EQ(w->getMirror(), sources);
    EXPECT_EQ(GetWindow(w->getWindow()->getHandle(), GW_OWNER), walk->getWindow()->getHandle());
    DataSource* source = static_cast<DataSource*>(w->getWorkingCopy());
    EXPECT_EQ(text(source->name), std::string("oid ") + c.oid + " on 10.1.0.1");
    EXPECT_EQ(text(source->functionCode), c.code);
    EXPECT_EQ(text(source->unit), c.unit);
    if (c.oid == IF_IN_OCTETS) {
      Received add = applyAndAdd(w, "103, 41");
      EXPECT_EQ(field(add, "STD_NAME"), "\"oid 1.3.6.1.2.1.2.2.1.10.1 on 10.1.0.1\"") << add.body;
      EXPECT_NE(field(add, "0x2010bf70").find("rate(diff32(oid_raw("), std::string::npos) << add.body;  // the code
      EXPECT_EQ(field(add, "0x2010bf6a"), "\"x/s\"") << add.body;                                   // the unit
    }
    w->getWindow()->destroy();
    ASSERT_TRUE(pump([&] { return w->isClosed(); }, 5000));
  }
}

TEST_F(WalkMenuTest, TheModuleFiltersKeepTheRowsOfTheChosenModule) {
  openWalk();
  using Oids = std::set<std::string>;
  auto shownOids = [](TableView* view) {
    Oids out;
    Table* table = view->getTable();
    table->rows->rebuildIfPending();
    for (TableRow* r = table->rows->firstShown(); r; r = table->rows->nextShown(r))
      out.insert(text(static_cast<SnmpWalkNode*>(r->object.get())->oid.toString()));
    return out;
  };
  TableView* list = walk->getListView();
  ASSERT_EQ(list->filterCount(), 1u);
  struct Case {
    uint32_t module;  // -1: all
    Oids list;
  } cases[] = {
      {SNMPV2_MIB, {SYS_DESCR, SYS_NAME, IF_INDEX}},
      {IF_MIB, {SYS_NAME, IF_INDEX, IF_IN_OCTETS}},  // sysName and ifIndex are in both
      {0xFFFFFFFFu, {SYS_DESCR, SYS_UPTIME, SYS_NAME, IF_INDEX, IF_IN_OCTETS, HC_IN_OCTETS, IF_ALIAS}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    list->filterCombo(0)->select(c.module);
    list->refresh();
    EXPECT_EQ(shownOids(list), c.list);
  }
  // The tree: the rows of the module's nodes, and the leaves below them.
  TableView* tree = walk->getTreeView();
  ASSERT_EQ(tree->filterCount(), 1u);
  tree->filterCombo(0)->select(IF_MIB);
  tree->refresh();
  std::set<std::string> names;
  IEnum* shownTree = tree->getTable()->getSource();
  for (BaseObject* o = shownTree->next(nullptr); o; o = shownTree->next(o)) names.insert(text(o->name));
  EXPECT_EQ(names, (std::set<std::string>{"sysName=core-router", "interfaces", "ifTable", "ifEntry", "ifIndex", "1=1",
                                          "ifInOctets", "1=123456"}));
  // The tables met on the way: ifTable, in IF-MIB (the filter offers the modules its rows
  // are in).
  TableView* tables = walk->getTablesView();
  ASSERT_EQ(tables->filterCount(), 1u);
  tables->filterCombo(0)->select(IF_MIB);
  tables->refresh();
  uint32_t selected = 0;
  EXPECT_TRUE(tables->filterCombo(0)->getSelected(&selected) && selected == IF_MIB);
  IEnum* shownTables = tables->getTable()->getSource();
  std::vector<std::string> tableNames;
  for (BaseObject* o = shownTables->next(nullptr); o; o = shownTables->next(o)) tableNames.push_back(text(o->name));
  EXPECT_EQ(tableNames, std::vector<std::string>{"if"});
}

}  // namespace
