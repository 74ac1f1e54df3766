/*
 * Asks Windows for the work area around a rectangle's top left corner and moves the rectangle into
 * it.
 */
#include "gui/monitor.h"
#include <windows.h>

Rect monitorWorkArea(const Rect& r) {
  // Only this corner pixel picks the monitor; the rectangle's size plays no part.
  RECT probe = {r.left, r.top, r.left + 1, r.top + 1};
  HMONITOR monitor = MonitorFromRect(&probe, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info;
  info.cbSize = sizeof(info);
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return Rect();
  return Rect(info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom);
}

Rect& clampToMonitor(Rect& r, int32_t margin) {
  Rect area = monitorWorkArea(r);
  if (area.isEmpty()) return r;
  area.deflate(Rect(margin, margin, margin, margin));
  return r.fitInto(r.size(), area);
}
