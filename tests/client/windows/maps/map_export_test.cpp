// The map editor's export in every format it offers ("bmp", "jpeg", "png", "pdf", "ps",
// "svg"), each file opened by a standard tool (identify, pdfinfo and pdftoppm, gs,
// rsvg-convert and xmllint).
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

}  // namespace
