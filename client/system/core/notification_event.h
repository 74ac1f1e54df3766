// The notifications of the "Attention" window (client/system/notification_popup.h): the
// event rows, the balloon's title and text, and the adding of an event to the window's
// collection. Plain code, tested natively.
#pragma once
#include "base/string.h"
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

// Adds the event to the collection under the largest id present plus one (1 for the first)
// and announces it; answers the id.
uint32_t addNotificationEvent(ObjectCollection* events, NotificationEvent* event);
