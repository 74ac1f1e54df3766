// The window event registry: which sources a window's events reach, notification codes,
// results, and the forgetting of a destroyed window; on real windows of Wine.
#include "base/globals.h"
#include "base/member_listener.h"
#include "gui/window.h"
#include "gui/window_event_registry.h"
#include "gui/windowevents.h"
#include "gui_test_util.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Owner : WidgetBase {
  IWindow* create(IBase* parent, const char* cls, uint32_t style) {
    window = createWindow(parent, this, cls, string(""), style, 0);
    return window.get();
  }
  // The owner drops its reference here, so a test that still needs the IWindow after destroy must
  // hold a Ptr of its own, as DestroyForgetsTheWindow does.
  void onWindowDestroyed() override { window = nullptr; }
};

// Records the events it receives; may answer a result.
class EventLog : public EventListener {
public:
  void onEvent(IEvent* e) override {
    // The cast is unchecked: subscribe this log only to sources that deliver an IMsgEvent.
    IMsgEvent* m = static_cast<IMsgEvent*>(e);
    entries.push_back({m->message, m->code});
    // Kept as a raw pointer without a reference, so compare it by address and do not call through
    // it.
    lastSource = m->source.get();
    lastWord = m->wordParam;
    // Zero means no answer, which leaves a result set by another listener as it was.
    if (answer) m->result = answer;
  }
  struct Entry {
    uint32_t message;
    int32_t code;
    bool operator==(const Entry& o) const { return message == o.message && code == o.code; }
  };
  std::vector<Entry> entries;
  IBase* lastSource = nullptr;
  uint64_t lastWord = 0;
  int32_t answer = 0;
};

class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The globals come first here and go last in TearDown; the sink is changed and put back
    // between the two.
    globals = new BaseGlobals;
    registry = getWindowEventRegistry();
    previous = setWindowEventSink(registry);
  }
  void TearDown() override {
    // Messages still queued are delivered while the registry is in place as the sink, before it is
    // swapped out.
    pumpMessages();
    setWindowEventSink(previous);
    delete globals;
  }
  // A top-level window with a button child.
  void makeWindows() {
    top = new Owner;
    ASSERT_TRUE(top->create(nullptr, "STATIC", WS_POPUP));
    button = new Owner;
    ASSERT_TRUE(button->create(top->getWindow(), "BUTTON", WS_CHILD | BS_PUSHBUTTON));
  }
  // A key of message 0 and code 0 hears the window's events of different messages, and a message
  // with code 0 hears that message with different codes. The tests keep the returned subscription
  // in a local for as long as the log has to listen.
  Ptr<IBase> listen(IWindow* w, uint32_t message, int32_t code, EventListener* log) {
    return subscribe(registry->getEvent(w, message, code), log);
  }
  BaseGlobals* globals = nullptr;
  WindowEventRegistry* registry = nullptr;
  IWindowEventSink* previous = nullptr;
  Ptr<Owner> top, button;
};

typedef EventLog::Entry E;

TEST_F(RegistryTest, SourcesByMessageAndCode) {
  makeWindows();
  IWindow* b = button->getWindow();
  IWindow* t = top->getWindow();
  Ptr<EventLog> all = new EventLog, commands = new EventLog, changes = new EventLog;
  Ptr<IBase> s1 = listen(b, 0, 0, all), s2 = listen(b, WM_COMMAND, 0, commands),
             s3 = listen(b, WM_COMMAND, EN_CHANGE, changes);
  HWND bh = b->getHandle();
  // The parent receives the command and its Window passes it to the sources of the button named in
  // lParam. The low word 7 is the control id and the high word is the code, so EN_CHANGE matches
  // three keys: (0, 0), (WM_COMMAND, 0) and (WM_COMMAND, EN_CHANGE).
  t->sendMessage(WM_COMMAND, MAKEWPARAM(7, EN_CHANGE), (LPARAM)bh);
  t->sendMessage(WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), (LPARAM)bh);  // code 0: no third fire
  registry->fire(b, WM_SETFOCUS, 0, 0, 0);
  registry->fire(b, WM_KILLFOCUS, 0, 0, 0);
  EXPECT_EQ(all->entries, (std::vector<E>{{WM_COMMAND, EN_CHANGE}, {WM_COMMAND, BN_CLICKED}, {WM_SETFOCUS, 0},
                                          {WM_KILLFOCUS, 0}}));
  EXPECT_EQ(commands->entries, (std::vector<E>{{WM_COMMAND, EN_CHANGE}, {WM_COMMAND, BN_CLICKED}}));
  EXPECT_EQ(changes->entries, (std::vector<E>{{WM_COMMAND, EN_CHANGE}}));
  EXPECT_EQ(all->lastSource, static_cast<IBase*>(b));
  EXPECT_EQ(commands->lastWord, 7u);  // the control id
  t->destroy();
}

TEST_F(RegistryTest, ListenerResultIsTheMessageResult) {
  makeWindows();
  Ptr<EventLog> l = new EventLog;
  l->answer = 9;
  Ptr<IBase> s = listen(button->getWindow(), WM_COMMAND, 0, l);
  // The 9 travels from the listener into the event's result, out of the registry to the parent's
  // Window, and back as the value of sendMessage.
  EXPECT_EQ(top->getWindow()->sendMessage(WM_COMMAND, MAKEWPARAM(7, BN_CLICKED),
                                          (LPARAM)button->getWindow()->getHandle()),
            9);
  top->getWindow()->destroy();
}

TEST_F(RegistryTest, DestroyForgetsTheWindow) {
  makeWindows();
  IWindow* b = button->getWindow();
  Ptr<IWindow> keep(b);  // the object outlives its native window
  Ptr<EventLog> all = new EventLog, other = new EventLog;
  Ptr<IBase> s1 = listen(b, 0, 0, all);
  Ptr<IBase> s2 = listen(b, WM_COMMAND, BN_CLICKED, other);
  // This source belongs to the other window and has to survive the button's destruction.
  Ptr<IBase> s3 = listen(top->getWindow(), WM_COMMAND, 0, other);
  uint32_t before = registry->size();
  Dependee* old = registry->getEvent(b, 0, 0);
  b->destroy();
  // The button's subscribers still hear WM_DESTROY; its sources are forgotten only after that.
  EXPECT_EQ(all->entries, (std::vector<E>{{WM_DESTROY, 0}}));
  EXPECT_EQ(registry->size(), before - 2);  // the top window's source stays
  // Asking again for a forgotten key makes a new source, which has none of the former listeners.
  Dependee* fresh = registry->getEvent(b, 0, 0);
  EXPECT_EQ(fresh->listenerCount(), 0u);
  (void)old;
  registry->removeWindow(b);
  top->getWindow()->destroy();
  // The count runs from before to before - 2 at the button's destruction, to before - 1 with the
  // fresh source, back to before - 2 by removeWindow, and to before - 3 when the top window's
  // source goes.
  EXPECT_EQ(registry->size(), before - 3);
}

TEST_F(RegistryTest, KeysWithoutSourcesAreSkipped) {
  makeWindows();
  uint32_t before = registry->size();
  // With nobody subscribed the result is 0, whatever the word and pointer arguments are.
  EXPECT_EQ(registry->fire(button->getWindow(), WM_COMMAND, 5, 1, 2), 0);
  EXPECT_EQ(registry->size(), before);  // firing makes no sources
  top->getWindow()->destroy();
}

TEST_F(RegistryTest, ListenerMayRemoveTheWindowDuringAFire) {
  makeWindows();
  IWindow* b = button->getWindow();
  struct Remover : EventListener {
    WindowEventRegistry* registry;
    IWindow* window;
    int calls = 0;
    void onEvent(IEvent*) override {
      ++calls;
      registry->removeWindow(window);
    }
  };
  Ptr<Remover> r = new Remover;
  r->registry = registry;
  r->window = b;
  Ptr<EventLog> later = new EventLog;
  Ptr<IBase> s1 = listen(b, 0, 0, r);
  Ptr<IBase> s2 = listen(b, WM_COMMAND, 0, later);
  // The source for (0, 0) fires ahead of the one for WM_COMMAND, so the remover runs first. The
  // fire must then cope with a registry that changed under it and must not reach the second
  // source.
  registry->fire(b, WM_COMMAND, 0, 0, 0);
  EXPECT_EQ(r->calls, 1);
  EXPECT_TRUE(later->entries.empty());  // its source was forgotten before its turn
  top->getWindow()->destroy();
}

// A program where nothing reached the registry yet: the first event source a window is
// asked for brings the registry in as the sink, and real messages reach its subscribers.
class WindowEventsTest : public RegistryTest {
protected:
  // The base SetUp is deliberately not called, since it would install the registry. The registry
  // member stays null until the test fetches it; the inherited TearDown puts the previous sink
  // back.
  void SetUp() override {
    globals = new BaseGlobals;
    previous = setWindowEventSink(nullptr);
  }
};

TEST_F(WindowEventsTest, DestroyAndFocusReachASubscriber) {
  top = new Owner;
  ASSERT_TRUE(top->create(nullptr, "STATIC", WS_POPUP | WS_VISIBLE));
  Ptr<Owner> a = new Owner, b = new Owner;
  IWindow* wa = a->create(top->getWindow(), "EDIT", WS_CHILD | WS_VISIBLE);
  IWindow* wb = b->create(top->getWindow(), "EDIT", WS_CHILD | WS_VISIBLE);
  ASSERT_TRUE(wa && wb);
  Ptr<IWindow> keep(wa);  // the object outlives its native window
  // Creating windows alone does not install a sink.
  EXPECT_EQ(getWindowEventSink(), nullptr);

  // The window's own getter is asked before the test touches the registry, so the getter is what
  // brings the registry in.
  Dependee* destroyed = wa->getDestroyEvent();
  ASSERT_NE(destroyed, nullptr);
  registry = getWindowEventRegistry();
  EXPECT_EQ(getWindowEventSink(), static_cast<IWindowEventSink*>(registry));
  EXPECT_EQ(destroyed, registry->getEvent(wa, WM_DESTROY, 0));
  EXPECT_EQ(wa->getSetFocusEvent(), registry->getEvent(wa, WM_SETFOCUS, 0));
  EXPECT_EQ(wa->getKillFocusEvent(), registry->getEvent(wa, WM_KILLFOCUS, 0));

  Ptr<EventLog> log = new EventLog;
  Ptr<IBase> s1 = subscribe(wa->getSetFocusEvent(), log), s2 = subscribe(wa->getKillFocusEvent(), log),
             s3 = subscribe(wa->getDestroyEvent(), log);
  SetForegroundWindow(top->getWindow()->getHandle());
  wa->setFocus();
  ASSERT_TRUE(wa->hasFocus());
  // Focus moves away before wa is destroyed, so its WM_KILLFOCUS comes from this step and the log
  // holds one entry of each kind in a fixed order.
  wb->setFocus();
  ASSERT_TRUE(wb->hasFocus());
  wa->destroy();
  EXPECT_EQ(log->entries, (std::vector<E>{{WM_SETFOCUS, 0}, {WM_KILLFOCUS, 0}, {WM_DESTROY, 0}}));
  EXPECT_EQ(log->lastSource, static_cast<IBase*>(wa));
  top->getWindow()->destroy();
}

}  // namespace
