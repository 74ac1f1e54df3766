// The notification popup's window.
#include "client/system/notification_popup.h"
#include "client/system/tray_icon.h"
#include "client/panes/table_view.h"
#include "client/session/session.h"
#include "gui/mainwindow.h"
#include "gui/table.h"
#include "gui/table_cells.h"
#include "gui/toplevel.h"
#include "model/collection.h"
#include "model/objecttype.h"
#include "model/session_services.h"
#include "model/text_convertors.h"
#include "model/time_convertors.h"
#include <windows.h>

// Builds a table window bound to a collection of notification events, then feeds it one event at a
// time. The constructor stops early when no window can be made, so the view and the table stay
// null and later calls test for that. Each added event goes into the shared collection first, and
// the id it receives there lets the table scroll to its row. After that the state of the main
// window decides between raising this window and showing a tray balloon.
NotificationPopup::NotificationPopup(ISessionServices* s)
    : sessionObject(s ? s->sessionObject() : nullptr), session(s), events(new ObjectCollection(false)) {
  top = newTopWindow(nullptr, "Attention", nullptr, 0, 0, true, nullptr);
  IWindow* window = top ? top->getWindow() : nullptr;
  if (!window) return;
  // The client's session gives the rows their device menu; a stand-in without one shows
  // the plain table.
  view = new TableView(top.get(), dynamic_cast<Session*>(s), events.get(), "Attention");
  table = view->getTable();
  table->setPreferredRows(20);
  table->setPreferredWidth(600);
  IServerConfig* config = session ? session->getConfig() : nullptr;
  view->addColumn(new FieldCell(ZELK_FIELD_OFFSET(NotificationEvent, time), newDateConvertor(config, false), true),
                  "Time", 110, true, false);
  view->addColumn(new FieldCell(ZELK_FIELD_OFFSET(NotificationEvent, text), newTextConvertor(0, 0xFFFFFFFFu), true),
                  "Event", 450, true, false);
  // The row menu offers the actions of the event's device.
  view->addDeviceField((int32_t)ZELK_FIELD_OFFSET(NotificationEvent, deviceId));
  top->setCenter(view.get());
}

// The view is dropped before the frame it was built in, and the session object goes last because
// the plain session pointer beside it holds no reference.
NotificationPopup::~NotificationPopup() {
  events = nullptr;
  table = nullptr;
  view = nullptr;
  top = nullptr;
  sessionObject = nullptr;
}

IWindow* NotificationPopup::getWindow() { return top ? top->getWindow() : nullptr; }

// The window object can outlast the system's window, so a handle that is still stored is also
// checked with IsWindow.
bool NotificationPopup::hasWindow() {
  IWindow* w = getWindow();
  return w && w->getHandle() && IsWindow(w->getHandle());
}

bool isMainWindowMinimised() {
  IWindow* main = getMainWindow();
  return main && main->getHandle() && IsIconic(main->getHandle());
}

void showNotificationBalloon(ISessionServices* session, int32_t time, const string& text) {
  IServerConfig* config = session ? session->getConfig() : nullptr;
  // Without a configuration the time stays as it came, with no shift to the server's clock.
  int64_t local = config ? config->toServerLocal(time) : time;
  if (TrayIcon* tray = getTrayIcon()) tray->showBalloon(NOTIFICATION_BALLOON_TITLE, notificationBalloonText(local, text));
}

void NotificationPopup::addEvent(int32_t time, const string& text, uint32_t colour, uint32_t deviceId) {
  uint32_t id = addNotificationEvent(events.get(), new NotificationEvent(time, text, colour, deviceId));
  bool shown = hasWindow();
  if (table && shown) table->showItem(id);
  if (!isMainWindowMinimised()) {
    // The four zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE; just the z-order changes.
    if (shown) SetWindowPos(getWindow()->getHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  showNotificationBalloon(session, time, text);
}
