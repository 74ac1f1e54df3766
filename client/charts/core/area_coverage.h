// The area under a chart line as an 8-bit coverage mask, each pixel's share of the area
// computed exactly: the area between the line through the points and the horizontal base,
// from the first point's x to the last one's. A filled path of a year of samples costs the
// rasteriser's sub-samples over every up and down of the line; this costs what the pixels
// cost, and gives the same picture within a level or two of 255.
//
//   AreaCoverage area(mask, stride, width, height);   // a mask of zeros
//   area.fill(points, n, base);                       // coverage written, 0..255
//   ... composite with the mask ...
//   area.clear();                                     // back to zeros (the columns written)
//
// The mask lies row by row (a row's pixels side by side, rows stride bytes apart), or column
// by column (AreaCoverage::COLUMNS: a column's pixels side by side, columns stride bytes
// apart), where the coverage of a column goes into consecutive bytes: a fraction of the
// cost of writing a byte on every row, for an area of a year's ups and downs.
//
// Points are in the mask's pixel space (a pixel [x, x+1] x [y, y+1]), their x never
// decreasing; a segment of no width adds nothing. Where the line lies beyond the base, the
// area between the two is covered all the same (as a filled path winds). Whatever lies
// outside the mask is left out; coordinates far outside it cost nothing.
#pragma once
#include <cstdint>
#include <vector>

struct AreaPoint {
  double x, y;
};

class AreaCoverage {
public:
  enum Layout { ROWS, COLUMNS };
  AreaCoverage(uint8_t* mask, int32_t stride, int32_t width, int32_t height, Layout layout = ROWS);
  void fill(const AreaPoint* points, uint32_t n, double base);
  // The columns that fill wrote since the last clear: false when none.
  bool written(int32_t& from, int32_t& to) const;
  // The rows that fill wrote since the last clear (top to bottom, both included): false
  // when none.
  bool writtenRows(int32_t& top, int32_t& bottom) const;
  // Zeros the columns that fill wrote.
  void clear();

private:
  // Adds the area of the line's piece over [x0, x1] within the open pixel column, the
  // line from y0 to y1 and not crossing the base.
  void addPiece(double x0, double x1, double y0, double y1, double base);
  // Writes the column gathered so far into the mask.
  void flushColumn();
  // Rows covered whole in consecutive columns are written as one run along the row: the
  // open runs follow the column's whole rows [from, to] (from > to: none).
  void followWholeRows(int32_t column, int32_t from, int32_t to);
  void closeRuns(int32_t from, int32_t to);

  uint8_t* mask;
  int32_t stride, width, height;
  bool byColumns;
  std::vector<float> sums;  // the open column's coverage by row
  std::vector<float> runs;  // whole rows: differences of a running sum down the column
  std::vector<int32_t> edges;  // the open column's rows where runs holds a difference
  int32_t column;           // the open column (-1: none)
  int32_t rowFrom, rowTo;   // the rows of the open column that hold coverage
  // The open column's pieces: their widths, and the rows every one of them covers whole.
  double columnWidth;
  bool columnWhole;
  int32_t wholeFrom, wholeTo;
  // Rows covered whole from runStart[row] to runColumn, for the rows [runFrom, runTo].
  std::vector<int32_t> runStart;
  int32_t runColumn, runFrom, runTo;
  int32_t writtenFrom, writtenTo;
  int32_t writtenTop, writtenBottom;
};
