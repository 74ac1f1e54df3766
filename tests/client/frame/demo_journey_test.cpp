// The demo of `make run` as a new operator meets it: a session logged in to the test server
// with the very seed `make run` starts it with (tests/peer/seeds/demo.seed), with the
// program's panes and windows registered as the program registers them, on the test's
// display with real input (xdotool):
//   - every entry of the Contents opens with a double click: the pane made for it shows;
//   - every map shows its elements: the screen (read back from the X display) holds each
//     item's shape and label and each link's line where the map puts them;
//   - every kind of tool runs on the core router from its device window's Tools menu, and its
//     window shows the server's (made-up) answer: ping and traceroute rows, the SNMP walk's
//     rows, the console's answer to a typed command, the torch's flows, the bandwidth test's
//     rates, the spectral scan's samples; the execute tool's program writes the expanded
//     command's words and shows them; scan and remote open their windows; "jandor" nothing;
//   - a device added on a map through the wizard shows the label the server filled in;
//   - the client's log of the whole journey holds no error line;
//   - a discovery of the Headquarters' own network from the map editor adds a device that
//     the map shows (its shape and label on the screen);
//   - a Remote console to a second address shows that device's prompt and answers as it; an
//     address no device has is refused in the window's caption;
//   - no list, table or object window of what the server sent shows 1970;
//   - a device renamed in its window shows its new name on the map at once, with no error
//     line in the log (the window of a device that is no router asks for no router table);
//   - "Ack" in the row menu of a device that is down, and of a service that is down, turns
//     the device and its service acknowledged; "Unack" puts back what the probes say;
//   - "Show On Map" in the row menu of a device opens the window of its map with its element
//     selected; a device the wizard placed names its map and element.
#include "tests/client/windows/wizards/wizard_peer_fixture.h"  // first: Winsock's headers before the C library's
#include "client/frame/list_families.h"
#include "client/charts/core/chart_data.h"
#include "client/map/map_items.h"
#include "client/panes/list_pane.h"
#include "client/panes/panel_frame.h"
#include "client/panes/routers/zib_device_tab_pane.h"
#include "client/panes/tab_pane.h"
#include "client/session/session_ui.h"
#include "client/panes/devices_pane.h"
#include "client/panes/pane_registry.h"
#include "client/panes/services/services_pane.h"
#include "client/panes/type_panel.h"
#include "client/tools/address_scan_window.h"
#include "client/tools/bw_test_window.h"
#include "client/tools/device_address_field.h"
#include "client/tools/ping_window.h"
#include "client/tools/radio_scan_window.h"
#include "client/tools/snmp_walk_window.h"
#include "client/tools/terminal_window.h"
#include "client/tools/torch_window.h"
#include "client/tools/traceroute_window.h"
#include "client/windows/device_window.h"
#include "client/windows/maps/netmap_editor.h"
#include "client/windows/maps/netmap_editor_pane.h"
#include "client/windows/object_window_opener.h"
#include "client/windows/wizards/add_device_wizard.h"
#include "client/windows/wizards/discover_dialog.h"
#include "client/windows/wizards/wizard_openers.h"
#include "gui/buttonbar.h"
#include "gui/captionedpane.h"
#include "gui/choiceviews.h"
#include "gui/combobox.h"
#include "gui/core/table_header.h"
#include "gui/core/treetable_rows.h"
#include "gui/edit.h"
#include "gui/menu.h"
#include "gui/optionalviews.h"
#include "gui/statusbar.h"
#include "gui/persist_manager.h"
#include "gui/table.h"
#include "gui/terminal.h"
#include "gui/textviews.h"
#include "model/types/chart.h"
#include "model/types/device.h"
#include "model/types/netmap.h"
#include "model/types/records.h"
#include "model/types/service.h"
#include "model/types/tool.h"
#include "tests/client/menu_picker.h"
#include "tests/client/windows/view_rows.h"
#include "tests/model/capture.h"
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace demo_journey_test {

using namespace wizardtest;

namespace {

const uint32_t CORE_ROUTER = 2000;
// The devices of the Headquarters map the rename and the acknowledgements go to, their
// elements and services.
const uint32_t SWITCH5 = 2007, SERVER3 = 2011, SERVER4 = 2012;
const uint32_t SWITCH5_ELEMENT = 4007, SERVER4_ELEMENT = 4012;
// The device "Show On Map" goes to, and its element on the Headquarters map.
const uint32_t SERVER8 = 2016, SERVER8_ELEMENT = 4016;
const uint32_t PING_SWITCH5 = 3007, HTTP_SERVER3 = 3014;

// Records the objects of the PaneEvents it is told.
class Opened : public EventListener {
public:
  void onEvent(IEvent* event) override {
    PaneEvent* e = static_cast<PaneEvent*>(event);
    if (e && e->getObject()) objects.push_back(Ptr<BaseObject>(e->getObject()));
  }
  std::vector<Ptr<BaseObject>> objects;
};

// A picture of a part of the X display (ImageMagick's import of the root window, as P6).
struct Shot {
  int32_t left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t at(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
    const uint8_t* p = &rgb[3 * (size_t(y) * width + x)];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

Shot shoot(int32_t left, int32_t top, int32_t width, int32_t height) {
  Shot s;
  const std::string file = panetest::unixPath("demo-journey.ppm");
  panetest::run("import -window root -crop " + std::to_string(width) + "x" + std::to_string(height) + "+" +
                std::to_string(left) + "+" + std::to_string(top) + " +repage -depth 8 ppm:" + file);
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int32_t w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  in.get();
  if (magic != "P6" || w <= 0 || h <= 0 || max != 255) return s;
  s.left = left;
  s.top = top;
  s.width = w;
  s.height = h;
  s.rgb.resize(size_t(w) * h * 3);
  in.read(reinterpret_cast<char*>(s.rgb.data()), s.rgb.size());
  ::remove(file.c_str());
  return s;
}

// The session's window manager, remembering every window it is given to manage.
class RecordingWindows : public WindowManager {
public:
  void open(IBase* widget, const string& kind, int32_t key, void* extra) override {
    opened.push_back(Ptr<IBase>(widget));
    WindowManager::open(widget, kind, key, extra);
  }
  std::vector<Ptr<IBase>> opened;
};

// The program's session services, but with the recording window manager.
class RecordingUi : public SessionUi {
public:
  explicit RecordingUi(SessionUi* inner) : inner(inner), windows(new RecordingWindows) {}
  ImageCache* imageCache() override { return inner->imageCache(); }
  FontManager* fontManager() override { return inner->fontManager(); }
  void setFontManager(FontManager* fonts) override { inner->setFontManager(fonts); }
  WindowManager* windowManager() override { return windows.get(); }
  void disconnected() override { inner->disconnected(); }
  Ptr<SessionUi> inner;
  Ptr<RecordingWindows> windows;
};

bool dark(uint32_t c) { return ((c >> 16) & 255) < 96 && ((c >> 8) & 255) < 96 && (c & 255) < 96; }

// What a shot of a map editor's canvas shows of an item: the pixels other than the
// background around its place (its shape) and the dark pixels in its box (its label).
struct ItemPixels {
  size_t shape = 0, label = 0;
};
ItemPixels itemPixels(const Shot& shot, NetMapEditor* editor, MapElementItem* item, uint32_t background) {
  ItemPixels p;
  const Point c = item->position - editor->scrollOrigin;
  for (int32_t dy = -4; dy <= 4; ++dy)
    for (int32_t dx = -4; dx <= 4; ++dx) p.shape += shot.at(c.x + dx, c.y + dy) != background;
  Rect box = item->getBounds();
  box.offset(-editor->scrollOrigin.x, -editor->scrollOrigin.y);
  for (int32_t y = box.top; y < box.bottom; ++y)
    for (int32_t x = box.left; x < box.right; ++x) p.label += dark(shot.at(x, y));
  return p;
}

// The tables inside a window, at any depth.
void tablesIn(IWindow* w, std::vector<Table*>& out) {
  for (IWindow* c = w ? w->getFirstChild() : nullptr; c; c = c->getNextSibling()) {
    if (Table* t = static_cast<Table*>(c->queryInterface(IID_TABLE))) out.push_back(t);
    tablesIn(c, out);
  }
}

// The list panes of a pane: itself, or the tabs of a tab pane, at any depth.
void listPanesIn(IPane* pane, std::vector<ListPane*>& out) {
  if (ListPane* l = dynamic_cast<ListPane*>(pane)) out.push_back(l);
  if (TabPane* t = dynamic_cast<TabPane*>(pane))
    for (uint32_t i = 0; i < t->tabCount(); ++i) listPanesIn(t->tabAt(i), out);
}

// The cells of a table that hold the text, as "column: cell", every column (shown or not)
// of every row.
std::vector<std::string> cellsWith(Table* table, const std::string& needle) {
  std::vector<std::string> out;
  table->rows->rebuildIfPending();
  TableHeader* header = table->rows->header;
  for (TableRow* row = table->rows->firstShown(); row; row = table->rows->nextShown(row))
    for (uint32_t i = 0; row->object && i < header->count(); ++i) {
      const std::string cell = text(header->column(i)->cell->text(row->object));
      if (cell.find(needle) != std::string::npos) out.push_back(text(header->column(i)->title) + ": " + cell);
    }
  return out;
}

// What the info views of a form show (a window's read-only values), with their captions.
void infoTexts(ViewGroup* group, std::vector<std::string>& out) {
  if (!group) return;
  for (const Ptr<View>& v : group->getViews()) {
    if (InfoView* info = dynamic_cast<InfoView*>(v.get())) out.push_back(text(info->getName()) + ": " + text(info->shownText()));
    if (FormSection* section = dynamic_cast<FormSection*>(v.get())) infoTexts(section->getCurrentGroup(), out);
  }
}

class DemoJourney : public WizardPeerTest {
protected:
  bool withFonts() override { return true; }

  void SetUp() override {
    WizardPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // What the program's start registers: the windows of every object and the panes of the
    // list families (the others register themselves).
    opener = new ObjectWindowOpener(session);
    session->setObjectOpener(opener);
    registerStandardObjectWindows();
    registerListFamilyWindows();
    registerListFamilyPanes(getPaneRegistry());
    ui = new RecordingUi(session->getUi());
    session->setUi(ui);
    // A frame as large as the demo's maps.
    IWindow* w = top->getWindow();
    Rect at(10, 10, 10 + 1230, 10 + 780);
    w->setRect(nullptr, &at, 0);
    w->layout();
    settle(100);
    devices = session->mirrorOf<Device>();
    maps = session->mirrorOf<NetworkMap>();
    elements = session->mirrorOf<NetworkMapElement>();
    tools = session->mirrorOf<Tool>();
    ASSERT_TRUE(devices && maps && elements && tools);
    ASSERT_TRUE(pump([&] { return devices->isSynced() && maps->isSynced() && elements->isSynced() && tools->isSynced(); }));
  }
  void TearDown() override {
    if (session) session->setObjectOpener(nullptr);
    opener = nullptr;
    if (ui) {
      ui->windows->closeAll();
      ui->windows->opened.clear();
    }
    WizardPeerTest::TearDown();
  }

  // The newest window given to the session's window manager after the count, as the class
  // asked for.
  template <class W>
  W* newest(size_t before) {
    for (size_t i = ui->windows->opened.size(); i-- > before;)
      if (W* w = dynamic_cast<W*>(ui->windows->opened[i].get())) return w;
    return nullptr;
  }
  std::string statusOf(ToolWindow* w) {
    StatusBar* s = w->getStatus();
    return s && s->findField(1) ? text(s->findField(1)->text) : "?";
  }

  // The property window the program opens for one object of the mirror.
  IBase* openWindowOf(AMirror* mirror, BaseObject* object) {
    vector<BaseObject*> chosen;
    chosen.push_back(object);
    Ptr<ObjectArray> ids(new ObjectArray(chosen));
    return opener->open(mirror, ids, top.get());
  }

  // The editor of a map shown in the frame, loaded and painted.
  NetMapEditorPane* openMap(uint32_t id) {
    NetMapEditorPane* made =
        showPane(new NetMapEditorPane(session, top.get(), static_cast<NetworkMap*>(maps->find(id)), false));
    if (!pump([&] { return !made->getEditor()->loading; })) return nullptr;
    made->getEditor()->getCanvas()->update();
    settle(300);
    return made;
  }

  // The dark pixels (label text) on the screen in an item's box of the map.
  size_t darkInItem(NetMapEditor* editor, MapElementItem* item) {
    IWindow* canvas = editor->getCanvas();
    const Point origin = canvas->clientToScreen(Point(0, 0));
    const Rect client = canvas->getClientRect();
    const Shot shot = shoot(origin.x, origin.y, client.width(), client.height());
    Rect box = item->getBounds();
    box.offset(-editor->scrollOrigin.x, -editor->scrollOrigin.y);
    size_t n = 0;
    for (int32_t y = box.top; y < box.bottom; ++y)
      for (int32_t x = box.left; x < box.right; ++x) n += dark(shot.at(x, y));
    return n;
  }
  // A click on the object's row of a list pane (until it is the one selected), then a right
  // click there and the row menu's entry by the mouse; done when the effect holds.
  void rowMenu(ListPane* list, uint32_t id, const std::string& entry, const std::function<bool()>& effect) {
    Table* table = list->getTable();
    table->showItem(id);
    settle(100);
    TableRow* row = table->rows->rowOf(id);
    ASSERT_TRUE(row) << "no row for " << id;
    const Rect r = table->rowRect(row);
    const Point at(r.left + 60, (r.top + r.bottom) / 2);
    ASSERT_TRUE(bringToFront(table->getWindow()));
    ASSERT_TRUE(clickUntil(table->getWindow(), at, [&] {
      vector<uint32_t> selected;
      table->getSelection(selected);
      return selected.size() == 1 && selected[0] == id;
    })) << "the click did not select " << id;
    clienttest::MenuPicker pick({entry});
    panetest::run("xdotool mousemove " + screen(table->getWindow(), at) + " sleep 0.2 click 3");
    ASSERT_TRUE(pump([&] { return pick.done() && effect(); }, 15000))
        << entry << " of " << id << " showed no effect; last menu seen: " << ::testing::PrintToString(pick.lastSeen());
  }
  // The client's log of a journey holds no error line.
  static void expectNoErrorLine(const std::string& log) { EXPECT_EQ(errorLines(log), std::vector<std::string>()); }

  Ptr<ObjectWindowOpener> opener;
  Ptr<RecordingUi> ui;
  AMirror* devices = nullptr;
  AMirror* maps = nullptr;
  AMirror* elements = nullptr;
  AMirror* tools = nullptr;
};

TEST_F(DemoJourney, ContentsMapsToolsAndTheWizardOfTheDemoWork) {
  StreamCapture log(cout);

  // --- Every entry of the Contents opens: a double click on its row, then the pane the
  // program makes for it.
  {
    Ptr<ObjectList> root(new ObjectList);
    root->type = string("Object List");
    Ptr<IPane> contentsPane(getPaneRegistry()->createPane(session, top->getWindow(), root));
    TypePanel* contents = dynamic_cast<TypePanel*>(contentsPane.get());
    ASSERT_TRUE(contents);
    show(contentsPane);
    ASSERT_TRUE(pump([&] { return contents->isLoaded(); }));
    Ptr<Opened> opened(new Opened);
    contentsPane->setOpenListener(opened);
    Table* table = contents->getTable();
    table->rows->rebuildIfPending();
    top->getWindow()->update();
    std::vector<std::string> names;
    for (TableRow* row = table->rows->firstShown(); row; row = table->rows->nextShown(row))
      names.push_back(text(row->object->name));
    EXPECT_GE(names.size(), 20u);
    ASSERT_TRUE(bringToFront(table->getWindow()));
    size_t n = 0;
    for (TableRow* row = table->rows->firstShown(); row; row = table->rows->nextShown(row), ++n) {
      Rect r = table->rowRect(row);
      ASSERT_LT(r.bottom, table->getWindow()->getClientRect().height()) << "the frame shows every row";
      const size_t before = opened->objects.size();
      // Each row is double-clicked at another place, out of the last one's double-click square.
      click(table->getWindow(), Point(r.left + 30 + 8 * int32_t(n % 4), (r.top + r.bottom) / 2),
            "click --repeat 2 --delay 80 1");
      ASSERT_TRUE(pump([&] { return opened->objects.size() > before; }, 5000)) << names[n] << " did not open";
    }
    ASSERT_EQ(opened->objects.size(), names.size());
    contentsPane->setOpenListener(nullptr);
    for (size_t i = 0; i < names.size(); ++i) {
      Ptr<IPane> made(getPaneRegistry()->createPane(session, top->getWindow(), opened->objects[i]));
      ASSERT_TRUE(made) << names[i] << ": no pane";
      show(made);
      EXPECT_TRUE(queryAs<IWindow>(made, IID_WINDOW)) << names[i];
      settle(50);
      if (IWindow* w = queryAs<IWindow>(made, IID_WINDOW)) w->destroy();
    }
    if (IWindow* w = queryAs<IWindow>(contentsPane, IID_WINDOW)) w->destroy();
  }

  // --- Every map shows its elements, read from the screen: a shape of non-background pixels
  // at each item's place with dark label pixels in its box, and a line at each link's middle.
  {
    std::set<uint32_t> mapIds;
    for (BaseObject* o = maps->next(nullptr); o; o = maps->next(o)) mapIds.insert(o->getId());
    ASSERT_EQ(mapIds.size(), 3u);
    size_t allLinks = 0;
    for (uint32_t id : mapIds) {
      NetMapEditorPane* pane = openMap(id);
      ASSERT_TRUE(pane);
      NetMapEditor* editor = pane->getEditor();
      IWindow* canvas = editor->getCanvas();
      ASSERT_TRUE(bringToFront(canvas));
      canvas->update();
      settle(300);
      const Rect client = canvas->getClientRect();
      const Point origin = canvas->clientToScreen(Point(0, 0));
      const Shot shot = shoot(origin.x, origin.y, client.width(), client.height());
      ASSERT_EQ(shot.width, client.width());
      const uint32_t background = shot.at(2, shot.height - 3);
      size_t items = 0, links = 0;
      for (BaseObject* o = elements->next(nullptr); o; o = elements->next(o)) {
        NetworkMapElement* e = static_cast<NetworkMapElement*>(o);
        if (e->mapID != id) continue;
        const std::string what = text(maps->find(id)->name) + " element " + std::to_string(e->getId());
        if (e->type == 1) {
          MapLinkItem* l = editor->findLinkItem(e->getId());
          ASSERT_TRUE(l) << what;
          const Point m = l->middle() - editor->scrollOrigin;
          size_t drawn = 0;
          for (int32_t dy = -4; dy <= 4; ++dy)
            for (int32_t dx = -4; dx <= 4; ++dx) drawn += shot.at(m.x + dx, m.y + dy) != background;
          EXPECT_GE(drawn, 3u) << what << ": no line at " << m.x << "," << m.y;
          ++links;
          continue;
        }
        MapElementItem* item = editor->findElementItem(e->getId());
        ASSERT_TRUE(item) << what;
        item->prepare();
        const Point c = item->position - editor->scrollOrigin;
        ASSERT_TRUE(c.x > 0 && c.y > 0 && c.x < shot.width && c.y < shot.height) << what << " is off the screen";
        const ItemPixels drawn = itemPixels(shot, editor, item, background);
        EXPECT_GT(drawn.shape, 40u) << what << ": no shape at " << c.x << "," << c.y;
        EXPECT_GT(drawn.label, 10u) << what << ": no label in its box";
        ++items;
      }
      EXPECT_GT(items, 5u) << id;
      allLinks += links;
      closePane(pane);
    }
    EXPECT_GE(allLinks, 7u);
  }

  // --- Every kind of tool on the core router from its device window's Tools menu.
  {
    Device* router = static_cast<Device*>(devices->find(CORE_ROUTER));
    ASSERT_TRUE(router && router->pallix);
    DeviceWindow* dw = dynamic_cast<DeviceWindow*>(openWindowOf(devices, router));
    ASSERT_TRUE(dw);
    Ptr<DeviceWindow> hold(dw);
    // The Tools menu offers a tool of every kind for every device.
    std::set<uint32_t> kinds;
    std::map<uint32_t, uint32_t> toolOf;  // kind -> tool id
    IMenu* menu = dw->buildToolsMenu();
    ASSERT_TRUE(menu);
    HMENU h = menu->getHandle();
    for (int i = 0; i < GetMenuItemCount(h); ++i) {
      const uint32_t id = menuItemOfCommand(GetMenuItemID(h, i));
      Tool* t = static_cast<Tool*>(tools->find(id));
      ASSERT_TRUE(t) << id;
      if (t->deviceID == 0xFFFFFFFFu && !toolOf.count(t->type)) toolOf[t->type] = id;
    }
    for (uint32_t kind = 0; kind <= 10; ++kind) EXPECT_TRUE(toolOf.count(kind)) << "no tool of kind " << kind;
    WindowManager* m = session->windowManager();
    auto run = [&](uint32_t kind) {
      const size_t before = ui->windows->opened.size();
      EXPECT_TRUE(dw->runChosenTool(toolOf[kind])) << kind;
      return before;
    };

    // Ping and traceroute: the server's answers in their tables.
    size_t before = run(0);
    PingWindow* ping = newest<PingWindow>(before);
    ASSERT_TRUE(ping);
    EXPECT_TRUE(pump([&] { return ping->getRows()->size() >= 2; }, 15000)) << statusOf(ping);
    ping->stop();
    before = run(1);
    TracerouteWindow* trace = newest<TracerouteWindow>(before);
    ASSERT_TRUE(trace);
    EXPECT_TRUE(pump([&] { return trace->getRows()->size() >= 1; }, 15000)) << statusOf(trace);
    // "jandor": nothing opens.
    before = run(2);
    settle(200);
    EXPECT_EQ(ui->windows->opened.size(), before);
    // The SNMP walk of the router's agent.
    before = run(3);
    SnmpWalkWindow* walk = newest<SnmpWalkWindow>(before);
    ASSERT_TRUE(walk);
    pressItem(walk->getButtons(), ToolWindow::BUTTON_START, [&] { return walk->getView()->isWalking(); });
    EXPECT_TRUE(pump([&] { return !walk->getView()->isWalking(); }, 30000)) << statusOf(walk);
    size_t walked = 0;
    TypedCollection<SnmpWalkNode>* list = walk->getView()->getList();
    for (BaseObject* o = list->next(nullptr); o; o = list->next(o)) ++walked;
    EXPECT_GE(walked, 3u) << statusOf(walk);
    // Execute: the command expanded for the device, run; its program writes the words into
    // the user's temporary folder and shows them.
    WCHAR written[MAX_PATH + 32] = {0};
    const DWORD folder = GetEnvironmentVariableW(L"TEMP", written, MAX_PATH);
    ASSERT_TRUE(folder > 0 && folder < MAX_PATH);
    lstrcatW(written, L"\\zelk-device.txt");
    DeleteFileW(written);
    before = run(4);
    std::string words;
    EXPECT_TRUE(pump([&] {
      HANDLE f = CreateFileW(written, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
      if (f == INVALID_HANDLE_VALUE) return false;
      char buf[256] = {0};
      DWORD got = 0;
      ReadFile(f, buf, sizeof buf - 1, &got, nullptr);
      CloseHandle(f);
      words.assign(buf, got);
      return words.find("core-router 10.1.0.1") != std::string::npos;
    }, 60000)) << "the execute tool wrote \"" << words << "\"";
    HWND notepad = nullptr;
    EXPECT_TRUE(pump([&] { return (notepad = FindWindowW(nullptr, L"zelk-device.txt - Notepad")) != nullptr; }, 60000))
        << "the written words are not shown";
    if (notepad) PostMessageW(notepad, WM_CLOSE, 0, 0);
    pump([&] { return !IsWindow(notepad); }, 10000);
    DeleteFileW(written);
    // The terminal: the router's console answers a typed command.
    before = run(5);
    TerminalWindow* term = newest<TerminalWindow>(before);
    ASSERT_TRUE(term);
    auto screenText = [&] { return text(term->getView()->screenText()); };
    ASSERT_TRUE(pump([&] { return screenText().find("core-router> ") != std::string::npos; })) << screenText();
    IWindow* view = term->getView()->getWindow();
    ASSERT_TRUE(bringToFront(view));
    ASSERT_TRUE(clickUntil(view, Point(20, 20), [&] { return view->hasFocus(); }));
    panetest::run("xdotool type --delay 30 identity");
    panetest::run("xdotool key Return");
    EXPECT_TRUE(pump([&] { return screenText().find("name: core-router") != std::string::npos; })) << screenText();
    // Remote: its dialog.
    before = run(6);
    EXPECT_TRUE(pump([&] { return newest<RemoteConnectDialog>(before) != nullptr; }, 5000));
    // The torch: the router's interfaces come, Start, the flows in the table.
    before = run(7);
    TorchWindow* torch = newest<TorchWindow>(before);
    ASSERT_TRUE(torch);
    ASSERT_TRUE(pump([&] { return !text(torch->getInterfaceView()->getCombo()->getText()).empty(); }))
        << "no interface to watch";
    pressItem(torch->getButtons(), ToolWindow::BUTTON_START, [&] { return torch->isRunning(); });
    EXPECT_TRUE(pump([&] { return torch->getEntries()->size() > 0; }, 15000)) << statusOf(torch);
    torch->getButtons()->clickItem(ToolWindow::BUTTON_STOP);
    // The bandwidth test (to the router itself, the demo's one router): its rates.
    before = run(8);
    BwTestWindow* bw = newest<BwTestWindow>(before);
    ASSERT_TRUE(bw);
    ASSERT_EQ(bw->getSections().size(), 4u);
    HWND toDevice = FindWindowExW(bw->getSections()[2]->getContent()->getHandle(), nullptr, L"ComboBox", nullptr);
    ASSERT_TRUE(toDevice);
    ASSERT_NE(SendMessageW(toDevice, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)L"core-router"), CB_ERR);
    SendMessageW(GetParent(toDevice), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(toDevice), CBN_SELENDOK), (LPARAM)toDevice);
    pressItem(bw->getButtons(), ToolWindow::BUTTON_START, [&] { return bw->isRunning(); });
    EXPECT_TRUE(pump([&] { return !bw->isRunning(); }, 30000)) << statusOf(bw);
    EXPECT_EQ(statusOf(bw), "done");
    EXPECT_GT(bw->getTx()->size() + bw->getRx()->size(), 0u) << "no rates";
    // The address scan: its window.
    before = run(9);
    EXPECT_TRUE(pump([&] { return newest<AddressScanWindow>(before) != nullptr; }, 5000));
    // The spectral scan: Start, the samples.
    before = run(10);
    SpectralScanWindow* spectral = newest<SpectralScanWindow>(before);
    ASSERT_TRUE(spectral);
    pressItem(spectral->getButtons(), ToolWindow::BUTTON_START, [&] { return spectral->isRunning(); });
    EXPECT_TRUE(pump([&] { return spectral->getData()->isPrimed(); }, 20000)) << statusOf(spectral);
    spectral->stop();
    m->closeAll();
  }

  // --- A device added on the Headquarters map through the wizard shows the label the server
  // filled in from the map's templates.
  {
    NetMapEditorPane* pane = openMap(HEADQUARTERS);
    ASSERT_TRUE(pane);
    wizard = static_cast<MapWizard*>(
        openAddDeviceWizardOnMap(session, elements, static_cast<NetworkMap*>(maps->find(HEADQUARTERS)), 1000, 600));
    ASSERT_TRUE(wizard && wizard->getTopWindow());
    AddDeviceWizard* add = static_cast<AddDeviceWizard*>(wizard.get());
    DeviceAddressField* field = viewOf<DeviceAddressField>(0, "");
    ASSERT_TRUE(field);
    typeInBox(static_cast<EditBox*>(field->queryInterface(IID_TEXT_EDIT)), "10.1.0.77");
    next();
    ASSERT_TRUE(pump([&] { return add->isDeviceAdded(); }, 10000));
    next();
    ASSERT_TRUE(pump([&] { return add->isElementAdded(); }, 10000));
    const uint32_t element = add->getElement()->getId();
    NetMapEditor* editor = pane->getEditor();
    ASSERT_TRUE(pump([&] {
      NetworkMapElement* e = static_cast<NetworkMapElement*>(elements->find(element));
      return e && text(e->label).find("10.1.0.77") != std::string::npos && editor->findElementItem(element);
    })) << "the element's label: " << serverField(74, element, "label");
    MapElementItem* item = editor->findElementItem(element);
    item->prepare();
    EXPECT_GT(item->getBounds().width(), 40) << "the label widens the item";
    // The server names the device's map and element (its "Maps", its "Show On Map").
    const int32_t placed = add->getDevice()->getId();
    EXPECT_TRUE(pump([&] {
      Device* d = static_cast<Device*>(devices->find(placed));
      return d && d->netMapIDs.size() == 1 && d->netMapIDs[0] == HEADQUARTERS && d->netMapElementIDs.size() == 1 &&
             d->netMapElementIDs[0] == element;
    })) << "device " << placed << ": maps " << serverField(15, placed, "netMapIDs") << ", elements "
        << serverField(15, placed, "netMapElementIDs");
    closePane(pane);
  }

  if (HasFailure()) std::cerr << "the client's log:\n" << log.text() << std::endl;
  // --- The client's log of the whole journey holds no error line.
  expectNoErrorLine(log.text());
}

// --- A device renamed in its window shows its new name on the map at once: the server
// expands the label of its element again and pushes it.
TEST_F(DemoJourney, ARenameShowsOnTheMap) {
  StreamCapture log(cout);
  NetMapEditorPane* pane = openMap(HEADQUARTERS);
  ASSERT_TRUE(pane);
  NetMapEditor* editor = pane->getEditor();
  MapElementItem* item = editor->findElementItem(SERVER4_ELEMENT);
  ASSERT_TRUE(item);
  item->prepare();
  ASSERT_EQ(text(item->getLabel()), "server-04");
  const int32_t widthBefore = item->getBounds().width();
  ASSERT_TRUE(bringToFront(editor->getCanvas()));
  const size_t darkBefore = darkInItem(editor, item);
  ASSERT_GT(darkBefore, 10u) << "no label drawn";

  // The device's window: the name typed anew, then Ok.
  vector<BaseObject*> chosen;
  chosen.push_back(devices->find(SERVER4));
  Ptr<ObjectArray> ids(new ObjectArray(chosen));
  DeviceWindow* dw = dynamic_cast<DeviceWindow*>(opener->open(devices, ids, top.get()));
  ASSERT_TRUE(dw);
  Ptr<DeviceWindow> hold(dw);
  settle(100);
  EditView* name = dynamic_cast<EditView*>(viewrows::viewNamed(dw->getForm()->getViewGroup(), "Name"));
  ASSERT_TRUE(name);
  typeInto(name->getEdit()->getWindow(), "server-04_X");
  ASSERT_TRUE(pump([&] { return name->isChanged(); }, 5000));
  pressItem(dw->getButtons(), ObjectWindow::BUTTON_OK);
  ASSERT_TRUE(pump([&] { return dw->isClosed(); }, 10000)) << "Ok did not close the window";

  // The map's item takes the new label, with nothing asked of the map: drawn wider, with
  // more text in its box.
  ASSERT_TRUE(pump([&] {
    item = editor->findElementItem(SERVER4_ELEMENT);
    if (!item) return false;
    item->prepare();
    return text(item->getLabel()) == "server-04_X";
  }, 10000)) << "the element's label: " << serverField(74, SERVER4_ELEMENT, "label");
  EXPECT_GT(item->getBounds().width(), widthBefore);
  ASSERT_TRUE(bringToFront(editor->getCanvas()));
  settle(300);
  EXPECT_GT(darkInItem(editor, item), darkBefore) << "the map shows the old label";
  closePane(pane);
  if (HasFailure()) std::cerr << "the client's log:\n" << log.text() << std::endl;
  expectNoErrorLine(log.text());
}

// --- "Ack" and "Unack" in the row menus of the devices and of the services: the device and
// its service turn acknowledged, and back; the map's element of the device loses the
// service it named as down.
TEST_F(DemoJourney, AckTurnsTheDeviceAndItsServiceAcknowledged) {
  StreamCapture log(cout);
  AMirror* services = session->mirrorOf<Service>();
  ASSERT_TRUE(services);
  ASSERT_TRUE(pump([&] { return services->isSynced(); }));
  auto deviceStatus = [&](uint32_t id) {
    Device* d = static_cast<Device*>(devices->find(id));
    return d ? (uint32_t)d->status : 99u;
  };
  auto serviceStatus = [&](uint32_t id) {
    Service* s = static_cast<Service*>(services->find(id));
    return s ? (uint32_t)s->status : 99u;
  };
  auto label = [&](uint32_t element) {
    NetworkMapElement* e = static_cast<NetworkMapElement*>(elements->find(element));
    return e ? text(e->label) : std::string("(none)");
  };
  // Device status 3 "down", 2 "partially down", 4 "acked"; service status 2 "down", 3 "acked".
  ASSERT_EQ(deviceStatus(SWITCH5), 3u);
  ASSERT_EQ(serviceStatus(PING_SWITCH5), 2u);
  ASSERT_EQ(label(SWITCH5_ELEMENT), "switch-floor5\r\nping");

  // "Ack" on the device that is down, in the devices list.
  DevicesPane* deviceList = showListPane(new DevicesPane(session, top.get(), nullptr, false));
  rowMenu(deviceList, SWITCH5, "Ack", [&] {
    return deviceStatus(SWITCH5) == 4 && serviceStatus(PING_SWITCH5) == 3 && label(SWITCH5_ELEMENT) == "switch-floor5\r\n";
  });
  if (HasFatalFailure()) return;
  closePane(deviceList);

  // "Ack" on the service that is down of a partially down device, in the services list; then
  // "Unack" on it.
  ASSERT_EQ(deviceStatus(SERVER3), 2u);
  ServicesPane* serviceList = showListPane(new ServicesPane(session, top.get(), nullptr, false));
  rowMenu(serviceList, HTTP_SERVER3, "Ack", [&] { return serviceStatus(HTTP_SERVER3) == 3 && deviceStatus(SERVER3) == 4; });
  if (HasFatalFailure()) return;
  rowMenu(serviceList, HTTP_SERVER3, "Unack", [&] { return serviceStatus(HTTP_SERVER3) == 2 && deviceStatus(SERVER3) == 2; });
  if (HasFatalFailure()) return;
  closePane(serviceList);
  EXPECT_EQ(deviceStatus(SWITCH5), 4u) << "the other device stays acknowledged";
  if (HasFailure()) std::cerr << "the client's log:\n" << log.text() << std::endl;
  expectNoErrorLine(log.text());
}

// "Show On Map" in the row menu of server-08 in the devices list: the window of the
// Headquarters map opens with the device's element selected.
TEST_F(DemoJourney, ShowOnMapOpensTheDevicesMapWithItsElementSelected) {
  StreamCapture log(cout);
  const size_t before = ui->windows->opened.size();
  DevicesPane* deviceList = showListPane(new DevicesPane(session, top.get(), nullptr, false));
  NetMapEditor* editor = nullptr;
  rowMenu(deviceList, SERVER8, "Show On Map", [&] {
    PanelFrame* frame = newest<PanelFrame>(before);
    NetMapEditorPane* pane = frame ? dynamic_cast<NetMapEditorPane*>(frame->getPane()) : nullptr;
    editor = pane ? pane->getEditor() : nullptr;
    return editor && !editor->loading && editor->selection.size() == 1;
  });
  if (HasFatalFailure()) return;
  EXPECT_EQ(editor->getMapId(), HEADQUARTERS);
  EXPECT_EQ((uint32_t)editor->selection[0]->getElement()->getId(), SERVER8_ELEMENT);
  closePane(deviceList);
  if (HasFailure()) std::cerr << "the client's log:\n" << log.text() << std::endl;
  expectNoErrorLine(log.text());
}

// A discovery of the Headquarters' own network (10.1.0.0/24), started from the map editor's
// "Discover" with the operator's keys and clicks: the server finds its made-up hosts there and
// the map shows each new device, its shape and label on the screen.
TEST_F(DemoJourney, ADiscoveryAddsADeviceToTheMap) {
  // The editor's "Discover" opens the dialog the program's start installs.
  struct Openers {
    Openers() { installWizardOpeners(); }
    ~Openers() { releaseWizardOpeners(); }
  } openers;
  NetMapEditorPane* pane = openMap(HEADQUARTERS);
  ASSERT_TRUE(pane);
  NetMapEditor* editor = pane->getEditor();
  const size_t devicesBefore = count(15);
  WindowManager* windows = session->windowManager();
  Ptr<DiscoverDialog> dialog;
  pressItem(editor->getToolbar(), NetMapEditor::ID_DISCOVER, [&] {
    return (dialog = static_cast<DiscoverDialog*>(windows->find("discover dialog", (int32_t)HEADQUARTERS))) != nullptr;
  });
  ASSERT_TRUE(dialog && dialog->getWindow()) << "no discovery dialog";
  settle(100);
  MultiView* scans = nullptr;
  for (const Ptr<View>& v : dialog->getForm()->getViewGroup()->getViews())
    if (MultiView* m = dynamic_cast<MultiView*>(v.get()))
      if (text(m->getName()) == "Scan Networks") scans = m;
  ASSERT_TRUE(scans && scans->rowCount() >= 1);
  EditView* first = dynamic_cast<EditView*>(scans->getRow(0).view.get());
  ASSERT_TRUE(first && first->getEdit());
  typeInto(first->getEdit()->getWindow(), "10.1.0.0/24");
  pressItem(dialog->getButtons(), DiscoverDialog::BUTTON_DISCOVER,
            [&] { return dialog->isRequestPending() || dialog->isClosed(); });
  ASSERT_TRUE(pump([&] { return dialog->isClosed(); }, 10000)) << text(dialog->getStatusText());

  // A new device of the network, on the map with its element.
  Device* found = nullptr;
  NetworkMapElement* element = nullptr;
  ASSERT_TRUE(pump([&] {
    for (BaseObject* o = devices->next(nullptr); o && !found; o = devices->next(o))
      if (text(o->name) == "10.1.0.110") found = static_cast<Device*>(o);
    for (BaseObject* o = elements->next(nullptr); found && o && !element; o = elements->next(o)) {
      NetworkMapElement* e = static_cast<NetworkMapElement*>(o);
      if (e->mapID == HEADQUARTERS && e->type == 0 && e->itemType == 0 && e->itemID == (uint32_t)found->getId()) element = e;
    }
    return element && editor->findElementItem(element->getId()) &&
           text(element->label).find("10.1.0.110") != std::string::npos;
  })) << "no discovered device on the map (devices " << devicesBefore << " -> " << count(15) << ")";
  EXPECT_GT(count(15), devicesBefore);
  // Shown: the editor centres it; its shape at its place and its label's dark pixels in its box.
  editor->selectElement(element->getId());
  IWindow* canvas = editor->getCanvas();
  ASSERT_TRUE(bringToFront(canvas));
  canvas->update();
  settle(300);
  MapElementItem* item = editor->findElementItem(element->getId());
  ASSERT_TRUE(item);
  item->prepare();
  const Rect client = canvas->getClientRect();
  const Point origin = canvas->clientToScreen(Point(0, 0));
  const Shot shot = shoot(origin.x, origin.y, client.width(), client.height());
  ASSERT_EQ(shot.width, client.width());
  const Point c = item->position - editor->scrollOrigin;
  ASSERT_TRUE(c.x > 0 && c.y > 0 && c.x < shot.width && c.y < shot.height) << "the new device is off the screen";
  const ItemPixels drawn = itemPixels(shot, editor, item, shot.at(2, shot.height - 3));
  EXPECT_GT(drawn.shape, 40u) << "no shape at " << c.x << "," << c.y;
  EXPECT_GT(drawn.label, 10u) << "no label in its box";
  closePane(pane);
}

// "Remote" on the core router, a second address typed into its dialog and "Connect" with the
// keyboard: the console is that device's (its prompt, its name); an address no device has is
// refused, as the window's caption says.
TEST_F(DemoJourney, ARemoteConsoleToASecondAddressShowsThatDevicesPrompt) {
  Device* router = static_cast<Device*>(devices->find(CORE_ROUTER));
  ASSERT_TRUE(router);
  DeviceWindow* dw = dynamic_cast<DeviceWindow*>(openWindowOf(devices, router));
  ASSERT_TRUE(dw);
  Ptr<DeviceWindow> hold(dw);
  uint32_t remote = 0;
  for (BaseObject* o = tools->next(nullptr); o; o = tools->next(o))
    if (static_cast<Tool*>(o)->type == 6 && static_cast<Tool*>(o)->deviceID == 0xFFFFFFFFu) remote = o->getId();
  ASSERT_NE(remote, 0u) << "no Remote tool";
  // Opens the dialog, types the address and presses Enter ("Connect"): the terminal window.
  auto connectTo = [&](const std::string& address) -> TerminalWindow* {
    size_t before = ui->windows->opened.size();
    EXPECT_TRUE(dw->runChosenTool(remote));
    RemoteConnectDialog* dialog = nullptr;
    EXPECT_TRUE(pump([&] { return (dialog = newest<RemoteConnectDialog>(before)) != nullptr; }, 5000));
    if (!dialog) return nullptr;
    DeviceAddressField* field = nullptr;
    FormSection* rows = nullptr;
    for (const Ptr<View>& v : dialog->getForm()->getViewGroup()->getViews())
      if (FormSection* section = dynamic_cast<FormSection*>(v.get())) rows = section;
    for (const Ptr<View>& v : rows ? rows->getCurrentGroup()->getViews() : vector<Ptr<View>>())
      if (DeviceAddressField* f = dynamic_cast<DeviceAddressField*>(v.get())) field = f;
    EXPECT_TRUE(field) << "no address field";
    if (!field) return nullptr;
    EditBox* box = static_cast<EditBox*>(field->queryInterface(IID_TEXT_EDIT));
    EXPECT_TRUE(box && box->getWindow());
    if (!box || !box->getWindow()) return nullptr;
    before = ui->windows->opened.size();
    typeInto(box->getWindow(), address);
    panetest::run("xdotool key Return");
    TerminalWindow* term = nullptr;
    EXPECT_TRUE(pump([&] { return (term = newest<TerminalWindow>(before)) != nullptr; }, 10000)) << "not connected";
    return term;
  };
  TerminalWindow* term = connectTo("10.1.0.10");
  ASSERT_TRUE(term);
  EXPECT_EQ(text(term->getCaption()), "core-router Telnet to 10.1.0.10");
  auto screenText = [&] { return text(term->getView()->screenText()); };
  ASSERT_TRUE(pump([&] { return screenText().find("switch-floor1> ") != std::string::npos; })) << screenText();
  EXPECT_EQ(screenText().find("core-router> "), std::string::npos) << screenText();
  IWindow* view = term->getView()->getWindow();
  ASSERT_TRUE(bringToFront(view));
  ASSERT_TRUE(clickUntil(view, Point(20, 20), [&] { return view->hasFocus(); }));
  panetest::run("xdotool type --delay 30 identity");
  panetest::run("xdotool key Return");
  EXPECT_TRUE(pump([&] { return screenText().find("name: switch-floor1") != std::string::npos; })) << screenText();

  TerminalWindow* refused = connectTo("10.1.0.99");
  ASSERT_TRUE(refused);
  EXPECT_TRUE(pump([&] { return text(refused->getCaption()).find("(connection refused") != std::string::npos; }))
      << text(refused->getCaption());
  session->windowManager()->closeAll();
}

// Nothing the server sent shows 1970: the cells of every table of every pane of the Contents
// and of the core router's tables, and the values of the windows of the data sources, the
// notes and the router's files.
TEST_F(DemoJourney, NoListTableOrObjectWindowOfTheServersShows1970) {
  // The panes of the Contents' entries and the router's tables.
  std::vector<Ptr<IPane>> panes;
  IEnum* root = session->getRootList();
  ASSERT_TRUE(root);
  for (BaseObject* o = root->next(nullptr); o; o = root->next(o)) {
    Ptr<IPane> made(getPaneRegistry()->createPane(session, top->getWindow(), o));
    if (made) panes.push_back(made);
  }
  EXPECT_GE(panes.size(), 20u);
  Ptr<ZibDeviceTabPane> routerTables(new ZibDeviceTabPane(session, top->getWindow(), CORE_ROUTER));
  panes.push_back(Ptr<IPane>(routerTables.get()));
  ListPane* routerFiles = nullptr;
  for (const Ptr<IPane>& pane : panes) {
    show(pane);
    std::vector<ListPane*> lists;
    listPanesIn(pane, lists);
    for (ListPane* l : lists) {
      EXPECT_TRUE(pump([&] { return !l->getMirror() || l->getMirror()->isSynced(); }, 10000)) << text(l->getTitle());
      if (text(l->getTitle()) == "Zib Files") routerFiles = l;
    }
  }
  ASSERT_TRUE(roundTrip());
  settle(200);
  size_t tables = 0, rows = 0;
  for (const Ptr<IPane>& pane : panes) {
    std::vector<Table*> found;
    tablesIn(queryAs<IWindow>(pane, IID_WINDOW), found);
    for (Table* t : found) {
      ++tables;
      rows += t->rows->shownCount();
      for (const std::string& cell : cellsWith(t, "1970")) ADD_FAILURE() << text(pane->getTitle()) << ": " << cell;
    }
  }
  EXPECT_GE(tables, 20u);
  EXPECT_GE(rows, 100u);

  // The windows of the objects that show dates.
  ASSERT_TRUE(routerFiles);
  AMirror* sources = session->mirrorOf<DataSource>();
  AMirror* notes = session->mirrorOf<Note>();
  ASSERT_TRUE(sources && notes && pump([&] { return sources->isSynced() && notes->isSynced(); }));
  size_t windows = 0;
  for (AMirror* mirror : {sources, notes, routerFiles->getMirror()}) {
    ASSERT_GT(mirror->size(), 0u);
    for (BaseObject* o = mirror->next(nullptr); o; o = mirror->next(o)) {
      ObjectWindow* w = dynamic_cast<ObjectWindow*>(openWindowOf(mirror, o));
      if (!w) {
        ADD_FAILURE() << "no window for " << text(o->name);
        continue;
      }
      Ptr<ObjectWindow> hold(w);
      ++windows;
      std::vector<std::string> shown;
      infoTexts(w->getForm()->getViewGroup(), shown);
      for (const std::string& value : shown)
        EXPECT_EQ(value.find("1970"), std::string::npos) << text(o->name) << ": " << value;
      if (IWindow* window = w->getWindow()) window->destroy();
    }
  }
  EXPECT_GE(windows, 40u);
  for (const Ptr<IPane>& pane : panes)
    if (IWindow* w = queryAs<IWindow>(pane, IID_WINDOW)) w->destroy();
}

}  // namespace

}  // namespace demo_journey_test
