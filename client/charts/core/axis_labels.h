// Axis label layouts: for one axis of a drawing, which values get a tick, the text of each
// tick and how many pixels one unit takes. Decimal steps for values, calendar steps for
// times of the server's day, interval steps for times relative to an origin, and a list of
// named values; the bar chart's value axis is a small class of its own.
//
//   Ptr<ValueAxisLabelLayout> y = new ValueAxisLabelLayout("bps", true, false, false);
//   if (y->layout(ChartPair(0, 97), 12, 200, 12, font, false))   // 0 .. 100 by 20
//     for (uint32_t i = 0; i < y->tickCount(); ++i) draw(y->tick(i));
//
// The length is the pixels the axis covers from min to max; the margins are the pixels
// beyond its two ends that half a label may use. horizontal: tick texts stand side by side
// (their width counts), else one above the other (the line height counts).
#pragma once
#include "base/displaytext.h"
#include "base/ibase.h"
#include "base/map.h"
#include "base/string.h"
#include "base/vector.h"
#include "client/charts/core/chart_data.h"
#include <cstdint>

// What a layout asks of the label font.
class AxisFont {
public:
  virtual ~AxisFont() {}
  virtual int32_t textWidth(const string& text) = 0;
  virtual int32_t lineHeight() = 0;
};

struct AxisTick {
  double value;
  string text;
  AxisTick() : value(0) {}
  AxisTick(double v, const string& t) : value(v), text(t) {}
};

// The steps in seconds a time axis may use, finest first (a month is 28 days, a year 12
// such months).
extern const uint32_t TIME_AXIS_STEPS[29];

class AxisLabelLayout : public IBase {
public:
  AxisLabelLayout() : min(0), max(0), scale(0) {}
  virtual string format(double value) = 0;
  virtual bool layout(ChartPair range, int32_t marginBefore, int32_t length, int32_t marginAfter, AxisFont* font,
                      bool horizontal) = 0;
  virtual uint32_t tickCount() = 0;
  // (0, "") past the end.
  virtual AxisTick tick(uint32_t i) = 0;
  // The width of the widest tick text in the font (0 without ticks).
  int32_t widestTick(AxisFont* font);

  // The range finally used and the pixels per unit (0 when max equals min), valid after a
  // successful layout.
  double min;
  double max;
  double scale;

protected:
  void setRange(double lo, double hi, int32_t length);
};

class ValueAxisLabelLayout : public AxisLabelLayout {
public:
  // snapToTicks: the axis ends on ticks. stickyRange: the range never shrinks.
  // stickyNearZero: the end nearer to zero never moves inwards.
  ValueAxisLabelLayout(const string& unit, bool snapToTicks, bool stickyRange, bool stickyNearZero);
  string format(double value) override;
  bool layout(ChartPair range, int32_t marginBefore, int32_t length, int32_t marginAfter, AxisFont* font,
              bool horizontal) override;
  uint32_t tickCount() override { return count; }
  AxisTick tick(uint32_t i) override;
  double getStep() const { return step; }

private:
  string unit;
  bool snapToTicks;
  bool stickyRange;
  bool stickyNearZero;
  double keptMin;
  double keptMax;
  double first;
  double step;
  uint32_t count;
};

// Ticks at caller-given values with their own texts; labels that would overlap the one
// before them are left out.
class NamedAxisLabelLayout : public AxisLabelLayout {
public:
  void addLabel(double value, const string& text);
  string format(double value) override;
  bool layout(ChartPair range, int32_t marginBefore, int32_t length, int32_t marginAfter, AxisFont* font,
              bool horizontal) override;
  uint32_t tickCount() override { return ticks.size(); }
  AxisTick tick(uint32_t i) override;

private:
  map<double, string> labels;
  vector<AxisTick> ticks;
};

class TimeAxisLabelLayout : public AxisLabelLayout {
public:
  uint32_t tickCount() override { return ticks.size(); }
  AxisTick tick(uint32_t i) override;

protected:
  vector<AxisTick> ticks;
};

// Times of day on the server's clock, ticks on calendar-aligned local times from the right
// end leftwards.
class AbsoluteTimeAxisLabelLayout : public TimeAxisLabelLayout {
public:
  // The clock must outlive the layout (the session's).
  explicit AbsoluteTimeAxisLabelLayout(const ServerClock* clock);
  string format(double value) override;
  bool layout(ChartPair range, int32_t marginBefore, int32_t length, int32_t marginAfter, AxisFont* font,
              bool horizontal) override;
  uint32_t getStep() const { return step; }

private:
  const ServerClock* clock;
  uint32_t step;
};

// Times relative to an origin as signed intervals ("-00:01:00").
class RelativeTimeAxisLabelLayout : public TimeAxisLabelLayout {
public:
  explicit RelativeTimeAxisLabelLayout(double origin);
  string format(double value) override;
  bool layout(ChartPair range, int32_t marginBefore, int32_t length, int32_t marginAfter, AxisFont* font,
              bool horizontal) override;
  void setOrigin(double o) { origin = o; }

private:
  double origin;
};

// Forwards to a replaceable inner layout (none: no ticks and a failing layout).
class SwitchableAxisLabelLayout : public AxisLabelLayout {
public:
  void setInner(AxisLabelLayout* layout) { inner = layout; }
  AxisLabelLayout* getInner() const { return inner; }
  string format(double value) override;
  bool layout(ChartPair range, int32_t marginBefore, int32_t length, int32_t marginAfter, AxisFont* font,
              bool horizontal) override;
  uint32_t tickCount() override;
  AxisTick tick(uint32_t i) override;

private:
  Ptr<AxisLabelLayout> inner;
};

// t rounded down to the step's calendar boundary (the boundary before t when t is on one),
// in UTC; 0xFFFFFFFF when t cannot be broken down.
uint32_t roundTimeToStep(uint32_t step, uint32_t t);

// "0", "4.2 m", "12", "1.5 K", "3 M", "2 G", "1 T" (three significant digits); negative
// values with "-" in front.
string formatSiValue(double x);

// The vertical value axis of bar charts: a label column at the left of the axis rectangle
// and steps of 1, 1.5, 2, 2.5, 4, 5 or 7.5 times a power of ten.
class BarValueAxis {
public:
  explicit BarValueAxis(uint32_t minimumLabelWidth = 0);
  // lo <= 0 <= hi. Keeps the axis rectangle; on success the bars' area starts at
  // plotLeft(), right of the label column.
  bool layout(AxisFont* font, int32_t x, int32_t y, int32_t w, int32_t h, double hi, double lo);
  uint32_t labelCount() const;
  // The value and text of label i (from the lowest up), its baseline and the y of its grid line.
  double labelValue(uint32_t i) const { return lowest + i * step; }
  string labelText(uint32_t i) const { return formatSiValue(labelValue(i)); }
  double labelBaseline(uint32_t i) const;
  double gridY(uint32_t i) const;
  // Labels end here (right-aligned), a line height before the bars' area.
  int32_t labelRight() const { return x + labelWidth - lineHeight; }
  int32_t plotLeft() const { return x + labelWidth; }

  uint32_t minimumLabelWidth;
  int32_t lineHeight;
  double span;
  double lowest;
  double step;
  int32_t labelWidth;
  int32_t x, y, w, h;
};
