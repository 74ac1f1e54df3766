// The map wizards and the discovery started from the map editor, with the operator's mouse
// and keys under wine against the test server: a right click on an empty place of the
// zoomed and scrolled map, the add entry of the context menu, the wizard gone through, and
// the server's transcript showing the new element at the map point of the click; a second
// add while the first wizard is open getting a wizard of its own for its place; the link
// wizard of the link tool with both ends from the elements joined; Cancel rolling back; the
// discovery dialog of the toolbar, the running discovery in the editor's status row and the
// layout that follows it as one transaction, over the editor's window; what the editor
// opened (its last wizard, the discovery and layout dialogs) closed when the editor goes.
#include "tests/client/windows/maps/map_editor_fixture.h"
#include "tests/client/windows/wizards/wizard_peer_fixture.h"
#include "client/map/core/map_geometry.h"
#include "client/map/map_editor_wizards.h"
#include "client/windows/maps/layouter_dialog.h"
#include "client/windows/wizards/add_device_wizard.h"
#include "client/windows/wizards/add_link_wizard.h"
#include "client/windows/wizards/add_network_wizard.h"
#include "client/windows/wizards/discover_dialog.h"
#include "client/windows/wizards/map_wizard.h"
#include "client/windows/wizards/submap_wizard.h"
#include "client/windows/wizards/wizard_openers.h"
#include "gui/buttonbar.h"
#include "gui/checkbox.h"
#include "gui/choiceviews.h"
#include "gui/core/interface_ids.h"
#include "gui/edit.h"
#include "gui/form.h"
#include "gui/messagebox.h"
#include "gui/statusbar.h"
#include "gui/textviews.h"
#include "gui/optionalviews.h"
#include "model/types/config.h"
#include "model/types/discovery.h"
#include "client/tools/device_address_field.h"
#include "tests/client/menu_picker.h"

using namespace maptest;

namespace {

// The context menu's entries with nothing selected, in order.
enum MenuEntry { ADD_DEVICE = 1, ADD_NETWORK = 2, ADD_SUBMAP = 3 };

class EditorJourneyTest : public MapEditorTest {
protected:
  // "Layout" of the whole map in the editor's layout dialog, until every item stands
  // elsewhere.
  void layOutWholeMap() {
    std::map<uint32_t, Point> before = itemPlaces();
    size_t from = received().size();
    editor->openLayoutDialog(false);
    Ptr<LayouterDialog> layouter(static_cast<LayouterDialog*>(editor->getLayoutDialog()));
    ASSERT_TRUE(layouter && layouter->getWindow());
    pressItem(layouter->getButtons(), LayouterDialog::LAYOUT,
              [&] { return layouter->isRunning() || layouter->isClosed(); });
    ASSERT_TRUE(pump([&] { return layouter->isClosed(); }, 60000)) << "the layout did not end";
    ASSERT_TRUE(laidOut(from, before));
  }
  // The program's openers before the editor is made: its toolbar and menu enable the
  // entries of the hooks filled at its making.
  void SetUp() override {
    installWizardOpeners();
    MapEditorTest::SetUp();
  }
  void TearDown() override {
    if (session)
      for (const char* kind : {"add device wizard", "add network wizard", "add submap wizard", "add link wizard"})
        if (MapWizard* w = wizardOf(kind)) {
          if (MessageBox* box = w->getErrorBox()) box->close();
          if (!w->isClosed()) w->close();
        }
    releaseWizardOpeners();
    MapEditorTest::TearDown();
  }

  MapWizard* wizardOf(const char* kind) {
    WindowManager* m = session ? session->windowManager() : nullptr;
    // Every map's wizards of a kind share the key 0.
    return m ? static_cast<MapWizard*>(static_cast<IBase*>(m->find(kind, 0))) : nullptr;
  }

  // The map at 200 % and scrolled away from the origin, so that a click's map point differs
  // from its view point in both ways.
  Point scroll;
  void zoomAndScroll() {
    editor->setZoomLevel(200);
    canvas()->update();
    editor->scrollBy(Point(30, 20), true);
    canvas()->update();
    settle(100);
    ASSERT_EQ(200, editor->zoom);
    scroll = editor->scrollOrigin;
    ASSERT_GT(scroll.x, 0);
    ASSERT_GT(scroll.y, 0);
  }
  // The map point of a view point at the zoom and scroll set by zoomAndScroll.
  Point mapPointOf(Point view) const { return Point((view.x + scroll.x) / 2, (view.y + scroll.y) / 2); }

  // A right click on the canvas and the menu's nth entry (of `entries`) clicked. The
  // click waits for the menu: the window under the pointer changes when it opens there. A
  // menu that never showed is left with Escape, so that the test fails instead of hanging.
  void chooseFromMenu(Point view, int entry, int entries = 5) {
    front();
    run("xdotool mousemove " + screen(canvas(), view) + " sleep 0.2");
    std::string before = run("xdotool getmouselocation --shell | grep WINDOW");
    before = before.substr(0, before.find('\n'));
    std::string n = std::to_string(entry), all = std::to_string(entries);
    run("( for i in $(seq 150); do w=$(xdotool getmouselocation --shell | grep WINDOW); "
        "if [ \"$w\" != '" + before + "' ]; then sleep 0.3; "
        "eval $(xdotool getwindowgeometry --shell ${w#WINDOW=}); "
        "xdotool mousemove $((X + WIDTH / 2)) $((Y + 3 + (HEIGHT - 6) * (2 * " + n + " - 1) / (2 * " + all + "))) "
        "sleep 0.2 click 1; exit 0; fi; sleep 0.1; done; xdotool key Escape ) >/dev/null 2>&1 &");
    run("xdotool click 3");
  }
  template <class W>
  W* waitForWizard(const char* kind) {
    W* w = nullptr;
    EXPECT_TRUE(pump([&] { return (w = dynamic_cast<W*>(wizardOf(kind))) != nullptr; }, 15000)) << "no " << kind;
    if (w) settle(100);
    return w;
  }

  template <class V>
  static V* viewOf(Wizard* w, int32_t page, const std::string& name) {
    for (const Ptr<View>& v : w->getPageForm(page)->getViewGroup()->getViews()) {
      V* view = dynamic_cast<V*>(v.get());
      if (!view) continue;
      if (name.empty()) return view;
      if (EditView* e = dynamic_cast<EditView*>(v.get()))
        if (text(e->getName()) == name) return view;
    }
    return nullptr;
  }
  void press(Wizard* w, int32_t id, const std::function<bool()>& done = std::function<bool()>()) {
    pressItem(w->getButtons(), id, done);
  }
  // The adds, changes and removals from the index on, as "add 15", "set 31", "remove 74".
  std::vector<std::string> chain(size_t from) { return wizardtest::changeChain(changesFrom(from)); }
  size_t records(uint32_t list) { return (size_t)std::stoul(control("count " + std::to_string(list))); }
  std::vector<size_t> counts() { return {records(15), records(74), records(31), records(16), records(10)}; }
  // The device wizard's first page: the address typed, "Next", the device on the server.
  void deviceNext(AddDeviceWizard* w, const std::string& address) {
    DeviceAddressField* field = viewOf<DeviceAddressField>(w, 0, "");
    ASSERT_TRUE(field);
    EditBox* box = static_cast<EditBox*>(field->queryInterface(IID_TEXT_EDIT));
    ASSERT_TRUE(box && box->getWindow());
    typeInto(box->getWindow(), address);
    press(w, Wizard::NEXT);
    ASSERT_TRUE(pump([&] { return w->isDeviceAdded(); }, 10000)) << "no device added";
  }
  // "Finish": the window goes and the chain runs to its end.
  void finish(MapWizard* w) {
    press(w, Wizard::NEXT);
    ASSERT_TRUE(pump([&] { return w->isClosed() && !w->isRequestPending(); }, 10000));
    ASSERT_TRUE(roundTrip());
  }
};

// A device at the clicked place: the device on "Next", its element on "Finish" at the map
// point of the click (zoom and scroll taken off), and the editor shows it there.
TEST_F(EditorJourneyTest, AddDeviceAtTheClickedPlace) {
  ASSERT_NO_FATAL_FAILURE(zoomAndScroll());
  Point view(140, 340);
  ASSERT_EQ(nullptr, editor->hitTest(view + editor->scrollOrigin)) << "the place is not empty";
  chooseFromMenu(view, ADD_DEVICE);
  Ptr<AddDeviceWizard> w(waitForWizard<AddDeviceWizard>("add device wizard"));
  ASSERT_TRUE(w);
  size_t from = received().size();
  deviceNext(w, "10.77.1.1");
  finish(w);
  EXPECT_EQ(chain(from), (std::vector<std::string>{"add 15", "add 74"}));
  uint32_t device = w->getDevice()->getId(), element = w->getElement()->getId();
  Point want = mapPointOf(view);
  EXPECT_EQ(want, serverPlace(element));
  std::string all = control("get 74 " + std::to_string(element));
  EXPECT_NE(std::string::npos, all.find("mapID=" + std::to_string(EDITOR_MAP))) << all;
  EXPECT_NE(std::string::npos, all.find("itemID=" + std::to_string(device))) << all;
  ASSERT_TRUE(pump([&] { return editor->findElementItem(element) != nullptr; }));
  EXPECT_EQ(want, mirrorPlace(element));
}

// Cancel on the services page of an editor-started wizard takes the device away again.
TEST_F(EditorJourneyTest, CancelFromTheEditorRollsBack) {
  chooseFromMenu(Point(150, 340), ADD_DEVICE);
  Ptr<AddDeviceWizard> w(waitForWizard<AddDeviceWizard>("add device wizard"));
  ASSERT_TRUE(w);
  std::vector<size_t> before = counts();
  size_t from = received().size();
  deviceNext(w, "10.77.1.2");
  uint32_t device = w->getDevice()->getId();
  press(w, Wizard::CANCEL, [&] { return w->isClosed(); });
  ASSERT_TRUE(pump([&] { return !w->isRequestPending(); }, 10000));
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(chain(from), (std::vector<std::string>{"add 15", "remove 15"}));
  EXPECT_TRUE(changesFrom(from)[1].has("STD_ID", std::to_string(device)));
  EXPECT_EQ(before, counts());
}

// A second "Add Device" while the first wizard is still open opens a wizard of its own for
// the new place; the first one keeps its place.
TEST_F(EditorJourneyTest, ASecondAddDeviceOpensAWizardForTheNewPlace) {
  static std::vector<Ptr<IBase>> opened;
  opened.clear();
  MapEditorWizards::AtPoint open = MapEditorWizards::addDevice;
  MapEditorWizards::addDevice = [open](Session* s, AMirror* e, NetworkMap* m, uint32_t x, uint32_t y) -> IBase* {
    IBase* w = open(s, e, m, x, y);
    opened.push_back(w);
    return w;
  };
  ASSERT_NO_FATAL_FAILURE(zoomAndScroll());
  // The second place stays above the network, whose label (its subnet) widens it.
  Point first(140, 340), second(300, 300);
  ASSERT_EQ(nullptr, editor->hitTest(second + editor->scrollOrigin));
  chooseFromMenu(first, ADD_DEVICE);
  ASSERT_TRUE(pump([&] { return opened.size() == 1; }, 15000));
  settle(100);
  chooseFromMenu(second, ADD_DEVICE);
  ASSERT_TRUE(pump([&] { return opened.size() == 2; }, 15000)) << "no second wizard";
  ASSERT_NE(opened[0], opened[1]) << "the first wizard came back for the second place";
  Ptr<AddDeviceWizard> w(dynamic_cast<AddDeviceWizard*>(opened[1].get()));
  ASSERT_TRUE(w && !w->isClosed());
  EXPECT_FALSE(static_cast<Wizard*>(dynamic_cast<AddDeviceWizard*>(opened[0].get()))->isClosed());
  settle(100);
  deviceNext(w, "10.77.1.3");
  finish(w);
  EXPECT_EQ(mapPointOf(second), serverPlace(w->getElement()->getId()));
  MapEditorWizards::addDevice = open;
  opened.clear();
}

// A network at the clicked place: the Network, its element there, the Network tied to it.
TEST_F(EditorJourneyTest, AddNetworkAtTheClickedPlace) {
  ASSERT_NO_FATAL_FAILURE(zoomAndScroll());
  Point view(160, 360);
  ASSERT_EQ(nullptr, editor->hitTest(view + editor->scrollOrigin));
  chooseFromMenu(view, ADD_NETWORK);
  Ptr<AddNetworkWizard> w(waitForWizard<AddNetworkWizard>("add network wizard"));
  ASSERT_TRUE(w);
  EditView* name = viewOf<EditView>(w, 0, "Name");
  ASSERT_TRUE(name && name->getEdit());
  typeInto(name->getEdit()->getWindow(), "lab");
  size_t from = received().size();
  finish(w);
  EXPECT_EQ(chain(from), (std::vector<std::string>{"add 16", "add 74", "set 16"}));
  uint32_t element = w->getElement()->getId();
  EXPECT_EQ(mapPointOf(view), serverPlace(element));
  ASSERT_TRUE(pump([&] { return editor->findElementItem(element) != nullptr; }));
}

// A submap to the other existing map: an element on each map pointing at the other, both at
// the map point of the click.
TEST_F(EditorJourneyTest, AddSubmapAtTheClickedPlace) {
  ASSERT_NO_FATAL_FAILURE(zoomAndScroll());
  Point view(180, 380);
  ASSERT_EQ(nullptr, editor->hitTest(view + editor->scrollOrigin));
  chooseFromMenu(view, ADD_SUBMAP);
  Ptr<SubmapWizard> w(waitForWizard<SubmapWizard>("add submap wizard"));
  ASSERT_TRUE(w);
  press(w, Wizard::NEXT, [&] { return w->getCurrentPage() == SubmapWizard::PAGE_CHOICE; });
  ChoiceView* choice = viewOf<ChoiceView>(w, SubmapWizard::PAGE_CHOICE, "");
  ASSERT_TRUE(choice && choice->getCombo());
  // The maps by name: "Branch", "Headquarters", "Paste target", "Wireless floor" (not this
  // map).
  IWindow* combo = choice->getCombo()->getWindow();
  ASSERT_TRUE(bringToFront(combo));
  click(combo, Point(5, 5));
  settle(300);
  run("xdotool key Home Down Down Return");
  ASSERT_TRUE(pump([&] { return choice->currentId() == TARGET_MAP; }, 5000)) << choice->currentId();
  size_t from = received().size();
  finish(w);
  EXPECT_EQ(chain(from), (std::vector<std::string>{"add 74", "add 74"}));
  Point want = mapPointOf(view);
  std::vector<Received> sent = changesFrom(from);
  for (const Received& r : sent) {
    EXPECT_TRUE(r.has("0x08105dc5", std::to_string(want.x))) << r.body;
    EXPECT_TRUE(r.has("0x08105dc6", std::to_string(want.y))) << r.body;
  }
  EXPECT_TRUE(sent[0].has("0x08105dc0", std::to_string(EDITOR_MAP)) && sent[0].has("0x08105dc4", std::to_string(TARGET_MAP)))
      << sent[0].body;
  EXPECT_TRUE(sent[1].has("0x08105dc0", std::to_string(TARGET_MAP)) && sent[1].has("0x08105dc4", std::to_string(EDITOR_MAP)))
      << sent[1].body;
}

// A link drawn with the link tool from ed-c to ed-d: the wizard offers the two end devices,
// and the Link, its element between the two ends and the tie reach the server in order.
TEST_F(EditorJourneyTest, LinkToolOpensTheLinkWizardWithBothEnds) {
  editor->setTool(NetMapEditor::TOOL_ADD_LINK);
  drag(at(ED_C), at(ED_D));
  Ptr<AddLinkWizard> w(waitForWizard<AddLinkWizard>("add link wizard"));
  ASSERT_TRUE(w);
  std::vector<uint32_t> offered;
  IEnum* devices = w->getDeviceChoices();
  for (BaseObject* o = devices ? devices->next(nullptr) : nullptr; o; o = devices->next(o)) offered.push_back(o->getId());
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(offered, (std::vector<uint32_t>{2102, 2103}));
  size_t from = received().size();
  finish(w);
  EXPECT_EQ(chain(from), (std::vector<std::string>{"add 31", "add 74", "set 31"}));
  std::vector<Received> sent = changesFrom(from);
  EXPECT_TRUE(sent[1].has("0x08105ddb", std::to_string(ED_C))) << sent[1].body;  // linkFrom
  EXPECT_TRUE(sent[1].has("0x08105ddc", std::to_string(ED_D))) << sent[1].body;  // linkTo
  uint32_t element = w->getElement()->getId();
  ASSERT_TRUE(pump([&] { return editor->findLinkItem(element) != nullptr; }));
}

// "Discover" of the toolbar with "Layout Map After Discovery Complete": the editor's status
// row shows the running scan (the server holds it at half way), and when the scan ends the
// layout dialog appears, lays the whole map out and sends the places in one transaction.
TEST_F(EditorJourneyTest, DiscoveryShowsItsProgressAndTheLayoutFollows) {
  control("set 10 1510 reportScanning=yes layoutQuality=1 layoutDensity=50");
  control("set 3 100 localAddrs=127.0.5.1/24");
  control("discovery-hold on");
  ASSERT_TRUE(pump([&] { return editor->getNetworkMap()->reportScanning && session->getConfig() &&
                                session->getConfig()->localAddrs.size() == 2; }));
  WindowManager* windows = session->windowManager();
  Ptr<DiscoverDialog> dialog;
  pressItem(editor->getToolbar(), NetMapEditor::ID_DISCOVER, [&] {
    return (dialog = static_cast<DiscoverDialog*>(windows->find("discover dialog", (int32_t)EDITOR_MAP))) != nullptr;
  });
  ASSERT_TRUE(dialog && dialog->getWindow()) << "no discovery dialog";
  settle(100);
  EXPECT_FALSE(dialog->layoutAfterDiscovery()) << "off for a map seen before";
  CheckView* layout = nullptr;
  MultiView* scans = nullptr;
  for (const Ptr<View>& v : dialog->getForm()->getViewGroup()->getViews()) {
    if (CheckView* c = dynamic_cast<CheckView*>(v.get()))
      if (text(c->getName()) == "Layout Map After Discovery Complete") layout = c;
    if (MultiView* m = dynamic_cast<MultiView*>(v.get()))
      if (text(m->getName()) == "Scan Networks") scans = m;
  }
  ASSERT_TRUE(layout && layout->getCheckBox() && scans && scans->rowCount() >= 1);
  ASSERT_TRUE(bringToFront(dialog->getWindow()));
  ASSERT_TRUE(clickUntil(layout->getCheckBox()->getWindow(), Point(5, 5), [&] { return layout->isChecked(); }));
  EditView* first = dynamic_cast<EditView*>(scans->getRow(0).view.get());
  ASSERT_TRUE(first && first->getEdit());
  typeInto(first->getEdit()->getWindow(), "127.0.9.0/24");
  size_t elementsBefore = records(74);
  pressItem(dialog->getButtons(), DiscoverDialog::BUTTON_DISCOVER,
            [&] { return dialog->isRequestPending() || dialog->isClosed(); });
  ASSERT_TRUE(pump([&] { return dialog->isClosed(); }, 10000)) << text(dialog->getStatusText());
  EXPECT_TRUE(dialog->layoutAfterDiscovery());

  // Running: the scan's text and progress in the row below the map; no layout yet.
  ASSERT_TRUE(pump([&] {
    StatusBar* row = editor->getDiscoveryStatus();
    const StatusField* f = row ? row->findField(0) : nullptr;
    return f && text(f->text) == "127.0.9.0-127.0.9.255 (50%)" && f->progressValue == 50;
  })) << "no running discovery shown";
  ASSERT_TRUE(editor->getDiscoveryStatus()->getWindow());
  EXPECT_TRUE(editor->getDiscoveryStatus()->getWindow()->isVisible());
  EXPECT_GT(editor->getDiscoveryStatus()->getWindow()->getClientRect().height(), 0);
  ASSERT_TRUE(pump([&] { return editor->elements.size() == 5 + 3; })) << editor->elements.size();
  EXPECT_EQ(elementsBefore + 3, records(74));
  ASSERT_TRUE(roundTrip());
  EXPECT_FALSE(windows->activate(LAYOUT_DIALOG, (int32_t)EDITOR_MAP, false)) << "a layout while the scan runs";

  // Ended: the row goes, the layout dialog appears and its result is one transaction.
  size_t from = received().size();
  EXPECT_EQ("1", control("discovery-end"));
  Ptr<LayouterDialog> layouter;
  ASSERT_TRUE(pump([&] {
    return (layouter = static_cast<LayouterDialog*>(windows->find(LAYOUT_DIALOG, (int32_t)EDITOR_MAP))) != nullptr;
  })) << "no layout dialog";
  // The editor's: over the editor's window, kept by it.
  EXPECT_EQ(static_cast<IBase*>(layouter.get()), editor->getLayoutDialog());
  EXPECT_EQ(GetAncestor(canvas()->getHandle(), GA_ROOT), layouter->getOwnerHandle()) << "not over the editor";
  ASSERT_TRUE(pump([&] { return layouter->isClosed(); }, 30000)) << "the layout did not end";
  ASSERT_TRUE(pump([&] { return editor->getDiscoveryStatus() == nullptr; }));
  ASSERT_TRUE(pump([&] { return count(transactionFrom(from), "16") >= 1; })) << "no transaction";
  ASSERT_TRUE(roundTrip());
  std::vector<Received> tx = transactionFrom(from);
  EXPECT_EQ(1u, count(tx, "15"));
  EXPECT_EQ(1u, count(tx, "16"));
  EXPECT_TRUE(mentions(tx, {ED_A, ED_B, ED_C, ED_D, LAN}));
  for (const Received& r : receivedFrom(from, {wizardtest::SET}))
    EXPECT_NE("103, 74", r.to) << "an element changed besides the transaction";

  // The server scans the map again (a discovery that repeats): it shows, and when it ends the
  // map is laid out again, as the dialog the editor holds asks.
  Ptr<IBase> laidOut(editor->getLayoutDialog());
  AMirror* infos = session->mirrorOf<DiscoverInfo>();
  ASSERT_TRUE(infos);
  uint32_t job = 0;
  for (BaseObject* o = infos->next(nullptr); o; o = infos->next(o))
    if (static_cast<DiscoverInfo*>(o)->netMapID == EDITOR_MAP) job = o->getId();
  ASSERT_NE(0u, job) << "no discovery of the map listed";
  const std::string record = "set 11 " + std::to_string(job);
  control(record + " scanning=yes scanString=again scanProgress=10");
  ASSERT_TRUE(pump([&] { return editor->getDiscoveryStatus() != nullptr; })) << "the second scan not shown";
  from = received().size();
  control(record + " scanning=no");
  ASSERT_TRUE(pump([&] { return editor->getDiscoveryStatus() == nullptr; }));
  Ptr<LayouterDialog> again;
  ASSERT_TRUE(pump([&] {
    again = static_cast<LayouterDialog*>(windows->find(LAYOUT_DIALOG, (int32_t)EDITOR_MAP));
    return again && static_cast<IBase*>(again.get()) != laidOut.get();
  })) << "the later scan was not laid out";
  ASSERT_TRUE(pump([&] { return again->isClosed(); }, 30000)) << "the second layout did not end";
  ASSERT_TRUE(pump([&] { return count(transactionFrom(from), "16") >= 1; })) << "no transaction after the later scan";
}

// A position is the centre of an element's shape: "Layout" of the demo's Branch, whose
// network "192.168.100.0/28" is a cloud wider than 150 and whose submap is a circle taller
// than 100, leaves every element whole on the map, its shape right of 0 and below 0 (the
// layout takes the boxes the editor draws), as near (75, 50) as those allow.
TEST_F(EditorJourneyTest, ALaidOutMapKeepsEveryElementWhole) {
  const uint32_t BRANCH = 1501, DMZ = 4051;
  NetMapEditorPane* branch = openMap(BRANCH);
  ASSERT_TRUE(branch);
  editor = branch->getEditor();
  ASSERT_EQ(10u, editor->elements.size());
  MapElementItem* cloud = editor->findElementItem(DMZ);
  ASSERT_TRUE(cloud);
  cloud->prepare();
  ASSERT_GT(editor->unzoomValue(cloud->getBounds().width()), 150);
  ASSERT_NO_FATAL_FAILURE(layOutWholeMap());
  canvas()->update();
  int32_t left = 65535, top = 65535, smallestX = 65535, smallestY = 65535;
  for (const Ptr<MapElementItem>& item : editor->elements) {
    item->prepare();
    const Rect& b = item->getBounds();
    uint32_t id = item->getElement()->getId();
    EXPECT_GE(b.left, 0) << id;
    EXPECT_GE(b.top, 0) << id;
    EXPECT_LE(b.right, editor->zoomValue(65535)) << id;
    EXPECT_LE(b.bottom, editor->zoomValue(65535)) << id;
    left = std::min(left, b.left);
    top = std::min(top, b.top);
    smallestX = std::min(smallestX, item->mapPosition().x);
    smallestY = std::min(smallestY, item->mapPosition().y);
  }
  // No further than the boxes need: the leftmost shape touches 0 where the smallest x is
  // past 75 (the bounds hold a pixel more than the shape).
  EXPECT_TRUE(smallestX == 75 || (smallestX > 75 && left <= 2)) << smallestX << " " << left;
  EXPECT_TRUE(smallestY == 50 || (smallestY > 50 && top <= 2)) << smallestY << " " << top;
}

// Not every shape is centred on its element's place: a triangle around a picture with its
// label below reaches far above the place (by the width of picture and label) and little
// below it, a triangle on its tip the other way. "Layout" of the demo's Branch drawn so
// (devices with pictures as triangles, the submap on its tip) leaves every drawn shape on the
// map and no two shapes over each other.
TEST_F(EditorJourneyTest, ALaidOutMapOfShapesOffTheirPlacesKeepsThemWholeAndApart) {
  const uint32_t BRANCH = 1501, SUBMAP = 4052, NETWORK = 4051;
  // Every device type has a picture; the map's device items are triangles, its submap one on
  // its tip.
  for (uint32_t type = 1200; type <= 1204; ++type)
    control("set 14 " + std::to_string(type) + " imageID=" + (type == 1200 ? "8001" : "8002"));
  AMirror* elements = session->mirrorOf<NetworkMapElement>();
  ASSERT_TRUE(elements);
  std::vector<uint32_t> items;
  for (BaseObject* o = elements->next(nullptr); o; o = elements->next(o)) {
    NetworkMapElement* e = static_cast<NetworkMapElement*>(o);
    if (e->mapID != BRANCH || e->type != 0 || e->getId() == NETWORK) continue;
    items.push_back(e->getId());
    const char* shape = e->getId() == SUBMAP ? "7" : "6";
    control("set 74 " + std::to_string(e->getId()) + " itemUseShape=yes itemShape=" + shape);
  }
  ASSERT_EQ(9u, items.size());
  ASSERT_TRUE(roundTrip());
  NetMapEditorPane* branch = openMap(BRANCH);
  ASSERT_TRUE(branch);
  editor = branch->getEditor();
  // The pictures are in before the layout takes the shapes.
  ASSERT_TRUE(pump([&] {
    canvas()->update();
    for (uint32_t id : items) {
      MapElementItem* item = editor->findElementItem(id);
      if (!item || item->getShapeIndex() != (id == SUBMAP ? 7u : 6u)) return false;
      if (id != SUBMAP && item->getPictureSize() == Size()) return false;
    }
    return true;
  })) << "the shapes or the pictures did not come";
  // The shapes are off their places: the triangles reach further above than below.
  MapElementItem* router = editor->findElementItem(4050);
  router->prepare();
  ASSERT_GT(router->position.y - router->getBounds().top, 2 * (router->getBounds().bottom - router->position.y));
  ASSERT_NO_FATAL_FAILURE(layOutWholeMap());
  canvas()->update();
  const int32_t edge = editor->zoomValue(65535);
  std::vector<std::pair<uint32_t, Rect>> shapes;
  for (const Ptr<MapElementItem>& item : editor->elements) {
    item->prepare();
    shapes.push_back({item->getElement()->getId(), item->getBounds()});
  }
  for (size_t i = 0; i < shapes.size(); ++i) {
    const Rect& b = shapes[i].second;
    EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= edge && b.bottom <= edge)
        << shapes[i].first << " at " << b.left << "," << b.top << "," << b.right << "," << b.bottom;
    for (size_t j = i + 1; j < shapes.size(); ++j)
      EXPECT_TRUE(rectIntersection(b, shapes[j].second).isEmpty()) << shapes[i].first << " and " << shapes[j].first;
  }
}

// The editor keeps what it opened: its last wizard (under the key 0), its discovery dialog (a
// second "Discover" brings the same window to the front) and its layout dialog. When the
// editor's window goes, their windows close: the wizard takes back the device it added.
TEST_F(EditorJourneyTest, TheEditorClosesWhatItOpenedWhenItGoes) {
  Ptr<NetMapEditor> keep(editor);
  WindowManager* windows = session->windowManager();
  chooseFromMenu(Point(150, 340), ADD_DEVICE);
  Ptr<AddDeviceWizard> w(waitForWizard<AddDeviceWizard>("add device wizard"));
  ASSERT_TRUE(w);
  EXPECT_EQ(static_cast<IBase*>(w.get()), editor->getLastWizard());
  std::vector<size_t> before = counts();
  size_t from = received().size();
  deviceNext(w, "10.77.1.5");

  auto discoveryWindows = [&] {
    uint32_t n = 0;
    for (uint32_t i = 0; i < windows->size(); ++i) n += text(windows->windowAt(i)->getText()) == "Device Discovery";
    return n;
  };
  Ptr<DiscoverDialog> dialog;
  pressItem(editor->getToolbar(), NetMapEditor::ID_DISCOVER, [&] {
    return (dialog = static_cast<DiscoverDialog*>(windows->find("discover dialog", (int32_t)EDITOR_MAP))) != nullptr;
  });
  ASSERT_TRUE(dialog && dialog->getWindow()) << "no discovery dialog";
  EXPECT_EQ(static_cast<IBase*>(dialog.get()), editor->getDiscoverDialog());
  settle(100);
  // Again (the dialog may cover the toolbar now): the same window.
  editor->openDiscoverDialog();
  settle(200);
  EXPECT_EQ(1u, discoveryWindows()) << "a second discovery window of the map";
  EXPECT_EQ(static_cast<IBase*>(dialog.get()), editor->getDiscoverDialog());

  editor->openLayoutDialog(false);
  Ptr<LayouterDialog> layouter(static_cast<LayouterDialog*>(windows->find(LAYOUT_DIALOG, (int32_t)EDITOR_MAP)));
  ASSERT_TRUE(layouter && layouter->getWindow());
  EXPECT_EQ(static_cast<IBase*>(layouter.get()), editor->getLayoutDialog());

  // The editor goes.
  IWindow* host = canvas()->getParent();
  ASSERT_TRUE(host);
  host->destroy();
  ASSERT_TRUE(pump([&] { return w->isClosed() && dialog->isClosed() && layouter->isClosed(); }, 10000))
      << "wizard " << w->isClosed() << " discovery " << dialog->isClosed() << " layout " << layouter->isClosed();
  EXPECT_FALSE(windows->activate("discover dialog", (int32_t)EDITOR_MAP, false));
  EXPECT_FALSE(windows->activate(LAYOUT_DIALOG, (int32_t)EDITOR_MAP, false));
  EXPECT_EQ(nullptr, editor->getLastWizard());
  ASSERT_TRUE(pump([&] { return !w->isRequestPending(); }, 10000));
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(chain(from), (std::vector<std::string>{"add 15", "remove 15"}));
  EXPECT_EQ(before, counts());
  editor = nullptr;
}

// "Layout" of the "Tools" drop-down, pressed in its window later: the map's settings are
// saved into the map as the server has it then (a rename and a lock made meanwhile stay),
// and the element selected then is the one laid out.
TEST_F(EditorJourneyTest, LayoutTakesTheMapAndTheSelectionWhenPressed) {
  control("set 10 1510 layoutQuality=1 layoutDensity=50");
  ASSERT_TRUE(pump([&] { return editor->getNetworkMap()->layoutQuality == 1; }));
  // The frame as wide as the toolbar, whose "Tools" lies at its right.
  Rect wide(0, 40, 1270, 40 + 560);
  top->getWindow()->setRect(nullptr, &wide, 0);
  top->getWindow()->layout();
  top->getWindow()->update();
  settle(100);
  selectElements({ED_A});
  if (HasFatalFailure()) return;
  WindowManager* windows = session->windowManager();
  Ptr<LayouterDialog> layouter;
  {
    clienttest::MenuPicker pick({"Layout"});
    pressItem(editor->getToolbar(), NetMapEditor::ID_TOOLS);
    ASSERT_TRUE(pump([&] {
      return pick.done() &&
             (layouter = static_cast<LayouterDialog*>(windows->find(LAYOUT_DIALOG, (int32_t)EDITOR_MAP))) != nullptr;
    })) << "no layout dialog";
  }
  ASSERT_TRUE(layouter->getWindow());
  // The dialog beside the wide frame, as the operator would move it to see the map.
  Rect beside(400, 680, 760, 830);
  layouter->getWindow()->setRect(nullptr, &beside, 0);
  control("set 10 1510 name=Renamed locked=yes");
  ASSERT_TRUE(pump([&] { return text(editor->getNetworkMap()->name) == "Renamed" && editor->getNetworkMap()->locked; }));
  selectElements({ED_B});
  if (HasFatalFailure()) return;
  const size_t from = received().size();
  pressItem(layouter->getButtons(), LayouterDialog::LAYOUT);
  ASSERT_TRUE(pump([&] { return layouter->isClosed(); }, 30000)) << "the layout did not end";
  ASSERT_TRUE(pump([&] { return receivedFrom(from, {SETOBJ}).size() == 2; }));
  ASSERT_TRUE(roundTrip());
  std::vector<Received> sets = receivedFrom(from, {SETOBJ});
  ASSERT_EQ(2u, sets.size());
  EXPECT_EQ("103, 10", sets[0].to);
  EXPECT_EQ("103, 74", sets[1].to);
  EXPECT_TRUE(sets[1].has("STD_ID", std::to_string(ED_B))) << "not the element selected at \"Layout\"";
  std::string map = " " + control("get 10 1510") + " ";
  EXPECT_NE(std::string::npos, map.find(" name=\"Renamed\" ")) << map;
  EXPECT_TRUE(editor->getNetworkMap()->locked);
  EXPECT_EQ("Renamed", text(editor->getNetworkMap()->name));
  EXPECT_EQ(Point(100, 100), serverPlace(ED_A));
}

// At the server's first connection an editor offers a discovery of its map, as for a new map
// (the layout after it on, three hops), keeps the dialog, and tells the server that the
// first connection is over; one dialog a map.
TEST_F(EditorJourneyTest, FirstConnectionOffersADiscoveryOfTheMap) {
  auto firstConnection = [&] {
    std::string all = control("get 3 100");
    size_t at = all.find("firstConnection=");
    return at == std::string::npos ? std::string() : all.substr(at, all.find(' ', at) - at);
  };
  control("set 3 100 firstConnection=yes");
  ASSERT_TRUE(pump([&] { return session->getConfig() && session->getConfig()->firstConnection; }));
  std::string before = firstConnection();
  ASSERT_FALSE(before.empty());
  WindowManager* windows = session->windowManager();
  NetMapEditorPane* other = openMap(TARGET_MAP);
  ASSERT_TRUE(other);
  Ptr<DiscoverDialog> dialog;
  ASSERT_TRUE(pump([&] {
    return (dialog = static_cast<DiscoverDialog*>(windows->find("discover dialog", (int32_t)TARGET_MAP))) != nullptr;
  })) << "no discovery offered";
  EXPECT_EQ(static_cast<IBase*>(dialog.get()), other->getEditor()->getDiscoverDialog());
  EXPECT_TRUE(dialog->layoutAfterDiscovery());
  EXPECT_EQ(3u, dialog->getInfo()->hops);
  EXPECT_FALSE(session->getConfig()->firstConnection);
  ASSERT_TRUE(pump([&] { return firstConnection() != before; })) << firstConnection();
  EXPECT_EQ(nullptr, windows->find("discover dialog", (int32_t)EDITOR_MAP)) << "the editor loaded before offered one";
  dialog->cancel();
}

// The server removes the map: what the editor opened for it closes, and the wizard takes
// back the device it had added for the map.
TEST_F(EditorJourneyTest, RemovingTheMapClosesWhatTheEditorOpenedForIt) {
  chooseFromMenu(Point(150, 340), ADD_DEVICE);
  Ptr<AddDeviceWizard> w(waitForWizard<AddDeviceWizard>("add device wizard"));
  ASSERT_TRUE(w);
  size_t from = received().size();
  deviceNext(w, "10.77.1.6");
  editor->openLayoutDialog(false);
  Ptr<LayouterDialog> layouter(static_cast<LayouterDialog*>(editor->getLayoutDialog()));
  ASSERT_TRUE(layouter && layouter->getWindow());
  control("remove 10 " + std::to_string(EDITOR_MAP));
  ASSERT_TRUE(pump([&] { return w->isClosed() && layouter->isClosed(); }, 10000))
      << "wizard " << w->isClosed() << " layout " << layouter->isClosed();
  ASSERT_TRUE(pump([&] { return !w->isRequestPending(); }, 10000));
  ASSERT_TRUE(roundTrip());
  std::vector<std::string> c = chain(from);
  ASSERT_GE(c.size(), 2u);
  EXPECT_EQ(c[0], "add 15");
  EXPECT_EQ(c.back(), "remove 15");
}

}  // namespace
