// The property window of "Notification" objects, on three pages:
//
//   General   "Name", "Enabled", "Type" and under it the rows of the chosen kind (mail
//             server and addresses, syslog server, popup colour, sound, commands, the
//             notifications of a group, log prefix, speech rate and volume; the texts in
//             template editors that offer the notification's variables)
//   Schedule  "Activity", the week in hours
//   Advanced  "Delay", "Repeat Interval", "Repeat Count" and "On Status", the status
//             changes that fire it
//
// With one object the button row also has "Test": the form's values (checked first) go to
// the server as a try of the notification, and the status line says "Ok" or the server's
// error. With "Copy", "Notes" and "Remove". GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class ChoiceView;
class FormSection;
class View;

// The kinds of a notification ("typeID").
enum NotificationKind : uint32_t {
  NOTIFY_EMAIL = 1,
  NOTIFY_SYSLOG = 2,
  NOTIFY_POPUP = 3,
  NOTIFY_FLASH = 4,
  NOTIFY_BEEP = 5,
  NOTIFY_SOUND = 6,
  NOTIFY_EXECUTE_ON_SERVER = 7,
  NOTIFY_EXECUTE_LOCALLY = 8,
  NOTIFY_GROUP = 9,
  NOTIFY_LOG = 10,
  NOTIFY_SPEAK = 11,
  NO_KIND = 0xFFFFFFFFu,  // the default: none chosen yet
};

// The list command that tries a notification with the settings it carries.
const uint32_t CMD_NOTIFICATION_TEST = 1;

class NotificationWindow : public ObjectWindow {
public:
  enum : int32_t { BUTTON_TEST_GAP = 1000, BUTTON_TEST = 1001 };
  // The colour of the status line's "Ok" after a good test.
  static const uint32_t STATUS_OK_COLOUR = 0;
  static const uint32_t PORT_MAX = 65535;
  static const uint32_t DELAY_MAX = 86400;
  static const uint32_t REPEAT_COUNT_MAX = 100;
  static const uint32_t CC_MAX = 100;
  static const int32_t LIST_ROWS = 8;

  NotificationWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
  ~NotificationWindow() override;

  // "Test": checks the form and stores it into the working copy, then sends the try for
  // the edited object; nothing is sent while a view is invalid (the status line says why).
  void test();

  ChoiceView* getKindView() const { return kindView; }
  FormSection* getKindSection() const { return kindSection; }
  // The views of a kind's rows, in the order shown (none for flash and beep).
  vector<View*> kindViews(uint32_t kind) const;
  // Whether a try is on its way.
  bool isTesting() const { return pendingTest; }

private:
  struct KindRow {
    uint32_t kind;
    Ptr<View> view;
  };
  void onTestButton(IEvent* event) { test(); }
  void onTestReply(nv::message& reply);
  void addKindRow(uint32_t kind, View* view);

  ChoiceView* kindView;
  FormSection* kindSection;
  vector<KindRow> kindRows;
  Ptr<IBase> testSubscription;
  Ptr<PendingRequest> pendingTest;
};

// The opener's factory of the "Notification" row.
ObjectWindow* newNotificationWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
