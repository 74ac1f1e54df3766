// The optional and repeated value views over the fields of a device in a form on real
// windows: the add and remove segments clicked with the real mouse, the count limits and
// the bars' pictures as a table of cases, typed elements that reach the device only when
// the form is applied, and the placeholder of an absent value.
#include "gui/optionalviews.h"
#include "gui/form.h"
#include "gui/resource.h"
#include "gui/view_factories.h"
#include "model/address_convertors.h"
#include "model/number_convertors.h"
#include "model/types/device.h"
#include "form_test_util.h"
#include "tests/host_tools.h"

namespace optionalviews_test {

using namespace formtest;
using layouttest::Fixture;

namespace {

const COLORREF RED = 0x000000FF, BLUE = 0x00FF0000;

std::string s(const string& t) { return std::string(t.c_str()); }

// An address as the device stores it, read by the address convertor.
uint32_t ip(const char* text) {
  Ptr<IConvertor> c = newIpAddressConvertor(false);
  uint32_t v = 0;
  c->fromString(&v, string(text));
  return v;
}

class OptionalViewsTest : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    if (!resourceImages) createResourceImages(getModuleInstance());
    top = openTop("Device", 480, 420);
    ASSERT_TRUE(top);
    device = new Device;
    form = newForm(top.get(), device.get(), false);
    top->setCenter(form);
  }
  void TearDown() override {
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
  // A real click on one segment (0 upper, 1 lower) of a segment bar.
  bool clickSegment(SegmentBar* bar, int segment) {
    IWindow* w = bar->getWindow();
    Rect r = w->getRect();
    Point at = w->getParent()->clientToScreen(Point((r.left + r.right) / 2, r.top + 10 + 20 * segment));
    SetForegroundWindow(top->getWindow()->getHandle());
    xdoFocus(top->getWindow());
    xdoMove(at);
    bool ok = xdo("click 1");
    pumpPlain(nullptr, 60);
    return ok;
  }
  COLORREF colour(ViewLabel* label) { return label->stateColour(); }

  Ptr<TopWindow> top;
  Ptr<Device> device;
  Ptr<Form> form;
};

TEST_F(OptionalViewsTest, CountLimitsAndPicturesOfTheRepeatedView) {
  // Each case: limits, the stored list, what load shows, then user steps (+i adds after
  // row i-1, i.e. at i; -i removes row i) and what every bar shows after each step.
  struct Step {
    int add;  // >= 0: insert at; < 0: remove row (-add - 1)
    uint32_t rows, picture;
    bool removeOn, addOn;
    LabelState state;
  };
  struct Case {
    const char* what;
    int32_t minimum;
    uint32_t maximum;
    uint32_t stored;
    uint32_t loadedRows;
    LabelState loaded;
    std::vector<Step> steps;
  } cases[] = {
      {"min 1 max 3, empty",
       1,
       3,
       0,
       0,
       LABEL_INVALID,
       {{0, 1, MULTI_ADD_ONLY, false, true, LABEL_CHANGED},
        {1, 2, MULTI_BOTH_ACTIVE, true, true, LABEL_CHANGED},
        {2, 3, MULTI_REMOVE_ONLY, true, false, LABEL_CHANGED},
        {-1, 2, MULTI_BOTH_ACTIVE, true, true, LABEL_CHANGED},
        {-1, 1, MULTI_ADD_ONLY, false, true, LABEL_CHANGED}}},
      {"min equal to max",
       2,
       2,
       1,
       1,
       LABEL_INVALID,
       {{1, 2, MULTI_NONE_ACTIVE, false, false, LABEL_CHANGED}}},
      // Back at the maximum after the surplus row goes: add stays inactive.
      {"longer than the maximum", 0, 2, 3, 3, LABEL_INVALID, {{-3, 2, MULTI_REMOVE_ONLY, true, false, LABEL_CHANGED}}},
      {"no maximum: no bars", -1, 0, 4, 4, LABEL_UNCHANGED, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device->addresses.clear();
    for (uint32_t i = 0; i < c.stored; ++i) device->addresses.push_back(0x0A000001 + i);
    Ptr<MultiView> view = newMultiView("Addresses", &device->addresses, newU32ValueType(), newLineEditElement,
                                       newIpAddressConvertor(false), c.minimum, c.maximum);
    Ptr<FormLayout> layout = newFormLayout(form->getLayout());
    form->getLayout()->addWideRow(layout, nullptr);
    addViewRow(layout, view, string());
    view->load();
    show();
    EXPECT_EQ(view->rowCount(), c.loadedRows);
    EXPECT_EQ(view->getCaption()->getState(view->getViewId()), c.loaded);
    EXPECT_EQ(view->getEmptyRow()->isVisible(), c.loadedRows == 0);
    if (!c.maximum) {
      EXPECT_EQ(view->getEmptyBar(), nullptr);
      for (uint32_t i = 0; i < view->rowCount(); ++i) EXPECT_EQ(view->getRow(i).bar.get(), nullptr);
    }
    for (const Step& st : c.steps) {
      if (st.add >= 0)
        view->insertElement((uint32_t)st.add);
      else
        view->removeElement((uint32_t)(-st.add - 1));
      // What the segment handlers do after the step.
      int64_t n = view->rowCount();
      bool ok = c.minimum <= n && (!c.maximum || n <= (int64_t)c.maximum);
      view->getCaption()->setState(view->getViewId(), ok ? LABEL_CHANGED : LABEL_CHANGED_INVALID);
      EXPECT_EQ(view->rowCount(), st.rows);
      EXPECT_EQ(view->getBarPicture(), st.picture) << "after step " << st.add;
      EXPECT_EQ(view->isRemoveActive(), st.removeOn);
      EXPECT_EQ(view->isAddActive(), st.addOn);
      EXPECT_EQ(view->getCaption()->getState(view->getViewId()), st.state);
    }
    string title, message;
    if (view->rowCount() > c.maximum && c.maximum) {
      view->load();
      view->getError(title, message, false);
      EXPECT_EQ(s(message), "Too many elements");
    }
    layout->getWindow()->destroy();
  }
}

TEST_F(OptionalViewsTest, ClicksAddElementsThatReachTheDeviceOnlyOnApply) {
  ZELK_REQUIRE_TOOLS("xdotool");
  device->addresses.clear();
  Ptr<MultiView> view = newMultiView("Addresses", &device->addresses, newU32ValueType(), newLineEditElement,
                                     newIpAddressConvertor(false), 1, 3);
  form->addView(view);
  form->load();
  show();
  EXPECT_EQ(colour(view->getCaption()), RED) << "fewer than the minimum";
  string title, message;
  EXPECT_FALSE(form->apply(true));
  view->getError(title, message, false);
  EXPECT_EQ(s(title), "Error in Addresses");
  EXPECT_EQ(s(message), "Too few elements");

  ASSERT_TRUE(clickSegment(view->getEmptyBar(), 1));
  ASSERT_TRUE(pumpPlain([&] { return view->rowCount() == 1; }, 2000)) << "the add segment";
  EXPECT_EQ(view->getBarPicture(), (uint32_t)MULTI_ADD_ONLY);
  EXPECT_FALSE(view->getEmptyRow()->isVisible());
  EditView* first = static_cast<EditView*>(view->getRow(0).view.get());
  ASSERT_TRUE(typeOver(top->getWindow(), first->getEdit()->getWindow(), "10.0.0.7"));
  EXPECT_EQ(colour(view->getCaption()), BLUE);
  ASSERT_TRUE(clickSegment(view->getRow(0).bar, 1));
  ASSERT_TRUE(pumpPlain([&] { return view->rowCount() == 2; }, 2000));
  EditView* second = static_cast<EditView*>(view->getRow(1).view.get());
  ASSERT_TRUE(typeOver(top->getWindow(), second->getEdit()->getWindow(), "10.0.0.300"));
  EXPECT_EQ(colour(view->getCaption()), RED) << "an element that does not read";
  EXPECT_TRUE(device->addresses.empty()) << "nothing reaches the device before apply";
  EXPECT_FALSE(form->apply(true));
  EXPECT_TRUE(device->addresses.empty());

  ASSERT_TRUE(typeOver(top->getWindow(), second->getEdit()->getWindow(), "10.0.0.9"));
  EXPECT_EQ(colour(view->getCaption()), BLUE);
  EXPECT_TRUE(form->apply(true));
  ASSERT_EQ(device->addresses.size(), 2u);
  EXPECT_EQ(device->addresses[0], ip("10.0.0.7")) << "in row order";
  EXPECT_EQ(device->addresses[1], ip("10.0.0.9"));
  EXPECT_EQ(colour(view->getCaption()), GetSysColor(COLOR_WINDOWTEXT));

  // Removing the first row moves the caption to the next one.
  ASSERT_TRUE(clickSegment(view->getRow(0).bar, 0));
  ASSERT_TRUE(pumpPlain([&] { return view->rowCount() == 1; }, 2000));
  EXPECT_TRUE(form->apply(true));
  ASSERT_EQ(device->addresses.size(), 1u);
  EXPECT_EQ(device->addresses[0], ip("10.0.0.9"));
}

TEST_F(OptionalViewsTest, TheOptionalValueShowsAPlaceholderUntilTurnedOn) {
  ZELK_REQUIRE_TOOLS("xdotool");
  device->notifyUse = false;
  device->probeInterval = 30;
  Ptr<OptView> view = newOptView(&device->notifyUse, "Probe", newNumberView("Interval", &device->probeInterval, 10, 1, 3600),
                                 "s");
  form->addView(view);
  form->load();
  show();
  EXPECT_FALSE(view->isShownOn());
  EXPECT_TRUE(view->getOffRow()->isVisible());
  EXPECT_FALSE(view->getOnRow()->isVisible());
  ASSERT_TRUE(view->getPlaceholder());
  // Typing into the inner edit while off is impossible: the placeholder stands there.
  ASSERT_TRUE(click(top->getWindow(), view->getPlaceholder()->getWindow()));
  ASSERT_TRUE(pumpPlain([&] { return view->isShownOn(); }, 2000)) << "the placeholder turns it on";
  EXPECT_TRUE(view->getOnRow()->isVisible());
  EXPECT_FALSE(view->getOffRow()->isVisible());
  EXPECT_EQ(colour(view->getCaption()), BLUE);
  EditView* inner = static_cast<EditView*>(view->getInner());
  EXPECT_TRUE(pumpPlain([&] { return inner->getEdit()->getWindow()->hasFocus(); }, 1000)) << "focus to the value";
  ASSERT_TRUE(typeOver(top->getWindow(), inner->getEdit()->getWindow(), "45"));
  EXPECT_FALSE(device->notifyUse);
  EXPECT_EQ(device->probeInterval, 30u);
  EXPECT_TRUE(form->apply(true));
  EXPECT_TRUE(device->notifyUse);
  EXPECT_EQ(device->probeInterval, 45u);

  // Turned off: saving stores false and leaves the inner value.
  ASSERT_TRUE(clickSegment(view->getTurnOff(), 0));
  ASSERT_TRUE(pumpPlain([&] { return !view->isShownOn(); }, 2000));
  EXPECT_TRUE(view->isValid()) << "an absent value is valid whatever the edit holds";
  EXPECT_TRUE(form->apply(true));
  EXPECT_FALSE(device->notifyUse);
  EXPECT_EQ(device->probeInterval, 45u);
}

TEST_F(OptionalViewsTest, AnUnsavedInnerEditSurvivesTurningOffAndOnAgain) {
  device->notifyUse = true;
  device->probeInterval = 30;
  Ptr<OptView> view = newOptView(&device->notifyUse, "", newNumberView("Interval", &device->probeInterval, 10, 1, 3600),
                                 "");
  form->addView(view);
  form->load();
  show();
  EditView* inner = static_cast<EditView*>(view->getInner());
  inner->getEdit()->getWindow()->setText(string("77"));
  pumpPlain(nullptr, 10);
  EXPECT_TRUE(inner->isChanged());
  view->setOn(false);
  view->setOn(true);
  EXPECT_EQ(s(inner->getEdit()->getText()), "77");
  // Disabled, the toggles are disabled and a click does not turn it on.
  view->setOn(false);
  view->disable();
  EXPECT_FALSE(view->getTurnOn()->isEnabled());
  view->getTurnOn()->getSegmentEvents(0)->fire(nullptr);
  EXPECT_FALSE(view->isShownOn());
  view->enable();
  EXPECT_TRUE(view->getTurnOn()->isEnabled());
}

}  // namespace

}  // namespace optionalviews_test
