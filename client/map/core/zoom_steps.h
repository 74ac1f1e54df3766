// The zoom choices of the map editor and the steps between them (the mouse wheel, the
// keypad's + and -). The table runs 10 % to 400 % and ends with "Fit" (-1), which fits the
// whole map into the view.
//
//   int32_t next = zoomStepTarget(current, notches);   // == current: nothing to do
//
// Pure: builds natively and under winelib.
#pragma once
#include <cstdint>

struct MapZoomChoice {
  int32_t value;  // percent; -1 "Fit"
  const char* caption;
};

const uint32_t MAP_ZOOM_CHOICES = 9;
const uint32_t MAP_ZOOM_FIT_INDEX = 8;
const int32_t MAP_ZOOM_FIT = -1;
extern const MapZoomChoice MAP_ZOOM_TABLE[MAP_ZOOM_CHOICES];

// The index of the first table value at least the zoom; the "Fit" index when none is.
uint32_t zoomTableIndex(int32_t zoom);
// The table value n notches away from the zoom (n > 0 larger, n < 0 smaller), never "Fit":
// a zoom between two entries steps to the next entry in that direction. A step of 0 (a
// wheel delta below one notch) gives the zoom itself: nothing changes.
int32_t zoomStepTarget(int32_t zoom, int32_t notches);
// The number of notches of a wheel message's signed delta (120 a notch, toward zero).
int32_t wheelNotches(int32_t delta);
