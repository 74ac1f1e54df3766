// The notifications list pane.
#include "client/panes/notifications_pane.h"
#include "client/panes/pane_registry.h"
#include "client/session/session.h"
#include "gui/table.h"
#include "gui/table_columns.h"
#include "model/types/notification.h"

// The values start at 1, and the entry with the null text ends the list. The type filter and the
// "Type" column share this array, so a new kind added before the end entry shows up in both.
const MapEntry notificationKindChoices[] = {
    {1, "email"},           {2, "syslog"},          {3, "popup"}, {4, "flash"}, {5, "beep"}, {6, "sound"},
    {7, "execute on server"}, {8, "execute locally"}, {9, "group"}, {10, "log"}, {11, "speak"}, {0, nullptr}};

// Here 0 is a real choice, "no", so only the null text tells the end entry from the first one.
const MapEntry mailTlsModeChoices[] = {{0, "no"}, {1, "tls-only"}, {2, "yes"}, {0, nullptr}};

// Each value stands for a change from one status to another, not for a single status. In 0x10002,
// "up -> down", the upper 16 bits hold the old status, 1, and the lower 16 bits the new one, 2;
// 0x20001 is the way back.
const MapEntry notificationStatusChoices[] = {
    {0x00001, "unknown -> up"},      {0x00004, "unknown -> unstable"}, {0x00002, "unknown -> down"},
    {0x10000, "up -> unknown"},      {0x10004, "up -> unstable"},      {0x10002, "up -> down"},
    {0x40000, "unstable -> unknown"}, {0x40001, "unstable -> up"},      {0x40002, "unstable -> down"},
    {0x40003, "unstable -> acked"},  {0x20000, "down -> unknown"},     {0x20001, "down -> up"},
    {0x20003, "down -> acked"},      {0x30001, "acked -> up"},         {0x30000, "acked -> unstable"},
    {0x30002, "acked -> down"},      {0, nullptr}};

namespace {

IPane* makeNotificationsPane(Session* session, IWindow* parent, BaseObject* list) {
  return new NotificationsPane(session, parent, list);
}

}  // namespace

NotificationsPane::NotificationsPane(Session* session, IBase* parent, BaseObject* list)
    : ListPane(parent, session, session ? session->mirrorOf<Notification>() : nullptr, nullptr) {
  buildCommands();
  if (Table* table = getTable()) table->setPreferredWidth(250);
  addFieldFilter("Type", ZELK_FIELD_OFFSET(Notification, typeID), getArrayEnum(notificationKindChoices), false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 100, true, false);
  addColumn(newTableSelectionColumn(ZELK_FIELD_OFFSET(Notification, typeID), notificationKindChoices), "Type", 100,
            true, false);
  // Counted from "Flag" as 0, "Name" is 1 and "Type" is 2. Both exist by now, so the pair need not
  // wait for a later column; inserting a column before "Type" means changing the 2.
  setDefaultSortOrder({2, 1});  // by "Type"
  addNotesColumn();
}

void registerNotificationsPane(PaneRegistry* registry) {
  registry->registerPane(string("Notification"), &makeNotificationsPane, true);
}
