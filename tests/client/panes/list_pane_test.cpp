// The list pane over the test server's demo devices on the test's display: the tool bar
// and the "Flag" column that each flag word gives (a table of cases), the commands that
// follow the selection and the clipboard, the row menu, the order in which the operations
// queue their messages, what the server received for them (its transcript) and what it
// did, the copy that removes nothing whatever the server answers, the paste of an export,
// opening property windows through the opener hook, reordering an ordered list, default
// sort orders given before their columns, keys typed with real input, and the router and
// SNMP table bases.
#include "tests/client/panes/pane_peer_fixture.h"
#include "base/format.h"
#include "client/panes/connection_columns.h"
#include "client/panes/list_pane.h"
#include "client/panes/pane_openers.h"
#include "client/panes/polled_list_pane.h"
#include "client/panes/zib_list_pane.h"
#include "gui/buttonbar.h"
#include "gui/menu.h"
#include "gui/table.h"
#include "gui/table_columns.h"
#include "message/vocabulary.h"
#include "base/stringstream.h"
#include "model/snmp/snmp_types.h"
#include <cctype>

using namespace panetest;

namespace {

const uint32_t NONE = 0xFFFFFFFFu;

// A list pane of any flags over a mirror: "Name" and the notes column.
class TestListPane : public ListPane {
public:
  TestListPane(IBase* parent, Session* s, AMirror* m, uint32_t flags, bool build = true)
      : ListPane(parent, s, m, nullptr), flags(flags) {
    if (!build) return;
    buildCommands();
    addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 150, true, false);
    addNotesColumn();
  }
  uint32_t getFlags() override { return flags; }
  string getTitle() override { return string("Test Objects"); }
  IBase* createSettingsWindow(ObjectArray* objects) override {
    ++settingsWindowsAsked;
    if (!ownWindows) return nullptr;
    Size size(200, 100);
    return newTopWindow(nullptr, string("own settings"), nullptr, 0, 0, true, &size);
  }
  void updateCommands() override { ++commandUpdates; }
  uint32_t flags;
  bool ownWindows = false;
  int settingsWindowsAsked = 0;
  int commandUpdates = 0;
};

// What the object-window opener hook was asked for.
struct Opened {
  std::vector<uint32_t> ids;
  std::vector<const BaseObject*> objects;
  AMirror* mirror = nullptr;
};
Opened* opened = nullptr;
void recordOpen(Session*, AMirror* mirror, ObjectArray* objects, IWindow*) {
  if (!opened) return;
  opened->mirror = mirror;
  opened->ids.clear();
  opened->objects.clear();
  for (const Ptr<BaseObject>& o : objects->objects) {
    opened->ids.push_back(o->getId());
    opened->objects.push_back(o.get());
  }
}

class ListPaneTest : public PanePeerTest {
protected:
  AMirror* devices = nullptr;
  std::vector<Ptr<ListPane>> panes;

  void SetUp() override {
    PanePeerTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    devices = session->getDeviceMirror();
    ASSERT_TRUE(devices);
    AMirror* notes = session->mirrorOf<Note>();
    ASSERT_TRUE(pump([&] { return devices->isSynced() && notes && notes->isSynced(); }));
  }
  void TearDown() override {
    for (Ptr<ListPane>& p : panes)
      if (p->getContainerWindow()) p->getContainerWindow()->destroy();
    panes.clear();
    PaneOpeners::openObjects = nullptr;
    opened = nullptr;
    PanePeerTest::TearDown();
  }
  TestListPane* makePane(uint32_t flags, AMirror* mirror) {
    TestListPane* p = new TestListPane(top.get(), session, mirror, flags);
    panes.push_back(Ptr<ListPane>(p));
    show(p);
    p->getTable()->rows->rebuildIfPending();
    return p;
  }
  // The pane's own tool bar items (the table view's own start at 200).
  static std::vector<int32_t> items(ListPane* p) {
    std::vector<int32_t> ids;
    for (ButtonBarItem* item : p->getToolbar()->getItems())
      if (item->id < 200) ids.push_back(item->id);
    return ids;
  }
  static bool enabled(ListPane* p, int32_t id) {
    ButtonBarItem* item = p->getToolbar()->findItem(id);
    return item && item->enabled;
  }
  static std::vector<std::string> columnTitles(ListPane* p) {
    std::vector<std::string> out;
    TableHeader* header = p->getTable()->rows->header;
    for (uint32_t i = header->fixedColumns; i < header->count(); ++i) out.push_back(text(header->column(i)->title));
    return out;
  }
  // Selects the rows in this order (the order of the clicks).
  static void select(ListPane* p, std::initializer_list<uint32_t> ids) {
    TableRows* rows = p->getTable()->rows;
    rows->clearSelection();
    for (uint32_t id : ids) rows->select(rows->rowOf(id));
  }
  // The STD_ID values of the messages of the confirmer's newest transaction.
  std::vector<uint32_t> queuedIds() {
    std::vector<uint32_t> ids;
    Confirmer* c = session->confirmer();
    ConfirmTransaction* t = c->activeCount() ? c->getActive(c->activeCount() - 1) : nullptr;
    if (!t) return ids;
    for (const nv::message& m : t->messages) ids.push_back(m.getU32(nv::STD_ID, NONE));
    return ids;
  }
  uint32_t serverCount(uint32_t list) { return (uint32_t)std::stoul(control("count " + std::to_string(list))); }
  // Puts the text on the process's clipboard; done when the clipboard has told of it with
  // the text in place (the clipboard watcher, subscribed before, has read it by then).
  void putOnClipboard(const std::string& text) {
    struct Seen : EventListener {
      std::string wanted;
      int count = 0;
      void onEvent(IEvent*) override { count += std::string(processClipboard()->getText().c_str()) == wanted; }
    };
    Ptr<Seen> seen(new Seen);
    seen->wanted = text;
    Ptr<IBase> subscription(subscribe(processClipboard()->getChangeEvent(), seen));
    ASSERT_TRUE(processClipboard()->setText(string(text.c_str())));
    ASSERT_TRUE(pump([&] { return seen->count > 0; }, 5000)) << "the clipboard did not tell of " << text;
  }
  // Types the key into the pane's table; done when the table has passed it to the pane.
  void typeBoundKey(ListPane* p, char key) {
    Ptr<EventCount> typed(new EventCount);
    Ptr<IBase> subscription(subscribe(p->getTable()->keyEvent((uint32_t)key, 0), typed));
    run(std::string("xdotool key ") + (char)tolower(key));
    ASSERT_TRUE(pump([&] { return typed->count > 0; }, 5000)) << "the key " << key << " did not reach the pane";
  }
  bool serverHas(uint32_t list, uint32_t id) {
    return peer.control("get " + std::to_string(list) + " " + std::to_string(id)).rfind("ok", 0) == 0;
  }
  // The export text of one new object of the type, named, as the program writes it.
  static std::string exportOf(const char* type, const char* name) {
    ObjectInterface* iface = ObjectInterface::byName(strview(type));
    if (!iface || !iface->factory) return std::string();
    Ptr<BaseObject> object(iface->factory());
    object->name = string(name);
    ostringstream out;
    out << "<?xml version=\"1.0\" ?>\r\n<zelk version=\"1\">\r\n";
    iface->writeXml(object, out);
    out << "</zelk>\r\n";
    return text(out.str());
  }
  // The changes the server received: transactions on the root list and single changes.
  uint32_t changesSent() {
    uint32_t n = 0;
    for (const Received& r : received())
      if ((r.to == "103, 1" && (r.cmd == "14" || r.cmd == "15" || r.cmd == "16")) || r.cmd == cmd(nv::CMD_SETOBJ) ||
          r.cmd == cmd(nv::CMD_ADDOBJ) || r.cmd == cmd(nv::CMD_REMOVEOBJ) || r.cmd == cmd(nv::CMD_MOVEOBJ))
        ++n;
    return n;
  }
  static std::string cmd(uint32_t c) { return std::to_string(c); }
};

TEST_F(ListPaneTest, TheToolbarAndTheFlagColumnFollowTheFlags) {
  // Paste starts disabled only over a clipboard without an export (an earlier program on
  // this display may have left one).
  ASSERT_NO_FATAL_FAILURE(putOnClipboard("no export"));
  struct Case {
    uint32_t flags;
    bool mirror;
    std::vector<int32_t> items;
    bool flagColumn;
    bool notesColumn;
  };
  const Case cases[] = {
      {0x0A, true, {100, 101, 102, 103}, true, false},
      {0x40A, true, {100, 101}, true, false},
      {0x08, true, {101}, true, false},
      {0x0A, false, {100, 101}, false, false},
      {0xCE, true, {100, 101, 102, 103, 107, 109}, true, true},
      {0x2A, true, {100, 101, 102, 103, 104, 105, 106}, true, false},
      {0x6E, true, {100, 101, 102, 103, 104, 105, 106, 107, 109}, true, true},
      {0x60, true, {105, 106, 107, 109}, true, true},
      {0x40, true, {109}, true, true},
      {0x80A, true, {100, 101, 102, 103}, false, false},
      {0x04, true, {}, true, false},
  };
  for (const Case& c : cases) {
    std::string what = formatString("flags 0x%x%s", c.flags, c.mirror ? "" : " without a mirror").c_str();
    TestListPane* p = makePane(c.flags, c.mirror ? devices : nullptr);
    EXPECT_EQ(items(p), c.items) << what;
    EXPECT_EQ(p->hasCopyPaste(), std::find(c.items.begin(), c.items.end(), 102) != c.items.end()) << what;
    std::vector<std::string> titles = columnTitles(p);
    std::vector<std::string> expected;
    if (c.flagColumn) expected.push_back("");  // "Flag": caption hidden
    expected.push_back("Name");
    if (c.notesColumn) expected.push_back("Notes");
    EXPECT_EQ(titles, expected) << what;
    // At first: Paste, Enable, Disable and Notes disabled; Add, Remove and Copy as built.
    for (int32_t id : {103, 105, 106, 109}) {
      if (p->getToolbar()->findItem(id)) {
        EXPECT_FALSE(enabled(p, id)) << what << " item " << id;
      }
    }
    for (int32_t id : {100, 101, 102}) {
      if (p->getToolbar()->findItem(id)) {
        EXPECT_TRUE(enabled(p, id)) << what << " item " << id;
      }
    }
    // The table view's own items follow the pane's.
    EXPECT_TRUE(p->getToolbar()->findItem(TableView::ITEM_FIND)) << what;
    EXPECT_EQ(p->getTable()->rows->isStrictOrdering(), false) << what;
  }
  TestListPane* strict = makePane(0x11, devices);
  EXPECT_TRUE(strict->getTable()->rows->isStrictOrdering());
}

TEST_F(ListPaneTest, CommandsFollowTheSelectionAndTheNotesShow) {
  TestListPane* p = makePane(0x6E, devices);
  ASSERT_EQ(p->getTable()->rows->shownCount(), devices->size());
  int before = p->commandUpdates;
  select(p, {2003, 2001});
  for (int32_t id : {101, 102, 105, 106, 109}) EXPECT_TRUE(enabled(p, id)) << id;
  EXPECT_GT(p->commandUpdates, before) << "updateCommands runs after the base";
  p->getTable()->rows->clearSelection();
  for (int32_t id : {101, 102, 105, 106, 109}) EXPECT_FALSE(enabled(p, id)) << id;
  // The selection in the table's order (by name), whatever the order of the clicks.
  select(p, {2003, 2000, 2001});
  vector<uint32_t> ids = p->selectedIds();
  EXPECT_EQ(std::vector<uint32_t>(ids.begin(), ids.end()), (std::vector<uint32_t>{2000, 2001, 2003}));
  // The notes column and the notes mark of the "Flag" column.
  TableHeader* header = p->getTable()->rows->header;
  TableCell* notes = header->column(header->count() - 1)->cell;
  EXPECT_EQ(text(notes->text(devices->find(2000))), "Replace the fan");
  EXPECT_EQ(text(notes->text(devices->find(2001))), "");
  control("add 9 name=\"Check the cables\" objID=2000");
  ASSERT_TRUE(pump([&] { return text(notes->text(devices->find(2000))).find("cables") != std::string::npos; }));
  EXPECT_EQ(text(notes->text(devices->find(2000))), "Replace the fan, Check the cables");
}

TEST_F(ListPaneTest, TheRowMenuOffersWhatTheFlagsAllow) {
  struct Case {
    uint32_t flags;
    uint32_t row;  // NONE: empty space
    std::vector<int32_t> ids;
  };
  control("set 15 2001 probeEnabled=no");
  ASSERT_TRUE(pump([&] { return !devices->find(2001)->isEnabled(); }));
  const Case cases[] = {
      {0xEE, 2000, {109, 100, 108, 101, 106}},
      {0xEE, 2001, {109, 100, 108, 101, 105}},
      {0xEE, NONE, {100}},
      {0xEC, NONE, {}},
      {0x08, 2000, {101}},
      {0x04, 2000, {108}},
  };
  for (const Case& c : cases) {
    TestListPane* p = makePane(c.flags, devices);
    Ptr<RecordingMenu> menu(new RecordingMenu);
    TableMenuEvent e(menu, c.row == NONE ? nullptr : devices->find(c.row), 0);
    p->fillTableMenu(&e);
    EXPECT_EQ(menu->ids, c.ids) << formatString("flags 0x%x row %d", c.flags, (int32_t)c.row).c_str();
  }
}

TEST_F(ListPaneTest, OperationsQueueInTheirOrderAndTheServerCarriesThemOut) {
  TestListPane* p = makePane(0xEE, devices);
  // Disabling three rows queues them last to first and needs no question.
  select(p, {2005, 2003, 2004});
  p->enableSelected(false);
  EXPECT_EQ(queuedIds(), (std::vector<uint32_t>{2005, 2004, 2003}));
  EXPECT_TRUE(ui->questions.empty());
  ASSERT_TRUE(pump([&] {
    return !devices->find(2003)->isEnabled() && !devices->find(2004)->isEnabled() && !devices->find(2005)->isEnabled();
  }));
  EXPECT_EQ(control("history"), "+3 objects of type Device changed");
  // The server received one transaction: begin, one container with three changes in that
  // order, finish.
  std::vector<std::string> order;
  for (const Received& r : received())
    if (r.to == "103, 1" && r.cmd != cmd(nv::CMD_GETALL) && r.cmd != cmd(nv::CMD_SUBSCRIBE)) order.push_back(r.cmd);
  EXPECT_EQ(order, (std::vector<std::string>{"15", "14", "16"}));
  // Enabling them again: last to first as well.
  p->enableSelected(true);
  EXPECT_EQ(queuedIds(), (std::vector<uint32_t>{2005, 2004, 2003}));
  ASSERT_TRUE(pump([&] { return devices->find(2003)->isEnabled(); }));

  // Removing them queues first to last and asks first (the configuration wants it).
  uint32_t count = serverCount(15);
  p->removeSelected();
  EXPECT_EQ(queuedIds(), (std::vector<uint32_t>{2003, 2004, 2005}));
  ASSERT_EQ(ui->questions.size(), 1u);
  EXPECT_EQ(ui->questions[0], "Confirm More Than One Device Remove|Are you sure you want to remove these 3 Devices");
  ui->reply(false);
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(serverCount(15), count) << "No removes nothing";
  p->removeSelected();
  ui->reply(true);
  ASSERT_TRUE(pump([&] { return !devices->find(2003) && !devices->find(2004) && !devices->find(2005); }));
  EXPECT_EQ(serverCount(15), count - 3);
  // Objects that left the mirror are skipped; nothing selected sends nothing.
  p->getTable()->rows->clearSelection();
  uint32_t sent = changesSent();
  p->removeSelected();
  p->enableSelected(false);
  p->copySelected();
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(changesSent(), sent);
  EXPECT_EQ(ui->questions.size(), 2u);
}

// Copy sends removals inside a copy transaction: whatever the server answers (errors at
// each step, a closed connection, no answer, many small batches), nothing is removed and
// no finish without the copy flag, and no removal outside a container, ever goes out.
TEST_F(ListPaneTest, ACopyNeverRemovesAnythingWhateverTheReply) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;  // control lines before the copy
    std::initializer_list<uint32_t> rows;
    bool clipboard;  // the export reaches the clipboard
  };
  const Case cases[] = {
      {"one object", {}, {2010}, true},
      {"three objects", {}, {2012, 2010, 2011}, true},
      {"one object a batch", {"page-objects 1"}, {2010, 2011, 2012}, true},
      {"the begin refused", {"rule 1 15 error 0xfe0006"}, {2010}, false},
      {"a container refused", {"rule 1 14 error 0xfe0006"}, {2010, 2011}, false},
      {"the finish refused", {"rule 1 16 error 0xfe0006"}, {2010}, false},
      {"the second batch refused", {"page-objects 1", "rule 1 16 error 0xfe0006 count=2"}, {2010, 2011}, false},
      {"no answer to the finish", {"rule 1 16 silent"}, {2010}, false},
      {"an unknown transaction", {"rule 1 14 error 0xfe0004"}, {2010}, false},
      {"the connection closed at the finish", {"rule 1 16 close"}, {2011}, false},
  };
  TestListPane* p = makePane(0xCE, devices);
  uint32_t count = serverCount(15);
  std::string history = control("history");
  for (const Case& c : cases) {
    control("rules-clear");
    control("page-objects 0");
    for (const std::string& line : c.lines) control(line);
    ui->clipboard.clear();
    ui->errors.clear();
    uint32_t from = received().size();
    p->getTable()->rows->clearSelection();
    for (uint32_t id : c.rows) p->getTable()->rows->select(p->getTable()->rows->rowOf(id));
    ASSERT_EQ(p->selectedIds().size(), c.rows.size()) << c.what;
    p->copySelected();
    Confirmer* confirmer = session->confirmer();
    // Done, or the server does not answer (a case that never answers waits the 5 s out).
    pump([&] { return confirmer->pendingCount() == 0 || session->getStatus() != 2; }, 5000);
    // Whatever the server still had to say has come (a closed connection has nothing more).
    if (session->getStatus() == 2) { ASSERT_TRUE(roundTrip()) << c.what; }
    EXPECT_EQ(!ui->clipboard.empty(), c.clipboard) << c.what;
    if (c.clipboard) {
      for (uint32_t id : c.rows)
        EXPECT_NE(ui->clipboard.find("<sys-name>" + text(devices->find(id)->name) + "</sys-name>"), std::string::npos)
            << c.what << ": " << ui->clipboard;
    }
    // Nothing removed, nothing in the history, the mirror whole.
    EXPECT_EQ(serverCount(15), count) << c.what;
    for (uint32_t id : c.rows) EXPECT_TRUE(serverHas(15, id)) << c.what << " " << id;
    EXPECT_EQ(control("history"), history) << c.what;
    // What went out: only the copy's begin, containers and finishes with the copy flag.
    std::vector<Received> all = received();
    for (uint32_t i = from; i < all.size(); ++i) {
      const Received& r = all[i];
      if (r.cmd == cmd(nv::CMD_REMOVEOBJ) || r.cmd == cmd(nv::CMD_SETOBJ) || r.cmd == cmd(nv::CMD_ADDOBJ))
        ADD_FAILURE() << c.what << ": a change sent on its own:\n" << r.body;
      if (r.to == "103, 1" && r.cmd == "16") {
        EXPECT_TRUE(r.has("0x001003f1", "true")) << c.what << ": a finish without the copy flag:\n" << r.body;
        EXPECT_FALSE(r.has("0x001003f2", "true")) << c.what;
      }
    }
    if (session->getStatus() != 2) break;  // the last case closes the connection
  }
  control("rules-clear");
  EXPECT_EQ(serverCount(15), count);
}

TEST_F(ListPaneTest, PasteFollowsTheClipboardAndAddsWhatItHolds) {
  TestListPane* devicesPane = makePane(0xCE, devices);
  AMirror* maps = session->mirrorOf<NetworkMap>();
  AMirror* tools = session->mirrorOf<Tool>();
  ASSERT_TRUE(pump([&] { return maps->isSynced() && tools->isSynced(); }));
  TestListPane* mapsPane = makePane(0xCE, maps);
  TestListPane* toolsPane = makePane(0xCE, tools);
  EXPECT_EQ(text(devicesPane->getElementTypeName()), "Device");
  EXPECT_EQ(text(mapsPane->getElementTypeName()), "NetworkMap");
  struct Case {
    std::string clipboard;
    bool devices, maps, tools;
  };
  const Case cases[] = {
      {exportOf("Device", "pasted-1"), true, false, false},
      {exportOf("Network Map", "Basement"), false, true, false},
      {exportOf("Tool", "traceroute-2"), false, false, true},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(putOnClipboard(c.clipboard));
    EXPECT_EQ(devicesPane->canPaste(), c.devices) << c.clipboard;
    EXPECT_EQ(enabled(devicesPane, ListPane::ITEM_PASTE), c.devices) << c.clipboard;
    EXPECT_EQ(mapsPane->canPaste(), c.maps) << c.clipboard;
    EXPECT_EQ(toolsPane->canPaste(), c.tools) << c.clipboard;
  }
  // A text that is no export: the watcher tells nobody, but a paste asks again, pastes
  // nothing and turns the button off.
  uint32_t toolCount = serverCount(4);
  ASSERT_NO_FATAL_FAILURE(putOnClipboard("plain text, no export"));
  toolsPane->paste();
  ASSERT_TRUE(roundTrip());
  EXPECT_FALSE(toolsPane->canPaste());
  EXPECT_FALSE(enabled(toolsPane, ListPane::ITEM_PASTE));
  EXPECT_EQ(serverCount(4), toolCount);
  // Pasting devices adds them on the server, through one paste transaction.
  ASSERT_NO_FATAL_FAILURE(putOnClipboard(exportOf("Device", "pasted-1")));
  uint32_t count = serverCount(15);
  devicesPane->paste();
  ASSERT_TRUE(pump([&] { return findByName(devices, "pasted-1", NONE) != nullptr; }));
  EXPECT_EQ(serverCount(15), count + 1);
  bool pasteFinish = false;
  for (const Received& r : received())
    if (r.to == "103, 1" && r.cmd == "16" && r.has("0x001003f2", "true")) pasteFinish = true;
  EXPECT_TRUE(pasteFinish);
  // A pane of another type does not paste devices.
  toolsPane->paste();
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(serverCount(15), count + 1);
  EXPECT_EQ(serverCount(4), tools->size());
}

TEST_F(ListPaneTest, SettingsOpenTheFirstRowUnlessAllAreAsked) {
  Opened record;
  opened = &record;
  PaneOpeners::openObjects = &recordOpen;
  TestListPane* one = makePane(0x4E, devices);
  select(one, {2010, 2009, 2011});
  one->openSelected();
  EXPECT_EQ(record.ids, (std::vector<uint32_t>{2009}));
  EXPECT_EQ(record.mirror, devices);
  ASSERT_EQ(record.objects.size(), 1u);
  EXPECT_NE(record.objects[0], devices->find(2009)) << "a copy, not the mirror's object";
  EXPECT_EQ(one->settingsWindowsAsked, 1);
  TestListPane* all = makePane(0xCE, devices);
  select(all, {2010, 2009, 2011});
  all->openSelected();
  EXPECT_EQ(record.ids, (std::vector<uint32_t>{2009, 2010, 2011}));
  // Add: a new object of the mirror's type.
  all->addObject();
  EXPECT_EQ(record.ids, (std::vector<uint32_t>{NONE}));
  // A double click on a row opens that row (real input).
  record.ids.clear();
  IWindow* tableWindow = all->getTable()->getWindow();
  TableRow* first = all->getTable()->rows->firstShown();
  ASSERT_TRUE(first);
  Rect r = all->getTable()->rowRect(first);
  click(tableWindow, Point(r.left + 40, (r.top + r.bottom) / 2), "click --repeat 2 --delay 80 1");
  ASSERT_TRUE(pump([&] { return !record.ids.empty(); }, 5000)) << "the double click opened nothing";
  EXPECT_EQ(record.ids, (std::vector<uint32_t>{first->id()}));
  // A pane that makes its own window: kept by the window manager under the type and the
  // first id; a second open brings it to the front.
  record.ids.clear();
  one->ownWindows = true;
  WindowManager* manager = session->windowManager();
  uint32_t windows = manager->size();
  select(one, {2012});
  one->openSelected();
  EXPECT_EQ(manager->size(), windows + 1);
  EXPECT_TRUE(manager->activate(string("Device"), 2012, false));
  vector<uint32_t> again = one->selectedIds();
  EXPECT_EQ(std::vector<uint32_t>(again.begin(), again.end()), std::vector<uint32_t>{2012});
  one->openSelected();
  EXPECT_EQ(manager->size(), windows + 1);
  EXPECT_EQ(one->settingsWindowsAsked, 2);
  EXPECT_TRUE(record.ids.empty());
  // Without an opener nothing opens and a line is logged.
  PaneOpeners::openObjects = nullptr;
  select(one, {2013});
  one->ownWindows = false;
  one->openSelected();
}

TEST_F(ListPaneTest, ReorderingMovesTheSelectionBeforeTheTarget) {
  AMirror* types = session->mirrorOf<DeviceType>();
  ASSERT_TRUE(pump([&] { return types->isSynced(); }));
  EXPECT_EQ(control("order 14"), "1200,1201,1202,1203,1204");
  TestListPane* p = makePane(0x1E | ListPane::STRICT_ORDER, types);
  ASSERT_TRUE(p->getTable()->rows->isStrictOrdering());
  struct Case {
    std::initializer_list<uint32_t> selected;
    uint32_t before;
    std::vector<uint32_t> queued;
    std::string order;
  };
  const Case cases[] = {
      // Printer and Access Point before Switch: the last selected first, before the target.
      {{1204, 1203}, 1201, {1204, 1203}, "1200,1203,1204,1201,1202"},
      // To the end.
      {{1200}, NONE, {1200}, "1203,1204,1201,1202,1200"},
      // A target inside the selection stands for the next object not selected.
      {{1201, 1203}, 1201, {1201, 1203}, "1204,1203,1201,1202,1200"},
  };
  for (const Case& c : cases) {
    p->getTable()->rows->clearSelection();
    for (uint32_t id : c.selected) p->getTable()->rows->select(p->getTable()->rows->rowOf(id));
    std::string tableOrder;
    for (TableRow* r = p->getTable()->rows->firstShown(); r; r = p->getTable()->rows->nextShown(r))
      tableOrder += std::to_string(r->id()) + ",";
    std::string mirrorOrder;
    for (BaseObject* o = types->next(nullptr); o; o = types->next(o)) mirrorOrder += std::to_string(o->getId()) + ",";
    p->moveSelected(c.before);
    EXPECT_EQ(queuedIds(), c.queued) << "table " << tableOrder << " mirror " << mirrorOrder;
    ASSERT_TRUE(pump([&] { return control("order 14") == c.order; }, 5000)) << control("order 14");
    ASSERT_TRUE(roundTrip());  // the server's notices of the move have reached the mirror
  }
  (void)p;
}

// Default sort orders name columns that the pane may not have added yet: they apply once
// the columns exist, and until then the pane's first own column ascending stands in, not
// the "Flag" column reversed.
TEST_F(ListPaneTest, DefaultSortOrdersWaitForTheirColumns) {
  struct Case {
    const char* what;
    uint32_t flags;
    vector<uint32_t> order;
    vector<uint32_t> expected;
    const char* firstRow;
  };
  const Case cases[] = {
      {"by address descending, given first", 0x0E, {2, 0}, {2, 0}, "dmz-host-4"},
      {"a column never added", 0x0E, {7, 0}, {1, 1}, "ap-1"},
      {"two keys, one never added", 0x0E, {7, 0, 2, 1}, {2, 1}, "core-router"},
      {"no flag column", 0x80E, {5, 0}, {0, 1}, "ap-1"},
  };
  for (const Case& c : cases) {
    TestListPane* p = new TestListPane(top.get(), session, devices, c.flags, false);
    panes.push_back(Ptr<ListPane>(p));
    p->setDefaultSortOrder(c.order);
    p->buildCommands();
    p->addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 150, true, false);
    p->addColumn(newIpListColumn(ZELK_FIELD_OFFSET(Device, addresses), session), "Address", 100, true, false);
    show(p);
    p->getTable()->rows->rebuildIfPending();
    vector<uint32_t> order;
    p->getTable()->getSortOrder(order);
    EXPECT_EQ(std::vector<uint32_t>(order.begin(), order.end()),
              std::vector<uint32_t>(c.expected.begin(), c.expected.end()))
        << c.what;
    TableRow* first = p->getTable()->rows->firstShown();
    ASSERT_TRUE(first) << c.what;
    EXPECT_EQ(text(devices->find(first->id())->name), c.firstRow) << c.what;
  }
}

TEST_F(ListPaneTest, KeysDoWhatTheButtonsDo) {
  TestListPane* p = makePane(0xEE, devices);
  IWindow* tableWindow = p->getTable()->getWindow();
  TableRow* first = p->getTable()->rows->firstShown();
  Rect r = p->getTable()->rowRect(first);
  click(tableWindow, Point(r.left + 40, (r.top + r.bottom) / 2));
  ASSERT_TRUE(pump([&] { return tableWindow->hasFocus() && p->selectedIds().size() == 1; }, 5000));
  uint32_t id = p->selectedIds()[0];
  // Delete asks; Escape-less: the test answers No.
  run("xdotool key Delete");
  ASSERT_TRUE(pump([&] { return ui->questions.size() == 1; }, 5000));
  ui->reply(false);
  // D disables, E enables.
  run("xdotool key d");
  ASSERT_TRUE(pump([&] { return !devices->find(id)->isEnabled(); }, 5000));
  run("xdotool key e");
  ASSERT_TRUE(pump([&] { return devices->find(id)->isEnabled(); }, 5000));
  // C copies to the clipboard.
  run("xdotool key c");
  ASSERT_TRUE(pump([&] { return ui->clipboardSets == 1; }, 5000));
  EXPECT_NE(ui->clipboard.find("<Device>"), std::string::npos);
  // V pastes only while the clipboard holds devices (a text that is no export is found out
  // at the paste, which turns the button off).
  uint32_t count = serverCount(15);
  ASSERT_NO_FATAL_FAILURE(putOnClipboard("nothing to paste"));
  ASSERT_NO_FATAL_FAILURE(typeBoundKey(p, 'V'));
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(serverCount(15), count);
  EXPECT_FALSE(p->canPaste());
  ASSERT_NO_FATAL_FAILURE(putOnClipboard(exportOf("Device", "typed-paste")));
  run("xdotool key v");
  ASSERT_TRUE(pump([&] { return serverCount(15) == count + 1; }, 5000));
}

// The router tables' base reloads its list when the router connects again.
TEST_F(ListPaneTest, ARouterTableReloadsWhenTheRouterConnectsAgain) {
  AMirror* tools = session->mirrorOf<Tool>();
  ASSERT_TRUE(pump([&] { return tools->isSynced(); }));
  // The demo's core router is connected: here it starts disconnected.
  control("set 15 2000 zibConnected=no");
  ASSERT_TRUE(roundTrip());
  Ptr<ZibListPane> p(new ZibListPane(top.get(), session, tools, 2000));
  panes.push_back(Ptr<ListPane>(p.get()));
  p->buildCommands();
  EXPECT_EQ(items(p), (std::vector<int32_t>{100, 101}));
  EXPECT_EQ(p->getFlags(), 0x40Eu);
  EXPECT_FALSE(p->isRouterConnected());
  auto pages = [&] {
    uint32_t n = 0;
    for (const Received& r : received())
      if (r.to == "103, 4" && r.cmd == std::to_string(nv::CMD_GETALL)) ++n;
    return n;
  };
  uint32_t before = pages();
  struct Step {
    const char* line;
    bool connected;
    uint32_t reloads;
  };
  const Step steps[] = {
      {"set 15 2000 zibConnected=yes", true, 1},  {"set 15 2000 name=core-router-1", true, 1},
      {"set 15 2000 zibConnected=no", false, 1},  {"set 15 2001 zibConnected=yes", false, 1},
      {"set 15 2000 zibConnected=yes", true, 2},
  };
  for (const Step& s : steps) {
    control(s.line);
    ASSERT_TRUE(pump([&] { return p->isRouterConnected() == s.connected && pages() == before + s.reloads; }, 5000))
        << s.line << ": " << pages() - before;
    ASSERT_TRUE(pump([&] { return !tools->isRefreshing(); }, 5000));
  }
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(pages(), before + 2);
}

}  // namespace

namespace {

// The SNMP table base over an interface table of the test server: the rows of device 2000
// (agent 0, 10.1.0.1), one of device 2003, and a device without an address.
class PolledListPaneTest : public ListPaneTest {
protected:
  std::vector<std::string> peerArguments() override {
    // The demo's own interfaces (7400-7403) make way for the test's.
    return {"--control", "remove 27 7400", "--control", "remove 27 7401",
            "--control", "remove 27 7402", "--control", "remove 27 7403",
            "--control", "set 15 2000 agentID=0",
            "--control", "15 2100 name=no-address",
            "--control", "27 2700 name=ether1 0x1080E8=u:0 0x1080E9=u:10.1.0.1 0x1080EB=u:1700000000",
            "--control", "27 2701 name=ether2 0x1080E8=u:0 0x1080E9=u:10.1.0.1 0x1080EB=u:1700000000",
            "--control", "27 2702 name=uplink 0x1080E8=u:0 0x1080E9=u:10.1.0.10 0x1080EB=u:1700000000"};
  }
  PolledListPane* makePolled(uint32_t device) {
    AMirror* interfaces = session->mirrorOf<SnmpInterface>();
    EXPECT_TRUE(interfaces);
    if (!interfaces) return nullptr;
    EXPECT_TRUE(pump([&] { return interfaces->isSynced(); }));
    PolledListPane* p = new PolledListPane(top.get(), session, interfaces, device);
    panes.push_back(Ptr<ListPane>(p));
    p->buildCommands();
    p->addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 100, true, false);
    show(p);
    p->getTable()->rows->rebuildIfPending();
    return p;
  }
  uint32_t refreshes() { return (uint32_t)std::stoul(control("command-count 30")); }
  std::vector<std::string> shownNames(ListPane* p) {
    std::vector<std::string> out;
    TableRows* rows = p->getTable()->rows;
    for (TableRow* r = rows->firstShown(); r; r = rows->nextShown(r)) out.push_back(text(r->object->name));
    return out;
  }
};

TEST_F(PolledListPaneTest, TheRowsOfOneDeviceRefreshedOnRequest) {
  PolledListPane* p = makePolled(2000);
  ASSERT_TRUE(p);
  EXPECT_EQ(items(p), (std::vector<int32_t>{110, 111}));
  EXPECT_EQ(shownNames(p), (std::vector<std::string>{"ether1", "ether2"}));
  // Flag, "Updated Before" (hidden until chosen), then the pane's own columns.
  std::vector<std::string> titles = columnTitles(p);
  EXPECT_EQ(titles, (std::vector<std::string>{"", "Updated Before", "Name"}));
  EXPECT_FALSE(p->getTable()->rows->header->column(p->getTable()->rows->header->fixedColumns + 1)->visible);
  TableColumnEntry* updated = p->getTableView()->getColumns()->get(2);
  ASSERT_TRUE(updated);
  EXPECT_FALSE(updated->visible);
  // One refresh when built, with the device's agent, first address and SNMP profile.
  ASSERT_TRUE(pump([&] { return refreshes() == 1; }, 5000));
  std::string last = control("last-command 30");
  EXPECT_NE(last.find("[103,27]"), std::string::npos) << last;
  // 10.1.0.1 as the protocol's u32: the first byte lowest, 0x0100010a.
  EXPECT_NE(last.find("0x081003fc=0 0x081003fd=16777482 0x0810040d=1100"), std::string::npos) << last;
  // "Refresh" clicked, then F5 and R typed in the table.
  ButtonBar* bar = p->getToolbar();
  Rect item = bar->itemRect(PolledListPane::ITEM_REFRESH);
  click(bar->getWindow(), Point((item.left + item.right) / 2, (item.top + item.bottom) / 2));
  ASSERT_TRUE(pump([&] { return refreshes() == 2; }, 5000));
  IWindow* tableWindow = p->getTable()->getWindow();
  Rect r = p->getTable()->rowRect(p->getTable()->rows->firstShown());
  click(tableWindow, Point(r.left + 30, (r.top + r.bottom) / 2));
  ASSERT_TRUE(pump([&] { return tableWindow->hasFocus(); }, 5000));
  run("xdotool key F5");
  ASSERT_TRUE(pump([&] { return refreshes() == 3; }, 5000));
  run("xdotool key r");
  ASSERT_TRUE(pump([&] { return refreshes() == 4; }, 5000));
  // Only open: no Add, Remove, Copy or Paste, and no keys of theirs. Delete asks nothing
  // (judged once the "r" typed after it has refreshed: the keys arrive in order).
  run("xdotool key Delete r");
  ASSERT_TRUE(pump([&] { return refreshes() == 5; }, 5000)) << "the keys did not arrive";
  EXPECT_TRUE(ui->questions.empty());
}

TEST_F(PolledListPaneTest, NoRefreshForADeviceWithoutAnAddressOrForAllDevices) {
  PolledListPane* none = makePolled(2100);
  ASSERT_TRUE(none);
  EXPECT_TRUE(shownNames(none).empty());
  PolledListPane* all = makePolled(NONE);
  ASSERT_TRUE(all);
  EXPECT_EQ(shownNames(all), (std::vector<std::string>{"ether1", "ether2", "uplink"}));
  none->refresh();
  all->refresh();
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(refreshes(), 0u);
}

}  // namespace
