// The spectral scan window against the test server's spectral scan handler (made-up spectra,
// tests/peer/tools/spectral_scans.h, with one interference band in the second fifth of the range):
// the start's range in the server's transcript, the graph, the waterfall and the density with
// the band where the server put it, the interference source as a labelled band; a router that
// goes quiet gives "timeout" once 30 s of the window's clock have passed (the clock of the
// timers is moved on, no real wait), with its one stop, and so does a start left unanswered
// (a reply rule of the server), after which Start scans anew; closing mid-run leaves
// nothing going.
#include "tests/client/tools/router_tools_peer_fixture.h"  // first: Winsock's headers before the C library's
#include "base/timer.h"
#include "client/charts/core/scan_data.h"
#include "client/tools/radio_scan_window.h"
#include "gui/buttonbar.h"
#include "gui/statusbar.h"

using namespace routertest;

namespace {

const char* const SPECTRAL_PATH = "103, 78, 2000, 88, 18";
const uint32_t BINS = 100;
// The 5 GHz range 4800-6000 MHz: the band takes its second fifth, bins 40 to 59.
const double BAND_FROM = 5280e6, BAND_TO = 5520e6;

class SpectralScanPeerTest : public RouterToolPeerTest {
protected:
  void SetUp() override {
    RouterToolPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    control("spectral-bins " + std::to_string(BINS));
    control("spectral-per-fetch 4");
  }
  std::string statusText(SpectralScanWindow* w) {
    StatusBar* s = w->getStatus();
    return s && s->findField(1) ? text(s->findField(1)->text) : "?";
  }
  // A scan of wlan1 over 4800-6000 MHz, started.
  Ptr<SpectralScanWindow> running() {
    Ptr<SpectralScanWindow> w(new SpectralScanWindow(session, CORE_ROUTER, WLAN1));
    SpectralScanSettings* s = w->getSettings();
    s->band = BAND_5GHZ;
    s->range5[0] = 4800e6;
    s->range5[1] = 6000e6;
    s->sampleTime = 10;
    EXPECT_TRUE(pump([&] { return w->isRunning(); }, 5000));
    return w;
  }
  static bool inBand(uint32_t bin) { return bin >= 2 * BINS / 5 && bin < 3 * BINS / 5; }
};

TEST_F(SpectralScanPeerTest, WaterfallAndDensityShowTheBandWhereTheServerPutIt) {
  const size_t from = received().size();
  Ptr<SpectralScanWindow> w(running());
  SpectralScanData* data = w->getData();
  ASSERT_TRUE(pump([&] { return data->isPrimed() && data->getHistory()->level(0)->size() >= 12; }, 15000))
      << statusText(w.get());
  ASSERT_TRUE(roundTrip());
  std::vector<Received> starts = at(SPECTRAL_PATH, 1, from);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(field(starts[0], "STD_ID"), "6002");
  EXPECT_EQ(field(starts[0], "0x08000005"), "4800");
  EXPECT_EQ(field(starts[0], "0x08000006"), "6000");
  EXPECT_EQ(field(starts[0], "0x08000011"), "2500");

  // The graph: the maximum line -40 dBm in the band, -95 elsewhere; the average a dB lower.
  const vector<int8_t>& max = data->getMaxLine()->getBins();
  const vector<int8_t>& average = data->getAverageLine()->getBins();
  ASSERT_EQ(max.size(), BINS);
  ASSERT_EQ(average.size(), BINS);
  for (uint32_t b = 0; b < BINS; ++b) {
    EXPECT_EQ(max[b], inBand(b) ? -40 : -95) << "bin " << b;
    EXPECT_EQ(average[b], inBand(b) ? -41 : -96) << "bin " << b;
  }
  // Every spectrum of the waterfall the same, over the range asked for.
  SpectrumTimeSeries* history = data->getHistory()->level(0);
  history->find(-CHART_MAX);
  uint32_t spectra = 0;
  for (TimedSpectrum t = history->next(); t.spectrum && spectra < history->size(); t = history->next(), ++spectra) {
    ASSERT_EQ(t.spectrum->getBins().size(), BINS);
    for (uint32_t b = 0; b < BINS; ++b) ASSERT_EQ(t.spectrum->getBins()[b], inBand(b) ? -40 : -95) << "bin " << b;
  }
  EXPECT_GE(spectra, 12u);

  // The density over the whole run: one column a bin of the spectra, every spectrum counted
  // at -40 dBm in the band's columns and at -95 dBm in the others.
  DensityHistogram* density = data->getDensity();
  ChartPair times = density->getTimeBounds();
  density->setTimeRange(times.first, times.second);
  const uint32_t n = density->spectrumCount();
  ASSERT_GE(n, 12u);
  ChartPair range = density->getFrequencyRange();
  EXPECT_DOUBLE_EQ(range.first, 4800e6);
  EXPECT_DOUBLE_EQ(range.second, 6000e6);
  ASSERT_EQ(density->binCount(), BINS);
  const int32_t bandRow = DensityHistogram::rowOf(-40), quietRow = DensityHistogram::rowOf(-95);
  for (uint32_t b = 0; b < BINS; ++b) {
    EXPECT_EQ(density->count(b, inBand(b) ? bandRow : quietRow), n) << "bin " << b;
    EXPECT_EQ(density->count(b, inBand(b) ? quietRow : bandRow), 0u) << "bin " << b;
  }

  // The interference source, where the server put it.
  InterferenceBands* bands = data->getBands();
  bands->reset();
  bands->advance();
  ChartPair band = bands->interval();
  EXPECT_DOUBLE_EQ(band.first, BAND_FROM);
  EXPECT_DOUBLE_EQ(band.second, BAND_TO);
  EXPECT_EQ(text(bands->label()), text(interferenceClassName(3)) + " (1)");
  bands->advance();
  EXPECT_EQ(text(bands->label()), "");

  w->getButtons()->clickItem(SpectralScanWindow::BUTTON_STOP);
  EXPECT_FALSE(w->isRunning());
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(at(SPECTRAL_PATH, 2, from).size(), 1u);
  w->getWindow()->destroy();
}

TEST_F(SpectralScanPeerTest, ThirtySecondsOfSilenceGiveTimeoutAndOneStop) {
  Ptr<SpectralScanWindow> w(running());
  SpectralScanData* data = w->getData();
  ASSERT_TRUE(pump([&] { return data->getMaxLine()->getBins().size() == BINS; }, 15000));
  control("spectral-silent on");
  // The next fetch goes unanswered; the window waits for it.
  const std::string quiet = control("spectral-stats");
  ASSERT_TRUE(pump([&] { return control("spectral-stats") != quiet; }, 15000));
  ASSERT_TRUE(w->hasWatchdog());
  passTime(SpectralScanWindow::FETCH_TIMEOUT_MS - 1000);
  EXPECT_TRUE(w->isRunning());
  EXPECT_EQ(statusText(w.get()), "");
  passTime(1000);
  ASSERT_TRUE(pump([&] { return statusText(w.get()) == "timeout"; }, 5000)) << statusText(w.get());
  EXPECT_FALSE(w->isRunning());
  EXPECT_FALSE(w->hasPendingRequest());
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(at(SPECTRAL_PATH, 2).size(), 1u);
  const std::string stats = control("spectral-stats");
  EXPECT_NE(stats.find("running=0"), std::string::npos) << stats;
  w->getWindow()->destroy();
}

TEST_F(SpectralScanPeerTest, AStartUnansweredTimesOutStopsAndStartScansAnew) {
  control("rule 103,78,2000,88,18 1 silent count=1");
  Ptr<SpectralScanWindow> w(running());
  ASSERT_TRUE(pump([&] { return control("rules") == "0"; }));  // the start went unanswered
  ASSERT_TRUE(w->hasPendingRequest());
  EXPECT_FALSE(w->hasWatchdog());
  passTime(SpectralScanWindow::START_TIMEOUT_MS);
  ASSERT_TRUE(pump([&] { return statusText(w.get()) == "timeout"; }, 5000)) << statusText(w.get());
  EXPECT_FALSE(w->isRunning());
  EXPECT_FALSE(w->hasPendingRequest());
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(at(SPECTRAL_PATH, 2).size(), 1u);
  const std::string stopped = control("spectral-stats");
  EXPECT_NE(stopped.find("running=0"), std::string::npos) << stopped;
  EXPECT_NE(stopped.find("fetches=0"), std::string::npos) << stopped;

  w->getButtons()->clickItem(SpectralScanWindow::BUTTON_START);
  ASSERT_TRUE(pump([&] { return w->getData()->getMaxLine()->getBins().size() == BINS; }, 15000))
      << statusText(w.get());
  EXPECT_EQ(statusText(w.get()), "");
  w->getWindow()->destroy();
}

TEST_F(SpectralScanPeerTest, ClosingMidRunLeavesNothingGoing) {
  Ptr<SpectralScanWindow> w(running());
  ASSERT_TRUE(pump([&] { return w->getData()->getMaxLine()->getBins().size() == BINS; }, 15000));
  w->getWindow()->destroy();
  EXPECT_FALSE(w->isRunning());
  EXPECT_FALSE(w->hasPendingRequest());
  EXPECT_FALSE(w->hasWatchdog());
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(at(SPECTRAL_PATH, 2).size(), 1u);
  const std::string after = control("spectral-stats");
  EXPECT_NE(after.find("running=0"), std::string::npos) << after;
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(control("spectral-stats"), after);
}

}  // namespace
