/*
 * Range, page and position are each compared with the value last sent and skipped when equal; -1
 * marks one that has to go out again.
 */
#include "gui/sent_scroll_bar.h"
#include "gui/window.h"

void SentScrollBar::range(IWindow* window, int32_t newMax, int32_t newPage) {
  if (newMax != max) {
    if (horizontal) window->setHScrollRange(0, newMax, false);
    else window->setVScrollRange(0, newMax, false);
    max = newMax;
    // Forgetting the page makes the test below send it again even if unchanged: going from max 49,
    // page 10 to max 99, page 10 sends both.
    page = pos = -1;
  }
  if (newPage != page) {
    if (horizontal) window->setHScrollPage((uint32_t)newPage);
    else window->setVScrollPage((uint32_t)newPage);
    page = newPage;
    pos = -1;
  }
}

void SentScrollBar::none(IWindow* window) {
  if (max == 0) return;
  if (horizontal) window->setHScrollRange(0, 0, false);
  else window->setVScrollRange(0, 0, false);
  max = 0;
  page = pos = -1;
}

void SentScrollBar::position(IWindow* window, int32_t newPos) {
  if (newPos == pos) return;
  if (horizontal) window->setHScrollPos(newPos);
  else window->setVScrollPos(newPos);
  pos = newPos;
}
