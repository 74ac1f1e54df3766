// The "Attention" window: collects the popup notifications of one server connection in a
// table of time and text. Each new event comes to the top of the z-order without taking
// the focus; while the main window is minimised it raises a balloon at the tray icon
// instead.
//
//   Ptr<NotificationPopup> popup = new NotificationPopup(session);   // hidden
//   windowManager->open(popup->getTopWindow(), "popup", 0, popup);
//   popup->addEvent(time, "Device router1 is down", 0x0000ff, deviceId);
//
// GUI thread only.
#pragma once
#include "base/ibase.h"
#include "base/object/baseobject.h"
#include "base/string.h"
#include <cstdint>

class ISessionServices;
class ObjectCollection;
class Table;
class TopWindow;
class IWindow;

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

class NotificationPopup : public IBase {
public:
  // Builds the window (hidden until a window manager shows it) over the session's
  // configuration, which gives the server's time zone.
  explicit NotificationPopup(ISessionServices* session);
  ~NotificationPopup() override;

  // Adds a row, scrolls the table to it, then either raises the window without
  // activating it or, while the main window is minimised, shows the balloon.
  virtual void addEvent(int32_t time, const string& text, uint32_t colour, uint32_t deviceId);

  TopWindow* getTopWindow() { return top.get(); }
  IWindow* getWindow();
  Table* getTable() { return table.get(); }
  ObjectCollection* getEvents() { return events.get(); }

private:
  Ptr<IBase> sessionObject;
  ISessionServices* session;
  Ptr<TopWindow> top;
  Ptr<Table> table;
  Ptr<ObjectCollection> events;
};
