// The form on real windows: a device edited in a tabbed form of rows, columns, a
// collapsible group and a section; validation that names the first invalid enabled view
// (in a message box unless quiet) and saves nothing, saving back, refreshing; the rules of
// view groups, sections, widget views and groups.
#include "gui/form.h"
#include "gui/textviews.h"
#include "gui/window_event_registry.h"
#include "model/number_convertors.h"
#include "model/text_convertors.h"
#include "model/types/device.h"
#include "form_test_util.h"
#include "tests/host_tools.h"

namespace form_test {

using namespace formtest;
using layouttest::Fixture;

namespace {

// The project's own string becomes a std::string, so an expectation can compare it with a literal
// and print both on failure.
std::string s(const string& t) { return std::string(t.c_str()); }

// A view that records what it is asked.
struct StubView : View {
  std::string name;
  bool valid = true, changed = false;
  // Enabling is counted, not flagged: the count starts at 0 and isEnabled asks for 0 or more. One
  // disable gives -1 and turns the view off, and it takes as many enables as disables to bring it
  // back.
  int32_t enableCount = 0;
  // Plain counters that the tests read directly and may set back to zero between steps.
  int validAsked = 0, changedAsked = 0, loads = 0, saves = 0, refreshes = 0;
  explicit StubView(const char* n) : name(n) {}
  // Counts the question before answering it, so a view that validation skipped is recognised by
  // validAsked staying at 0.
  bool isValid() override {
    ++validAsked;
    return valid;
  }
  // The title is the bare name, so a test can tell from the title alone which view was reported.
  void getError(string& title, string& message, bool) override {
    title = string(name.c_str());
    message = string((name + " is wrong").c_str());
  }
  IBase* createLabel(IBase* parent) override { return newViewLabel(parent, string(name.c_str())); }
  // No control at all: the form then has just the label to place, which lets the tests count rows
  // without real input controls.
  IBase* createWidget(IBase*, IBase*) override { return nullptr; }
  void load() override { ++loads; }
  void save() override { ++saves; }
  void refresh() override { ++refreshes; }
  bool isChanged() override {
    ++changedAsked;
    return changed;
  }
  void enable() override { ++enableCount; }
  void disable() override { --enableCount; }
  bool isEnabled() override { return enableCount >= 0; }
};

class FormTest : public Fixture {
protected:
  // The values are chosen so that later checks can recognise them: lookup 1 reads "address to
  // name", status 1 reads "up", and the interval 60 lies inside the convertor's range of 1 to
  // 3600.
  void SetUp() override {
    Fixture::SetUp();
    top = openTop("Device", 520, 380);
    ASSERT_TRUE(top);
    device = new Device;
    device->name = "gateway";
    device->user = "admin";
    device->lookupInterval = 60;
    device->lookup = 1;
    device->status = 1;
    device->secureMode = true;
    device->customField1 = "rack 4";
  }
  // The form is released before its window is destroyed, and messages are pumped before the check
  // for leftover windows. The window is tested for null because one test destroys it itself and
  // SetUp may have stopped early.
  void TearDown() override {
    form = nullptr;
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    pumpPlain(nullptr, 30);
    expectNoWindowsLeft();
    Fixture::TearDown();
  }
  // Must run before any view is added. The form becomes the centre of the top window, and show()
  // is called once the rows are in place.
  void makeForm(bool tabbed) {
    form = newForm(top.get(), device.get(), tabbed);
    top->setCenter(form);
  }
  void show() {
    top->getWindow()->layout();
    pumpPlain(nullptr, 60);
  }
  IWindow* topWindow() { return top->getWindow(); }

  Ptr<TopWindow> top;
  Ptr<Device> device;
  Ptr<Form> form;
};

TEST_F(FormTest, EditsADeviceInTabsLoadsValidatesSavesAndRefreshes) {
  ZELK_REQUIRE_TOOLS("xdotool", "import");
  makeForm(true);
  form->addTabPage("General", 1);
  // The view is given the address of the device's field. Typing changes just the control; the
  // field follows when the form saves, which is what the checks after a refused apply rely on.
  Ptr<EditView> name = new EditView("Name", &device->name, newTextConvertor(1, 64), 20);
  Ptr<EditView> user = new EditView("User", &device->user, newTextConvertor(1, 32));
  Ptr<EditView> interval = new EditView("Lookup interval", &device->lookupInterval, newIntegerConvertor(10, 1, 3600, 60));
  Ptr<ComboEditView> lookup = new ComboEditView("Lookup", &device->lookup, choiceConvertor(deviceLookupChoices));
  Ptr<CheckView> secure = new CheckView("Secure mode", &device->secureMode);
  Ptr<InfoView> status = new InfoView("Status", &device->status, choiceConvertor(deviceStatusChoices), 12);
  form->addView(name);
  form->addView(user);
  form->addView(lookup);
  form->addView(interval, string("seconds"));
  form->addView(secure);
  form->addSeparator();
  form->addView(status);
  // Starts as true so that load has something to do: a new group is closed, and reading this flag
  // is what opens it.
  bool customOpen = true;
  FormGroup* custom = form->addGroup("Custom fields", &customOpen);
  ASSERT_TRUE(custom);
  Ptr<EditView> field1 = new EditView("Field 1", &device->customField1, newTextConvertor(0, 64));
  custom->addView(field1, string());

  // From here on addView fills the second page; the views added so far stay on the first.
  form->addTabPage("Probe", 2);
  Ptr<CheckView> probe = new CheckView("Probe enabled", &device->probeEnabled);
  Ptr<CheckedEditView> timeout =
      new CheckedEditView("Probe timeout", &device->probeTimeout, newIntegerConvertor(10, 1, 3600, 0));
  form->addView(probe);
  form->addView(timeout);
  form->nextColumn();
  Ptr<EditView> downCount = new EditView("Down count", &device->probeDownCount, newIntegerConvertor(10, 0, 100, 0));
  form->addView(downCount);
  show();

  // The form's pane and interfaces.
  TabbedPane* tabs = form->getTabbedPane();
  ASSERT_TRUE(tabs);
  // With tabs the form answers for its window with the tabbed pane's window; without tabs it
  // answers with the window of its single layout.
  EXPECT_EQ(form->queryInterface(IID_FORM), form.get());
  EXPECT_EQ(form->queryInterface(IID_WINDOW), tabs->getWindow());
  EXPECT_EQ(tabs->getTabCount(), 2);
  EXPECT_EQ(s(tabs->getTitle(1)), "Probe");
  EXPECT_EQ(s(tabs->getPage(1)->getClassName()), s(tabs->getPage(0)->getClassName())) << "both pages are panes";

  // The rows of the first page: label, control and the text after it.
  FormLayout* general = queryAs<FormLayout>(tabs->getPage(0), IID_FORM_PANE);
  ASSERT_TRUE(general);
  ASSERT_GE(general->getRows().size(), 7u);
  // Row indexes follow the order of adding: name 0, user 1, lookup 2, interval 3, check box 4.
  // Adding a view before these shifts the numbers here. The third cell of row 3 holds the text
  // "seconds".
  EXPECT_EQ(general->getRows()[3].control.get(), interval->getEdit()->getWindow());
  ASSERT_TRUE(general->getRows()[3].third);
  EXPECT_FALSE(general->getRows()[4].label) << "the check box is a wide row";
  EXPECT_EQ(general->getRows()[4].third.get(), secure->getCheckBox()->getWindow());

  // Load fills the controls from the device and also sets the state that isChanged compares with,
  // hence no change is reported right after it.
  form->load();
  EXPECT_EQ(s(name->getEdit()->getText()), "gateway");
  EXPECT_EQ(s(lookup->comboText()), "address to name");
  EXPECT_TRUE(secure->isChecked());
  EXPECT_EQ(s(status->shownText()), "up");
  EXPECT_TRUE(custom->isOpen()) << "the stored flag opened the group";
  EXPECT_EQ(s(field1->getEdit()->getText()), "rack 4");
  EXPECT_FALSE(form->isChanged());
  // The typing below uses real clicks, so the page with these controls has to be the one in front.
  form->selectTab(0);
  pumpPlain(nullptr, 50);

  {
    // Bad input: named in a message box, nothing saved, the text kept.
    ASSERT_TRUE(typeOver(topWindow(), user->getEdit()->getWindow(), "operator"));
    // The base is 10, so the "x" makes this text unreadable as a number. The user name typed
    // before it is valid, which lets the test show that one bad view holds back the good ones too.
    ASSERT_TRUE(typeOver(topWindow(), interval->getEdit()->getWindow(), "9x"));
    EXPECT_TRUE(form->isChanged());
    // The call returns while the message box is still open, so the test can read the box and has
    // to close it itself.
    EXPECT_FALSE(form->apply(false));
    MessageBox* box = form->getLastMessageBox();
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->getWindow());
    EXPECT_EQ(s(box->getWindow()->getText()), "Error in Lookup interval");
    EXPECT_EQ(s(box->getTextView()->getText()), "Error in Lookup interval - decimal number in range [1;3600] expected");
    EXPECT_EQ(device->lookupInterval, 60u);
    EXPECT_EQ(s(device->user), "admin") << "not even the valid views saved";
    EXPECT_EQ(s(interval->getEdit()->getText()), "9x");
    string errors;
    // Gives the same text as the box, without opening one.
    form->getErrorText(errors);
    EXPECT_EQ(s(errors), "Error in Lookup interval - decimal number in range [1;3600] expected");
    pumpPlain(nullptr, 100);
    box->close();
    // Waits up to two seconds for the box's window to go, so that it cannot get in the way of the
    // clicks that follow.
    pumpPlain([&] { return !box->getWindow(); }, 2000);
    // Quiet: no box, still nothing saved.
    EXPECT_FALSE(form->apply(true));
    EXPECT_EQ(form->getLastMessageBox(), nullptr);
    EXPECT_EQ(device->lookupInterval, 60u);

    // Mended: saved back into the device.
    ASSERT_TRUE(typeOver(topWindow(), interval->getEdit()->getWindow(), "120"));
    // A real click on the "Probe" tab, and the probe check box toggled there.
    Rect tab = tabs->getTabRects()[1];
    // Tab rectangles are in the pane's client coordinates while the mouse is moved in screen
    // pixels, so the middle of the tab is converted first.
    Point at = tabs->getWindow()->clientToScreen(Point((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
    SetForegroundWindow(topWindow()->getHandle());
    xdoMove(at);
    xdo("click 1");
    // The click arrives through the message queue, so the selection has to be waited for; the
    // check box on the new page can be clicked only after that.
    ASSERT_TRUE(pumpPlain([&] { return tabs->getSelected() == 1; }, 2000));
    // Six pixels from the left edge instead of the centre, to hit the box itself even when the
    // control is much wider than its text.
    click(topWindow(), probe->getCheckBox()->getWindow(), 6);
    ASSERT_TRUE(pumpPlain([&] { return probe->isChanged(); }, 2000));
    Screenshot shot;
    if (!screenshot("form_probe_tab", shot)) ADD_FAILURE() << "no screenshot";
    EXPECT_TRUE(form->apply(false));
    EXPECT_EQ(form->getLastMessageBox(), nullptr);
    EXPECT_EQ(device->lookupInterval, 120u);
    EXPECT_EQ(s(device->user), "operator");
    EXPECT_FALSE(device->probeEnabled);
    // Zero lies outside the convertor's range of 1 to 3600, yet the form was accepted: an optional
    // value that is not ticked is not held to the range.
    EXPECT_EQ(device->probeTimeout, 0u) << "the unchecked optional value stays absent";
    EXPECT_FALSE(form->isChanged());
    EXPECT_EQ(user->getCaption()->stateColour(), GetSysColor(COLOR_WINDOWTEXT));
  }

  // The device changed elsewhere: an untouched view follows, a pending edit stays.
  form->selectTab(0);
  pumpPlain(nullptr, 50);
  name->getEdit()->getWindow()->setText(string("core"));  // the user's pending edit
  pumpPlain(nullptr, 10);
  // Written straight into the device, so no view hears of it until refresh. The name now has three
  // values: "gateway" last saved, "core" in the control and "edge" in the device. The control
  // keeps "core" because it was edited.
  device->name = "edge";
  device->status = 3;
  device->customField1 = "rack 9";
  form->refresh();
  pumpPlain(nullptr, 100);
  EXPECT_EQ(s(name->getEdit()->getText()), "core");
  EXPECT_EQ(s(status->shownText()), "down");
  EXPECT_EQ(s(field1->getEdit()->getText()), "rack 9");
  Screenshot shot;
  if (!screenshot("form_general_tab", shot)) ADD_FAILURE() << "no screenshot";
}

TEST_F(FormTest, ValidationSkipsDisabledViewsAndNamesTheFirstCulprit) {
  makeForm(false);
  Ptr<StubView> a = new StubView("A"), b = new StubView("B"), c = new StubView("C");
  Ptr<StubView> checker = new StubView("Checker");
  form->addView(a);
  form->addView(b);
  form->addView(c);
  // A checker takes part in validation without being shown, so the layout has three rows, not
  // four.
  form->getViewGroup()->addChecker(checker);
  show();
  EXPECT_EQ(form->getLayout()->getRows().size(), 3u) << "views without widget show their label as a wide row";
  // About half the margins of a bare form layout, which are 12 at the left and top and 11 at the
  // right and bottom.
  EXPECT_EQ(form->getLayout()->getMargins(), Rect(6, 6, 5, 5));

  a->valid = false;
  a->disable();  // a disabled view is skipped even when invalid
  c->valid = false;
  // Now both C and the checker are invalid. The title must stay "C", so a later failure may not
  // overwrite the first one.
  checker->valid = false;
  string title, text;
  EXPECT_FALSE(form->getViewGroup()->validate(title, text, false));
  EXPECT_EQ(s(title), "C");
  // One disable took the count from 0 to -1, so A is passed over before it is asked.
  EXPECT_EQ(a->validAsked, 0);
  EXPECT_EQ(checker->validAsked, 1) << "everything is asked, none skipped";
  c->valid = true;
  EXPECT_FALSE(form->getViewGroup()->validate(title, text, false));
  EXPECT_EQ(s(title), "Checker") << "the checker speaks when every view is valid";
  EXPECT_FALSE(form->apply(true));
  // B is valid but still unsaved, because saving starts after the whole validation has passed.
  EXPECT_EQ(b->saves, 0);
  checker->valid = true;
  EXPECT_TRUE(form->apply(true));
  // A is disabled and invalid, yet it is saved: disabling takes a view out of validation, not out
  // of saving.
  EXPECT_EQ(a->saves, 1);
  EXPECT_EQ(b->saves, 1);

  // isChanged stops at the first changed view.
  b->changed = true;
  // Earlier calls may have raised the counters, so they restart here. A is asked although disabled
  // and says no, B says yes and ends the search, C is not reached: 1, 1, 0.
  a->changedAsked = b->changedAsked = c->changedAsked = 0;
  EXPECT_TRUE(form->isChanged());
  EXPECT_EQ(a->changedAsked, 1);
  EXPECT_EQ(b->changedAsked, 1);
  EXPECT_EQ(c->changedAsked, 0);
  form->load();
  form->refresh();
  EXPECT_EQ(c->loads, 1);
  // Still 1 after a load and a refresh, so loading the form does not also refresh an ordinary
  // view. Pages of a section behave differently, as a later test shows.
  EXPECT_EQ(c->refreshes, 1);
  // A change event of a list: removal does not refresh.
  form->getViewGroup()->onChange(2, nullptr);
  EXPECT_EQ(c->refreshes, 1);
  form->getViewGroup()->onChange(1, nullptr);
  EXPECT_EQ(c->refreshes, 2);
}

TEST_F(FormTest, ASectionFollowsItsChoice) {
  makeForm(false);
  Ptr<ComboEditView> lookup = new ComboEditView("Lookup", &device->lookup, choiceConvertor(deviceLookupChoices));
  form->addView(lookup);
  // The section takes its key from the combo view's current choice, not from the device, so it can
  // switch pages before anything is saved.
  FormSection* section = form->addSection(lookup.get());
  ASSERT_TRUE(section);
  // Views added to the section go to the case named last, so the order of addCase and addView
  // calls decides which page gets what.
  section->addCase(1);  // address to name: an interval
  Ptr<EditView> interval = new EditView("Lookup interval", &device->lookupInterval, newIntegerConvertor(10, 1, 3600, 60));
  section->addView(interval);
  section->addCase(2);  // name to address: a caption only
  section->addView(newCaptionView("Names are looked up when the device is probed."));
  show();
  EXPECT_EQ(section->getDeck()->getSelected(), 0) << "the first case shows at once";

  form->load();
  // Starts at a value that is no case, so the 1 checked below must have been written by the call.
  int32_t key = -1;
  ASSERT_TRUE(section->currentKey(&key));
  EXPECT_EQ(key, 1);
  EXPECT_EQ(s(interval->getEdit()->getText()), "60");

  // The choice changes: the page follows.
  IWindow* box = lookup->getCombo()->getWindow();
  box->setText(string("name to address"));
  // The text was set by code, so the test fires the edit notification itself; the section reads
  // the choice again when it arrives.
  getWindowEventRegistry()->fire(box, WM_COMMAND, CBN_EDITCHANGE, 0, 0);
  EXPECT_EQ(section->getDeck()->getSelected(), 1);
  // A value without a case: an empty area, and valid even though the hidden page is not.
  interval->getEdit()->getWindow()->setText(string("9x"));
  box->setText(string("none"));
  getWindowEventRegistry()->fire(box, WM_COMMAND, CBN_EDITCHANGE, 0, 0);
  EXPECT_EQ(section->getDeck()->getSelected(), -1);
  EXPECT_FALSE(section->currentKey(&key));
  EXPECT_TRUE(section->isValid());
  // The interval's text was changed to "9x", but its page is not showing, so the edit counts
  // neither as an error nor as a change.
  EXPECT_FALSE(section->isChanged());
  // Back to the interval's case: its invalid text is the culprit.
  box->setText(string("address to name"));
  getWindowEventRegistry()->fire(box, WM_COMMAND, CBN_EDITCHANGE, 0, 0);
  pumpPlain(nullptr, 20);
  // The hidden page kept its "9x", so the error is back as soon as the page is.
  EXPECT_FALSE(section->isValid());
  string title, text;
  EXPECT_FALSE(form->apply(true));
  EXPECT_EQ(device->lookup, 1u);
  form->getErrorText(text);
  EXPECT_EQ(s(text), "Error in Lookup interval - decimal number in range [1;3600] expected");
}

TEST_F(FormTest, ASectionOverAVariableReadsItAtEachLoad) {
  makeForm(false);
  uint32_t kind = 7;
  // Here the key comes through a pointer, so the variable must still exist whenever the form
  // loads.
  FormSection* section = form->addSection(&kind);
  section->addCase(7);
  Ptr<StubView> seven = new StubView("Seven");
  section->addView(seven);
  section->addCase(8);
  Ptr<StubView> eight = new StubView("Eight");
  section->addView(eight);
  show();
  form->load();
  EXPECT_EQ(section->getDeck()->getSelected(), 0);
  EXPECT_EQ(seven->refreshes, 1) << "every page refreshes on load";
  EXPECT_EQ(eight->refreshes, 1);
  kind = 8;
  EXPECT_EQ(section->getDeck()->getSelected(), 0) << "no change event for a plain variable";
  // The second load reads 8 and moves from page 0 to page 1; the save that follows therefore
  // reaches Eight and not Seven.
  form->load();
  EXPECT_EQ(section->getDeck()->getSelected(), 1);
  form->save();
  EXPECT_EQ(eight->saves, 1);
  EXPECT_EQ(seven->saves, 0) << "only the current page saves";
}

TEST_F(FormTest, AGroupOpensAndClosesItsRows) {
  ZELK_REQUIRE_TOOLS("xdotool");
  makeForm(false);
  bool open = false;
  FormGroup* group = form->addGroup("Advanced", &open);
  ASSERT_TRUE(group);
  Ptr<EditView> user = new EditView("User", &device->user, newTextConvertor(1, 32));
  group->addView(user, string());
  group->addSeparator();
  show();
  form->load();
  EXPECT_FALSE(group->isOpen()) << "a new group is closed";
  // Closing a group disables both the view, which keeps it out of validation, and its control,
  // which keeps the user out.
  EXPECT_FALSE(user->isEnabled());
  EXPECT_FALSE(user->getEdit()->isEnabled());
  EXPECT_EQ(s(user->getEdit()->getText()), "admin") << "disabled views still load";
  // The edit and the separator: a separator takes a row of its own.
  EXPECT_EQ(group->getContent()->getRows().size(), 2u);
  // A window as small as the closed group allows: opening it must grow the window.
  Rect tight(60, 60, 420, 60);
  topWindow()->setRect(nullptr, &tight, 0);
  // The rectangle above has no height, so this grows the window to just what the closed group
  // needs. With spare room left, opening the group would not have to enlarge it.
  topWindow()->fitToPreferredSize();
  pumpPlain(nullptr, 30);
  Rect before = topWindow()->getRect();

  click(topWindow(), group->getHeader()->getWindow(), 30);
  ASSERT_TRUE(pumpPlain([&] { return group->isOpen(); }, 2000));
  // Open on screen while the stored flag is still false: that difference is the change, and the
  // save below removes it by writing the flag.
  EXPECT_TRUE(group->isChanged());
  EXPECT_TRUE(user->isEnabled());
  EXPECT_TRUE(user->getEdit()->isEnabled());
  Rect after = topWindow()->getRect();
  EXPECT_GT(after.bottom - after.top, before.bottom - before.top) << "the window refits";
  form->save();
  EXPECT_TRUE(open);
  EXPECT_FALSE(group->isChanged());
  // A disabled view is skipped: an invalid text in a closed group does not stop the form.
  user->getEdit()->getWindow()->setText(string(""));
  pumpPlain(nullptr, 10);
  // The convertor's minimum length is 1, so the empty text is refused while the group is open.
  EXPECT_FALSE(form->apply(true));
  group->toggle();
  EXPECT_FALSE(group->isOpen());
  EXPECT_TRUE(form->apply(true));
  // The apply that passed also saved the group's closed state into the flag.
  EXPECT_FALSE(open);
  // Loading with the flag set opens it again.
  open = true;
  form->load();
  EXPECT_TRUE(group->isOpen());
  EXPECT_FALSE(group->isChanged());
  // A view added to an open group is enabled, and closing disables it with the others.
  Ptr<EditView> later = new EditView("Password", &device->pwd, newTextConvertor(0, 32));
  group->addView(later, string());
  EXPECT_TRUE(later->isEnabled());
  group->toggle();
  EXPECT_FALSE(later->isEnabled());
  EXPECT_FALSE(user->isEnabled());
  group->toggle();
  EXPECT_TRUE(later->isEnabled());
}

TEST_F(FormTest, NestedSectionsAndAWidgetRow) {
  makeForm(false);
  uint32_t outer = 1, inner = 5;
  FormSection* section = form->addSection(&outer);
  section->addCase(1);
  FormSection* nested = section->addSection(&inner);
  ASSERT_TRUE(nested);
  nested->addCase(5);
  Ptr<StubView> five = new StubView("Five");
  nested->addView(five);
  // The text view is created inside the form's layout because it goes into a row as a ready
  // control, instead of being made by the view.
  Ptr<TextView> meter = newFramedTextView(form->getLayout(), string("42 %"), 8);
  form->addViewWithWidget(newWidgetView("Load", meter.get()), meter.get());
  show();
  // The outer section and the meter take one row each; the nested section sits inside a page of
  // the outer one and adds no row here.
  ASSERT_EQ(form->getLayout()->getRows().size(), 2u);
  EXPECT_EQ(form->getLayout()->getRows()[1].control.get(), meter->getWindow());
  EXPECT_TRUE(form->getLayout()->getRows()[1].label) << "\"Load:\"";
  form->load();
  // The load passed through the outer section's page to the nested one and reached the view once.
  EXPECT_EQ(five->refreshes, 1);
  five->valid = false;
  EXPECT_FALSE(form->apply(true)) << "a view of a nested page is validated";
  // Five is still invalid, but after the next load the nested section shows no page, so nothing
  // asks it.
  inner = 6;
  form->load();
  EXPECT_TRUE(form->apply(true)) << "no case for 6: nothing to refuse";
}

TEST_F(FormTest, WidgetAndCaptionViews) {
  makeForm(false);
  Ptr<WidgetView> widget = newWidgetView("Meter", nullptr);
  widget->disable();
  EXPECT_TRUE(widget->isEnabled()) << "counted from one";
  // Two disables are needed here, where a StubView is off after one because its count starts at 0.
  widget->disable();
  EXPECT_FALSE(widget->isEnabled());
  widget->enable();
  Ptr<CaptionView> caption = newCaptionView("Read only.");
  form->addView(caption);
  show();
  ASSERT_EQ(form->getLayout()->getRows().size(), 1u);
  EXPECT_TRUE(form->getLayout()->getRows()[0].label);
  EXPECT_TRUE(caption->isValid());
  EXPECT_FALSE(caption->isChanged());
}

TEST_F(FormTest, DestroyingThePaneEmptiesTheForm) {
  makeForm(false);
  Ptr<StubView> a = new StubView("A");
  form->addView(a);
  show();
  EXPECT_EQ(form->queryInterface(IID_FORM_PANE), form->getLayout());
  EXPECT_EQ(form->queryInterface(IID_WINDOW), form->getLayout()->getWindow());
  // Destroyed by the test itself, ahead of TearDown, while the form object is still held.
  top->getWindow()->destroy();
  pumpPlain(nullptr, 20);
  // The test's own pointer keeps the view alive after the form has dropped it, so its counters can
  // still be read. Were it still in the form, being invalid would make apply fail.
  a->valid = false;
  EXPECT_TRUE(form->apply(true)) << "no views left to refuse";
  EXPECT_EQ(a->saves, 0);
  form->load();
  EXPECT_EQ(a->loads, 0);
}

}  // namespace

}  // namespace form_test
