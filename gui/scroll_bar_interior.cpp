#include "gui/scroll_bar_interior.h"
// Wine's header of the theme library declares its functions without C linkage.
extern "C" {
#include <uxtheme.h>
}
#include <vssym32.h>

namespace {

// The theme parts of one direction.
struct BarParts {
  int upperTrack, lowerTrack, thumb, gripper;
};
const BarParts VERTICAL = {SBP_UPPERTRACKVERT, SBP_LOWERTRACKVERT, SBP_THUMBBTNVERT, SBP_GRIPPERVERT};
const BarParts HORIZONTAL = {SBP_UPPERTRACKHORZ, SBP_LOWERTRACKHORZ, SBP_THUMBBTNHORZ, SBP_GRIPPERHORZ};

// Whether the system would draw any part of the bar other than in its normal state.
bool drawnAsNormal(HWND hwnd, const SCROLLBARINFO& info) {
  if (!IsWindowEnabled(hwnd) || GetCapture() == hwnd) return false;
  if (info.rgstate[0] & (STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) return false;
  for (int i = 1; i <= CCHILDREN_SCROLLBAR; ++i)
    if (info.rgstate[i] & (STATE_SYSTEM_PRESSED | STATE_SYSTEM_UNAVAILABLE)) return false;
  // The mouse over the bar makes the part under it hot.
  POINT cursor;
  return !GetCursorPos(&cursor) || !PtInRect(&info.rcScrollBar, cursor);
}

// The scroll bar's theme at the window's DPI. OpenThemeDataForDpi and GetDpiForWindow came
// with Windows 10 1703 and 1607 (and MinGW's import library lacks the first): they are taken
// from the system where it has them, else the theme is the one at the system's DPI.
HTHEME openScrollBarTheme(HWND hwnd) {
  typedef HTHEME(WINAPI * OpenForDpi)(HWND, LPCWSTR, UINT);
  typedef UINT(WINAPI * DpiOfWindow)(HWND);
  static const OpenForDpi openForDpi = reinterpret_cast<OpenForDpi>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"uxtheme.dll"), "OpenThemeDataForDpi")));
  static const DpiOfWindow dpiOfWindow = reinterpret_cast<DpiOfWindow>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (openForDpi && dpiOfWindow) return openForDpi(nullptr, L"SCROLLBAR", dpiOfWindow(hwnd));
  return OpenThemeData(nullptr, L"SCROLLBAR");
}

}  // namespace

bool drawScrollBarInterior(HWND hwnd, int bar, const SCROLLBARINFO& info) {
  if (bar != SB_VERT && bar != SB_HORZ) return false;
  if (!IsWindowVisible(hwnd) || (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)) return false;
  const int thumbTop = info.xyThumbTop, thumbBottom = info.xyThumbBottom;
  if (thumbBottom <= thumbTop || !drawnAsNormal(hwnd, info)) return false;
  const bool vertical = bar == SB_VERT;
  // Both arrow buttons are as long as a vertical bar is wide, in either direction.
  const int arrow = GetSystemMetrics(SM_CXVSCROLL);
  RECT frame;
  if (!GetWindowRect(hwnd, &frame)) return false;
  RECT r = info.rcScrollBar;  // on the screen; drawn in the window's coordinates
  OffsetRect(&r, -frame.left, -frame.top);
  const int start = vertical ? r.top : r.left, end = vertical ? r.bottom : r.right;
  if (thumbTop < arrow || start + thumbBottom > end - arrow) return false;

  HTHEME theme = openScrollBarTheme(hwnd);
  if (!theme) return false;
  HDC dc = GetDCEx(hwnd, nullptr, DCX_CACHE | DCX_WINDOW);
  if (!dc) {
    CloseThemeData(theme);
    return false;
  }
  const BarParts& parts = vertical ? VERTICAL : HORIZONTAL;
  // The part from `from` to `to` along the bar, across its whole width.
  auto span = [&](int from, int to) {
    RECT p = r;
    if (vertical) {
      p.top = from;
      p.bottom = to;
    } else {
      p.left = from;
      p.right = to;
    }
    return p;
  };
  RECT upper = span(start + arrow, start + thumbTop);
  if (thumbTop > arrow) DrawThemeBackground(theme, dc, parts.upperTrack, SCRBS_NORMAL, &upper, nullptr);
  RECT thumb = span(start + thumbTop, start + thumbBottom);
  DrawThemeBackground(theme, dc, parts.thumb, SCRBS_NORMAL, &thumb, nullptr);
  // The gripper where the thumb's inside has room for it.
  SIZE grip;
  MARGINS margins;
  if (SUCCEEDED(GetThemePartSize(theme, dc, parts.gripper, SCRBS_NORMAL, nullptr, TS_DRAW, &grip)) &&
      SUCCEEDED(GetThemeMargins(theme, dc, parts.thumb, SCRBS_NORMAL, TMT_CONTENTMARGINS, &thumb, &margins))) {
    const int room = vertical ? thumbBottom - thumbTop - margins.cyTopHeight - margins.cyBottomHeight
                              : thumbBottom - thumbTop - margins.cxLeftWidth - margins.cxRightWidth;
    if ((vertical ? grip.cy : grip.cx) <= room)
      DrawThemeBackground(theme, dc, parts.gripper, SCRBS_NORMAL, &thumb, nullptr);
  }
  RECT lower = span(start + thumbBottom, end - arrow);
  if (end - arrow > start + thumbBottom)
    DrawThemeBackground(theme, dc, parts.lowerTrack, SCRBS_NORMAL, &lower, nullptr);
  ReleaseDC(hwnd, dc);
  CloseThemeData(theme);
  return true;
}
