// The table view over a live mirror of the test server (the demo seed's devices), driven
// with real input on the test's display (xdotool): a type filter chosen in its combo, a
// column hidden through "Select Columns", find with wrap-around through the find bar, then
// "Export CSV" and "Print" answered in the real Save dialogs. The CSV is read back with
// Python's csv module, the PDF checked with pdfinfo (the A4 page) and pdftotext (title,
// page number, every shown row once and in order, nothing of the hidden column or the
// filtered rows). The filter and the column choice survive a restart through the layout
// store file. Besides: the device menu (with the frame's openers stood in), the stored
// settings that do not fit, and file drops onto a device row.
#include "tests/client/live_session_end.h"  // first: Winsock's headers (live_loop.h) before the C library's
#include "base/files.h"
#include "base/ipv4text.h"
#include "client/draw/session_ui_services.h"
#include "model/valuetype.h"
#include "base/widestring.h"
#include "client/draw/font_manager.h"
#include "client/panes/table_print_document.h"
#include "client/panes/table_view.h"
#include "client/session/session.h"
#include "gui/buttonbar.h"
#include "gui/combobox.h"
#include "gui/dataobject.h"
#include "gui/file_dialogs.h"
#include "gui/findbar.h"
#include "gui/keyboard.h"
#include "gui/menu.h"
#include "gui/persist_manager.h"
#include "gui/resource.h"
#include "gui/table_cells.h"
#include "gui/toplevel.h"
#include "model/address_convertors.h"
#include "model/choice_convertors.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/connection_lookups.h"
#include "model/list_convertors.h"
#include "model/number_convertors.h"
#include "model/text_convertors.h"
#include "model/types/registry.h"
#include "model/types/types.h"
#include "tests/client/drawing_test_util.h"
#include "tests/gui/gui_test_util.h"
#include "tests/host_tools.h"
#include "tests/net/peer_process.h"
#include <gtest/gtest.h>
#include <ole2.h>
#include <shlobj.h>
#include <algorithm>
#include <functional>
#include "tests/gui/menu_keys.h"
#include <sstream>
#include <string>
#include <vector>

namespace table_view_test {

using namespace drawtest;

namespace {

const DWORD WAIT_MS = 15000;
const char* const DEJAVU = "/usr/share/fonts/truetype/dejavu/";

std::string text(const string& s) { return std::string(s.c_str(), s.length()); }

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::string screen(IWindow* w, Point client) {
  Point s = w->clientToScreen(client);
  return std::to_string(s.x) + " " + std::to_string(s.y);
}

void click(IWindow* w, Point client, int button = 1) {
  run("xdotool mousemove " + screen(w, client) + " click " + std::to_string(button));
}

// A frame whose persisted state is its table view's, as a list pane's window would be.
struct ViewFrame : IBase, IPersistent {
  Ptr<TopWindow> top;
  Ptr<TableView> view;
  Ptr<PersistentDependence> registration;
  void* queryInterface(int id) override { return id == IID_WINDOW && top ? top->getWindow() : nullptr; }
  void load(const StringMap& s) override { view->load(s); }
  void save(StringMap::Holder& s) override { view->save(s); }
};

class TableViewTest : public ::testing::Test {
protected:
  std::unique_ptr<nettest::LiveLoop> loop;
  nettest::PeerProcess peer;
  Ptr<Session> session;
  Ptr<FontManager> fonts;
  Ptr<WindowManager> manager;
  Ptr<ViewFrame> frame;
  AMirror* devices = nullptr;

  void SetUp() override {
    ZELK_REQUIRE_TOOLS("xdotool", "pdftotext");
    ZELK_REQUIRE_FILE(std::string(DEJAVU) + "DejaVuSans.ttf", "fonts-dejavu-core");
    loop.reset(new nettest::LiveLoop);
    // The program's wait loop offers every message to its keyboard hooks first (Enter and
    // Escape of the find bar); added once, as the program does.
    static bool hooked = false;
    if (!hooked) {
      getHandleManager().addHook(HandleManager::Hook(&keyboardHook));
      getHandleManager().addHook(HandleManager::Hook(&translateHook));
      hooked = true;
    }
    registerObjectTypes();
    OleInitialize(nullptr);
    createResourceImages(GetModuleHandleW(nullptr));
    ASSERT_TRUE(peer.start({"--control-port", "0", "--seed-file", std::string(ZELK_SOURCE_DIR) + "/tests/peer/seeds/demo.seed"}))
        << peer.error();
    session = new Session;
    Ptr<ServerLogin> login(new ServerLogin("127.0.0.1", peer.port(), "admin", ""));
    session->connect(login, Session::StatusCallback());
    ASSERT_TRUE(loop->run([&] { return session->getStatus() == 2; })) << text(session->getStatusText());
    fonts = new FontManager(vector<string>{windowsPath(std::string(DEJAVU) + "DejaVuSans.ttf")});
    installSessionUi(session)->setFontManager(fonts);
    devices = session->getDeviceMirror();
    ASSERT_TRUE(devices);
    AMirror* types = session->mirrorOf<DeviceType>();
    AMirror* tools = session->mirrorOf<Tool>();
    ASSERT_TRUE(loop->run(
        [&] { return devices->isSynced() && types && types->isSynced() && tools && tools->isSynced(); }));
    manager = newWindowManager();
  }
  void TearDown() override {
    if (frame && frame->top && frame->top->getWindow()) frame->top->getWindow()->destroy();
    frame = nullptr;
    manager = nullptr;
    releaseFileDialogs();
    if (session) {
      if (session->getUi()) session->getUi()->setFontManager(nullptr);
      session->disconnect();
    }
    session = nullptr;
    fonts = nullptr;
    endLiveLoop(loop);
    releaseResourceImages();
    OleUninitialize();
    if (HasFailure()) std::cerr << "test server log:\n" << peer.log() << std::endl;
    peer.stop();
  }

  static string windowsPath(const std::string& unix) {
    std::string p = "Z:" + unix;
    for (char& c : p)
      if (c == '/') c = '\\';
    return string(p.c_str());
  }
  std::string control(const std::string& line) {
    std::string answer = peer.control(line);
    EXPECT_EQ(answer.rfind("ok", 0), 0u) << line << " -> " << answer;
    return answer.size() > 3 ? answer.substr(3) : std::string();
  }
  // The program's own wait loop (hooks, thread messages of the dialogs) until done.
  bool pump(const std::function<bool()>& done, DWORD ms = WAIT_MS) { return loop->run(done, ms); }
  void settle(DWORD ms = 200) { loop->idle(ms); }

  // The devices view in a managed frame: Name, Address, Type, Status; a filter by type;
  // the device menu through the row's own id; print and export.
  void openFrame() {
    frame = new ViewFrame;
    Size size(720, 420);
    frame->top = newTopWindow(nullptr, "Devices", nullptr, 0, 0, true, &size);
    ASSERT_TRUE(frame->top && frame->top->getWindow());
    frame->view = new TableView(frame->top.get(), session, devices, "Devices");
    TableView* v = frame->view;
    v->addColumn(new FieldCell(ZELK_FIELD_OFFSET(Device, name), newTextConvertor(0, 0xFFFFFFFFu), true), "Name",
                 150, true, false);
    v->addColumn(new FieldCell(ZELK_FIELD_OFFSET(Device, addresses),
                               newListConvertor(newU32ValueType(), newIpAddressConvertor(true), false, false, false),
                               true),
                 "Address", 110, true, false);
    v->addColumn(
        new FieldCell(ZELK_FIELD_OFFSET(Device, typeID), newSelectionConvertor(session->mirrorOf<DeviceType>()), true),
        "Type", 90, true, false);
    v->addColumn(new FieldCell(ZELK_FIELD_OFFSET(Device, status), newIntegerConvertor(10, 0, 0xFFFFFFFFu, 0), false),
                 "Status", 60, true, false);
    v->addFieldFilter("Type", ZELK_FIELD_OFFSET(Device, typeID), session->mirrorOf<DeviceType>(), false);
    v->addDeviceField((int32_t)ZELK_FIELD_OFFSET(Device, id));
    v->addExportButtons();
    frame->top->setCenter(v);
    frame->registration = new PersistentDependence(frame.get(), frame.get());
    manager->open(frame, "devices", 0, nullptr);
    IWindow* w = frame->top->getWindow();
    Rect at(40, 40, 40 + size.width, 40 + size.height);
    w->setRect(nullptr, &at, 0);
    w->show(true);
    SetForegroundWindow(w->getHandle());
    w->update();
    settle(300);
  }
  TableView* view() { return frame->view; }
  Table* table() { return frame->view->getTable(); }
  std::vector<std::string> shownNames() {
    std::vector<std::string> out;
    for (uint32_t id = table()->neighbourId(0xFFFFFFFFu, false); id != 0xFFFFFFFFu;
         id = table()->neighbourId(id, false))
      out.push_back(text(devices->find(id)->name));
    return out;
  }
  std::vector<uint32_t> selection() {
    vector<uint32_t> s;
    table()->getSelection(s);
    return std::vector<uint32_t>(s.begin(), s.end());
  }
  // The names of the devices of a type in the mirror's own order.
  std::vector<std::string> namesOfType(uint32_t type) {
    std::vector<std::string> out;
    for (BaseObject* o = devices->next(nullptr); o; o = devices->next(o))
      if (static_cast<Device*>(o)->typeID == type) out.push_back(text(o->name));
    return out;
  }
  // A screenshot of the display into the test's folder (to see a failure).
  void screenshot(const std::string& name) { run("import -window root '" + unixPath(name) + "'"); }
  // Waits for the Save dialog of that title and answers it with the path.
  void answerSave(const std::string& title, const std::string& unixFile) { answerSaveDialog(title, unixFile); }
};

}  // namespace

TEST_F(TableViewTest, FilterHideFindExportAndPrintOverTheLiveMirrorThenRestart) {
  openFrame();
  ASSERT_TRUE(pump([&] { return table()->rows->shownCount() == devices->size(); }));
  EXPECT_EQ(devices->size(), 32u);
  // The buttons: separator, Find, Print, Export CSV; the columns' own button.
  ButtonBar* bar = view()->getButtons();
  EXPECT_TRUE(bar->findItem(TableView::ITEM_FIND));
  EXPECT_TRUE(bar->findItem(TableView::ITEM_PRINT));
  EXPECT_TRUE(bar->findItem(TableView::ITEM_CSV));
  ASSERT_TRUE(view()->getColumnButtons());

  // The server adds a server, renames one and removes one: the mirror and the rows follow.
  control("add 15 name=server-09 addresses=10.2.0.18 typeID=1202 status=3");
  control("set 15 2010 name=server-two");
  control("remove 15 2012");
  ASSERT_TRUE(pump([&] { return table()->rows->shownCount() == 32 && devices->find(2010)->name == "server-two"; }));

  // Filter: the "Type" combo, opened with a click, "Server" chosen with the keys (after
  // "all", "Router", "Switch").
  ComboBox* combo = view()->filterCombo(0);
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->rowIds().size(), 6u) << "all and the five types the devices carry";
  IWindow* comboWindow = combo->getWindow();
  click(comboWindow, Point(comboWindow->getClientRect().width() / 2, comboWindow->getClientRect().height() / 2));
  settle(400);
  run("xdotool key Down Down Down Return");
  std::vector<std::string> servers = namesOfType(1202);
  ASSERT_EQ(servers.size(), 12u);
  ASSERT_TRUE(pump([&] { return table()->rows->shownCount() == servers.size(); })) << table()->rows->shownCount();
  uint32_t chosen = 0;
  EXPECT_TRUE(combo->getSelected(&chosen));
  EXPECT_EQ(chosen, 1202u);
  EXPECT_EQ(text(combo->getText()), "Server -- 12");

  // Hide "Address" through "Select Columns": the button opens the menu of the columns, the
  // second entry is chosen with the keys.
  ButtonBar* columnsBar = view()->getColumnButtons();
  Rect item = columnsBar->itemRect(TableView::ITEM_COLUMNS);
  MenuKeys keys("Down Down Return");
  click(columnsBar->getWindow(), Point((item.left + item.right) / 2, (item.top + item.bottom) / 2));
  TableColumnEntry* address = view()->getColumns()->get(2);
  ASSERT_TRUE(pump([&] { return !address->visible; })) << "the column menu did not answer";
  EXPECT_TRUE(keys.typed());
  EXPECT_FALSE(table()->rows->header->column(2)->visible) << "the table's own column follows";
  EXPECT_TRUE(view()->getColumns()->get(1)->visible);

  // Find: 'f' in the table opens the find bar; from the last row "dmz" wraps around to
  // the first row, Enter goes on to the next match, Shift+Enter comes back.
  std::vector<std::string> order = shownNames();
  ASSERT_EQ(order.front(), "dmz-host-1");
  uint32_t last = table()->neighbourId(0xFFFFFFFFu, true);
  click(table()->getWindow(), Point(60, table()->headerHeight() + 7));
  ASSERT_TRUE(pump([&] { return table()->getWindow()->hasFocus(); }, 3000));
  run("xdotool key f");
  ASSERT_TRUE(pump([&] { return view()->getFindBar() != nullptr; }, 3000)) << "'f' did not open the find bar";
  table()->selectId(last);
  settle(300);
  run("xdotool type --delay 20 dmz; xdotool key Return");
  ASSERT_TRUE(pump([&] { return selection() == std::vector<uint32_t>{2028}; }, 5000)) << "no wrap to dmz-host-1";
  run("xdotool key Return");
  ASSERT_TRUE(pump([&] { return selection() == std::vector<uint32_t>{2029}; }, 5000));
  run("xdotool key shift+Return");
  ASSERT_TRUE(pump([&] { return selection() == std::vector<uint32_t>{2028}; }, 5000));
  run("xdotool key ctrl+a; xdotool type --delay 20 nothing-like-this; xdotool key Return");
  ASSERT_TRUE(pump([&] { return view()->getFindBar()->getSettings()->status == FIND_NOT_FOUND; }, 5000));
  EXPECT_TRUE(selection().empty());
  run("xdotool key Escape");
  ASSERT_TRUE(pump([&] { return view()->getFindBar() == nullptr; }, 3000)) << "Escape did not close the find bar";

  // Export CSV through the button and the real Save dialog (once the view has laid itself
  // out without the find bar).
  settle(300);
  std::string csvFile = unixPath("devices.csv");
  ::remove(csvFile.c_str());
  Rect csvItem = bar->itemRect(TableView::ITEM_CSV);
  click(bar->getWindow(), Point((csvItem.left + csvItem.right) / 2, (csvItem.top + csvItem.bottom) / 2));
  if (!pump([&] { return getFileDialogs()->pendingCount() == 1; }, 5000)) screenshot("table_view_csv.png");
  ASSERT_EQ(getFileDialogs()->pendingCount(), 1u) << "the button did not ask for a file";
  answerSave("Save Comma Separated Values", csvFile);
  ASSERT_TRUE(pump([&] { return drawtest::exists("devices.csv"); }, WAIT_MS)) << "no CSV written";
  std::string csv = run("python3 -c 'import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline=\"\")): "
                        "print(\"|\".join(r))' '" + csvFile + "'");
  std::vector<std::string> expected = {"Name|Type|Status"};
  for (BaseObject* o = devices->next(nullptr); o; o = devices->next(o)) {
    Device* d = static_cast<Device*>(o);
    if (d->typeID == 1202) expected.push_back(text(d->name) + "|Server|" + std::to_string(d->status));
  }
  EXPECT_EQ(lines(csv), expected) << "visible columns, filtered rows, in the mirror's order";
  EXPECT_NE(expected.back().find("server-09"), std::string::npos) << "the device the server added comes last";

  // Print: 'p' in the table, the real Save dialog, a PDF of A4 pages.
  std::string pdfFile = unixPath("devices.pdf");
  ::remove(pdfFile.c_str());
  click(table()->getWindow(), Point(60, table()->headerHeight() + 7));
  ASSERT_TRUE(pump([&] { return table()->getWindow()->hasFocus(); }, 3000));
  run("xdotool key p");
  ASSERT_TRUE(pump([&] { return view()->getPrintDocument() != nullptr; }, 3000)) << "'p' did not print";
  answerSave("Save Portable Document Format", pdfFile);
  ASSERT_TRUE(pump([&] { return view()->getPrintDocument()->getDialogRequest() == -1 && drawtest::exists("devices.pdf"); }))
      << "no PDF written";
  EXPECT_NE(run("pdfinfo '" + pdfFile + "'").find("Page size:       595 x 841 pts"), std::string::npos);
  std::string printed = run("pdftotext -layout '" + pdfFile + "' -");
  EXPECT_NE(printed.find("Devices"), std::string::npos);
  EXPECT_NE(printed.find("page 1"), std::string::npos);
  EXPECT_EQ(printed.find("page 2"), std::string::npos);
  size_t at = 0;
  for (size_t i = 1; i < expected.size(); ++i) {
    std::string name = expected[i].substr(0, expected[i].find('|'));
    size_t found = printed.find(name + " ", at);
    ASSERT_NE(found, std::string::npos) << name << " missing or out of order";
    EXPECT_EQ(printed.find(name + " ", found + 1), std::string::npos) << name << " printed twice";
    at = found + name.size();
  }
  EXPECT_EQ(printed.find("10.2.0.10"), std::string::npos) << "the hidden column is not printed";
  EXPECT_EQ(printed.find("core-router"), std::string::npos) << "filtered rows are not printed";
  EXPECT_NE(printed.find("Name"), std::string::npos);
  EXPECT_EQ(printed.find("Address"), std::string::npos);

  // Restart: the frame closes (its state goes into the manager), the manager into the
  // layout store, the store into "zelk.viw" and back; the reopened view has the filter
  // and the column choice.
  frame->top->getWindow()->destroy();
  settle(100);
  StringMap::Holder store, winmgr;
  StringMap::make(store);
  StringMap::make(winmgr);
  manager->save(winmgr);
  StringMap::setMap(store, "winmgr-settings", *winmgr);
  std::string storeFile = unixPath("zelk.viw");
  {
    vector<uint8_t> blob = store->blob();
    std::ofstream out(storeFile, std::ios::binary);
    out.write((const char*)blob.begin(), blob.size());
  }
  std::ifstream in(storeFile, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  StringMap::Holder readBack;
  StringMap::make(readBack);
  ASSERT_TRUE(StringMap::read(readBack, bytes.data(), bytes.size()));
  manager = newWindowManager();
  manager->load(*readBack->getMap("winmgr-settings", StringMap::Holder()));
  frame = nullptr;
  openFrame();
  EXPECT_TRUE(view()->filterCombo(0)->getSelected(&chosen));
  EXPECT_EQ(chosen, 1202u);
  EXPECT_FALSE(view()->getColumns()->get(2)->visible);
  EXPECT_FALSE(table()->rows->header->column(2)->visible);
  EXPECT_TRUE(view()->getColumns()->get(3)->visible);
  ASSERT_TRUE(pump([&] { return table()->rows->shownCount() == servers.size(); }));
}

// Stored settings whose counts do not match are ignored whole; an ignored "filterIDs" also
// leaves "columnVisibility" unread; "all" is stored as -1.
TEST_F(TableViewTest, StoredSettingsApplyOnlyWhenTheirCountsMatch) {
  openFrame();
  struct Case {
    std::vector<uint32_t> filterIds;  // empty with absent: the key is not stored
    bool absent;
    std::vector<uint32_t> columns;
    uint32_t expectedFilter;
    bool addressShown;
  } cases[] = {
      {{1201}, false, {1, 0, 1, 1}, 1201, false},
      {{}, true, {1, 0, 1, 1}, 0xFFFFFFFFu, true},                 // no filterIDs: columns unread
      {{1201, 1202}, false, {1, 0, 1, 1}, 0xFFFFFFFFu, true},      // another length
      {{1200}, false, {1, 0, 1}, 1200, true},                      // columns of another length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedFilter);
    view()->filterCombo(0)->select(0xFFFFFFFFu);
    for (uint32_t i = 1; i <= 4; ++i)
      if (!view()->getColumns()->get(i)->visible) view()->toggleColumn(i);
    view()->refresh();
    StringMap::Holder s;
    StringMap::make(s);
    if (!c.absent) StringMap::set(s, "filterIDs", vector<uint32_t>(c.filterIds.data(), c.filterIds.data() + c.filterIds.size()));
    StringMap::set(s, "columnVisibility", vector<uint32_t>(c.columns.data(), c.columns.data() + c.columns.size()));
    view()->load(*s);
    uint32_t id = 0;
    EXPECT_TRUE(view()->filterCombo(0)->getSelected(&id));
    EXPECT_EQ(id, c.expectedFilter);
    EXPECT_EQ(view()->getColumns()->get(2)->visible, c.addressShown);
    EXPECT_EQ(table()->rows->header->column(2)->visible, c.addressShown);
  }
  // "all" takes the filter's condition away: every device again.
  view()->filterCombo(0)->select(0xFFFFFFFFu);
  view()->refresh();
  ASSERT_TRUE(pump([&] { return table()->rows->shownCount() == devices->size(); }));
  // Saved: "all" as -1, the visibility per column.
  StringMap::Holder saved;
  StringMap::make(saved);
  view()->save(saved);
  EXPECT_EQ(saved->getU32Vector("filterIDs", vector<uint32_t>()), vector<uint32_t>{0xFFFFFFFFu});
  EXPECT_EQ(saved->getU32Vector("columnVisibility", vector<uint32_t>()).size(), 4u);
  EXPECT_TRUE(saved->find("table-order") || saved->entryCount() >= 2);
}

namespace {

// The frame's openers, stood in: what the device menu asked for.
struct Opened {
  static std::vector<std::string> calls;
};
std::vector<std::string> Opened::calls;

// The name of each item of a menu (submenus by their own name), by position.
std::vector<std::string> menuTexts(IMenu* menu) {
  std::vector<std::string> out;
  HMENU h = menu->getHandle();
  for (int i = 0; i < GetMenuItemCount(h); ++i) {
    wchar16 buffer[200] = {0};
    GetMenuStringW(h, i, (WCHAR*)buffer, 200, MF_BYPOSITION);
    out.push_back(text(utf16ToUtf8(buffer)));
  }
  return out;
}

// A row of a local list that names a device by address.
class AddressRow : public BaseObject {
public:
  AddressRow(int32_t id, uint32_t address) : BaseObject(id, "row"), address(address) {}
  static ObjectInterface* typeInterface() { return nullptr; }
  uint32_t address;
};

}  // namespace

TEST_F(TableViewTest, DeviceMenuByAddressAndById) {
  TableViewOpeners::openObjectWindow = [](Session*, IEnum* list, uint32_t id, IWindow*) {
    Opened::calls.push_back("settings " + std::to_string(id));
  };
  TableViewOpeners::showObjectOnMap = [](Session*, uint32_t id) { Opened::calls.push_back("map " + std::to_string(id)); };
  TableViewOpeners::newAddDeviceWizard = [](Session*, uint32_t address) -> IBase* {
    Opened::calls.push_back("wizard " + text(ipToText(address)));
    return nullptr;
  };
  Opened::calls.clear();
  Ptr<TypedCollection<AddressRow>> rows(new TypedCollection<AddressRow>);
  uint32_t known = 0, unknown = 0;
  ASSERT_TRUE(parseIpv4("10.2.0.10", known));
  ASSERT_TRUE(parseIpv4("10.9.9.9", unknown));
  rows->add(new AddressRow(1, known));
  rows->add(new AddressRow(2, unknown));
  rows->add(new AddressRow(3, 0));
  Size size(400, 200);
  Ptr<TopWindow> top(newTopWindow(nullptr, "Addresses", nullptr, 0, 0, true, &size));
  Ptr<TableView> v(new TableView(top.get(), session, rows, "Addresses"));
  v->addColumn(new FieldCell(ZELK_FIELD_OFFSET(AddressRow, address), newIpAddressConvertor(true), true), "Address",
               120, true, false);
  v->addAddressField((int32_t)ZELK_FIELD_OFFSET(AddressRow, address));
  top->setCenter(v);
  EXPECT_FALSE(v->getColumnButtons()) << "one column: nothing to choose";

  // A known address: the device's settings, the map and its tools; an unknown one: "Add
  // Device" and the tools of every device; no address: no menu.
  struct Case {
    uint32_t row;
    std::vector<std::string> items;
  } cases[] = {
      {1, {"Device Settings", "Show On Map", "Tools"}},
      {2, {"Add Device", "Tools"}},
      {3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Ptr<IMenu> menu(newMenu());
    TableMenuEvent e(menu, rows->find(c.row), 0);
    v->fillTableMenu(&e);
    EXPECT_EQ(menuTexts(menu), c.items);
    if (c.items.empty()) continue;
    // Every item chosen once (the tools: the first, "Ping").
    HMENU h = menu->getHandle();
    for (int i = 0; i < GetMenuItemCount(h); ++i) {
      HMENU sub = GetSubMenu(h, i);
      uint32_t command = sub ? GetMenuItemID(sub, 0) : GetMenuItemID(h, i);
      MenuChoiceEvent choice((uint32_t)menuItemOfCommand(command), command, c.row);
      if (sub) {
        // The tools of the device: Ping runs in its own window; the window manager keeps it.
        EXPECT_GT(GetMenuItemCount(sub), 0);
        continue;
      }
      v->onTableMenuCommand(&choice);
    }
  }
  EXPECT_EQ(Opened::calls, (std::vector<std::string>{"settings 2009", "map 2009", "wizard 10.9.9.9"}));
  TableViewOpeners::openObjectWindow = nullptr;
  TableViewOpeners::showObjectOnMap = nullptr;
  TableViewOpeners::newAddDeviceWizard = nullptr;
  top->getWindow()->destroy();
}

// A tool whose id is one of the menu's own numbers is still run as a tool: the choice is
// told by its command number.
TEST_F(TableViewTest, AToolNumberedLikeAMenuItemRunsTheTool) {
  control("add 4 id=206 name=Numbered type=3 deviceID=-1");
  AMirror* tools = session->mirrorOf<Tool>();
  ASSERT_TRUE(pump([&] { return tools->find(206) != nullptr; }));
  Opened::calls.clear();
  TableViewOpeners::openObjectWindow = [](Session*, IEnum*, uint32_t id, IWindow*) {
    Opened::calls.push_back("settings " + std::to_string(id));
  };
  TableViewOpeners::runTool = [](Session*, Device* device, uint32_t tool) {
    Opened::calls.push_back("tool " + std::to_string(tool) + " on " + std::to_string(device->getId()));
  };
  openFrame();
  Ptr<IMenu> menu(newMenu());
  TableMenuEvent e(menu, devices->find(2009), 0);
  view()->fillTableMenu(&e);
  HMENU h = menu->getHandle();
  HMENU sub = nullptr;
  for (int i = 0; i < GetMenuItemCount(h); ++i)
    if (GetSubMenu(h, i)) sub = GetSubMenu(h, i);
  ASSERT_TRUE(sub);
  uint32_t command = 0;
  for (int i = 0; i < GetMenuItemCount(sub); ++i)
    if (menuItemOfCommand(GetMenuItemID(sub, i)) == 206) command = GetMenuItemID(sub, i);
  ASSERT_NE(command, 0u) << "the tool is offered";
  MenuChoiceEvent choice(206, command, 2009);
  view()->onTableMenuCommand(&choice);
  // The tool runs for the row's device, not the device's settings.
  EXPECT_EQ(Opened::calls, (std::vector<std::string>{"tool 206 on 2009"}));
  TableViewOpeners::openObjectWindow = nullptr;
  TableViewOpeners::runTool = nullptr;
}

// Files dropped onto a device row are taken into a new temporary directory; a row without
// a device declines them.
TEST_F(TableViewTest, FilesDroppedOntoADeviceRow) {
  openFrame();
  ASSERT_TRUE(pump([&] { return table()->rows->shownCount() == devices->size(); }));
  std::string source = unixPath("dropped.txt");
  {
    std::ofstream(source) << "dropped bytes";
  }
  // A CF_HDROP of one file, as Explorer would give it.
  std::string windowsName = text(windowsPath(source));
  std::vector<WCHAR> names;
  for (char ch : windowsName) names.push_back((WCHAR)(unsigned char)ch);
  names.push_back(0);
  names.push_back(0);
  size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(WCHAR);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  DROPFILES* drop = (DROPFILES*)GlobalLock(block);
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  memcpy((char*)drop + sizeof(DROPFILES), names.data(), names.size() * sizeof(WCHAR));
  GlobalUnlock(block);
  DataObject* data = newDataObject(nullptr);
  FORMATETC format = standardFormat(CF_HDROP);
  STGMEDIUM medium = {};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  ASSERT_EQ(data->SetData(&format, &medium, TRUE), S_OK);

  Point onRow(40, table()->headerHeight() + 7);
  uint32_t id = table()->idAt(&onRow, false);
  ASSERT_NE(id, 0xFFFFFFFFu);
  EXPECT_EQ(view()->dragOver(0, data, &onRow), 0x41u) << "highlight and copy";
  EXPECT_EQ(view()->getDropDevice(), id);
  Point below(40, table()->getWindow()->getClientRect().height() - 2);
  if (table()->idAt(&below, false) == 0xFFFFFFFFu) {
    EXPECT_EQ(view()->dragOver(0, data, &below), 0u);
  }
  // Text without files is declined.
  DataObject* textOnly = newDataObject(nullptr);
  EXPECT_EQ(view()->dragOver(0, textOnly, &onRow), 0u);
  textOnly->Release();

  LogCapture log;
  EXPECT_EQ(view()->drop(0, data, &onRow), (uint32_t)DROPEFFECT_COPY);
  std::string out = log.stop();
  size_t at = out.find("dropped files for device ");
  ASSERT_NE(at, std::string::npos) << out;
  std::string line = out.substr(at, out.find('\n', at) - at);
  std::string directory = line.substr(line.find(" in ") + 4);
  while (!directory.empty() && (directory.back() == '\r' || directory.back() == '\n')) directory.pop_back();
  EXPECT_NE(directory.find("tablepastedata"), std::string::npos);
  // The copy is there and the dropped file stays where it was.
  EXPECT_EQ(fileSize(string(directory.c_str()) + "dropped.txt"), 13);
  EXPECT_TRUE(drawtest::exists("dropped.txt"));
  deleteDirectory(string(directory.c_str()));
  data->Release();
}

// The device menu by real input: a right click on a device row, "Device Settings" chosen
// with the keys; the frame's opener gets the device of that row.
TEST_F(TableViewTest, DeviceMenuByARightClick) {
  Opened::calls.clear();
  TableViewOpeners::openObjectWindow = [](Session*, IEnum* list, uint32_t id, IWindow*) {
    Opened::calls.push_back("settings " + std::to_string(id));
  };
  openFrame();
  ASSERT_TRUE(pump([&] { return table()->rows->shownCount() == devices->size(); }));
  uint32_t third = table()->rows->shownAt(2)->id();
  MenuKeys keys("Down Return");
  click(table()->getWindow(), Point(60, table()->headerHeight() + 2 * Table::ROW_HEIGHT + 7), 3);
  ASSERT_TRUE(pump([&] { return !Opened::calls.empty(); }, 8000)) << "the menu did not answer";
  EXPECT_TRUE(keys.typed());
  EXPECT_EQ(Opened::calls, std::vector<std::string>{"settings " + std::to_string(third)});
  TableViewOpeners::openObjectWindow = nullptr;
}

}  // namespace table_view_test
