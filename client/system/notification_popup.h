// The "Attention" window: collects the popup notifications of one server connection in a
// table of time and text. Each new event comes to the top of the z-order without taking
// the focus; while the main window is minimised it raises a balloon at the tray icon
// instead. The table is a table view: "Find", and on a row of an event that names a
// device the device's menu ("Device Settings", "Show On Map", its tools).
//
//   Ptr<NotificationPopup> popup = new NotificationPopup(session);   // hidden
//   windowManager->open(popup->getTopWindow(), "popup", 0, popup);
//   popup->addEvent(time, "Device router1 is down", 0x0000ff, deviceId);
//
// GUI thread only.
#pragma once
#include "base/ibase.h"
#include "base/string.h"
#include "client/system/core/notification_event.h"
#include <cstdint>

class ISessionServices;
class ObjectCollection;
class Table;
class TableView;
class TopWindow;
class IWindow;

class NotificationPopup : public IBase {
public:
  // Builds the window (hidden until a window manager shows it) over the session's
  // configuration, which gives the server's time zone. The rows' device menu needs the
  // client's Session; other services give the table without it.
  explicit NotificationPopup(ISessionServices* session);
  ~NotificationPopup() override;

  // Adds a row, scrolls the table to it, then either raises the window without
  // activating it or, while the main window is minimised, shows the balloon.
  virtual void addEvent(int32_t time, const string& text, uint32_t colour, uint32_t deviceId);

  TopWindow* getTopWindow() { return top.get(); }
  // Whether the window still exists (the operator may have closed it).
  bool hasWindow();
  IWindow* getWindow();
  Table* getTable() { return table.get(); }
  TableView* getTableView() { return view.get(); }
  ObjectCollection* getEvents() { return events.get(); }

private:
  Ptr<IBase> sessionObject;
  ISessionServices* session;
  Ptr<TopWindow> top;
  Ptr<TableView> view;
  Ptr<Table> table;
  Ptr<ObjectCollection> events;
};

// Whether the main window exists and is minimised.
bool isMainWindowMinimised();
// The balloon of one notification at the tray icon (nothing without one): the title "The
// Zelk wants to notify you", the event's time on the server's clock and its text.
void showNotificationBalloon(ISessionServices* session, int32_t time, const string& text);
