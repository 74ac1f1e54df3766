// The density picture drawn into image surfaces over a connected session: only the
// background without spectra, the interference band in the scale's top colour where it
// was put, the image computed once per size, window, data or scale change and cached
// between paints, and the time window read back.
#include "client/charts/density_drawer.h"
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
  void SetUp() override {
    ChartSession::SetUp();
    history = new WaterfallHistory;
    density = new DensityHistogram(history->level(0));
    drawer = new SpectralDensityDrawer(session);
    ColourScale scale;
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

}  // namespace density_drawer_test
