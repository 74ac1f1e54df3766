// The file's property window over the test server's demo seed on the test's display: the
// rows by kind, a kind the client does not know shown by its number; the picture preview
// on the screen against the same file decoded by gdk-pixbuf (PNG) and by rsvg-convert
// (SVG); the sound played through Wine's audio driver into a private PulseAudio null sink
// and measured with sox; the font file's sample lines drawn; a server file name that tries
// to climb out of the cache folder fetched inside it.
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/host_tools.h"
#include "tests/client/windows/window_peer_fixture.h"
#include "tests/client/windows/view_rows.h"
#include "tests/gui/pulse_server.h"
#include "client/draw/font_manager.h"
#include "client/session/file_operator.h"
#include "client/widgets/font_preview.h"
#include "client/widgets/image_preview.h"
#include "client/widgets/sound_view.h"
#include "client/windows/files/file_window.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/sound_player.h"
#include "gui/textviews.h"
#include "model/types/file.h"
#include <cmath>
#include <set>

using namespace panetest;

namespace {

const uint32_t ROUTER_PNG = 8001, SWITCH_SVG = 8002, EVIL_PNG = 8005, ALARM_WAV = 8011, FONT = 8021, LOG = 8052,
               MYSTERY = 8057;

struct Rgb {
  int r, g, b;
};

// Raw RGB rows of a picture as ImageMagick reads it.
std::vector<Rgb> rgbOf(const std::string& file, int width, int height, const std::string& crop = std::string()) {
  std::string raw = run("convert '" + file + "'" + crop + " -depth 8 rgb:- | od -An -v -tu1");
  std::istringstream in(raw);
  std::vector<int> bytes;
  for (int v; in >> v;) bytes.push_back(v);
  std::vector<Rgb> out;
  for (size_t i = 0; i + 2 < bytes.size() && out.size() < (size_t)(width * height); i += 3)
    out.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  return out;
}

// The pixels of a picture as gdk-pixbuf decodes it (gdk-pixbuf-csource --raw: a C string of
// the pixel data after a 24-byte header; RGB or RGBA by the row stride).
std::vector<Rgb> gdkPixbufDecode(const std::string& file, int& width, int& height) {
  std::string script = unixPath("pixdata.py");
  {
    std::ofstream py(script);
    py << "import re,sys,struct\n"
          "src=sys.stdin.read()\n"
          "body=src[src.index('{'):src.rindex('}')]\n"
          "lits=re.findall(r'\"((?:[^\"\\\\]|\\\\.)*)\"', body)\n"
          // Each literal alone: C splits "\0" "0" so that the digit is no part of the escape.
          "data=b''.join(bytes(l,'latin1').decode('unicode_escape').encode('latin1') for l in lits)\n"
          "magic,length,kind,stride,w,h=struct.unpack('>4sIIIII',data[:24])\n"
          "px=data[24:]\n"
          "bpp=4 if kind&0xff==2 else 3\n"
          "print(w,h)\n"
          "for y in range(h):\n"
          "  for x in range(w):\n"
          "    o=y*stride+x*bpp\n"
          "    print(px[o],px[o+1],px[o+2])\n";
  }
  std::istringstream in(run("gdk-pixbuf-csource --raw '" + file + "' | python3 '" + script + "'"));
  std::vector<Rgb> out;
  in >> width >> height;
  for (Rgb p; in >> p.r >> p.g >> p.b;) out.push_back(p);
  return out;
}

int distance(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

class FileWindowTest : public windowtest::WindowPeerTest {
protected:
  static void SetUpTestSuite() {
    pulse = new pulsetest::PulseServer;
    if (!pulse->start()) problem = pulse->error();
  }
  static void TearDownTestSuite() {
    releaseSoundPlayer();
    delete pulse;
    pulse = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(problem.empty()) << problem;
    WindowPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    registerFileWindows();
    files = session->mirrorOf<File>();
    ASSERT_TRUE(files && pump([&] { return files->isSynced() && files->find(MYSTERY); }));
    dataDir = control("data-dir");
  }
  void TearDown() override {
    if (session && session->getUi()) session->getUi()->setFontManager(nullptr);
    fonts = nullptr;
    WindowPeerTest::TearDown();
    releaseSoundPlayer();
  }
  FileWindow* window(uint32_t id) { return open<FileWindow>(files, {id}); }
  std::string info(ObjectWindow* w, const char* caption) {
    InfoView* v = dynamic_cast<InfoView*>(viewrows::viewNamed(w->getForm()->getViewGroup(), caption));
    return v ? text(v->shownText()) : "(no row)";
  }
  // The preview's picture on the screen, against the reference pixels.
  void expectShown(ImagePreview* preview, const std::vector<Rgb>& expected, int width, int height) {
    ASSERT_TRUE(pump([&] { return preview->getPicture() != nullptr; }, 15000)) << text(preview->getStatusText());
    IWindow* w = preview->getWindow();
    w->invalidate(true);
    w->update();
    settle(300);
    Rect client = w->getClientRect();
    Rect inner(client.left + 1, client.top + 1, client.right - 1, client.bottom - 1);
    Rect at = ImagePreview::placePicture(Size(width, height), inner);
    ASSERT_EQ(at.width(), width) << "shown at its own size";
    Point origin = w->clientToScreen(Point(at.left, at.top));
    std::string shot = unixPath("shot.png");
    run("import -window root '" + shot + "'");
    std::vector<Rgb> shown = rgbOf(shot, width, height,
                                   " -crop " + std::to_string(width) + "x" + std::to_string(height) + "+" +
                                       std::to_string(origin.x) + "+" + std::to_string(origin.y) + " +repage");
    ASSERT_EQ(shown.size(), expected.size());
    int worst = 0;
    for (size_t i = 0; i < shown.size(); ++i) worst = std::max(worst, distance(shown[i], expected[i]));
    EXPECT_LE(worst, 12) << "the screen's pixels are the decoded file's";
  }

  AMirror* files = nullptr;
  std::string dataDir;
  static pulsetest::PulseServer* pulse;
  static std::string problem;
};

pulsetest::PulseServer* FileWindowTest::pulse = nullptr;
std::string FileWindowTest::problem;

TEST_F(FileWindowTest, RowsByKind) {
  struct Case {
    uint32_t id;
    std::vector<std::string> rows;
    const char* type;
  } cases[] = {
      {ROUTER_PNG, {"Name", "Type", "Size", "(widget)"}, "image"},
      {ALARM_WAV, {"Name", "Type", "Size", "Preview"}, "sound"},
      {FONT, {"Name", "Type", "Size", "(widget)"}, "font"},
      {LOG, {"Name", "Type", "Size"}, "log"},
      {MYSTERY, {"Name", "Type", "Size"}, "42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    FileWindow* w = window(c.id);
    ASSERT_TRUE(w);
    Ptr<ObjectWindow> hold(w);
    EXPECT_EQ(viewrows::rowsOf(w->getForm()->getViewGroup()), c.rows);
    EXPECT_EQ(info(w, "Type"), c.type);
    EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_COPY));
    EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_NOTES));
    EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_REMOVE));
    expectOkSendsNothing(w);
  }
}

TEST_F(FileWindowTest, ThePicturePreviewShowsTheDecodedFile) {
  ZELK_REQUIRE_TOOLS("gdk-pixbuf-csource", "python3", "rsvg-convert", "convert", "import");
  int width = 0, height = 0;
  std::vector<Rgb> png = gdkPixbufDecode(dataDir + "/files/images/router.png", width, height);
  ASSERT_EQ(width, 48);
  ASSERT_EQ(height, 32);
  ASSERT_EQ(png.size(), 48u * 32u);
  FileWindow* w = window(ROUTER_PNG);
  ASSERT_TRUE(w && w->getImagePreview());
  Ptr<ObjectWindow> hold(w);
  ASSERT_TRUE(toFront(w));
  expectShown(w->getImagePreview(), png, width, height);
  w->close();

  // The SVG as rsvg-convert renders it.
  std::string svgPng = unixPath("switch.png");
  run("rsvg-convert '" + dataDir + "/files/images/switch.svg' -o '" + svgPng + "'");
  std::vector<Rgb> svg = rgbOf(svgPng, 40, 30);
  ASSERT_EQ(svg.size(), 40u * 30u);
  w = window(SWITCH_SVG);
  ASSERT_TRUE(w && w->getImagePreview());
  Ptr<ObjectWindow> second(w);
  ASSERT_TRUE(toFront(w));
  expectShown(w->getImagePreview(), svg, 40, 30);
}

TEST_F(FileWindowTest, TheSoundPlaysIntoTheSink) {
  ZELK_REQUIRE_TOOLS("pulseaudio", "pactl", "parec", "sox");
  FileWindow* w = window(ALARM_WAV);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  SoundView* sound = w->getSoundView();
  ASSERT_TRUE(sound);
  ButtonBar* bar = sound->getButtons();
  ASSERT_TRUE(pump([&] { return bar->findItem(SoundView::PLAY_ITEM)->enabled; }, 15000)) << "the file arrives";
  pulsetest::PulseRecorder recorder(*pulse);
  ASSERT_TRUE(recorder.connected());
  pressItem(bar, SoundView::PLAY_ITEM, [&] { return sound->isPlaying(); });
  ASSERT_TRUE(recorder.levelReaches(0.3, 10000)) << "the sink hears the tone";
  ASSERT_TRUE(pump([&] { return !sound->isPlaying(); }, 10000)) << "the sound ends";
  recorder.stop();
  double frequency = recorder.stat("Rough   frequency");
  EXPECT_NEAR(frequency, 440, 40) << "the tone the server keeps";
}

TEST_F(FileWindowTest, TheFontsSampleLinesAreDrawn) {
  ZELK_REQUIRE_TOOLS("import", "convert");
  fonts = new FontManager(session);
  session->getUi()->setFontManager(fonts);
  FileWindow* w = window(FONT);
  ASSERT_TRUE(w && w->getFontPreview());
  Ptr<ObjectWindow> hold(w);
  FontPreview* preview = w->getFontPreview();
  // The font arrives and fontconfig lists it: the preview shows its lines.
  ASSERT_TRUE(pump([&] { return fonts->getFaceForFile(FONT) != nullptr; }, 20000)) << "the font file arrives";
  ASSERT_TRUE(toFront(w));
  IWindow* pw = preview->getWindow();
  pw->invalidate(true);
  pw->update();
  settle(300);
  Rect client = pw->getClientRect();
  ASSERT_GE(client.height(), 100) << "room for the lines";
  Point origin = pw->clientToScreen(Point(0, 0));
  std::string shot = unixPath("font.png");
  run("import -window root -crop " + std::to_string(client.width()) + "x" + std::to_string(client.height()) + "+" +
      std::to_string(origin.x) + "+" + std::to_string(origin.y) + " +repage '" + shot + "'");
  std::vector<Rgb> px = rgbOf(shot, client.width(), client.height());
  ASSERT_EQ(px.size(), (size_t)(client.width() * client.height()));
  // Dark text on the light field, in many rows (the sizes grow downwards).
  std::set<int> inkRows;
  size_t ink = 0;
  for (int y = 2; y < client.height() - 2; ++y)
    for (int x = 2; x < client.width() - 2; ++x)
      if (px[y * client.width() + x].r < 100) {
        ++ink;
        inkRows.insert(y);
      }
  EXPECT_GT(ink, 500u) << "the sample lines";
  EXPECT_GT(inkRows.size(), 40u);
}

TEST_F(FileWindowTest, AFileNameThatClimbsIsFetchedInsideTheCache) {
  FileWindow* w = window(EVIL_PNG);
  ASSERT_TRUE(w && w->getImagePreview());
  Ptr<ObjectWindow> hold(w);
  ASSERT_TRUE(pump([&] { return w->getImagePreview()->getPicture() != nullptr; }, 15000));
  FileOperator* operations = session->fileOperator();
  std::string cache = text(operations->cacheDirectory()), local = text(operations->cachedPath(EVIL_PNG));
  ASSERT_FALSE(cache.empty());
  EXPECT_EQ(local.rfind(cache, 0), 0u) << local << " outside " << cache;
  // A name of the cache's making, in the cache itself: the server's "../" became plain
  // characters of that one name.
  std::string rest = local.substr(cache.size() + (cache.back() == '\\' ? 0 : 1));
  EXPECT_EQ(rest.find_first_of("\\/"), std::string::npos) << "no folder below the cache: " << local;
  EXPECT_NE(rest, "..");
  EXPECT_NE(rest.find("evil.png"), std::string::npos) << local;
}

}  // namespace
