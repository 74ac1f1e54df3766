// The map editor's export in every format it offers ("bmp", "jpeg", "png", "pdf", "ps",
// "svg"), each file opened by a standard tool (identify, pdfinfo and pdftoppm, gs,
// rsvg-convert and xmllint), and the PNG export agreeing with a screenshot of the canvas.
#include "tests/client/windows/maps/map_editor_fixture.h"
#include "client/draw/image.h"

using namespace maptest;

namespace {

using drawtest::removeFile;
using drawtest::winPath;

class MapExportTest : public MapEditorTest {
protected:
  // Exports the map (scrolled to the origin first, as the menu does) in the format.
  std::string exported(uint32_t format, const char* name) {
    removeFile(name);
    editor->scrollBy(Point() - editor->scrollOrigin, false);
    EXPECT_TRUE(editor->exportToFile(winPath(name), format, editor->getLastSize())) << name;
    return unixPath(name);
  }
};

TEST_F(MapExportTest, EveryFormatOpensInAStandardTool) {
  ZELK_REQUIRE_TOOLS("identify", "pdfinfo", "pdftoppm", "gs", "rsvg-convert", "xmllint");
  Size size = editor->getLastSize();
  ASSERT_GT(size.width, 100);
  const struct {
    uint32_t format;
    const char* file;
    const char* identifyType;
  } rasters[] = {{1, "map.bmp", "BMP"}, {2, "map.jpeg", "JPEG"}, {3, "map.png", "PNG"}};
  for (const auto& r : rasters) {
    std::string path = exported(r.format, r.file);
    int status = -1;
    std::string out = run("identify -format '%m %w %h' '" + path + "'", &status);
    EXPECT_EQ(0, status) << r.file;
    EXPECT_EQ(std::string(r.identifyType) + " ", out.substr(0, strlen(r.identifyType) + 1)) << out;
    EXPECT_NE(std::string::npos, out.find(std::to_string(size.height))) << out;
  }
  std::string pdf = exported(4, "map.pdf");
  int status = -1;
  std::string info = run("pdfinfo '" + pdf + "'", &status);
  EXPECT_EQ(0, status) << info;
  EXPECT_NE(std::string::npos, info.find("Pages:          1")) << info;
  run("pdftoppm -r 72 -png -singlefile '" + pdf + "' '" + pdf + "'", &status);
  EXPECT_EQ(0, status);
  std::string ps = exported(5, "map.ps");
  run("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=nullpage '" + ps + "'", &status);
  EXPECT_EQ(0, status) << "gs cannot read the PostScript";
  std::string svg = exported(6, "map.svg");
  run("xmllint --noout '" + svg + "'", &status);
  EXPECT_EQ(0, status) << "the SVG is no well-formed XML";
  run("rsvg-convert -o '" + svg + ".png' '" + svg + "'", &status);
  EXPECT_EQ(0, status) << "rsvg-convert cannot draw the SVG";
}

TEST_F(MapExportTest, PngExportAgreesWithTheScreen) {
  ZELK_REQUIRE_TOOLS("import", "convert");
  std::string png = exported(3, "map-screen.png");
  canvas()->update();
  settle(300);
  front();
  // The canvas's client area on the screen, then both read as pixels.
  Point origin = canvas()->clientToScreen(Point(0, 0));
  Size size = editor->getLastSize();
  std::string shot = unixPath("map-screen-shot.png");
  int status = -1;
  run("import -window root -crop " + std::to_string(size.width) + "x" + std::to_string(size.height) + "+" +
          std::to_string(origin.x) + "+" + std::to_string(origin.y) + " '" + shot + "'",
      &status);
  ASSERT_EQ(0, status);
  drawtest::Pixels exportedPixels, screenPixels;
  ASSERT_TRUE(exportedPixels.read(png));
  ASSERT_TRUE(screenPixels.read(shot));
  // The element ed-a's centre, the empty map beside it and the link's middle agree.
  Point points[] = {at(ED_A), at(ED_A) + Point(0, 60), linkMiddle(LINK_AB)};
  for (const Point& p : points) {
    COLORREF c = exportedPixels.at(p.x, p.y);
    EXPECT_TRUE(screenPixels.matches(p.x, p.y, c, 8)) << p.x << "," << p.y;
  }
}

}  // namespace
