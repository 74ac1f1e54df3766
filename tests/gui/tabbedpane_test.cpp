// The tabbed pane on real windows: selection and page visibility, presses, hidden and
// disabled tabs, the sliding strip with its "..." menu (real clicks and keys), Ctrl+Tab
// through the keyboard hook, the persisted active tab (not restored while it is disabled),
// and a property window made of all the form pieces, looked at in a screenshot.
#include "gui/captionedpane.h"
#include "gui/formlayout.h"
#include "gui/persist_manager.h"
#include "gui/resource.h"
#include "gui/tabbedpane.h"
#include "gui/view.h"
#include "layout_test_util.h"
#include "model/number_convertors.h"
#include "model/text_convertors.h"
#include "model/types/device.h"
#include "tests/host_tools.h"
#include "view_test_controls.h"

namespace tabbedpane_test {

using namespace layouttest;
using layouttest::Fixture;

namespace {

// Colours within 60 per channel (anti-aliased text is lighter than its colour).
bool similar(COLORREF a, COLORREF b) {
  return std::abs((int)GetRValue(a) - (int)GetRValue(b)) <= 60 && std::abs((int)GetGValue(a) - (int)GetGValue(b)) <= 60 &&
         std::abs((int)GetBValue(a) - (int)GetBValue(b)) <= 60;
}

Point mid(const Rect& r) { return Point((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

struct Changes : EventListener {
  int count = 0;
  void onEvent(IEvent*) override { ++count; }
};

// A page with settings of its own: one number.
struct Page : Block, IPersistent {
  int32_t value = 0;
  int loads = 0;
  Ptr<PersistentDependence> registration;
  Page() : Block(Size(120, 60), Size(800, 600), RGB(0x50, 0x90, 0xD0)) {}
  void load(const StringMap& s) override {
    ++loads;
    value = s.getInt("value", -1);
  }
  void save(StringMap::Holder& s) override { StringMap::set(s, "value", value); }
};

class TabbedPaneTest : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    createResourceImages(getModuleInstance());
    top = newTopWindow(nullptr, "Tabs", nullptr, 0, 0, true, nullptr);
    ASSERT_TRUE(top);
    tabs = newTabbedPane(top.get(), false);
    top->setCenter(tabs);
    setSize(400, 260);
    top->getWindow()->show(true);
    top->getWindow()->layout();
    changes = new Changes;
    sub = subscribe(tabs->getChangeEvent(), changes);
    pumpPlain(nullptr, 50);
  }
  void TearDown() override {
    sub = nullptr;
    tabs = nullptr;
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    pumpPlain(nullptr, 20);
    expectNoWindowsLeft();
    Fixture::TearDown();
  }
  void setSize(int32_t w, int32_t h) {
    Size client(w, h);
    Size frame = top->getWindow()->getFrameSize(&client);
    Rect r(Point(40, 40), frame);
    top->getWindow()->setRect(nullptr, &r, 0);
    top->getWindow()->layout();
    pumpPlain(nullptr, 20);
  }
  Page* addPage(const char* title, int32_t value = 0) {
    Page* p = new Page;
    p->window = createCanvasWindow(tabs.get(), p, WS_CHILD | WS_VISIBLE, 0, false, true);
    p->registration = new PersistentDependence(p, p);
    p->value = value;
    tabs->addTab(title, p);
    return p;
  }
  bool shown(int i) { return tabs->getPage(i)->hasVisibleStyle(); }
  void click(Point p) {
    tabs->getWindow()->sendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    tabs->getWindow()->sendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  Point centre(int i) { return mid(tabs->getTabRects()[i]); }
  Ptr<TopWindow> top;
  Ptr<TabbedPane> tabs;
  Ptr<Changes> changes;
  Ptr<IBase> sub;
};

TEST_F(TabbedPaneTest, TheFirstTabIsSelectedAndOnlyItsPageShows) {
  EXPECT_EQ(tabs->getSelected(), -1);
  addPage("General");
  EXPECT_EQ(tabs->getSelected(), 0);
  EXPECT_TRUE(shown(0));
  addPage("Polling");
  addPage("Notes");
  EXPECT_EQ(tabs->getSelected(), 0);
  EXPECT_FALSE(shown(1));
  EXPECT_FALSE(shown(2));
  top->getWindow()->layout();
  // Every page gets the page area under the strip.
  Rect strip = tabs->getTabRects()[1];
  Rect page = rectOf(tabs->getPage(0));
  EXPECT_EQ(page.top, strip.bottom + 2);
  EXPECT_EQ(page.left, 2);
  EXPECT_EQ(rectOf(tabs->getPage(2)), page);
  // A click selects and tells the listeners; select() alone does not.
  click(centre(2));
  EXPECT_EQ(tabs->getSelected(), 2);
  EXPECT_TRUE(shown(2));
  EXPECT_FALSE(shown(0));
  EXPECT_EQ(changes->count, 1);
  tabs->select(1);
  EXPECT_EQ(changes->count, 1);
  tabs->select(7);
  EXPECT_EQ(tabs->getSelected(), 1);
  // The selected tab stands out by 2 pixels on its three outer sides.
  Rect sel = tabs->getTabRects()[1], other = tabs->getTabRects()[0];
  EXPECT_EQ(sel.top, other.top - 2);
  EXPECT_EQ(sel.bottom, other.bottom);
}

TEST_F(TabbedPaneTest, PressingOneTabAndReleasingOverAnotherSelectsNothing) {
  addPage("General");
  addPage("Polling");
  Point a = centre(0), b = centre(1);
  tabs->getWindow()->sendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(b.x, b.y));
  EXPECT_TRUE(tabs->getWindow()->hasCapture());
  tabs->getWindow()->sendMessage(WM_LBUTTONUP, 0, MAKELPARAM(a.x, a.y));
  EXPECT_FALSE(tabs->getWindow()->hasCapture());
  EXPECT_EQ(tabs->getSelected(), 0);
  EXPECT_EQ(changes->count, 0);
}

TEST_F(TabbedPaneTest, HiddenAndDisabledTabs) {
  addPage("General");
  addPage("Polling");
  addPage("Notes");
  tabs->select(2);
  tabs->setTabVisible(2, false);
  EXPECT_EQ(tabs->getSelected(), 0) << "hiding the selected tab selects tab 0";
  EXPECT_TRUE(tabs->getTabRects()[2].isEmpty());
  tabs->select(2);
  EXPECT_EQ(tabs->getSelected(), 0) << "a hidden tab cannot be selected";
  tabs->setTabVisible(2, true);
  tabs->setTabEnabled(1, false);
  EXPECT_TRUE(tabs->getTabRects()[1].isEmpty());
  tabs->select(1);
  EXPECT_EQ(tabs->getSelected(), 1) << "a disabled but visible tab can be selected";
  tabs->setTabEnabled(1, true);
  tabs->setTabEnabled(1, false);
  EXPECT_EQ(tabs->getSelected(), 2) << "disabling the selected tab moves on";
  // Ctrl+Tab order: wraps and skips tabs that are hidden or disabled.
  tabs->selectNext(true);
  EXPECT_EQ(tabs->getSelected(), 0);
  tabs->selectNext(false);
  EXPECT_EQ(tabs->getSelected(), 2);
  tabs->setTabVisible(0, false);
  EXPECT_EQ(tabs->getSelected(), 2);
  tabs->setTabEnabled(2, false);
  EXPECT_EQ(tabs->getSelected(), -1) << "no tab can be shown";
  EXPECT_FALSE(shown(0) || shown(1) || shown(2));
  EXPECT_EQ(changes->count, 0);
  tabs->removeAllTabs();
  EXPECT_EQ(tabs->getTabCount(), 0);
  EXPECT_EQ(tabs->getSelected(), -1);
}

TEST_F(TabbedPaneTest, ANarrowStripSlidesAndListsEveryTabInItsMenu) {
  ZELK_REQUIRE_TOOLS("xdotool");
  addPage("General");
  addPage("Polling");
  addPage("Services");
  tabs->select(2);
  top->getWindow()->layout();
  int32_t needed = tabs->getTabRects()[2].right;
  ASSERT_GT(needed, 130);
  ASSERT_LT(needed, 200);
  // The pane itself 130 pixels wide (its top-level window keeps a larger minimum).
  Rect narrow(0, 0, 130, 200);
  tabs->getWindow()->setRect(nullptr, &narrow, SWP_NOZORDER);
  tabs->getWindow()->layout();
  ASSERT_TRUE(tabs->hasOverflowButton());
  const vector<Rect>& r = tabs->getTabRects();
  EXPECT_EQ(tabs->getFirstShown(), 1);
  EXPECT_EQ(tabs->getLastShown(), 2);
  EXPECT_EQ(r[1].left, 2) << "tab 1 starts where tab 0 started";
  EXPECT_EQ(r[3].left, r[2].right - 2) << "the button follows the last shown tab";
  EXPECT_EQ(tabs->hitTest(mid(r[3])), 3);
  EXPECT_EQ(tabs->hitTest(Point(r[1].left + 3, r[1].top + 5)), 1);
  tabs->getWindow()->invalidate(false);
  pumpPlain(nullptr, 100);
  Screenshot shot;
  // The "..." button is drawn where it stands: its face (90 % of the button face) differs
  // from the pane's own.
  ZELK_REQUIRE_TOOLS("import");
  ASSERT_TRUE(screenshot("forms_tab_overflow", shot));
  Point inButton = tabs->getWindow()->clientToScreen(Point(r[3].left + 3, r[3].bottom - 4));
  EXPECT_NE(shot.at(inButton.x, inButton.y), GetSysColor(COLOR_BTNFACE));
  // The strip shows less than it needs: its preferred width asks for three tabs and the button.
  Size p = tabs->getPreferredSize(-1, -1);
  EXPECT_GE(p.width, 120);
  // Real input: a click on "..." opens the menu of all tabs (the selected one checked),
  // and the first item brings tab 0 back.
  SetForegroundWindow(top->getWindow()->getHandle());
  pumpPlain(nullptr, 100);
  Point button = tabs->getWindow()->clientToScreen(mid(r[3]));
  ASSERT_TRUE(xdoMove(button));
  pumpPlain(nullptr, 50);
  std::system("( sleep 1.2; xdotool key Down; sleep 0.3; xdotool key Return ) >/dev/null 2>&1 &");
  ASSERT_TRUE(xdo("click 1"));
  EXPECT_TRUE(pumpPlain([&] { return changes->count == 1; }, 6000));
  EXPECT_EQ(tabs->getSelected(), 0);
  ASSERT_TRUE(tabs->getOverflowMenu());
  EXPECT_EQ(tabs->getOverflowMenu()->count(), 3);
  EXPECT_TRUE(shown(0));
  EXPECT_EQ(tabs->getFirstShown(), 0);
}

TEST_F(TabbedPaneTest, CtrlTabSwitchesPagesThroughTheKeyboardHook) {
  ZELK_REQUIRE_TOOLS("xdotool");
  addPage("General");
  addPage("Polling");
  addPage("Notes");
  top->getWindow()->layout();
  EXPECT_EQ(tabs->queryInterface(IID_TAB_PANE), static_cast<ITabSwitch*>(tabs.get()));
  SetForegroundWindow(top->getWindow()->getHandle());
  tabs->getWindow()->setFocus();
  pumpHooked([&] { return GetForegroundWindow() == top->getWindow()->getHandle(); }, 2000);
  xdo("key ctrl+Tab");
  EXPECT_TRUE(pumpHooked([&] { return tabs->getSelected() == 1; }, 3000));
  xdo("key ctrl+shift+Tab");
  xdo("key ctrl+shift+Tab");
  EXPECT_TRUE(pumpHooked([&] { return tabs->getSelected() == 2; }, 3000));
}

TEST_F(TabbedPaneTest, TheActiveTabAndEveryPagesSettingsArePersisted) {
  Page* a = addPage("General", 1);
  Page* b = addPage("Polling", 2);
  addPage("Notes", 3);
  tabs->select(1);
  EXPECT_EQ(getPersistent(tabs.get()), static_cast<IPersistent*>(tabs.get()));
  StringMap::Holder saved;
  StringMap::make(saved);
  tabs->save(saved);
  EXPECT_EQ(std::string(saved->getString("tab-active", string()).c_str()), "Polling");
  // Through the stored form and back.
  vector<uint8_t> blob = saved->blob();
  StringMap::Holder stored;
  StringMap::make(stored);
  ASSERT_TRUE(StringMap::read(stored, blob.begin(), blob.size()));

  tabs->select(0);
  a->value = b->value = 0;
  tabs->load(*stored);
  EXPECT_EQ(tabs->getSelected(), 1);
  EXPECT_TRUE(shown(1));
  EXPECT_EQ(a->value, 1);
  EXPECT_EQ(b->value, 2);
  EXPECT_EQ(changes->count, 0) << "loading fires nothing";

  // An unknown title keeps the selection; an empty page map does not reach the page.
  StringMap::Holder other;
  StringMap::make(other);
  StringMap::set(other, "tab-active", "Gone");
  StringMap::Holder empty;
  StringMap::make(empty);
  StringMap::setMap(other, "tab-General", *empty);
  int loads = a->loads;
  tabs->load(*other);
  EXPECT_EQ(tabs->getSelected(), 1);
  EXPECT_EQ(a->loads, loads);
  // No tabs: an empty active title.
  tabs->removeAllTabs();
  StringMap::Holder none;
  StringMap::make(none);
  tabs->save(none);
  EXPECT_EQ(std::string(none->getString("tab-active", string("x")).c_str()), "");
}

// A saved tab that is disabled when the settings come back is not restored: the selection
// stays where it is (the first tab of a new window), while the pages load their own settings
// all the same; enabled, the same settings choose it again. The program itself can still
// select a disabled tab.
TEST_F(TabbedPaneTest, ASavedTabThatIsDisabledNowIsNotRestored) {
  Page* general = addPage("General", 1);
  addPage("Polling", 2);
  Page* router = addPage("Router", 3);
  tabs->select(2);
  StringMap::Holder saved;
  StringMap::make(saved);
  tabs->save(saved);
  ASSERT_EQ(std::string(saved->getString("tab-active", string()).c_str()), "Router");

  tabs->select(0);
  tabs->setTabEnabled(2, false);
  general->value = router->value = 0;
  tabs->load(*saved);
  EXPECT_EQ(tabs->getSelected(), 0) << "a disabled tab was restored";
  EXPECT_TRUE(shown(0));
  EXPECT_FALSE(shown(2));
  EXPECT_FALSE(tabs->getTabRects()[0].isEmpty()) << "the strip shows the selected tab";
  EXPECT_EQ(general->value, 1);
  EXPECT_EQ(router->value, 3) << "the disabled tab's page loads its settings";

  tabs->setTabEnabled(2, true);
  tabs->load(*saved);
  EXPECT_EQ(tabs->getSelected(), 2);
  EXPECT_TRUE(shown(2));
  tabs->setTabEnabled(2, false);
  EXPECT_EQ(tabs->getSelected(), 0) << "disabling the selected tab moves on";
  tabs->select(2);
  EXPECT_EQ(tabs->getSelected(), 2) << "the program still selects a disabled tab";
  EXPECT_EQ(changes->count, 0);
}

TEST_F(TabbedPaneTest, AVerticalStripStandsAtTheLeft) {
  Ptr<TabbedPane> side(newTabbedPane(top.get(), true));
  top->setCenter(side);
  top->getWindow()->layout();
  Page* p = new Page;
  p->window = createCanvasWindow(side.get(), p, WS_CHILD | WS_VISIBLE, 0, false, true);
  side->addTab("General", p);
  Page* q = new Page;
  q->window = createCanvasWindow(side.get(), q, WS_CHILD | WS_VISIBLE, 0, false, true);
  side->addTab("SNMP", q);
  side->getWindow()->layout();
  const vector<Rect>& r = side->getTabRects();
  EXPECT_EQ(r[1].left, 2);
  EXPECT_EQ(r[1].top, r[0].bottom - 2) << "stacked: tab 1 starts at tab 0's unenlarged bottom";
  EXPECT_EQ(r[0].width() - 2, r[1].width()) << "one column width (the selected tab 2 wider)";
  EXPECT_EQ(rectOf(p).left, r[1].right + 2);
  Size s = side->getPreferredSize(0, 0);
  EXPECT_EQ(s.width, r[1].right + 120 + 4);
}

// A managed window that keeps its tabs' state: the window's settings are its tabbed pane's.
struct TabsWindow : IBase, IPersistent {
  Ptr<TopWindow> top;
  Ptr<TabbedPane> tabs;
  Ptr<PersistentDependence> registration;
  TabsWindow() {
    top = newTopWindow(nullptr, "Device", nullptr, 0, 0, true, nullptr);
    tabs = newTabbedPane(top.get(), false);
    top->setCenter(tabs);
    for (const char* title : {"General", "Polling", "Notes"}) {
      Page* p = new Page;
      p->window = createCanvasWindow(tabs.get(), p, WS_CHILD | WS_VISIBLE, 0, false, true);
      tabs->addTab(title, p);
    }
    registration = new PersistentDependence(top.get(), this);
  }
  void load(const StringMap& s) override { loadNested(tabs.get(), s, "tabs"); }
  void save(StringMap::Holder& s) override { saveNested(tabs.get(), s, string("tabs")); }
};

// Real input chooses a tab; the window manager keeps it when the window closes, through
// the stored layout blob, and the next window of that kind opens on it.
TEST_F(TabbedPaneTest, AManagedWindowReopensOnTheTabChosenLast) {
  ZELK_REQUIRE_TOOLS("xdotool");
  Ptr<WindowManager> manager(newWindowManager());
  Ptr<TabsWindow> first = new TabsWindow;
  manager->open(first->top, "device", 1, nullptr);
  first->top->getWindow()->layout();
  SetForegroundWindow(first->top->getWindow()->getHandle());
  pumpPlain(nullptr, 100);
  Ptr<Changes> chosen = new Changes;
  Ptr<IBase> watch = subscribe(first->tabs->getChangeEvent(), chosen);
  Point notes = first->tabs->getWindow()->clientToScreen(mid(first->tabs->getTabRects()[2]));
  ASSERT_TRUE(xdoMove(notes));
  pumpPlain(nullptr, 50);
  ASSERT_TRUE(xdo("click 1"));
  ASSERT_TRUE(pumpPlain([&] { return chosen->count == 1; }, 3000));
  EXPECT_EQ(first->tabs->getSelected(), 2);
  watch = nullptr;
  first->top->getWindow()->sendMessage(WM_CLOSE, 0, 0);
  pumpPlain(nullptr, 50);
  EXPECT_EQ(manager->size(), 0u);

  StringMap::Holder store;
  StringMap::make(store);
  manager->save(store);
  vector<uint8_t> blob = store->blob();
  StringMap::Holder stored;
  StringMap::make(stored);
  ASSERT_TRUE(StringMap::read(stored, blob.begin(), blob.size()));
  Ptr<WindowManager> later(newWindowManager());
  later->load(*stored);
  Ptr<TabsWindow> second = new TabsWindow;
  EXPECT_EQ(second->tabs->getSelected(), 0);
  later->open(second->top, "device", 1, nullptr);
  EXPECT_EQ(second->tabs->getSelected(), 2);
  EXPECT_EQ(std::string(second->tabs->getTitle(2).c_str()), "Notes");
  EXPECT_TRUE(second->tabs->getPage(2)->hasVisibleStyle());
  second->top->getWindow()->destroy();
  pumpPlain(nullptr, 20);
  first = second = nullptr;
}

// The pieces together: a property window with tabs, a form of views over a device with
// one changed and one invalid caption, a counter pane whose content shares the label
// column, and a screenshot looked at by a person.
TEST_F(TabbedPaneTest, APropertyWindowOfFormPieces) {
  setSize(420, 300);
  Ptr<FormLayout> general(newFormLayout(tabs));
  tabs->addTab("General", general);
  Ptr<FormLayout> polling(newFormLayout(tabs));
  tabs->addTab("Polling", polling);
  addPage("Notes");

  Ptr<Device> device = new Device;
  device->user = "admin";
  device->lookupInterval = 60;
  device->probeInterval = 30;
  std::vector<Ptr<viewtest::ConvertedView>> views = {
      new viewtest::ConvertedView("User", &device->user, newTextConvertor(1, 32)),
      new viewtest::ConvertedView("Lookup interval", &device->lookupInterval, newIntegerConvertor(10, 1, 3600, 60)),
      new viewtest::ConvertedView("Probe interval", &device->probeInterval, newIntegerConvertor(10, 1, 3600, 60)),
  };
  std::vector<Ptr<IBase>> captions;
  for (auto& v : views) {
    Ptr<IBase> caption(v->createLabel(general));
    Ptr<IBase> widget(v->createWidget(general, caption));
    general->addRow(caption, widget, nullptr, nullptr);
    captions.push_back(caption);
    v->load();
  }
  Ptr<CounterPane> counter(newCounterPane(general, "Parents"));
  counter->setMaximum(3);
  Ptr<TextView> parentLabel(newPlainTextView(counter->getContent(), string("Parent:"), false));
  counter->getContent()->addRow(parentLabel, fixedBlock(counter->getContent(), Size(140, 20)), nullptr, nullptr);
  general->addWideRow(counter, nullptr);
  counter->increment();
  top->getWindow()->layout();
  // One changed, one invalid.
  views[0]->getEdit()->getWindow()->setText(string("operator"));
  views[1]->getEdit()->getWindow()->setText(string("90000"));
  pumpPlain(nullptr, 300);
  EXPECT_EQ(views[0]->getCaption()->stateColour(), 0x00FF0000u);
  EXPECT_EQ(views[1]->getCaption()->stateColour(), 0x000000FFu);
  // The counter's content lines up with the form's own rows.
  int32_t innerRight = rectOf(counter).left + rectOf(counter->getContent()).left + rectOf(parentLabel).right;
  int32_t outerRight = rectOf(captions[1]).right;
  EXPECT_EQ(innerRight, outerRight);
  ZELK_REQUIRE_TOOLS("import");
  Screenshot shot;
  ASSERT_TRUE(screenshot("forms_property_window", shot));
  // The invalid caption is drawn in red, the changed one in blue.
  auto countColour = [&](IBase* caption, COLORREF colour) {
    IWindow* w = queryAs<IWindow>(caption, IID_WINDOW);
    Rect local = w->getRect();
    Point origin = w->getParent()->clientToScreen(local.topLeft());
    Rect r(origin, local.size());
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (x >= 0 && y >= 0 && x < shot.width && y < shot.height && similar(shot.at(x, y), colour)) ++n;
    return n;
  };
  EXPECT_GT(countColour(captions[1], RGB(255, 0, 0)), 5);
  EXPECT_GT(countColour(captions[0], RGB(0, 0, 255)), 5);
  EXPECT_EQ(countColour(captions[2], RGB(255, 0, 0)), 0);
  // Nothing was saved.
  EXPECT_EQ(device->lookupInterval, 60u);
}

}  // namespace

}  // namespace tabbedpane_test
