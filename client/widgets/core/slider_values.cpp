// Slider arithmetic: normalisation, pixels, presses and moves.
#include "client/widgets/core/slider_values.h"
#include <cmath>

namespace {
bool pad(vector<double>& values, uint32_t n) {
  bool changed = values.size() != n;
  if (changed) values.resize(n);
  return changed;
}

// (int) of a double without undefined behaviour: NaN gives 0, the rest is kept inside the
// 32-bit range before the cast.
int32_t toInt(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return 2147483647;
  if (d <= -2147483648.0) return (-2147483647 - 1);
  return (int32_t)d;
}
}  // namespace

bool normalizeTrackValues(vector<double>& v) {
  bool changed = pad(v, 4);
  if (v[SLIDER_MIN] > v[SLIDER_MAX]) v[SLIDER_MAX] = v[SLIDER_MIN], changed = true;
  if (v[SLIDER_MIN] > v[SLIDER_VALUE]) v[SLIDER_VALUE] = v[SLIDER_MIN], changed = true;
  if (v[SLIDER_MAX] < v[SLIDER_VALUE]) v[SLIDER_VALUE] = v[SLIDER_MAX], changed = true;
  if (v[SLIDER_STEP] == 0) v[SLIDER_STEP] = 1, changed = true;
  return changed;
}

bool normalizeRangeValues(vector<double>& v) {
  bool changed = pad(v, 5);
  if (v[RANGE_MIN] > v[RANGE_MAX]) v[RANGE_MAX] = v[RANGE_MIN], changed = true;
  if (v[RANGE_MIN] > v[RANGE_LOW]) v[RANGE_LOW] = v[RANGE_MIN], changed = true;
  if (v[RANGE_HIGH] > v[RANGE_MAX]) v[RANGE_HIGH] = v[RANGE_MAX], changed = true;
  if (v[RANGE_LOW] > v[RANGE_HIGH]) v[RANGE_HIGH] = v[RANGE_LOW], changed = true;
  if (v[RANGE_STEP] == 0) v[RANGE_STEP] = 1, changed = true;
  return changed;
}

double sliderPageStep(double minimum, double maximum, double step) {
  if (step == 0) return 0;
  return step * toInt((maximum - minimum) / 5 / step + 0.5);
}

int32_t sliderPixel(double v, double start, double scale) { return toInt((v - start) * scale); }

double sliderSnap(int32_t x, int32_t h, double start, double scale, double step) {
  // A layout of a single value has no scale: every pixel stands for that value.
  if (!(scale > 0) || !std::isfinite(scale) || step == 0) return start;
  return step * toInt(((x - h) / scale + start) / step + 0.5);
}

namespace {
bool inside(int32_t x, int32_t y, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  return x >= left && y >= top && x < right && y < bottom;
}
}  // namespace

TrackPress trackPressAt(int32_t x, int32_t y, int32_t e, int32_t T, int32_t h) {
  if (inside(x, y, e, (int64_t)T - h, (int64_t)e + 2 * h, (int64_t)T + h / 2)) return TRACK_DRAG;
  if (inside(x, y, (int64_t)h + e, (int64_t)T - h / 2, 0x7FFFFFFF, (int64_t)T + h)) return TRACK_PAGE_UP;
  if (inside(x, y, 0, (int64_t)T - h / 2, (int64_t)h + e, (int64_t)T + h)) return TRACK_PAGE_DOWN;
  return TRACK_NONE;
}

RangePress rangePressAt(int32_t x, int32_t y, int32_t l0, int32_t h0, int32_t h, double low, double axisFirst,
                        double axisLast) {
  const int64_t top = h, bottom = 2 * (int64_t)h + h / 2;
  bool onHigh = inside(x, y, h0, top, (int64_t)h0 + 2 * h, bottom);
  bool onLow = inside(x, y, l0, top, (int64_t)l0 + 2 * h, bottom);
  if (onHigh) {
    if (onLow && low > (axisFirst + axisLast) / 2) return RANGE_DRAG_LOW;
    return RANGE_DRAG_HIGH;
  }
  if (onLow) return RANGE_DRAG_LOW;
  const int64_t barTop = 2 * (int64_t)h + h / 2, barBottom = 3 * (int64_t)h + h / 2;
  if (inside(x, y, (int64_t)h + l0 - 5, barTop, (int64_t)h + h0 + 5, barBottom)) return RANGE_DRAG_BAR;
  if (inside(x, y, (int64_t)h + h0, barTop, 0x7FFFFFFF, barBottom)) return RANGE_PAGE_UP;
  if (inside(x, y, 0, barTop, (int64_t)h + l0, barBottom)) return RANGE_PAGE_DOWN;
  return RANGE_NONE;
}

void rangePage(vector<double>& v, bool up) {
  double width = v[RANGE_HIGH] - v[RANGE_LOW];
  if (up) {
    v[RANGE_LOW] += width;
    v[RANGE_HIGH] += width;
    if (v[RANGE_HIGH] > v[RANGE_MAX]) {
      double back = v[RANGE_HIGH] - v[RANGE_MAX];
      v[RANGE_LOW] -= back;
      v[RANGE_HIGH] = v[RANGE_MAX];
    }
  } else {
    v[RANGE_LOW] -= width;
    v[RANGE_HIGH] -= width;
    if (v[RANGE_LOW] < v[RANGE_MIN]) {
      double back = v[RANGE_MIN] - v[RANGE_LOW];
      v[RANGE_HIGH] += back;
      v[RANGE_LOW] = v[RANGE_MIN];
    }
  }
}

bool rangeDragLow(vector<double>& v, double x) {
  bool limited = false;
  v[RANGE_LOW] = x;
  if (v[RANGE_LOW] > v[RANGE_MAX]) v[RANGE_LOW] = v[RANGE_MAX], limited = true;
  if (v[RANGE_LOW] > v[RANGE_HIGH]) v[RANGE_HIGH] = v[RANGE_LOW];
  if (v[RANGE_LOW] < v[RANGE_MIN]) v[RANGE_LOW] = v[RANGE_MIN], limited = true;
  return limited;
}

bool rangeDragHigh(vector<double>& v, double x) {
  bool limited = false;
  v[RANGE_HIGH] = x;
  if (v[RANGE_HIGH] < v[RANGE_MIN]) v[RANGE_HIGH] = v[RANGE_MIN], limited = true;
  if (v[RANGE_HIGH] < v[RANGE_LOW]) v[RANGE_LOW] = v[RANGE_HIGH];
  if (v[RANGE_HIGH] > v[RANGE_MAX]) v[RANGE_HIGH] = v[RANGE_MAX], limited = true;
  return limited;
}

bool rangeDragBar(vector<double>& v, double x, double lastX) {
  bool limited = false;
  double d = x - lastX;
  v[RANGE_LOW] += d;
  v[RANGE_HIGH] += d;
  if (v[RANGE_LOW] < v[RANGE_MIN]) {
    v[RANGE_HIGH] += v[RANGE_MIN] - v[RANGE_LOW];
    v[RANGE_LOW] = v[RANGE_MIN];
    limited = true;
  }
  if (v[RANGE_HIGH] > v[RANGE_MAX]) {
    v[RANGE_LOW] -= v[RANGE_HIGH] - v[RANGE_MAX];
    v[RANGE_HIGH] = v[RANGE_MAX];
    limited = true;
  }
  return limited;
}

bool trackDrag(vector<double>& v, double x) {
  v[SLIDER_VALUE] = x;
  if (x > v[SLIDER_MAX]) {
    v[SLIDER_VALUE] = v[SLIDER_MAX];
    return true;
  }
  if (x < v[SLIDER_MIN]) {
    v[SLIDER_VALUE] = v[SLIDER_MIN];
    return true;
  }
  return false;
}

void trackWheel(vector<double>& v, int32_t delta) {
  double x = v[SLIDER_VALUE] - (delta / 120.0) * v[SLIDER_STEP];
  if (x > v[SLIDER_MAX]) x = v[SLIDER_MAX];
  if (x < v[SLIDER_MIN]) x = v[SLIDER_MIN];
  v[SLIDER_VALUE] = x;
}

void rangeWheel(vector<double>& v, int32_t delta) {
  double d = -(delta / 120.0) * v[RANGE_STEP];
  if (v[RANGE_LOW] + d < v[RANGE_MIN]) d = v[RANGE_MIN] - v[RANGE_LOW];
  if (v[RANGE_HIGH] + d > v[RANGE_MAX]) d = v[RANGE_MAX] - v[RANGE_HIGH];
  v[RANGE_LOW] += d;
  v[RANGE_HIGH] += d;
}
