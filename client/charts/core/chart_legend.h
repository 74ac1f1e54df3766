// The legend of pie and bar charts: (text, colour) entries placed at one side of a
// rectangle, each a rounded swatch two lines wide followed by its text, wrapped to the
// legend's column. Built anew for each drawing.
//
//   ChartLegend legend(&font, keptWidth);
//   legend.setPosition(ChartLegend::RIGHT);
//   legend.add("10.0.0.1 - 1.5 K", 0x0000FF);
//   Rect area(...);
//   if (legend.layout(area)) {             // area shrinks by the legend's side
//     legend.paint(cr, textColour);
//     keptWidth = legend.getRect().width();
//   }
//
// With F the line height and g = F/3, an entry needs trunc(5F/2) + 2g pixels besides its
// text. The layout is pure arithmetic over the font's measures (native tests run it); the
// painting is done with cairo in the product. Colours are 0x00BBGGRR.
#pragma once
#include "base/geometry.h"
#include "base/string.h"
#include "base/vector.h"
#include "client/charts/core/axis_labels.h"
#include <cstdint>

typedef struct _cairo cairo_t;

class ChartLegend {
public:
  enum Position : int32_t { HIDDEN = 0, TOP = 1, BOTTOM = 2, LEFT = 3, RIGHT = 4 };

  // The font must outlive the legend.
  ChartLegend(AxisFont* font, int32_t minimumWidth);
  void setPosition(int32_t position) { this->position = position; }
  void add(const string& text, uint32_t colour);
  // Places the legend at its side of the rectangle, which shrinks by it; false (rectangle
  // unchanged) when hidden or when the entries do not fit.
  bool layout(Rect& rect);
  // Draws the entries of the last successful layout (cairo; product only).
  void paint(cairo_t* cr, uint32_t textColour);

  // The legend's rectangle of the last successful layout (its origin moved in by g).
  Rect getRect() const { return Rect(x, y, x + width, y + height); }
  int32_t getColumns() const { return columns; }
  int32_t getRows() const { return rows; }
  uint32_t entryCount() const { return entries.size(); }
  // The lines of an entry's text as the last layout wrapped them.
  const vector<string>& linesOf(uint32_t i) const { return entries[i].lines; }

private:
  struct Entry {
    string text;
    uint32_t colour;
    vector<string> lines;
  };
  // Wraps the entry's text to the width; false when a line does not fit.
  bool wrap(Entry& e, int32_t maxWidth);

  AxisFont* font;
  int32_t minimumWidth;
  int32_t position;
  vector<Entry> entries;
  int32_t columns, rows;
  int32_t x, y, width, height;
};
