/*
 * Draws a density histogram as an image: it moves the histogram to the wanted window, adds its
 * count cells into per-pixel sums, then turns each sum into a percentage of the spectra and that
 * into a colour.
 */
#include "client/charts/core/density_image.h"

void computeDensityImage(DensityHistogram* data, double from, double to, const WaterfallColours& colours,
                         int32_t width, int32_t height, DensityImage& out) {
  out.width = width > 0 ? width : 0;
  out.height = height > 0 ? height : 0;
  out.pixels.clear();
  out.pixels.resize((uint32_t)out.width * (uint32_t)out.height);
  if (!out.width || !out.height) return;
  data->setTimeRange(from, to);
  const uint32_t bins = data->binCount(), rows = DensityHistogram::ROWS;
  const vector<uint32_t>& counts = data->getCounts();
  const uint32_t spectra = data->spectrumCount();
  vector<uint32_t> sums;
  sums.resize(out.pixels.size());
  for (uint32_t i = 0; i < sums.size(); ++i) sums[i] = 0;
  if (spectra && bins && counts.size() >= (uint64_t)bins * rows) {
    vector<uint32_t> column;
    column.resize(bins);
    // The product is taken in 64 bits so that it cannot overflow. With 200 bins on 100 pixels,
    // bins 6 and 7 both land in column 3.
    for (uint32_t b = 0; b < bins; ++b) column[b] = (uint32_t)((uint64_t)b * out.width / bins);
    for (uint32_t r = 0; r < rows; ++r) {
      uint32_t* line = &sums[0] + (uint32_t)((uint64_t)r * out.height / rows) * out.width;
      const uint32_t* cells = &counts[0] + r * bins;
      for (uint32_t b = 0; b < bins; ++b) line[column[b]] += cells[b];
    }
  }
  // Without spectra the factor is 0, which avoids a division by zero.
  const double percentPerSpectrum = spectra ? 100.0 / spectra : 0.0;
  for (uint32_t i = 0; i < sums.size(); ++i) out.pixels[i] = waterfallColour(colours, sums[i] * percentPerSpectrum);
}
