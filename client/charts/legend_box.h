// The legend of a line graph: (text, colour) lines placed at one side of the chart area, in
// as many columns as fit, each with a rounded colour swatch; the graph is drawn in the
// area the box leaves.
//
//   LegendBox legend;
//   legend.addLine("rx (bps)", 0x0000FF);
//   legend.addLine("tx (bps)", 0x00FF00);
//   Rect chart = legend.layout(font, LegendBox::BOTTOM, Rect(0, 0, w, h), 0, textColour);
//   if (chart.width() > 0) { ... draw the graph in chart ... }
//   legend.paint(cr);
//
// Sizes derive from the font's line height h: a margin g = h / 2, side margins c = 2g and
// a swatch column s = c + 5h/2. Colours are 0x00BBGGRR. GUI thread only.
#pragma once
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "client/draw/font_manager.h"
#include <cairo.h>
#include <cstdint>

class LegendBox {
public:
  enum Position : int32_t { HIDDEN = 0, TOP = 1, BOTTOM = 2, LEFT = 3, RIGHT = 4 };

  LegendBox();
  void addLine(const string& text, uint32_t colour);
  // Places the box in the area for the position and answers the area left for the chart;
  // all zero when the lines do not fit. HIDDEN answers the area unchanged. minimumWidth
  // widens the box at the left and right positions; the frame colour outlines the swatches
  // and draws the texts.
  Rect layout(ScaledFont* font, int32_t position, const Rect& area, int32_t minimumWidth, uint32_t frameColour);
  // Draws the box placed by the last layout (nothing when nothing fitted).
  void paint(cairo_t* cr);
  // A swatch: a rectangle with rounded corners (radius height / 3) filled with the colour and
  // outlined in the frame colour.
  void drawSwatch(cairo_t* cr, Point position, Size size, uint32_t colour);

  int32_t getColumns() const { return columns; }
  int32_t getRows() const { return rows; }
  // The box of the last layout (left, top, width, height).
  Rect getBox() const { return Rect(boxLeft, boxTop, boxLeft + boxWidth, boxTop + boxHeight); }
  uint32_t lineCount() const { return lines.size(); }

private:
  struct Line {
    string text;
    uint32_t colour;
  };
  Ptr<ScaledFont> font;
  int32_t minimumWidth;
  uint32_t frameColour;
  vector<Line> lines;
  int32_t columns, rows;
  int32_t boxLeft, boxTop, boxWidth, boxHeight;
};

// A 0x00BBGGRR colour as the cairo source, with an alpha from 0 to 1.
void setSourceColour(cairo_t* cr, uint32_t colour, double alpha = 1);
// A new closed path: the rectangle at (x0, y0) of w x h with corners of radius r.
void roundedRectangle(cairo_t* cr, double x0, double y0, double w, double h, double r);
