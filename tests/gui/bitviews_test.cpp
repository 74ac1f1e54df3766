// The bit views over a mask pair on real windows: the mask merge as a table of cases (bits
// a view does not show keep their state in both masks), real clicks on the boxes that
// colour the caption or the box, and "On"/"Off" that exclude each other.
#include "gui/bitviews.h"
#include "gui/captionedpane.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "form_test_util.h"
#include "tests/host_tools.h"

using namespace formtest;

namespace {

// A COLORREF is laid out as 0x00BBGGRR, so the blue part is the high byte of the three.
const COLORREF BLUE = 0x00FF0000;

// Each entry pairs a bit number with its label, and the null label ends the table. Bits 0, 1 and 4
// together make the mask 0x13 that the tests below work with.
const MapEntry BITS[] = {{0, "ping"}, {1, "snmp"}, {4, "agent"}, {0, nullptr}};
const MapEntry TIPS[] = {{1, "ask the agent"}, {0, nullptr}};

class BitViewsTest : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    top = openTop("Bits", 420, 300);
    ASSERT_TRUE(top);
    form = newForm(top.get(), nullptr, false);
    top->setCenter(form);
  }
  void TearDown() override {
    // The form reference goes before the window is destroyed, and the messages still queued are
    // pumped before the check that no window is left.
    form = nullptr;
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    pumpPlain(nullptr, 20);
    expectNoWindowsLeft();
    Fixture::TearDown();
  }
  void show() {
    top->getWindow()->layout();
    pumpPlain(nullptr, 40);
  }
  Ptr<TopWindow> top;
  Ptr<Form> form;
};

TEST(MaskMerge, OnlyTheShownBitsChange) {
  struct Case {
    uint32_t set, cleared, on, off, wantSet, wantCleared;
  } cases[] = {
      {0x13, 0x00, 0x11, 0x02, 0x11, 0x02},        // unchecking bit 1 moves it to the cleared mask
      {0x00, 0xFF, 0x01, 0x12, 0x01, 0xFE},        // checking bit 0 takes it out of the cleared mask
      {0x80000000, 0x40000000, 0x00, 0x13, 0x80000000, 0x40000013},  // unshown bits keep both
      {0x13, 0x13, 0x13, 0x00, 0x13, 0x00},        // a bit in both masks ends in one
  };
  for (const Case& c : cases) {
    uint32_t masks[2] = {c.set, c.cleared};
    // Shown bits are taken out of both masks and then put back where the boxes say. In the second
    // case the cleared mask becomes (0xFF & ~0x13) | 0x12 = 0xFE.
    mergeMaskBits(masks, c.on, c.off);
    EXPECT_EQ(masks[0], c.wantSet) << std::hex << c.set << "/" << c.cleared;
    EXPECT_EQ(masks[1], c.wantCleared) << std::hex << c.set << "/" << c.cleared;
  }
}

TEST_F(BitViewsTest, FlagsViewLoadsClicksAndMergesIntoTheMasks) {
  ZELK_REQUIRE_TOOLS("xdotool");
  // Bits 8 and 9 have no box in BITS. One sits in each mask, so a merge that touched unshown bits
  // would show up in either number.
  uint32_t masks[2] = {0x13 | 0x100, 0x200};
  Ptr<FlagsView> view = newFlagsView("Checks", masks, getArrayEnum(BITS), getArrayEnum(TIPS), 2);
  form->addView(view);
  form->load();
  show();
  ASSERT_EQ(view->getEntries().size(), 3u);
  for (auto& e : view->getEntries()) EXPECT_TRUE(e.box->isChecked()) << e.bit;
  EXPECT_EQ(std::string(view->getEntries()[0].box->getText().c_str()), "ping");
  ASSERT_TRUE(click(top->getWindow(), view->getEntries()[1].box->getWindow(), 6));
  // The click comes from an outside tool and arrives through the message queue, so the test pumps
  // until the box has changed or the wait runs out.
  ASSERT_TRUE(pumpPlain([&] { return !view->getEntries()[1].box->isChecked(); }, 2000));
  EXPECT_EQ(view->getCaption()->stateColour(), BLUE);
  EXPECT_EQ(masks[0], 0x113u) << "nothing before apply";
  EXPECT_TRUE(form->apply(true));
  // Bit 1 leaves the set mask, 0x113 - 0x02 = 0x111, and joins the cleared one, 0x200 | 0x02 =
  // 0x202.
  EXPECT_EQ(masks[0], 0x111u);
  EXPECT_EQ(masks[1], 0x202u) << "bit 1 cleared; bit 9, not shown, kept";
  EXPECT_EQ(view->getCaption()->stateColour(), GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(BitViewsTest, FlagsViewWithoutACaptionedPaneMakesNothing) {
  uint32_t masks[2] = {0, 0};
  Ptr<FlagsView> view = newFlagsView("Checks", masks, getArrayEnum(BITS), nullptr, 2);
  Ptr<ViewLabel> plain = newViewLabel(form->getLayout(), string("Checks:"));
  // createWidget is called directly with a plain label in place of the captioned pane. It must
  // answer null before it creates boxes or registers with the label.
  EXPECT_EQ(view->createWidget(form->getLayout(), plain), nullptr);
  EXPECT_TRUE(view->getEntries().empty());
  EXPECT_EQ(plain->viewCount(), 0u) << "registered nothing";
}

TEST_F(BitViewsTest, BitMaskViewColoursOnlyTheToggledBox) {
  ZELK_REQUIRE_TOOLS("xdotool");
  // Bit 0 starts set, bit 4 starts cleared and bit 1 is in neither mask, so the boxes for 1 and 4
  // both load unchecked.
  uint32_t masks[2] = {0x01, 0x10};
  Ptr<BitMaskView> view = newBitMaskView("Checks", masks, getArrayEnum(BITS), nullptr);
  form->addView(view);
  form->load();
  show();
  const auto& boxes = view->getEntries();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_TRUE(boxes[0].box->isChecked());
  EXPECT_FALSE(boxes[2].box->isChecked());
  ASSERT_TRUE(click(top->getWindow(), boxes[2].box->getWindow(), 6));
  ASSERT_TRUE(pumpPlain([&] { return boxes[2].box->isChecked(); }, 2000));
  EXPECT_EQ(boxes[2].box->getTextColor(), BLUE);
  EXPECT_EQ(boxes[0].box->getTextColor(), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_TRUE(view->isChanged());
  EXPECT_TRUE(form->apply(true));
  // Bit 4 moves from the cleared mask to the set one, giving 0x01 | 0x10 = 0x11. Bit 1 was in
  // neither mask, but its unchecked box now puts it in the cleared mask as 0x02.
  EXPECT_EQ(masks[0], 0x11u);
  EXPECT_EQ(masks[1], 0x02u);
  EXPECT_EQ(boxes[2].box->getTextColor(), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_FALSE(view->isChanged());
}

TEST_F(BitViewsTest, OnAndOffExcludeEachOtherAndNeitherLeavesTheBitUnspecified) {
  ZELK_REQUIRE_TOOLS("xdotool");
  // Loading: a bit in both masks shows as "On" only.
  struct Load {
    uint32_t set, cleared;
    bool on, off;
  } loads[] = {{0x4, 0x0, true, false}, {0x0, 0x4, false, true}, {0x4, 0x4, true, false}, {0x0, 0x0, false, false}};
  for (const Load& l : loads) {
    uint32_t masks[2] = {l.set, l.cleared};
    Ptr<OnOffView> v = newOnOffView("Bit 2", masks, 2);
    // Each case gets a layout of its own and destroys it at the end of the pass, so no earlier
    // pair of boxes is on the form when the clicks start.
    Ptr<FormLayout> layout = newFormLayout(form->getLayout());
    addViewRow(layout, v, string());
    v->load();
    EXPECT_EQ(v->getOn()->isChecked(), l.on) << l.set << "/" << l.cleared;
    EXPECT_EQ(v->getOff()->isChecked(), l.off) << l.set << "/" << l.cleared;
    layout->getWindow()->destroy();
  }
  // Bit 2 (0x4) is the one shown. Bit 0 in the set mask and bit 3 in the cleared mask are
  // neighbours that must survive each apply.
  uint32_t masks[2] = {0x4 | 0x1, 0x8};
  Ptr<OnOffView> view = newOnOffView("Bit 2", masks, 2);
  form->addView(view);
  form->load();
  show();
  ASSERT_TRUE(click(top->getWindow(), view->getOff()->getWindow(), 6));
  ASSERT_TRUE(pumpPlain([&] { return view->getOff()->isChecked(); }, 2000));
  EXPECT_FALSE(view->getOn()->isChecked()) << "checking Off unchecks On";
  EXPECT_EQ(view->getCaption()->stateColour(), BLUE);
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(masks[0], 0x1u);
  // Bit 2 went over to the cleared mask: 0x8 | 0x4 = 0xC, while the set mask fell from 0x5 to 0x1.
  EXPECT_EQ(masks[1], 0xCu);
  // A second click on the checked "Off" box unchecks it and leaves "On" unchecked too. That is how
  // the user reaches the unspecified state, which apply stores by removing 0x4 from 0xC.
  ASSERT_TRUE(click(top->getWindow(), view->getOff()->getWindow(), 6));
  ASSERT_TRUE(pumpPlain([&] { return !view->getOff()->isChecked(); }, 2000));
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(masks[0], 0x1u);
  EXPECT_EQ(masks[1], 0x8u) << "neither: the bit in neither mask";
}

}  // namespace
