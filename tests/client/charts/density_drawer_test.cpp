// The density picture drawn into image surfaces over a connected session: only the
// background without spectra, the interference band in the scale's top colour where it
// was put, the image computed once per size, window, data or scale change and cached
// between paints, the time window read back, and a picture smaller than the histogram
// summing the cells of each pixel.
#include "client/charts/density_drawer.h"
#include "client/charts/waterfall_drawer.h"
#include "tests/client/charts/chart_session_fixture.h"

namespace density_drawer_test {

using namespace charttest;

namespace {

const COLORREF RED_PIXEL = RGB(255, 0, 0);

class Densities : public ChartSession {
protected:
  Ptr<WaterfallHistory> history;
  Ptr<DensityHistogram> density;
  Ptr<SpectralDensityDrawer> drawer;
  ColourScale scale;  // the spectral scan window's, in percent
  void SetUp() override {
    ChartSession::SetUp();
    history = new WaterfallHistory;
    density = new DensityHistogram(history->level(0));
    drawer = new SpectralDensityDrawer(session);
    const double points[] = {0, 3, 6, 9, 12, 15};
    const uint32_t colours[] = {0xFFFFFFFF, 0xFF4040FF, 0xFF00C0C0, 0xFF40FF40, 0xFFFFFF00, 0xFFFF0000};
    for (int i = 0; i < 6; ++i) scale.addStop(points[i], colours[i]);
    drawer->setColourScale(scale);
    drawer->setData(density);
  }
  // 30 spectra of 100 bins over 2400-2500 MHz: -90 dBm, and -40 dBm at 2440-2450 MHz.
  void addBand() {
    for (int i = 0; i < 30; ++i) {
      vector<int8_t> v;
      for (int b = 0; b < 100; ++b) v.push_back((int8_t)(b >= 40 && b < 50 ? -40 : -90));
      history->addSample(i, 2400e6, 2500e6, v);
    }
    density->init(100, 2400e6, 2500e6);
    ChartPair t = drawer->getTimeBounds();
    drawer->setTimeWindow(t.first, t.second);
  }
};

}  // namespace

TEST_F(Densities, WithoutSpectraOnlyTheBackground) {
  Canvas canvas(300, 200);
  drawer->draw(canvas.cr, Size(300, 200));
  EXPECT_EQ(canvas.count(BACKGROUND), 300 * 200);
}

TEST_F(Densities, TheBandIsRedWhereItWasPutAndTheImageIsCached) {
  addBand();
  Canvas canvas(400, 300);
  drawer->draw(canvas.cr, Size(400, 300));
  EXPECT_EQ(density->spectrumCount(), 30u);  // the window set before the first drawing
  const DensityImage& image = drawer->getImage();
  ASSERT_EQ(image.width, 100);
  ASSERT_EQ(image.height, 100);
  // In the image: 100 % at -40 dBm (row 39) inside the band, nothing there outside it.
  EXPECT_EQ(image.pixels[39 * 100 + 45], 0xFFFF0000u);
  EXPECT_EQ(image.pixels[39 * 100 + 10], 0xFFFFFFFFu);
  EXPECT_EQ(image.pixels[89 * 100 + 10], 0xFFFF0000u);
  // On the canvas: red pixels, and the band's red at -40 lies in the band's tenth of the
  // plot's width (the plot starts right of the legend and the level labels).
  EXPECT_GT(canvas.count(RED_PIXEL), 100);
  uint32_t computed = drawer->imageComputations();
  drawer->draw(canvas.cr, Size(400, 300));
  EXPECT_EQ(drawer->imageComputations(), computed);  // cached between paints
  drawer->setTimeWindow(0, 0);
  EXPECT_EQ(drawer->imageComputations(), computed + 1);
  EXPECT_EQ(drawer->getTimeWindow(), ChartPair(0, 0));
}

// A plot smaller than the histogram: the picture's pixels sum the counts of the cells they
// cover, bins side by side and levels one above the other. The spectra spread their levels
// so that a cell holds 5 % and a pixel of two or more cells a share between the scale's
// colours, which no single cell's share gives.
TEST_F(Densities, ASmallerPictureSumsTheCellsEachPixelCovers) {
  const uint32_t BINS = 200, SPECTRA = 100;
  for (uint32_t i = 0; i < SPECTRA; ++i) {
    vector<int8_t> v;
    for (uint32_t b = 0; b < BINS; ++b) v.push_back((int8_t)(-40 - (int)((i + b) % 20)));
    history->addSample(i, 2400e6, 2600e6, v);
  }
  density->init(BINS, 2400e6, 2600e6);
  ChartPair t = drawer->getTimeBounds();
  drawer->setTimeWindow(t.first, t.second);
  Canvas canvas(260, 110);
  drawer->draw(canvas.cr, Size(260, 110));
  ASSERT_EQ(density->spectrumCount(), SPECTRA);
  const DensityImage& image = drawer->getImage();
  ASSERT_GT(image.width, 0);
  ASSERT_LT(image.width, (int32_t)BINS);
  ASSERT_GT(image.height, 0);
  ASSERT_LT(image.height, (int32_t)DensityHistogram::ROWS);
  // The sums worked out here from the histogram's cells.
  const uint32_t W = image.width, H = image.height;
  std::vector<uint32_t> sums(W * H, 0), cellsOf(W * H, 0);
  for (uint32_t r = 0; r < DensityHistogram::ROWS; ++r)
    for (uint32_t b = 0; b < BINS; ++b) {
      const uint32_t at = r * H / DensityHistogram::ROWS * W + b * W / BINS;
      sums[at] += density->count(b, r);
      cellsOf[at] += density->count(b, r) ? 1 : 0;
    }
  const WaterfallColours table = waterfallColours(scale);
  const uint32_t oneCell = waterfallColour(table, 5.0);
  uint32_t summed = 0;
  for (uint32_t i = 0; i < W * H; ++i) {
    const uint32_t expected = waterfallColour(table, sums[i] * (100.0 / SPECTRA));
    ASSERT_EQ(image.pixels[i], expected) << "pixel " << i % W << "," << i / W << ": " << sums[i] << " counts";
    if (cellsOf[i] > 1 && expected != oneCell) ++summed;
  }
  // Many pixels tell a sum from one cell's share.
  EXPECT_GT(summed, W * 4);
}

}  // namespace density_drawer_test
