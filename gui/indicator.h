// A caption with a 16-pixel lamp in front of it: grey while off, green (or the given
// picture) while on. On/off indicator views show their state with it.
//
//   Ptr<IndicatorLabel> lamp(newIndicatorLabel(pane, "Running"));
//   lamp->setOn(true);
//
// GUI thread only.
#pragma once
#include "base/string.h"
#include "gui/window.h"

class IndicatorLabel : public WidgetBase {
public:
  IndicatorLabel(IBase* parent, const string& text);
  ~IndicatorLabel() override;
  virtual void setOnIcon(Icon* icon);
  virtual void setToolTip(const string& text);
  virtual bool isOn() { return on; }
  virtual void setOn(bool on);
  IWindow* getToolTip(Point* point) override;
  // The text extent + 18 (16 without text) by at least 16.
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
  void paint();
  string text, toolTip;
  bool on;
  Ptr<Icon> onIcon;
};

IndicatorLabel* newIndicatorLabel(IBase* parent, const string& text);
