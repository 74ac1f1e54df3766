#include "gui/monitor.h"
#include <windows.h>

Rect& clampToMonitor(Rect& r, int32_t margin) {
  RECT probe = {r.left, r.top, r.left + 1, r.top + 1};
  HMONITOR monitor = MonitorFromRect(&probe, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info;
  info.cbSize = sizeof(info);
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return r;
  Rect area(info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom);
  area.deflate(Rect(margin, margin, margin, margin));
  return r.fitInto(r.size(), area);
}
