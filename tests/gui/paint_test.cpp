// A custom-drawn widget painting through the DC into an off-screen buffer, checked on a
// screenshot of the X display (ImageMagick's import): colours of filled rectangles, the
// transparent corner of an icon, text where it was drawn and the cut of an ellipsis.
#include "gui/dc.h"
#include "gui/resource.h"
#include "gui/window.h"
#include "gui_test_util.h"
#include <gtest/gtest.h>

namespace paint_test {

namespace {

// The test builds a borderless top window with one child canvas, lets messages run until the
// canvas has painted, then judges the result from a picture of the whole screen. The canvas draws
// at fixed client coordinates and the test reads the same places back, shifted by LEFT and TOP.
// Besides the pixels, the canvas hands over what a picture cannot show: how often it painted,
// whether it drew into a separate DC, and the width returned for the shortened text.
const int LEFT = 100, TOP = 100, WIDTH = 320, HEIGHT = 200;
const char* LONG_TEXT = "A long caption that has to be cut";

struct Canvas : WidgetBase {
  int paints = 0;
  int32_t fittedWidth = 0;
  bool bufferUsed = false;
  void setWindow(IWindow* w) { window = w; }
  bool onMessage(uint32_t m, WPARAM, LPARAM, LRESULT* r) override {
    if (m == WM_ERASEBKGND) {
      *r = 1;  // everything is painted through the buffer
      return true;
    }
    if (m != WM_PAINT) return false;
    Ptr<DC> paint(newPaintDC(window));
    Rect client = window->getClientRect();
    // The buffer is declared after the paint DC it is built on, so its reference is dropped first,
    // while the paint DC is still held.
    Ptr<DC> dc(newBufferDC(paint, client));
    bufferUsed = dc->getHandle() != paint->getHandle();
    // White has to go down first: the later checks between the shapes, inside the outline and at
    // the icon's corner all expect it.
    dc->fillRect(client, createSolidBrush(RGB(255, 255, 255)));
    dc->fillRect(Rect(10, 10, 60, 40), createSolidBrush(RGB(255, 0, 0)));
    dc->fillRect(Rect(70, 10, 120, 40), createSolidBrush(RGB(0, 255, 0)));
    dc->fillRect(Rect(130, 10, 180, 40), createSolidBrush(RGB(0, 0, 255)));
    dc->selectPen(createPen(RGB(0, 0, 0)));
    dc->drawRect(Rect(190, 10, 240, 40));
    dc->drawIcon(10, 50, resourceImages->getIcon(2009), 16);
    dc->drawIcon(40, 50, resourceImages->getIcon(2068), 16);
    dc->selectFont(getDefaultGuiFont());
    dc->setBkMode(TRANSPARENT);
    dc->setTextColor(RGB(0, 0, 0));
    dc->textOut(10, 80, "Zelk paints here");
    // Keeps the returned width, at most 90, because the test derives its pixel ranges from it.
    fittedWidth = dc->drawTextFitted(10, 110, LONG_TEXT, 90);
    ++paints;
    *r = 0;
    return true;
  }
};

int darkPixels(const Screenshot& s, int x0, int y0, int x1, int y1) { return s.darkPixels(x0, y0, x1, y1, 128); }

}  // namespace

TEST(Paint, DoubleBufferedWidgetOnTheScreen) {
  createResourceImages(GetModuleHandleW(nullptr));
  // Window classes last as long as the process, so one registered earlier is accepted; any other
  // error ends the test.
  if (!registerWindowClass("zelk_test_paint_top", 0, true, COLOR_BTNFACE + 1, nullptr, 0, 0)) {
    ASSERT_EQ(GetLastError(), (DWORD)ERROR_CLASS_ALREADY_EXISTS);
  }
  struct Top : WidgetBase {
    void setWindow(IWindow* w) { window = w; }
    bool isTopLevel() override { return true; }
  };
  Top* top = new Top;
  Ptr<IBase> keepTop(top);
  // WS_POPUP gives no caption or border, so client (0, 0) lies exactly at screen (LEFT, TOP).
  top->setWindow(createWindow(nullptr, top, "zelk_test_paint_top", string("paint"), WS_POPUP, 0));
  ASSERT_TRUE(top->getWindow());
  Canvas* canvas = new Canvas;
  Ptr<IBase> keepCanvas(canvas);
  canvas->setWindow(createCanvasWindow(top, canvas, WS_CHILD | WS_VISIBLE, 0, false, true));
  ASSERT_TRUE(canvas->getWindow());
  Rect frame(LEFT, TOP, LEFT + WIDTH, TOP + HEIGHT);
  top->getWindow()->setRect(nullptr, &frame, SWP_NOACTIVATE);
  Rect inner(0, 0, WIDTH, HEIGHT);
  canvas->getWindow()->setRect(nullptr, &inner, 0);
  top->getWindow()->show(true);
  top->getWindow()->update();
  pumpMessages(700);
  EXPECT_GE(canvas->paints, 1);
  EXPECT_TRUE(canvas->bufferUsed);
  ASSERT_GT(canvas->fittedWidth, 0);
  ASSERT_LE(canvas->fittedWidth, 90);

  Screenshot shot;
  ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/paint_screenshot.ppm", std::string(ZELK_BINARY_DIR) + "/paint_screenshot.png"));
  ASSERT_GE(shot.width, LEFT + WIDTH);
  // Client to screen: at(35, 25) reads screen pixel (135, 125).
  auto at = [&](int x, int y) { return shot.at(LEFT + x, TOP + y); };
  EXPECT_EQ(at(35, 25), RGB(255, 0, 0));
  EXPECT_EQ(at(10, 10), RGB(255, 0, 0));
  // Right and bottom edges are exclusive: Rect(10, 10, 60, 40) ends at pixel (59, 39), and (60,
  // 40) is already background.
  EXPECT_EQ(at(59, 39), RGB(255, 0, 0));
  EXPECT_EQ(at(60, 40), RGB(255, 255, 255));
  EXPECT_EQ(at(95, 25), RGB(0, 255, 0));
  EXPECT_EQ(at(155, 25), RGB(0, 0, 255));
  EXPECT_EQ(at(190, 10), RGB(0, 0, 0));  // the outline
  EXPECT_EQ(at(239, 39), RGB(0, 0, 0));
  EXPECT_EQ(at(215, 25), RGB(255, 255, 255));
  // the icon: its corner lets the background through, its disc is red
  EXPECT_EQ(at(10, 50), RGB(255, 255, 255));
  EXPECT_EQ(at(25, 65), RGB(255, 255, 255));
  COLORREF disc = at(18, 53);
  EXPECT_GT(GetRValue(disc), 150);
  EXPECT_LT(GetGValue(disc), 100);
  // text where it was drawn, and nowhere right of it
  EXPECT_GT(darkPixels(shot, LEFT + 10, TOP + 80, LEFT + 110, TOP + 95), 30);
  EXPECT_EQ(darkPixels(shot, LEFT + 150, TOP + 78, LEFT + 300, TOP + 97), 0);
  // the ellipsized text ends where its width says
  EXPECT_GT(darkPixels(shot, LEFT + 10, TOP + 110, LEFT + 10 + canvas->fittedWidth, TOP + 125), 20);
  // Guards against a width reported too large: for 88, some dark pixel must lie in x 90 to 97 of
  // the canvas. The next check guards against one too small, with nothing dark from x 99 on.
  EXPECT_GT(darkPixels(shot, LEFT + 10 + canvas->fittedWidth - 8, TOP + 110, LEFT + 10 + canvas->fittedWidth, TOP + 125), 0);
  EXPECT_EQ(darkPixels(shot, LEFT + 10 + canvas->fittedWidth + 1, TOP + 105, LEFT + 300, TOP + 130), 0);

  top->getWindow()->destroy();
  releaseResourceImages();
}

}  // namespace paint_test
