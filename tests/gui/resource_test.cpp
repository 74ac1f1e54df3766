// The resource loaders and the picture cache, checked against the program's own pictures
// and against test pictures of odd formats (ids 9001 to 9006).
#include "gui/dc.h"
#include "gui/resource.h"
#include "gui_test_util.h"
#include <gtest/gtest.h>
#include <shlobj.h>
#include <cairo.h>
#include <cmath>

namespace {

// Loads bitmaps, icons, cursors and raw data out of the running program, whose module self()
// gives, and checks the objects as well as the log lines of failed loads. Icons are judged in two
// ways: IconPicture paints one over a known background and keeps the pixels, while maskBits reads
// the stored transparency bits. themed works out what a palette colour becomes under the current
// system colours, so expectations are not tied to one colour scheme. The cache tests compare
// pointers to see that an object is made once. The last tests cover the GDI holders and the colour
// and geometry helpers.
HINSTANCE self() { return GetModuleHandleW(nullptr); }

// When s is shorter than p, compare takes just the characters s has and finds them unequal, so an
// empty or cut-off line gives false without a length check.
bool startsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// Draws the icon at (0, 0) of a 32 x 32 memory bitmap filled with the background colour
// and answers the pixels.
struct IconPicture {
  COLORREF px[32][32];
  IconPicture(Icon* icon, COLORREF background, int size) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    // The bitmap is made for the screen, not for mem: a fresh memory DC holds a one-pixel
    // monochrome bitmap, and a bitmap compatible with that would lose the colours.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 32, 32);
    HGDIOBJ old = SelectObject(mem, bmp);
    HBRUSH brush = CreateSolidBrush(background);
    RECT all = {0, 0, 32, 32};
    FillRect(mem, &all, brush);
    DeleteObject(brush);
    Ptr<DC> dc(newBorrowedDC(nullptr, mem));
    dc->drawIcon(0, 0, icon, size);
    // The pixels are copied while the bitmap is still selected, because GetPixel reads through the
    // DC. The array is indexed by row first, so px[7][0] is the left end of the last row.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) px[y][x] = GetPixel(mem, x, y);
    // The bitmap has to leave the DC before it is deleted, since GDI does not delete a bitmap that
    // is selected.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
  }
};

// Scales each channel by the matching channel of COLOR_3DLIGHT over 192, rounding down and
// stopping at 255. With a light channel of 227, 192 becomes 227, 10 becomes 11, and 255 would
// become 301 and is held at 255; without the cap RGB would keep just the low byte, 45.
COLORREF themed(COLORREF c) {
  COLORREF light = GetSysColor(COLOR_3DLIGHT);
  auto mul = [](unsigned c, unsigned l) { return std::min(255u, c * l / 192); };
  return RGB(mul(GetRValue(c), GetRValue(light)), mul(GetGValue(c), GetGValue(light)),
             mul(GetBValue(c), GetBValue(light)));
}

// The mask rows of an icon, as CreateBitmap stored them.
std::vector<unsigned char> maskBits(Icon* icon, int& width, int& height, int& stride) {
  // GetIconInfo hands out copies of the icon's bitmaps that belong to the caller, so both are
  // deleted below. The colour bitmap is null for a monochrome icon, hence the test before its
  // deletion.
  ICONINFO info;
  GetIconInfo(icon->getHandle(), &info);
  BITMAP bm;
  GetObjectW(info.hbmMask, sizeof bm, &bm);
  width = bm.bmWidth;
  height = bm.bmHeight;
  stride = bm.bmWidthBytes;
  // The stride counts the padding at the end of a row, so row y starts at y * stride and not at y
  // * width / 8.
  std::vector<unsigned char> bits((size_t)stride * height);
  GetBitmapBits(info.hbmMask, (LONG)bits.size(), bits.data());
  DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  return bits;
}

}  // namespace

// Sizes the program relies on under winelib: stored records, wire structures and the
// layouts the loaders read.
TEST(StructSizes, Win32RecordsHaveTheirWindowsSizes) {
  EXPECT_EQ(sizeof(WINDOWPLACEMENT), 44u);
  EXPECT_EQ(sizeof(LOGFONTA), 60u);
  EXPECT_EQ(sizeof(DROPFILES), 20u);
  EXPECT_EQ(sizeof(BITMAPINFOHEADER), 40u);
  EXPECT_EQ(sizeof(RGBQUAD), 4u);
  EXPECT_EQ(sizeof(RECT), 16u);
  EXPECT_EQ(sizeof(POINT), 8u);
  // Just the sizes are compared here; a change in the order of the fields would pass unnoticed.
  EXPECT_EQ(sizeof(Rect), sizeof(RECT));
  EXPECT_EQ(sizeof(Point), sizeof(POINT));
  EXPECT_EQ(sizeof(Size), sizeof(SIZE));
  EXPECT_EQ(sizeof(WCHAR), 2u);
  EXPECT_EQ(sizeof(LONG), 4u);
  // The host's long has 8 bytes while LONG keeps 4, so a record declared with plain long would not
  // have its Windows layout.
  EXPECT_EQ(sizeof(long), 8u);
  EXPECT_EQ(sizeof(WPARAM), 8u);
  EXPECT_EQ(sizeof(LPARAM), 8u);
  // Two 8-byte members and a 4-byte code make 20 bytes, which alignment pads to 24.
  EXPECT_EQ(sizeof(NMHDR), 24u);
  EXPECT_EQ(sizeof(SHDRAGIMAGE), 32u);
}

// Every picture of the table is in the program and loads without a log line.
TEST(Resources, EveryIdOfTheTableLoads) {
  std::vector<ResourceRow> rows = readResourceTable();
  // Stops an empty or cut-off table from passing, as the loop below would then have little or
  // nothing to check.
  ASSERT_GT(rows.size(), 100u);
  LogCapture log;
  int bitmaps = 0, icons = 0, cursors = 0;
  for (const ResourceRow& r : rows) {
    SCOPED_TRACE(r.id);
    // A bitmap row is loaded both as a plain bitmap and as an icon, so its format must suit both
    // loaders.
    if (r.kind == "bitmap") {
      Ptr<Bitmap> b(loadBitmapResource(self(), r.id));
      Ptr<Icon> i(loadIconFromBitmap(self(), r.id));
      EXPECT_TRUE(b && i) << r.meaning;
      if (b) {
        int w = 0, h = 0;
        // A size that does not parse leaves w and h at 0, and the comparison then fails for a real
        // picture instead of being skipped.
        sscanf(r.size.c_str(), "%dx%d", &w, &h);
        EXPECT_EQ(b->getSize(), Size(w, h));
      }
      ++bitmaps;
    } else if (r.kind == "icon") {
      Ptr<Icon> i(loadIcon(self(), r.id));
      EXPECT_TRUE(i) << r.meaning;
      ++icons;
    } else if (r.kind == "cursor") {
      Ptr<Icon> c(loadCursorResource(self(), r.id));
      EXPECT_TRUE(c && c->isCursor()) << r.meaning;
      ++cursors;
    } else {
      ADD_FAILURE() << "unknown kind " << r.kind;
    }
  }
  // Even a load that succeeds fails the test if it logged something.
  EXPECT_EQ(log.stop(), "");
  EXPECT_GT(bitmaps, 100);
  EXPECT_GE(icons, 6);
  EXPECT_GE(cursors, 11);
}

// The ids that the drawing, window and resource code names itself are all in the table.
TEST(Resources, TheToolkitsOwnIdsAreInTheTable) {
  std::vector<ResourceRow> rows = readResourceTable();
  // The kind must match along with the id: an icon row with the same number does not count as the
  // bitmap.
  auto has = [&](unsigned id, const char* kind) {
    for (const ResourceRow& r : rows)
      if (r.id == id && r.kind == kind) return true;
    return false;
  };
  for (unsigned id : {2009u, 2010u, 2011u, 2012u, 2013u, 2053u, 2054u, 2055u, 2056u, 2057u, 2058u, 2059u, 2060u,
                      2071u, 2072u, 2105u, 2106u})
    EXPECT_TRUE(has(id, "bitmap")) << id;
  // The row lists carry no length; an imageId of 0 ends each of them.
  for (const ChoiceImageRow* t : {deviceStatusRows, serviceStatusRows, mapShapeRows})
    for (; t->imageId; ++t) EXPECT_TRUE(has(t->imageId, "bitmap")) << t->imageId;
}

TEST(Resources, MissingBitmapLogsItsLineAndGivesNull) {
  LogCapture log;
  EXPECT_EQ(loadBitmapResource(self(), 4242), nullptr);
  EXPECT_EQ(loadIconFromBitmap(self(), 4243), nullptr);
  std::vector<std::string> lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  // The expected text stops inside the error number, so it accepts 1812, 1813 and 1814, the Win32
  // codes for missing resource data, type and name.
  EXPECT_TRUE(startsWith(lines[0], "ERROR: Bitmap not found id=4242, error=181")) << lines[0];
  EXPECT_TRUE(startsWith(lines[1], "ERROR: Bitmap not found id=4243, error=181")) << lines[1];
}

TEST(Resources, OtherLoadersLogTheirLines) {
  LogCapture log;
  EXPECT_EQ(loadBitmap(self(), 4242), nullptr);
  // The id is given in hexadecimal because the icon and cursor lines print it that way without a
  // prefix: 0x4242 appears as 4242, whereas the bitmap lines print decimal ids.
  EXPECT_EQ(loadIcon(self(), 0x4242), nullptr);
  EXPECT_EQ(loadCursorResource(self(), 0x4243), nullptr);
  EXPECT_EQ(createPatternBrush(self(), 4244), nullptr);
  std::vector<std::string> lines = log.lines();
  char instance[32];
  // The module's address is known only at run time, so the expected lines are put together with it
  // here.
  snprintf(instance, sizeof instance, "%p", (void*)self());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Bitmap not found id=4242");
  EXPECT_EQ(lines[1], std::string("Icon not found instance=") + instance + ", id=4242");
  EXPECT_EQ(lines[2], std::string("Cursor not found instance=") + instance + ", id=4243");
  EXPECT_EQ(lines[3], "Bitmap not found id=4244");
}

TEST(Resources, WrongFormatsAreRefusedWithTwoLines) {
  LogCapture log;
  EXPECT_EQ(loadBitmapResource(self(), 9003), nullptr);  // 24 bits
  EXPECT_EQ(loadIconFromBitmap(self(), 9006), nullptr);  // run-length compressed
  std::vector<std::string> lines = log.lines();
  ASSERT_EQ(lines.size(), 4u);
  // Each refused picture leaves its id first and then the header fields that were read, which is
  // why two loads give four lines in this order.
  EXPECT_EQ(lines[0], "ERROR: bad bmp format id=9003");
  EXPECT_EQ(lines[1], "biPlanes=1, biBitCount=24, biCompression=0");
  EXPECT_EQ(lines[2], "ERROR: bad bmp format id=9006");
  EXPECT_EQ(lines[3], "biPlanes=1, biBitCount=8, biCompression=1");
}

TEST(Resources, FourBitIconWithSixteenColoursIsTransparentAtThePinkKey) {
  Ptr<Icon> icon(loadIconFromBitmap(self(), 9001));  // 9 x 9, left 4 columns pink, rest red
  ASSERT_TRUE(icon);
  // Blue occurs nowhere in the picture, so a blue pixel can only be background showing through.
  // Columns 3 and 4 are the two sides of the border between key and red.
  IconPicture pic(icon, RGB(0, 0, 255), 0);
  EXPECT_EQ(pic.px[0][0], RGB(0, 0, 255));
  EXPECT_EQ(pic.px[8][3], RGB(0, 0, 255));
  EXPECT_EQ(pic.px[0][4], themed(RGB(255, 0, 0)));
  EXPECT_EQ(pic.px[8][8], themed(RGB(255, 0, 0)));
  int w, h, stride;
  std::vector<unsigned char> mask = maskBits(icon, w, h, stride);
  EXPECT_EQ(w, 9);
  EXPECT_EQ(stride, 2);  // (9 + 7) / 8 rounded up to an even count
  // A set mask bit means transparent and the leftmost pixel is the highest bit: 0xF0 is 11110000,
  // the four pink columns. The ninth column is the top bit of the second byte and is clear, thus
  // opaque.
  EXPECT_EQ(mask[0], 0xF0);
  EXPECT_EQ(mask[1], 0x00);
}

TEST(Resources, ColourCountFollowsClrUsedAndIndexZeroIsTheKeyWithoutPink) {
  Ptr<Icon> icon(loadIconFromBitmap(self(), 9002));  // 17 x 3, 5 colours, column 0 index 0
  ASSERT_TRUE(icon);
  int w, h, stride;
  std::vector<unsigned char> mask = maskBits(icon, w, h, stride);
  EXPECT_EQ(w, 17);
  // 17 pixels need 3 bytes, and the even row length makes that 4. The fourth byte is padding and
  // is not checked below.
  EXPECT_EQ(stride, 4);
  for (int y = 0; y < 3; ++y) {
    // Only the top bit is set, so column 0 alone is masked. The pixels follow the palette
    // directly, so a loader reckoning with more than the five stored colours would read them from
    // the wrong place and miss this pattern.
    EXPECT_EQ(mask[y * stride], 0x80) << y;
    EXPECT_EQ(mask[y * stride + 1], 0) << y;
    EXPECT_EQ(mask[y * stride + 2], 0) << y;
  }
  // Index 0 is masked but keeps its colour, which the icon then inverts over the background.
  IconPicture pic(icon, RGB(0, 255, 0), 0);
  // An icon is drawn by ANDing the background with the mask and XORing the colour on top. With a
  // light colour of 227 in each channel, (10, 20, 30) becomes (11, 23, 35), and over (0, 255, 0)
  // the pixel comes out as (11, 232, 35).
  EXPECT_EQ(pic.px[1][0], RGB(0, 255, 0) ^ themed(RGB(10, 20, 30)));
  EXPECT_EQ(pic.px[1][1], themed(RGB(255, 0, 0)));
}

TEST(Resources, IconWithoutPinkKeepsIndexZeroColourButMasksIt) {
  Ptr<Icon> icon(loadIconFromBitmap(self(), 9004));  // top half index 0 (blue), bottom red
  ASSERT_TRUE(icon);
  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(icon->getHandle(), &info));
  BITMAPINFO bi;
  memset(&bi, 0, sizeof bi);
  bi.bmiHeader.biSize = 40;
  bi.bmiHeader.biWidth = 8;
  // The negative height asks for the rows from the top down, so px[0] is the top left pixel; a
  // positive one would put the bottom row, which is red, first.
  bi.bmiHeader.biHeight = -8;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  uint32_t px[64];
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, info.hbmColor, 0, 8, px, &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  COLORREF blue = themed(RGB(0, 0, 255));
  // The 32-bit pixel holds red in its third byte and blue in its lowest, the reverse of a
  // COLORREF, so the channels are swapped for the comparison. The unused top byte is masked away.
  EXPECT_EQ(px[0] & 0xFFFFFF, (uint32_t)((GetRValue(blue) << 16) | (GetGValue(blue) << 8) | GetBValue(blue)));
  IconPicture pic(icon, RGB(10, 20, 30), 0);
  EXPECT_EQ(pic.px[0][0], RGB(10, 20, 30) ^ blue);
  EXPECT_EQ(pic.px[7][0], themed(RGB(255, 0, 0)));
}

TEST(Resources, ClassicColoursBecomeSystemColours) {
  Ptr<Icon> icon(loadIconFromBitmap(self(), 9005));
  ASSERT_TRUE(icon);
  IconPicture pic(icon, RGB(1, 2, 3), 0);
  EXPECT_EQ(pic.px[0][0], RGB(1, 2, 3));  // pink: transparent
  EXPECT_EQ(pic.px[1][5], RGB(1, 2, 3));
  // The rows from here to COLOR_WINDOW are replaced by the system colour itself, without the
  // scaling of themed.
  EXPECT_EQ(pic.px[2][0], GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(pic.px[3][0], GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(pic.px[4][0], GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(pic.px[5][0], GetSysColor(COLOR_WINDOW));
  // This grey comes out as exactly COLOR_3DLIGHT, because 192 * light / 192 is light again.
  EXPECT_EQ(pic.px[6][0], themed(RGB(192, 192, 192)));
  EXPECT_EQ(pic.px[7][0], themed(RGB(255, 0, 0)));
}

TEST(Resources, PlainBitmapsShowPinkAsTheMenuColour) {
  Ptr<Bitmap> b(loadBitmapResource(self(), 9005));
  ASSERT_TRUE(b);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, b->getHandle());
  // A plain bitmap has no mask, so the key colour is replaced instead of left out. GetPixel takes
  // x before y: (0, 2) here is px[2][0] of the icon test above.
  EXPECT_EQ(GetPixel(mem, 0, 0), GetSysColor(COLOR_MENU));
  EXPECT_EQ(GetPixel(mem, 0, 2), RGB(0, 0, 0));  // plain bitmaps keep the other colours
  EXPECT_EQ(GetPixel(mem, 0, 7), RGB(255, 0, 0));
  // The bitmap is taken out of the DC first, since b deletes its handle only when the test ends.
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

TEST(ResourceCache, LoadsOnceAndRemembersMissingIds) {
  Ptr<ResourceCache> cache(new ResourceCache(self()));
  Icon* a = cache->getIcon(2009);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cache->getIcon(2009), a);
  Bitmap* b = cache->getBitmap(2009);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(cache->getBitmap(2009), b);
  // The capture starts after the loads that succeed, so it holds the lines of the missing id
  // alone. A failed load must be remembered too, or each repeated call would log again.
  LogCapture log;
  EXPECT_EQ(cache->getIcon(4242), nullptr);
  EXPECT_EQ(cache->getIcon(4242), nullptr);
  EXPECT_EQ(cache->getBitmap(4242), nullptr);
  EXPECT_EQ(cache->getBitmap(4242), nullptr);
  EXPECT_EQ(log.lines().size(), 2u);  // once for the icon, once for the bitmap
}

TEST(ResourceCache, IconForKeyUsesTheProcessCache) {
  // Sets up the process-wide resourceImages, which has to exist before it is used below.
  createResourceImages(self());
  // The row with key 0 and image 0 ends the list; key 7 reaches it without a match and gives null.
  const KeyIconRow rows[] = {{1, 2133}, {2, 2131}, {5, 2047}, {0, 0}};
  EXPECT_EQ(iconForKey(rows, 2), resourceImages->getIcon(2131));
  EXPECT_NE(iconForKey(rows, 5), nullptr);
  EXPECT_EQ(iconForKey(rows, 7), nullptr);
  releaseResourceImages();
}

TEST(ResourceCache, ToolBitmapsAreMadeOnce) {
  Bitmap* a = cachedBitmap2071();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cachedBitmap2071(), a);
  EXPECT_NE(cachedBitmap2072(), nullptr);
  releaseCachedBitmaps();
}

TEST(ResourceData, MissingResourceIsEmpty) {
  // A missing resource still yields an object, so callers tell it by the size of 0 and the null
  // data.
  Ptr<ResourceData> d(newResourceData(self(), 1234));
  EXPECT_EQ(d->getSize(), 0u);
  EXPECT_EQ(d->getData(), nullptr);
}

TEST(Holders, FactoriesAndStockObjects) {
  Ptr<Brush> pattern(createPatternBrush(self(), 305));
  EXPECT_TRUE(pattern);
  Ptr<Font> f(createFont(12, true, false, DEFAULT_CHARSET));
  ASSERT_TRUE(f);
  LOGFONTW lf;
  GetObjectW(f->getHandle(), sizeof lf, &lf);
  // A negative height asks GDI for the height of the characters rather than of the whole line
  // cell.
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
  EXPECT_NE(getDefaultGuiFont(), nullptr);
  EXPECT_EQ(getDefaultGuiFont(), getDefaultGuiFont());
  EXPECT_EQ(getFixedFont()->getHandle(), GetStockObject(ANSI_FIXED_FONT));
  Ptr<Pen> pen(createPen(RGB(1, 2, 3)));
  LOGPEN lp;
  GetObjectW(pen->getHandle(), sizeof lp, &lp);
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  EXPECT_EQ(lp.lopnStyle, (UINT)PS_SOLID);
  Ptr<Region> r(createRectRegion(Rect(0, 0, 10, 10)));
  EXPECT_TRUE(r->containsPoint(Point(5, 5)));
  // A rectangle's right and bottom edges lie outside the region: 0 to 10 covers the pixels 0 to 9.
  // That is why the rectangle starting at (9, 9) still meets it, in a single pixel.
  EXPECT_FALSE(r->containsPoint(Point(10, 5)));
  EXPECT_TRUE(r->intersectsRect(Rect(9, 9, 20, 20)));
  Ptr<Region> other(createRectRegion(Rect(5, 5, 15, 15)));
  Ptr<Region> ellipse(createEllipseRegion(Rect(0, 0, 20, 10)));
  EXPECT_TRUE(ellipse->containsPoint(Point(10, 5)));
  EXPECT_FALSE(ellipse->containsPoint(Point(0, 0)));
  // Two squares overlapping at a corner do not form a rectangle, hence COMPLEXREGION. r itself now
  // holds the union, and its box spans both squares.
  EXPECT_EQ(r->combine(other, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(r->getBox(), Rect(0, 0, 15, 15));
  r->offset(Point(1, 2));
  EXPECT_EQ(r->getBox(), Rect(1, 2, 16, 17));
  Ptr<Icon> arrow(loadCursor((LPCWSTR)IDC_ARROW));
  EXPECT_TRUE(arrow && arrow->isCursor());
}

TEST(Colours, HelpersOfTheDrawingCode) {
  EXPECT_EQ(lightenColor(RGB(0, 0, 0)), RGB(128, 128, 128));
  EXPECT_EQ(lightenColor(RGB(255, 255, 255)), RGB(255, 255, 255));
  // The factor is a percentage and each channel stops at 255: 200 would become 300. The next check
  // shows the rounding, as 50.5 gives 51.
  EXPECT_EQ(scaleColor(RGB(100, 200, 10), 150), RGB(150, 255, 15));
  EXPECT_EQ(scaleColor(RGB(101, 0, 0), 50), RGB(51, 0, 0));
  COLORREF c = 0;
  EXPECT_EQ(getSysColor(&c, COLOR_WINDOW), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(c, GetSysColor(COLOR_WINDOW));
  // Works on each coordinate separately: with equal signs the value nearer to zero wins, so 3 and
  // 5 give 3, and -4 and -2 give -2. Opposite signs give 0.
  EXPECT_EQ(minMagnitude(Point(3, -4), Point(5, -2)), Point(3, -2));
  EXPECT_EQ(minMagnitude(Point(3, -4), Point(-5, 2)), Point(0, 0));
  EXPECT_EQ(minMagnitude(Point(-3, 0), Point(-3, 7)), Point(-3, 0));
  EXPECT_TRUE(emptyText().empty());
}

TEST(Colours, SegmentAngle) {
  EXPECT_NEAR(segmentAngle(Point(0, 0), Point(1, 1)), M_PI / 4, 1e-9);
  // A segment pointing left must give plus pi, not minus pi.
  EXPECT_NEAR(segmentAngle(Point(0, 0), Point(-1, 0)), M_PI, 1e-9);
  EXPECT_NEAR(segmentAngle(Point(0, 0), Point(0, 5)), M_PI / 2, 1e-6);
}

TEST(Colours, LineToRotatedTurnsTheVector) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 64);
  cairo_t* cr = cairo_create(s);
  cairo_move_to(cr, 0, 0);
  lineToRotated(cr, Point(10, 10), 10, 0, M_PI / 2);  // (10, 0) turned a quarter: straight down
  double x, y;
  cairo_get_current_point(cr, &x, &y);
  EXPECT_EQ(x, 10);
  // The end point can be compared exactly because the components are cut to whole numbers, which
  // removes the tiny remainder of cos(pi / 2).
  EXPECT_EQ(y, 20);
  // no turn: length 5 at the vector's own angle, each component truncated (4 - 1e-15 gives 3)
  lineToRotated(cr, Point(10, 10), 3, 4, 0);
  cairo_get_current_point(cr, &x, &y);
  EXPECT_EQ(x, 13);
  EXPECT_EQ(y, 13);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}
