// The track bar in a real window of Wine: range and position, the thumb dragged with the
// mouse through xdotool (a move fires once, a drag back to the old place fires nothing),
// the arrow keys, and the preferred size.
#include "base/member_listener.h"
#include "gui/trackbar.h"
#include "toolkit_fixture.h"
#include <commctrl.h>
#include <string>

namespace {

using toolkit::Fixture;
using toolkit::pumpUntil;
using toolkit::shell;

struct Count : EventListener {
  void onEvent(IEvent* e) override {
    ++count;
    nullEvents += e == nullptr;
  }
  int count = 0, nullEvents = 0;
};

class TrackBarTest : public Fixture {
protected:
  IWindow* top = nullptr;
  void SetUp() override {
    Fixture::SetUp();
    top = openTop("track bars", Rect(40, 40, 540, 300));
    ASSERT_TRUE(top);
  }
  static void pause(int ms) {
    pumpUntil([] { return false; }, ms);
  }
  static void xdo(const std::string& args) {
    pause(100);
    shell("xdotool " + args);
  }
  static std::string at(Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
  // The middle of the thumb on the screen.
  static Point thumb(TrackBar* t) {
    RECT r;
    t->getWindow()->sendMessage(TBM_GETTHUMBRECT, 0, (LPARAM)&r);
    return t->getWindow()->clientToScreen(Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
};

TEST_F(TrackBarTest, RangePositionAndSize) {
  Ptr<TrackBar> t(newTrackBar(top, 10, 60));
  ASSERT_TRUE(t->getWindow());
  IWindow* w = t->getWindow();
  EXPECT_EQ(w->getStyle() & 0xFFFF00FFu, 0x50010040u);
  EXPECT_EQ(w->sendMessage(TBM_GETRANGEMIN, 0, 0), 10);
  EXPECT_EQ(w->sendMessage(TBM_GETRANGEMAX, 0, 0), 60);
  EXPECT_EQ(w->sendMessage(TBM_GETTHUMBLENGTH, 0, 0), 12);
  uint32_t v = 0;
  t->getValue(&v);
  EXPECT_EQ(v, 10u) << "the minimum at first";
  Ptr<Count> heard(new Count);
  Ptr<IBase> sub(subscribe(t->getDependee(), heard));
  v = 35;
  t->setValue(&v);
  EXPECT_EQ(w->sendMessage(TBM_GETPOS, 0, 0), 35);
  pause(100);
  EXPECT_EQ(heard->count, 0) << "a loaded value is no change";
  EXPECT_EQ(t->getPreferredSize(0, 0), Size(100, 22));
  EXPECT_EQ(t->getPreferredSize(300, 500), Size(300, 22));
  EXPECT_EQ(t->queryInterface(IID_WINDOW), static_cast<void*>(w));
  EXPECT_TRUE(t->isValid());
  EXPECT_EQ(t->getText(), string());
  t->setEnabled(false);
  EXPECT_FALSE(w->isEnabled());
}

TEST_F(TrackBarTest, DraggingTheThumbFiresOnceAndBackToTheStartNothing) {
  Ptr<TrackBar> t(newTrackBar(top, 0, 100));
  Rect r(20, 20, 420, 60);
  t->getWindow()->setRect(nullptr, &r, 0);
  uint32_t v = 50;
  t->setValue(&v);
  Ptr<Count> heard(new Count);
  Ptr<IBase> sub(subscribe(t->getDependee(), heard));
  pause(200);
  Point p = thumb(t);
  xdo("mousemove " + at(p));
  xdo("mousedown 1");
  xdo("mousemove " + at(Point(p.x + 80, p.y)));
  xdo("mousemove " + at(Point(p.x + 120, p.y)));
  xdo("mouseup 1");
  ASSERT_TRUE(pumpUntil([&] { return heard->count >= 1; }, 3000));
  pause(200);
  t->getValue(&v);
  EXPECT_GT(v, 50u);
  EXPECT_EQ(heard->nullEvents, heard->count);
  int afterMove = heard->count;
  EXPECT_EQ(afterMove, 1) << "one drag, one event when it is let go";
  // Dragged away and back to where it was: nothing changed when it is let go.
  p = thumb(t);
  uint32_t before = v;
  xdo("mousemove " + at(p));
  xdo("mousedown 1");
  xdo("mousemove " + at(Point(p.x - 60, p.y)));
  xdo("mousemove " + at(p));
  pause(100);
  xdo("mouseup 1");
  pause(400);
  t->getValue(&v);
  EXPECT_EQ(v, before);
  EXPECT_EQ((uint32_t)t->getWindow()->sendMessage(TBM_GETPOS, 0, 0), before);
  EXPECT_EQ(heard->count, afterMove) << "released at its old position: no event";
}

TEST_F(TrackBarTest, ArrowKeysMoveByOne) {
  Ptr<TrackBar> t(newTrackBar(top, 0, 20));
  Rect r(20, 20, 220, 50);
  t->getWindow()->setRect(nullptr, &r, 0);
  Ptr<Count> heard(new Count);
  Ptr<IBase> sub(subscribe(t->getDependee(), heard));
  pause(200);
  // A click on the thumb gives the focus (the display's too) without moving it.
  Point p = thumb(t);
  xdo("mousemove " + at(p));
  xdo("click 1");
  ASSERT_TRUE(pumpUntil([&] { return t->getWindow()->hasFocus(); }, 3000));
  xdo("key Right");
  ASSERT_TRUE(pumpUntil([&] { return t->getPosition() == 1; }, 3000));
  xdo("key Right");
  ASSERT_TRUE(pumpUntil([&] { return t->getPosition() == 2; }, 3000));
  EXPECT_EQ(heard->count, 2);
  xdo("key End");
  ASSERT_TRUE(pumpUntil([&] { return t->getPosition() == 20; }, 3000));
}

}  // namespace
