// The shared marks drawn through the GUI toolkit: a flag's letter in the context's font,
// a status mark's icon from the program's pictures. Product build only (the native build
// has no drawing toolkit).
#ifndef ZELK_NATIVE
#include "gui/dc.h"
#include "gui/gdi.h"
#include "gui/resource.h"
#include "model/marks.h"
#include <gtest/gtest.h>

namespace {

const COLORREF WHITE = RGB(255, 255, 255);

// A white memory bitmap with a DC over it.
struct Canvas {
  HDC screen, mem;
  HBITMAP bmp;
  HGDIOBJ old;
  Ptr<DC> dc;
  int w, h;
  Canvas(int w, int h) : w(w), h(h) {
    screen = GetDC(nullptr);
    mem = CreateCompatibleDC(screen);
    bmp = CreateCompatibleBitmap(screen, w, h);
    old = SelectObject(mem, bmp);
    RECT all = {0, 0, w, h};
    FillRect(mem, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    dc = newBorrowedDC(nullptr, mem);
  }
  ~Canvas() {
    dc = nullptr;
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
  }
  // Pixels other than white inside [x0, x1) x [0, h).
  int inked(int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = 0; y < h; ++y) n += GetPixel(mem, x, y) != WHITE;
    return n;
  }
};

TEST(MarkDrawing, FlagLetterInTheContextsFont) {
  installMarkDrawing();
  Canvas c(64, 20);
  c.dc->selectFont(getDefaultGuiFont());
  c.dc->setBkMode(TRANSPARENT);
  c.dc->setTextColor(RGB(0, 0, 0));
  int32_t width = c.dc->getTextExtent("D").width;
  ASSERT_GT(width, 0);
  EXPECT_EQ(dynamicFlag()->draw(c.dc, Rect(0, 0, width - 1, 20)), 0);  // does not fit
  EXPECT_EQ(c.inked(0, 64), 0);
  EXPECT_EQ(dynamicFlag()->draw(c.dc, Rect(10, 0, 64, 20)), width);
  EXPECT_GT(c.inked(10, 10 + width), 0);
  EXPECT_EQ(c.inked(0, 10), 0);
  EXPECT_EQ(c.inked(10 + width + 1, 64), 0);
}

TEST(MarkDrawing, StatusMarkIcon) {
  installMarkDrawing();
  createResourceImages(GetModuleHandleW(nullptr));
  Canvas c(64, 20);
  EXPECT_EQ(downStatusMark()->draw(c.dc, Rect(20, 0, 31, 20)), 0);  // 11 pixels
  EXPECT_EQ(c.inked(0, 64), 0);
  EXPECT_EQ(downStatusMark()->draw(c.dc, Rect(20, 0, 32, 20)), 12);
  EXPECT_GT(c.inked(20, 36), 0);
  EXPECT_EQ(c.inked(0, 20), 0);
  releaseResourceImages();
}

}  // namespace
#endif
