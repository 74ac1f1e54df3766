// The sliders paired with a number field and with a combo box of presets, over a connected
// session (in-process connection) whose configuration gives the chart font: either side
// follows the other, typed texts (set and announced as the controls announce them), pages
// of the slider posted as mouse messages, the last position that stands for no preset, and
// invalid texts.
#include "client/draw/session_ui_services.h"
#include "client/session/session.h"
#include "client/widgets/slider_combo.h"
#include "gui/window_event_registry.h"
#include "model/number_convertors.h"
#include "model/types/config.h"
#include "model/types/fonts.h"
#include "tests/client/chart_test_util.h"
#include "tests/client/drawing_test_util.h"
#include "tests/client/session_fixture.h"
#include <gtest/gtest.h>

namespace slider_combo_test {

using namespace clienttest;
using namespace charttest;
using namespace drawtest;

namespace {

using Top = TopWidget;

struct Counter : EventListener {
  int count = 0;
  void onEvent(IEvent*) override { ++count; }
};

class SliderCombos : public SessionTest {
protected:
  Ptr<FontManager> fonts;
  Ptr<Top> top;
  Ptr<Counter> changes{new Counter};
  Ptr<IBase> sub;

  void SetUp() override {
    toRoot({rootEntry(3, "Server Configuration")});
    connection->deliver(page(last(103, nv::CMD_GETALL), {record(1, "config")}));
    ASSERT_EQ(session->getStatus(), 2u);
    fonts = newDejaVuFonts();
    installSessionUi(session)->setFontManager(fonts);
    session->getConfig()->chartFont = makeFontRecord(12, 400, 1, "DejaVu Sans");
    top = new Top;
    ASSERT_TRUE(openTopWindow(top, "zelk_test_slidercombo_top", "slider combos", Rect(100, 100, 600, 260), 0, 0));
    top->getWindow()->show(true);
  }
  void TearDown() override {
    sub = nullptr;
    if (top && top->getWindow()) top->getWindow()->destroy();
    pumpUntil([] { return false; }, 50);
    if (session && session->getUi()) session->getUi()->setFontManager(nullptr);
  }
  void place(BorderPane* pane) {
    Rect r(5, 5, 485, 120);
    pane->getWindow()->setRect(nullptr, &r, 0);
    pane->layout();
    pumpUntil([] { return false; }, 50);
  }
  // A page of the slider: a press at its right (up) or left (down) end at the track.
  void pageSlider(TrackSelect* s, bool up) {
    s->getWindow()->update();
    int h = s->lineHeight();
    Rect c = s->getWindow()->getClientRect();
    int x = up ? c.right - 2 : 1, y = 2 * h + h / 2;
    SendMessageW(s->getWindow()->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(s->getWindow()->getHandle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  double position(TrackSelect* s) { return s->getValues()[2]; }
};

TEST_F(SliderCombos, NumberFieldAndSliderFollowEachOther) {
  Ptr<TrackSelectComboView> v(new TrackSelectComboView(top->getWindow(), session, 5, 50));
  place(v->getPane());
  sub = subscribe(v->getDependee(), changes);
  EXPECT_EQ(v->queryInterface(1), v->getPane()->getWindow());
  EXPECT_EQ(v->getSlider()->getValues()[0], 5);
  EXPECT_EQ(v->getSlider()->getValues()[1], 50);
  uint32_t in = 17, out = 0;
  v->setValue(&in);
  EXPECT_EQ(position(v->getSlider()), 17);
  EXPECT_EQ(v->getNumberView()->getEdit()->getWindow()->getText(), string("17"));
  EXPECT_EQ(changes->count, 0);
  // Typed: the slider follows.
  IWindow* edit = v->getNumberView()->getEdit()->getWindow();
  edit->setText(string("30"));
  getWindowEventRegistry()->fire(edit, WM_COMMAND, EN_CHANGE, 0, 0);
  EXPECT_EQ(position(v->getSlider()), 30);
  EXPECT_GE(changes->count, 1);
  v->getValue(&out);
  EXPECT_EQ(out, 30u);
  // A page of the slider (a fifth of the range, 9): the field follows.
  int before = changes->count;
  pageSlider(v->getSlider(), true);
  EXPECT_EQ(position(v->getSlider()), 39);
  EXPECT_EQ(edit->getText(), string("39"));
  EXPECT_EQ(changes->count, before + 1);
  v->getValue(&out);
  EXPECT_EQ(out, 39u);
  // An invalid (empty) text fires but moves nothing.
  before = changes->count;
  edit->setText(string(""));  // no number: nothing to correct
  getWindowEventRegistry()->fire(edit, WM_COMMAND, EN_CHANGE, 0, 0);
  EXPECT_GT(changes->count, before);
  EXPECT_EQ(position(v->getSlider()), 39);
  // Disabled: neither side reacts.
  v->setEnabled(false);
  before = changes->count;
  pageSlider(v->getSlider(), false);
  EXPECT_EQ(changes->count, before);
}

TEST_F(SliderCombos, PresetsAndTheLastPosition) {
  vector<uint32_t> keys;
  for (uint32_t k : {10u, 20u, 30u}) keys.push_back(k);
  Ptr<NamedAxisLabelLayout> ticks(new NamedAxisLabelLayout);
  ticks->addLabel(0, "10");
  ticks->addLabel(1, "20");
  ticks->addLabel(2, "30");
  ticks->addLabel(3, "other");
  Ptr<TrackSelectWithCombo> v(
      new TrackSelectWithCombo(top->getWindow(), session, ticks, keys, newIntegerConvertor(10, 0, 1000, 0xFFFFFFFFu), nullptr));
  place(v->getPane());
  sub = subscribe(v->getDependee(), changes);
  EXPECT_EQ(v->getSlider()->getValues()[1], 3) << "positions 0 to 3";
  EXPECT_EQ(v->positionOf(20), 1u);
  EXPECT_EQ(v->positionOf(25), 1.5) << "between the presets around it";
  EXPECT_EQ(v->positionOf(35), 3u) << "past the last preset: the last position";
  EXPECT_EQ(v->positionOf(5), 3u) << "below the first preset: the last position";
  uint32_t in = 20, out = 0;
  v->setValue(&in);
  EXPECT_EQ(position(v->getSlider()), 1);
  EXPECT_EQ(v->getComboView()->comboText(), string("20"));
  EXPECT_EQ(changes->count, 0);
  // Typing 35 moves the slider to the last position.
  IWindow* box = v->getComboView()->getCombo()->getWindow();
  box->setText(string("35"));
  getWindowEventRegistry()->fire(box, WM_COMMAND, CBN_EDITCHANGE, 0, 0);
  EXPECT_EQ(position(v->getSlider()), 3);
  EXPECT_EQ(changes->count, 1);
  v->getValue(&out);
  EXPECT_EQ(out, 35u);
  // Back one position: the preset 30 shows in the combo.
  pageSlider(v->getSlider(), false);
  EXPECT_EQ(position(v->getSlider()), 2);
  EXPECT_EQ(v->getComboView()->comboText(), string("30"));
  EXPECT_EQ(changes->count, 2);
  v->getValue(&out);
  EXPECT_EQ(out, 30u);
  // On to the last position: the combo text stays, nothing fires.
  pageSlider(v->getSlider(), true);
  EXPECT_EQ(position(v->getSlider()), 3);
  EXPECT_EQ(v->getComboView()->comboText(), string("30"));
  EXPECT_EQ(changes->count, 2);
  // An invalid text: the last position, and the combo view's error.
  box->setText(string("abc"));
  getWindowEventRegistry()->fire(box, WM_COMMAND, CBN_EDITCHANGE, 0, 0);
  EXPECT_FALSE(v->isValid());
  EXPECT_GT(v->getText().length(), 0u);
  EXPECT_EQ(position(v->getSlider()), 3);
  EXPECT_EQ(changes->count, 3);
}

}  // namespace

}  // namespace slider_combo_test
