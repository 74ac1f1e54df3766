// The list families as the program installs them, over the test server's demo seed on the
// test's display: the pane registry's and the opener's rows of services, outages, files,
// SNMP, MIB and rules; every family's pane opened from its Contents row with its rows;
// every family's window opened for an object of its kind, where "Ok" without a change
// sends nothing and one change sends that one field (a table over the families); "Print"
// and "Export CSV" of a list pane by button and by key, read back with pdftotext and
// Python's csv module; the picture chooser opening the window of the server's pictures;
// the Contents' "Settings" opening the server configuration; every type of the opener's
// table opening the window of its own class as the program registers them (the route, which
// has no field to show, none).
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/host_tools.h"
#include "tests/client/windows/window_peer_fixture.h"
#include "tests/client/windows/view_rows.h"
#include "tests/client/windows/any_mirror.h"
#include "tests/client/panes/list_pane_rows.h"
#include "client/draw/font_manager.h"
#include "client/frame/list_families.h"
#include "client/panes/files/files_by_kind_pane.h"
#include "client/panes/files/files_tab_pane.h"
#include "client/panes/pane_openers.h"
#include "client/panes/pane_registry.h"
#include "client/panes/rules/rule_panes.h"
#include "client/panes/services/services_tab_pane.h"
#include "client/panes/snmp/mib_panes.h"
#include "client/panes/snmp/snmp_profiles_pane.h"
#include "client/panes/table_print_document.h"
#include "client/panes/type_panel.h"
#include "client/widgets/image_view.h"
#include "client/widgets/session_view_factories.h"
#include "client/widgets/view_openers.h"
#include "client/windows/chart_line_window.h"
#include "client/windows/chart_window.h"
#include "client/windows/config/server_config_window.h"
#include "client/windows/data_source_window.h"
#include "client/windows/device_group_window.h"
#include "client/windows/device_type_window.h"
#include "client/windows/device_window.h"
#include "client/windows/function_window.h"
#include "client/windows/link_type_window.h"
#include "client/windows/link_window.h"
#include "client/windows/maps/network_map_element_window.h"
#include "client/windows/maps/network_map_window.h"
#include "client/windows/network_window.h"
#include "client/windows/note_window.h"
#include "client/windows/notification_window.h"
#include "client/windows/panel_window.h"
#include "client/windows/probe_window.h"
#include "client/windows/routers/router_row_windows.h"
#include "client/windows/tool_property_window.h"
#include "client/windows/files/file_window.h"
#include "client/windows/rules/rule_windows.h"
#include "client/windows/services/service_window.h"
#include "client/windows/snmp/mib_node_window.h"
#include "client/windows/snmp/snmp_profile_window.h"
#include "client/windows/snmp/snmp_row_windows.h"
#include "gui/checkbox.h"
#include "gui/choiceviews.h"
#include "gui/file_dialogs.h"
#include "gui/form.h"
#include "gui/table.h"
#include "model/snmp/snmp_types.h"
#include "model/types/file.h"
#include "model/types/mib.h"
#include "model/types/rules.h"
#include "model/types/service.h"
#include "model/types/snmp_profile.h"

using namespace panetest;

namespace {

// Drives the program's pane and window registrations end to end: lists come from the peer server's
// seed, panes from the pane registry, windows from the opener, and the results are read back from
// the screen objects, the sent messages or the written files. The fixture fills process-wide
// registries and hooks before a test and empties them afterwards, so its set-up and tear-down must
// stay paired. Most of the checks run over tables of types, list ids and object ids, which have to
// agree with the seed. Because loading, input and file writing finish later, a step that depends
// on them pumps messages until its condition holds.
const char* const DEJAVU = "/usr/share/fonts/truetype/dejavu/";

class ListFamiliesTest : public windowtest::WindowPeerTest {
protected:
  // The base makes the session, the top window and the opener, so it runs first; the families'
  // registrations and the opener hook come on top of it.
  void SetUp() override {
    WindowPeerTest::SetUp();
    // An ASSERT in the base's SetUp returns only from that function, so without this test the
    // registrations would go on over a half-built fixture.
    if (IsSkipped() || HasFatalFailure()) return;
    registerListFamilyWindows();
    registerListFamilyPanes(getPaneRegistry());
    PaneOpeners::openObjects = &openObjectsThroughSession;
  }
  // Runs in the reverse sense of SetUp: the static hooks are cleared while the session still
  // stands, and the base, which ends the session, comes last.
  void TearDown() override {
    PaneOpeners::openObjects = nullptr;
    releaseListFamilyHooks();
    releaseFileDialogs();
    // After a skipped or failed SetUp there may be no session, hence the guards. The session's UI
    // lets go of the font manager before the fixture drops its own reference in the next line.
    if (session && session->getUi()) session->getUi()->setFontManager(nullptr);
    fonts = nullptr;
    WindowPeerTest::TearDown();
  }
  // The Contents' pane of a root list entry.
  IPane* paneOf(uint32_t listId) {
    // Root list entries are found by the id of the list they stand for, so 67 gives the syslog
    // rules. An unknown id, or a type without a pane, comes back as null for the caller to assert
    // on.
    BaseObject* list = session->getRootList()->find(listId);
    if (!list) return nullptr;
    IPane* pane = getPaneRegistry()->createPane(session, top->getWindow(), list);
    if (pane) showPane(pane);
    return pane;
  }
  // The window the opener makes for the object of the mirror (raised when open).
  ObjectWindow* windowOf(AMirror* mirror, uint32_t id) {
    // Being synced is not enough: the object itself must be in the mirror before the opener is
    // asked for it. If the wait runs out the result is null, so the caller's ASSERT reports it
    // under its own trace.
    if (!pump([&] { return mirror->isSynced() && mirror->find(id); })) return nullptr;
    return open<ObjectWindow>(mirror, {id});
  }
  void answerSave(const std::string& title, const std::string& unixFile) { answerSaveDialog(title, unixFile); }
};

// Checks only that the rows exist; the tests further down use them to open real panes and windows.
TEST_F(ListFamiliesTest, TheRegistriesHoldTheFamilies) {
  // A registry of its own, so the answers depend on the two calls below and not on what SetUp put
  // into the shared one.
  Ptr<PaneRegistry> registry = new PaneRegistry;
  registerStandardPanes(registry);
  registerListFamilyPanes(registry);
  // Having a factory and being listed are separate properties: all seven types must have a
  // factory, but only the first three may be listed.
  struct Row {
    const char* type;
    bool listed;
  } rows[] = {{"Service", true},        {"File", true},          {"Mib Node", true},       {"Mib Module", false},
              {"Snmp Profile", false},  {"Syslog Rule", false},  {"Snmp Trap Rule", false}};
  for (const Row& r : rows) {
    EXPECT_TRUE(registry->factoryOf(string(r.type))) << r.type;
    EXPECT_EQ(registry->isListed(string(r.type)), r.listed) << r.type;
  }
  // The window factories are looked up in a process-wide table, not in the local registry above,
  // so this part relies on the registration made in SetUp.
  const char* windows[] = {"Service", "Snmp Profile", "Mib Node", "Panel", "File", "Syslog Rule", "Snmp Trap Rule",
                           "Snmp Interface", "Snmp Route", "Snmp Storage", "Snmp Wireless Station",
                           "Snmp Registration Table Entry", "Snmp Wifi Station", "Snmp Wifi Registration Table Entry",
                           "Snmp Queue", "Network Map", "Network Map Element"};
  for (const char* type : windows) EXPECT_TRUE(objectWindowFactory(string(type))) << type;
  EXPECT_TRUE(PaneOpeners::newConfigWindow);
  EXPECT_TRUE(ViewOpeners::newFilesByKindPane);
}

// The opener's rows as the program fills them (its standard windows and the families'):
// every type of the table opens, through the session's opener, the window of its own class;
// the route opens none (it has no field but its two marks, which its row shows).
TEST_F(ListFamiliesTest, EveryTypeOfTheOpenerOpensItsOwnWindowButTheRoute) {
  // A lambda without captures converts to a plain function pointer, so each row can carry its own
  // class check without a template or a functor object.
  typedef bool (*IsOwn)(ObjectWindow*);
// The cast accepts the named class and also anything derived from it, so a row proves the family
// of the window and not its exact class.
#define ZELK_OWN(type, Class) \
  { type, [](ObjectWindow* w) { return dynamic_cast<Class*>(w) != nullptr; } }
  const std::pair<const char*, IsOwn> own[] = {
      ZELK_OWN("Device", DeviceWindow),
      ZELK_OWN("Device Group", DeviceGroupWindow),
      ZELK_OWN("Device Type", DeviceTypeWindow),
      ZELK_OWN("Network", NetworkWindow),
      ZELK_OWN("Link", LinkWindow),
      ZELK_OWN("Link Type", LinkTypeWindow),
      ZELK_OWN("Service", ServiceWindow),
      ZELK_OWN("Probe", ProbeWindow),
      ZELK_OWN("Notification", NotificationWindow),
      ZELK_OWN("Network Map", NetworkMapWindow),
      ZELK_OWN("Network Map Element", NetworkMapElementWindow),
      ZELK_OWN("Note", NoteWindow),
      ZELK_OWN("Tool", ToolPropertyWindow),
      ZELK_OWN("Snmp Profile", SnmpProfileWindow),
      ZELK_OWN("Chart", ChartWindow),
      ZELK_OWN("Chart Line", ChartLineWindow),
      ZELK_OWN("Data Source", DataSourceWindow),
      ZELK_OWN("Mib Node", MibNodeWindow),
      ZELK_OWN("Function", FunctionWindow),
      ZELK_OWN("Panel", PanelWindow),
      ZELK_OWN("File", FileWindow),
      ZELK_OWN("Syslog Rule", SyslogRuleWindow),
      ZELK_OWN("Snmp Trap Rule", SnmpTrapRuleWindow),
      ZELK_OWN("Snmp Interface", SnmpInterfaceWindow),
      ZELK_OWN("Snmp Route", SnmpRouteWindow),
      ZELK_OWN("Snmp Storage", SnmpStorageWindow),
      ZELK_OWN("Snmp Wireless Station", SnmpWirelessStationWindow),
      ZELK_OWN("Snmp Registration Table Entry", SnmpRegistrationTableEntryWindow),
      ZELK_OWN("Snmp Wifi Station", SnmpWifiStationWindow),
      ZELK_OWN("Snmp Wifi Registration Table Entry", SnmpWifiRegistrationTableEntryWindow),
      ZELK_OWN("Snmp Queue", SnmpQueueWindow),
      ZELK_OWN("Pallix File", ZibFileWindow),
      ZELK_OWN("Pallix Interface", ZibInterfaceWindow),
      ZELK_OWN("Pallix Ip", ZibIpWindow),
      ZELK_OWN("Pallix Neighbor", ZibNeighborWindow),
      ZELK_OWN("Pallix Wireless Registration", ZibWirelessRegistrationWindow),
      ZELK_OWN("Pallix Simple Queue", ZibSimpleQueueWindow),
      ZELK_OWN("Pallix Arp", ZibArpWindow),
  };
#undef ZELK_OWN
  // The 38 rows above plus "Pallix Route" make 39. A type added to the opener's table stops the
  // test here until it has a row, and this number and the 38 at the end are raised with it.
  ASSERT_EQ(OBJECT_WINDOW_TYPE_COUNT, 39u);
  size_t windowsBefore = windows()->size();
  size_t opened = 0;
  for (uint32_t i = 0; i < OBJECT_WINDOW_TYPE_COUNT; ++i) {
    const std::string name = OBJECT_WINDOW_TYPES[i];
    SCOPED_TRACE(name);
    IsOwn isOwn = nullptr;
    // A name without a row leaves isOwn null. That is expected for the route, which is dealt with
    // first; for any other type the ASSERT below the route's branch catches it.
    for (const auto& row : own)
      if (name == row.first) isOwn = row.second;
    ObjectInterface* type = ObjectInterface::byName(strview(name.c_str()));
    ASSERT_TRUE(type && type->factory);
    // The mirror is built from the type alone and the object by the type's factory, so no seed
    // data is needed, even for types whose rows would come from a router.
    Ptr<AMirror> mirror(new AnyMirror(type));
    Ptr<BaseObject> object(type->factory());
    // Gives each type a distinct id, from 100 for the first to 138 for the last; the same id is
    // the key the window is looked up by further down.
    object->id = (int32_t)(100 + i);
    Ptr<ObjectArray> objects(new ObjectArray(object.get()));
    IBase* made = opener->open(mirror, objects, top.get());
    // The route must fail at both levels: the opener returns nothing and no factory is registered.
    // The continue keeps it out of the opened count.
    if (name == "Pallix Route") {
      EXPECT_FALSE(made) << "a route window was opened";
      EXPECT_FALSE(objectWindowFactory(string(name.c_str())));
      continue;
    }
    ASSERT_TRUE(isOwn) << "a type the test does not know";
    // A cast of null yields null, so this one ASSERT covers both no window at all and an object
    // that is not an object window.
    ObjectWindow* window = dynamic_cast<ObjectWindow*>(made);
    ASSERT_TRUE(window) << "no window opened";
    Ptr<ObjectWindow> hold(window);
    EXPECT_TRUE(isOwn(window)) << "another window class opened";
    // The window must be found under its type's name and the object's id, since that pair is how a
    // later request for the same object finds it again.
    EXPECT_TRUE(windows()->activate(string(name.c_str()), (int32_t)(100 + i), false)) << "window kind and key";
    ++opened;
    window->close();
  }
  EXPECT_EQ(opened, 38u);
  // Lets the messages of the closed windows run out before the count is compared with the one
  // taken at the start; a window still registered after closing would show here.
  settle(100);
  EXPECT_EQ(windows()->size(), windowsBefore);
}

// Goes through the same registry call as a click on a Contents row, using the root entries the
// server sent.
TEST_F(ListFamiliesTest, TheContentsOpenEveryFamily) {
  struct Case {
    uint32_t list;
    const char* title;
  } cases[] = {{17, "Services"}, {5, "Files"}, {53, "Mibs"}, {54, "Mib Modules"}, {58, "Snmp Profiles"},
               {67, "Syslog Rules"}, {68, "Snmp Trap Rules"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    IPane* pane = paneOf(c.list);
    ASSERT_TRUE(pane);
    EXPECT_EQ(text(pane->getTitle()), c.title);
    // The first list of the pane (a tab pane's first tab) shows the list's objects.
    ListPane* list = dynamic_cast<ListPane*>(pane);
    // A tab pane is not itself a list pane, so the first cast gives null for it and the list is
    // taken from tab 0 instead.
    if (TabPane* tabs = dynamic_cast<TabPane*>(pane)) list = dynamic_cast<ListPane*>(tabs->tabAt(0));
    ASSERT_TRUE(list);
    // The rows are rebuilt lazily, so a pending rebuild is forced before counting; otherwise the
    // count could still be that of the table before its data arrived.
    ASSERT_TRUE(pump([&] {
      list->getTable()->rows->rebuildIfPending();
      return list->getMirror()->isSynced() && list->getTable()->rows->shownCount() > 0;
    }));
    closePane(pane);
  }
}

// One change through the window's form, as the operator makes it.
enum Edit { NONE_CHANGED, TYPE_NAME, CLICK_CHECK, CLICK_RADIO };

// Each window is opened once to press "Ok" untouched and, where the row names an edit, a second
// time to make that edit. The five editable rows cover typing, a check box and a radio button.
TEST_F(ListFamiliesTest, EveryWindowOpensOkWithoutAChangeSendsNothingAndOneChangeOneField) {
  struct Case {
    const char* type;
    uint32_t list;
    uint32_t id;
    Edit edit;
    const char* caption;  // the view changed
    uint32_t radioIndex;  // CLICK_RADIO: the button
    const char* field;    // in the transcript's name of the field sent
  } cases[] = {
      {"Service", 17, 3009, CLICK_CHECK, "Enabled", 0, "102ee0"},
      {"File", 5, 8001, TYPE_NAME, "Name", 0, "STD_NAME"},
      {"Snmp Profile", 58, 1100, TYPE_NAME, "Name", 0, "STD_NAME"},
      {"Syslog Rule", 67, 7200, CLICK_RADIO, "Action", 1, "101778"},
      {"Snmp Trap Rule", 68, 7300, NONE_CHANGED, nullptr, 0, nullptr},
      {"Panel", 59, 500, CLICK_CHECK, "Title Bars", 0, "104e23"},
      {"Mib Node", 53, 1967, NONE_CHANGED, nullptr, 0, nullptr},
      {"Snmp Interface", 27, 7400, NONE_CHANGED, nullptr, 0, nullptr},
      {"Snmp Route", 29, 7420, NONE_CHANGED, nullptr, 0, nullptr},
      {"Snmp Storage", 35, 7450, NONE_CHANGED, nullptr, 0, nullptr},
      {"Snmp Wireless Station", 37, 7470, NONE_CHANGED, nullptr, 0, nullptr},
      {"Snmp Registration Table Entry", 38, 7480, NONE_CHANGED, nullptr, 0, nullptr},
      {"Snmp Queue", 39, 7490, NONE_CHANGED, nullptr, 0, nullptr},
      {"Snmp Wifi Station", 43, 7500, NONE_CHANGED, nullptr, 0, nullptr},
      {"Snmp Wifi Registration Table Entry", 44, 7510, NONE_CHANGED, nullptr, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The list id serves twice: it picks the mirror here, and it is the list the sent change must
    // name at the end of the loop.
    AMirror* mirror = session->getTypeMirror(c.list);
    ASSERT_TRUE(mirror);
    ObjectWindow* w = windowOf(mirror, c.id);
    ASSERT_TRUE(w) << "no window";
    // Keeps the window object valid while "Ok" is pressed and the window closes; the raw pointer
    // alone would not.
    Ptr<ObjectWindow> hold(w);
    EXPECT_EQ(text(w->getWindow()->getText()).find(c.type) != std::string::npos, true) << text(w->getWindow()->getText());
    // "Ok" becomes enabled only when the window is ready for it, so pressing earlier would test
    // nothing. On a timeout the status text says what the window was waiting for.
    ASSERT_TRUE(pump([&] { return w->getButtons()->findItem(ObjectWindow::BUTTON_OK)->enabled; }, 5000))
        << text(w->getStatusText());
    expectOkSendsNothing(w);
    if (c.edit == NONE_CHANGED) continue;
    // The first window has been used up by its "Ok", so the edit is made in a freshly opened one
    // with unchanged fields.
    w = windowOf(mirror, c.id);
    ASSERT_TRUE(w);
    Ptr<ObjectWindow> again(w);
    // The view is found by its caption rather than by position, so reordering the form does no
    // harm, while renaming the caption does; the failure then prints the form's rows.
    View* view = viewrows::viewNamed(w->getForm()->getViewGroup(), c.caption);
    ASSERT_TRUE(view) << c.caption << " in " << ::testing::PrintToString(viewrows::rowsOf(w->getForm()->getViewGroup()));
    switch (c.edit) {
      case TYPE_NAME: type(dynamic_cast<EditView*>(view), "renamed"); break;
      case CLICK_CHECK: {
        IWindow* box = dynamic_cast<CheckView*>(view)->getCheckBox()->getWindow();
        // Six pixels from the left edge at half height hits the control whatever the length of its
        // caption; a box 20 high is clicked at (6, 10).
        clickAt(box, Point(6, box->getClientRect().height() / 2));
        // The click is real input and arrives through the message queue. Pressing "Ok" before the
        // view has noticed it would send no change.
        ASSERT_TRUE(pump([&] { return view->isChanged(); }, 5000));
        break;
      }
      case CLICK_RADIO: {
        // The index counts from 0, so the syslog rule's 1 clicks the second "Action" button.
        IWindow* button = dynamic_cast<RadioView*>(view)->getButtons()[c.radioIndex].button->getWindow();
        clickAt(button, Point(6, button->getClientRect().height() / 2));
        ASSERT_TRUE(pump([&] { return view->isChanged(); }, 5000));
        break;
      }
      default: break;
    }
    // Passes when what "Ok" sent sets just the expected field of this object in this list; a
    // window that also sent untouched fields would fail.
    EXPECT_TRUE(oneFieldSet(okAndSent(w), c.list, c.id, c.field));
  }
}

// Compares the table as shown with what independent readers find in the files, so an error in the
// program's own writers cannot hide itself.
TEST_F(ListFamiliesTest, PrintAndExportCsvOfAListPaneByButtonAndKey) {
  ZELK_REQUIRE_TOOLS("pdftotext", "python3");
  // The program takes Windows paths, and Wine's drive Z: is the Unix root, so the font is named
  // "Z:/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf".
  fonts = new FontManager(vector<string>{string(("Z:" + std::string(DEJAVU) + "DejaVuSans.ttf").c_str())});
  session->getUi()->setFontManager(fonts);
  IPane* made = paneOf(67);
  SyslogRulesPane* pane = dynamic_cast<SyslogRulesPane*>(made);
  ASSERT_TRUE(pane);
  ASSERT_TRUE(pump([&] {
    pane->getTable()->rows->rebuildIfPending();
    return pane->getTable()->rows->shownCount() == 3;
  }));
  ButtonBar* bar = pane->getTableView()->getButtons();
  ASSERT_TRUE(bar->findItem(TableView::ITEM_PRINT));
  ASSERT_TRUE(bar->findItem(TableView::ITEM_CSV));
  // The rows and visible columns as the table shows them (the "#" and "Flag" columns hold
  // no text), read once the Notification column names the rules' notification: its name
  // comes from the notification list, which may load after the rules.
  std::vector<std::string> rows;
  ASSERT_TRUE(pump([&] {
    // Columns 1 to 5 are joined with "|". The emptiness test must come before rows[0] is read, and
    // the bars on both sides of the notification's name make it match a whole cell.
    rows = panerows::shownRows(pane, {1, 2, 3, 4, 5});
    return !rows.empty() && rows[0].find("|Mail the admins|") != std::string::npos;
  }, 10000)) << ::testing::PrintToString(rows);
  // The titles go first because the CSV starts with them; the single vector comparison then covers
  // titles, row count, row order and cell text.
  std::vector<std::string> shown = {"Source Address|Regexp|Action|Notification|Notes"};
  for (const std::string& row : rows) shown.push_back(row);

  // Export CSV by the button.
  std::string csvFile = unixPath("rules.csv");
  ::remove(csvFile.c_str());
  // The dialog must be pending before it is answered. The old file was removed just above, so its
  // appearing afterwards proves that this export wrote it.
  pressItem(bar, TableView::ITEM_CSV, [&] { return getFileDialogs()->pendingCount() == 1; });
  answerSave("Save Comma Separated Values", csvFile);
  ASSERT_TRUE(pump([&] { return drawtest::exists("rules.csv"); }, 20000)) << "no CSV written";
  // The "\n" is a real line break inside the quoted script, because Python does not allow a for
  // statement after a semicolon. The csv module undoes the quoting, and the cells are joined with
  // "|" just like the expected rows.
  std::string csv = run("python3 -c 'import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline=\"\")): "
                        "print(\"|\".join(r))' '" + csvFile + "'");
  std::vector<std::string> lines;
  std::istringstream in(csv);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The flag column comes first with an empty title.
  std::vector<std::string> withoutFlag;
  // Cuts through the first bar: "|Source Address|Regexp" becomes "Source Address|Regexp". A bar
  // inside a later cell, as in "link (up|down)", does no harm since both sides are joined the same
  // way.
  for (const std::string& l : lines) withoutFlag.push_back(l.substr(l.find('|') + 1));
  EXPECT_EQ(withoutFlag, shown) << csv;

  // Print by the key P in the table.
  std::string pdfFile = unixPath("rules.pdf");
  ::remove(pdfFile.c_str());
  Table* table = pane->getTable();
  // Seven pixels below the header lies in the first row. The click is repeated until the table has
  // the focus, because the key sent next goes to whichever window holds it.
  ASSERT_TRUE(clickUntil(table->getWindow(), Point(60, table->headerHeight() + 7),
                         [&] { return table->getWindow()->hasFocus(); }));
  run("xdotool key p");
  ASSERT_TRUE(pump([&] { return pane->getTableView()->getPrintDocument() != nullptr; }, 5000)) << "'p' did not print";
  answerSave("Save Portable Document Format", pdfFile);
  // The file's existence alone is not taken as the end: the document must also have no dialog
  // request left, shown by -1, before the output is read and the next print is started.
  ASSERT_TRUE(pump([&] { return drawtest::exists("rules.pdf") && pane->getTableView()->getPrintDocument()->getDialogRequest() == -1; },
                   20000))
      << "no PDF written";
  // With "-layout" the text keeps its place on the page, which the order check below needs; the
  // final "-" sends it to standard output.
  std::string printed = run("pdftotext -layout '" + pdfFile + "' -");
  EXPECT_NE(printed.find("Syslog Rules"), std::string::npos) << printed;
  size_t at = 0;
  // Each search starts one character past the previous hit, so a cell found at 120 makes the next
  // search begin at 121. A cell that is present but printed too early therefore fails as well.
  for (const char* cell : {"10.1.0.1-10.1.0.9", "!192.168.100.0/24", "!^debug"}) {
    size_t found = printed.find(cell, at);
    ASSERT_NE(found, std::string::npos) << cell << " missing or out of order:\n" << printed;
    at = found + 1;
  }
  // Print by the button too.
  std::string second = unixPath("rules2.pdf");
  ::remove(second.c_str());
  // The button must lead to a save dialog of its own, with exactly one pending, so the first
  // print's dialog has to be gone by now.
  pressItem(bar, TableView::ITEM_PRINT, [&] { return getFileDialogs()->pendingCount() == 1; });
  answerSave("Save Portable Document Format", second);
  ASSERT_TRUE(pump([&] { return drawtest::exists("rules2.pdf"); }, 20000));
  EXPECT_NE(run("pdftotext -layout '" + second + "' -").find("link (up|down)"), std::string::npos);
}

TEST_F(ListFamiliesTest, ThePictureChooserOpensTheWindowOfPictures) {
  // Declared before the view that is given its address, so it is destroyed after the view.
  uint32_t picture = 8001;
  Ptr<ImageView> view(newImageView(session, "Image", &picture));
  Ptr<Form> form(newForm(top.get(), nullptr, false));
  form->addView(view);
  top->setCenter(form->getLayout());
  form->load();
  top->getWindow()->layout();
  // Calls the chooser's handler directly; the subject here is the window it opens, not the button.
  view->onImages();
  // The pictures' window belongs to no object, so it is registered under the kind "images" with
  // key 0.
  ASSERT_TRUE(windows()->activate(string("images"), 0, false)) << "no window of the pictures";
  // The same request raises it instead of opening a second.
  view->onImages();
  settle(200);
  // A null class name makes Windows search the top-level windows by title alone, so this confirms
  // the title and not the class.
  HWND found = FindWindowW(nullptr, L"Images");
  EXPECT_TRUE(found) << "the window is titled by its kind";
  windows()->closeAll();
}

TEST_F(ListFamiliesTest, SettingsInTheContentsOpensTheServerConfiguration) {
  TypePanel* contents = showPane(new TypePanel(session, top->getWindow()));
  // The Contents come from the server, so the handler is called only once they are loaded.
  ASSERT_TRUE(pump([&] { return contents->isLoaded(); }));
  contents->onSettings(nullptr);
  // The window may come up after the handler has returned, hence the wait; it is known by the kind
  // "config" and the key 100.
  ASSERT_TRUE(pump([&] { return windows()->activate(string("config"), 100, false); }));
  EXPECT_TRUE(FindWindowW(nullptr, L"Server Configuration"));
  // The test holds no pointer to the window, so it is closed through the window registry before
  // the fixture is taken down.
  windows()->closeAll();
}

}  // namespace
