// The preset views over the notification of the test server's demo: which presets a view
// with limits offers and how its ticks read (with the "default" position), a number typed
// with real keys into the combo box that reaches the notification only when the form
// applies, a text that does not read refused in red, "default" typed for 0, and a drag of
// the slider's handle choosing a preset.
#include "live_views_fixture.h"  // first: Winsock's headers before the C library's
#include "base/sizetext.h"
#include "client/widgets/core/presets.h"
#include "client/widgets/session_view_factories.h"
#include "model/number_convertors.h"

namespace preset_view_test {

using namespace liveviews;

namespace {

std::vector<uint32_t> S(const vector<uint32_t>& v) { return std::vector<uint32_t>(v.begin(), v.end()); }

class PresetViewTest : public NotificationViewsTest {
protected:
  ComboEditView* combo(PresetView* v) { return v->getSlider()->getComboView(); }
  std::string shown(PresetView* v) { return text(combo(v)->comboText()); }
  std::vector<std::string> ticks(PresetView* v) {
    std::vector<std::string> out;
    for (const string& t : v->getTickTexts()) out.push_back(text(t));
    return out;
  }
  // Real keys over the text of the view's combo box.
  bool type(PresetView* v, const std::string& keys) {
    IWindow* w = combo(v)->getCombo()->getWindow();
    return formtest::typeOver(topWindow(), w, keys) || pump([&] { return shown(v) == keys; }, 1000);
  }
  uint32_t sliderPosition(PresetView* v) { return (uint32_t)v->getSlider()->getSlider()->getValues()[2]; }
};

TEST_F(PresetViewTest, PresetsWithinTheLimitsAndTheirTicks) {
  struct Case {
    const char* what;
    std::function<PresetView*(uint32_t*)> make;
    std::vector<uint32_t> keys;
    std::vector<std::string> texts;
  } cases[] = {
      {"intervals from a minute to an hour, with default",
       [&](uint32_t* v) { return newIntervalChoiceView("Delay", v, session, 60, 3600, true); },
       {0, 60, 120, 300, 600, 900, 1800, 3600},
       {"default", "00:01:00", "00:02:00", "00:05:00", "00:10:00", "00:15:00", "00:30:00", "01:00:00"}},
      {"counts from 60 up",
       [&](uint32_t* v) { return newNumberChoiceView("Count", v, session, 60, 0xFFFFFFFFu, false, vector<uint32_t>()); },
       {100, 250, 500, 1000, 2000, 3000, 4000, 5000, 6000, 8000, 10000},
       {"100", "250", "500", "1000", "2000", "3000", "4000", "5000", "6000", "8000", "10000"}},
      {"the caller's presets within 2 to 5",
       [&](uint32_t* v) { return newNumberChoiceView("Count", v, session, 2, 5, false, vector<uint32_t>{1, 5, 2, 9}); },
       {5, 2},
       {"5", "2"}},
      {"any convertor, no limits",
       [&](uint32_t* v) {
         return newPresetView("Hex", v, session, newIntegerConvertor(16, 0, 0xFFFFFFFFu, 0), false,
                              vector<uint32_t>{10, 255});
       },
       {10, 255},
       {"a", "ff"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t value = c.keys.back();
    PresetView* view = add(c.make(&value));
    EXPECT_EQ(S(view->getKeys()), c.keys);
    EXPECT_EQ(ticks(view), c.texts);
    // The combo box offers the same texts, in the slider's order.
    std::vector<std::string> names;
    IEnum* presets = view->getNamedPresets();
    for (BaseObject* o = presets->next(nullptr); o; o = presets->next(o)) names.push_back(text(presets->itemName(o)));
    EXPECT_EQ(names, c.texts);
    EXPECT_EQ(sliderPosition(view), c.keys.size() - 1) << "the slider at the stored preset";
    EXPECT_EQ(shown(view), c.texts.back());
    form->getLayout()->getWindow()->destroy();
    form = newForm(top.get(), nullptr, false);
    top->setCenter(form);
  }
}

TEST_F(PresetViewTest, ATypedCountReachesTheNotificationOnlyOnApply) {
  notification->repeatCount = 5;
  PresetView* view = add(newNumberChoiceView("Repeat", &notification->repeatCount, session, 0, 100, false,
                                             vector<uint32_t>()));
  EXPECT_EQ(shown(view), "5");
  EXPECT_EQ(sliderPosition(view), 5u);
  ASSERT_TRUE(type(view, "42")) << shown(view);
  // 42 is no preset: the handle stands between the presets around it.
  const vector<uint32_t>& keys = view->getKeys();
  size_t below = 0;
  while (below + 1 < keys.size() && keys[below + 1] < 42) ++below;
  ASSERT_TRUE(below + 1 < keys.size() && keys[below] < 42u && keys[below + 1] > 42u);
  EXPECT_TRUE(pump([&] {
    double p = view->getSlider()->getSlider()->getValues()[2];
    return p > below && p < below + 1;
  }, 2000)) << "between the presets " << keys[below] << " and " << keys[below + 1];
  EXPECT_EQ(view->getCaption()->stateColour(), BLUE);
  EXPECT_EQ(notification->repeatCount, 5u) << "nothing before apply";
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(notification->repeatCount, 42u);
  EXPECT_EQ(view->getCaption()->stateColour(), GetSysColor(COLOR_WINDOWTEXT));

  // A text that does not read: red, refused, nothing lost.
  ASSERT_TRUE(type(view, "4x"));
  EXPECT_TRUE(pump([&] { return view->getCaption()->stateColour() == RED; }, 2000));
  EXPECT_FALSE(view->isValid());
  EXPECT_FALSE(form->apply(true));
  string title, message;
  view->getError(title, message, false);
  EXPECT_EQ(text(title), "Error in Repeat");
  EXPECT_EQ(text(message), "Error in Repeat - decimal number in range [0;100] expected");
  string errors;
  form->getErrorText(errors);
  EXPECT_EQ(errors, message) << "what the form shows";
  EXPECT_EQ(notification->repeatCount, 42u);
  EXPECT_EQ(shown(view), "4x") << "the typed text stays for mending";
}

TEST_F(PresetViewTest, DefaultIsTypedAsAWordAndStoredAsZero) {
  notification->delayInterval = 300;
  PresetView* view =
      add(newIntervalChoiceView("Delay", &notification->delayInterval, session, 60, 86400, true));
  EXPECT_EQ(shown(view), "00:05:00");
  EXPECT_EQ(ticks(view).front(), "default");
  ASSERT_TRUE(type(view, "default"));
  EXPECT_TRUE(pump([&] { return sliderPosition(view) == 0; }, 2000));
  EXPECT_EQ(view->getCaption()->stateColour(), BLUE);
  EXPECT_EQ(notification->delayInterval, 300u);
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(notification->delayInterval, 0u);
  // Plain seconds read as an interval too.
  ASSERT_TRUE(type(view, "90"));
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(notification->delayInterval, 90u);
  // Below the minimum: refused.
  ASSERT_TRUE(type(view, "30"));
  EXPECT_FALSE(form->apply(true));
  EXPECT_EQ(notification->delayInterval, 90u);
}

TEST_F(PresetViewTest, ADragOfTheSliderChoosesAPreset) {
  notification->repeatCount = 0;
  PresetView* view = add(newNumberChoiceView("Repeat", &notification->repeatCount, session, 0, 100, false,
                                             vector<uint32_t>()));
  TrackSelect* slider = view->getSlider()->getSlider();
  ASSERT_GT(slider->lineHeight(), 0) << "the chart font draws the slider";
  // The handle (at 0) dragged to position 3, the preset 3.
  drag(slider, 0, 3);
  ASSERT_TRUE(pump([&] { return sliderPosition(view) == 3; }, 3000)) << sliderPosition(view);
  EXPECT_EQ(shown(view), "3");
  EXPECT_EQ(view->getCaption()->stateColour(), BLUE);
  EXPECT_EQ(notification->repeatCount, 0u);
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(notification->repeatCount, 3u);
}

}  // namespace

}  // namespace preset_view_test
