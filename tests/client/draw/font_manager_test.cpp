// Fonts from font files of the program's own (DejaVu from the system's folder here): the
// families and styles found (checked against fc-scan), matching by family and style,
// LOGFONTA records, cairo fonts with their metrics, measuring, wrapping and drawing text.
#include "base/ostream.h"
#include "client/draw/font_manager.h"
#include "client/draw/image.h"
#include "tests/client/drawing_test_util.h"
#include "tests/gui/gui_test_util.h"
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

using namespace drawtest;

namespace {

const char* const DEJAVU = "/usr/share/fonts/truetype/dejavu/";
const char* const FILES[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif-BoldItalic.ttf",
                             "DejaVuSansMono.ttf", "DejaVuSans-Oblique.ttf"};

string windowsName(const std::string& unix) {
  std::string p = "Z:" + unix;
  for (char& c : p)
    if (c == '/') c = '\\';
  return string(p.c_str());
}

vector<string> fontFiles() {
  vector<string> files;
  for (const char* f : FILES) files.push_back(windowsName(std::string(DEJAVU) + f));
  return files;
}

// The first of the font files that is missing, or null. Set-up installs them (the packages
// fonts-dejavu-core and fonts-dejavu-extra); the counts below hold for exactly these files.
const char* missingFont() {
  for (const char* f : FILES) {
    std::ifstream in(std::string(DEJAVU) + f);
    if (!in) return f;
  }
  return nullptr;
}

// Family and style of the FreeType face that a cairo face draws with.
std::string faceName(FontFace* face) {
  cairo_matrix_t m, identity;
  cairo_matrix_init_scale(&m, 12, 12);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_scaled_font_t* font = cairo_scaled_font_create(face->getHandle(), &m, &identity, options);
  cairo_font_options_destroy(options);
  std::string name = "(not FreeType)";
  if (cairo_scaled_font_get_type(font) == CAIRO_FONT_TYPE_FT) {
    FT_Face ft = cairo_ft_scaled_font_lock_face(font);
    if (ft) name = std::string(ft->family_name) + " " + ft->style_name;
    cairo_ft_scaled_font_unlock_face(font);
  }
  cairo_scaled_font_destroy(font);
  return name;
}

// A transparent surface with the text drawn in black by the caller; the ink's bounds.
struct Ink {
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
  int pixels = 0;
  void scan(cairo_surface_t* s) {
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    for (int y = 0; y < h; ++y) {
      const uint32_t* row = (const uint32_t*)(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
      for (int x = 0; x < w; ++x)
        if ((row[x] >> 24) > 128) {
          ++pixels;
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
  }
};

class Fonts : public ::testing::Test {
protected:
  void SetUp() override {
    const char* missing = missingFont();
    ASSERT_EQ(missing, nullptr) << DEJAVU << missing << " is missing (fonts-dejavu-core, fonts-dejavu-extra)";
    manager = new FontManager(fontFiles());
  }
  Ptr<FontManager> manager;
};

}  // namespace

TEST_F(Fonts, FamiliesAndStylesAsFcScanSeesThem) {
  // What fontconfig's own scanner says of each file: family, weight, slant.
  std::vector<std::string> order;
  std::map<std::string, uint32_t> expected;
  for (const char* f : FILES) {
    std::string out = run(std::string("fc-scan --format '%{family[0]}|%{weight}|%{slant}\\n' '") + DEJAVU + f + "'");
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      std::string family = line.substr(0, line.find('|'));
      int weight = atoi(line.substr(line.find('|') + 1).c_str());
      int slant = atoi(line.substr(line.rfind('|') + 1).c_str());
      bool bold = weight == 200, italic = slant == 100 || slant == 110;
      if (!expected.count(family)) order.push_back(family);
      expected[family] |= 1u << (2 * italic + bold);
    }
  }
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(expected["DejaVu Sans"], FontFamily::NORMAL | FontFamily::BOLD | FontFamily::ITALIC);
  EXPECT_EQ(expected["DejaVu Serif"], (uint32_t)FontFamily::BOLD_ITALIC);
  IEnum* families = manager->getFamilies();
  std::vector<std::string> found;
  for (BaseObject* o = families->next(nullptr); o; o = families->next(o)) {
    FontFamily* f = static_cast<FontFamily*>(o);
    found.push_back(f->name.c_str());
    EXPECT_EQ(f->styles, expected[f->name.c_str()]) << f->name.c_str();
  }
  EXPECT_EQ(found, order);
  EXPECT_EQ(manager->fontCount(), 5u);
}

TEST_F(Fonts, RebuildAnnouncesAResetAndFindsTheSameFamilies) {
  std::vector<uint32_t> codes;
  Ptr<IBase> handle(manager->getFamilies()->subscribe([&](uint32_t code, void*) { codes.push_back(code); }));
  manager->rebuildConfig();
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes[0], 3u);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 3u), 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 1u), 5);
  uint32_t n = 0;
  for (BaseObject* o = manager->getFamilies()->next(nullptr); o; o = manager->getFamilies()->next(o)) ++n;
  EXPECT_EQ(n, 3u);
}

TEST_F(Fonts, FacesMatchedByFamilyAndStyle) {
  struct Case {
    const char* family;
    bool bold, italic;
    const char* face;
  } cases[] = {
      {"DejaVu Sans", false, false, "DejaVu Sans Book"},
      {"DejaVu Sans", true, false, "DejaVu Sans Bold"},
      {"DejaVu Sans", false, true, "DejaVu Sans Oblique"},
      {"DejaVu Serif", true, true, "DejaVu Serif Bold Italic"},
      {"DejaVu Sans Mono", false, false, "DejaVu Sans Mono Book"},
  };
  for (const Case& c : cases) {
    FontFace* face = manager->getFace(c.family, c.bold, c.italic);
    ASSERT_TRUE(face);
    EXPECT_EQ(faceName(face), c.face) << c.family << " " << c.bold << c.italic;
    // Cached by the triple.
    EXPECT_EQ(manager->getFace(c.family, c.bold, c.italic), face);
  }
  // A family of no file: one of the files' fonts all the same, kept under the asked key.
  FontFace* other = manager->getFace("Arial Black", false, false);
  EXPECT_NE(faceName(other), "(not FreeType)");
  EXPECT_EQ(manager->getFace("Arial Black", false, false), other);
  // No family asked: fontconfig's choice among the files.
  EXPECT_NE(faceName(manager->getFace("", false, false)).find("DejaVu"), std::string::npos);
}

TEST(FontsWithoutFiles, FallBackToCairosOwnFont) {
  Ptr<FontManager> empty(new FontManager(vector<string>()));
  FontFace* face = empty->getFace("DejaVu Sans", false, false);
  ASSERT_TRUE(face);
  EXPECT_EQ(cairo_font_face_get_type(face->getHandle()), CAIRO_FONT_TYPE_TOY);
  // Not kept under the key, but the one fallback face every time.
  EXPECT_EQ(empty->getFace("Other", true, true), face);
  ScaledFont* font = empty->getScaledFont(face, 14);
  EXPECT_GT(font->getLineHeight(), 10);
  EXPECT_GT(font->measure("text").width, 10);
  EXPECT_EQ(empty->getFamilies()->next(nullptr), nullptr);
  // A file that is no font is logged and left out.
  std::ofstream(unixPath("nofont.ttf")) << "not a font";
  LogCapture log;
  Ptr<FontManager> broken(new FontManager(vector<string>{winPath("nofont.ttf"), winPath("missing.ttf")}));
  std::string text = log.stop();
  EXPECT_NE(text.find("ERROR: FT_New_Memory_Face: "), std::string::npos) << text;
  EXPECT_NE(text.find("ERROR: cannot read font file "), std::string::npos) << text;
  EXPECT_EQ(broken->fontCount(), 0u);
}

TEST_F(Fonts, LogFontRecords) {
  LOGFONTA lf;
  memset(&lf, 0, sizeof lf);
  strcpy(lf.lfFaceName, "DejaVu Serif");
  lf.lfHeight = -18;
  lf.lfWeight = 700;
  lf.lfItalic = 1;
  string bytes((const char*)&lf, sizeof lf);
  ScaledFont* font = manager->getScaledFontForLogFont(bytes);
  ASSERT_TRUE(font);
  FT_Face ft = cairo_ft_scaled_font_lock_face(font->getHandle());
  ASSERT_TRUE(ft);
  EXPECT_STREQ(ft->family_name, "DejaVu Serif");
  EXPECT_STREQ(ft->style_name, "Bold Italic");
  cairo_ft_scaled_font_unlock_face(font->getHandle());
  cairo_matrix_t m;
  cairo_scaled_font_get_font_matrix(font->getHandle(), &m);
  EXPECT_EQ(m.xx, 18);
  EXPECT_EQ(m.yy, 18);
  // Weight 699 is not bold; a record cut short is padded with zeros: no face name, which
  // asks for "Bistream Vera Sans", and no file has it.
  lf.lfWeight = 699;
  EXPECT_EQ(manager->getFaceForLogFont(&lf), manager->getFace("DejaVu Serif", false, true));
  ScaledFont* cut = manager->getScaledFontForLogFont(string((const char*)&lf, 10));
  EXPECT_EQ(cut, manager->getScaledFont(manager->getFace("Bistream Vera Sans", false, false), 18));
  // Scaled fonts are cached by face and size.
  EXPECT_EQ(manager->getScaledFontForLogFont(bytes), manager->getScaledFontForLogFont(bytes));
  EXPECT_NE(manager->getScaledFont(manager->getFace("DejaVu Sans", false, false), 10),
            manager->getScaledFont(manager->getFace("DejaVu Sans", false, false), 11));
  cairo_scaled_font_get_font_matrix(manager->getHeadlineFont()->getHandle(), &m);
  EXPECT_EQ(m.yy, 20);
}

TEST_F(Fonts, FaceOfAFile) {
  FontFace* bold = manager->getFaceForFile(2);
  ASSERT_TRUE(bold);
  Ptr<FontFace> keep(bold);
  EXPECT_EQ(faceName(bold), "DejaVu Sans Bold");
  EXPECT_EQ(manager->getFaceForFile(99), nullptr);
}

TEST_F(Fonts, MeasuringLines) {
  ScaledFont* font = manager->getScaledFont(manager->getFace("DejaVu Sans", false, false), 16);
  double lineHeight = font->getLineHeight();
  EXPECT_GT(lineHeight, 16);
  EXPECT_LT(lineHeight, 24);
  EXPECT_GT(font->getAscent(), 10);
  EXPECT_LT(font->getAscent(), lineHeight);
  // An empty text is one empty line.
  EXPECT_EQ(font->measure(""), Size(0, (int32_t)lineHeight));
  Size one = font->measure("short");
  Size two = font->measure("short\r\na longer second line");
  EXPECT_EQ(two.height, (int32_t)(2 * lineHeight));
  EXPECT_EQ(two.width, (int32_t)font->getTextSize("a longer second line").width);
  EXPECT_GT(two.width, one.width);
  // The free function with the context's font gives the same.
  Ptr<ISurface> s(newBlankSurface(Size(10, 10)));
  cairo_t* cr = createCairoContext(s->getSurface());
  cairo_set_scaled_font(cr, font->getHandle());
  EXPECT_EQ(measureText(cr, "short\r\na longer second line"), two);
  cairo_destroy(cr);
  // The face's own line height at a size, set on the context.
  cr = createCairoContext(s->getSurface());
  EXPECT_EQ(manager->getFace("DejaVu Sans", false, false)->getLineHeight(cr, 16), (int32_t)lineHeight);
  cairo_destroy(cr);
  Ptr<FontFace> noFace(new FontFace(nullptr));
  EXPECT_EQ(noFace->getLineHeight(nullptr, 16), 0);
  // A font without cairo object measures nothing.
  Ptr<ScaledFont> none(new ScaledFont(nullptr));
  EXPECT_EQ(none->measure("abc"), Size());
  EXPECT_EQ(none->getTextSize("abc").width, 0);
}

TEST_F(Fonts, TextBlockWrapsMeasuresAndDraws) {
  ScaledFont* font = manager->getScaledFont(manager->getFace("DejaVu Sans", false, false), 14);
  const char* text = "The quick brown fox jumps over the lazy dog\r\nand a second paragraph";
  TextBlock block;
  ASSERT_TRUE(block.setText(font, text, 120, -1));
  ASSERT_GE(block.getLines().size(), 4u);
  for (const string& line : block.getLines()) EXPECT_LE(font->getTextSize(line).width, 120) << line.c_str();
  EXPECT_EQ(block.getLines()[0], string("The quick brown"));
  Size size = block.measure();
  EXPECT_LE(size.width, 120);
  EXPECT_EQ(size.height, (int32_t)font->getLineHeight() * (int32_t)block.getLines().size());

  // Drawn left and right aligned: the ink starts at x, or ends at x + the block width.
  for (int alignment : {TextBlock::LEFT, TextBlock::RIGHT}) {
    Ptr<ISurface> s(newBlankSurface(Size(200, 200)));
    cairo_t* cr = createCairoContext(s->getSurface());
    cairo_set_source_rgb(cr, 0, 0, 0);
    block.draw(cr, 20, 10, alignment);
    cairo_destroy(cr);
    Ink ink;
    ink.scan(s->getSurface());
    ASSERT_GT(ink.pixels, 100);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 10 + size.height + 2);
    if (alignment == TextBlock::LEFT) {
      EXPECT_NEAR(ink.left, 20, 2);
    } else {
      EXPECT_NEAR(ink.right, 20 + 120, 3);
    }
    s->saveToFile(winPath(alignment ? "block-right.png" : "block-left.png"), PIXBUF_PNG);
  }

  // Two line heights: the third line is refused, two are kept.
  int32_t twoLines = (int32_t)(2 * font->getLineHeight());
  EXPECT_FALSE(block.setText(font, text, 120, twoLines));
  EXPECT_EQ(block.getLines().size(), 2u);
  // Without a width limit the measured width becomes the block's width.
  EXPECT_TRUE(block.setText(font, "one\r\ntwo three", -1, -1));
  EXPECT_EQ(block.getLines().size(), 2u);
  EXPECT_EQ(block.measure().width, (int32_t)font->getTextSize("two three").width);
  EXPECT_EQ(block.getBlockWidth(), block.measure().width);
  block.release();
  EXPECT_TRUE(block.getLines().empty());
}

TEST_F(Fonts, CentredText) {
  ScaledFont* font = manager->getScaledFont(manager->getFace("DejaVu Sans", true, false), 16);
  Ptr<ISurface> s(newBlankSurface(Size(300, 100)));
  cairo_t* cr = createCairoContext(s->getSurface());
  cairo_set_scaled_font(cr, font->getHandle());
  cairo_set_source_rgb(cr, 0, 0, 0);
  drawCentredText(cr, Point(50, 20), Size(200, 60), "Centred\r\nin the area");
  cairo_destroy(cr);
  Ink ink;
  ink.scan(s->getSurface());
  ASSERT_GT(ink.pixels, 100);
  // The wider line decides the ink's margins: equal on both sides within rounding.
  EXPECT_NEAR(ink.left - 50, 250 - ink.right, 4);
  EXPECT_GE(ink.top, 20);
  EXPECT_LE(ink.bottom, 20 + (int)(2 * font->getLineHeight()) + 2);
}
