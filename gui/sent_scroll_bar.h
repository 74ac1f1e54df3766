// What a window's scroll bar was last given, so that only what changes is sent: each
// SetScrollInfo redraws its bar through the window system, which costs more than most
// paints of the window itself (milliseconds a call under a themed one).
//
//   SentScrollBar bar(true);              // the horizontal bar
//   bar.range(window, total - 1, page);   // range 0..total-1 and page, where they changed
//   bar.position(window, pos);            // the thumb, where it moved
//   bar.none(window);                     // nothing to scroll: range 0..0
//
// A new range or page lets the next position through again (the system clamps the
// position to the range).
#pragma once
#include <cstdint>

class IWindow;

class SentScrollBar {
public:
  explicit SentScrollBar(bool horizontal) : horizontal(horizontal) {}
  void range(IWindow* window, int32_t max, int32_t page);
  void none(IWindow* window);
  void position(IWindow* window, int32_t pos);
  // The position last sent (-1: none since the last range).
  int32_t sentPosition() const { return pos; }

private:
  bool horizontal;
  int32_t max = -1, page = -1, pos = -1;
};
