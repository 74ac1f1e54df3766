// The base of the panes on the test's display: the container window inside the parent and
// what queryInterface answers through it, the persisted state found through the window,
// the five listeners of the host (held counted, replaced, cleared, each told its
// PaneEvent; a gesture without a listener ignored) and what destruction lets go.
#include "base/event_records.h"
#include "base/globals.h"
#include "client/panes/view_pane.h"
#include "gui/layout.h"
#include "gui/persist.h"
#include "gui/toplevel.h"
#include "model/types/types.h"
#include "tests/gui/gui_test_util.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// A pane that records its settings calls and lets the test raise its gestures.
class TestPane : public ViewPane {
public:
  explicit TestPane(IBase* parent) : ViewPane(parent) {}
  void loadSettings(const StringMap& s) override { loaded = std::string(s.getString("k", string()).c_str()); }
  void saveSettings(StringMap::Holder& s) override { StringMap::set(s, "k", string("saved")); }
  using ViewPane::tellChange;
  using ViewPane::tellDrag;
  using ViewPane::tellNavigate;
  using ViewPane::tellOpen;
  using ViewPane::tellSettingsChanged;
  std::string loaded;
};

// Records each event: the object's id, the element id and the pane, or "null".
class Recorder : public EventListener {
public:
  void onEvent(IEvent* event) override {
    PaneEvent* e = static_cast<PaneEvent*>(event);
    if (!e) {
      seen.push_back("null");
      return;
    }
    std::string s = e->getObject() ? std::to_string(e->getObject()->getId()) : "-";
    s += "/" + std::to_string((int32_t)e->getElementId());
    s += e->getPane() ? "/pane" : "/-";
    seen.push_back(s);
  }
  std::vector<std::string> seen;
};

class ViewPaneTest : public ::testing::Test {
protected:
  BaseGlobals* globals = nullptr;
  Ptr<TopWindow> top;

  void SetUp() override {
    if (!base) globals = new BaseGlobals;
    Size size(300, 200);
    top = newTopWindow(nullptr, string("panes"), nullptr, 0, 0, true, &size);
    ASSERT_TRUE(top && top->getWindow());
  }
  void TearDown() override {
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    pumpMessages();
    delete globals;
  }
};

TEST_F(ViewPaneTest, TheContainerIsAChildOfTheParentAndAnswersForThePane) {
  Ptr<TestPane> pane(new TestPane(top.get()));
  IWindow* window = queryAs<IWindow>(pane.get(), IID_WINDOW);
  ASSERT_TRUE(window);
  EXPECT_EQ(window, pane->getContainerWindow());
  EXPECT_EQ(window->getParent(), top->getWindow());
  EXPECT_TRUE(window->getStyle() & WS_CHILD);
  // Every other id goes to the container (a border pane has a label column).
  EXPECT_EQ(pane->queryInterface(IID_LAYOUT_PANE), window->queryInterface(IID_LAYOUT_PANE));
  EXPECT_TRUE(pane->queryInterface(IID_LAYOUT_PANE));
  EXPECT_FALSE(pane->queryInterface(IID_TABLE));
  EXPECT_EQ(std::string(pane->getTitle().c_str()), "(unknown)");
  EXPECT_EQ(pane->getForbiddenCellActions(), 48u);
  EXPECT_FALSE(pane->getCompanionPane(top->getWindow()));
}

TEST_F(ViewPaneTest, ThePersistedStateIsFoundThroughTheWindow) {
  uint32_t before = persistentCount();
  Ptr<TestPane> pane(new TestPane(top.get()));
  EXPECT_EQ(persistentCount(), before + 1);
  IPersistent* persistent = getPersistent(pane.get());
  ASSERT_TRUE(persistent);
  StringMap::Holder stored;
  StringMap::make(stored);
  persistent->save(stored);
  EXPECT_EQ(std::string(stored->getString("k", string()).c_str()), "saved");
  StringMap::set(stored, "k", string("restored"));
  persistent->load(*stored);
  EXPECT_EQ(pane->loaded, "restored");
  // The registration goes with the pane; the window stays where the host put it.
  IWindow* window = pane->getContainerWindow();
  Ptr<IWindow> hold(window);
  pane = nullptr;
  EXPECT_EQ(persistentCount(), before);
  EXPECT_TRUE(IsWindow(window->getHandle()));
  window->destroy();
}

TEST_F(ViewPaneTest, ListenersOfTheHost) {
  typedef void (ViewPane::*Setter)(EventListener*);
  struct Case {
    const char* name;
    Setter set;
    std::function<void(TestPane*, BaseObject*)> raise;
    const char* told;  // what the listener sees for object 7 raised by the pane
  };
  const Case cases[] = {
      {"drag", &ViewPane::setDragListener, [](TestPane* p, BaseObject* o) { p->tellDrag(o, p); }, "7/-1/pane"},
      {"open", &ViewPane::setOpenListener, [](TestPane* p, BaseObject* o) { p->tellOpen(o, nullptr); }, "7/-1/-"},
      {"settings", &ViewPane::setSettingsListener, [](TestPane* p, BaseObject*) { p->tellSettingsChanged(); },
       "null"},
      {"navigate", &ViewPane::setNavigateListener, [](TestPane* p, BaseObject* o) { p->tellNavigate(o, p); },
       "7/-1/pane"},
      {"change", &ViewPane::setChangeListener, [](TestPane* p, BaseObject* o) { p->tellChange(o, p); }, "7/-1/pane"},
  };
  Ptr<Device> device(new Device);
  device->id = 7;
  for (const Case& c : cases) {
    Ptr<TestPane> pane(new TestPane(top.get()));
    // Without a listener the gesture is ignored.
    c.raise(pane, device);
    Ptr<Recorder> first(new Recorder), second(new Recorder);
    ((*pane).*c.set)(first);
    EXPECT_EQ(first->refCount(), 2u) << c.name << ": held counted";
    c.raise(pane, device);
    ((*pane).*c.set)(second);
    EXPECT_EQ(first->refCount(), 1u) << c.name << ": the replaced one let go";
    c.raise(pane, device);
    ((*pane).*c.set)(nullptr);
    EXPECT_EQ(second->refCount(), 1u) << c.name << ": cleared";
    c.raise(pane, device);
    ASSERT_EQ(first->seen.size(), 1u) << c.name;
    EXPECT_EQ(first->seen[0], c.told) << c.name;
    ASSERT_EQ(second->seen.size(), 1u) << c.name;
    EXPECT_EQ(second->seen[0], c.told) << c.name;
    // The event let go of what it held.
    EXPECT_EQ(device->refCount(), 1u) << c.name;
    EXPECT_EQ(pane->refCount(), 1u) << c.name;
    pane->getContainerWindow()->destroy();
  }
}

TEST_F(ViewPaneTest, DestructionReleasesTheListeners) {
  Ptr<Recorder> listeners[5];
  Ptr<TestPane> pane(new TestPane(top.get()));
  for (Ptr<Recorder>& l : listeners) l = new Recorder;
  pane->setDragListener(listeners[0]);
  pane->setOpenListener(listeners[1]);
  pane->setSettingsListener(listeners[2]);
  pane->setNavigateListener(listeners[3]);
  pane->setChangeListener(listeners[4]);
  for (Ptr<Recorder>& l : listeners) EXPECT_EQ(l->refCount(), 2u);
  pane->getContainerWindow()->destroy();
  pane = nullptr;
  for (Ptr<Recorder>& l : listeners) EXPECT_EQ(l->refCount(), 1u);
}

// A listener that drops the last reference to the pane while it is told.
class Dropper : public EventListener {
public:
  Ptr<TestPane>* holder = nullptr;
  int told = 0;
  void onEvent(IEvent*) override {
    ++told;
    IWindow* w = (*holder)->getContainerWindow();
    if (w) w->destroy();
    *holder = nullptr;
  }
};

TEST_F(ViewPaneTest, AListenerMayLetGoOfThePaneWhileItIsTold) {
  Ptr<TestPane> pane(new TestPane(top.get()));
  Ptr<Dropper> dropper(new Dropper);
  dropper->holder = &pane;
  pane->setOpenListener(dropper);
  Ptr<Device> device(new Device);
  // The event holds the pane it names for the call.
  TestPane* raw = pane.get();
  raw->tellOpen(device, raw);
  EXPECT_EQ(dropper->told, 1);
  EXPECT_FALSE(pane);
  EXPECT_EQ(dropper->refCount(), 1u);
}

}  // namespace
