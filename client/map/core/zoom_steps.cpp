// The editor's zoom table and its steps (see zoom_steps.h).
#include "client/map/core/zoom_steps.h"

// The values must rise up to the last entry, because zoomTableIndex takes the first one that is
// large enough, and "Fit" must stay at MAP_ZOOM_FIT_INDEX.
const MapZoomChoice MAP_ZOOM_TABLE[MAP_ZOOM_CHOICES] = {
    {10, "10%"}, {25, "25%"}, {33, "33%"}, {50, "50%"}, {75, "75%"}, {100, "100%"}, {200, "200%"}, {400, "400%"}, {-1, "Fit"},
};

uint32_t zoomTableIndex(int32_t zoom) {
  for (uint32_t i = 0; i < MAP_ZOOM_FIT_INDEX; ++i)
    if (MAP_ZOOM_TABLE[i].value >= zoom) return i;
  return MAP_ZOOM_FIT_INDEX;
}

int32_t zoomStepTarget(int32_t zoom, int32_t notches) {
  if (notches == 0) return zoom;
  int32_t i = (int32_t)zoomTableIndex(zoom);
  int32_t target;
  if (notches > 0) {
    target = i + notches;
    // Between two entries, i is already the next larger one and uses up a notch: 60 gives i = 4,
    // and one notch up leads to 4, which is 75.
    if (i < (int32_t)MAP_ZOOM_FIT_INDEX && zoom < MAP_ZOOM_TABLE[i].value) --target;
    if (target > (int32_t)MAP_ZOOM_FIT_INDEX - 1) target = (int32_t)MAP_ZOOM_FIT_INDEX - 1;
  } else {
    // One notch down from 60 gives 4 - 1 = 3, which is 50; above 400 i is 8, so one notch leads to
    // 400.
    target = i + notches;
    if (target < 0) target = 0;
  }
  return MAP_ZOOM_TABLE[target].value;
}

int32_t wheelNotches(int32_t delta) { return delta / 120; }
