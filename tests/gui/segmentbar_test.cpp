// The segment bar in a real window of Wine: the frame of the hovered and the pressed segment
// (read off screenshots), clicks per segment with the bar as source, a release on another
// segment, disabled segments, tool tips, and one real click with xdotool.
#include "base/event_records.h"
#include "gui/segmentbar.h"
#include "tests/host_tools.h"
#include "toolkit_fixture.h"
#include <string>

namespace {

using toolkit::Clicks;
using toolkit::Fixture;
using toolkit::pumpUntil;
using toolkit::shell;

// An opaque icon of the size in one colour.
Icon* solidIcon(int w, int h, COLORREF colour) {
  // The colour is painted into a bitmap compatible with the screen and not the memory DC, because
  // a fresh memory DC holds a monochrome bitmap.
  HDC screen = GetDC(nullptr);
  HBITMAP colourBits = CreateCompatibleBitmap(screen, w, h);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, colourBits);
  RECT r = {0, 0, w, h};
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(mem, &r, b);
  DeleteObject(b);
  // The bitmap has to leave the DC before CreateIconIndirect gets it and before it can be deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  // CreateBitmap expects rows padded to 16 bits: for w = 24, (24 + 15) / 16 * 2 gives 4 bytes a
  // row, so 72 rows take 288 bytes. Zero mask bits make every pixel of the icon opaque.
  std::vector<uint8_t> zeros((size_t)((w + 15) / 16 * 2) * h, 0);
  HBITMAP mask = CreateBitmap(w, h, 1, 1, zeros.data());
  ICONINFO info = {TRUE, 0, 0, mask, colourBits};
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not it succeeded.
  DeleteObject(mask);
  DeleteObject(colourBits);
  return icon ? new Icon(icon, false) : nullptr;
}

// Shows a 24 by 72 bar of three segments, each 24 pixels high: client y 0 to 23 is segment 0, 24
// to 47 is segment 1 and 48 to 71 is segment 2. Each segment has its own click counter, so a test
// can tell which one fired.
class SegmentBarTest : public Fixture {
protected:
  IWindow* topWindow = nullptr;
  Ptr<SegmentBar> bar;
  Ptr<Clicks> clicks[3];
  Ptr<IBase> subs[3];
  const COLORREF FACE = RGB(40, 120, 200);
  void SetUp() override {
    Fixture::SetUp();
    topWindow = openTop("segments", Rect(60, 60, 300, 260));
    ASSERT_TRUE(topWindow);
    Ptr<Icon> pic(solidIcon(24, 72, FACE));
    ASSERT_TRUE(pic);
    bar = newSegmentBar(topWindow, pic, nullptr, 3, 24, 72);
    // The rectangle is exactly 24 by 72, so client coordinates in the bar are also pixel positions
    // in the picture.
    Rect r(20, 20, 44, 92);
    bar->getWindow()->setRect(nullptr, &r, 0);
    for (int i = 0; i < 3; ++i) {
      clicks[i] = new Clicks;
      subs[i] = subscribe(bar->getSegmentEvents(i), clicks[i]);
    }
    // The predicate never holds, so messages are pumped until the time is up.
    pumpUntil([] { return false; }, 100);
  }
  void TearDown() override {
    // The subscriptions go before the bar they were made on, and the bar goes before the fixture
    // tears down.
    for (auto& s : subs) s = nullptr;
    bar = nullptr;
    Fixture::TearDown();
  }
  // SendMessageW returns only after the bar has handled the message, so tests can check the state
  // on the next line without pumping. x and y are client coordinates, and wParam carries no button
  // flags.
  LRESULT send(UINT m, int x, int y) { return SendMessageW(bar->getWindow()->getHandle(), m, 0, MAKELPARAM(x, y)); }
  bool shoot(Screenshot& shot) {
    bar->getWindow()->update();
    pumpUntil([] { return false; }, 100);
    return shot.take(std::string(ZELK_BINARY_DIR) + "/segmentbar.ppm", std::string(ZELK_BINARY_DIR) + "/segmentbar.png");
  }
};

TEST_F(SegmentBarTest, PreferredSizeIsThePictureSize) {
  EXPECT_EQ(bar->getPreferredSize(0, 0), Size(24, 72));
  EXPECT_EQ(bar->getPreferredSize(500, 500), Size(24, 72));
  EXPECT_EQ(bar->count(), 3);
}

TEST_F(SegmentBarTest, HoverRaisesAndPressSinksTheMiddleSegmentFrame) {
  Screenshot plain;
  ASSERT_TRUE(shoot(plain));
  // Screenshots are read in screen coordinates, so the probes below are offsets from the bar's top
  // left corner on the screen.
  Point o = bar->getWindow()->clientToScreen(Point(0, 0));
  EXPECT_EQ(plain.at(o.x + 10, o.y + 30), FACE) << "the picture, no frame";
  EXPECT_EQ(plain.at(o.x, o.y + 30), FACE);

  // y 30 lies in the middle segment, 24 to 47.
  send(WM_MOUSEMOVE, 10, 30);
  EXPECT_EQ(bar->getHover(), 1);
  EXPECT_TRUE(bar->getWindow()->hasCapture()) << "captured to see the mouse leave";
  Screenshot raised;
  ASSERT_TRUE(shoot(raised));
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  // The middle segment is framed from y 23 to 47.
  EXPECT_EQ(raised.at(o.x + 10, o.y + 23), light);
  // Light on the top and left with shadow on the bottom and right looks raised; x 23 is the last
  // column of the bar.
  EXPECT_EQ(raised.at(o.x, o.y + 35), light);
  EXPECT_EQ(raised.at(o.x + 10, o.y + 47), shadow);
  EXPECT_EQ(raised.at(o.x + 23, o.y + 35), shadow);
  EXPECT_EQ(raised.at(o.x + 10, o.y + 22), FACE) << "nothing above the band";
  EXPECT_EQ(raised.at(o.x + 10, o.y + 48), FACE) << "nothing below the band";

  send(WM_LBUTTONDOWN, 10, 30);
  EXPECT_EQ(bar->getPressed(), 1);
  Screenshot sunken;
  ASSERT_TRUE(shoot(sunken));
  // The same four probes with the two colours exchanged make the frame look sunken.
  EXPECT_EQ(sunken.at(o.x + 10, o.y + 23), shadow);
  EXPECT_EQ(sunken.at(o.x, o.y + 35), shadow);
  EXPECT_EQ(sunken.at(o.x + 10, o.y + 47), light);
  EXPECT_EQ(sunken.at(o.x + 23, o.y + 35), light);
  send(WM_LBUTTONUP, 10, 30);
  EXPECT_EQ(clicks[1]->count, 1);

  // Leaving the bar drops the frame and the capture.
  send(WM_MOUSEMOVE, 100, 30);
  // Only x left the bar here: y 30 is still level with the middle segment.
  EXPECT_EQ(bar->getHover(), -1);
  EXPECT_FALSE(bar->getWindow()->hasCapture());
}

TEST_F(SegmentBarTest, ClicksFireTheSegmentWithTheBarAsSource) {
  send(WM_MOUSEMOVE, 5, 5);
  send(WM_LBUTTONDOWN, 5, 5);
  send(WM_LBUTTONUP, 5, 6);
  EXPECT_EQ(clicks[0]->count, 1);
  EXPECT_EQ(clicks[0]->source, static_cast<IBase*>(bar.get()));
  EXPECT_EQ(clicks[1]->count + clicks[2]->count, 0);
  EXPECT_EQ(bar->getPressed(), -1);
  // Released on another segment: nothing.
  send(WM_LBUTTONDOWN, 5, 5);
  // y 60 is in segment 2, so press and release disagree and neither segment may fire.
  send(WM_MOUSEMOVE, 5, 60);
  send(WM_LBUTTONUP, 5, 60);
  EXPECT_EQ(clicks[0]->count, 1);
  EXPECT_EQ(clicks[2]->count, 0);
  // Released outside the bar: nothing.
  send(WM_LBUTTONDOWN, 5, 60);
  send(WM_LBUTTONUP, 200, 60);
  EXPECT_EQ(clicks[2]->count, 0);
  // A full click after the two abandoned ones shows that no press was left behind.
  send(WM_LBUTTONDOWN, 5, 60);
  send(WM_LBUTTONUP, 5, 60);
  EXPECT_EQ(clicks[2]->count, 1);
}

TEST_F(SegmentBarTest, DisabledSegmentsAreNotUnderTheMouse) {
  bar->setSegmentEnabled(2, false);
  EXPECT_EQ(bar->segmentAt(Point(5, 60)), -1);
  send(WM_MOUSEMOVE, 5, 60);
  EXPECT_EQ(bar->getHover(), -1);
  send(WM_LBUTTONDOWN, 5, 60);
  send(WM_LBUTTONUP, 5, 60);
  EXPECT_EQ(clicks[2]->count, 0);
  bar->setSegmentEnabled(2, true);
  EXPECT_EQ(bar->segmentAt(Point(5, 60)), 2);
  bar->enable(false);
  EXPECT_FALSE(bar->isEnabled());
  bar->enable(true);
  EXPECT_TRUE(bar->isEnabled());
}

TEST_F(SegmentBarTest, ToolTipsPerSegment) {
  bar->setSegmentToolTip(1, "Zoom in");
  Point p(5, 30);
  Ptr<IWindow> tip(bar->getToolTip(&p));
  ASSERT_TRUE(tip);
  // Dropping the pointer alone is not relied on to close the tip window; it is destroyed
  // explicitly.
  tip->destroy();
  Point q(5, 5);
  EXPECT_EQ(bar->getToolTip(&q), nullptr) << "no text, no tool tip";
  // y 100 is below the bar's 72 rows, so no segment is there to ask.
  Point outside(5, 100);
  EXPECT_EQ(bar->getToolTip(&outside), nullptr);
}

TEST_F(SegmentBarTest, RealClickWithXdotool) {
  ZELK_REQUIRE_TOOLS("xdotool");
  Point p = bar->getWindow()->clientToScreen(Point(12, 60));
  shell("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
  // Real mouse input arrives through the message queue some time later, so the state is polled for
  // up to 3 seconds.
  ASSERT_TRUE(pumpUntil([&] { return bar->getHover() == 2; }, 3000));
  shell("xdotool click 1");
  ASSERT_TRUE(pumpUntil([&] { return clicks[2]->count == 1; }, 3000));
  EXPECT_EQ(clicks[0]->count + clicks[1]->count, 0);
  // Leaving the bar for the window around it: the captured bar sees the move.
  Point away = bar->getWindow()->clientToScreen(Point(120, 60));
  shell("xdotool mousemove " + std::to_string(away.x) + " " + std::to_string(away.y));
  EXPECT_TRUE(pumpUntil([&] { return bar->getHover() == -1; }, 3000));
  EXPECT_TRUE(pumpUntil([&] { return !bar->getWindow()->hasCapture(); }, 3000));
  // Parks the pointer outside the test window, which starts at (60, 60).
  shell("xdotool mousemove 5 5");
}

}  // namespace
