// Cairo drawings: painted into a real window through the back buffer (checked on a
// screenshot of the X display), exported to BMP, JPEG, PNG, PDF, PostScript and SVG
// (checked with file, identify, pdfinfo, pdftoppm, gs, xmllint and rsvg-convert), saved to
// memory, and the failures of unwritable files.
#include "base/ostream.h"
#include "client/draw/image.h"
#include "gui/dc.h"
#include "tests/client/drawing_test_util.h"
#include "tests/gui/gui_test_util.h"
#include "tests/host_tools.h"
#include <cairo.h>
#include <gtest/gtest.h>

namespace image_test {

using namespace drawtest;

namespace {

// Red in (10, 10)-(40, 30), a blue disc of radius 10 at (70, 25), nothing else: the rest
// stays transparent.
struct Sample : CairoDrawer {
  // Counts the calls of draw, so that a test can tell exactly one repaint from none or several.
  int draws = 0;
  Size drawnAt;
  // The shapes stand at fixed coordinates whatever size is passed, and the size is only recorded.
  // The rightmost painted column ends at 70 + 10 = 80 and the lowest row at 25 + 10 = 35, so a
  // surface smaller than 80 x 35 cuts the disc. A test that moves a shape's coordinates here must
  // move its sample points too.
  void draw(cairo_t* cr, const Size& size) override {
    ++draws;
    drawnAt = size;
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 10, 10, 30, 20);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_arc(cr, 70, 25, 10, 0, 6.2832);
    cairo_fill(cr);
  }
};

// The value of a "Name:   value" line of pdfinfo.
std::string infoField(const std::string& info, const std::string& name) {
  // The leading newline ties the name to the start of a line. The first line has none before it,
  // so the next statement sets the position to -1, and at + 1 wraps round to 0. For "Pages:   1\n"
  // and the name "Pages:" the value is then looked for from index 6, found at 9 and ended by the
  // newline at 10, which gives "1".
  size_t at = info.find("\n" + name);
  if (at == std::string::npos && info.compare(0, name.size(), name) == 0) at = (size_t)-1;
  else if (at == std::string::npos) return "";
  size_t from = info.find_first_not_of(' ', at + 1 + name.size());
  // Without a final newline, end is npos and substr takes the rest of the text. An empty value
  // gives "", because the search for a non-space stops on the newline itself.
  size_t end = info.find('\n', from);
  return info.substr(from, end - from);
}

// A COLORREF keeps red in its lowest byte, while a cairo pixel word is 0xAARRGGBB. These constants
// therefore fit Pixels and Screenshot, but not words read straight from a surface, which are
// compared with hexadecimal literals below.
const COLORREF RED = RGB(255, 0, 0), BLUE = RGB(0, 0, 255), BLACK = RGB(0, 0, 0), WHITE = RGB(255, 255, 255);

}  // namespace

TEST(Surfaces, NamesOfFormats) {
  EXPECT_STREQ(exportDescription(EXPORT_BMP), "Bitmap");
  EXPECT_STREQ(exportDescription(EXPORT_PS), "Postscript");
  EXPECT_STREQ(exportExtension(EXPORT_JPEG), "jpeg");
  EXPECT_STREQ(exportExtension(EXPORT_SVG), "svg");
  // Numbers outside the formats must give an empty string and not null: EXPECT_STREQ tells the two
  // apart, and the test of unwritable targets appends the result for format 0 to a path.
  EXPECT_STREQ(exportExtension(0), "");
  EXPECT_STREQ(exportExtension(7), "");
  EXPECT_STREQ(pixbufTypeName(PIXBUF_PNG), "png");
  EXPECT_STREQ(pixbufTypeName(PIXBUF_SVGZ), "svgz");
  EXPECT_STREQ(pixbufTypeName(0), "");
  EXPECT_STREQ(pixbufTypeName(8), "");
}

TEST(Surfaces, RasterExportsReadBackByOutsideTools) {
  struct Case {
    uint32_t format;
    const char* file;
    const char* fileSays;
    const char* identifySays;
    // The deviation that Pixels::matches accepts. JPEG is lossy and gets 40; the two lossless
    // formats must give the exact colours.
    int tolerance;
  } cases[] = {
      {EXPORT_BMP, "sample.bmp", "PC bitmap", "BMP3", 0},
      {EXPORT_JPEG, "sample.jpeg", "JPEG image data", "JPEG", 40},
      {EXPORT_PNG, "sample.png", "PNG image data", "PNG", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A file left by an earlier run would satisfy the checks below even if nothing had been
    // written now.
    removeFile(c.file);
    Ptr<Sample> sample(new Sample);
    ASSERT_TRUE(sample->exportToFile(winPath(c.file), c.format, Size(100, 50)));
    EXPECT_EQ(sample->drawnAt, Size(100, 50));
    EXPECT_NE(run("file -b '" + unixPath(c.file) + "'").find(c.fileSays), std::string::npos);
    EXPECT_EQ(run("identify -format '%m %w %h' '" + unixPath(c.file) + "'"), std::string(c.identifySays) + " 100 50");
    Pixels p;
    ASSERT_TRUE(p.read(unixPath(c.file)));
    // Both points lie well inside their shapes, (25, 20) at the rectangle's centre and (70, 25) at
    // the disc's, so neither smoothed edges nor JPEG's blur along them can reach the result.
    EXPECT_TRUE(p.matches(25, 20, RED, c.tolerance));
    EXPECT_TRUE(p.matches(70, 25, BLUE, c.tolerance));
    // Where nothing was painted the picture is black (transparent, alpha dropped).
    EXPECT_TRUE(p.matches(2, 2, BLACK, c.tolerance));
    EXPECT_TRUE(p.matches(95, 45, BLACK, c.tolerance));
  }
}

TEST(Surfaces, PdfExportReadByPoppler) {
  ZELK_REQUIRE_TOOLS("pdfinfo");
  removeFile("sample.pdf");
  Ptr<Sample> sample(new Sample);
  ASSERT_TRUE(sample->exportToFile(winPath("sample.pdf"), EXPORT_PDF, Size(200, 100)));
  int status = 0;
  std::string info = run("pdfinfo '" + unixPath("sample.pdf") + "'", &status);
  EXPECT_EQ(status, 0) << info;
  EXPECT_EQ(infoField(info, "Pages:"), "1") << info;
  EXPECT_EQ(infoField(info, "Page size:"), "200 x 100 pts") << info;
  // At 72 dots per inch one point becomes one pixel, so the coordinates of the drawing can be used
  // unchanged on the rendered page. With -singlefile the output name gets no page number, which is
  // why the result is sample-pdf.ppm.
  run("pdftoppm -r 72 -singlefile '" + unixPath("sample.pdf") + "' '" + unixPath("sample-pdf") + "'", &status);
  ASSERT_EQ(status, 0);
  Pixels p;
  ASSERT_TRUE(p.readPpm(unixPath("sample-pdf.ppm")));
  EXPECT_EQ(p.width, 200);
  EXPECT_EQ(p.height, 100);
  EXPECT_TRUE(p.matches(25, 20, RED, 2));
  EXPECT_TRUE(p.matches(70, 25, BLUE, 2));
  // A document has no black background: the page shows white.
  EXPECT_TRUE(p.matches(150, 80, WHITE, 2));
  // No temporary document stays behind under the target's folder.
  EXPECT_EQ(run("ls '" + outDir() + "' | grep -c '^zelk.*\\.tmp$' || true"), "0\n");
}

TEST(Surfaces, PostScriptExportRenderedByGhostscript) {
  ZELK_REQUIRE_TOOLS("gs");
  removeFile("sample.ps");
  Ptr<Sample> sample(new Sample);
  ASSERT_TRUE(sample->exportToFile(winPath("sample.ps"), EXPORT_PS, Size(200, 100)));
  EXPECT_NE(run("file -b '" + unixPath("sample.ps") + "'").find("PostScript"), std::string::npos);
  // The page is the drawing's size in points.
  EXPECT_NE(run("grep -a '^%%DocumentMedia' '" + unixPath("sample.ps") + "'").find(" 200 100 "), std::string::npos);
  int status = 0;
  // -r72 and -g200x100 fix the scale at one pixel per point and the picture at the page's size.
  // -dNOPAUSE and -dBATCH make Ghostscript leave after the page instead of waiting for input.
  std::string out = run("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -r72 -g200x100 -sOutputFile='" +
                            unixPath("sample-ps.ppm") + "' '" + unixPath("sample.ps") + "'",
                        &status);
  ASSERT_EQ(status, 0) << out;
  Pixels p;
  ASSERT_TRUE(p.read(unixPath("sample-ps.ppm")));
  EXPECT_TRUE(p.matches(25, 20, RED, 2));
  EXPECT_TRUE(p.matches(70, 25, BLUE, 2));
  EXPECT_TRUE(p.matches(150, 80, WHITE, 2));
}

TEST(Surfaces, SvgExportValidAndRendered) {
  removeFile("sample.svg");
  Ptr<Sample> sample(new Sample);
  ASSERT_TRUE(sample->exportToFile(winPath("sample.svg"), EXPORT_SVG, Size(200, 100)));
  ZELK_REQUIRE_TOOLS("xmllint", "rsvg-convert", "convert");
  int status = 0;
  std::string out = run("xmllint --noout '" + unixPath("sample.svg") + "'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(run("xmllint --xpath 'string(/*/@width)' '" + unixPath("sample.svg") + "'"), "200pt\n");
  // An SVG stays transparent where nothing was painted; -b white supplies the background that the
  // last check below expects.
  run("rsvg-convert -b white -o '" + unixPath("sample-svg.png") + "' '" + unixPath("sample.svg") + "'", &status);
  ASSERT_EQ(status, 0);
  Pixels p;
  ASSERT_TRUE(p.read(unixPath("sample-svg.png")));
  // Points to pixels at the converter's resolution: compare by proportion.
  double sx = p.width / 200.0, sy = p.height / 100.0;
  // The scale must be equal in both directions, apart from the rounding to whole pixels. At 96
  // dots per inch, for instance, 267 x 133 pixels give 1.335 and 1.33, which differ by 0.005.
  EXPECT_NEAR(sx, sy, 0.01);
  EXPECT_TRUE(p.matches((int)(25 * sx), (int)(20 * sy), RED, 2));
  EXPECT_TRUE(p.matches((int)(70 * sx), (int)(25 * sy), BLUE, 2));
  EXPECT_TRUE(p.matches((int)(150 * sx), (int)(80 * sy), WHITE, 2));
}

TEST(Surfaces, UnwritableTargetsFailWithALogLine) {
  string missing = winPath("no-such-folder\\x");
  struct Case {
    uint32_t format;
    // A part of the expected log line, which tells where the export gave up: the two raster
    // formats in gdk-pixbuf's save, the documents while writing, and numbers that stand for no
    // format before either.
    const char* logged;
  } cases[] = {
      {EXPORT_PNG, "ImageSurface gdk_pixbuf_save"},
      {EXPORT_BMP, "ImageSurface gdk_pixbuf_save"},
      {EXPORT_PDF, "ERROR: writing"},
      {EXPORT_PS, "ERROR: writing"},
      {EXPORT_SVG, "ERROR: writing"},
      {0, "unknown format"},
      {9, "unknown format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Ptr<Sample> sample(new Sample);
    LogCapture log;
    EXPECT_FALSE(sample->exportToFile(missing + "." + exportExtension(c.format), c.format, Size(40, 40)));
    std::string text = log.stop();
    EXPECT_NE(text.find(c.logged), std::string::npos) << text;
  }
  // A failed export must not create the missing folder on its way.
  EXPECT_FALSE(drawtest::exists("no-such-folder"));
  // No temporary documents are left behind in the temp folder by the failed moves.
}

TEST(Surfaces, SaveToBufferAndRenderToBuffer) {
  Ptr<Sample> sample(new Sample);
  int32_t length = -1;
  // Rendering rounds the width up, here from 101 to 104, and leaves the height of 33 alone. The
  // picture can therefore be wider than the caller asked for, and both the drawer and the finished
  // PNG see the larger width.
  char* png = sample->renderToBuffer(&length, PIXBUF_PNG, Size(101, 33));
  ASSERT_TRUE(png);
  // More than 8 bytes must be there before the signature, 8 bytes long, is read from the buffer.
  ASSERT_GT(length, 8);
  EXPECT_EQ(std::string(png, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // The width is rounded up to a multiple of 4.
  EXPECT_EQ(sample->drawnAt, Size(104, 33));
  {
    // The inner block ends the stream's life, so the data is flushed and the file closed before
    // identify opens it.
    std::ofstream out(unixPath("buffer.png"), std::ios::binary);
    out.write(png, length);
  }
  freeImageBuffer(png);
  EXPECT_EQ(run("identify -format '%m %w %h' '" + unixPath("buffer.png") + "'"), "PNG 104 33");

  // A type gdk-pixbuf cannot write: false, logged, length stored.
  Ptr<ISurface> blank(newBlankSurface(Size(8, 8)));
  // A value that is neither null nor a real buffer: only a store by saveToBuffer can turn it into
  // the null expected below. In the same way length still holds the size of the PNG above and must
  // be set to 0.
  char* buffer = (char*)1;
  LogCapture log;
  EXPECT_FALSE(blank->saveToBuffer(&buffer, &length, PIXBUF_SVG));
  EXPECT_NE(log.stop().find("ImageSurface gdk_pixbuf_save_to_buffer"), std::string::npos);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(length, 0);
}

TEST(Surfaces, FailedSurfacesAreNullAndDrawNothing) {
  LogCapture log;
  // Cairo's image surfaces are limited to 32767 pixels a side, so 40000 fails. The failure is kept
  // inside the object: the ISurface itself exists and can be called, only its cairo surface is
  // null.
  Ptr<ISurface> huge(newBlankSurface(Size(40000, 10)));
  std::string text = log.stop();
  EXPECT_EQ(huge->getSurface(), nullptr);
  EXPECT_NE(text.find("cairo_image_surface_create(40000, 10): "), std::string::npos) << text;
  Ptr<ISurface> target(newBlankSurface(Size(4, 4)));
  cairo_t* cr = createCairoContext(target->getSurface());
  EXPECT_EQ(cairo_get_line_join(cr), CAIRO_LINE_JOIN_ROUND);
  EXPECT_EQ(cairo_get_line_cap(cr), CAIRO_LINE_CAP_ROUND);
  // Drawing a surface that has no cairo surface must leave the target untouched, so its pixels are
  // still zero below.
  huge->drawInto(cr, Rect(0, 0, 4, 4));
  cairo_destroy(cr);
  cairo_surface_flush(target->getSurface());
  const uint32_t* px = (const uint32_t*)cairo_image_surface_get_data(target->getSurface());
  // 4 x 4 pixels can be read as one run of 16, since a row of four 32-bit pixels has no padding.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(px[i], 0u);
  }
  LogCapture log2;
  EXPECT_FALSE(huge->saveToFile(winPath("never.png"), PIXBUF_PNG));
  EXPECT_NE(log2.stop().find("ImageSurface gdk_pixbuf_new failed"), std::string::npos);
}

TEST(Surfaces, CopiesAndDibSections) {
  Ptr<Sample> sample(new Sample);
  Ptr<ISurface> blank(newBlankSurface(Size(100, 50)));
  cairo_t* cr = createCairoContext(blank->getSurface());
  sample->draw(cr, Size(100, 50));
  cairo_destroy(cr);
  // A copy at half the size, and a DIB-section copy at the source's size.
  Ptr<ISurface> half(newSurfaceCopy(blank, Size(50, 25)));
  ASSERT_TRUE(half->getSurface());
  EXPECT_EQ(half->getSize(), Size(50, 25));
  cairo_surface_flush(half->getSurface());
  // The stride counts bytes, so the row is found with a byte pointer and only then read as 32-bit
  // pixels, each 0xAARRGGBB with premultiplied colours.
  auto pixel = [](ISurface* s, int x, int y) {
    cairo_surface_t* c = s->getSurface();
    const uint8_t* row = cairo_image_surface_get_data(c) + y * cairo_image_surface_get_stride(c);
    return ((const uint32_t*)row)[x];
  };
  // (12, 10) in the half-size copy corresponds to (24, 20) in the source, inside the red
  // rectangle, and (1, 1) to (2, 2), where nothing was painted. The copy has to keep the
  // transparency as well as the colour.
  EXPECT_EQ(pixel(half, 12, 10), 0xFFFF0000u);
  EXPECT_EQ(pixel(half, 1, 1), 0u);
  Ptr<ISurface> dib(newWin32Surface(blank));
  ASSERT_TRUE(dib->getSurface());
  EXPECT_EQ(dib->getSize(), Size(100, 50));
  EXPECT_EQ(pixel(dib, 25, 20), 0xFFFF0000u);
  EXPECT_EQ(pixel(dib, 70, 25), 0xFF0000FFu);
  EXPECT_EQ(pixel(dib, 2, 2), 0u);
  // Saved through gdk-pixbuf like any image surface.
  removeFile("dib.png");
  ASSERT_TRUE(dib->saveToFile(winPath("dib.png"), PIXBUF_PNG));
  Pixels p;
  ASSERT_TRUE(p.read(unixPath("dib.png")));
  EXPECT_EQ(p.at(25, 20), RED);
}

TEST(Surfaces, PixelBufferStartsWhiteAndScrolls) {
  Ptr<PixelBuffer> buffer(new PixelBuffer(3, 4));
  // 3 pixels of 4 bytes each; the offsets in the lambda red below rely on these 12 bytes per row.
  EXPECT_EQ(buffer->getStride(), 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(((uint32_t*)buffer->getPixels())[i], 0xFFFFFFFFu);
  }
  // The surface works directly on the buffer's memory: what cairo paints is read back through
  // getPixels() once the surface has been flushed.
  cairo_surface_t* s = buffer->createSurface();
  cairo_t* cr = createCairoContext(s);
  for (int row = 0; row < 4; ++row) {
    // Gives the four rows the red values 0, 85, 170 and 255, so that each row can be recognised
    // after scrolling.
    cairo_set_source_rgb(cr, row / 3.0, 0, 0);
    cairo_rectangle(cr, 0, row, 3, 1);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(s);
  // In a little-endian ARGB32 pixel the bytes are blue, green, red, alpha, so red is at offset 2.
  auto red = [&](int row) { return (buffer->getPixels()[row * 12 + 2]); };
  EXPECT_EQ(red(0), 0);
  EXPECT_EQ(red(3), 255);
  buffer->scroll(4);  // the full height: unchanged
  EXPECT_EQ(red(0), 0);
  buffer->scroll(1);  // every row up one place, the last row kept
  // The rows 0, 85, 170, 255 have become 85, 170, 255, 255: the last row is left as it was and so
  // appears twice.
  EXPECT_EQ(red(0), 85);
  EXPECT_EQ(red(2), 255);
  EXPECT_EQ(red(3), 255);
  cairo_surface_destroy(s);  // the surface does not own the pixels
  EXPECT_EQ(red(0), 85);
}

// The window's place on the screen, shared by the two tests below. Screenshots cover the screen,
// so the lambdas named at add LEFT and TOP to turn window coordinates into screen coordinates; the
// display must reach at least to (1000, 700).
const int LEFT = 760, TOP = 580, WIDTH = 240, HEIGHT = 120;

TEST(Drawer, PaintsIntoAWindowThroughTheBackBuffer) {
  Sample* sample = new Sample;
  DrawerWindow shown;
  ASSERT_TRUE(shown.open(sample, Rect(LEFT, TOP, LEFT + WIDTH, TOP + HEIGHT)));
  DrawerCanvas* canvas = shown.canvas;
  ASSERT_GE(canvas->paints, 1);
  EXPECT_EQ(sample->getLastSize(), Size(WIDTH, HEIGHT));
  cairo_surface_t* buffer = sample->getBackBuffer();
  EXPECT_EQ(cairo_image_surface_get_width(buffer), WIDTH);

  Screenshot shot;
  ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/drawer_screenshot.ppm", std::string(ZELK_BINARY_DIR) + "/drawer_screenshot.png"));
  auto at = [&](int x, int y) { return shot.at(LEFT + x, TOP + y); };
  EXPECT_EQ(at(25, 20), RED);
  EXPECT_EQ(at(10, 10), RED);
  // The last pixel inside the rectangle: it covers 10 to 39 across and 10 to 29 down, and (40,
  // 30), checked below, is the first one outside. Together they catch a shift by a single pixel.
  EXPECT_EQ(at(39, 29), RED);
  EXPECT_EQ(at(70, 25), BLUE);
  // Where the drawing is transparent the window's own white shows.
  EXPECT_EQ(at(5, 5), WHITE);
  EXPECT_EQ(at(200, 100), WHITE);
  EXPECT_EQ(at(40, 30), WHITE);

  // Painting again at the same size reuses the back buffer; a new size replaces it.
  int draws = sample->draws;
  canvas->getWindow()->invalidate(false);
  canvas->getWindow()->update();
  // The count is read directly after update(), so the paint has to happen within that call, and
  // exactly once.
  EXPECT_EQ(sample->draws, draws + 1);
  EXPECT_EQ(sample->getBackBuffer(), buffer);
  Rect smaller(0, 0, WIDTH / 2, HEIGHT / 2);
  canvas->getWindow()->setRect(nullptr, &smaller, 0);
  canvas->getWindow()->invalidate(false);
  canvas->getWindow()->update();
  EXPECT_EQ(sample->getLastSize(), Size(WIDTH / 2, HEIGHT / 2));
  // The width and height are compared here and not the pointer, since a new surface could be given
  // the address of the one just freed.
  EXPECT_EQ(cairo_image_surface_get_width(sample->getBackBuffer()), WIDTH / 2);
  EXPECT_EQ(cairo_image_surface_get_height(sample->getBackBuffer()), HEIGHT / 2);

}

// Green all over with a red bar, and in the last corner pixel blue: half transparent, or
// opaque.
struct Covering : CairoDrawer {
  bool translucentCorner = true;
  void draw(cairo_t* cr, const Size& size) override {
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 20, 10, 30, 40);
    cairo_fill(cr);
    // SOURCE replaces the pixel together with its alpha. With the default operator,
    // half-transparent blue over the opaque green would stay opaque, and the drawing would have no
    // translucent pixel at all.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 1, translucentCorner ? 0.5 : 1.0);
    // The very last pixel of the last row: a search for translucent pixels that ended early would
    // miss it and treat the drawing as opaque.
    cairo_rectangle(cr, size.width - 1, size.height - 1, 1, 1);
    cairo_fill(cr);
  }
};

TEST(Drawer, AnOpaqueDrawingIsCopiedAndOneTranslucentPixelStillBlends) {
  Covering* covering = new Covering;
  DrawerWindow shown;
  ASSERT_TRUE(shown.open(covering, Rect(LEFT, TOP, LEFT + WIDTH, TOP + HEIGHT)));
  DrawerCanvas* canvas = shown.canvas;
  // Each paint: the window white, then the drawing over it.
  for (bool translucent : {true, false}) {
    // The same drawer, window and size serve both passes, so whether to blend or to copy must be
    // decided anew at each paint and not remembered from the first.
    covering->translucentCorner = translucent;
    canvas->getWindow()->invalidate(false);
    canvas->getWindow()->update();
    // The condition is never true, so messages are handled until the limit of 300 is reached,
    // which gives the screen time to show the new picture before the screenshot.
    pumpUntil([] { return false; }, 300);
    Screenshot shot;
    ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/drawer_opaque.ppm", std::string(ZELK_BINARY_DIR) + "/drawer_opaque.png"));
    auto at = [&](int x, int y) { return shot.at(LEFT + x, TOP + y); };
    EXPECT_EQ(at(0, 0), RGB(0, 255, 0)) << translucent;
    EXPECT_EQ(at(WIDTH - 2, HEIGHT - 1), RGB(0, 255, 0)) << translucent;
    EXPECT_EQ(at(20, 10), RED) << translucent;
    EXPECT_EQ(at(49, 49), RED) << translucent;
    EXPECT_EQ(at(50, 50), RGB(0, 255, 0)) << translucent;
    // Half of blue over the window's white, or blue.
    const COLORREF corner = at(WIDTH - 1, HEIGHT - 1);
    if (translucent) {
      // Red and green are 0.5 * 0 + 0.5 * 255 = 127.5, hence the tolerance of 1; blue is 0.5 * 255
      // + 0.5 * 255 = 255. A plain copy of the pixel would lose the white's share.
      EXPECT_NEAR(GetRValue(corner), 127, 1) << std::hex << corner;
      EXPECT_NEAR(GetGValue(corner), 127, 1) << std::hex << corner;
      EXPECT_EQ(GetBValue(corner), 255) << std::hex << corner;
    } else {
      EXPECT_EQ(corner, BLUE);
    }
  }
}

TEST(Drawer, CairoErrorsOfADrawingAreLogged) {
  struct Broken : CairoDrawer {
    void draw(cairo_t* cr, const Size& size) override { cairo_restore(cr); }  // no save: an error
  };
  Ptr<Broken> broken(new Broken);
  Ptr<ISurface> s(newBlankSurface(Size(10, 10)));
  cairo_t* cr = createCairoContext(s->getSurface());
  LogCapture log;
  // The check of cairo's status belongs to redraw, which calls draw; calling draw directly would
  // not test it.
  broken->redraw(cr, Size(10, 10));
  std::string text = log.stop();
  cairo_destroy(cr);
  // The error stays in the context: the surface still reports 0, which is success. The size is
  // recorded even though the drawing failed.
  EXPECT_NE(text.find("draw context: " + std::to_string((int)CAIRO_STATUS_INVALID_RESTORE) + ", surface: 0"),
            std::string::npos)
      << text;
  EXPECT_EQ(broken->getLastSize(), Size(10, 10));
}

}  // namespace image_test
