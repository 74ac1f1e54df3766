// The rules' property windows over the test server's demo seed on the test's display: the
// rows of both kinds, "drop" hiding the notification and "accept" showing the choice made
// before again, the action sent as one field, and a new rule added through the window.
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/windows/window_peer_fixture.h"
#include "tests/client/windows/view_rows.h"
#include "client/windows/rules/rule_windows.h"
#include "client/widgets/object_ref_view.h"
#include "gui/checkbox.h"
#include "gui/choiceviews.h"
#include "gui/form.h"
#include "model/types/rules.h"

using namespace panetest;

namespace {

// Opens the rules' property windows on objects of two rule mirrors, drives them with clicks, and
// checks both what the window shows and what reached the server. SetUp has to register the windows
// and see the rule and notification mirrors synced before a test opens anything, since a rule's
// Notification row refers to an object of another list. The tests read the visible case of the
// action section through actionCase and compare it with the action's number. After Ok they look at
// the messages the server received, at its stored fields or at the mirror.
class RuleWindowsTest : public windowtest::WindowPeerTest {
protected:
  void SetUp() override {
    WindowPeerTest::SetUp();
    // A fatal failure or skip in the base SetUp only leaves that function, so it is checked here
    // before session is used.
    if (IsSkipped() || HasFatalFailure()) return;
    registerRuleWindows();
    syslog = session->mirrorOf<SyslogRule>();
    traps = session->mirrorOf<SnmpTrapRule>();
    ASSERT_TRUE(syslog && traps && pump([&] { return syslog->isSynced() && traps->isSynced(); }));
    AMirror* notifications = session->mirrorOf<Notification>();
    ASSERT_TRUE(notifications && pump([&] { return notifications->isSynced(); }));
  }
  int32_t actionCase(RuleWindow* w) {
    // The start value matches none of the actions, so a key that was not written fails the
    // comparison.
    int32_t key = -1;
    w->getActionSection()->currentKey(&key);
    return key;
  }
  // Works only for a window whose action view is a RadioView; with any other view the cast gives
  // null and the helper stops with a failure.
  void chooseAction(RuleWindow* w, uint32_t action) {
    RadioView* radio = dynamic_cast<RadioView*>(w->getActionView());
    ASSERT_TRUE(radio);
    for (const RadioView::Button& b : radio->getButtons())
      if (b.id == action) {
        IWindow* button = b.button->getWindow();
        // Clicks 6 pixels from the left edge at half height: in a button 20 pixels high that is
        // the point (6, 10).
        clickAt(button, Point(6, button->getClientRect().height() / 2));
      }
    // The section changes only while the message loop runs. If no button has the id, nothing was
    // clicked, and the wait fails after 5 seconds unless that action was already current.
    ASSERT_TRUE(pump([&] { return actionCase(w) == (int32_t)action; }, 5000));
  }

  AMirror* syslog = nullptr;
  AMirror* traps = nullptr;
};

TEST_F(RuleWindowsTest, DropHidesTheNotificationAndAcceptShowsItAgain) {
  SyslogRuleWindow* w = open<SyslogRuleWindow>(syslog, {7200});
  ASSERT_TRUE(w);
  // Keeps a reference for the rest of the test, because w is still used when Ok has closed the
  // window.
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(viewrows::rowsOf(w->getForm()->getViewGroup()),
            (std::vector<std::string>{"Source Address", "Regexp", "Action", "(section)"}));
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_COPY));
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_NOTES));
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_REMOVE));
  EXPECT_EQ(actionCase(w), 0);
  EXPECT_EQ(viewrows::rowsOf(w->getActionSection()->getCurrentGroup()), (std::vector<std::string>{"Notification"}));
  chooseAction(w, 2);
  EXPECT_TRUE(viewrows::rowsOf(w->getActionSection()->getCurrentGroup()).empty()) << "drop: no notification";
  chooseAction(w, 0);
  // Looked up after the switch back, because the search covers only the group of the case now
  // shown.
  ObjectRefView* notification =
      dynamic_cast<ObjectRefView*>(viewrows::viewNamed(w->getActionSection()->getCurrentGroup(), "Notification"));
  ASSERT_TRUE(notification);
  EXPECT_FALSE(notification->isChanged()) << "the choice made before";
  // "passthrough" is one field.
  chooseAction(w, 1);
  EXPECT_TRUE(oneFieldSet(okAndSent(w), 67, 7200, "101778"));
  EXPECT_EQ(serverField(67, 7200, "action"), "1");
  // The notification survives the path 0, 2, 0, 1 through the actions: hiding its row must not
  // clear the stored reference.
  EXPECT_EQ(serverField(67, 7200, "notifyID"), "1995");
}

TEST_F(RuleWindowsTest, ATrapRuleChoosesItsAction) {
  SnmpTrapRuleWindow* w = open<SnmpTrapRuleWindow>(traps, {7301});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(viewrows::rowsOf(w->getForm()->getViewGroup()),
            (std::vector<std::string>{"Source Address", "Action", "(section)"}));
  // This kind has no radio buttons, so chooseAction cannot be used on it.
  EXPECT_TRUE(dynamic_cast<ChoiceView*>(w->getActionView())) << "a choice box";
  // The seed's rule starts with action 2, so its section has no rows from the moment it opens.
  EXPECT_EQ(actionCase(w), 2);
  EXPECT_TRUE(viewrows::rowsOf(w->getActionSection()->getCurrentGroup()).empty());
  expectOkSendsNothing(w);
}

TEST_F(RuleWindowsTest, ANewRuleIsAddedThroughItsList) {
  Ptr<BaseObject> fresh(syslog->create());
  Ptr<ObjectArray> array(new ObjectArray(fresh));
  // A new object has no id to open by, so it goes to the opener directly, in an array of one.
  SyslogRuleWindow* w = dynamic_cast<SyslogRuleWindow*>(opener->open(syslog, array, top.get()));
  ASSERT_TRUE(w);
  settle(100);
  EXPECT_EQ(text(w->getWindow()->getText()), "New Syslog Rule");
  // Remembers how much the server had received, so that only messages from the Ok onwards are
  // searched.
  size_t from = received().size();
  press(w, ObjectWindow::BUTTON_OK);
  ASSERT_TRUE(closedAfter(w)) << text(w->getStatusText());
  ASSERT_TRUE(roundTrip());  // what the Ok sent has reached the server
  std::vector<Received> adds = commandsFrom(from, "103, 67", nv::CMD_ADDOBJ);
  ASSERT_EQ(adds.size(), 1u);
  // The 4 counts the seed's syslog rules and the new one, so it changes with the seed.
  ASSERT_TRUE(pump([&] { return syslog->size() == 4; }));
}

}  // namespace
