// The notification's property window over the test server: its registration for
// "Notification", the pages and the row of buttons ("Test" only for one object), the rows
// each kind shows (a table of the eleven kinds, each opened on a notification of that
// kind, whose Ok without a change sends nothing), switching the kind with real input (the new kind's rows, one that must be filled
// in, and what the server receives), Ok without a change sending nothing and one change
// sending that field only, several of different kinds keeping their kinds, a field of the "Advanced" page ticked with the mouse, the
// choices of the TLS modes, status changes and group members, and "Test" sending the
// notification's settings as the list command (the transcript), showing "Ok" or the
// server's error, and sending nothing while a field is invalid.
#include "tests/client/windows/window_peer_fixture.h"
#include "client/tools/device_address_field.h"
#include "client/widgets/code_editor_field.h"
#include "client/widgets/session_view_factories.h"
#include "client/windows/notification_window.h"
#include "gui/choiceviews.h"
#include "gui/optionalviews.h"
#include "gui/statusbar.h"
#include "gui/table.h"
#include "model/types/notification.h"
#include "tests/gui/form_test_util.h"

using namespace windowtest;

namespace {

const uint32_t NOTIFICATION_LIST = 24;
const std::string NOTIFICATIONS_PATH = "103, 24";
// Keys as the transcript names them.
const char TYPE_KEY[] = "0x08103e81";
const char SUBJECT_KEY[] = "0x20103e8b";
const char LOG_PREFIX_KEY[] = "0x20103e90";
const char STATUS_LIST_KEY[] = "0x88103e95";
const char SYSLOG_SERVER_KEY[] = "0x08103e8c";

// The caption of a view as its row shows it.
ViewLabel* captionOf(View* view) {
  if (CodeEditorField* f = dynamic_cast<CodeEditorField*>(view)) return f->getCaption();
  if (EditView* e = dynamic_cast<EditView*>(view)) return e->getCaption();
  if (ChoiceView* c = dynamic_cast<ChoiceView*>(view)) return c->getCaption();
  if (ControlView* c = dynamic_cast<ControlView*>(view)) return c->getCaption();
  if (OptView* o = dynamic_cast<OptView*>(view)) return o->getCaption();
  if (MultiView* m = dynamic_cast<MultiView*>(view)) return m->getCaption();
  if (CompositeView* c = dynamic_cast<CompositeView*>(view)) return captionOf(c->getInner());
  return nullptr;
}
TextView* labelOf(View* view) {
  ViewLabel* caption = captionOf(view);
  return caption ? dynamic_cast<TextView*>(caption->getLabel()) : nullptr;
}

class NotificationWindowTest : public WindowPeerTest {
protected:
  void SetUp() override {
    WindowPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(objectWindowFactory(string("Notification")), &newNotificationWindow)
        << "registered with the program's windows";
    record<&newNotificationWindow>("Notification");
    notifications = session->mirrorOf<Notification>();
    ASSERT_TRUE(notifications);
    ASSERT_TRUE(pump([&] { return notifications->isSynced(); }));
  }
  void TearDown() override {
    notifications = nullptr;
    WindowPeerTest::TearDown();
  }
  // A notification added on the server, once the mirror has it.
  uint32_t add(const std::string& fields) {
    uint32_t id = std::stoul(control("add 24 " + fields));
    EXPECT_TRUE(pump([&] { return notifications->find(id) != nullptr; }));
    return id;
  }
  NotificationWindow* openOn(uint32_t id) { return openByIds<NotificationWindow>(notifications, {id}); }
  // The captions of a kind's rows and whether each is on screen.
  static std::vector<std::string> captions(NotificationWindow* w, uint32_t kind) {
    std::vector<std::string> out;
    for (View* v : w->kindViews(kind)) {
      TextView* label = labelOf(v);
      out.push_back(label ? text(label->getText()) : "?");
    }
    return out;
  }
  static bool shown(View* view) {
    TextView* label = labelOf(view);
    IWindow* w = label ? queryAs<IWindow>(label, IID_WINDOW) : nullptr;
    return w && IsWindowVisible(w->getHandle());
  }
  // A real choice in the kind's drop-down list: a click opens it, the keys go to the first
  // item and down to the kind's, Enter takes it.
  bool chooseKind(NotificationWindow* w, uint32_t kind) {
    ComboBox* combo = w->getKindView()->getCombo();
    int32_t row = 0;
    while (row < (int32_t)combo->rowIds().size() && combo->rowIds()[row] != kind) ++row;
    if (row == (int32_t)combo->rowIds().size()) return false;
    if (!formtest::click(w->getWindow(), combo->getWindow(), 8)) return false;
    if (!pump([&] { return combo->isDroppedDown(); }, 3000)) return false;
    std::string keys = "key Home";
    for (int32_t i = 0; i < row; ++i) keys += " Down";
    formtest::xdo(keys);
    formtest::xdo("key Return");
    return pump([&] { return !combo->isDroppedDown(); }, 3000);
  }
  std::string statusColour(ObjectWindow* w) {
    const StatusField* f = w->getStatus()->findField(ObjectWindow::STATUS_FIELD);
    return f ? std::to_string(f->textColor) : std::string("none");
  }
  Ptr<AMirror> notifications;
};

TEST_F(NotificationWindowTest, EachKindShowsItsRowsAndNoOtherKinds) {
  struct Case {
    uint32_t kind;
    std::vector<std::string> rows;
    const char* fields;  // what a valid one needs besides its kind
  };
  const Case cases[] = {
      {NOTIFY_EMAIL,
       {"Server IP:", "Server Dns Name:", "Server Port:", "User:", "Password:", "Tls Mode:", "From:", "To:", "Cc:",
        "Subject:", "Body:"},
       " mailPort=25"},
      {NOTIFY_SYSLOG, {"Server:", "Syslog Port:", "Text:"}, " syslogServer=10.0.0.9"},
      {NOTIFY_POPUP, {"Message:", "Color:"}, ""},
      {NOTIFY_FLASH, {}, ""},
      {NOTIFY_BEEP, {}, ""},
      {NOTIFY_SOUND, {"Sound:"}, ""},
      {NOTIFY_EXECUTE_ON_SERVER, {"Command:"}, ""},
      {NOTIFY_EXECUTE_LOCALLY, {"Command:"}, ""},
      {NOTIFY_GROUP, {"Notifications:"}, ""},
      {NOTIFY_LOG, {"Log Prefix:", "Text:"}, ""},
      {NOTIFY_SPEAK, {"Text:", "Rate:", "Volume:"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    uint32_t id = add("name=k" + std::to_string(c.kind) + " typeID=" + std::to_string(c.kind) + c.fields);
    NotificationWindow* w = openOn(id);
    ASSERT_TRUE(w);
    Ptr<ObjectWindow> hold(w);
    int32_t key = -1;
    ASSERT_TRUE(w->getKindSection()->currentKey(&key));
    EXPECT_EQ(key, (int32_t)c.kind);
    EXPECT_EQ(captions(w, c.kind), c.rows);
    for (View* v : w->kindViews(c.kind)) EXPECT_TRUE(shown(v)) << text(labelOf(v)->getText());
    for (const Case& other : cases) {
      if (other.kind == c.kind) continue;
      for (View* v : w->kindViews(other.kind)) EXPECT_FALSE(shown(v)) << other.kind;
    }
    // The template texts offer the notification's variables, the OIDs and the functions.
    for (View* v : w->kindViews(c.kind))
      if (CodeEditorField* f = dynamic_cast<CodeEditorField*>(v)) {
        EXPECT_TRUE(f->getContext());
        EXPECT_TRUE(f->getButtons()->findItem(CodeEditorField::FUNCTIONS));
      }
    // Ok without a change sends nothing, whatever the kind.
    expectOkSendsNothing(w);
  }
}

TEST_F(NotificationWindowTest, PagesButtonsAndTheTitle) {
  uint32_t one = add("name=\"page the admins\" typeID=3");
  uint32_t two = add("name=\"beep\" typeID=5");
  NotificationWindow* w = openOn(one);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "page the admins - Notification");
  TabbedPane* tabs = w->getForm()->getTabbedPane();
  ASSERT_TRUE(tabs);
  ASSERT_EQ(tabs->getTabCount(), 3);
  std::vector<std::string> pages;
  for (int32_t i = 0; i < tabs->getTabCount(); ++i) pages.push_back(text(tabs->getTitle(i)));
  EXPECT_EQ(pages, (std::vector<std::string>{"General", "Schedule", "Advanced"}));
  std::vector<int32_t> ids;
  for (ButtonBarItem* item : w->getButtons()->getItems()) ids.push_back(item->id);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 1000, 1001}));
  EXPECT_EQ(text(w->getButtons()->findItem(NotificationWindow::BUTTON_TEST)->text), "Test");
  w->close();

  NotificationWindow* both = openByIds<NotificationWindow>(notifications, {one, two});
  ASSERT_TRUE(both);
  Ptr<ObjectWindow> hold2(both);
  EXPECT_EQ(text(both->getWindow()->getText()), "page the admins, beep - 2 Notifications");
  EXPECT_FALSE(both->getButtons()->findItem(NotificationWindow::BUTTON_TEST));
  EXPECT_FALSE(both->getButtons()->findItem(NotificationWindow::BUTTON_TEST_GAP));
  EXPECT_TRUE(both->getButtons()->findItem(ObjectWindow::BUTTON_REMOVE));
}

TEST_F(NotificationWindowTest, SeveralOfDifferentKindsKeepTheirKinds) {
  uint32_t popup = add("name=\"page them\" typeID=3");
  uint32_t beep = add("name=beep typeID=5");
  NotificationWindow* w = openByIds<NotificationWindow>(notifications, {popup, beep});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  // No kind is shown, and none of the kinds' rows.
  EXPECT_EQ(text(w->getKindView()->getCombo()->getText()), "");
  EXPECT_FALSE(w->getKindView()->isChanged());
  int32_t key = 0;
  EXPECT_FALSE(w->getKindSection()->currentKey(&key));
  expectOkSendsNothing(w);
  EXPECT_EQ(serverField(NOTIFICATION_LIST, popup, "typeID"), "3");
  EXPECT_EQ(serverField(NOTIFICATION_LIST, beep, "typeID"), "5");
}

TEST_F(NotificationWindowTest, TheChoicesOfTlsModesStatusChangesAndGroupMembers) {
  uint32_t mail = add("name=mail typeID=1");
  uint32_t group = add("name=everyone typeID=9");
  add("name=\"other group\" typeID=9");
  NotificationWindow* w = openOn(group);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  // Members: every notification that is not a group (the demo's mail notification too).
  CheckListView* members = dynamic_cast<CheckListView*>(w->kindViews(NOTIFY_GROUP)[0]);
  ASSERT_TRUE(members);
  vector<uint32_t> shownIds;
  members->getCheckList()->getTable()->rows->shownIds(shownIds);
  std::vector<uint32_t> got(shownIds.begin(), shownIds.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<uint32_t>{1995, mail}));
  EXPECT_TRUE(members->getButtons()) << "with the button that opens the list";

  ChoiceView* tls = dynamic_cast<ChoiceView*>(w->kindViews(NOTIFY_EMAIL)[5]);
  ASSERT_TRUE(tls);
  std::vector<std::string> modes;
  for (uint32_t i = 0; i < tls->getCombo()->rowIds().size(); ++i) modes.push_back(text(tls->getCombo()->rowText(i)));
  EXPECT_EQ(modes, (std::vector<std::string>{"no", "tls-only", "yes"}));

  ChoiceView* kinds = w->getKindView();
  std::vector<std::string> kindNames;
  for (uint32_t i = 0; i < kinds->getCombo()->rowIds().size(); ++i) kindNames.push_back(text(kinds->getCombo()->rowText(i)));
  EXPECT_EQ(kindNames, (std::vector<std::string>{"email", "syslog", "popup", "flash", "beep", "sound",
                                                 "execute on server", "execute locally", "group", "log", "speak"}));
}

TEST_F(NotificationWindowTest, OkWithoutAChangeSendsNothingAndOneChangeSendsOneField) {
  uint32_t id = add("name=\"mail the noc\" typeID=1 mailServer=10.0.0.25 mailPort=25 mailTo=noc@example.net "
                    "mailSubject=\"[Device.Name] is down\"");
  NotificationWindow* w = openOn(id);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  ASSERT_TRUE(pump([&] { return w->getButtons()->findItem(ObjectWindow::BUTTON_OK)->enabled; }, 3000));
  EXPECT_TRUE(text(w->getStatusText()).empty()) << text(w->getStatusText());
  expectOkSendsNothing(w);

  w = openOn(id);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold2(w);
  CodeEditorField* subject = dynamic_cast<CodeEditorField*>(w->kindViews(NOTIFY_EMAIL)[9]);
  ASSERT_TRUE(subject);
  EXPECT_EQ(text(subject->getEdit()->getEdit()->getWindow()->getText()), "[Device.Name] is down");
  append(subject->getEdit(), " again");
  expectOkSendsOneChange(w, NOTIFICATIONS_PATH, id, {SUBJECT_KEY, "STD_ID"});
  EXPECT_TRUE(pump([&] { return serverField(NOTIFICATION_LIST, id, "mailSubject") == "[Device.Name] is down again"; }));
}

TEST_F(NotificationWindowTest, SwitchingTheKindShowsItsRowsAndSendsWhatTheOperatorSet) {
  uint32_t id = add("name=\"to the log\" typeID=10 logPrefix=noc");
  NotificationWindow* w = openOn(id);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  vector<View*> log = w->kindViews(NOTIFY_LOG), syslog = w->kindViews(NOTIFY_SYSLOG);
  EXPECT_TRUE(shown(log[0]));
  EXPECT_FALSE(shown(syslog[0]));

  // Syslog: its server has to be given, Ok and Apply wait for it.
  ASSERT_TRUE(chooseKind(w, NOTIFY_SYSLOG));
  EXPECT_EQ(text(w->getKindView()->getCombo()->getText()), "syslog");
  ASSERT_TRUE(pump([&] { return shown(syslog[0]); }, 3000));
  EXPECT_FALSE(shown(log[0]));
  int32_t key = -1;
  EXPECT_TRUE(w->getKindSection()->currentKey(&key));
  EXPECT_EQ(key, (int32_t)NOTIFY_SYSLOG);
  EXPECT_TRUE(w->getKindView()->isChanged());
  ASSERT_TRUE(pump([&] { return !w->getStatusText().empty(); }, 3000));
  EXPECT_NE(text(w->getStatusText()).find("Server"), std::string::npos) << text(w->getStatusText());
  EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_OK)->enabled);

  DeviceAddressField* server = dynamic_cast<DeviceAddressField*>(syslog[0]);
  ASSERT_TRUE(server);
  EditView* address = dynamic_cast<EditView*>(server->getInner());
  ASSERT_TRUE(address);
  focus(address->getEdit()->getWindow());
  run("xdotool key End shift+Home Delete");
  formtest::typeKeys("10.0.0.9");
  ASSERT_TRUE(pump([&] { return w->getStatusText().empty(); }, 5000)) << text(w->getStatusText());
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_OK)->enabled);

  // The kind and the server; the log prefix of the other kind stays as it was.
  expectOkSendsOneChange(w, NOTIFICATIONS_PATH, id, {TYPE_KEY, SYSLOG_SERVER_KEY, "STD_ID"});
  EXPECT_TRUE(pump([&] { return serverField(NOTIFICATION_LIST, id, "typeID") == "2"; }));
  // 10.0.0.9 in network order, as the server keeps the number.
  EXPECT_EQ(serverField(NOTIFICATION_LIST, id, "syslogServer"), std::to_string(0x0900000Au));
  EXPECT_EQ(serverField(NOTIFICATION_LIST, id, "logPrefix"), "noc");
}

TEST_F(NotificationWindowTest, ALogPrefixTypedAndAStatusChangeTickedOnTheAdvancedPage) {
  uint32_t id = add("name=\"to the log\" typeID=10 logPrefix=noc");
  NotificationWindow* w = openOn(id);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  type(dynamic_cast<EditView*>(w->kindViews(NOTIFY_LOG)[0]), "ops");
  // "On Status": the last view of the "Advanced" page, chosen with the mouse.
  TabbedPane* tabs = w->getForm()->getTabbedPane();
  ASSERT_TRUE(tabs);
  Rect tab = tabs->getTabRects()[2];
  SetForegroundWindow(w->getWindow()->getHandle());
  settle(100);
  click(tabs->getWindow(), Point((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
  ASSERT_TRUE(pump([&] { return tabs->getSelected() == 2; }, 3000));
  const vector<Ptr<View>>& views = w->getForm()->getViewGroup()->getViews();
  CheckListView* onStatus = dynamic_cast<CheckListView*>(views[views.size() - 1].get());
  ASSERT_TRUE(onStatus);
  EXPECT_EQ(text(labelOf(onStatus)->getText()), "On Status:");
  Table* table = onStatus->getCheckList()->getTable();
  table->rows->rebuildIfPending();
  vector<uint32_t> rows;
  table->rows->shownIds(rows);
  ASSERT_EQ(rows.size(), 16u);
  // "up -> down" is ticked by default (0x10002); "down -> up" (0x20001) too; tick
  // "unstable -> acked" (0x40003).
  EXPECT_TRUE(onStatus->getCheckList()->isTicked(0x10002));
  EXPECT_FALSE(onStatus->getCheckList()->isTicked(0x40003));
  TableRow* row = table->rows->rowOf(0x40003);
  ASSERT_TRUE(row);
  Rect r = table->rowRect(row);
  SetForegroundWindow(w->getWindow()->getHandle());
  settle(100);
  click(table->getWindow(), Point(r.left + 60, (r.top + r.bottom) / 2));
  ASSERT_TRUE(pump([&] { return onStatus->getCheckList()->isTicked(0x40003); }, 3000));

  expectOkSendsOneChange(w, NOTIFICATIONS_PATH, id, {LOG_PREFIX_KEY, STATUS_LIST_KEY, "STD_ID"});
  EXPECT_TRUE(pump([&] { return serverField(NOTIFICATION_LIST, id, "logPrefix") == "ops"; }));
  std::string statuses = serverField(NOTIFICATION_LIST, id, "statusList");
  EXPECT_NE(statuses.find("262147"), std::string::npos) << statuses;  // 0x40003
}

TEST_F(NotificationWindowTest, TestSendsTheSettingsAndShowsOkOrTheServersError) {
  uint32_t id = add("name=\"mail the noc\" typeID=1 mailServer=10.0.0.25 mailPort=25 mailTo=noc@example.net");
  NotificationWindow* w = openOn(id);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  // A change not yet applied goes with the try, and is not saved by it.
  EditView* to = dynamic_cast<EditView*>(w->kindViews(NOTIFY_EMAIL)[7]);
  ASSERT_TRUE(to);
  type(to, "ops");
  size_t from = received().size();
  press(w, NotificationWindow::BUTTON_TEST);
  ASSERT_TRUE(pump([&] { return text(w->getStatusText()) == "Ok"; }, 5000)) << text(w->getStatusText());
  EXPECT_EQ(statusColour(w), "0");
  std::vector<Received> tests = commandsFrom(from, NOTIFICATIONS_PATH, CMD_NOTIFICATION_TEST);
  ASSERT_EQ(tests.size(), 1u);
  EXPECT_TRUE(tests[0].has("STD_ID", std::to_string(id))) << tests[0].body;
  EXPECT_TRUE(tests[0].has("STD_NAME", "\"mail the noc\"")) << tests[0].body;
  EXPECT_TRUE(tests[0].has("0x20103e89", "\"ops\"")) << tests[0].body;
  EXPECT_TRUE(tests[0].has(TYPE_KEY, "1")) << tests[0].body;
  EXPECT_EQ(control("command-count 1"), "1");
  EXPECT_TRUE(changesFrom(from).empty());
  EXPECT_EQ(serverField(NOTIFICATION_LIST, id, "mailTo"), "noc@example.net");

  // The server refuses the next try.
  control("rule 24 1 error 0xfe0004 no route to the mail server");
  press(w, NotificationWindow::BUTTON_TEST);
  ASSERT_TRUE(pump([&] { return text(w->getStatusText()) != "Ok"; }, 5000));
  EXPECT_NE(text(w->getStatusText()).find("no route to the mail server"), std::string::npos)
      << text(w->getStatusText());
  EXPECT_EQ(statusColour(w), std::to_string(ObjectWindow::STATUS_ERROR_COLOUR));
  EXPECT_FALSE(w->isClosed());
}

TEST_F(NotificationWindowTest, TestWithAnInvalidFieldSendsNothing) {
  // Mail without a port: "Server Port" takes 1 to 65535.
  uint32_t id = add("name=\"no port\" typeID=1 mailTo=noc@example.net");
  NotificationWindow* w = openOn(id);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  ASSERT_TRUE(pump([&] { return !w->getStatusText().empty(); }, 3000));
  EXPECT_NE(text(w->getStatusText()).find("Server Port"), std::string::npos) << text(w->getStatusText());
  size_t from = received().size();
  press(w, NotificationWindow::BUTTON_TEST);  // done when the row reported the press
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(commandsFrom(from, NOTIFICATIONS_PATH, CMD_NOTIFICATION_TEST).empty());
  EXPECT_FALSE(w->isTesting());
  EXPECT_EQ(control("command-count 1"), "0");
  EXPECT_EQ(statusColour(w), std::to_string(ObjectWindow::STATUS_ERROR_COLOUR));
  EXPECT_TRUE(changesFrom(from).empty());
}

}  // namespace
