// The arithmetic of the cairo sliders (client/widgets/slider.h), without any drawing: the value
// vectors and their normalisation, the page step, the mapping between values and pixels,
// what a button press at a point does, and the moves of a range by drag, page and wheel.
//
// A single slider's values are [minimum, maximum, value, step]; a range slider's
// [minimum, maximum, low, high, step]. h is the slider font's line height, start and scale
// the axis layout's first value and pixels per unit; the track begins h pixels from the
// left edge.
#pragma once
#include "base/vector.h"
#include <cstdint>

enum SliderIndex : uint32_t { SLIDER_MIN = 0, SLIDER_MAX = 1, SLIDER_VALUE = 2, SLIDER_STEP = 3 };
enum RangeIndex : uint32_t { RANGE_MIN = 0, RANGE_MAX = 1, RANGE_LOW = 2, RANGE_HIGH = 3, RANGE_STEP = 4 };

// Pads to 4 values with zeros; maximum = minimum when below it; the value into
// [minimum, maximum]; a step of 0 becomes 1. True when anything was padded or corrected.
bool normalizeTrackValues(vector<double>& values);
// Pads to 5 values; in this order: maximum = minimum when below it, low = minimum when
// below it, high = maximum when above it, high = low when below low, a step of 0 becomes 1.
bool normalizeRangeValues(vector<double>& values);

// step x (int)((maximum - minimum) / 5 / step + 0.5).
double sliderPageStep(double minimum, double maximum, double step);

// (int)((v - start) x scale), kept inside the 32-bit range.
int32_t sliderPixel(double v, double start, double scale);
// The value at pixel x snapped to the step: step x (int)(((x - h) / scale + start) / step + 0.5).
// An axis without scale (a single value) answers start.
double sliderSnap(int32_t x, int32_t h, double start, double scale, double step);

// What a button press of a single slider does.
enum TrackPress { TRACK_NONE = 0, TRACK_DRAG = 1, TRACK_PAGE_UP = 2, TRACK_PAGE_DOWN = 3 };
// e = sliderPixel(value); T = the track's top: the handle box {e, T - h, e + 2h, T + h/2},
// then right of the handle {h + e, T - h/2, open, T + h} pages up, left of it
// {0, T - h/2, h + e, T + h} pages down (left and top inclusive).
TrackPress trackPressAt(int32_t x, int32_t y, int32_t e, int32_t T, int32_t h);

// What a button press of a range slider does.
enum RangePress { RANGE_NONE = 0, RANGE_DRAG_LOW = 1, RANGE_DRAG_HIGH = 2, RANGE_DRAG_BAR = 3, RANGE_PAGE_UP = 4,
                  RANGE_PAGE_DOWN = 5 };
// l0, h0 = the pixels of low and high; the handle boxes span y from h to 2h + h/2 and x
// from l0 (h0) to l0 + 2h (h0 + 2h). On both handles, the low one is taken when low lies
// past the middle of the axis (axisFirst, axisLast), else the high one.
RangePress rangePressAt(int32_t x, int32_t y, int32_t l0, int32_t h0, int32_t h, double low, double axisFirst,
                        double axisLast);

// A page of a range: moves [low, high] by its width up (or down), pulled back so that high
// stays at most maximum (low at least minimum).
void rangePage(vector<double>& values, bool up);
// A drag of one end or of the whole range to the snapped value v (for the bar, v and the
// snapped value at the last point). True when a limit was applied.
bool rangeDragLow(vector<double>& values, double v);
bool rangeDragHigh(vector<double>& values, double v);
bool rangeDragBar(vector<double>& values, double v, double lastV);
// A drag of a single slider: value = v, limited to [minimum, maximum]; true when limited.
bool trackDrag(vector<double>& values, double v);
// The wheel: -(delta / 120) x step, in floating point, limited to the range (both ends of
// a range move by the same amount).
void trackWheel(vector<double>& values, int32_t delta);
void rangeWheel(vector<double>& values, int32_t delta);
