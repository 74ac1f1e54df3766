// The tray icon over Shell_NotifyIconW.
#include "client/system/tray_icon.h"
#include "gui/gdi.h"
#include "gui/window.h"
#include <windows.h>
#include <shellapi.h>
#include <cstring>

// The full current record; the system reads the fields up to this size.
static_assert(sizeof(NOTIFYICONDATAW) == 976, "the notification-icon record has its full current size");

namespace {

Ptr<TrayIcon>& trayIconGlobal() {
  static Ptr<TrayIcon> icon;
  return icon;
}

// The record of the window's icon with the flags; the caller fills the flagged fields.
NOTIFYICONDATAW record(IWindow* window, uint32_t id, UINT flags) {
  NOTIFYICONDATAW data;
  memset(&data, 0, sizeof data);
  data.cbSize = sizeof data;
  data.hWnd = window ? window->getHandle() : nullptr;
  data.uID = id;
  data.uFlags = flags;
  return data;
}

void fillText(WCHAR* field, strview text, uint32_t maxUnits) {
  trayTextUnits(text, reinterpret_cast<uint16_t*>(field), maxUnits);
}

bool notify(DWORD message, NOTIFYICONDATAW& data) { return Shell_NotifyIconW(message, &data) != FALSE; }

// The thread of the removal at the program's end (null when none runs).
HANDLE removalThread = nullptr;

DWORD WINAPI removeInBackground(LPVOID parameter) {
  NOTIFYICONDATAW* data = static_cast<NOTIFYICONDATAW*>(parameter);
  notify(NIM_DELETE, *data);
  delete data;
  return 0;
}

}  // namespace

TrayIcon::TrayIcon(IWindow* w, Icon* icon, uint32_t i) : window(w), id(i), added(false) {
  NOTIFYICONDATAW data = record(window, id, NIF_ICON);
  data.hIcon = icon ? icon->getHandle() : nullptr;
  added = notify(NIM_ADD, data);
}

TrayIcon::~TrayIcon() {
  if (removeWhenReleased) {
    NOTIFYICONDATAW data = record(window, id, 0);
    notify(NIM_DELETE, data);
  }
  window = nullptr;
}

bool TrayIcon::setCallbackMessage(uint32_t message) {
  NOTIFYICONDATAW data = record(window, id, NIF_MESSAGE);
  data.uCallbackMessage = message;
  return notify(NIM_MODIFY, data);
}

bool TrayIcon::setHidden(bool hidden) {
  NOTIFYICONDATAW data = record(window, id, NIF_STATE);
  data.dwState = hidden ? NIS_HIDDEN : 0;
  data.dwStateMask = NIS_HIDDEN;
  return notify(NIM_MODIFY, data);
}

bool TrayIcon::setIcon(Icon* icon) {
  NOTIFYICONDATAW data = record(window, id, NIF_ICON);
  data.hIcon = icon ? icon->getHandle() : nullptr;
  return notify(NIM_MODIFY, data);
}

bool TrayIcon::setTooltip(const string& text) {
  NOTIFYICONDATAW data = record(window, id, NIF_TIP);
  fillText(data.szTip, text, TRAY_TIP_MAX);
  return notify(NIM_MODIFY, data);
}

bool TrayIcon::showBalloon(const string& title, const string& text) {
  NOTIFYICONDATAW data = record(window, id, NIF_INFO);
  fillText(data.szInfo, text, TRAY_INFO_MAX);
  fillText(data.szInfoTitle, title, TRAY_INFO_TITLE_MAX);
  data.uTimeout = 10000;
  data.dwInfoFlags = NIIF_INFO;
  return notify(NIM_MODIFY, data);
}

bool TrayIcon::setFocus() {
  NOTIFYICONDATAW data = record(window, id, 0);
  return notify(NIM_SETFOCUS, data);
}

TrayIcon* getTrayIcon() { return trayIconGlobal().get(); }

void setTrayIcon(TrayIcon* icon) { trayIconGlobal() = icon; }

void releaseTrayIconInBackground() {
  Ptr<TrayIcon> icon(trayIconGlobal());
  trayIconGlobal() = nullptr;
  if (!icon || !icon->removeWhenReleased) return;
  // The record names the window and the id only: nothing counted crosses to the thread.
  NOTIFYICONDATAW* data = new NOTIFYICONDATAW(record(icon->window, icon->id, 0));
  icon->removeWhenReleased = false;
  HANDLE thread = CreateThread(nullptr, 0, &removeInBackground, data, 0, nullptr);
  if (!thread) {
    removeInBackground(data);
    return;
  }
  // An earlier removal goes on by itself; the wait is for the newest.
  if (removalThread) CloseHandle(removalThread);
  removalThread = thread;
}

bool waitForTrayRemoval(uint32_t ms) {
  if (!removalThread) return true;
  if (WaitForSingleObject(removalThread, ms) != WAIT_OBJECT_0) return false;
  CloseHandle(removalThread);
  removalThread = nullptr;
  return true;
}

TrayIcon* newTrayIcon(IWindow* window, Icon* icon, uint32_t id) { return new TrayIcon(window, icon, id); }
