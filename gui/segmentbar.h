// A vertical strip of equal-height buttons whose faces come from one picture: the bar
// paints the picture and adds only the raised (hover) or sunken (pressed) 3D frame of the
// segment under the mouse, reports clicks per segment and gives a tool tip per segment.
//
//   Ptr<SegmentBar> bar(newSegmentBar(pane, strip, greyStrip, 3, 24, 72));
//   bar->setSegmentToolTip(0, "Zoom in");
//   Ptr<IBase> sub(subscribe(bar->getSegmentEvents(0), listener));   // ObjectEvent<IBase>
//
// Indexes passed to the segment operations are below the count given at creation. GUI
// thread only.
#pragma once
#include "base/event.h"
#include "base/string.h"
#include "base/vector.h"
#include "gui/window.h"

struct SegmentBarItem {
  bool enabled = true;
  string toolTip;
  Ptr<Dependee> events;
};

class SegmentBar : public WidgetBase {
public:
  // disabledPicture may be null: the picture then serves both states.
  SegmentBar(IBase* parent, Icon* picture, Icon* disabledPicture, int32_t count, int32_t width, int32_t height);
  ~SegmentBar() override;

  // Replaces the picture and repaints.
  virtual void setPicture(Icon* icon);
  // No repaint: a disabled segment is no longer found under the mouse.
  virtual void setSegmentEnabled(int32_t index, bool enabled);
  virtual void setSegmentToolTip(int32_t index, const string& text);
  // Enables the window and repaints.
  virtual void enable(bool on);
  virtual bool isEnabled();
  // Fired with an ObjectEvent<IBase> (the bar) when the segment is clicked.
  virtual Dependee* getSegmentEvents(int32_t index);

  void onWindowDestroyed() override;
  // Always the size given at creation.
  Size getPreferredSize(int32_t width, int32_t height) override;
  IWindow* getToolTip(Point* point) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // The enabled segment under a client point, -1 for none.
  int32_t segmentAt(Point p);
  int32_t getPressed() const { return pressed; }
  int32_t getHover() const { return hover; }
  int32_t count() const { return (int32_t)segments.size(); }

private:
  void paint();
  void onMouseMove(Point p);
  void onButtonDown(Point p);
  void onButtonUp(Point p);

  Ptr<Icon> picture, disabledPicture;
  Size size;
  vector<SegmentBarItem> segments;
  int32_t pressed, hover;
};

SegmentBar* newSegmentBar(IBase* parent, Icon* picture, Icon* disabledPicture, int32_t count, int32_t width,
                          int32_t height);
