/*
 * Chooses where the ticks of a chart axis stand and what their texts say, for plain and named
 * values, for times and for the value column of a bar chart. A layout takes the data's range, the
 * axis's length in pixels and a font to measure with; where it picks a step, it takes the first in
 * a rising series whose labels have room. It leaves its ticks, the range and the pixels per unit
 * behind for the painting, so layout has to run before ticks are read, and again after the range,
 * size or font changes.
 */
#include "client/charts/core/axis_labels.h"
#include "base/format.h"
#include "base/sizetext.h"
#include "base/timeutil.h"
#include <cmath>

// The searches take the first entry that is large enough, so the order must stay ascending. From
// 2419200 on, roundTimeToStep reads an entry as calendar months or years, not as that many
// seconds.
const uint32_t TIME_AXIS_STEPS[29] = {1,       2,       5,       10,      15,       30,       60,       120,
                                      300,     600,     900,     1800,    3600,     7200,     10800,    21600,
                                      43200,   86400,   172800,  345600,  604800,   2419200,  4838400,  7257600,
                                      9676800, 14515200, 29030400, 58060800, 145152000};

namespace {

// 28 days, and twelve times that: units for dividing steps, not real lengths. 7257600 / MONTH
// gives 3 months and 145152000 / YEAR gives 5 years.
const uint32_t MONTH = 2419200;
const uint32_t YEAR = 29030400;

// The larger width of two texts side by side, or the line height when they are stacked.
int32_t labelSize(AxisFont* font, bool horizontal, const string& a, const string& b) {
  if (!horizontal) return font->lineHeight();
  int32_t wa = font->textWidth(a), wb = font->textWidth(b);
  return wa > wb ? wa : wb;
}

bool finite(double lo, double hi) { return std::isfinite(lo) && std::isfinite(hi); }

// Times an absolute axis can name: within some 30,000 years of 1970 (a breakdown of the
// time and its conversions to integers stay defined).
const double TIME_LIMIT = 1e12;

// Seconds as the 32-bit number the interval texts take, clamped to its range.
int32_t clampedSeconds(double v) {
  // Written as a negation so that NaN ends here too instead of reaching the cast.
  if (!(v > -2147483647.0)) return -2147483647;
  if (v > 2147483647.0) return 2147483647;
  return (int32_t)v;
}

}  // namespace

void AxisLabelLayout::setRange(double lo, double hi, int32_t length) {
  min = lo;
  max = hi;
  // Pixels per unit. A range of one value gets 0, which puts it at the axis's start instead of
  // dividing by zero.
  scale = hi != lo ? length / (hi - lo) : 0;
}

int32_t AxisLabelLayout::widestTick(AxisFont* font) {
  int32_t widest = 0;
  for (uint32_t i = 0; i < tickCount(); ++i) {
    int32_t w = font->textWidth(tick(i).text);
    if (w > widest) widest = w;
  }
  return widest;
}

// ---- values --------------------------------------------------------------------------------

ValueAxisLabelLayout::ValueAxisLabelLayout(const string& u, bool snap, bool sticky, bool nearZero)
    : unit(u), snapToTicks(snap), stickyRange(sticky), stickyNearZero(nearZero), keptMin(CHART_MAX),
      keptMax(-CHART_MAX), first(0), step(0), count(0) {}

string ValueAxisLabelLayout::format(double value) { return formatScaled(value, 6) + unit; }

AxisTick ValueAxisLabelLayout::tick(uint32_t i) {
  if (i >= count) return AxisTick();
  double v = first + i * step;
  return AxisTick(v, format(v));
}

bool ValueAxisLabelLayout::layout(ChartPair range, int32_t a, int32_t b, int32_t c, AxisFont* font, bool horizontal) {
  count = 0;
  double lo = range.first, hi = range.second;
  if (!finite(lo, hi) || !font) return false;
  if (stickyRange) {
    // The kept ends start out inverted, so the first range replaces them; after that the range
    // only widens.
    if (keptMin < lo) lo = keptMin;
    if (keptMax > hi) hi = keptMax;
    keptMin = lo;
    keptMax = hi;
  }
  if (stickyNearZero) {
    // Keeps only the end nearer zero: the lower one of a range at or above zero, the upper one of
    // a range at or below it. A range that spans zero is left as it is.
    if (lo >= 0) {
      if (keptMin < lo) lo = keptMin;
      keptMin = lo;
      if (hi <= 0) {
        if (keptMax > hi) hi = keptMax;
        keptMax = hi;
      }
    } else if (hi <= 0) {
      if (keptMax > hi) hi = keptMax;
      keptMax = hi;
    }
  }
  // Tested after the kept ends are merged in: an inverted range can still be drawn over the range
  // kept from earlier data.
  if (hi < lo) return false;
  int32_t g = labelSize(font, horizontal, format(hi), format(lo));
  int32_t h = (g + 1) / 2;
  // Space beside the axis counts only up to half a label, as an end label reaches no further out.
  int32_t a2 = a < h ? a : h, c2 = c < h ? c : h;
  double l = (double)a2 + c2 + b;
  if (l / 10 < 2) return false;
  // The limit on intervals grows with the root of the length: 200 pixels give sqrt(18) + 2, about
  // 6.2. Labels too wide for that many lower it further.
  double m = std::sqrt(l / 10 - 2) + 2;
  if (g > 0 && l / g < m) m = l / g;
  if (m > 15) m = 15;
  if (m < 3) return false;
  // The step: 1, 2, 2.5 or 5 times a power of ten from 0.001 up, the first that needs fewer
  // than m intervals.
  double r = 0, t = 0;
  bool found = false;
  for (double o = 0.001; !found && o < CHART_MAX / 10; o *= 10) {
    for (double factor : {1.0, 2.0, 2.5, 5.0}) {
      r = factor * o;
      t = std::ceil(hi / r) - std::floor(lo / r);
      if (t < m) {
        found = true;
        break;
      }
    }
  }
  if (!found) return false;
  // With m = 6.2, a range of 3 to 87 needs 9 intervals of 10 but 5 of 20, so the step is 20 and
  // first is 0; snapping would widen the range to 0 to 100.
  step = r;
  first = std::floor(lo / r) * r;
  if (snapToTicks) {
    lo = first;
    hi = first + t * r;
  }
  setRange(lo, hi, b);
  // A first tick whose half label does not fit before the axis is left out; a tick after
  // the last one is added when its half label fits after it.
  double n;
  if (a2 < g / 2 - (first - lo) * scale) {
    first += r;
    n = t - 1;
  } else {
    n = t;
  }
  // Up to here n leaves out the tick at the far end. For 3 to 87 unsnapped on 188 pixels with
  // labels 12 high, 0 was dropped and 100 lies too far out, which leaves 20, 40, 60 and 80.
  if (c2 >= g / 2 - (hi - (first + n * r)) * scale) n += 1;
  count = n < 0 ? 0 : (uint32_t)n;
  return true;
}

// ---- named values --------------------------------------------------------------------------

void NamedAxisLabelLayout::addLabel(double value, const string& text) { labels[value] = text; }

string NamedAxisLabelLayout::format(double value) {
  const string* text = labels.get(value);
  return text ? *text : formatScaled(value, 6);
}

AxisTick NamedAxisLabelLayout::tick(uint32_t i) { return i < ticks.size() ? ticks[i] : AxisTick(); }

bool NamedAxisLabelLayout::layout(ChartPair range, int32_t, int32_t b, int32_t, AxisFont* font, bool horizontal) {
  ticks.clear();
  double lo = range.first, hi = range.second;
  if (lo > hi || !finite(lo, hi) || !font) return false;
  setRange(lo, hi, b);
  double end = -CHART_MAX;
  for (auto it = labels.lowerBound(lo); it != labels.end() && it->key <= hi; ++it) {
    double p = (it->key - lo) * scale;
    // The room a label claims on each side of its tick. Going up through the values, a label that
    // would touch the last accepted one is skipped, so the lower value wins.
    double s = horizontal ? (font->textWidth(it->value) + font->lineHeight()) / 2 : font->lineHeight();
    if (p - s > end) {
      ticks.push_back(AxisTick(it->key, it->value));
      end = p + s;
    }
  }
  return true;
}

// ---- times ---------------------------------------------------------------------------------

AxisTick TimeAxisLabelLayout::tick(uint32_t i) { return i < ticks.size() ? ticks[i] : AxisTick(); }

uint32_t roundTimeToStep(uint32_t step, uint32_t t) {
  struct tm b;
  // Starting from the second before t makes a t on a boundary give the boundary before it: with
  // step 900, 10:00:00 becomes 09:59:59 and then 09:45:00. Passing each result back in walks down
  // the ticks.
  if (!utcBreakdown((int64_t)t - 1, b)) return 0xFFFFFFFFu;
  if (step == 0) return (uint32_t)makeUtcTime(b);
  uint32_t s = step % 60;
  b.tm_sec = s ? b.tm_sec - b.tm_sec % (int)s : 0;
  if (step >= 60) {
    uint32_t m = (step / 60) % 60;
    b.tm_min = m ? b.tm_min - b.tm_min % (int)m : 0;
  }
  if (step >= 3600) {
    uint32_t h = (step / 3600) % 24;
    b.tm_hour = h ? b.tm_hour - b.tm_hour % (int)h : 0;
  }
  if (step >= 86400) {
    // Steps of several days count back from t, not from a fixed calendar day: seven days from
    // midnight on the 20th give the 13th.
    if (step < MONTH) return (uint32_t)(makeUtcTime(b) - (int64_t)(step / 86400) * 86400 + 86400);
    b.tm_mday = 1;
    uint32_t months = (step / MONTH) % 12;
    b.tm_mon = months ? b.tm_mon - b.tm_mon % (int)months : 0;
    if (step >= YEAR) {
      b.tm_mon = 0;
      // One year less than the step, because going to January of the year before t is already part
      // of the way: five years from 1 January 2020 start in 2019 and end in 2015.
      b.tm_year -= (int)(step / YEAR) - 1;
    }
    dayOfYear(b);
  }
  return (uint32_t)makeUtcTime(b);
}

AbsoluteTimeAxisLabelLayout::AbsoluteTimeAxisLabelLayout(const ServerClock* c) : clock(c), step(0) {}

string AbsoluteTimeAxisLabelLayout::format(double value) {
  if (!(value >= -TIME_LIMIT && value <= TIME_LIMIT)) return string();
  return formatTime((int64_t)value, 0, *clock);
}

bool AbsoluteTimeAxisLabelLayout::layout(ChartPair range, int32_t a, int32_t b, int32_t c, AxisFont* font,
                                         bool horizontal) {
  ticks.clear();
  double lo = range.first, hi = range.second;
  if (lo > hi || !finite(lo, hi) || !font || !clock) return false;
  // No calendar reaches there.
  if (lo < -TIME_LIMIT || hi > TIME_LIMIT) return false;
  setRange(lo, hi, b);
  int32_t m = 0;
  step = 0;
  for (uint32_t l : TIME_AXIS_STEPS) {
    // Measured anew for each step, since the step also decides how the time is written.
    m = labelSize(font, horizontal, formatTime((int64_t)hi, l, *clock), formatTime((int64_t)lo, l, *clock));
    if (m <= 0) continue;
    double o = std::pow((double)b / m - 2, 0.7);
    // On 600 pixels showing an hour, labels 60 wide give o = 4.3, so ticks need 95 pixels or 572
    // seconds between them and the step is 600. With room for fewer than two labels o is NaN, the
    // comparison fails and the step is passed over.
    if (l >= b / (o + 2) / scale) {
      step = l;
      break;
    }
  }
  if (!step) return false;
  // Rounding is done in the server's local time and then undone, so ticks fall on its round hours
  // and midnights. One offset, taken at hi, serves the whole axis.
  int64_t d = clock->toServerLocal((int64_t)hi) - (int64_t)hi;
  // Ticks are 32-bit times: the axis's end beyond them starts at the last one.
  if (hi + 1 < 0) return true;
  // One second past the end, because rounding goes strictly below its argument: a boundary at hi
  // itself still gets its tick.
  uint32_t v = hi + 1 >= 4294967295.0 ? 0xFFFFFFFFu : (uint32_t)(hi + 1);
  for (;;) {
    uint32_t rounded = roundTimeToStep(step, (uint32_t)(v + d));
    if (rounded == 0xFFFFFFFFu) break;
    int64_t next = (int64_t)rounded - d;
    // Never loops: each tick lies before the last, and none before 1970 (ticks are 32-bit
    // times: an axis that reaches back past 0 ends its ticks there).
    if (next >= (int64_t)v || next < lo || next < 0) break;
    v = (uint32_t)next;
    double p = (hi - v) * scale;
    if (p > b) break;
    string text = formatTime(v, step, *clock);
    // p runs back from hi. A label whose half would stick out past the space c after the axis or a
    // before it loses its text, but its tick stays.
    if (p < m / 2 - c || p > a + b - m / 2) text = string();
    ticks.push_back(AxisTick(v, text));
  }
  return true;
}

RelativeTimeAxisLabelLayout::RelativeTimeAxisLabelLayout(double o) : origin(o) {}

string RelativeTimeAxisLabelLayout::format(double value) { return formatSignedInterval(clampedSeconds(value - origin), 1); }

bool RelativeTimeAxisLabelLayout::layout(ChartPair range, int32_t a, int32_t b, int32_t c, AxisFont* font,
                                         bool horizontal) {
  ticks.clear();
  double lo = range.first, hi = range.second;
  if (lo > hi || !finite(lo, hi) || !font) return false;
  double e = hi - origin;
  int32_t h = labelSize(font, horizontal, formatSignedInterval(clampedSeconds(e), 1),
                        formatSignedInterval(clampedSeconds(lo - origin), 1));
  setRange(lo, hi, b);
  if (h <= 0 || scale == 0) return true;
  double o = std::sqrt((double)b / h - 2);
  uint32_t t = 0;
  for (uint32_t l : TIME_AXIS_STEPS)
    if (l >= b / (o + 2) / scale) {
      t = l;
      break;
    }
  // Too little room for labels is no failure here: the range is set and the axis simply has no
  // ticks.
  if (!t) return true;
  // Ticks are multiples of the step counted from origin, not from the range's ends: an end 100
  // seconds after origin with step 30 gives 90, 60, 30, 0 and on below zero.
  for (double w = std::floor(std::floor(e) / t) * t;; w -= t) {
    double p = (e - w) * scale;
    if (p > b) break;
    string text = formatSignedInterval(clampedSeconds(w), 1);
    if (p < h / 2 - c || p > a + b - h / 2) text = string();
    ticks.push_back(AxisTick(w + origin, text));
  }
  return true;
}

// ---- switchable ----------------------------------------------------------------------------

string SwitchableAxisLabelLayout::format(double value) { return inner ? inner->format(value) : string(); }

bool SwitchableAxisLabelLayout::layout(ChartPair range, int32_t a, int32_t b, int32_t c, AxisFont* font,
                                       bool horizontal) {
  if (!inner) return false;
  bool ok = inner->layout(range, a, b, c, font, horizontal);
  // Copied even when the inner layout fails, so this object's range and scale agree with the ticks
  // it passes on.
  min = inner->min;
  max = inner->max;
  scale = inner->scale;
  return ok;
}

uint32_t SwitchableAxisLabelLayout::tickCount() { return inner ? inner->tickCount() : 0; }

AxisTick SwitchableAxisLabelLayout::tick(uint32_t i) { return inner ? inner->tick(i) : AxisTick(); }

// ---- SI values and the bar chart's axis ----------------------------------------------------

string formatSiValue(double x) {
  if (x == 0) return "0";
  if (x < 0) return "-" + formatSiValue(-x);
  // Thousandths are the smallest unit, so 0.0005 becomes "0.5 m".
  if (x < 1) return formatString("%.3G m", x * 1000);
  if (x < 1000) return formatString("%.3G", x);
  if (x < 1e6) return formatString("%.3G K", x / 1000);
  if (x < 1e9) return formatString("%.3G M", x / 1e6);
  if (x < 1e12) return formatString("%.3G G", x / 1e9);
  return formatString("%.3G T", x / 1e12);
}

BarValueAxis::BarValueAxis(uint32_t minimum)
    : minimumLabelWidth(minimum), lineHeight(0), span(0), lowest(0), step(1), labelWidth(0), x(0), y(0), w(0), h(0) {}

bool BarValueAxis::layout(AxisFont* font, int32_t rx, int32_t ry, int32_t rw, int32_t rh, double hi, double lo) {
  x = rx;
  y = ry;
  w = rw;
  h = rh;
  if (!font || !finite(lo, hi)) return false;
  int32_t F = font->lineHeight();
  lineHeight = F;
  if (F <= 0 || h - F / 2 <= 0) return false;
  // Half a line at the top stays free for the highest label. With h = 150 and F = 12 this gives n
  // = 5, so at most 4 intervals.
  double n = std::trunc(std::sqrt((double)(h - F / 2 + F) / F - 2) + 2);
  if (!(n >= 2) || n <= 1) return false;
  double most = n < 11 ? n : 11;
  bool found = false;
  double up = 0, down = 0;
  for (double o = 1; !found && o < CHART_MAX / 10; o *= 10) {
    for (double factor : {1.0, 1.5, 2.0, 2.5, 4.0, 5.0, 7.5}) {
      step = factor * o;
      // Both sides are counted from zero, which keeps zero on the grid. With n = 5, 0 to 87 takes
      // step 25 up to 100; -10 to 87 needs 40, from -40 to 120.
      up = std::ceil(hi / step);
      down = std::ceil(-lo / step);
      if (up + down < most) {
        found = true;
        break;
      }
    }
  }
  if (!found) return false;
  span = (up + down) * step;
  lowest = -down * step;
  // Every label counts for the column's width, the negative ones below zero included.
  int32_t widest = 0;
  // labelCount works from span and step, so both have to be set before this loop.
  for (uint32_t i = 0; i < labelCount(); ++i) {
    int32_t tw = font->textWidth(labelText(i));
    if (tw > widest) widest = tw;
  }
  labelWidth = F + widest;
  if (labelWidth > w) return false;
  if (labelWidth < (int32_t)minimumLabelWidth) labelWidth = (int32_t)minimumLabelWidth;
  return true;
}

uint32_t BarValueAxis::labelCount() const { return step > 0 ? (uint32_t)(span / step) + 1 : 0; }

double BarValueAxis::labelBaseline(uint32_t i) const {
  double intervals = span / step;
  double per = intervals > 0 ? (h - lineHeight / 2) / intervals : 0;
  return y + h - lineHeight + lineHeight / 2 - i * per;
}

// Index 0 is the bottom edge and the last line lies half a line below the top. Rounded to whole
// pixels, unlike the label positions.
double BarValueAxis::gridY(uint32_t i) const {
  double intervals = span / step;
  double per = intervals > 0 ? (h - lineHeight / 2) / intervals : 0;
  return std::round(y + h - i * per);
}
