// The text, optional-text, combo, read-only and check views over the fields of a device, on
// real windows with real typing and clicks: bad input is refused with a clear message while
// neither the stored value nor the typed text is lost, out-of-range numbers are clamped at
// once, optional values check and uncheck themselves, combo picks are judged after the
// edit field took them over, and read-only views show values as they change.
#include "gui/textviews.h"
#include "base/member_listener.h"
#include "gui/window_event_registry.h"
#include "model/address_convertors.h"
#include "model/choice_convertors.h"
#include "model/collection.h"
#include "model/number_convertors.h"
#include "model/text_convertors.h"
#include "model/types/device.h"
#include "form_test_util.h"
#include "tests/host_tools.h"

namespace textviews_test {

using namespace formtest;

namespace {

// Drives edit, checked, combo, info, check and text-area views through load, change and save
// against fields of a Device or local variables. A view is given the field's address, often with a
// convertor; add then puts its caption and widget into the form of a visible top-level window, and
// load comes after that because it fills the widget. Changes arrive as xdotool keys and clicks, as
// setText, or as notices fired at the window event registry. Messages are pumped before the tests
// look at validity, caption colour and the field, which changes at save and not while typing.
const COLORREF RED = 0x000000FF, BLUE = 0x00FF0000;

// Turns the toolkit's string into a std::string so that a failed comparison prints readable text.
std::string s(const string& t) { return std::string(t.c_str()); }

class TextViewsTest : public Fixture {
protected:
  // A failed ASSERT here leaves SetUp at once; googletest then skips the test body but still runs
  // TearDown, which is why TearDown checks top before using it.
  void SetUp() override {
    Fixture::SetUp();
    top = openTop("Device", 460, 320);
    ASSERT_TRUE(top);
    form = newFormLayout(top.get());
    top->setCenter(form);
    top->getWindow()->layout();
    // The values set below are what the tests expect to see loaded, such as "60" for
    // lookupInterval. probeTimeout is not set here, and the checked edit test relies on it
    // starting at 0, the absent value.
    device = new Device;
    device->user = "admin";
    device->lookupInterval = 60;
    device->lookup = 1;
    device->status = 1;
    device->secureMode = true;
  }
  // Takes things down from the inside out: the references to views and form go first, then the
  // window is destroyed, and pumping lets remaining messages run. The count of leftover windows
  // must come after that and before the base fixture shuts down.
  void TearDown() override {
    views.clear();
    form = nullptr;
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    pumpPlain(nullptr, 20);
    expectNoWindowsLeft();
    Fixture::TearDown();
  }
  // Adds a view as a form does: caption, widget, row (a wide row without caption).
  template <class V>
  V* add(V* view) {
    // Holds the new view by a counted pointer before anything else touches it. The copy put in
    // views keeps it until TearDown, so the raw pointer that add returns can be used through the
    // whole test body.
    Ptr<View> keep(view);
    // The label has to be made first, because createWidget is handed the caption it will belong
    // to.
    Ptr<IBase> caption(view->createLabel(form.get()));
    Ptr<IBase> widget(view->createWidget(form.get(), caption));
    // Either of the two may be null. With both there is a captioned row; otherwise the one that
    // exists fills a wide row, as the TextAreaView test checks.
    if (caption && widget)
      form->addRow(caption, widget, nullptr, nullptr);
    else
      form->addWideRow(widget ? widget : caption, nullptr);
    views.push_back(keep);
    // Lays the form out at once, so that the new widget has its place and size before a test
    // clicks on it.
    form->getWindow()->layout();
    pumpPlain(nullptr, 20);
    return view;
  }
  IWindow* topWindow() { return top->getWindow(); }

  Ptr<TopWindow> top;
  Ptr<FormLayout> form;
  Ptr<Device> device;
  std::vector<Ptr<View>> views;
};

TEST_F(TextViewsTest, EditViewRefusesBadInputKeepingValueAndText) {
  ZELK_REQUIRE_TOOLS("xdotool");
  // The 1 and 3600 given here return twice below: as the range named in the error message, and
  // 3600 as the number that a typed 9999 is turned into.
  EditView* interval =
      add(new EditView("Lookup interval", &device->lookupInterval, newIntegerConvertor(10, 1, 3600, 60)));
  EditView* user = add(new EditView("User", &device->user, newTextConvertor(1, 32)));
  interval->load();
  user->load();
  EXPECT_EQ(s(interval->getEdit()->getText()), "60");
  EXPECT_EQ(interval->queryInterface(IID_TEXT_EDIT), interval->getEdit());
  EXPECT_FALSE(interval->isChanged());

  IWindow* edit = interval->getEdit()->getWindow();
  // The x is no decimal digit, so the text does not convert at all. Such text is left as typed,
  // unlike a number that is merely out of range.
  ASSERT_TRUE(typeOver(topWindow(), edit, "9x"));
  EXPECT_FALSE(interval->isValid());
  EXPECT_TRUE(interval->isChanged());
  // A COLORREF is laid out as 0x00BBGGRR, so 0x000000FF is pure red and 0x00FF0000 pure blue.
  EXPECT_EQ(interval->getCaption()->stateColour(), RED);
  string title, message;
  interval->getError(title, message, true);
  EXPECT_EQ(s(title), "Error in Lookup interval");
  // The message is the title, " - " and a description of what the convertor accepts.
  EXPECT_EQ(s(message), "Error in Lookup interval - decimal number in range [1;3600] expected");
  EXPECT_TRUE(pumpPlain([&] { return edit->hasFocus(); }, 1000)) << "the culprit gets the focus";
  EXPECT_EQ(device->lookupInterval, 60u) << "nothing saved";
  EXPECT_EQ(s(interval->getEdit()->getText()), "9x") << "the typed text stays for mending";

  // A number above the maximum becomes the maximum at once: changed (blue), not red.
  ASSERT_TRUE(typeOver(topWindow(), edit, "9999", nullptr) || s(edit->getText()) == "3600");
  // 9, 99 and 999 are within range; the fourth digit makes 9999, which is above 3600 and is
  // replaced. The field may therefore not be seen holding 9999, so the assertion above accepts
  // either outcome and this wait insists on 3600.
  EXPECT_TRUE(pumpPlain([&] { return s(edit->getText()) == "3600"; }, 1000)) << s(edit->getText());
  EXPECT_TRUE(interval->isValid());
  EXPECT_EQ(interval->getCaption()->stateColour(), BLUE);
  // Saving makes the shown value the stored one, so the view no longer counts as changed and the
  // caption goes back from blue to the system's text colour.
  interval->save();
  EXPECT_EQ(device->lookupInterval, 3600u);
  EXPECT_FALSE(interval->isChanged());
  EXPECT_EQ(interval->getCaption()->stateColour(), GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(TextViewsTest, ClampingANumberBelowAOneDigitMinimumSelectsIt) {
  uint32_t count = 5;
  // The range is 3 to 99, so the 1 set below is too small and becomes 3 as soon as the view hears
  // of the change.
  EditView* view = add(new EditView("Count", &count, newIntegerConvertor(10, 3, 99, 3)));
  view->load();
  // Changes that reach the view as the user's (EN_CHANGE), without the keyboard.
  view->getEdit()->getWindow()->setText(string("1"));
  pumpPlain(nullptr, 10);
  EXPECT_EQ(s(view->getEdit()->getText()), "3");
  // Both start at -1, so a getSelection that wrote nothing would fail the checks. The expected
  // range from 0 to 1 covers the single character "3".
  int32_t a = -1, b = -1;
  view->getEdit()->getSelection(&a, &b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1) << "the next key replaces the corrected digit";
  // The state is asked for by view id, since one caption can serve several views. 3 is valid but
  // differs from the stored 5, hence changed and not invalid.
  EXPECT_EQ(view->getCaption()->getState(view->getViewId()), LABEL_CHANGED);
}

TEST_F(TextViewsTest, AStoredValueThatDoesNotConvertIsRedAndADisabledViewStillLoads) {
  // 7200 lies above the maximum of 3600. A typed number would be clamped, but a loaded one is
  // shown as it is stored and marked invalid, so the user sees what the device really holds.
  device->lookupInterval = 7200;
  EditView* interval =
      add(new EditView("Lookup interval", &device->lookupInterval, newIntegerConvertor(10, 1, 3600, 60)));
  interval->disable();
  EXPECT_FALSE(interval->getEdit()->isEnabled());
  interval->load();
  EXPECT_EQ(s(interval->getEdit()->getText()), "7200") << "a disabled view shows a fresh value";
  EXPECT_FALSE(interval->getEdit()->isEnabled()) << "and stays disabled";
  // The caption keeps the invalid state while the view is disabled; the red colour is checked
  // after enabling.
  EXPECT_EQ(interval->getCaption()->getState(interval->getViewId()), LABEL_INVALID);
  EXPECT_FALSE(interval->isValid());
  interval->enable();
  EXPECT_EQ(interval->getCaption()->stateColour(), RED);
  // A change while disabled is not the user's.
  interval->disable();
  // 100 is within range and differs from 7200, so an enabled view would report a change here.
  interval->getEdit()->getWindow()->setText(string("100"));
  pumpPlain(nullptr, 10);
  EXPECT_FALSE(interval->isChanged());
}

TEST_F(TextViewsTest, PasswordAndMultiLineEdits) {
  string secret("abc");
  string notes("one\ntwo");
  // The numbers after the convertor are the columns and lines of the edit, followed by the
  // password character; the next view passes 0 to have none.
  EditView* pwd = add(new EditView("Password", &secret, newTextConvertor(0, 0xFFFFFFFF), 10, 1, '*'));
  EditView* text = add(new EditView("Notes", &notes, newTextConvertor(0, 0xFFFFFFFF), 20, 3, 0, true));
  pwd->load();
  text->load();
  EXPECT_EQ(pwd->getEdit()->getWindow()->sendMessage(EM_GETPASSWORDCHAR, 0, 0), '*');
  EXPECT_TRUE(text->getEdit()->getWindow()->getStyle() & ES_MULTILINE);
  // Without ES_WANTRETURN, Enter in a multi-line edit inside a dialog goes to the default button
  // instead of starting a new line. The TextAreaView test expects the opposite.
  EXPECT_FALSE(text->getEdit()->getWindow()->getStyle() & ES_WANTRETURN);
  EXPECT_EQ(text->getEdit()->getLines(), 3);
  EXPECT_EQ(pwd->getEdit()->getColumns(), 10);
}

TEST_F(TextViewsTest, AddressViewEditsAnAddressInTheAddressEdit) {
  uint32_t address = 0x0100007F;  // 127.0.0.1 in network order
  AddressView* view = add(new AddressView("Address", &address, newIpAddressConvertor(false)));
  view->load();
  // The cast is null for a plain EditBox, so this shows that the view made the special address
  // edit and not the one of EditView.
  EXPECT_NE(dynamic_cast<AddressEdit*>(view->getEdit()), nullptr);
  EXPECT_EQ(s(view->getEdit()->getText()), "127.0.0.1");
  // 300 does not fit into one byte of an address. The text is refused and not clamped to 255.
  view->getEdit()->getWindow()->setText(string("10.0.0.300"));
  pumpPlain(nullptr, 10);
  EXPECT_FALSE(view->isValid());
  view->getEdit()->getWindow()->setText(string("10.0.0.3"));
  pumpPlain(nullptr, 10);
  ASSERT_TRUE(view->isValid());
  view->save();
  EXPECT_EQ(address, 0x0300000Au);
}

TEST_F(TextViewsTest, CheckedEditViewChecksAndUnchecksItselfAsTheUserTypes) {
  ZELK_REQUIRE_TOOLS("xdotool");
  // 0 is the absent value of this convertor.
  IConvertor* seconds = newIntegerConvertor(10, 1, 3600, 0);
  // No column count is passed, so the edit gets the 8 columns checked below; the next test passes
  // 5. The stored 0 is the absent value and loads as an empty text beside an unchecked box.
  CheckedEditView* timeout = add(new CheckedEditView("Probe timeout", &device->probeTimeout, seconds));
  timeout->load();
  EditBox* edit = timeout->getInner()->getEdit();
  EXPECT_FALSE(timeout->getCheckBox()->isChecked());
  EXPECT_EQ(s(edit->getText()), "");
  EXPECT_FALSE(edit->isEditable());
  EXPECT_EQ(edit->getColumns(), 8);
  // An empty text is not a number from 1 to 3600, yet it is valid while the box is unchecked,
  // because it stands for the absent value.
  EXPECT_TRUE(timeout->isValid());
  EXPECT_FALSE(timeout->isChanged());
  EXPECT_FALSE(timeout->getCheckBox()->getWindow()->getStyle() & WS_TABSTOP);

  // A digit typed into the read-only edit checks the box and stays.
  click(topWindow(), edit->getWindow(), 8);
  // Real keys matter here: a read-only edit ignores typed characters by itself, so the 5 can
  // appear only if the view steps in and makes the edit editable.
  typeKeys("5");
  ASSERT_TRUE(pumpPlain([&] { return s(edit->getText()) == "5"; }, 3000)) << s(edit->getText());
  EXPECT_TRUE(timeout->getCheckBox()->isChecked());
  EXPECT_TRUE(edit->isEditable());
  EXPECT_TRUE(timeout->isChanged());
  EXPECT_TRUE(timeout->isValid());
  timeout->save();
  EXPECT_EQ(device->probeTimeout, 5u);

  // Deleting the text unchecks it; saving then stores the absent value.
  edit->setSelection(0, -1);
  // The whole text is selected, so a single BackSpace empties it. That must uncheck the box and
  // make the edit read-only again.
  xdo("key --delay 20 BackSpace");
  ASSERT_TRUE(pumpPlain([&] { return s(edit->getText()) == ""; }, 3000))
      << s(edit->getText()) << " focus " << edit->getWindow()->hasFocus();
  EXPECT_FALSE(timeout->getCheckBox()->isChecked());
  EXPECT_FALSE(edit->isEditable());
  EXPECT_TRUE(timeout->isValid());
  EXPECT_TRUE(timeout->isChanged());
  timeout->save();
  EXPECT_EQ(device->probeTimeout, 0u);

  // A click on the box brings the stored value back for editing.
  device->probeTimeout = 30;
  // The field was set to 30 without telling the view, and no load follows. Seeing "30" after the
  // click proves that checking the box reads the field anew.
  click(topWindow(), timeout->getCheckBox()->getWindow());
  ASSERT_TRUE(pumpPlain([&] { return timeout->getCheckBox()->isChecked(); }, 2000));
  EXPECT_EQ(s(edit->getText()), "30");
  EXPECT_TRUE(edit->isEditable());
  EXPECT_TRUE(pumpPlain([&] { return edit->getWindow()->hasFocus(); }, 1000));
  // An invalid text in a checked box is the culprit.
  ASSERT_TRUE(typeOver(topWindow(), edit->getWindow(), "9x"));
  EXPECT_FALSE(timeout->isValid());
  string title, message;
  // The title carries the caption of the outer view, although the bad text sits in its inner edit.
  timeout->getError(title, message, false);
  EXPECT_EQ(s(title), "Error in Probe timeout");
  // A click clears it again: valid, absent.
  click(topWindow(), timeout->getCheckBox()->getWindow());
  // Unchecking throws the bad "9x" away, and with the empty text the view is valid again.
  ASSERT_TRUE(pumpPlain([&] { return !timeout->getCheckBox()->isChecked(); }, 2000));
  EXPECT_EQ(s(edit->getText()), "");
  EXPECT_TRUE(timeout->isValid());
}

TEST_F(TextViewsTest, CheckedEditViewLoadsAPresentValueAndFollowsEnabling) {
  device->probeTimeout = 12;
  CheckedEditView* timeout =
      add(new CheckedEditView("Probe timeout", &device->probeTimeout, newIntegerConvertor(10, 1, 3600, 0), 5));
  timeout->load();
  EXPECT_TRUE(timeout->getCheckBox()->isChecked());
  EXPECT_EQ(s(timeout->getInner()->getEdit()->getText()), "12");
  EXPECT_EQ(timeout->getInner()->getEdit()->getColumns(), 5);
  timeout->disable();
  EXPECT_FALSE(timeout->isEnabled());
  EXPECT_FALSE(timeout->getCheckBox()->isEnabled());
  // The box shows unchecked while disabled, but the inner text "12" is kept. Enabling derives the
  // check mark from that text again.
  EXPECT_FALSE(timeout->getCheckBox()->isChecked());
  timeout->enable();
  EXPECT_TRUE(timeout->getCheckBox()->isEnabled());
  EXPECT_TRUE(timeout->getCheckBox()->isChecked()) << "the text is still there";
  EXPECT_EQ(timeout->getCaption()->viewCount(), 2u) << "the view and its inner edit share the caption";
}

// Counts the events of a view's event source.
struct Counter {
  int events = 0;
  void onEvent(IEvent*) { ++events; }
};

TEST_F(TextViewsTest, ComboEditViewOverAnEnumeration) {
  ZELK_REQUIRE_TOOLS("xdotool");
  ComboEditView* lookup = add(new ComboEditView("Lookup", &device->lookup, choiceConvertor(deviceLookupChoices)));
  Counter counter;
  // Subscribed before load, so the one event that load fires is counted too.
  Ptr<IBase> sub = subscribe(lookup->getDependee(), makeMemberListener(&counter, &Counter::onEvent));
  lookup->load();
  EXPECT_EQ(counter.events, 1);
  EXPECT_EQ(lookup->comboText(), string("address to name"));
  EXPECT_EQ(lookup->getCombo()->rowIds().size(), 3u);
  EXPECT_EQ(lookup->currentValue(), 1u);
  EXPECT_FALSE(lookup->isChanged());
  // static_cast does not check the type, so the call of currentValue through the pointer shows
  // that the right interface was answered.
  IChoiceView* choice = static_cast<IChoiceView*>(lookup->queryInterface(IID_EDIT_VIEW));
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->currentValue(), 1u);

  // Typed text that names no entry: red, and the form's texts.
  IWindow* box = lookup->getCombo()->getWindow();
  ASSERT_TRUE(typeOver(topWindow(), box, "bogus"));
  EXPECT_FALSE(lookup->isValid());
  EXPECT_EQ(lookup->getCaption()->stateColour(), RED);
  // Typing may fire once per key, so the exact number is left open.
  EXPECT_GT(counter.events, 1);
  string title, message;
  lookup->getError(title, message, true);
  EXPECT_EQ(s(title), "Error in Lookup");
  EXPECT_EQ(s(message), "Error in Lookup - selection expected");
  EXPECT_EQ(device->lookup, 1u);

  // A pick from the list with the keyboard: the drop-down opened, Down, Enter.
  box->sendMessage(CB_SHOWDROPDOWN, TRUE, 0);
  // The list needs time to open before the keys arrive, or they would go to the edit field
  // instead.
  pumpPlain(nullptr, 50);
  // Which entry Home and Down reach is not assumed. The test reads the picked value from the view
  // and compares it with what save stores.
  xdo("key --delay 40 Home Down Return");
  EXPECT_TRUE(pumpPlain([&] { return lookup->isValid(); }, 3000)) << s(lookup->comboText());
  EXPECT_EQ(lookup->getCaption()->stateColour(), BLUE);
  uint32_t picked = lookup->currentValue();
  lookup->save();
  EXPECT_EQ(device->lookup, picked);
  EXPECT_FALSE(lookup->isChanged());
}

TEST_F(TextViewsTest, APickWhoseTextEqualsTheTypedTextIsJudgedLater) {
  ComboEditView* lookup = add(new ComboEditView("Lookup", &device->lookup, choiceConvertor(deviceLookupChoices)));
  lookup->load();
  IWindow* box = lookup->getCombo()->getWindow();
  // The user typed a bad text, then picked an entry: the selection notice arrives while
  // the edit field still holds the typed text.
  box->setText(string("xyz"));
  // A combo box does not send CBN_EDITCHANGE for a text set by the program, so the notice is fired
  // by hand to make the view judge "xyz".
  getWindowEventRegistry()->fire(box, WM_COMMAND, CBN_EDITCHANGE, 0, 0);
  EXPECT_FALSE(lookup->isValid());
  // Judging at this moment would read "xyz" and reject a good pick. The view puts its check off
  // until messages are pumped, by which time the edit field holds "none".
  getWindowEventRegistry()->fire(box, WM_COMMAND, CBN_SELENDOK, 0, 0);
  EXPECT_FALSE(lookup->isValid()) << "not judged yet";
  box->setText(string("none"));  // the combo takes the picked text over
  pumpPlain(nullptr, 30);
  EXPECT_TRUE(lookup->isValid()) << "the deferred check saw the picked text";
  EXPECT_EQ(lookup->currentValue(), 0u);
  // A disabled combo view fires its source and greys its caption.
  Counter counter;
  // This counter starts after the typing and the pick, so it sees one event for disable and a
  // second for enable.
  Ptr<IBase> sub = subscribe(lookup->getDependee(), makeMemberListener(&counter, &Counter::onEvent));
  lookup->disable();
  EXPECT_EQ(counter.events, 1);
  EXPECT_FALSE(lookup->getCombo()->isEnabled());
  lookup->enable();
  EXPECT_EQ(counter.events, 2);
}

TEST_F(TextViewsTest, InfoViewsShowValuesAndFollowTheirChoices) {
  // Mixes both kinds of line end on purpose: a bare line feed must gain a carriage return, and an
  // existing pair must not get a second one.
  device->zibPackages = "system\nrouting\r\nwireless";
  InfoView* status = add(new InfoView("Status", &device->status, choiceConvertor(deviceStatusChoices), 12));
  // With a line count of 3 the view shows its text in a read-only edit, while the status view
  // above uses a plain text view.
  InfoView* packages = add(new InfoView("Packages", &device->zibPackages, newTextConvertor(0, 0xFFFFFFFF), 20, 3));
  OptionalInfoView* timeout =
      add(new OptionalInfoView("Probe timeout", &device->probeTimeout, newIntegerConvertor(10, 1, 3600, 0)));
  for (auto& v : views) v->load();
  EXPECT_EQ(s(status->shownText()), "up");
  ASSERT_TRUE(packages->getEdit());
  EXPECT_EQ(s(packages->shownText()), "system\r\nrouting\r\nwireless") << "bare line feeds become line breaks";
  EXPECT_FALSE(packages->getEdit()->isEditable());
  EXPECT_EQ(packages->getEdit()->getWindow()->sendMessage(EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(s(timeout->shownText()), "") << "absent";
  device->probeTimeout = 15;
  // refresh picks up the changed field without a further load.
  timeout->refresh();
  EXPECT_EQ(s(timeout->shownText()), "15");
  // Never changed, always valid, skipped by validation.
  EXPECT_TRUE(status->isValid());
  EXPECT_FALSE(status->isChanged());
  EXPECT_FALSE(status->isEnabled());
  EXPECT_EQ(status->queryInterface(IID_WINDOW), status->getTextView()->getWindow());
}

TEST_F(TextViewsTest, InfoViewReloadsWhenItsConvertorsChoicesChange) {
  // The type shown by its name: renaming the type redraws the view.
  Ptr<TypedCollection<DeviceType>> types = new TypedCollection<DeviceType>;
  DeviceType* router = new DeviceType;
  router->name = "router";
  ASSERT_TRUE(types->add(router));
  // The field holds the entry's id, and the selection convertor turns that id into the name shown.
  device->typeID = router->getId();
  InfoView* type = add(new InfoView("Type", &device->typeID, newSelectionConvertor(types.get())));
  type->load();
  EXPECT_EQ(s(type->shownText()), "router");
  Ptr<DeviceType> renamed = new DeviceType;
  renamed->name = "switch";
  // The rename is played by taking the old entry out and adding a new one. The id is read before
  // remove runs, and router is not used afterwards.
  types->remove(router->getId());
  ASSERT_TRUE(types->add(renamed.get()));
  // The new id goes into the field after the list has changed, and no load or refresh is called
  // before the text is read.
  device->typeID = renamed->getId();
  EXPECT_EQ(s(type->shownText()), "switch") << "reloaded by the list's events, not by the test";
}

TEST_F(TextViewsTest, CheckViewShowsABoolAndColoursAUserChange) {
  ZELK_REQUIRE_TOOLS("xdotool");
  CheckView* secure = add(new CheckView("Secure mode", &device->secureMode));
  Counter counter;
  Ptr<IBase> sub = subscribe(secure->getDependee(), makeMemberListener(&counter, &Counter::onEvent));
  int commands = 0;
  // A local struct cannot use the function's local variables, so it is given a pointer to
  // commands.
  struct CommandCounter {
    int* n;
    void onEvent(IMsgEvent*) { ++*n; }
  } commandCounter{&commands};
  Ptr<IBase> commandSub = subscribe(getWindowEventRegistry()->getEvent(secure->getCheckBox()->getWindow(), WM_COMMAND, 0),
                                    makeMemberListener(&commandCounter, &CommandCounter::onEvent));
  secure->load();
  EXPECT_TRUE(secure->getCheckBox()->isChecked());
  EXPECT_EQ(secure->getCheckBox()->getTextColor(), GetSysColor(COLOR_WINDOWTEXT));
  // Setting a check mark by program makes the system send no click notice, so this one WM_COMMAND
  // comes from the view. The code 0 subscribed to is BN_CLICKED.
  EXPECT_EQ(commands, 1) << "listeners of the box see the loaded state";
  EXPECT_EQ(counter.events, 1);
  EXPECT_EQ(secure->queryInterface(IID_CHECK_VIEW), secure);

  click(topWindow(), secure->getCheckBox()->getWindow(), 6);
  ASSERT_TRUE(pumpPlain([&] { return !secure->isChecked(); }, 2000));
  EXPECT_TRUE(secure->isChanged());
  EXPECT_EQ(secure->getCheckBox()->getTextColor(), BLUE);
  EXPECT_EQ(counter.events, 2);
  // Returning to the stored value still fires the event. The three clicks go to off, on and off,
  // which leaves a value different from the stored true for save to write.
  click(topWindow(), secure->getCheckBox()->getWindow(), 6);
  ASSERT_TRUE(pumpPlain([&] { return secure->isChecked(); }, 2000));
  EXPECT_EQ(counter.events, 3) << "once per click";
  click(topWindow(), secure->getCheckBox()->getWindow(), 6);
  ASSERT_TRUE(pumpPlain([&] { return !secure->isChecked(); }, 2000));
  EXPECT_TRUE(device->secureMode) << "nothing saved yet";
  secure->save();
  EXPECT_FALSE(device->secureMode);
  EXPECT_FALSE(secure->isChanged());
  EXPECT_EQ(secure->getCheckBox()->getTextColor(), GetSysColor(COLOR_WINDOWTEXT));

  secure->disable();
  EXPECT_FALSE(secure->getCheckBox()->isEnabled());
  EXPECT_EQ(secure->getCheckBox()->getTextColor(), GetSysColor(COLOR_GRAYTEXT));
  secure->enable();
  EXPECT_TRUE(secure->getCheckBox()->isEnabled());
  EXPECT_EQ(secure->getCheckBox()->getTextColor(), GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(TextViewsTest, TextAreaViewPutsItsCaptionAboveTenLines) {
  ZELK_REQUIRE_TOOLS("xdotool");
  device->customField1 = "first\nsecond";
  TextAreaView* notes = add(new TextAreaView("Notes", &device->customField1));
  EXPECT_EQ(form->getRows().size(), 1u);
  EXPECT_FALSE(form->getRows()[0].label) << "one wide row";
  notes->load();
  EditBox* edit = notes->getInner()->getEdit();
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->getLines(), 10);
  EXPECT_EQ(edit->getColumns(), 20);
  EXPECT_TRUE(edit->getWindow()->getStyle() & ES_WANTRETURN);
  // Unlike EditView, this view does not hand out its edit under this interface.
  EXPECT_EQ(notes->queryInterface(IID_TEXT_EDIT), nullptr);
  // A multi-line edit announces typed changes only (not a text set by the program).
  click(topWindow(), edit->getWindow(), 8);
  // The loaded text has 12 characters, so position 100 lies past its end and the caret lands
  // behind "second".
  edit->setSelection(100, 100);
  xdo("key --delay 20 Return");
  typeKeys("third");
  // Return adds a carriage return and line feed, while the loaded bare line feed stays as it was,
  // unlike in an InfoView. The saved text therefore holds both kinds.
  ASSERT_TRUE(pumpPlain([&] { return s(edit->getText()) == "first\nsecond\r\nthird"; }, 3000)) << s(edit->getText());
  EXPECT_TRUE(notes->isChanged());
  notes->save();
  EXPECT_EQ(s(device->customField1), "first\nsecond\r\nthird");
}

}  // namespace

}  // namespace textviews_test
