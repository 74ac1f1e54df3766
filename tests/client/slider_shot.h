// What the display shows of a cairo slider (client/widgets/slider.h), read from a screenshot
// of the whole display: where the handle stands, where the tick marks are, and whether
// anything is written above the handle (the value text). The rows read follow the slider's
// drawing: the handle spans [T - h/2, T + h/2] around its point, the tick marks run from
// T + h/2 to T + h, the value text sits above the handle (h the font's line height, T the
// track's top).
//
//   SliderShot shot = shootSlider(slider, "probe-size");
//   EXPECT_LT(shot.tickX(slider, "32"), shot.handleX);
#pragma once
#include "client/widgets/slider.h"
#include "tests/client/drawing_test_util.h"
#include <windows.h>
#include <string>
#include <vector>

namespace slidershot {

struct SliderShot {
  bool taken = false;
  int handleX = -1;        // client x of the handle's point; -1 when none is drawn
  std::vector<int> ticks;  // client x of the tick marks, left to right
  int inkAbove = 0;        // pixels other than the face above the handle (the value text)
  // The client x of the tick whose layout text is the text (the marks on the screen are the
  // layout's ticks in order); -1 when there is none.
  int tickX(TrackSelect* slider, const std::string& text) const {
    AxisLabelLayout* layout = slider->getLayout();
    if (!layout || layout->tickCount() != ticks.size()) return -1;
    for (uint32_t i = 0; i < layout->tickCount(); ++i) {
      string t = layout->tick(i).text;
      if (std::string(t.c_str(), t.length()) == text) return ticks[i];
    }
    return -1;
  }
};

inline SliderShot shootSlider(TrackSelect* slider, const std::string& name) {
  SliderShot shot;
  IWindow* w = slider ? slider->getWindow() : nullptr;
  if (!w) return shot;
  w->invalidate(true);
  w->update();
  drawtest::pumpUntil([] { return false; }, 300);
  std::string file = drawtest::unixPath(name + ".ppm");
  drawtest::run("import -window root -depth 8 ppm:'" + file + "'");
  drawtest::Pixels pixels;
  if (!pixels.readPpm(file)) return shot;
  shot.taken = true;
  const int h = slider->lineHeight(), T = slider->trackTop(h), b = h / 2;
  const Point origin = w->clientToScreen(Point(0, 0));
  const int width = w->getClientRect().width();
  const COLORREF face = GetSysColor(COLOR_BTNFACE), white = RGB(255, 255, 255);
  auto at = [&](int x, int y) {
    int sx = origin.x + x, sy = origin.y + y;
    return sx >= 0 && sy >= 0 && sx < pixels.width && sy < pixels.height ? pixels.at(sx, sy) : face;
  };
  // The handle's two edges on a row between its top and the track.
  int first = -1, last = -1;
  for (int x = 0; x < width; ++x)
    if (at(x, T - b / 2) != face) {
      if (first < 0) first = x;
      last = x;
    }
  if (first >= 0) shot.handleX = (first + last + 1) / 2;
  // The tick marks: an accent line with a white one right of it.
  for (int x = 0; x + 1 < width; ++x)
    if (at(x, T + h - 2) != face && at(x, T + h - 2) != white && at(x + 1, T + h - 2) == white)
      shot.ticks.push_back(x + 1);
  for (int y = 0; y < T - b - 1; ++y)
    for (int x = 0; x < width; ++x) shot.inkAbove += at(x, y) != face;
  return shot;
}

// Whether an edit box shows its whole text: the text's width in the box's font and the
// box's margins fit into its client area.
inline bool showsWholeText(HWND edit, int* need = nullptr, int* have = nullptr) {
  if (!edit) return false;
  WCHAR buffer[256] = {0};
  int n = GetWindowTextW(edit, buffer, 255);
  HDC dc = GetDC(edit);
  HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageW(edit, WM_GETFONT, 0, 0));
  SIZE extent = {0, 0};
  GetTextExtentPoint32W(dc, buffer, n, &extent);
  SelectObject(dc, old);
  ReleaseDC(edit, dc);
  DWORD margins = (DWORD)SendMessageW(edit, EM_GETMARGINS, 0, 0);
  RECT client;
  GetClientRect(edit, &client);
  int needed = extent.cx + LOWORD(margins) + HIWORD(margins) + 1, available = client.right - client.left;
  if (need) *need = needed;
  if (have) *have = available;
  return needed <= available;
}

}  // namespace slidershot
