// The map editor's export in every format it offers ("bmp", "jpeg", "png", "pdf", "ps",
// "svg"), each file opened by a standard tool (identify, pdfinfo and pdftoppm, gs,
// rsvg-convert and xmllint), and the PNG export agreeing with a screenshot of the canvas.
#include "tests/client/windows/maps/map_editor_fixture.h"
#include "client/draw/image.h"
#include "client/map/core/map_geometry.h"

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
    EXPECT_EQ(std::string(r.identifyType), out.substr(0, strlen(r.identifyType))) << out;
    EXPECT_NE(std::string::npos, out.find(std::to_string(size.height))) << out;
  }
  std::string pdf = exported(4, "map.pdf");
  int status = -1;
  std::string info = run("pdfinfo '" + pdf + "'", &status);
  EXPECT_EQ(0, status) << info;
  size_t pages = info.find("Pages:");
  ASSERT_NE(std::string::npos, pages) << info;
  EXPECT_EQ(1, atoi(info.c_str() + pages + 6)) << info;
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

// A small square of a picture: the pixels within radius of a point.
struct Patch {
  const char* what;
  Point centre;
  int radius;
  int tolerance;  // per channel: 0 but where a stroke's edges are anti-aliased
};

// The patches where the two pictures differ, as "what (x,y)" words.
std::string differingPatches(const drawtest::Pixels& a, const drawtest::Pixels& b, const std::vector<Patch>& patches) {
  std::string out;
  for (const Patch& patch : patches) {
    bool same = true;
    for (int y = patch.centre.y - patch.radius; y <= patch.centre.y + patch.radius; ++y)
      for (int x = patch.centre.x - patch.radius; x <= patch.centre.x + patch.radius; ++x)
        same = same && x >= 0 && y >= 0 && x < a.width && y < a.height && x < b.width && y < b.height &&
               b.matches(x, y, a.at(x, y), patch.tolerance);
    if (!same)
      out += std::string(out.empty() ? "" : ", ") + patch.what + " (" + std::to_string(patch.centre.x) + "," +
             std::to_string(patch.centre.y) + ")";
  }
  return out;
}

TEST_F(MapExportTest, PngExportAgreesWithTheScreen) {
  ZELK_REQUIRE_TOOLS("import", "convert");
  std::string png = exported(3, "map-screen.png");
  Size size = editor->getLastSize();
  drawtest::Pixels exportedPixels;
  ASSERT_TRUE(exportedPixels.read(png));
  ASSERT_EQ(size.width, exportedPixels.width);
  ASSERT_EQ(size.height, exportedPixels.height);

  // Places that say what the map shows: the fill of ed-a beside its label (clear of the
  // text, whose glyphs depend on the fonts), the empty map below it, and the middle of the
  // link from ed-a to ed-b.
  MapElementItem* a = editor->findElementItem(ED_A);
  ASSERT_TRUE(a);
  a->prepare();
  Rect bounds = rectMoved(a->getBounds(), Point() - editor->scrollOrigin);
  Point fill(bounds.left + 4, (bounds.top + bounds.bottom) / 2);
  Point empty = at(ED_A) + Point(0, 60);
  Point link = linkMiddle(LINK_AB);
  const std::vector<Patch> patches = {{"ed-a's fill", fill, 1, 0}, {"the empty map", empty, 2, 0}, {"the link", link, 1, 8}};
  // The export itself draws them: the map's background where nothing is, the element and the
  // link apart from it.
  COLORREF background = (COLORREF)editor->NetMapDrawer::getBackgroundColor();
  EXPECT_TRUE(exportedPixels.matches(empty.x, empty.y, background, 0));
  EXPECT_FALSE(exportedPixels.matches(fill.x, fill.y, background, 8)) << "no element in the export";
  EXPECT_FALSE(exportedPixels.matches(link.x, link.y, background, 8)) << "no link in the export";

  // The canvas painted, its frame in front, and nothing of the program over the places.
  canvas()->update();
  ASSERT_TRUE(bringToFront(canvas())) << "the frame did not come to the front";
  for (const Patch& patch : patches) {
    Point s = canvas()->clientToScreen(patch.centre);
    POINT pt = {s.x, s.y};
    ASSERT_EQ(canvas()->getHandle(), WindowFromPoint(pt)) << patch.what << " is covered";
  }
  // The display, read with import, shows the canvas once X has the painted pixels: read
  // until it agrees, for at most ten seconds. The crop's page offset is dropped (+repage),
  // so that the pixels count from the canvas's corner.
  Point origin = canvas()->clientToScreen(Point(0, 0));
  std::string shot = unixPath("map-screen-shot.png");
  std::string differing = "no screenshot";
  pump(
      [&] {
        ::remove(shot.c_str());
        int status = -1;
        run("import -window root -crop " + std::to_string(size.width) + "x" + std::to_string(size.height) + "+" +
                std::to_string(origin.x) + "+" + std::to_string(origin.y) + " +repage '" + shot + "'",
            &status);
        drawtest::Pixels screenPixels;
        if (status != 0 || !screenPixels.read(shot)) return false;
        if (screenPixels.width != size.width || screenPixels.height != size.height) {
          differing = "a screenshot of " + std::to_string(screenPixels.width) + "x" + std::to_string(screenPixels.height);
          return false;
        }
        differing = differingPatches(exportedPixels, screenPixels, patches);
        return differing.empty();
      },
      10000);
  EXPECT_EQ("", differing) << "the export and the screen differ";
}

}  // namespace
