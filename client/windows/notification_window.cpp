// The notification's property window.
#include "client/windows/notification_window.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "client/panes/notifications_pane.h"
#include "client/session/session.h"
#include "client/tools/device_address_field.h"
#include "client/widgets/code_editor_field.h"
#include "client/widgets/session_view_factories.h"
#include "common/mirror.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/statusbar.h"
#include "gui/view_factories.h"
#include "message/message.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/template.h"
#include "model/text_convertors.h"
#include "model/types/notification.h"

// Builds the editing window of one or more notifications and runs its trial send. The constructor
// binds each view straight to a field of the base's working copy, so storing the form fills that
// copy and the base's save code works out what to send. Rows that depend on the kind go through
// addKindRow, which puts them in the section steered by the "Type" choice and lists them for
// kindViews. A trial runs from onTestButton through test(), which checks and stores the form and
// sends a copy with the real id, to onTestReply, which reports in the status line. pendingTest is
// set for as long as that answer is awaited.
NotificationWindow::NotificationWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, true, true, true, true), kindView(nullptr), kindSection(nullptr) {
  Notification* n = static_cast<Notification*>(getWorkingCopy());
  Form* form = getForm();
  // The base leaves the form null when it could not create a frame; the window is then already
  // closed and has nothing to fill.
  if (!form) return;
  // A trial carries the settings of a single object, so a window on several objects has no "Test"
  // button.
  if (!getObjects()->isMultiple())
    if (ButtonBar* bar = getButtons()) {
      bar->addSeparator(BUTTON_TEST_GAP);
      bar->addItem(BUTTON_TEST, "Test", nullptr, nullptr, string());
      // The base connects its click listener only to the ids 1 to 7, so this button, id 1001,
      // needs a subscription of its own.
      testSubscription = subscribe(bar->getItemEvents(BUTTON_TEST), makeMemberListener(this, &NotificationWindow::onTestButton));
    }
  TemplateContextSet* variables = session ? session->getVariableContext() : nullptr;
  TemplateContext* context = variables ? variables->get(TEMPLATE_NOTIFICATION) : nullptr;
  // The lambda captures the local context by reference, so it may be used only while the
  // constructor runs. The context is null without a session or a variable set.
  auto templateEditor = [&](const char* caption, string* value) {
    return newFunctionEditView(caption, value, context, session, -1);
  };

  form->addTabPage("General", 1);
  form->addView(newTextView("Name", &n->name, 0, NO_LIMIT));
  form->addView(newCheckView("Enabled", &n->enabled));
  // Several notifications of different kinds show no kind (and no kind's rows) until the
  // operator chooses one: the kind of each stays as it is unless one is chosen.
  bool mixedKinds = false;
  // Comparing with the first object is enough: kinds 3, 3, 10 differ at the third, while 3, 3, 3
  // leave mixedKinds false and the list without an empty entry.
  for (const Ptr<BaseObject>& o : getObjects()->objects)
    if (static_cast<Notification*>(o.get())->typeID !=
        static_cast<Notification*>(getObjects()->objects.front().get())->typeID)
      mixedKinds = true;
  IEnum* kinds = getArrayEnum(notificationKindChoices);
  Ptr<IEnum> offered(mixedKinds ? withExtraEntry(kinds, NO_KIND, "") : kinds);
  kindView = newChoiceView("Type", &n->typeID, offered, false);
  form->addView(kindView);
  // The section is tied to the "Type" view, which therefore has to exist first; the choice made
  // there selects the case shown.
  kindSection = form->addSection(kindView);

  // addKindRow does not tell the section which kind a row belongs to, so the rows have to follow
  // the addCase of their own kind. Its kind argument only files the view for kindViews, and the
  // two must agree.
  kindSection->addCase(NOTIFY_EMAIL);
  addKindRow(NOTIFY_EMAIL, newAddressView("Server IP", &n->mailServer, true));
  addKindRow(NOTIFY_EMAIL, newDnsNameView("Server Dns Name", &n->mailServerDns));
  addKindRow(NOTIFY_EMAIL, newNumberView("Server Port", &n->mailPort, 10, 1, PORT_MAX));
  addKindRow(NOTIFY_EMAIL, newTextView("User", &n->mailUser, 0, NO_LIMIT));
  addKindRow(NOTIFY_EMAIL, newPasswordView("Password", &n->mailPassword));
  addKindRow(NOTIFY_EMAIL, newChoiceView("Tls Mode", &n->mailTlsMode, getArrayEnum(mailTlsModeChoices), false));
  addKindRow(NOTIFY_EMAIL, newEmailView("From", &n->mailFrom));
  addKindRow(NOTIFY_EMAIL, newEmailView("To", &n->mailTo));
  addKindRow(NOTIFY_EMAIL,
             newEditMultiView("Cc", &n->mailCc, newStringValueType(), newTextConvertor(0, NO_LIMIT), 0, CC_MAX));
  addKindRow(NOTIFY_EMAIL, templateEditor("Subject", &n->mailSubject));
  // textTemplate is one field shared by the text rows of several kinds: this body, the syslog
  // text, the popup message, both commands, the log text and the spoken text. Within one kind only
  // one row may be bound to it.
  addKindRow(NOTIFY_EMAIL, templateEditor("Body", &n->textTemplate));

  kindSection->addCase(NOTIFY_SYSLOG);
  addKindRow(NOTIFY_SYSLOG, newDeviceAddressField("Server", &n->syslogServer, session, false));
  addKindRow(NOTIFY_SYSLOG, newNumberView("Syslog Port", &n->syslogPort, 10, 1, PORT_MAX));
  addKindRow(NOTIFY_SYSLOG, templateEditor("Text", &n->textTemplate));

  kindSection->addCase(NOTIFY_POPUP);
  addKindRow(NOTIFY_POPUP, templateEditor("Message", &n->textTemplate));
  addKindRow(NOTIFY_POPUP, newOptView(&n->logUseColor, "Color", newColorView("Color", &n->logColor, session), string()));

  // Flash and beep have nothing to set: an empty page.
  kindSection->addCase(NOTIFY_FLASH);
  kindSection->addCase(NOTIFY_BEEP);

  kindSection->addCase(NOTIFY_SOUND);
  addKindRow(NOTIFY_SOUND, newSoundChoiceView(session, "Sound", &n->soundFileID));

  kindSection->addCase(NOTIFY_EXECUTE_ON_SERVER);
  addKindRow(NOTIFY_EXECUTE_ON_SERVER, templateEditor("Command", &n->textTemplate));
  kindSection->addCase(NOTIFY_EXECUTE_LOCALLY);
  addKindRow(NOTIFY_EXECUTE_LOCALLY, templateEditor("Command", &n->textTemplate));

  // A group goes to other notifications, never to a group.
  kindSection->addCase(NOTIFY_GROUP);
  Ptr<IEnum> members(filterEnum(mirror, notCondition(fieldEquals(ZELK_FIELD_OFFSET(Notification, typeID), NOTIFY_GROUP))));
  addKindRow(NOTIFY_GROUP, newListButtonView("Notifications", &n->groupNotifyIDs, members, LIST_ROWS, session,
                                             mirror ? (int32_t)mirror->getId() : CheckListView::NO_PANEL));

  kindSection->addCase(NOTIFY_LOG);
  addKindRow(NOTIFY_LOG, newTextView("Log Prefix", &n->logPrefix, 0, NO_LIMIT));
  addKindRow(NOTIFY_LOG, templateEditor("Text", &n->textTemplate));

  kindSection->addCase(NOTIFY_SPEAK);
  addKindRow(NOTIFY_SPEAK, templateEditor("Text", &n->textTemplate));
  addKindRow(NOTIFY_SPEAK, newTrackSelectView("Rate", &n->speakRate, session, 0, 20, "slow", "fast"));
  addKindRow(NOTIFY_SPEAK, newTrackSelectView("Volume", &n->speakVolume, session, 0, 100, "low", "high"));

  form->addTabPage("Schedule", 1);
  form->addView(newScheduleView("Activity", &n->activity));

  form->addTabPage("Advanced", 1);
  form->addView(newIntervalChoiceView("Delay", &n->delayInterval, session, 0, DELAY_MAX, false));
  form->addView(newIntervalChoiceView("Repeat Interval", &n->repeatInterval, session, 0, DELAY_MAX, false));
  // The offered counts end at 100, the value of REPEAT_COUNT_MAX; a new limit needs a new list
  // here too.
  form->addView(newNumberChoiceView("Repeat Count", &n->repeatCount, session, 0, REPEAT_COUNT_MAX, false,
                                    vector<uint32_t>{0, 1, 2, 3, 5, 10, 20, 50, 100}));
  form->addView(newListButtonView("On Status", &n->statusList, getArrayEnum(notificationStatusChoices), LIST_ROWS,
                                  session, CheckListView::NO_PANEL));
  // Loading comes last, when all views are present. It is also the point from which the base
  // counts a view as changed by the operator.
  form->load();
}

NotificationWindow::~NotificationWindow() {
  // Both are let go before the base destructor runs close(), while the members that their
  // callbacks use still exist.
  pendingTest = nullptr;
  testSubscription = nullptr;
}

// The row keeps a counted reference beside the section's use of the view, so the pointers
// kindViews returns stay valid as long as this window lives.
void NotificationWindow::addKindRow(uint32_t kind, View* view) {
  KindRow row;
  row.kind = kind;
  row.view = view;
  kindRows.push_back(row);
  kindSection->addView(view);
}

// Filters the rows in the order they were added. The pointers are borrowed, and a kind without
// rows gives an empty vector.
vector<View*> NotificationWindow::kindViews(uint32_t kind) const {
  vector<View*> out;
  for (const KindRow& row : kindRows)
    if (row.kind == kind) out.push_back(row.view.get());
  return out;
}

void NotificationWindow::test() {
  Form* form = getForm();
  AMirror* mirror = getMirror();
  if (isClosed() || !form || !mirror) return;
  // Keeps the window alive to the end of the method, whatever the calls below set off.
  Ptr<NotificationWindow> self(this);
  string errors;
  form->getErrorText(errors);
  // The error text is asked for first because it can name the problem; apply(true) may still
  // refuse without one, and then the general sentence is shown.
  if (errors.length() || !form->apply(true)) {
    setStatus(errors.length() ? errors : string("cannot test: a field is invalid"), true);
    return;
  }
  // The settings as the form has them, for the edited object (-1: one not yet added).
  Ptr<BaseObject> trial(mirror->create());
  if (!trial) return;
  mirror->copy(trial, getWorkingCopy());
  // The working copy of an existing object has id 0, set by copyCommonValues, so the real id has
  // to come from the edited object. Object 42 is tried as 42, a new one as -1.
  trial->id = (int32_t)getObjects()->objects.front()->getId();
  // The request is kept so that isTesting() is true until the answer; a null result means nothing
  // was sent and no answer will come.
  pendingTest = mirror->sendCommand(CMD_NOTIFICATION_TEST, PendingRequest::Callback(this, &NotificationWindow::onTestReply),
                                    trial, false);
  if (!pendingTest) setStatus("cannot test: not connected", true);
}

void NotificationWindow::onTestReply(nv::message& reply) {
  Ptr<NotificationWindow> self(this);
  // The local reference holds the request while its own callback runs; clearing the member first
  // lets isTesting() report the end.
  Ptr<PendingRequest> done(pendingTest);
  pendingTest = nullptr;
  if (isClosed()) return;
  if (reply.isError()) {
    setStatus(nv::errorText(reply), true);
    return;
  }
  setStatus("Ok", false);
  // The colour has to follow setStatus, which sets the system's text colour for a message that is
  // no error and would overwrite this one.
  if (StatusBar* status = getStatus()) status->setFieldTextColor(STATUS_FIELD, STATUS_OK_COLOUR);
}

ObjectWindow* newNotificationWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new NotificationWindow(parent, session, mirror, objects);
}
