// The "Notifications" list pane: the server's notification settings ("Notification"
// objects) by name and kind, with a filter by kind, the standard add, open, remove,
// enable, disable and notes commands, and "Settings" over every selected row. Registered
// for lists of "Notification". The kinds, mail TLS modes and status changes of a
// Notification are named here for the pane and the property window.
//
//   Ptr<IPane> pane = new NotificationsPane(session, parentWindow, list);
//
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"
#include "model/enum.h"

class PaneRegistry;

// "typeID": 1 "email" .. 11 "speak", in value order.
extern const MapEntry notificationKindChoices[];
// "mailTlsMode": 0 "no", 1 "tls-only", 2 "yes".
extern const MapEntry mailTlsModeChoices[];
// "statusList": old state in the high 16 bits, new state in the low 16 bits (0 unknown,
// 1 up, 2 down, 3 acked, 4 unstable), in the order offered ("acked -> unstable" is
// 0x30000).
extern const MapEntry notificationStatusChoices[];

class NotificationsPane : public ListPane {
public:
  enum : uint32_t { FLAGS = ADD | OPEN | REMOVE | ENABLE | NOTES | OPEN_ALL };
  // Over the session's Notification mirror; the list object is the one the host shows.
  NotificationsPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Notifications"); }
  uint32_t getFlags() override { return FLAGS; }
};

// Registers the pane for "Notification" (listed among the contents choices).
void registerNotificationsPane(PaneRegistry* registry);
