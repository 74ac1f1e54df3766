// Pictures: raster files through gdk-pixbuf and SVG drawings through librsvg, their pixels in
// cairo's premultiplied form, drawings at several sizes with the renderings cached per size
// (also into a window, checked on a screenshot), documents that keep the full resolution
// (checked with pdfimages), and the failures of files that are no pictures.
#include "base/ostream.h"
#include "client/draw/picture.h"
#include "tests/client/drawing_test_util.h"
#include "tests/gui/gui_test_util.h"
#include "tests/host_tools.h"
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

namespace picture_test {

using namespace drawtest;

namespace {

const COLORREF RED = RGB(255, 0, 0), BLUE = RGB(0, 0, 255), GREEN = RGB(0, 255, 0), WHITE = RGB(255, 255, 255);

// 20 x 10 points: the left half red, the right half blue.
const char* const HALVES_SVG =
    "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
    "<rect x='0' y='0' width='10' height='10' fill='#ff0000'/>"
    "<rect x='10' y='0' width='10' height='10' fill='#0000ff'/></svg>";

void writeFile(const std::string& name, const std::string& contents) {
  // Binary mode keeps the bytes as given, which the line ends within a PNG signature need. The
  // stream closes on return, so a caller can load the file at once.
  std::ofstream out(unixPath(name), std::ios::binary);
  out << contents;
}

// A 16 x 16 PNG made by ImageMagick: the top half red, the bottom half green.
bool makeRasterPicture() {
  int status = 0;
  // -append stacks the two 16 x 8 areas, and the PNG24: prefix asks for plain RGB instead of a
  // palette or an alpha channel. The tests assert the result first, since without the file they
  // would examine the failure case instead.
  run("convert -size 16x8 xc:'#ff0000' -size 16x8 xc:'#00ff00' -append PNG24:'" + unixPath("halves.png") + "'",
      &status);
  return status == 0;
}

uint32_t pixelOf(cairo_surface_t* s, int x, int y) {
  // Pending drawing must be flushed before the memory is read directly. The result is 0xAARRGGBB
  // with premultiplied colours; in an RGB24 surface the top byte is undefined and the caller has
  // to mask it out.
  cairo_surface_flush(s);
  const uint8_t* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  return ((const uint32_t*)row)[x];
}

// The picture drawn with CachedImage::draw into a new transparent surface of the size.
ISurface* drawn(CachedImage* image, Size surfaceSize, const Rect& r) {
  // The surface starts transparent, so a pixel of 0 afterwards means that the picture did not
  // touch it. The caller takes over the surface and keeps it in a Ptr.
  ISurface* s = newBlankSurface(surfaceSize);
  cairo_t* cr = createCairoContext(s->getSurface());
  image->draw(cr, r);
  cairo_destroy(cr);
  return s;
}

}  // namespace

TEST(Pictures, PixbufPixelsBecomeCairoPixels) {
  // The pixbufs below are GObjects created directly by the test, so the type system has to be
  // ready first.
  initTypeSystemOnce();
  GdkPixbuf* rgba = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 2, 1);
  guchar* p = gdk_pixbuf_get_pixels(rgba);
  const guchar values[] = {255, 0, 0, 128, 10, 20, 30, 255};
  // Two RGBA pixels fill 8 bytes of a single row, so one copy is enough and no row stride is
  // involved.
  memcpy(p, values, sizeof values);
  cairo_surface_t* s = pixbufToSurface(rgba);
  ASSERT_TRUE(s);
  EXPECT_EQ(cairo_image_surface_get_format(s), CAIRO_FORMAT_ARGB32);
  const uint8_t* bytes = cairo_image_surface_get_data(s);
  // Cairo's bytes are blue, green, red, alpha on a little-endian machine, with the colours
  // multiplied by alpha. Red 255 at alpha 128 becomes 255 * 128 / 255 = 128, giving 0, 0, 128,
  // 128; the opaque pixel 10, 20, 30 only changes its order.
  const uint8_t expected[] = {0, 0, 128, 128, 30, 20, 10, 255};
  EXPECT_EQ(0, memcmp(bytes, expected, sizeof expected));
  cairo_surface_destroy(s);
  g_object_unref(rgba);

  GdkPixbuf* rgb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 1, 2);
  p = gdk_pixbuf_get_pixels(rgb);
  int stride = gdk_pixbuf_get_rowstride(rgb);
  // The second row begins at the stride and not at byte 3, because gdk-pixbuf pads its rows. A
  // conversion that ignored the padding would read the wrong bytes for the second pixel.
  p[0] = 1, p[1] = 2, p[2] = 3, p[stride] = 4, p[stride + 1] = 5, p[stride + 2] = 6;
  s = pixbufToSurface(rgb);
  ASSERT_TRUE(s);
  EXPECT_EQ(cairo_image_surface_get_format(s), CAIRO_FORMAT_RGB24);
  EXPECT_EQ(pixelOf(s, 0, 0) & 0xFFFFFF, 0x010203u);
  EXPECT_EQ(pixelOf(s, 0, 1) & 0xFFFFFF, 0x040506u);
  cairo_surface_destroy(s);
  g_object_unref(rgb);
}

TEST(Pictures, SidesAbove32768AreRefused) {
  initTypeSystemOnce();
  struct Case {
    int width, height;
    // Whether pixbufToSurface's own check lets the size through. The limit is inclusive and
    // applies to each side separately, so it is tested at 32768 and 32769 for both.
    bool accepted;
  } cases[] = {{32768, 1, true}, {1, 32768, true}, {32769, 1, false}, {1, 32769, false}};
  for (const Case& c : cases) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, c.width, c.height);
    ASSERT_TRUE(pixbuf);
    LogCapture log;
    cairo_surface_t* s = pixbufToSurface(pixbuf);
    std::string text = log.stop();
    // 32768 passes the size check (cairo itself may still refuse a side that long, with a
    // line of its own).
    if (!c.accepted) {
      EXPECT_EQ(s, nullptr);
    }
    if (c.accepted) {
      EXPECT_EQ(text.find("pixbufToSurface: too big"), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find("pixbufToSurface: too big " + std::to_string(c.width) + "x" + std::to_string(c.height)),
                std::string::npos)
          << text;
    }
    if (s) cairo_surface_destroy(s);
    // The pixbuf still belongs to the caller after the conversion, whether that succeeded or was
    // refused.
    g_object_unref(pixbuf);
  }
}

TEST(Pictures, LoadPicksTheKind) {
  ASSERT_TRUE(makeRasterPicture());
  writeFile("halves.svg", HALVES_SVG);
  Ptr<IImage> raster(loadImage(winPath("halves.png")));
  EXPECT_TRUE(raster->isRaster());
  EXPECT_EQ(raster->getSize(), Size(16, 16));
  Ptr<IImage> vector(loadImage(winPath("halves.svg")));
  EXPECT_FALSE(vector->isRaster());
  EXPECT_EQ(vector->getSize(), Size(20, 10));
  // The same from memory.
  Ptr<IImage> fromMemory(loadImageFromMemory(HALVES_SVG, (uint32_t)strlen(HALVES_SVG)));
  // There is no file name to go by here, so the kind has to be found from the bytes alone.
  EXPECT_FALSE(fromMemory->isRaster());
  EXPECT_EQ(fromMemory->getSize(), Size(20, 10));
}

TEST(Pictures, FilesThatAreNoPicturesDrawNothing) {
  writeFile("notes.txt", "These are not the pixels you are looking for.\n");
  // A valid signature followed by garbage: the file is recognised as PNG and fails only while
  // being decoded, unlike notes.txt, which has no known signature, and missing.png, which cannot
  // be opened.
  writeFile("broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage after the signature");
  for (const char* name : {"notes.txt", "broken.png", "missing.png"}) {
    SCOPED_TRACE(name);
    LogCapture log;
    Ptr<IImage> image(loadImage(winPath(name)));
    std::vector<std::string> lines = log.lines();
    int logged = 0;
    // Counts only lines that begin with the prefix. Exactly one is expected per file: what cannot
    // be read as a raster picture is tried as SVG, and that last attempt reports the failure.
    for (const std::string& l : lines) logged += l.find("rsvg_handle_new_from_file: ") == 0;
    EXPECT_EQ(logged, 1) << log.stop();
    EXPECT_FALSE(image->isRaster());
    EXPECT_EQ(image->getSize(), Size());
    Ptr<CachedImage> cached(new CachedImage(string(name), image));
    // A failed load still gives an object, of size 0 x 0 and not raster. Wrapped in a CachedImage
    // it must be drawable without touching a pixel.
    Ptr<ISurface> s(drawn(cached, Size(8, 8), Rect(0, 0, 8, 8)));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(pixelOf(s->getSurface(), x, y), 0u);
  }
}

TEST(Pictures, RasterDrawnScaledAndUnscaled) {
  ASSERT_TRUE(makeRasterPicture());
  Ptr<IImage> raster(loadImage(winPath("halves.png")));
  // The natural size, and one enlarged three times across but only twice down, so the two
  // directions must be scaled independently.
  for (Size size : {Size(16, 16), Size(48, 32)}) {
    Ptr<ISurface> s(newImageSurface(raster, size));
    ASSERT_TRUE(s->getSurface());
    EXPECT_EQ(s->getSize(), size);
    // The rows next to the top and bottom edges are sampled, (24, 1) and (24, 30) at 48 x 32,
    // because scaling may mix red and green around the middle.
    EXPECT_EQ(pixelOf(s->getSurface(), size.width / 2, 1), 0xFFFF0000u);
    EXPECT_EQ(pixelOf(s->getSurface(), size.width / 2, size.height - 2), 0xFF00FF00u);
  }
  // 0 x 0 asks for the natural size.
  Ptr<ISurface> natural(newImageSurface(raster, Size()));
  EXPECT_EQ(natural->getSize(), Size(16, 16));
}

TEST(Pictures, CachedRasterRendersSmallPicturesOnceAtTheirOwnSize) {
  ASSERT_TRUE(makeRasterPicture());
  Ptr<CachedImage> image(new CachedImage(winPath("halves.png")));
  EXPECT_EQ(image->getSize(), Size(16, 16));
  Ptr<ISurface> big(drawn(image, Size(64, 64), Rect(0, 0, 64, 64)));
  // 16 x 16 is smaller than the requested 64 x 64 on both sides, so the cache holds the picture's
  // own size and not the requested one. Drawing it again must find this entry and add none.
  EXPECT_EQ(image->renderedSizes(), vector<Size>{Size(16, 16)});
  // Enlarged by cairo at paint time.
  EXPECT_EQ(pixelOf(big->getSurface(), 32, 5), 0xFFFF0000u);
  EXPECT_EQ(pixelOf(big->getSurface(), 32, 58), 0xFF00FF00u);
  Ptr<ISurface> again(drawn(image, Size(64, 64), Rect(0, 0, 64, 64)));
  EXPECT_EQ(image->renderedSizes().size(), 1u);
  // Not smaller on both sides: rendered at the requested size.
  Ptr<ISurface> wide(drawn(image, Size(64, 8), Rect(0, 0, 64, 8)));
  // The picture is narrower than 64 but taller than 8, so this one is rendered at 64 x 8.
  vector<Size> sizes = image->renderedSizes();
  ASSERT_EQ(sizes.size(), 2u);
  // The list does not follow the order of drawing: 64 x 8 came last, yet stands before 16 x 16.
  // Nor does it follow the area, which is 512 against 256; the entry with the lower height comes
  // first.
  EXPECT_EQ(sizes[0], Size(64, 8));
  EXPECT_EQ(sizes[1], Size(16, 16));
  // A rectangle of width or height 0 draws nothing and leaves the cache alone.
  Ptr<ISurface> none(drawn(image, Size(8, 8), Rect(2, 2, 2, 8)));
  Ptr<ISurface> none2(drawn(image, Size(8, 8), Rect(2, 2, 8, 2)));
  EXPECT_EQ(image->renderedSizes().size(), 2u);
  EXPECT_EQ(pixelOf(none->getSurface(), 2, 4), 0u);
  // Placed at the rectangle's top-left.
  Ptr<ISurface> placed(drawn(image, Size(40, 40), Rect(10, 20, 26, 36)));
  // The rectangle covers columns 10 to 25 and rows 20 to 35, its right and bottom edges excluded.
  // At 16 x 16 nothing is scaled, so the columns just inside have the exact colours and those just
  // outside stay 0.
  EXPECT_EQ(pixelOf(placed->getSurface(), 9, 21), 0u);
  EXPECT_EQ(pixelOf(placed->getSurface(), 10, 21), 0xFFFF0000u);
  EXPECT_EQ(pixelOf(placed->getSurface(), 25, 35), 0xFF00FF00u);
  EXPECT_EQ(pixelOf(placed->getSurface(), 26, 35), 0u);
}

TEST(Pictures, AtMostTenRenderingsTheLargestGoesFirst) {
  Ptr<CachedImage> image(new CachedImage(string("halves"), loadImageFromMemory(HALVES_SVG, strlen(HALVES_SVG))));
  for (int i = 1; i <= 10; ++i) {
    // Ten different sizes, from 2 x 1 to 20 x 10, fill the cache exactly. The rectangle 3 x 3
    // drawn afterwards matches none of them and forces one out.
    Ptr<ISurface> s(drawn(image, Size(40, 40), Rect(0, 0, 2 * i, i)));
  }
  EXPECT_EQ(image->renderedSizes().size(), 10u);
  EXPECT_EQ(image->renderedSizes()[9], Size(20, 10));
  Ptr<ISurface> s(drawn(image, Size(40, 40), Rect(0, 0, 3, 3)));
  vector<Size> sizes = image->renderedSizes();
  ASSERT_EQ(sizes.size(), 10u);
  // 20 x 10 was the most recently drawn of the ten and still goes, so age does not decide. The
  // next largest, 18 x 9, stays: one new rendering displaces one old one.
  EXPECT_FALSE(sizes.contains(Size(20, 10)));
  EXPECT_TRUE(sizes.contains(Size(3, 3)));
  EXPECT_TRUE(sizes.contains(Size(18, 9)));
}

TEST(Pictures, SvgDrawnAtSeveralSizes) {
  Ptr<CachedImage> image(new CachedImage(string("halves"), loadImageFromMemory(HALVES_SVG, strlen(HALVES_SVG))));
  for (Size size : {Size(20, 10), Size(80, 40), Size(200, 100), Size(40, 80)}) {
    SCOPED_TRACE(size.width);
    Ptr<ISurface> s(drawn(image, size, Rect(0, 0, size.width, size.height)));
    // An SVG is rasterised at the requested size itself, small or large.
    EXPECT_TRUE(image->renderedSizes().contains(size));
    // A quarter and three quarters of the width are the middles of the red and the blue half, for
    // example (50, 50) and (150, 50) at 200 x 100.
    EXPECT_EQ(pixelOf(s->getSurface(), size.width / 4, size.height / 2), 0xFFFF0000u);
    EXPECT_EQ(pixelOf(s->getSurface(), size.width * 3 / 4, size.height / 2), 0xFF0000FFu);
  }
}

TEST(Pictures, DocumentsGetTheFullResolution) {
  ZELK_REQUIRE_TOOLS("pdfimages");
  ASSERT_TRUE(makeRasterPicture());
  struct PictureDrawing : CairoDrawer {
    Ptr<CachedImage> image;
    void draw(cairo_t* cr, const Size& size) override { image->draw(cr, Rect(10, 10, 74, 74)); }
  };
  Ptr<PictureDrawing> drawing(new PictureDrawing);
  drawing->image = new CachedImage(winPath("halves.png"));
  removeFile("picture.pdf");
  ASSERT_TRUE(drawing->exportToFile(winPath("picture.pdf"), EXPORT_PDF, Size(100, 100)));
  // The embedded image is the picture's own 16 x 16 pixels, not a rasterised 64 x 64.
  std::string list = run("pdfimages -list '" + unixPath("picture.pdf") + "'");
  // The columns show width and height; the spaces around the numbers keep a longer number ending
  // in 16 from matching.
  EXPECT_NE(list.find("    16    16 "), std::string::npos) << list;
  // Drawing into a document bypasses the renderings: the source pixels are handed over, and the
  // cache stays empty.
  EXPECT_TRUE(drawing->image->renderedSizes().empty());
  int status = 0;
  run("pdftoppm -r 72 -singlefile '" + unixPath("picture.pdf") + "' '" + unixPath("picture-pdf") + "'", &status);
  ASSERT_EQ(status, 0);
  Pixels p;
  ASSERT_TRUE(p.read(unixPath("picture-pdf.ppm")));
  // The picture covers rows 10 to 73 of the page and changes colour at 42, so row 20 is red and
  // row 64 green.
  EXPECT_TRUE(p.matches(42, 20, RED, 2));
  EXPECT_TRUE(p.matches(42, 64, GREEN, 2));
  EXPECT_TRUE(p.matches(5, 5, WHITE, 2));
}

TEST(Pictures, ImageCacheSharesOneEntryPerFile) {
  ASSERT_TRUE(makeRasterPicture());
  writeFile("halves.svg", HALVES_SVG);
  Ptr<ImageCache> cache(new ImageCache);
  CachedImage* a = cache->get(winPath("halves.png"));
  CachedImage* b = cache->get(winPath("halves.svg"));
  EXPECT_NE(a, b);
  // The same path must give the same object, so that renderings made for one user of a picture
  // serve the next one too.
  EXPECT_EQ(cache->get(winPath("halves.png")), a);
  EXPECT_EQ(cache->size(), 2u);
  EXPECT_TRUE(a->getImage()->isRaster());
  EXPECT_FALSE(b->getImage()->isRaster());
}

namespace {
// Both pictures at three sizes each, side by side.
struct Gallery : CairoDrawer {
  Ptr<CachedImage> raster, vector;
  void draw(cairo_t* cr, const Size& size) override {
    int x = 10;
    // The SVG is twice as wide as it is high, so each step is 2 * side + 10: the columns start at
    // 10, 52 and 126, and the last one ends at 254. The test below repeats this walk to find its
    // sample points, so both must be changed together.
    for (int side : {16, 32, 64}) {
      raster->draw(cr, Rect(x, 10, x + side, 10 + side));
      vector->draw(cr, Rect(x, 100, x + 2 * side, 100 + side));
      x += 2 * side + 10;
    }
  }
};
}  // namespace

TEST(Pictures, GalleryOnTheScreen) {
  ASSERT_TRUE(makeRasterPicture());
  writeFile("halves.svg", HALVES_SVG);
  Ptr<ImageCache> cache(new ImageCache);
  Gallery* gallery = new Gallery;
  // A reference of the test's own, declared before the window and therefore released after it,
  // keeps the gallery alive for the checks that follow.
  Ptr<CairoDrawer> keep(gallery);
  gallery->raster = cache->get(winPath("halves.png"));
  gallery->vector = cache->get(winPath("halves.svg"));
  const int LEFT = 900, TOP = 760;
  DrawerWindow shown;
  ASSERT_TRUE(shown.open(gallery, Rect(LEFT, TOP, LEFT + 300, TOP + 180)));
  // The raster picture is never larger than 16 x 16 in the cache (cairo enlarges it); the
  // SVG is rendered at each size.
  EXPECT_EQ(gallery->raster->renderedSizes(), vector<Size>{Size(16, 16)});
  // One rendering for each of the rectangles 32 x 16, 64 x 32 and 128 x 64.
  EXPECT_EQ(gallery->vector->renderedSizes().size(), 3u);
  Screenshot shot;
  ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/pictures_screenshot.ppm", std::string(ZELK_BINARY_DIR) + "/pictures_screenshot.png"));
  auto at = [&](int x, int y) { return shot.at(LEFT + x, TOP + y); };
  int x = 10;
  for (int side : {16, 32, 64}) {
    SCOPED_TRACE(side);
    // A quarter and three quarters of the height lie in the two halves of the raster picture: with
    // side 16 these are (18, 14) in red and (18, 22) in green. The SVG is divided across instead,
    // so its points below differ in x.
    EXPECT_EQ(at(x + side / 2, 10 + side / 4), RED);
    EXPECT_EQ(at(x + side / 2, 10 + side * 3 / 4), GREEN);
    EXPECT_EQ(at(x + side / 2, 100 + side / 2), RED);
    EXPECT_EQ(at(x + 2 * side - side / 2, 100 + side / 2), BLUE);
    x += 2 * side + 10;
  }
  EXPECT_EQ(at(5, 5), WHITE);
  // Right of the last column, which ends at 254, and below the lowest picture, which ends at 164,
  // so the window's white must show.
  EXPECT_EQ(at(290, 170), WHITE);
}

}  // namespace picture_test
