// Hidden message windows: private message numbers from the pool, binding, dispatch to the
// fixed handler or the bound listener, and exhaustion of the pool.
#include "base/member_listener.h"
#include "base/message_window.h"
#include "loop_test_util.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Keeps the number of each delivered message but just the parameters of the latest one; comparing
// the whole vector also catches a message delivered twice.
class Recorder : public EventListener {
public:
  void onEvent(IEvent* e) override {
    IMsgEvent* m = static_cast<IMsgEvent*>(e);
    messages.push_back(m->message);
    lastW = m->wordParam;
    lastL = m->pointerParam;
    // A raw pointer without a reference: it serves to compare identity and must not be followed
    // once the window may be gone.
    source = m->source.get();
  }
  std::vector<uint32_t> messages;
  uint64_t lastW = 0, lastL = 0;
  IBase* source = nullptr;
};

TEST(MessageWindow, SharedWindowExistsWhileGlobalsLive) {
  {
    looptest::Globals g;
    ASSERT_TRUE(messageWindow);
#ifndef ZELK_NATIVE
    EXPECT_NE(messageWindow->getWindow(), nullptr);
#endif
  }
  EXPECT_FALSE(messageWindow);
}

TEST(MessageWindow, NumbersComeFromThePrivateRangeAndReturnToIt) {
  looptest::Globals g;
  Ptr<Recorder> a = new Recorder, b = new Recorder;
  uint32_t na = messageWindow->addListener(a);
  uint32_t nb = messageWindow->addListener(b);
  EXPECT_GE(na, 0x8014u);
  EXPECT_LE(na, 0xBFFFu);
  EXPECT_NE(na, nb);
  // Calling dispatch directly takes no message loop, so the delivery has happened by the time the
  // call returns.
  EXPECT_TRUE(messageWindow->dispatch(nb, 5, 6));
  EXPECT_EQ(b->messages, std::vector<uint32_t>{nb});
  EXPECT_EQ(b->lastW, 5u);
  EXPECT_EQ(b->lastL, 6u);
  EXPECT_EQ(b->source, messageWindow.get());
  EXPECT_TRUE(a->messages.empty());
  messageWindow->removeListener(na);
  // The window has given up its reference, leaving the one held by the local Ptr.
  EXPECT_EQ(a->refCount(), 1u);
  EXPECT_FALSE(messageWindow->numbers().isAllocated(na));
  messageWindow->dispatch(na, 0, 0);  // unbound now: handled, nobody called
  EXPECT_TRUE(a->messages.empty());
  messageWindow->removeListener(0xFFFFFFFFu);  // the sockets' "no number": nothing
  // A freed number is handed out again once the rotation reaches it.
  bool seen = false;
  std::vector<uint32_t> taken;
  // The bound is the size of the range, 49151 - 32788 + 1 = 16364. The number nb stays bound, so
  // the pool can run dry one step earlier, which the break covers.
  for (int i = 0; i < 0xBFFF - 0x8014 + 1 && !seen; ++i) {
    uint32_t n = messageWindow->addListener(a);
    if (n == 0xFFFFFFFFu) break;
    taken.push_back(n);
    seen = n == na;
  }
  EXPECT_TRUE(seen);
}

TEST(MessageWindow, ExhaustedPoolAnswersMinusOne) {
  looptest::Globals g;
  Ptr<MessageWindow> w = createHiddenWindow(nullptr, MessageWindow::NONE);
  Ptr<Recorder> r = new Recorder;
  for (uint32_t i = 0; i < 16364; ++i) ASSERT_NE(w->addListener(r), 0xFFFFFFFFu) << i;
  EXPECT_EQ(w->boundCount(), 16364u);
  EXPECT_EQ(w->addListener(r), 0xFFFFFFFFu);
  EXPECT_EQ(w->boundCount(), 16364u);
  w = nullptr;
  EXPECT_EQ(r->refCount(), 1u);  // every binding released with the window
}

TEST(MessageWindow, SetListenerBindsChosenNumbers) {
  looptest::Globals g;
  Ptr<MessageWindow> w = createHiddenWindow(nullptr, MessageWindow::NONE);
  Ptr<Recorder> r = new Recorder, s = new Recorder;
  // 0x030D lies below the private range that starts at 0x8014. The chosen number comes back as the
  // result and is not taken from the pool, so the free count at the end is still the full 16364.
  EXPECT_EQ(w->setListener(0x030D, r), 0x030Du);  // WM_CHANGECBCHAIN
  w->dispatch(0x030D, 1, 2);
  EXPECT_EQ(r->messages.size(), 1u);
  w->setListener(0x030D, s);  // replaces
  EXPECT_EQ(r->refCount(), 1u);
  w->dispatch(0x030D, 1, 2);
  EXPECT_EQ(s->messages.size(), 1u);
  w->removeListener(0x030D);  // outside the pool's range: only unbound
  EXPECT_EQ(w->boundCount(), 0u);
  EXPECT_EQ(w->numbers().getFreeCount(), 16364u);
}

TEST(MessageWindow, FixedMessageGoesToTheHandlerOnly) {
  looptest::Globals g;
  Ptr<Recorder> handler = new Recorder;
  // 275 is WM_TIMER. A window made for one message answers false for others, here 276, which tells
  // its caller that the message was not handled.
  Ptr<MessageWindow> w = createHiddenWindow(handler, 275);
  EXPECT_TRUE(w->dispatch(275, 0, 0));
  EXPECT_FALSE(w->dispatch(276, 0, 0));
  EXPECT_EQ(handler->messages, std::vector<uint32_t>{275});
}

// The listener clears the test's Ptr to the window while that window is still inside dispatch. The
// call must nevertheless come back with true, so dispatch may not depend on its caller's Ptr
// staying set.
TEST(MessageWindow, ListenerMayDropTheWindow) {
  looptest::Globals g;
  struct Dropper : EventListener {
    Ptr<MessageWindow>* holder;
    void onEvent(IEvent*) override { *holder = nullptr; }
  };
  Ptr<MessageWindow> w = createHiddenWindow(nullptr, MessageWindow::NONE);
  Ptr<Dropper> d = new Dropper;
  d->holder = &w;
  uint32_t n = w->addListener(d);
  // Taken beforehand because the listener sets w to null during the call.
  MessageWindow* raw = w;
  EXPECT_TRUE(raw->dispatch(n, 0, 0));
  EXPECT_FALSE(w);
}

}  // namespace
