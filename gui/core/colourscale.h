// A colour scale: a measured value becomes a colour by linear interpolation between colour
// stops. The spectral views and the waterfall drawer colour signal levels and densities
// with it and draw their colour legends from it.
//
//   ColourScale s;
//   s.addStop(-100, 0xFF0000FF);          // ARGB: opaque blue
//   s.addStop(-20, 0xFFFF0000);           // opaque red
//   uint32_t c = s.colourAt(-60);         // half way, channel by channel
//   uint32_t fast = s.lookup(-60);        // the same through the 256-entry table
#pragma once
#include "base/vector.h"
#include <cstdint>

struct ColourStop {
  double position;
  uint32_t colour;  // ARGB: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7
};

class ColourScale {
public:
  ColourScale();
  // Appends a stop (callers add them with rising positions) and rebuilds the table;
  // answers the new scale (table entries per unit of position).
  double addStop(double position, uint32_t colour);
  // The interpolated colour: the first stop's colour up to its position, the last stop's
  // beyond the last position; 0 without stops.
  uint32_t colourAt(double value) const;
  // The first and the last stop's positions; (0, 0) without stops.
  void range(double* first, double* last) const;

  // The fast look-up: entry (value - first position) * scale of the table, the index kept
  // within the table. Meaningful with at least two stops at different positions.
  uint32_t lookup(double value) const;
  const uint32_t* getTable() const { return table; }
  double getScale() const { return scale; }
  const vector<ColourStop>& getStops() const { return stops; }

private:
  vector<ColourStop> stops;
  double scale;
  uint32_t table[256];
};
