// Enable groups on real views in a form: dependents follow check and choice conditions,
// through the user's clicks, through loading and through disabling the watched view; the
// order of the tests; nested groups; views that offer no condition.
#include "base/enum.h"
#include "form_test_util.h"
#include "gui/enablegroup.h"
#include "gui/form.h"
#include "gui/textviews.h"
#include "gui/window_event_registry.h"
#include "model/choice_convertors.h"
#include "model/enum.h"
#include "model/text_convertors.h"

namespace enablegroup_test {

using namespace formtest;
using layouttest::Fixture;

namespace {

// Ties dependents to conditions on other views and checks that they are enabled exactly while the
// group's result is true. Each view is bound to a local variable; a test changes the variable and
// loads the view, or clicks the view, and the event the view fires makes the group evaluate again.
// A view counts its enable and disable calls, so several groups can hold the same one. Tests of
// clicks use a real form and pump for the result, while loads and direct calls are checked at
// once. This table names the choices by id and ends with the null name.
const MapEntry KINDS[] = {{1, "ping"}, {2, "snmp"}, {3, "tcp"}, {0, nullptr}};

// A view that records the enable and disable calls it gets.
struct CountingView : View {
  // Not owned and shared by several views, so one journal shows the order of calls across them. It
  // must outlive the views.
  std::vector<std::string>* journal;
  std::string name;
  // Each disable takes one off and each enable adds one. Two groups that both disable the view
  // leave -2, and one enable is then not enough to bring it back.
  int32_t count = 0;
  CountingView(std::vector<std::string>* j, const char* n) : journal(j), name(n) {}
  bool isValid() override { return true; }
  // Returning null is enough, because these views are handed to groups and not added to the form.
  IBase* createLabel(IBase*) override { return nullptr; }
  IBase* createWidget(IBase*, IBase*) override { return nullptr; }
  void load() override {}
  void save() override {}
  bool isChanged() override { return false; }
  void enable() override {
    ++count;
    journal->push_back("enable " + name);
  }
  void disable() override {
    --count;
    journal->push_back("disable " + name);
  }
  bool isEnabled() override { return count >= 0; }
};

class EnableGroupTest : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    top = openTop("Probe", 420, 260);
    ASSERT_TRUE(top);
    // The form is made as a child of the top window and then put in its centre, so that laying out
    // the window gives the views their size.
    form = newForm(top.get(), nullptr, false);
    top->setCenter(form);
  }
  void TearDown() override {
    // The form's reference goes first, then the window, then its wrapper. The short pump lets the
    // messages of the destruction run out before the check that no window is left. Both tests for
    // null matter when SetUp failed before the window existed.
    form = nullptr;
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    pumpPlain(nullptr, 30);
    expectNoWindowsLeft();
    Fixture::TearDown();
  }
  void show() {
    // Called after the views are added, since the layout places what is there; the pump then lets
    // the new windows paint and settle.
    top->getWindow()->layout();
    pumpPlain(nullptr, 40);
  }
  // A click of the check box by posted mouse messages.
  static void clickBox(CheckView* view) {
    // Posted and not sent, so nothing happens until the caller pumps. Down and up hit the same
    // point, which makes them one click.
    IWindow* w = view->getCheckBox()->getWindow();
    w->postMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 6));
    w->postMessage(WM_LBUTTONUP, 0, MAKELPARAM(6, 6));
  }

  Ptr<TopWindow> top;
  Ptr<Form> form;
};

TEST_F(EnableGroupTest, ACheckConditionFollowsClicksAndLoads) {
  bool probe = false;
  string host("gateway"), community("public");
  // The view keeps the address of the variable, so the variable must stay in scope as long as the
  // view may load or save.
  Ptr<CheckView> check = new CheckView("Probe", &probe);
  // The limits 1 and 64 make an empty host invalid, which the last check of this test relies on;
  // the community may be empty.
  Ptr<EditView> hostView = new EditView("Host", &host, newTextConvertor(1, 64));
  Ptr<EditView> communityView = new EditView("Community", &community, newTextConvertor(0, 64));
  form->addView(check);
  form->addView(hostView);
  form->addView(communityView);
  form->load();
  show();

  // No condition means no objection, so a new group starts out true.
  Ptr<EnableGroup> group = newEnableGroup();
  EXPECT_TRUE(group->getResult()) << "true before any condition";
  group->addCheckCondition(check, true);
  EXPECT_FALSE(group->getResult()) << "adding a condition evaluates";
  EXPECT_EQ(group->conditionCount(), 1u);
  // The result is already false, yet the host is untouched, because it is not a dependent until
  // the next line.
  EXPECT_TRUE(hostView->isEnabled());
  group->addDependent(hostView);
  group->addDependent(communityView);
  EXPECT_FALSE(hostView->isEnabled()) << "disabled as soon as it is added";
  EXPECT_FALSE(communityView->isEnabled());
  // The native window must be disabled as well, not just the view's own state.
  EXPECT_FALSE(hostView->getEdit()->getWindow()->isEnabled());

  // The user checks the box: the dependents are enabled.
  clickBox(check);
  ASSERT_TRUE(pumpPlain([&] { return check->isChecked(); }, 2000));
  EXPECT_TRUE(group->getResult());
  EXPECT_TRUE(hostView->isEnabled());
  EXPECT_TRUE(communityView->isEnabled());
  EXPECT_TRUE(hostView->getEdit()->getWindow()->isEnabled());
  Screenshot shot;
  if (!screenshot("enablegroup_checked", shot)) ADD_FAILURE() << "no screenshot";

  // And clears it again.
  clickBox(check);
  ASSERT_TRUE(pumpPlain([&] { return !check->isChecked(); }, 2000));
  EXPECT_FALSE(hostView->isEnabled());
  if (!screenshot("enablegroup_unchecked", shot)) ADD_FAILURE() << "no screenshot";

  // Loading a checked value does the same through the view's event.
  probe = true;
  // Loads the views of the form; further down check->load() alone shows that the watched view's
  // event is enough.
  form->load();
  EXPECT_TRUE(group->getResult());
  EXPECT_TRUE(hostView->isEnabled());
  probe = false;
  check->load();
  EXPECT_FALSE(hostView->isEnabled());
  EXPECT_EQ(communityView->getCaption()->getEnableCount() < 0, true) << "the caption greys with the view";

  // A disabled view is skipped by validation: an invalid host does not stop the form.
  hostView->getEdit()->getWindow()->setText(string(""));
  pumpPlain(nullptr, 20);
  EXPECT_TRUE(form->apply(true));
  form = nullptr;
}

TEST_F(EnableGroupTest, DisablingTheWatchedViewMakesItsConditionFalse) {
  bool probe = true;
  string host("gateway");
  Ptr<CheckView> check = new CheckView("Probe", &probe);
  Ptr<EditView> hostView = new EditView("Host", &host, newTextConvertor(1, 64));
  form->addView(check);
  form->addView(hostView);
  form->load();
  show();
  Ptr<EnableGroup> group = newEnableGroup();
  group->addCheckCondition(check, true);
  group->addDependent(hostView);
  EXPECT_TRUE(group->getResult());
  EXPECT_TRUE(hostView->isEnabled());
  // The box stays checked, but a disabled view cannot meet its condition, so the result turns
  // false and the dependent follows without pumping.
  check->disable();
  EXPECT_FALSE(group->getResult());
  EXPECT_FALSE(hostView->isEnabled());
  check->enable();
  EXPECT_TRUE(hostView->isEnabled());
  // Expecting the box cleared: the same box now makes a second group false.
  Ptr<EnableGroup> cleared = newEnableGroup();
  // The box is checked and the condition wants it cleared, so the group is false as soon as the
  // condition is added.
  cleared->addCheckCondition(check, false);
  EXPECT_FALSE(cleared->getResult());
}

TEST_F(EnableGroupTest, AChoiceConditionFollowsTheChosenId) {
  uint32_t kind = 1;
  string community("public");
  Ptr<ComboEditView> kindView = new ComboEditView("Kind", &kind, newSelectionConvertor(getArrayEnum(KINDS)));
  Ptr<EditView> communityView = new EditView("Community", &community, newTextConvertor(0, 64));
  form->addView(kindView);
  form->addView(communityView);
  form->load();
  show();
  Ptr<EnableGroup> group = newEnableGroup();
  // The predicate gets the chosen id and decides for itself, so one condition could accept several
  // ids; here just 2, "snmp", passes.
  group->addChoiceCondition(kindView, EnableGroup::Predicate([](uint32_t id) { return id == 2; }));
  group->addDependent(communityView);
  EXPECT_FALSE(communityView->isEnabled()) << "ping needs no community";
  // Changing the variable alone does nothing. The load carries it into the view, whose event then
  // reaches the group.
  kind = 2;
  kindView->load();
  EXPECT_TRUE(group->getResult());
  EXPECT_TRUE(communityView->isEnabled());
  // The user types "tcp".
  IWindow* w = kindView->getCombo()->getWindow();
  // Setting the text from code does not raise the notification that typing does, so the edit
  // change is fired by hand through the registry.
  w->setText(string("tcp"));
  getWindowEventRegistry()->fire(w, WM_COMMAND, CBN_EDITCHANGE, 0, 0);
  // The result of the wait is not asserted; the two checks below decide. "tcp" must be resolved to
  // id 3, which the predicate refuses.
  pumpPlain([&] { return !communityView->isEnabled(); }, 2000);
  EXPECT_EQ(kindView->currentValue(), 3u);
  EXPECT_FALSE(communityView->isEnabled());
  // Disabling the choice view makes its condition false even for an accepted id.
  kind = 2;
  // Brings back an accepted id first, so that the disabling below is the sole cause of the false
  // result.
  kindView->load();
  EXPECT_TRUE(communityView->isEnabled());
  kindView->disable();
  EXPECT_FALSE(communityView->isEnabled());
}

TEST_F(EnableGroupTest, OrderNestingAndGroupsWithoutConditions) {
  std::vector<std::string> journal;
  bool a = false, b = true;
  Ptr<CheckView> first = new CheckView("First", &a);
  Ptr<CheckView> second = new CheckView("Second", &b);
  form->addView(first);
  form->addView(second);
  form->load();
  show();

  // Without conditions: true, nothing is ever disabled.
  Ptr<EnableGroup> empty = newEnableGroup();
  Ptr<CountingView> loose = new CountingView(&journal, "loose");
  empty->addDependent(loose);
  empty->evaluate();
  EXPECT_TRUE(empty->getResult());
  EXPECT_TRUE(journal.empty());

  // Two groups over one view: enabled only while both hold.
  Ptr<EnableGroup> one = newEnableGroup(), two = newEnableGroup();
  // The first box is clear and the second checked, so group one is false and group two true at the
  // start.
  one->addCheckCondition(first, true);
  two->addCheckCondition(second, true);
  Ptr<CountingView> x = new CountingView(&journal, "x"), y = new CountingView(&journal, "y");
  one->addDependent(x);
  one->addDependent(y);
  two->addDependent(x);
  // Adding x to the true group leaves no entry: a dependent is called when it joins a false group,
  // not when it joins a true one.
  EXPECT_EQ(journal, (std::vector<std::string>{"disable x", "disable y"}));
  journal.clear();
  a = true;
  first->load();
  EXPECT_EQ(journal, (std::vector<std::string>{"enable x", "enable y"})) << "in the order added";
  EXPECT_TRUE(x->isEnabled());
  b = false;
  second->load();
  EXPECT_FALSE(x->isEnabled());
  EXPECT_TRUE(y->isEnabled());
  a = false;
  first->load();
  // The count of x runs -1 when added, 0 with a true, -1 with b false, and -2 now with both groups
  // false. It then climbs to -1 and back to 0 as b and a return, which shows that each group takes
  // back its own disable and nothing more.
  EXPECT_EQ(x->count, -2);
  b = true;
  second->load();
  EXPECT_FALSE(x->isEnabled()) << "the first group still holds it";
  a = true;
  first->load();
  EXPECT_TRUE(x->isEnabled());
  EXPECT_EQ(x->count, 0);

  // An unchanged result touches nobody.
  journal.clear();
  // Neither an explicit evaluation nor an event with the same value may call the dependents again.
  // A second enable would lift the count above 0, and a later single disable would then no longer
  // work.
  one->evaluate();
  first->load();
  EXPECT_TRUE(journal.empty());

  // Conditions are tested in the order added; the first false one ends the test.
  Ptr<EnableGroup> both = newEnableGroup();
  both->addCheckCondition(first, true);
  both->addCheckCondition(second, true);
  EXPECT_TRUE(both->getResult());
  // The first condition still holds here, so the false result must come from the second.
  b = false;
  second->load();
  EXPECT_FALSE(both->getResult());
}

TEST_F(EnableGroupTest, ViewsWithoutTheInterfaceAddNoCondition) {
  string host("gateway");
  Ptr<EditView> hostView = new EditView("Host", &host, newTextConvertor(1, 64));
  form->addView(hostView);
  show();
  // Started before the conditions are added, since the refusals are reported in the log and not
  // through a return value.
  LogCapture log;
  Ptr<EnableGroup> group = newEnableGroup();
  group->addCheckCondition(hostView, true);
  // The predicate would make the group false if it were ever asked; the true result below shows
  // that the condition was dropped.
  group->addChoiceCondition(hostView, EnableGroup::Predicate([](uint32_t) { return false; }));
  std::string text = log.stop();
  EXPECT_EQ(group->conditionCount(), 0u);
  EXPECT_TRUE(group->getResult());
  EXPECT_NE(text.find("EnableGroup: a check condition needs a check view"), std::string::npos) << text;
  EXPECT_NE(text.find("EnableGroup: a choice condition needs a view with a choice"), std::string::npos) << text;
}

TEST_F(EnableGroupTest, TheFormKeepsItsGroupsAndTracksViews) {
  bool snmp = false;
  string community("public");
  Ptr<CheckView> check = new CheckView("SNMP", &snmp);
  Ptr<EditView> communityView = new EditView("Community", &community, newTextConvertor(0, 64));
  form->addView(check);
  // The form hands out a plain pointer and keeps the group itself, so the test holds no reference
  // and must not use the group after the form is gone.
  EnableGroup* group = form->newEnableGroup();
  ASSERT_TRUE(group);
  group->addCheckCondition(check, true);
  // One call both adds the view to the form and makes it a dependent of the group, so there is no
  // addView or addDependent for it here.
  form->addTrackedView(communityView, group, string("v1 and v2c"));
  form->load();
  show();
  EXPECT_FALSE(communityView->isEnabled());
  EXPECT_EQ(form->getViewGroup()->getViews().size(), 2u) << "the tracked view is one of the form's";
  EXPECT_GE(group->refCount(), 1u) << "kept by the form";
  check->getCheckBox()->getWindow()->postMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 6));
  check->getCheckBox()->getWindow()->postMessage(WM_LBUTTONUP, 0, MAKELPARAM(6, 6));
  ASSERT_TRUE(pumpPlain([&] { return communityView->isEnabled(); }, 2000));
  EXPECT_TRUE(communityView->getEdit()->getWindow()->isEnabled());
}

}  // namespace

}  // namespace enablegroup_test
