// The shared marks drawn through the GUI toolkit: a flag's letter in the context's font,
// a status mark's icon from the program's pictures. Product build only (the native build
// has no drawing toolkit).
#ifndef ZELK_NATIVE
#include "gui/dc.h"
#include "gui/gdi.h"
#include "gui/mark_drawing.h"
#include "gui/resource.h"
#include "model/marks.h"
#include "tests/gui/canvas.h"
#include <gtest/gtest.h>

namespace {

const COLORREF WHITE = RGB(255, 255, 255);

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
