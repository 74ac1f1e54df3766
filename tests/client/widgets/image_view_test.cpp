// The image view over the device types of the test server's demo and picture files that the
// server keeps (made by ImageMagick into its data directory): "none" with the preview's
// empty state, an image chosen with real input whose picture the preview fetches and shows
// at once while the device type changes only when the form applies, "Images" opening the
// window of the image files once, an image the server adds while the form is open, and the
// view without a caption.
#include "live_views_fixture.h"  // first: Winsock's headers before the C library's
#include "client/widgets/session_view_factories.h"
#include "model/types/file.h"
#include "tests/host_tools.h"
#include <sys/stat.h>
#include <algorithm>

namespace image_view_test {

using namespace liveviews;
using liveviews::text;

namespace {

class ImageViewTest : public LiveViewsTest {
protected:
  AMirror* files = nullptr;
  Ptr<DeviceType> type;
  std::string dataDir;

  void SetUp() override {
    LiveViewsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ZELK_REQUIRE_TOOLS("convert");
    files = loaded<File>();
    type = copyOf<DeviceType>(1200);
    ASSERT_TRUE(files && type);
    dataDir = control("data-dir");
    ASSERT_FALSE(dataDir.empty());
    mkdir((dataDir + "/files").c_str(), 0755);
    addImage(8001, "red.png", "#ff0000", "100x50");
    addImage(8002, "blue.png", "#0000ff", "40x40");
    // A sound file among them: not offered.
    control("add 5 id=8003 name=ring.wav fullName=ring.wav type=2 size=4");
    ASSERT_TRUE(pump([&] { return files->find(8001) && files->find(8002) && files->find(8003); }));
  }
  void TearDown() override {
    type = nullptr;
    LiveViewsTest::TearDown();
  }
  // A picture file of the server and its File object.
  void addImage(uint32_t id, const char* name, const char* colour, const char* size) {
    std::string path = dataDir + "/files/" + name;
    drawtest::run(std::string("convert -size ") + size + " xc:'" + colour + "' png:'" + path + "'");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
    control("add 5 id=" + std::to_string(id) + " name=" + name + " fullName=" + name + " type=1 size=" +
            std::to_string(st.st_size));
  }
  std::string shown(ImageView* v) { return text(v->getChoice()->getCombo()->getText()); }
  std::vector<std::string> offered(ImageView* v) {
    std::vector<std::string> out;
    IEnum* c = v->getChoices();
    for (BaseObject* o = c->next(nullptr); o; o = c->next(o)) out.push_back(text(c->itemName(o)));
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(ImageViewTest, AChosenImageIsPreviewedAtOnceAndStoredOnApply) {
  ASSERT_EQ(type->imageID, 0xFFFFFFFFu);
  ImageView* view = add(newImageView(session, "Image", &type->imageID));
  EXPECT_EQ(offered(view), (std::vector<std::string>{"blue.png", "none", "red.png"}));
  EXPECT_EQ(shown(view), "none");
  ImagePreview* preview = view->getPreview();
  ASSERT_TRUE(preview && preview->getWindow());
  EXPECT_EQ(text(preview->getStatusText()), "No image selected");
  EXPECT_FALSE(view->isChanged());

  ASSERT_TRUE(choose(view->getChoice()->getCombo(), "r"));
  ASSERT_TRUE(pump([&] { return shown(view) == "red.png"; }, 3000)) << shown(view);
  ASSERT_TRUE(pump([&] { return preview->getPicture() != nullptr; })) << text(preview->getStatusText());
  EXPECT_EQ(preview->getPicture()->getSize().width, 100);
  EXPECT_EQ(view->getChoice()->getCaption()->stateColour(), BLUE);
  EXPECT_EQ(type->imageID, 0xFFFFFFFFu) << "nothing before apply";

  // The picture on the screen, inside the preview.
  preview->getWindow()->update();
  settle(300);
  drawtest::run("import -window root '" + drawtest::unixPath("image_view.png") + "'");
  drawtest::Pixels shot;
  ASSERT_TRUE(shot.read(drawtest::unixPath("image_view.png")));
  Rect r = preview->getWindow()->getClientRect();
  Point centre = preview->getWindow()->clientToScreen(Point(r.width() / 2, r.height() / 2));
  EXPECT_TRUE(shot.matches(centre.x, centre.y, RGB(255, 0, 0), 8));

  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(type->imageID, 8001u);
  // Back to none: the preview's empty state again.
  ASSERT_TRUE(choose(view->getChoice()->getCombo(), "n"));
  ASSERT_TRUE(pump([&] { return shown(view) == "none"; }, 3000));
  EXPECT_EQ(text(preview->getStatusText()), "No image selected");
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(type->imageID, 0xFFFFFFFFu);
}

TEST_F(ImageViewTest, ImagesOpensTheWindowOfTheImageFilesOnce) {
  ImageView* view = add(newImageView(session, "Image", &type->imageID));
  ButtonBar* bar = view->getButtons();
  Rect r = bar->itemRect(ImageView::IMAGES_ITEM);
  Point p = bar->getWindow()->clientToScreen(Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  formtest::xdoMove(p);
  formtest::xdo("click 1");
  ASSERT_TRUE(pump([&] { return !Opened::get().calls.empty(); }, 3000));
  EXPECT_EQ(Opened::get().calls, std::vector<std::string>{"files 1"});
  EXPECT_TRUE(session->windowManager()->activate(string("images"), 0, false));
  // The second time the open window comes to the front.
  view->onImages();
  EXPECT_EQ(Opened::get().calls.size(), 1u);
}

TEST_F(ImageViewTest, AnImageTheServerAddsCanBeChosen) {
  type->imageID = 8002;
  ImageView* view = add(newImageView(session, "Image", &type->imageID));
  EXPECT_EQ(shown(view), "blue.png");
  ASSERT_TRUE(pump([&] { return view->getPreview()->getPicture() != nullptr; }));
  EXPECT_EQ(view->getPreview()->getPicture()->getSize().width, 40);
  addImage(8004, "green.png", "#00ff00", "20x30");
  ASSERT_TRUE(pump([&] { return files->find(8004) != nullptr; }));
  settle();
  ASSERT_TRUE(choose(view->getChoice()->getCombo(), "g"));
  ASSERT_TRUE(pump([&] { return shown(view) == "green.png"; }, 3000)) << shown(view);
  ASSERT_TRUE(pump([&] {
    return view->getPreview()->getPicture() && view->getPreview()->getPicture()->getSize().width == 20;
  }));
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(type->imageID, 8004u);
}

TEST_F(ImageViewTest, WithoutANameTheViewHasNoCaptionButWorks) {
  ImageView* view = newImageView(session, string(), &type->imageID);
  Ptr<View> keep(view);
  EXPECT_EQ(view->createLabel(form->getLayout()), nullptr);
  form->addView(view);
  top->getWindow()->layout();
  form->load();
  settle();
  ASSERT_TRUE(view->getChoice()->getCombo());
  EXPECT_EQ(shown(view), "none");
  ASSERT_TRUE(choose(view->getChoice()->getCombo(), "b"));
  ASSERT_TRUE(pump([&] { return shown(view) == "blue.png"; }, 3000));
  EXPECT_TRUE(view->isChanged());
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(type->imageID, 8002u);
}

}  // namespace

}  // namespace image_view_test
