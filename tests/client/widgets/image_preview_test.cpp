// The preview of a server picture file: its texts before and while the file is read, the
// picture fetched through the file operator over an in-process connection and painted
// shrunk to fit and centred (checked on a screenshot of the X display), and a pending read
// dropped with the window; the room it asks for.
#include "client/session/file_operator.h"
#include "client/session/session.h"
#include "client/widgets/image_preview.h"
#include "model/types/file.h"
#include "tests/client/drawing_test_util.h"
#include "tests/client/fake_file_store.h"
#include "tests/client/session_fixture.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

namespace image_preview_test {

using namespace clienttest;
using namespace drawtest;
using drawtest::pumpUntil;

namespace {

const uint32_t FILE_NAME = 0x106979, FILE_KIND = 0x10697B, FILE_SIZE = 0x10697C;

// The stored name gets an "images/" prefix that the display name lacks, so "red.png" is kept as
// "images/red.png". Under "data/files/" this is the key its bytes have in the store.
nv::message fileRecord(uint32_t id, const char* name, uint32_t size) {
  nv::message r = record(id, name);
  r.setString(FILE_NAME, string((std::string("images/") + name).c_str()));
  r.setU32(FILE_KIND, FILE_KIND_IMAGE);
  r.setU32(FILE_SIZE, size);
  return r;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

using Top = TopWidget;

// The store answers a read only when serveFiles() runs, so a test can stop between setFile() and
// the arrival of the data and check the state in between.
class Preview : public SessionTest {
protected:
  FakeFileStore store;
  AMirror* files = nullptr;
  Ptr<FileOperator> op;
  Ptr<Top> top;
  std::string red;

  void SetUp() override {
    // A 100 x 50 red picture made by ImageMagick.
    ZELK_REQUIRE_TOOLS("convert");
    run("convert -size 100x50 xc:'#ff0000' png:'" + unixPath("red.png") + "'");
    red = readAll(unixPath("red.png"));
    ASSERT_FALSE(red.empty());
    toRoot({rootEntry(3, "Server Configuration"), rootEntry(5, "File")});
    connection->deliver(page(last(103, nv::CMD_GETALL), {record(1, "config")}));
    // These keys must be "data/files/" plus the stored name that fileRecord() builds, or the read
    // finds no content.
    store.files["data/files/images/red.png"] = red;
    store.files["data/files/images/late.png"] = red;
    // The size in each record is the real byte count of the PNG, so the records agree with what
    // the store holds.
    files = loadList(5, {fileRecord(11, "red.png", (uint32_t)red.size()), fileRecord(12, "late.png", (uint32_t)red.size())});
    ASSERT_TRUE(files && files->isSynced());
    op = session->fileOperator();
    // A window of 202 x 202 at (300, 200) lets the tests turn preview coordinates into screen
    // coordinates by adding 300 and 200. It is topmost so that other windows do not cover it in
    // the screenshot.
    top = new Top;
    ASSERT_TRUE(openTopWindow(top, "zelk_test_preview_top", "preview", Rect(300, 200, 300 + 202, 200 + 202),
                              WS_EX_TOPMOST, SWP_NOACTIVATE));
  }
  // Also runs when SetUp() stopped early, hence the null checks. The window goes first, then 50 ms
  // of messages are pumped, and only then are the session's helpers released.
  void TearDown() override {
    if (top && top->getWindow()) top->getWindow()->destroy();
    pumpUntil([] { return false; }, 50);
    if (session) session->releaseHelpers();
  }
  // Each round fires the timers that are due and then lets the store answer what was sent. Six
  // rounds are enough for the small test picture to arrive whole.
  void serveFiles() {
    for (int i = 0; i < 6; ++i) {
      timers.tick(0);
      store.serve(*connection);
    }
  }
  // Returns the mirror's own object, not a copy. The cast is unchecked and relies on this list
  // holding File objects.
  File* fileOf(uint32_t id) { return static_cast<File*>(files->find(id)); }
};

}  // namespace

TEST(PreviewPlacement, ShrunkToFitAndCentred) {
  struct Case {
    Size natural;
    Rect expected;
  } cases[] = {
      // 1000 x 500 in 200 x 200 inside the frame: 200 x 100, 50 pixels from the top.
      {Size(1000, 500), Rect(1, 51, 201, 151)},
      // Small pictures are never enlarged, only centred.
      {Size(100, 50), Rect(51, 76, 151, 126)},
      // Too high only: the height decides.
      {Size(100, 400), Rect(76, 1, 126, 201)},
      {Size(200, 200), Rect(1, 1, 201, 201)},
  };
  for (const Case& c : cases) {
    // The area is a 202 x 202 window less a frame of one pixel. For 100 x 400 the factor is 200 /
    // 400, giving 50 x 200, and the left edge is 1 + (200 - 50) / 2 = 76.
    Rect r = ImagePreview::placePicture(c.natural, Rect(1, 1, 201, 201));
    EXPECT_EQ(r.left, c.expected.left) << c.natural.width << "x" << c.natural.height;
    EXPECT_EQ(r.top, c.expected.top) << c.natural.width << "x" << c.natural.height;
    EXPECT_EQ(r.right, c.expected.right) << c.natural.width << "x" << c.natural.height;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.natural.width << "x" << c.natural.height;
  }
}

TEST_F(Preview, TextsAndThePictureOnScreen) {
  Ptr<ImagePreview> preview(new ImagePreview(top, op));
  ASSERT_TRUE(preview->getWindow());
  Rect inner(0, 0, 202, 202);
  preview->getWindow()->setRect(nullptr, &inner, 0);
  EXPECT_EQ(preview->getStatusText(), "No image selected");
  Ptr<File> none(new File);
  // This id means that no file is chosen, so the text is the same as before the first setFile().
  none->id = 0xFFFFFFFF;
  preview->setFile(none);
  EXPECT_EQ(preview->getStatusText(), "No image selected");
  // A file the mirror does not know: no read starts.
  Ptr<File> unknown(new File);
  unknown->id = 99;
  preview->setFile(unknown);
  EXPECT_FALSE(preview->isReading());
  EXPECT_EQ(preview->getStatusText(), "No preview");

  // The read starts inside setFile(), but nothing can arrive before serveFiles(), so the loading
  // state can be checked without a race.
  preview->setFile(fileOf(11));
  EXPECT_TRUE(preview->isReading());
  EXPECT_EQ(preview->getStatusText(), "Loading...");
  serveFiles();
  ASSERT_TRUE(preview->getPicture());
  EXPECT_FALSE(preview->isReading());
  EXPECT_EQ(preview->getStatusText(), "");
  EXPECT_EQ(preview->getPicture()->getSize().width, 100);

  top->getWindow()->show(true);
  top->getWindow()->update();
  // The condition is never true, so this pumps messages for the full 700 ms and gives the painting
  // time to reach the display.
  pumpUntil([] { return false; }, 700);
  ZELK_REQUIRE_TOOLS("import");
  run("import -window root '" + unixPath("preview.png") + "'");
  Pixels shot;
  ASSERT_TRUE(shot.read(unixPath("preview.png")));
  // The picture centred: (51, 76)-(151, 126) inside the window at (300, 200).
  EXPECT_TRUE(shot.matches(300 + 60, 200 + 80, RGB(255, 0, 0), 8));
  // Right and bottom edges are exclusive, so (150, 125) is the last pixel of the picture.
  EXPECT_TRUE(shot.matches(300 + 150, 200 + 125, RGB(255, 0, 0), 8));
  // The wide tolerance makes the negative checks stricter: even a colour merely close to red would
  // fail them.
  EXPECT_FALSE(shot.matches(300 + 40, 200 + 80, RGB(255, 0, 0), 60));
  EXPECT_FALSE(shot.matches(300 + 60, 200 + 70, RGB(255, 0, 0), 60));
  // The complete copy is answered at once the next time.
  preview->setFile(fileOf(11));
  // serveFiles() is not called again, so the picture can only come from the data already fetched.
  EXPECT_FALSE(preview->isReading());
  EXPECT_TRUE(preview->getPicture());
}

TEST_F(Preview, RoomForAPictureOfTwoHundredPixels) {
  Ptr<ImagePreview> preview(new ImagePreview(top, op));
  EXPECT_EQ(preview->getPreferredSize(0, 0), Size(202, 202)) << "the minimum";
  // 0x4000 stands for no limit and must not be taken as a width to fill.
  EXPECT_EQ(preview->getPreferredSize(0x4000, 0x4000), Size(202, 202)) << "unbounded";
  EXPECT_EQ(preview->getPreferredSize(-1, -1), Size(202, 202)) << "no offer";
  EXPECT_EQ(preview->getPreferredSize(100, 50), Size(202, 202));
  // Only the width follows a larger offer; the height stays at 200 plus the two frame pixels.
  EXPECT_EQ(preview->getPreferredSize(350, 50), Size(350, 202)) << "wider when offered";
}

TEST_F(Preview, DestroyingTheWindowDropsThePendingRead) {
  Ptr<ImagePreview> preview(new ImagePreview(top, op));
  Rect inner(0, 0, 202, 202);
  preview->getWindow()->setRect(nullptr, &inner, 0);
  preview->setFile(fileOf(12));
  EXPECT_TRUE(preview->isReading());
  // "Loading..." in the middle, nothing above or below it.
  top->getWindow()->show(true);
  top->getWindow()->update();
  pumpUntil([] { return false; }, 700);
  run("import -window root '" + unixPath("loading.png") + "'");
  Pixels shot;
  ASSERT_TRUE(shot.read(unixPath("loading.png")));
  // Counts dark pixels in the rows from top up to but not including bottom. The columns start 20
  // pixels in, which keeps the frame out of the count, and blue is ignored.
  auto dark = [&](int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 300 + 20; x < 300 + 180; ++x)
        if (GetRValue(shot.at(x, y)) < 100 && GetGValue(shot.at(x, y)) < 100) ++n;
    return n;
  };
  EXPECT_GT(dark(200 + 90, 200 + 112), 20);
  EXPECT_EQ(dark(200 + 10, 200 + 80), 0);
  EXPECT_EQ(dark(200 + 122, 200 + 190), 0);
  preview->getWindow()->destroy();
  EXPECT_FALSE(preview->isReading());
  // The store gets its chance to answer after the window is gone; the preview object is still held
  // here and must not take up a late picture.
  serveFiles();
  EXPECT_FALSE(preview->getPicture());
  EXPECT_EQ(preview->getStatusText(), "No preview");
}

}  // namespace image_preview_test
