// A narrow vertical bar graph of a percentage: green segments, three pixels a row, lit
// from the bottom.
//
//   Ptr<LevelMeter> m(newLevelMeter(pane));
//   m->setPercent(65);
//
// GUI thread only.
#pragma once
#include "base/string.h"
#include "gui/window.h"

class LevelMeter : public WidgetBase {
public:
  explicit LevelMeter(IBase* parent);
  ~LevelMeter() override;
  virtual void setPercent(uint32_t percent);
  virtual void setToolTip(const string& text);
  IWindow* getToolTip(Point* point) override;
  // Always 12 x 14.
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  uint32_t getPercent() const { return percent; }
  // How many of the rows are lit at the percentage: at most rows, at least one for any
  // percentage above 0.
  static uint32_t litRows(uint32_t percent, uint32_t rows);

  static constexpr COLORREF DARK = 0x196D31;   // RGB(49, 109, 25)
  static constexpr COLORREF LIT = 0x42DF42;    // RGB(66, 223, 66)
  static constexpr COLORREF LINES = 0x195131;  // RGB(49, 81, 25)

private:
  void paint();
  string toolTip;
  uint32_t percent;
};

LevelMeter* newLevelMeter(IBase* parent);
