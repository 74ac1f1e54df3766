// The picture of a density histogram: how often each level was reached at each frequency
// in the histogram's time window, as percent of the window's spectra, coloured by the
// scale. The count cells (bins x rows) are summed into the pixels they fall on, so an
// image smaller than the histogram shows the sum of its cells. Pure code;
// client/charts/density_drawer.h draws it.
//
//   DensityImage image;
//   computeDensityImage(histogram, windowFrom, windowTo, colours, 300, 100, image);
#pragma once
#include "base/vector.h"
#include "client/charts/core/scan_data.h"
#include "client/charts/core/waterfall_grid.h"
#include <cstdint>

struct DensityImage {
  int32_t width = 0, height = 0;
  vector<uint32_t> pixels;  // 0xAARRGGBB, row-major, row 0 the highest level
};

// Moves the histogram's window to [from, to], then fills the image of width x height
// (both above 0). A window without spectra is coloured as 0 percent everywhere.
void computeDensityImage(DensityHistogram* data, double from, double to, const WaterfallColours& colours,
                         int32_t width, int32_t height, DensityImage& out);
