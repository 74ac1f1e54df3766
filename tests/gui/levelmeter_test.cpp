// The level meter's rows (counted on a screenshot of the display) and the framed button's
// sunken frame and presses, in a real window of Wine with xdotool.
#include "base/event_records.h"
#include "gui/framedbutton.h"
#include "gui/levelmeter.h"
#include "toolkit_fixture.h"
#include <string>

namespace {

using toolkit::Fixture;
using toolkit::pumpUntil;
using toolkit::shell;

class LevelMeterTest : public Fixture {
protected:
  IWindow* top = nullptr;
  void SetUp() override {
    Fixture::SetUp();
    top = openTop("meters", Rect(40, 40, 440, 300));
    // A fatal failure in SetUp keeps the test body from running, so the tests use top without
    // checking it.
    ASSERT_TRUE(top);
  }
  // The condition never holds, so messages are pumped for the whole time; a plain sleep would
  // leave paint messages unhandled and the screenshot stale.
  static void pause(int ms) {
    pumpUntil([] { return false; }, ms);
  }
};

TEST(LevelMeterRows, LitRowsOfAPercentage) {
  struct {
    uint32_t percent, rows, lit;
  } cases[] = {{0, 10, 0},  {1, 10, 1},   {9, 10, 1},   {10, 10, 1},       {95, 10, 9}, {99, 10, 9},
               {100, 10, 10}, {250, 10, 10}, {0xFFFFFFFFu, 10, 10}, {50, 0, 0}, {50, 3, 1}};
  for (auto& c : cases) EXPECT_EQ(LevelMeter::litRows(c.percent, c.rows), c.lit) << c.percent << " " << c.rows;
}

TEST_F(LevelMeterTest, TenRowsLightUpFromTheBottom) {
  // 3 x 30 pixels inside a 1-pixel frame: ten rows of three pixels.
  Ptr<LevelMeter> m(newLevelMeter(top));
  EXPECT_EQ(m->getPreferredSize(100, 100), Size(12, 14));
  Rect r(20, 20, 25, 52);
  m->getWindow()->setRect(nullptr, &r, 0);
  struct {
    uint32_t percent;
    int lit;
  } cases[] = {{0, 0}, {1, 1}, {95, 9}, {100, 10}, {180, 10}};
  for (auto& c : cases) {
    m->setPercent(c.percent);
    // The percentage is kept as given: 180 reads back as 180 although only ten rows light.
    EXPECT_EQ(m->getPercent(), c.percent);
    pause(150);
    Screenshot shot;
    ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/levelmeter.ppm", std::string(ZELK_BINARY_DIR) + "/levelmeter.png"));
    Point o = m->getWindow()->clientToScreen(Point(0, 0));
    int lit = 0, dark = 0, lines = 0;
    for (int row = 0; row < 10; ++row) {
      // Skips the top frame pixel: row 0 starts at 1 and row 9 at 28, so its last pixel is 30 and
      // the bottom frame is 31.
      int y = o.y + 1 + row * 3;
      // The first pixel row of each segment is the dividing line, the other two its colour.
      EXPECT_EQ(shot.at(o.x + 2, y), LevelMeter::LINES) << c.percent << " row " << row;
      lines++;
      COLORREF fill = shot.at(o.x + 2, y + 1);
      EXPECT_EQ(shot.at(o.x + 2, y + 2), fill);
      if (fill == LevelMeter::LIT) {
        ++lit;
        // Row 0 is the top one. For 95% nine rows are lit, so only rows 1 to 9 may be.
        EXPECT_GE(row, 10 - c.lit) << "lit rows are at the bottom";
      } else if (fill == LevelMeter::DARK) {
        ++dark;
      }
    }
    EXPECT_EQ(lit, c.lit) << c.percent;
    // A fill of neither colour raises neither count, so the two checks together also catch a wrong
    // colour.
    EXPECT_EQ(dark, 10 - c.lit) << c.percent;
    // The frame: darker than the face colour on the left, lighter on the right.
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(shot.at(o.x, o.y + 10), scaleColor(face, 92));
    EXPECT_EQ(shot.at(o.x + 4, o.y + 10), scaleColor(face, 110));
  }
}

struct Presses : EventListener {
  // The cast is unchecked, so this listener fits only senders of ObjectEvent<IBase>. The source is
  // a bare pointer, kept for comparison only.
  void onEvent(IEvent* e) override {
    ++count;
    source = static_cast<ObjectEvent<IBase>*>(e)->object.get();
  }
  int count = 0;
  IBase* source = nullptr;
};

TEST_F(LevelMeterTest, FramedButtonTellsItsListenerOfEveryPress) {
  Ptr<Presses> presses(new Presses);
  Ptr<FramedButton> b(newFramedButton(top, Size(24, 20), presses));
  Ptr<FramedButton> silent(newFramedButton(top, Size(10, 10), nullptr));
  EXPECT_EQ(b->getPreferredSize(0, 0), Size(24, 20));
  // The width follows a larger offer, the height stays at 20.
  EXPECT_EQ(b->getPreferredSize(50, 90), Size(50, 20));
  Rect r(30, 30, 54, 50), r2(80, 30, 90, 40);
  b->getWindow()->setRect(nullptr, &r, 0);
  silent->getWindow()->setRect(nullptr, &r2, 0);
  pause(200);
  Screenshot shot;
  ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/framedbutton.ppm", std::string(ZELK_BINARY_DIR) + "/framedbutton.png"));
  Point o = b->getWindow()->clientToScreen(Point(0, 0));
  EXPECT_EQ(shot.at(o.x, o.y + 5), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(shot.at(o.x + 5, o.y), GetSysColor(COLOR_BTNSHADOW));
  // The button is 24 by 20, so 23 and 19 are its last column and row.
  EXPECT_EQ(shot.at(o.x + 23, o.y + 5), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(shot.at(o.x + 5, o.y + 19), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(shot.at(o.x + 10, o.y + 10), GetSysColor(COLOR_BTNFACE));
  Point p = b->getWindow()->clientToScreen(Point(10, 10));
  shell("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
  pause(100);
  shell("xdotool click 1");
  ASSERT_TRUE(pumpUntil([&] { return presses->count == 1; }, 3000));
  // The cast goes through WidgetBase to compare the same IBase address that the event carries.
  EXPECT_EQ(presses->source, static_cast<IBase*>(static_cast<WidgetBase*>(b.get())));
  shell("xdotool mousedown 1");
  ASSERT_TRUE(pumpUntil([&] { return presses->count == 2; }, 3000)) << "the press counts, not the click";
  // Releases the button on the shared display, so that later input does not start with it held
  // down.
  shell("xdotool mouseup 1");
  // A button without a listener takes the press too.
  LRESULT result = 1;
  // Handed straight to the handler, without the pointer; true means the message was consumed.
  EXPECT_TRUE(silent->onMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2), &result));
  pause(100);
  EXPECT_EQ(presses->count, 2);
}

}  // namespace
