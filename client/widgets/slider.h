// Sliders that the program draws itself with cairo over a labelled tick scale, so that they
// look like the axes of the charts: TrackSelect (one handle), RangeSelect (a low and a high
// handle with a bar between them) and IntTrackSelect (a TrackSelect bound to an integer).
// The ticks come from an axis label layout; the font is the server configuration's
// "chartFont" and the accent colour its "chartTextColor", read at every paint.
//
//   Ptr<TrackSelect> s(new TrackSelect(pane, new ValueAxisLabelLayout("", false, false, false),
//                                      session, true));
//   vector<double> v;  // minimum, maximum, value, step
//   ... v = {0, 100, 40, 10}; s->setValue(&v);
//   Ptr<IBase> sub(subscribe(s->getDependee(), listener));   // null event on user changes
//
// Without a connected session (no configuration or no font) a slider paints its background
// only and takes no presses. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/vector.h"
#include "client/charts/core/axis_labels.h"
#include "client/draw/image.h"
#include "gui/window.h"
#include <cairo.h>

class Session;
class ScaledFont;

// What the single and the range slider share: the layout, the session, the window, the
// values, the drawing and the font.
class SliderBase : public Observable, public IWidget {
public:
  SliderBase(IBase* parent, AxisLabelLayout* layout, Session* session);
  ~SliderBase() override;
  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  // 1 the window.
  void* queryInterface(int id) override;

  // Stores the flag: a disabled slider ignores presses and drags (not the wheel).
  void setEnabled(bool on) override { enabled = on; }
  // The vector<double> as it stands now.
  void getValue(void* out) override;

  void onWindowDestroyed() override { window = nullptr; }
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Paints the whole slider at the size.
  virtual void draw(cairo_t* cr, const Size& size) = 0;

  IWindow* getWindow() const { return window; }
  const vector<double>& getValues() const { return values; }
  AxisLabelLayout* getLayout() const { return layout; }
  // The slider font's line height (0 without font).
  int32_t lineHeight();
  // The drawing, for exports and tests (paintTo, renderToBuffer).
  CairoDrawer* getDrawer() const { return drawer; }

protected:
  virtual void onButtonDown(Point p) = 0;
  virtual void onMove(Point p) = 0;
  virtual void onButtonUp() = 0;
  virtual void onWheel(int32_t delta) = 0;
  // The configuration's chart font (null without) and accent colour.
  ScaledFont* font();
  uint32_t accent();
  // Background, font, line width and the half-pixel translation of both sliders; the line
  // height, or 0 when there is no font (the background alone is painted then).
  int32_t begin(cairo_t* cr, const Size& size);
  // The axis laid out over [minimum, maximum] for the width; false when it cannot be.
  bool layOut(cairo_t* cr, int32_t h, int32_t W);
  // px(v) with the last layout's first value and scale.
  int32_t px(double v);
  double snap(int32_t x);
  void changedByUser();
  void repaint();

  Ptr<AxisLabelLayout> layout;
  Ptr<Session> session;
  Ptr<IWindow> window;
  bool enabled;
  vector<double> values;
  Point last;
  Ptr<CairoDrawer> drawer;
};

class TrackSelect : public SliderBase {
public:
  // showValue: the current value is written above the handle.
  TrackSelect(IBase* parent, AxisLabelLayout* layout, Session* session, bool showValue);
  // A vector<double> [minimum, maximum, value, step]: copied and normalised; the change
  // source fires when normalising changed it; repaint.
  void setValue(const void* value) override;
  // Width max(offered, 12 h), height h / 2 + 2 h + T.
  Size getPreferredSize(int32_t width, int32_t height) override;
  void draw(cairo_t* cr, const Size& size) override;

  // The text written above the handle in place of the layout's text of the value; empty:
  // the layout's. Either is left out where the tick beneath the handle reads the same.
  void setValueText(const string& text);
  // What is written above the handle now (empty when nothing, or when the value is not shown).
  string shownValueText();

  // The track's top: h, doubled when the value is shown.
  int32_t trackTop(int32_t h) const { return showValue ? 2 * h : h; }
  bool isDragging() const { return dragging; }

protected:
  void onButtonDown(Point p) override;
  void onMove(Point p) override;
  void onButtonUp() override;
  void onWheel(int32_t delta) override;

private:
  void drawHandle(cairo_t* cr, int32_t X, int32_t T, int32_t b);
  bool showValue;
  bool dragging;
  string valueText;
};

// A TrackSelect of an integer: setValue takes a u32, getValue stores an int (the value
// truncated).
class IntTrackSelect : public TrackSelect {
public:
  IntTrackSelect(IBase* parent, Session* session, AxisLabelLayout* layout, bool showValue, double minimum,
                 double maximum, double step);
  void setValue(const void* value) override;
  void getValue(void* out) override;

private:
  double minimum, maximum, step;
};

class RangeSelect : public SliderBase {
public:
  RangeSelect(IBase* parent, AxisLabelLayout* layout, Session* session);
  // A vector<double> [minimum, maximum, low, high, step], as TrackSelect's.
  void setValue(const void* value) override;
  // Width max(offered, 20 h), height 5 h + h / 2.
  Size getPreferredSize(int32_t width, int32_t height) override;
  void draw(cairo_t* cr, const Size& size) override;
  // What is being dragged: 0 nothing, 1 low, 2 high, 3 the range.
  int32_t dragState() const { return draggingLow ? 1 : draggingHigh ? 2 : draggingRange ? 3 : 0; }

protected:
  void onButtonDown(Point p) override;
  void onMove(Point p) override;
  void onButtonUp() override;
  void onWheel(int32_t delta) override;

private:
  bool draggingLow, draggingHigh, draggingRange;
};

TrackSelect* newTrackSelect(IBase* parent, AxisLabelLayout* layout, Session* session, bool showValue);
RangeSelect* newRangeSelect(IBase* parent, AxisLabelLayout* layout, Session* session);
IntTrackSelect* newIntTrackSelect(IBase* parent, Session* session, AxisLabelLayout* layout, bool showValue,
                                  double minimum, double maximum, double step);
