// The tab pane on the test's display: which tab is active, which listeners reach which
// tabs, switching tabs with a real click on the strip, a tab's settings change told to the
// host, and the persisted state by index (a pane saved with three tabs loaded into one of
// two), with pages that record what they are told.
#include "base/globals.h"
#include "base/member_listener.h"
#include "client/panes/tab_pane.h"
#include "gui/layout.h"
#include "gui/tabbedpane.h"
#include "gui/toplevel.h"
#include "model/types/types.h"
#include "tests/client/drawing_test_util.h"
#include "tests/gui/gui_test_util.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tab_pane_test {

using drawtest::pumpUntil;
using drawtest::run;

namespace {

std::string text(const string& s) { return std::string(s.c_str(), s.length()); }

// A page that records setActive and its settings; it can tell its host of a change.
class Page : public ViewPane {
public:
  Page(IBase* parent, const char* title) : ViewPane(parent), title(title) {}
  string getTitle() override { return string(title.c_str()); }
  void setActive(bool on) override { told.push_back(on); }
  void loadSettings(const StringMap& s) override {
    ++loads;
    state = text(s.getString("state", string("?")));
  }
  void saveSettings(StringMap::Holder& s) override { StringMap::set(s, "state", string(state.c_str())); }
  void changeSettings() { tellSettingsChanged(); }
  std::string title;
  std::vector<bool> told;
  std::string state = "initial";
  int loads = 0;
};

class Counter : public EventListener {
public:
  void onEvent(IEvent*) override { ++count; }
  int count = 0;
};

class TestTabPane : public TabPane {
public:
  explicit TestTabPane(IBase* parent) : TabPane(parent) {}
  Page* add(const char* title) {
    Page* page = new Page(getTabControl(), title);
    addTab(string(title), page);
    return page;
  }
};

class TabPaneTest : public ::testing::Test {
protected:
  BaseGlobals* globals = nullptr;
  Ptr<TopWindow> top;
  Ptr<TestTabPane> tabs;

  void SetUp() override {
    if (!base) globals = new BaseGlobals;
    Size size(400, 300);
    top = newTopWindow(nullptr, string("tabs"), nullptr, 0, 0, true, &size);
    ASSERT_TRUE(top && top->getWindow());
    IWindow* w = top->getWindow();
    Rect at(60, 60, 460, 360);
    w->setRect(nullptr, &at, 0);
    w->show(true);
    SetForegroundWindow(w->getHandle());
  }
  void TearDown() override {
    tabs = nullptr;
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    pumpMessages();
    delete globals;
  }
  TestTabPane* make() {
    Ptr<TestTabPane> p(new TestTabPane(top.get()));
    top->setCenter(p);
    top->getWindow()->layout();
    tabs = p;
    return p;
  }
};

TEST_F(TabPaneTest, TheFirstTabIsActiveAndListenersReachTheTabsThatExist) {
  TestTabPane* p = make();
  Ptr<Counter> early(new Counter);
  p->setDragListener(early);  // no tab yet: reaches none
  Page* a = p->add("Devices");
  Page* b = p->add("Device Types");
  EXPECT_EQ(a->told, (std::vector<bool>{true}));
  EXPECT_EQ(b->told, (std::vector<bool>{false}));
  EXPECT_EQ(p->getActiveIndex(), 0);
  EXPECT_FALSE(a->getDragListener());
  Ptr<Counter> opener(new Counter), navigator(new Counter), settings(new Counter), changes(new Counter);
  p->setOpenListener(opener);
  p->setNavigateListener(navigator);
  p->setSettingsListener(settings);
  p->setChangeListener(changes);
  Page* c = p->add("Device Groups");
  struct Case {
    Page* page;
    bool open;
  };
  for (const Case& k : {Case{a, true}, Case{b, true}, Case{c, false}}) {
    EXPECT_EQ(k.page->getOpenListener() == opener.get(), k.open) << k.page->title;
    EXPECT_EQ(k.page->getNavigateListener() == navigator.get(), k.open) << k.page->title;
    EXPECT_FALSE(k.page->getChangeListener()) << k.page->title;
    // Each tab's settings listener is the tab pane's own.
    EXPECT_TRUE(k.page->getSettingsListener()) << k.page->title;
    EXPECT_NE(k.page->getSettingsListener(), settings.get()) << k.page->title;
  }
  EXPECT_EQ(p->getSettingsListener(), settings.get());
  EXPECT_EQ(p->getChangeListener(), changes.get());
  EXPECT_EQ(p->tabCount(), 3u);
  // The pane's window is the container's; the tab control is in it.
  EXPECT_EQ(queryAs<IWindow>(p, IID_WINDOW), p->getContainerWindow());
  EXPECT_EQ(p->getTabControl()->getWindow()->getParent(), p->getContainerWindow());
  EXPECT_EQ(queryAs<IWindow>(a, IID_WINDOW)->getParent(), p->getTabControl()->getWindow());
}

TEST_F(TabPaneTest, SwitchingTabsWithTheMouseAndSettingsOfATab) {
  ZELK_REQUIRE_TOOLS("xdotool");
  TestTabPane* p = make();
  Page* a = p->add("Devices");
  Page* b = p->add("Types");
  Ptr<Counter> settings(new Counter);
  p->setSettingsListener(settings);
  top->getWindow()->layout();
  top->getWindow()->update();
  pumpMessages(100);
  const vector<Rect>& rects = p->getTabControl()->getTabRects();
  ASSERT_EQ(rects.size(), 2u);
  IWindow* strip = p->getTabControl()->getWindow();
  Point at = strip->clientToScreen(Point((rects[1].left + rects[1].right) / 2, (rects[1].top + rects[1].bottom) / 2));
  run("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1");
  ASSERT_TRUE(pumpUntil([&] { return p->getActiveIndex() == 1; }, 5000)) << "the click chose no tab";
  EXPECT_EQ(settings->count, 1);
  EXPECT_EQ(a->told, (std::vector<bool>{true, false}));
  EXPECT_EQ(b->told, (std::vector<bool>{false, true}));
  // A tab's settings change: the host is told, the shown tab stays active.
  b->changeSettings();
  EXPECT_EQ(settings->count, 2);
  EXPECT_EQ(b->told.back(), true);
  EXPECT_EQ(p->getActiveIndex(), 1);
  // The tab pane's own activity goes to the tab that shows.
  size_t toldA = a->told.size();
  p->setActive(false);
  EXPECT_EQ(b->told.back(), false);
  EXPECT_EQ(a->told.size(), toldA);
}

TEST_F(TabPaneTest, TheStateOfEachTabIsKeptByItsIndex) {
  TestTabPane* three = make();
  Page* pages[3] = {three->add("Alpha"), three->add("Beta"), three->add("Gamma")};
  pages[0]->state = "first";
  pages[1]->state = "second";
  pages[2]->state = "third";
  three->getTabControl()->select(1);
  three->onTabChange(nullptr);
  StringMap::Holder stored;
  StringMap::make(stored);
  three->saveSettings(stored);
  EXPECT_EQ(text(stored->getString("tab-active", string())), "Beta");
  for (const char* key : {"tab-0", "tab-1", "tab-2"}) EXPECT_TRUE(stored->find(key)) << key;
  EXPECT_FALSE(stored->find("tab-Alpha")) << "the pages are kept by index only";
  // Through the persisted state of the pane's window, as the host saves it.
  StringMap::Holder viaWindow;
  StringMap::make(viaWindow);
  getPersistent(three)->save(viaWindow);
  EXPECT_EQ(viaWindow->blob(), stored->blob());

  // Loaded into a pane of two tabs: tabs 0 and 1 read their stores, the third is ignored,
  // and the shown tab (by title) is the active one.
  three->getContainerWindow()->destroy();
  TestTabPane* two = make();
  Page* x = two->add("Alpha");
  Page* y = two->add("Beta");
  two->loadSettings(*stored);
  EXPECT_EQ(x->state, "first");
  EXPECT_EQ(y->state, "second");
  EXPECT_EQ(two->getActiveIndex(), 1);
  EXPECT_EQ(two->getTabControl()->getSelected(), 1);
  EXPECT_EQ(x->told.back(), false);
  EXPECT_EQ(y->told.back(), true);

  // A missing nested store leaves that tab as it is.
  StringMap::erase(stored, "tab-1");
  x->state = y->state = "changed";
  int loadsY = y->loads;
  two->loadSettings(*stored);
  EXPECT_EQ(x->state, "first");
  EXPECT_EQ(y->state, "changed");
  EXPECT_EQ(y->loads, loadsY);
}

TEST_F(TabPaneTest, ATabThatOutlivesItsTabPaneDoesNotCallItBack) {
  TestTabPane* p = make();
  Ptr<Page> kept(p->add("Devices"));
  EXPECT_TRUE(kept->getSettingsListener());
  p->getContainerWindow()->destroy();
  tabs = nullptr;
  EXPECT_FALSE(kept->getSettingsListener());
  kept->changeSettings();
}

}  // namespace

}  // namespace tab_pane_test
