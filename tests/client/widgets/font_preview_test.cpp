// Font samples and previews drawn with the session's fonts (DejaVu from the system's font
// folder standing in for the server's font files): the record kept and given back, the
// sizes asked for, "Sample Text" centred in the record's size and the fourteen preview
// lines growing down the window (ink measured on screenshots of the X display), and the
// fallbacks: no font manager draws no sample, an unknown file shows "No preview".
#include "client/draw/font_manager.h"
#include "client/draw/session_ui_services.h"
#include "client/session/session.h"
#include "client/widgets/font_preview.h"
#include "model/types/file.h"
#include "tests/client/drawing_test_util.h"
#include "tests/client/session_fixture.h"
#include "tests/gui/gui_test_util.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>
#include <cstring>
#include <fstream>

using namespace clienttest;
using namespace drawtest;

namespace {

const char* const DEJAVU = "/usr/share/fonts/truetype/dejavu/";

string windowsName(const std::string& unix) {
  std::string p = "Z:" + unix;
  for (char& c : p)
    if (c == '/') c = '\\';
  return string(p.c_str());
}


// A LOGFONTA record: height, weight, italic and face name at their offsets.
std::string logFont(const char* face, int32_t height, int32_t weight, bool italic) {
  std::string r(LOGFONT_RECORD_SIZE, '\0');
  memcpy(&r[0], &height, 4);
  memcpy(&r[16], &weight, 4);
  r[20] = italic ? 1 : 0;
  strncpy(&r[28], face, 31);
  return r;
}

bool closeEnough(COLORREF a, COLORREF b) {
  return abs((int)GetRValue(a) - (int)GetRValue(b)) <= 8 && abs((int)GetGValue(a) - (int)GetGValue(b)) <= 8 &&
         abs((int)GetBValue(a) - (int)GetBValue(b)) <= 8;
}

using Top = TopWidget;

// The bounds of the dark pixels of a screen area.
struct Ink {
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1, count = 0;
  Ink(const Screenshot& shot, const Rect& r) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        COLORREF c = shot.at(x, y);
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) >= 3 * 110) continue;
        ++count;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  }
};

class FontPreviewTest : public SessionTest {
protected:
  Ptr<Top> top;
  Ptr<FontManager> fonts;

  void SetUp() override {
    ZELK_REQUIRE_FILE(std::string(DEJAVU) + "DejaVuSans.ttf", "fonts-dejavu-core");
    ZELK_REQUIRE_FILE(std::string(DEJAVU) + "DejaVuSans-Bold.ttf", "fonts-dejavu-core");
    vector<string> files;
    files.push_back(windowsName(std::string(DEJAVU) + "DejaVuSans.ttf"));
    files.push_back(windowsName(std::string(DEJAVU) + "DejaVuSans-Bold.ttf"));
    fonts = new FontManager(files);
    installSessionUi(session)->setFontManager(fonts);
    top = new Top;
    ASSERT_TRUE(openTopWindow(top, "zelk_test_font_top", "fonts", Rect(200, 100, 200 + 700, 100 + 640),
                              WS_EX_TOPMOST, SWP_NOACTIVATE));
    top->getWindow()->show(true);
  }
  void TearDown() override {
    if (top && top->getWindow()) top->getWindow()->destroy();
    pumpUntil([] { return false; }, 50);
    if (session && session->getUi()) session->getUi()->setFontManager(nullptr);
  }
  // Places a child window and lets it paint.
  void place(IWindow* w, const Rect& r) {
    Rect p = r;
    w->setRect(nullptr, &p, 0);
    w->invalidate(false);
    w->update();
    pumpUntil([] { return false; }, 300);
  }
  Rect screenRect(IWindow* w) {
    Rect c = w->getClientRect();
    Point tl = w->clientToScreen(Point(0, 0));
    return Rect(tl.x, tl.y, tl.x + c.width(), tl.y + c.height());
  }
  bool shoot(const char* name, Screenshot& shot) {
    std::string base = unixPath(name);
    return shot.take(base + ".ppm", base + ".png");
  }
};

TEST_F(FontPreviewTest, TheSampleKeepsItsRecordAndAsksForItsSize) {
  Ptr<FontSample> sample(newFontSample(top, session));
  ASSERT_TRUE(sample->getWindow());
  EXPECT_EQ(sample->queryInterface(IID_WINDOW), sample->getWindow());
  EXPECT_EQ(sample->getWindow()->getStyle() & 0xFFFF0000u, 0x50010000u);
  std::string record = logFont("DejaVu Sans", -24, 700, false);
  sample->setValue(record.data());
  std::string back(LOGFONT_RECORD_SIZE, 'x');
  sample->getValue(&back[0]);
  EXPECT_EQ(back, record);
  EXPECT_TRUE(sample->isValid());
  EXPECT_TRUE(sample->getText().empty());
  sample->setEnabled(false);
  EXPECT_EQ(sample->getPreferredSize(100, 10), Size(150, 50));
  EXPECT_EQ(sample->getPreferredSize(300, 10), Size(300, 50));
  EXPECT_EQ(sample->getPreferredSize(-1, -1), Size(150, 50));
}

TEST_F(FontPreviewTest, TheSampleTextIsCentredInTheRecordsSize) {
  Ptr<FontSample> sample(newFontSample(top, session));
  Ptr<FontSample> tiny(newFontSample(top, session));
  std::string big = logFont("DejaVu Sans", -32, 700, false), little = logFont("DejaVu Sans", 12, 0, false);
  sample->setValue(big.data());
  tiny->setValue(little.data());
  place(sample->getWindow(), Rect(10, 10, 410, 110));
  place(tiny->getWindow(), Rect(10, 130, 410, 230));
  Screenshot shot;
  ASSERT_TRUE(shoot("font_sample", shot));
  Rect area = screenRect(sample->getWindow());
  Ink ink(shot, area);
  ASSERT_GT(ink.count, 200) << "\"Sample Text\" drawn";
  int centreX = (ink.left + ink.right) / 2 - area.left, centreY = (ink.top + ink.bottom) / 2 - area.top;
  EXPECT_NEAR(centreX, 200, 6) << "centred across";
  EXPECT_NEAR(centreY, 50, 10) << "centred down";
  Ink tinyInk(shot, screenRect(tiny->getWindow()));
  ASSERT_GT(tinyInk.count, 20);
  EXPECT_GT(ink.right - ink.left, 2 * (tinyInk.right - tinyInk.left)) << "32 pixels against 12";
  EXPECT_GT(ink.bottom - ink.top, 2 * (tinyInk.bottom - tinyInk.top) - 4);
}

TEST_F(FontPreviewTest, WithoutFontsTheSampleShowsOnlyItsBackground) {
  session->getUi()->setFontManager(nullptr);
  Ptr<FontSample> sample(newFontSample(top, session));
  std::string record = logFont("DejaVu Sans", -32, 0, false);
  sample->setValue(record.data());
  place(sample->getWindow(), Rect(10, 10, 410, 110));
  Screenshot shot;
  ASSERT_TRUE(shoot("font_sample_none", shot));
  Rect area = screenRect(sample->getWindow());
  EXPECT_EQ(Ink(shot, area).count, 0);
  EXPECT_TRUE(closeEnough(shot.at(area.left + 5, area.top + 5), GetSysColor(COLOR_BTNFACE)));
}

TEST_F(FontPreviewTest, ThePreviewShowsTheFileAtFourteenSizes) {
  Ptr<FontPreview> preview(newFontPreview(top, session));
  ASSERT_TRUE(preview->getWindow());
  EXPECT_EQ(preview->getWindow()->getStyle() & 0xFFFF0000u, 0x50000000u);
  Ptr<File> file = new File;
  file->id = 2;  // the bold file
  preview->setFile(file);
  EXPECT_EQ(preview->getFile(), file.get());
  place(preview->getWindow(), Rect(0, 0, 700, 640));
  Screenshot shot;
  ASSERT_TRUE(shoot("font_preview", shot));
  Rect area = screenRect(preview->getWindow());
  // The sunken frame.
  EXPECT_TRUE(closeEnough(shot.at(area.left, area.top + 50), GetSysColor(COLOR_BTNSHADOW)));
  EXPECT_TRUE(closeEnough(shot.at(area.right - 1, area.top + 50), GetSysColor(COLOR_BTNHIGHLIGHT)));
  // The fourteen lines from (5.5, 5.5) down, each as high as its size's line height
  // (about 1.16 times the size in DejaVu): the ink ends near the sum of those heights.
  Rect inner(area.left + 1, area.top + 1, area.right - 1, area.bottom - 1);
  Ink all(shot, inner);
  ASSERT_GT(all.count, 5000);
  EXPECT_NEAR(all.top - area.top, 7, 4);
  EXPECT_NEAR(all.left - area.left, 7, 3) << "each line starts at the left margin";
  int sum = 0;
  for (const uint32_t* size = FONT_PREVIEW_SIZES; *size; ++size) sum += *size;
  EXPECT_GT(all.bottom - area.top, sum) << "below the sum of the sizes";
  EXPECT_LT(all.bottom - area.top, sum * 14 / 10) << "above 1.4 times it";
  // The 8-pixel line is short; the large lines run past the window's right edge.
  Ink firstLine(shot, Rect(inner.left, area.top + 5, inner.right, area.top + 14));
  EXPECT_LT(firstLine.right - area.left, 350);
  Ink lastLine(shot, Rect(inner.left, all.bottom - 40, inner.right, all.bottom));
  EXPECT_GE(lastLine.right, inner.right - 20);
}

TEST_F(FontPreviewTest, AFileWithoutFontShowsNoPreview) {
  Ptr<FontPreview> preview(newFontPreview(top, session));
  Ptr<File> file = new File;
  file->id = 99;  // fontconfig lists no font of that id
  preview->setFile(file);
  place(preview->getWindow(), Rect(0, 0, 400, 300));
  Screenshot shot;
  ASSERT_TRUE(shoot("font_preview_none", shot));
  Rect area = screenRect(preview->getWindow());
  Ink ink(shot, Rect(area.left + 1, area.top + 1, area.right - 1, area.bottom - 1));
  ASSERT_GT(ink.count, 20) << "\"No preview\"";
  EXPECT_NEAR((ink.left + ink.right) / 2 - area.left, 200, 6);
  EXPECT_NEAR((ink.top + ink.bottom) / 2 - area.top, 150, 6);
  EXPECT_LT(ink.right - ink.left, 100) << "one short GDI text";
  // No file at all: the same.
  preview->setFile(nullptr);
  place(preview->getWindow(), Rect(0, 0, 400, 300));
  ASSERT_TRUE(shoot("font_preview_nofile", shot));
  EXPECT_EQ(Ink(shot, Rect(area.left + 1, area.top + 1, area.right - 1, area.bottom - 1)).count, ink.count);
}

}  // namespace
