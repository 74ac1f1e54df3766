// The slider and colour views over a notification of the test server's demo, with real
// input: the handle of the speech-rate slider dragged, the volume typed into the number
// field beside its slider, and a colour typed into the system colour dialog that a click
// on the swatch opens; each reaches the notification only when the form applies.
#include "live_views_fixture.h"  // first: Winsock's headers before the C library's
#include "client/widgets/colour_edit.h"
#include "client/widgets/session_view_factories.h"
#include "client/widgets/slider.h"
#include "client/widgets/slider_combo.h"
#include "gui/file_dialogs.h"

namespace slider_views_test {

using namespace liveviews;

namespace {

const int COLOR_RED_EDIT = 706, COLOR_GREEN_EDIT = 707, COLOR_BLUE_EDIT = 708;

class SliderViewsTest : public NotificationViewsTest {
protected:
  void TearDown() override {
    releaseFileDialogs();
    NotificationViewsTest::TearDown();
  }
};

TEST_F(SliderViewsTest, TheRateSliderDraggedWithTheMouse) {
  notification->speakRate = 10;
  TrackSelectView* view =
      add(newTrackSelectView("Rate", &notification->speakRate, session, 0, 20, string("slow"), string("fast")));
  TrackSelect* slider = static_cast<TrackSelect*>(view->getControl());
  ASSERT_GT(slider->lineHeight(), 0) << "the chart font draws the slider";
  // The two ends carry the texts.
  AxisLabelLayout* ticks = slider->getLayout();
  ASSERT_EQ(ticks->tickCount(), 2u);
  EXPECT_EQ(text(ticks->tick(0).text), "slow");
  EXPECT_EQ(text(ticks->tick(1).text), "fast");
  EXPECT_EQ(slider->getValues()[2], 10);
  drag(slider, 10, 15);
  ASSERT_TRUE(pump([&] { return slider->getValues()[2] == 15; }, 3000)) << slider->getValues()[2];
  EXPECT_EQ(view->getCaption()->stateColour(), BLUE);
  EXPECT_EQ(notification->speakRate, 10u) << "nothing before apply";
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(notification->speakRate, 15u);
  EXPECT_EQ(view->getCaption()->stateColour(), GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(SliderViewsTest, TheVolumeTypedBesideItsSlider) {
  notification->speakVolume = 100;
  RangeSliderView* view = add(newTrackSelectComboView("Volume", &notification->speakVolume, session, 0, 100));
  TrackSelectComboView* control = static_cast<TrackSelectComboView*>(view->getControl());
  EditBox* edit = control->getNumberView()->getEdit();
  EXPECT_EQ(text(edit->getText()), "100");
  ASSERT_TRUE(formtest::typeOver(topWindow(), edit->getWindow(), "40"));
  ASSERT_TRUE(pump([&] { return control->getSlider()->getValues()[2] == 40; }, 3000)) << "the slider follows";
  EXPECT_EQ(view->getCaption()->stateColour(), BLUE);
  EXPECT_EQ(notification->speakVolume, 100u);
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(notification->speakVolume, 40u);
  // The other way round: the slider dragged, the field follows.
  drag(control->getSlider(), 40, 70);
  ASSERT_TRUE(pump([&] { return text(edit->getText()) == "70"; }, 3000)) << text(edit->getText());
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(notification->speakVolume, 70u);
}

TEST_F(SliderViewsTest, AColourTypedIntoTheDialog) {
  notification->logColor = RGB(10, 20, 30);
  ColorView* view = add(newColorView("Color", &notification->logColor, session));
  ColorEdit* swatch = static_cast<ColorEdit*>(view->getControl());
  EXPECT_EQ(swatch->getColor(), (uint32_t)RGB(10, 20, 30));
  formtest::click(topWindow(), swatch->getWindow());
  HWND dialog = nullptr;
  ASSERT_TRUE(pump([&] {
    if (swatch->getRequestId() == -1) return false;
    dialog = getFileDialogs()->dialogWindow((uint32_t)swatch->getRequestId());
    return dialog && IsWindowVisible(dialog);
  })) << "no dialog";
  // The dialog has no window manager to give it the keyboard: its own X window takes it.
  formtest::xdo("search --sync --name '^Color$' windowfocus --sync");
  auto typeInto = [&](int id, const char* digits) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    formtest::xdoMove(Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    formtest::xdo("click --repeat 2 1");
    settle(100);
    formtest::xdo("key ctrl+a BackSpace");
    formtest::typeKeys(digits);
    settle(100);
  };
  typeInto(COLOR_RED_EDIT, "200");
  typeInto(COLOR_GREEN_EDIT, "100");
  typeInto(COLOR_BLUE_EDIT, "50");
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(pump([&] { return swatch->getRequestId() == -1; }));
  EXPECT_EQ(swatch->getColor(), (uint32_t)RGB(200, 100, 50));
  EXPECT_EQ(view->getCaption()->stateColour(), BLUE);
  EXPECT_EQ(notification->logColor, (uint32_t)RGB(10, 20, 30)) << "nothing before apply";
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(notification->logColor, (uint32_t)RGB(200, 100, 50));
}

}  // namespace

}  // namespace slider_views_test
