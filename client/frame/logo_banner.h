// The banner at the right of the main window's toolbar: one of four pictures (bitmaps
// 2100 to 2103, which change every 10 s) at the right end, a gradient from the button
// face to RGB(212, 208, 200) left of it, the hand cursor over it, and the maker's web site
// opened by a click.
#pragma once
#include "base/timer.h"
#include "gui/gdi.h"
#include "gui/window.h"

class LogoBanner : public WidgetBase {
public:
  static const uint32_t FIRST_PICTURE = 2100;
  static const uint32_t PICTURES = 4;
  static const uint32_t CHANGE_MS = 10000;

  // A child window of the parent (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS).
  explicit LogoBanner(IBase* parent);
  ~LogoBanner() override;

  // At least the picture's width plus 50 wide, the picture's height tall.
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void onWindowDestroyed() override;

  uint32_t getPictureIndex() const { return index; }
  // The next picture (what the timer does).
  void advance();

private:
  void paint();
  Size pictureSize();

  Ptr<Bitmap> pictures[PICTURES];
  Ptr<Icon> hand;
  Ptr<Timer> timer;
  uint32_t index;
};
