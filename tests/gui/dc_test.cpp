// The drawing context: text measuring and ellipsis, lines, selection and restoring of GDI
// objects, the double buffer. Drawn into memory bitmaps and read back with GetPixel.
#include "base/widestring.h"
#include "gui/dc.h"
#include "gui/resource.h"
#include "gui/window.h"
#include "gui_test_util.h"
#include "tests/gui/canvas.h"
#include <gtest/gtest.h>

namespace {

// Drawing tests run on the dc of a fresh Canvas that starts out white, and judge the result by the
// pixels that at() reads back, both just inside and just outside the expected area. Effects that
// belong to releasing a DC, such as copying a buffer or putting the old font back, are provoked by
// closing an inner block, so the checks after that brace must stay outside it. Expected text
// widths are measured with the same DC and font, since glyph sizes depend on the installed fonts.
const COLORREF WHITE = RGB(255, 255, 255), BLACK = RGB(0, 0, 0);

// Reports its own destruction through a counter outside the object, which is still readable once
// the font is gone. The counter must outlive every font that points to it.
struct CountingFont : Font {
  int* deaths;
  CountingFont(HFONT h, int* d) : Font(h), deaths(d) {}
  ~CountingFont() override { ++*deaths; }
};

// Looks at the first byte left out: a UTF-8 continuation byte (10xxxxxx) there means the cut fell
// inside a character. With "x" followed by F0 9F 98 80, the prefix "x" passes because F0 & C0 is
// C0, but "x F0 9F" fails because 98 & C0 is 80. A part equal to the full text has no next byte to
// test.
bool isValidUtf8Prefix(const std::string& full, const std::string& part) {
  if (part.size() > full.size() || full.compare(0, part.size(), part) != 0) return false;
  // a prefix that ends inside a 4-byte sequence is not whole
  return part.size() == full.size() || (((unsigned char)full[part.size()] & 0xC0) != 0x80);
}

}  // namespace

TEST(DC, EllipsizeFollowsTheTextRule) {
  Canvas c;
  Ptr<Font> font(createFont(13, false, false, DEFAULT_CHARSET));
  ASSERT_TRUE(c.dc->selectFont(font));
  int32_t dots = c.dc->getTextExtent("...").width;
  int32_t a = c.dc->getTextExtent("A").width, ab = c.dc->getTextExtent("Ab").width;
  int32_t all = c.dc->getTextExtent("Abcdef").width;
  ASSERT_GT(dots, 0);
  // The limits differ in kind: the whole text and the bare dots may equal the maximum, but a cut
  // text with its dots must stay below it. If "Ab" were 15 wide and the dots 9, a maximum of 24
  // would give "A..." and 25 would give "Ab...". These rows rely on "cdef" being wider than the
  // dots plus one pixel, otherwise the whole text would fit.
  struct Case {
    const char* text;
    int32_t max;
    const char* result;
    int32_t width;
  } cases[] = {
      {"Abcdef", 0, "", 0},
      {"Abcdef", -5, "", 0},
      {"Abcdef", dots - 1, "", 0},
      {"Abcdef", dots, "...", dots},  // holds "..." but no character
      {"Abcdef", all, "Abcdef", all},
      {"Abcdef", all + 10, "Abcdef", all},
      {"Abcdef", ab + dots, "A...", a + dots},  // equal to the maximum: rejected
      {"Abcdef", ab + dots + 1, "Ab...", ab + dots},
      {"", 10, "", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.text) + " max " + std::to_string(k.max));
    // No case expects -1, so a result of 0 proves that ellipsize wrote the width even for an empty
    // string.
    int32_t width = -1;
    string r = c.dc->ellipsize(k.text, k.max, &width);
    EXPECT_STREQ(r.c_str(), k.result);
    EXPECT_EQ(width, k.width);
  }
  c.dc->selectFont(getDefaultGuiFont());
}

TEST(DC, EllipsizeNeverCutsASurrogatePair) {
  Canvas c;
  Ptr<Font> font(createFont(13, false, false, DEFAULT_CHARSET));
  c.dc->selectFont(font);
  const std::string text = "x\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x90\x8D\x88y";  // x, two emoji, gothic letter, y
  int32_t full = c.dc->getTextExtent(text.c_str()).width;
  int cut = 0;
  // Trying each pixel width moves the cut through the whole text, and running two past the full
  // width also covers the uncut result.
  for (int32_t max = 1; max <= full + 2; ++max) {
    int32_t width = 0;
    string r = c.dc->ellipsize(text.c_str(), max, &width);
    std::string s(r.c_str(), r.length());
    ASSERT_TRUE(WideString(r).isValid()) << max;
    // The text has no dots of its own, so a trailing "..." can only be the ellipsis; it is removed
    // before the prefix check.
    if (s.size() >= 3 && s.compare(s.size() - 3, 3, "...") == 0) {
      s.resize(s.size() - 3);
      ++cut;
    }
    EXPECT_TRUE(isValidUtf8Prefix(text, s)) << "max " << max << ": " << s;
    EXPECT_LE(width, max);
  }
  // Without this the loop could pass without a single shortened result.
  EXPECT_GT(cut, 0);
}

TEST(DC, TextMeasures) {
  Canvas c;
  c.dc->selectFont(getDefaultGuiFont());
  vector<int32_t> pos;
  Size whole = c.dc->getCharPositions("ab\xC3\xA9\xF0\x9F\x98\x80", pos);  // a b e-acute emoji: 5 units
  ASSERT_EQ(pos.size(), 5u);
  // Positions are running widths, so the last one is the width of the whole text.
  EXPECT_EQ(pos[4], whole.width);
  EXPECT_LE(pos[0], pos[1]);
  EXPECT_EQ(whole, c.dc->getTextExtent("ab\xC3\xA9\xF0\x9F\x98\x80"));
  EXPECT_GT(c.dc->getCharWidth('W'), 0);
  int32_t w = c.dc->getTextExtent("WWW").width;
  // A limit exactly as wide as three letters still admits the third.
  EXPECT_EQ(c.dc->getFittingChars("WWWWWW", w), 3);
  // Two spare pixels let "three" fit but leave no room for a neighbour, so the best wrapping is
  // "one two", "three", "four": at least three lines.
  Size wrapped = c.dc->getWrappedTextSize("one two three four", c.dc->getTextExtent("three").width + 2);
  EXPECT_GE(wrapped.height, 3 * c.dc->getTextExtent("W").height);
  TEXTMETRICW tm;
  EXPECT_TRUE(c.dc->getTextMetrics(&tm));
  EXPECT_GT(tm.tmHeight, 0);
}

TEST(DC, DrawRectTouchesExactlyItsColumnsAndRows) {
  Canvas c;
  ASSERT_TRUE(c.dc->selectPen(createPen(BLACK)));
  ASSERT_TRUE(c.dc->drawRect(Rect(0, 0, 10, 5)));
  // The scan goes past column 9 and row 4 to catch overdrawing, and it also requires the inside to
  // stay white.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) {
      bool edge = x <= 9 && y <= 4 && (x == 0 || x == 9 || y == 0 || y == 4);
      EXPECT_EQ(c.at(x, y), edge ? BLACK : WHITE) << x << "," << y;
    }
  c.dc->selectPen(createPen(RGB(255, 0, 0)));
  EXPECT_TRUE(c.dc->drawTopLeftEdge(Rect(20, 0, 30, 10)));
  EXPECT_EQ(c.at(20, 9), RGB(255, 0, 0));
  EXPECT_EQ(c.at(28, 0), RGB(255, 0, 0));  // LineTo leaves out its end point
  EXPECT_EQ(c.at(29, 0), WHITE);
  EXPECT_EQ(c.at(29, 9), WHITE);
  EXPECT_TRUE(c.dc->drawBottomRightEdge(Rect(20, 0, 30, 10)));
  EXPECT_EQ(c.at(29, 9), RGB(255, 0, 0));
  EXPECT_TRUE(c.dc->drawLine(Point(40, 2), Point(45, 2)));
  EXPECT_EQ(c.at(44, 2), RGB(255, 0, 0));
  EXPECT_EQ(c.at(45, 2), WHITE);
}

TEST(DC, FillFrameAndRegions) {
  Canvas c;
  EXPECT_TRUE(c.dc->fillRect(Rect(2, 2, 6, 6), createSolidBrush(RGB(0, 0, 255))));  // freed after the call
  EXPECT_EQ(c.at(5, 5), RGB(0, 0, 255));
  EXPECT_EQ(c.at(6, 6), WHITE);
  EXPECT_TRUE(c.dc->frameRect(Rect(10, 2, 16, 8), createSolidBrush(RGB(0, 128, 0))));
  EXPECT_EQ(c.at(10, 2), RGB(0, 128, 0));
  EXPECT_EQ(c.at(12, 4), WHITE);
  Ptr<Region> r(createRectRegion(Rect(20, 2, 24, 6)));
  EXPECT_TRUE(c.dc->fillRegion(r, createSolidBrush(RGB(255, 0, 0))));
  EXPECT_EQ(c.at(21, 3), RGB(255, 0, 0));
  // paintRegion takes no brush and uses the selected one, unlike fillRegion, so the selection has
  // to come first.
  EXPECT_TRUE(c.dc->selectBrush(createSolidBrush(RGB(0, 255, 0))));
  Ptr<Region> r2(createRectRegion(Rect(30, 2, 34, 6)));
  EXPECT_TRUE(c.dc->paintRegion(r2));
  EXPECT_EQ(c.at(31, 3), RGB(0, 255, 0));
  EXPECT_TRUE(c.dc->isPointVisible(1, 1));
  EXPECT_FALSE(c.dc->isPointVisible(100, 1));
  EXPECT_EQ(c.dc->getClipBox(), Rect(0, 0, 64, 32));
  c.dc->selectBrush(getStockBrush(WHITE_BRUSH));
}

TEST(DC, SelectionRemembersTheFirstReplacedObjectAndRestoresIt) {
  // A window class stays registered for the process, so a repeated run accepts the "already
  // exists" error. CS_OWNDC gives the window one lasting DC that keeps its selected objects
  // between GetDC calls; only so can a later GetDC show what the wrapper left behind.
  ASSERT_TRUE(registerWindowClass("zelk_test_owndc", CS_OWNDC, true, 0, nullptr, 0, 0) ||
              GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
  struct Owner : WidgetBase {} *owner = new Owner;
  Ptr<IBase> keep(owner);
  Ptr<IWindow> w(createWindow(nullptr, owner, "zelk_test_owndc", string("own dc"), WS_POPUP, 0));
  ASSERT_TRUE(w);
  HDC own = GetDC(w->getHandle());
  HGDIOBJ original = GetCurrentObject(own, OBJ_FONT);
  ReleaseDC(w->getHandle(), own);
  int deaths = 0;
  {
    Ptr<DC> dc(newWindowDC(w));
    ASSERT_TRUE(dc);
    EXPECT_TRUE(dc->selectFont(new CountingFont(CreateFontW(-10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, nullptr), &deaths)));
    CountingFont* second = new CountingFont(CreateFontW(-20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, nullptr), &deaths);
    EXPECT_TRUE(dc->selectFont(second));
    EXPECT_EQ(deaths, 1);  // the first is no longer held
    EXPECT_EQ(dc->getFont(), second);
    EXPECT_EQ(GetCurrentObject(dc->getHandle(), OBJ_FONT), second->getHandle());
  }
  EXPECT_EQ(deaths, 2);
  own = GetDC(w->getHandle());
  // The font to come back is the one from before the first selection, not the first CountingFont,
  // which was already destroyed when the second replaced it.
  EXPECT_EQ(GetCurrentObject(own, OBJ_FONT), original);
  ReleaseDC(w->getHandle(), own);
  w->destroy();
}

TEST(DC, FailedSelectionsLogAndKeepTheSelection) {
  Canvas c;
  Ptr<Font> good(createFont(12, false, true, DEFAULT_CHARSET));
  ASSERT_TRUE(c.dc->selectFont(good));
  HFONT dead = CreateFontW(-9, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
  DeleteObject(dead);
  // Capturing starts after the good selection, so the log holds just the two failures.
  LogCapture log;
  EXPECT_FALSE(c.dc->selectFont(new Font(dead, false)));
  EXPECT_FALSE(c.dc->selectBitmap(newBitmap(nullptr)));
  std::vector<std::string> lines = log.lines();
  char expect[64];
  // The handle value differs from run to run, so the expected line is built from it.
  snprintf(expect, sizeof expect, "WARNING: DC::selectFont failed f=0x%llx", (unsigned long long)(uintptr_t)dead);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], expect);
  EXPECT_EQ(lines[1], "WARNING: DC::selectBitmap failed f=0x0");
  EXPECT_EQ(c.dc->getFont(), good.get());
  c.dc->selectFont(getDefaultGuiFont());
}

TEST(DC, BufferIsCopiedToTheTargetOnRelease) {
  Canvas c(64, 32);
  {
    Ptr<DC> buffer(newBufferDC(c.dc, Rect(10, 10, 30, 20)));
    ASSERT_TRUE(buffer);
    EXPECT_NE(buffer->getHandle(), c.dc->getHandle());
    // drawn in the target's coordinates
    buffer->fillRect(Rect(10, 10, 30, 20), createSolidBrush(RGB(0, 0, 255)));
    buffer->fillRect(Rect(12, 12, 14, 14), createSolidBrush(RGB(255, 0, 0)));
    EXPECT_EQ(c.at(12, 12), WHITE);  // nothing on the target yet
  }
  // The rectangle's right and bottom are exclusive: (29,19) is the last copied pixel and (30,20)
  // stays white.
  EXPECT_EQ(c.at(10, 10), RGB(0, 0, 255));
  EXPECT_EQ(c.at(29, 19), RGB(0, 0, 255));
  EXPECT_EQ(c.at(13, 13), RGB(255, 0, 0));
  EXPECT_EQ(c.at(30, 20), WHITE);
  EXPECT_EQ(c.at(9, 9), WHITE);
  {
    // outside the target's clip box: an empty area, nothing copied
    Ptr<DC> buffer(newBufferDC(c.dc, Rect(100, 100, 120, 120)));
    ASSERT_TRUE(buffer);
    // The fill covers the entire canvas, so any stray copy would turn the pixels checked below
    // black.
    buffer->fillRect(Rect(0, 0, 64, 32), createSolidBrush(BLACK));
  }
  EXPECT_EQ(c.at(0, 0), WHITE);
  EXPECT_EQ(c.at(13, 13), RGB(255, 0, 0));
  {
    // This DC also reaches its target only through its release at the end of the block.
    Ptr<DC> bdc(newCompatibleBitmapDC(c.dc, Rect(0, 0, 8, 8)));
    ASSERT_TRUE(bdc);
    bdc->fillRect(Rect(0, 0, 8, 8), createSolidBrush(RGB(0, 255, 0)));
  }
  EXPECT_EQ(c.at(7, 7), RGB(0, 255, 0));
  EXPECT_EQ(c.at(8, 8), WHITE);
}

TEST(DC, IconsAndText) {
  Canvas c(64, 32);
  // The icon lookup below goes through the shared resourceImages, so it must be created first and
  // released only after the last use of the icon.
  createResourceImages(GetModuleHandleW(nullptr));
  Icon* icon = resourceImages->getIcon(2009);
  ASSERT_TRUE(icon);
  EXPECT_FALSE(c.dc->drawIcon(0, 0, nullptr, 16));
  EXPECT_TRUE(c.dc->drawSmallIcon(0, 0, icon));
  EXPECT_EQ(c.at(0, 0), WHITE);         // the corner of the round picture is transparent
  EXPECT_NE(c.at(8, 3), WHITE);         // the red disc is drawn
  EXPECT_TRUE(c.dc->drawDisabledIcon(20, 0, icon, 16));
  c.dc->selectFont(getDefaultGuiFont());
  c.dc->setBkMode(TRANSPARENT);
  EXPECT_TRUE(c.dc->setTextColor(BLACK));
  int32_t w = c.dc->drawTextFitted(Point(0, 18), "Hello, world", 30);
  EXPECT_GT(w, 0);
  EXPECT_LE(w, 30);
  EXPECT_EQ(c.dc->drawTextFitted(0, 18, "Hello", 0), 0);
  EXPECT_TRUE(c.dc->drawText(Rect(40, 16, 64, 32), "Hi", DT_LEFT));
  releaseResourceImages();
}

TEST(DC, DragImageOwnsItsBitmap) {
  Ptr<DragImage> image(new DragImage);
  HBITMAP bitmap;
  {
    // Drawing uses the source's coordinates: (100,50) becomes pixel (0,0) of a 40 by 20 bitmap.
    Ptr<DC> dc(image->beginImage(Rect(100, 50, 140, 70), Point(3, 4), RGB(1, 2, 3)));
    ASSERT_TRUE(dc);
    EXPECT_TRUE(dc->fillRect(Rect(100, 50, 140, 70), createSolidBrush(RGB(0, 0, 255))));
    bitmap = image->image.hbmpDragImage;
  }
  EXPECT_EQ(image->image.sizeDragImage.cx, 40);
  EXPECT_EQ(image->image.sizeDragImage.cy, 20);
  EXPECT_EQ(image->image.ptOffset.x, 3);
  EXPECT_EQ(image->image.crColorKey, RGB(1, 2, 3));
  BITMAP bm;
  ASSERT_EQ(GetObjectW(bitmap, sizeof bm, &bm), (int)sizeof bm);  // still alive
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bitmap);
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 0, 255));
  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back first.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bitmap);
}

TEST(DC, FactoriesOverTheScreen) {
  Ptr<DC> screen(createScreenDC());
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->getWindowHandle(), nullptr);
  Ptr<DC> mem(createCompatibleDC(screen));
  ASSERT_TRUE(mem);
  EXPECT_FALSE(dibSectionDepthDiffers());
  // Asking a second time must give the same answer.
  EXPECT_FALSE(dibSectionDepthDiffers());
}
