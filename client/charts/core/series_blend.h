// One series laid on a chart's pixels in one pass: the line, drawn whole into a layer, at
// the line's opacity, then the area under it through its coverage in the fill colour. Each
// pixel is read and written once for both, where laying each on apart passes over the plot
// twice and clears the layer once more; a chart of ten lines whose bars and areas cover the
// whole plot pays that ten times a paint.
//
//   SeriesBlend blend(pixels, stride);
//   blend.setLine(layer, layerStride, alpha, colour);      // optional
//   blend.setArea(coverage, columnStride, fillColour);     // optional
//   blend.setBars(barTop, barBottom);                      // optional, with the line
//   blend.setLineBox(l, t, r, b);                          // optional, with the line
//   blend.apply(left, top, right, bottom);                 // the layer back to zeros there
//
// A dense chart's line is mostly bars (a column's ups and downs): they are then given as
// rows by column, which the pass compares instead of writing a layer of the plot's size
// column by column, reading and clearing it (a year's chart of ten lines would pay that
// ten times a paint).
//
// Pixels are premultiplied ARGB in native 32-bit words (cairo's ARGB32). The arithmetic is
// the compositor's own, to the bit: a channel times an alpha is (c * a + 128) * 257 >> 16,
// and a source over a pixel is s + d * (255 - alpha of s), saturated; the line's layer is
// taken at the alpha (a layer laid on with a constant mask), the area's coverage byte is
// the mask of its solid colour. So the picture is the one that laying the group and the
// mask on apart gives.
#pragma once
#include <cstdint>
#include <vector>

class SeriesBlend {
public:
  SeriesBlend(uint32_t* pixels, int32_t stride);
  // The line's layer, of the pixels' geometry (stride in bytes), laid on at alpha (0..255).
  // colour is the pixel of the line's opaque inside (most of a dense chart's layer), taken
  // by a shorter way; the layer is zeroed where it is laid on.
  void setLine(uint32_t* layer, int32_t stride, uint32_t alpha, uint32_t colour);
  // The area's coverage column by column (a column's rows side by side, columns stride
  // bytes apart; AreaCoverage::COLUMNS), in the solid premultiplied colour.
  void setArea(const uint8_t* coverage, int32_t columnStride, uint32_t colour);
  // The line's bars: column x is the line's colour (as the layer's opaque inside) on the
  // rows [top[x], bottom[x]) whatever the layer holds there; none where top[x] >= bottom[x].
  // Indexed by pixel x over every column applied.
  void setBars(const int32_t* top, const int32_t* bottom);
  // The layer holds pixels only within [left, right) x [top, bottom): it is read (and
  // zeroed) nowhere else.
  void setLineBox(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Lays the line on, then the area, over the pixels [left, right) x [top, bottom).
  void apply(int32_t left, int32_t top, int32_t right, int32_t bottom);

  // The compositor's arithmetic on one pixel: each channel times the alpha, and the
  // source over the pixel.
  static uint32_t times(uint32_t pixel, uint32_t alpha);
  static uint32_t over(uint32_t source, uint32_t pixel);

private:
  void applyRow(int32_t y, int32_t left, int32_t right);
  // The same pixel by pixel (the ends of a row, or without vector instructions): the pixel
  // (x, y), the layer's row, the pixel's coverage byte.
  void applyPixel(int32_t x, int32_t y, uint32_t* pixel, uint32_t* lineRow, const uint8_t* area);

  uint32_t* pixels;
  int32_t stride;
  uint32_t* layer;
  int32_t layerStride;
  uint32_t lineAlpha, lineColour, lineInside;
  const uint8_t* coverage;
  int32_t columnStride;
  const int32_t *barTop, *barBottom;
  int32_t boxLeft, boxTop, boxRight, boxBottom;
  // Bars said: a dense line, whose pixels take one way (applyRow).
  bool dense;
  // No bars where none were said.
  std::vector<int32_t> none;
  // The area's source by coverage byte, and the same in 16-bit lanes (one per channel, for
  // the vector way) beside the alpha it leaves of the pixel in every lane.
  uint32_t areaSource[256];
  uint64_t areaByCoverage[256][2];
};
