// The notifications of the "Attention" window (client/system/notification_popup.h): the
// event rows, the balloon's title and text, the adding of an event to the window's
// collection, and the notifications kept while no window shows them. Both keep at most
// NOTIFICATION_EVENTS_KEPT events: a server that notifies for days must not fill the
// client's memory, so the oldest go first. Plain code, tested natively.
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include "model/baseobject.h"
#include <cstdint>

class ObjectCollection;

// One notification: id given by the collection (the largest present plus one), empty name.
class NotificationEvent : public BaseObject {
public:
  NotificationEvent(int32_t time, const string& text, uint32_t colour, uint32_t deviceId)
      : time(time), text(text), colour(colour), deviceId(deviceId) {}
  int32_t time;  // seconds since 1970, UTC
  string text;
  uint32_t colour;
  uint32_t deviceId;
};

// The balloon's title, and its text: the event's server-local time in the full clock
// form ("%b/%d/%Y %H:%M:%S"), ": " and the event's text.
constexpr const char* NOTIFICATION_BALLOON_TITLE = "The Zelk wants to notify you";
string notificationBalloonText(int64_t serverLocalTime, const string& text);

// The most events one window or backlog keeps.
constexpr uint32_t NOTIFICATION_EVENTS_KEPT = 1000;

// Adds the event to the collection under the largest id present plus one (1 for the first)
// and announces it; then, while the collection holds more than `kept` events, the oldest
// (lowest id) is announced as removed and taken out. Answers the new event's id.
uint32_t addNotificationEvent(ObjectCollection* events, NotificationEvent* event,
                              uint32_t kept = NOTIFICATION_EVENTS_KEPT);

// The notifications that arrived while no "Attention" window was open, oldest first; the
// next window shows them before its own. Beyond `kept` the oldest are dropped (counted).
class NotificationBacklog {
public:
  explicit NotificationBacklog(uint32_t kept = NOTIFICATION_EVENTS_KEPT) : kept(kept), droppedCount(0) {}
  void add(NotificationEvent* event);
  uint32_t size() const { return events.size(); }
  NotificationEvent* at(uint32_t i) const { return events[i].get(); }
  // Empties the backlog (the dropped count stays).
  void clear() { events.clear(); }
  // How many events were dropped for want of room since the backlog was made.
  uint32_t dropped() const { return droppedCount; }

private:
  uint32_t kept;
  uint32_t droppedCount;
  vector<Ptr<NotificationEvent>> events;
};
