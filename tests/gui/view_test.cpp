// Views of property forms on real windows: captions coloured by the states of their
// views, a control view that loads a device's field, refuses bad input with a clear
// message (losing neither the stored value nor the typed text) and saves back, nested
// enabling, refresh, and the view pair.
#include "gui/formlayout.h"
#include "gui/view.h"
#include "model/number_convertors.h"
#include "model/text_convertors.h"
#include "model/types/device.h"
#include "layout_test_util.h"
#include "tests/host_tools.h"
#include "view_test_controls.h"

namespace view_test {

using namespace layouttest;
using namespace viewtest;
using layouttest::Fixture;

namespace {

const COLORREF RED = 0x000000FF, BLUE = 0x00FF0000;

class ViewLabelTest : public ::testing::Test {
protected:
  Ptr<RecordingLabel> text = new RecordingLabel;
  Ptr<ViewLabel> label = getViewLabel(text.get());
};

TEST_F(ViewLabelTest, WrapsATextLabelAndForwardsItsInterfaces) {
  ASSERT_TRUE(label);
  EXPECT_EQ(label->queryInterface(IID_VIEW_LABEL), label.get());
  EXPECT_EQ(label->queryInterface(IID_CAPTION_SOURCE), static_cast<ITextLabel*>(text.get()));
  // A caption that already is a ViewLabel is answered as it is.
  EXPECT_EQ(getViewLabel(label.get()), label.get());
  EXPECT_EQ(getViewLabel(nullptr), nullptr);
  Ptr<IBase> plain = new IBase;
  EXPECT_EQ(getViewLabel(plain.get()), nullptr);
}

TEST_F(ViewLabelTest, FoldTheStatesOfAllTheirViews) {
  uint32_t a = label->addView(), b = label->addView();
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 1u);
  struct Case {
    LabelState a, b;
    COLORREF colour;
    bool changedA, errorA;
  } cases[] = {
      {LABEL_CHANGED, LABEL_UNCHANGED, BLUE, true, false},
      {LABEL_CHANGED, LABEL_INVALID, RED, true, false},
      {LABEL_CHANGED_INVALID, LABEL_UNCHANGED, RED, true, true},
      {LABEL_INVALID, LABEL_CHANGED, RED, false, true},
      {LABEL_CHANGED, LABEL_UNCHANGED, BLUE, true, false},  // the invalid one loaded a valid value
      {LABEL_UNCHANGED, LABEL_UNCHANGED, GetSysColor(COLOR_WINDOWTEXT), false, false},
  };
  for (const Case& c : cases) {
    label->setState(a, c.a);
    label->setState(b, c.b);
    EXPECT_EQ(text->colour, c.colour) << c.a << "/" << c.b;
    EXPECT_EQ(label->isChanged(a), c.changedA);
    EXPECT_EQ(label->isError(a), c.errorA);
  }
  // An unchanged state does not recolour.
  int before = text->colourings;
  label->setState(a, LABEL_UNCHANGED);
  EXPECT_EQ(text->colourings, before);
}

TEST_F(ViewLabelTest, GreyWhileDisabledAndComeBackInTheirStateColour) {
  uint32_t id = label->addView();
  label->setState(id, LABEL_CHANGED);
  label->disable();
  EXPECT_EQ(text->colour, GetSysColor(COLOR_GRAYTEXT));
  // States change silently while disabled...
  label->setState(id, LABEL_INVALID);
  EXPECT_EQ(text->colour, GetSysColor(COLOR_GRAYTEXT));
  label->disable();
  label->enable();
  EXPECT_FALSE(label->isEnabled());
  EXPECT_EQ(text->colour, GetSysColor(COLOR_GRAYTEXT));
  // ...and show once enabled again: the colour the states ask for, not the normal one.
  label->enable();
  EXPECT_TRUE(label->isEnabled());
  EXPECT_EQ(text->colour, RED);
}

// The form fixture: a top-level window with a form layout of views over one device.
class ViewTest : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    top = newTopWindow(nullptr, "Device", nullptr, 0, 0, true, nullptr);
    ASSERT_TRUE(top);
    form = newFormLayout(top.get());
    top->setCenter(form);
    Rect r(60, 60, 460, 260);
    top->getWindow()->setRect(nullptr, &r, 0);
    top->getWindow()->show(true);
    top->getWindow()->layout();
    pumpPlain(nullptr, 50);
    device = new Device;
    device->user = "admin";
    device->lookupInterval = 60;
  }
  void TearDown() override {
    views.clear();
    form = nullptr;
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    pumpPlain(nullptr, 20);
    expectNoWindowsLeft();
    Fixture::TearDown();
  }
  // Adds a view as a form adds it: caption, widget, row.
  ConvertedView* add(ConvertedView* view) {
    Ptr<ConvertedView> keep(view);
    Ptr<IBase> caption(view->createLabel(form.get()));
    Ptr<IBase> widget(view->createWidget(form.get(), caption));
    form->addRow(caption, widget, nullptr, nullptr);
    views.push_back(keep);
    form->getWindow()->layout();
    return view;
  }
  std::vector<View*> all() {
    std::vector<View*> out;
    for (auto& v : views) out.push_back(v.get());
    return out;
  }
  // Real typing into the view's edit: a click puts the keyboard focus (the X server's too)
  // into it, then keys replace the whole text.
  bool type(ConvertedView* view, const std::string& keys) {
    IWindow* edit = view->getEdit()->getWindow();
    SetForegroundWindow(top->getWindow()->getHandle());
    Rect r = edit->getRect();
    Point at = edit->getParent()->clientToScreen(Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    xdoMove(at);
    xdo("click 1");
    pumpPlain([&] { return edit->hasFocus(); }, 2000);
    edit->sendMessage(EM_SETSEL, 0, -1);
    std::string keysyms;
    for (char c : keys) keysyms += std::string(" ") + c;
    xdo("key --delay 30" + keysyms);
    return pumpPlain([&] { return std::string(view->getEdit()->text().c_str()) == keys; }, 3000);
  }
  Ptr<TopWindow> top;
  Ptr<FormLayout> form;
  Ptr<Device> device;
  std::vector<Ptr<ConvertedView>> views;
};

TEST_F(ViewTest, LoadValidateAndSaveAFieldOfAnObject) {
  ZELK_REQUIRE_TOOLS("xdotool");
  ConvertedView* interval =
      add(new ConvertedView("Lookup interval", &device->lookupInterval, newIntegerConvertor(10, 1, 3600, 60)));
  ConvertedView* user = add(new ConvertedView("User", &device->user, newTextConvertor(1, 32)));
  for (View* v : all()) v->load();
  EXPECT_EQ(std::string(interval->getEdit()->text().c_str()), "60");
  EXPECT_EQ(std::string(user->getEdit()->text().c_str()), "admin");
  EXPECT_FALSE(interval->isChanged());
  EXPECT_EQ(interval->getCaption()->stateColour(), GetSysColor(COLOR_WINDOWTEXT));

  // Bad input: the caption turns red at once, the form refuses with the view's texts, and
  // neither the stored value nor the typed text is lost.
  ASSERT_TRUE(type(interval, "9x"));
  EXPECT_TRUE(interval->isChanged());
  EXPECT_FALSE(interval->isValid());
  EXPECT_EQ(interval->getCaption()->getState(interval->getViewId()), LABEL_CHANGED_INVALID);
  EXPECT_EQ(interval->getCaption()->stateColour(), RED);
  ASSERT_TRUE(type(user, "operator"));
  std::string title, message;
  EXPECT_FALSE(apply(all(), title, message));
  EXPECT_EQ(title, "Lookup interval");
  EXPECT_EQ(message, "\"9x\" is not valid: decimal number in range [1;3600] expected");
  EXPECT_EQ(device->lookupInterval, 60u) << "nothing saved";
  EXPECT_EQ(std::string(device->user.c_str()), "admin") << "nothing saved, not even the valid view";
  EXPECT_EQ(std::string(interval->getEdit()->text().c_str()), "9x") << "the typed text stays for mending";

  // Mended: blue captions, then saved into the object and back to normal.
  ASSERT_TRUE(type(interval, "900"));
  EXPECT_EQ(interval->getCaption()->stateColour(), BLUE);
  EXPECT_EQ(user->getCaption()->stateColour(), BLUE);
  EXPECT_TRUE(apply(all(), title, message));
  EXPECT_EQ(device->lookupInterval, 900u);
  EXPECT_EQ(std::string(device->user.c_str()), "operator");
  EXPECT_FALSE(interval->isChanged());
  EXPECT_EQ(interval->getCaption()->stateColour(), GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(ViewTest, AStoredValueThatDoesNotConvertIsRedWithoutInput) {
  device->lookupInterval = 7200;  // above the convertor's maximum
  ConvertedView* interval =
      add(new ConvertedView("Lookup interval", &device->lookupInterval, newIntegerConvertor(10, 1, 3600, 60)));
  interval->load();
  EXPECT_EQ(interval->getCaption()->getState(interval->getViewId()), LABEL_INVALID);
  EXPECT_EQ(interval->getCaption()->stateColour(), RED);
  EXPECT_FALSE(interval->isChanged());
  std::string title, message;
  EXPECT_FALSE(apply(all(), title, message));
  EXPECT_EQ(device->lookupInterval, 7200u);
}

TEST_F(ViewTest, RefreshKeepsAPendingEditAndReloadsAnUntouchedView) {
  ZELK_REQUIRE_TOOLS("xdotool");
  ConvertedView* interval =
      add(new ConvertedView("Lookup interval", &device->lookupInterval, newIntegerConvertor(10, 1, 3600, 60)));
  ConvertedView* user = add(new ConvertedView("User", &device->user, newTextConvertor(1, 32)));
  for (View* v : all()) v->load();
  ASSERT_TRUE(type(interval, "120"));
  // The object changes elsewhere.
  device->lookupInterval = 30;
  device->user = "guest";
  for (View* v : all()) v->refresh();
  EXPECT_EQ(std::string(interval->getEdit()->text().c_str()), "120");
  EXPECT_TRUE(interval->isChanged());
  EXPECT_EQ(std::string(user->getEdit()->text().c_str()), "guest");
}

TEST_F(ViewTest, EnablingNestsAndADisabledViewIgnoresChanges) {
  ConvertedView* user = add(new ConvertedView("User", &device->user, newTextConvertor(1, 32)));
  user->load();
  IWindow* edit = user->getEdit()->getWindow();
  user->disable();
  user->disable();
  user->enable();
  EXPECT_FALSE(user->isEnabled());
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_FALSE(user->getCaption()->isEnabled());
  // A change of the control while disabled leaves the caption alone.
  edit->setText(string(""));
  pumpPlain(nullptr, 10);
  EXPECT_FALSE(user->isChanged());
  user->enable();
  EXPECT_TRUE(user->isEnabled());
  EXPECT_TRUE(edit->isEnabled());
  // A disabled view does not stop the form: validation skips it.
  user->disable();
  std::string title, message;
  EXPECT_TRUE(apply(all(), title, message));
}

TEST_F(ViewTest, AViewPairSharesOneCaptionAndReportsTheInvalidOne) {
  uint32_t first = 10, last = 20;
  Ptr<ConvertedView> a = new ConvertedView("From", &first, newIntegerConvertor(10, 1, 100, 1));
  Ptr<ConvertedView> b = new ConvertedView("To", &last, newIntegerConvertor(10, 1, 100, 1));
  Ptr<ViewPair> pair = newViewPair(a, b, "-");
  Ptr<IBase> caption(pair->createLabel(form.get()));
  Ptr<IBase> widget(pair->createWidget(form.get(), caption));
  ASSERT_TRUE(widget);
  form->addRow(caption, widget, nullptr, nullptr);
  form->getWindow()->layout();
  pair->load();
  EXPECT_EQ(a->getCaption(), b->getCaption()) << "both registered with the first view's caption";
  EXPECT_EQ(a->getCaption()->viewCount(), 2u);

  struct Case {
    const char *from, *to;
    bool valid;
    const char* title;
  } cases[] = {{"5", "500", false, "To"}, {"0", "500", false, "From"}, {"0", "50", false, "From"}, {"5", "50", true, ""}};
  for (const Case& c : cases) {
    a->getEdit()->getWindow()->setText(string(c.from));
    b->getEdit()->getWindow()->setText(string(c.to));
    pumpPlain(nullptr, 0);
    EXPECT_EQ(pair->isValid(), c.valid) << c.from << "-" << c.to;
    string title, message;
    pair->getError(title, message, false);
    if (!c.valid) {
      EXPECT_EQ(std::string(title.c_str()), c.title);
    }
    EXPECT_TRUE(pair->isChanged());
  }
  pair->save();
  EXPECT_EQ(first, 5u);
  EXPECT_EQ(last, 50u);
  EXPECT_FALSE(pair->isChanged());
  pair->disable();
  EXPECT_FALSE(pair->isEnabled());
  pair->enable();
  EXPECT_TRUE(pair->isEnabled());
}

}  // namespace

}  // namespace view_test
