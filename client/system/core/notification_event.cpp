// The notification popup's events and balloon text.
#include "client/system/core/notification_event.h"
#include "base/format.h"
#include "model/collection.h"

string notificationBalloonText(int64_t serverLocalTime, const string& text) {
  string out = formatClock(serverLocalTime, 0);
  out.append(": ");
  out.append(text);
  return out;
}

uint32_t addNotificationEvent(ObjectCollection* events, NotificationEvent* event) {
  Ptr<NotificationEvent> hold(event);
  BaseObject* last = events->byId.last();
  event->id = last ? (int32_t)(last->getId() + 1) : 1;
  if (!events->insert(event)) return 0xFFFFFFFFu;
  events->emit(ENUM_ADDED, event);
  return event->getId();
}
