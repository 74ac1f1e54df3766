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

uint32_t addNotificationEvent(ObjectCollection* events, NotificationEvent* event, uint32_t kept) {
  // Holds a reference to the event while listeners run.
  Ptr<NotificationEvent> hold(event);
  BaseObject* last = events->byId.last();
  event->id = last ? (int32_t)(last->getId() + 1) : 1;
  // Answers 0xFFFFFFFF when the collection refuses the event; nothing is announced then.
  if (!events->insert(event)) return 0xFFFFFFFFu;
  events->emit(ENUM_ADDED, event);
  // Read before the trimming: with kept 0 the loop removes the new event too and sets its id to
  // -1.
  uint32_t id = event->getId();
  while (events->size() > kept) {
    Ptr<BaseObject> oldest(events->byId.first());
    events->emit(ENUM_REMOVED, oldest.get());
    if (!oldest->inTree() || events->find(oldest->getId()) != oldest.get()) continue;  // a listener took it out
    events->unlinkElement(oldest.get());
    oldest->id = -1;
    oldest->release();
  }
  return id;
}

void NotificationBacklog::add(NotificationEvent* event) {
  Ptr<NotificationEvent> hold(event);
  if (!kept) {
    ++droppedCount;
    return;
  }
  if (events.size() >= kept) {
    // Room for the newcomer counts as well: with kept 3 and 3 events held, excess is 3 - 3 + 1 =
    // 1, so the oldest one goes.
    uint32_t excess = events.size() - kept + 1;
    events.erase(events.begin(), events.begin() + excess);
    droppedCount += excess;
  }
  events.push_back(hold);
}
