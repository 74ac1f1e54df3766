// The spectral scan window and its launcher in real windows of Wine, over an in-process
// connection whose traffic the test sees and answers (no server), with timers on a clock
// the test drives: the start request of each band, the fetch loop (an empty reply fetches
// again at once), the lines before and the waterfall after priming, the interference
// bands, errors and the fetch watchdog, one stop, closing mid-run, the memory estimate and
// limit, the persisted settings and the launcher (a new window at every launch).
#include "client/charts/core/chart_data.h"
#include "client/charts/core/scan_data.h"
#include "client/charts/density_drawer.h"
#include "client/charts/waterfall_drawer.h"
#include "client/draw/session_ui_services.h"
#include "client/tools/radio_scan_window.h"
#include "client/tools/tool_launcher.h"
#include "client/widgets/radio_time_page.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/persist_manager.h"
#include "gui/statusbar.h"
#include "gui/tabbedpane.h"
#include "model/types/types.h"
#include "tests/client/session_fixture.h"
#include "tests/gui/toolkit_fixture.h"
#include <string>

namespace radio_scan_window_test {

using namespace clienttest;

namespace {

const uint32_t DEVICE_LIST = 15;
const uint32_t NONE = 0xFFFFFFFFu;

nv::message router(uint32_t id, const char* name) {
  nv::message r = record(id, name);
  r.setBool(0x101F4A, true);
  return r;
}

// One sample: time in microseconds, the maximum levels (the average a dB below), the band
// in MHz.
nv::message sample(uint64_t micros, std::vector<int> max, uint32_t from = 2400, uint32_t to = 2500) {
  nv::message m;
  m.setU64(SPECTRAL_TIME, micros);
  nv::bytes raw, average;
  for (int x : max) {
    raw.push_back((uint8_t)(int8_t)x);
    average.push_back((uint8_t)(int8_t)(x - 1));
  }
  m.setRaw(SPECTRAL_MAXIMUM, raw);
  m.setRaw(SPECTRAL_AVERAGE, average);
  m.setU32(SPECTRAL_FROM, from);
  m.setU32(SPECTRAL_TO, to);
  return m;
}

std::vector<int8_t> bins(SpectrumSeries* s) {
  std::vector<int8_t> out;
  for (uint32_t i = 0; i < s->getBins().size(); ++i) out.push_back(s->getBins()[i]);
  return out;
}

class SpectralScanTest : public SessionTest {
protected:
  void SetUp() override {
    installSessionUi(session);
    toConnected();
    ASSERT_TRUE(loadList(DEVICE_LIST, {router(7, "gw"), router(8, "ap")}));
  }
  void TearDown() override {
    if (WindowManager* m = session->windowManager()) m->closeAll();
    toolkit::pumpUntil([] { return false; }, 20);
  }
  std::string statusText(SpectralScanWindow* w) {
    StatusBar* s = w->getStatus();
    return s->findField(1) ? text(s->findField(1)->text) : "?";
  }
  // The requests sent to the spectral handler with a command.
  std::vector<nv::message> sent(uint32_t command) {
    std::vector<nv::message> out;
    for (const nv::message& m : connection->sent) {
      vector<uint32_t> to = m.getU32Array(nv::SYS_TO);
      if (to.size() == 5 && to[3] == SPECTRAL_HANDLER && to[4] == SPECTRAL_SUB && m.getU32(nv::SYS_CMD, 0) == command)
        out.push_back(m);
    }
    return out;
  }
  nv::message lastFetch() {
    std::vector<nv::message> f = sent(SPECTRAL_FETCH);
    return f.empty() ? nv::message() : f.back();
  }
  void answerFetch(std::vector<nv::message> samples) {
    nv::message reply = replyTo(lastFetch());
    reply.setMessageArray(nv::STD_OBJS, vector<nv::bytes>());
    for (const nv::message& s : samples) reply.addMessage(nv::STD_OBJS, s.flat());
    connection->deliver(reply);
  }
  // A window on router 7, interface 3, whose start was answered: its first fetch is out.
  Ptr<SpectralScanWindow> running() {
    Ptr<SpectralScanWindow> w(new SpectralScanWindow(session, 7, 3));
    timers.tick(0);
    EXPECT_TRUE(w->isRunning());
    std::vector<nv::message> starts = sent(SPECTRAL_START);
    EXPECT_EQ(starts.size(), 1u);
    if (!starts.empty()) connection->deliver(replyTo(starts[0]));
    return w;
  }
  // The router's interfaces as the window's "Interface" list loads them.
  void loadInterfaces(uint32_t device, const std::vector<nv::message>& records) {
    nv::message request = connection->lastToPath(path({103, 78, device, 20, 0}), nv::CMD_GETALL);
    connection->deliver(page(request, records));
  }
};

TEST_F(SpectralScanTest, StartsAtOnceAndFetchesInALoop) {
  Ptr<SpectralScanWindow> w(new SpectralScanWindow(session, 7, 3));
  ASSERT_TRUE(w->getWindow());
  EXPECT_TRUE(sent(SPECTRAL_START).empty());  // from the message loop, after the stored settings
  timers.tick(0);
  ASSERT_TRUE(w->isRunning());
  EXPECT_EQ(text(w->getWindow()->getText()), "Spectral Scan gw");
  EXPECT_EQ(w->getButtons()->getDefaultId(), 1);
  std::vector<nv::message> starts = sent(SPECTRAL_START);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].getU32Array(nv::SYS_TO), path({103, 78, 7, 88, 18}));
  EXPECT_EQ(starts[0].getU32(nv::STD_ID), 3u);
  EXPECT_EQ(starts[0].getU32(SPECTRAL_RANGE_KIND), 0u);
  EXPECT_EQ(starts[0].getU32(SPECTRAL_FROM), 4800u);  // 5 GHz by default, in MHz
  EXPECT_EQ(starts[0].getU32(SPECTRAL_TO), 6000u);
  EXPECT_EQ(starts[0].getU32(SPECTRAL_SAMPLE_VALUE), 2500u);  // 10 ms
  EXPECT_TRUE(sent(SPECTRAL_FETCH).empty());
  connection->deliver(replyTo(starts[0]));
  ASSERT_EQ(sent(SPECTRAL_FETCH).size(), 1u);
  EXPECT_EQ(lastFetch().getU32(nv::STD_ID), 3u);
  EXPECT_TRUE(w->hasWatchdog());
  // An empty reply leads straight to the next fetch, with nothing drawn.
  answerFetch({});
  EXPECT_EQ(sent(SPECTRAL_FETCH).size(), 2u);
  EXPECT_TRUE(w->getData()->getMaxLine()->getBins().empty());
  EXPECT_TRUE(w->isRunning());
  EXPECT_EQ(statusText(w), "");
  EXPECT_EQ(w->getTabs()->getTabCount(), 4);
}

TEST_F(SpectralScanTest, LinesFirstThenTheThirdSamplePrimesTheWaterfall) {
  Ptr<SpectralScanWindow> w(running());
  SpectralScanData* data = w->getData();
  WaterfallHistory* history = data->getHistory();
  answerFetch({sample(1000000, {-50, -60, 127}), sample(2000000, {-40, -70, -80})});
  EXPECT_EQ(sent(SPECTRAL_FETCH).size(), 2u);
  // The lines show the newest sample over its band; the waterfall is still empty.
  EXPECT_EQ(bins(data->getMaxLine()), (std::vector<int8_t>{-40, -70, -80}));
  EXPECT_EQ(bins(data->getAverageLine()), (std::vector<int8_t>{-41, -71, -81}));
  EXPECT_EQ(bins(data->getPeakLine()), (std::vector<int8_t>{-40, -60, -80}));
  EXPECT_EQ(data->getMaxLine()->getBounds(), ChartPair(2400e6, 2500e6));
  EXPECT_EQ(history->level(0)->size(), 0u);
  EXPECT_FALSE(data->isPrimed());
  answerFetch({sample(3000000, {-45, -65, -85})});
  ASSERT_TRUE(data->isPrimed());
  EXPECT_EQ(history->level(0)->size(), 3u);
  EXPECT_EQ(history->level(1)->size(), 1u);  // the three in one aggregate
  // The waterfall views draw this run's history, the density views count its spectra.
  for (uint32_t i = 0; i < SpectralScanWindow::VIEWS; ++i) {
    EXPECT_EQ(w->getWaterfall(i)->getView()->getDrawer()->getHistory(), history);
    EXPECT_EQ(w->getDensity(i)->getDensity()->getData(), data->getDensity());
  }
  EXPECT_EQ(data->getDensity()->binCount(), 3u);
  // The samples came a second apart: the waterfalls' suggested step.
  for (uint32_t i = 0; i < SpectralScanWindow::VIEWS; ++i)
    EXPECT_NEAR(w->getWaterfall(i)->getView()->getDrawer()->getTimeStep(), 1.0, 0.1);
  answerFetch({sample(4000000, {-45, -65, -85})});
  EXPECT_EQ(history->level(0)->size(), 4u);
  ChartPair times = history->level(0)->getBounds();
  // The time pages follow the newest data: the density views' windows cover the history.
  timers.tick(SpectralTimePage::TICK_MS);
  for (uint32_t i = 0; i < SpectralScanWindow::VIEWS; ++i) {
    ChartPair shown = w->getDensity(i)->getDensity()->getTimeWindow();
    EXPECT_LE(shown.first, times.first);
    EXPECT_EQ(shown.second, times.second);
  }

  // The spectrum under the waterfall's cursor: at or after the cursor time, else none.
  w->showCursorSpectrum(times.first + 0.5);
  ASSERT_NE(w->getCursorLine()->getInner(), nullptr);
  EXPECT_EQ(static_cast<SpectrumSeries*>(w->getCursorLine()->getInner())->getBins()[0], -40);
  w->showCursorSpectrum(times.second + 1);
  EXPECT_TRUE(static_cast<SpectrumSeries*>(w->getCursorLine()->getInner())->getBins().empty());
  w->showCursorSpectrum(times.first);
  w->showCursorSpectrum(0);
  EXPECT_TRUE(static_cast<SpectrumSeries*>(w->getCursorLine()->getInner())->getBins().empty());

  // A new run starts over: a new history, empty lines.
  w->getButtons()->clickItem(SpectralScanWindow::BUTTON_STOP);
  loadInterfaces(7, {record(3, "wlan1")});
  w->getButtons()->clickItem(SpectralScanWindow::BUTTON_START);
  ASSERT_TRUE(w->isRunning());
  EXPECT_NE(w->getData()->getHistory(), history);
  EXPECT_EQ(w->getWaterfall(1)->getView()->getDrawer()->getHistory(), w->getData()->getHistory());
  EXPECT_TRUE(data->getMaxLine()->getBins().empty());
  EXPECT_EQ(text(data->getPeakLine()->getName()), "10 second peak");
}

TEST_F(SpectralScanTest, InterferenceSourcesBecomeLabelledBands) {
  Ptr<SpectralScanWindow> w(running());
  nv::message s = sample(1000000, {-50, -60});
  s.setU32Array(SPECTRAL_CLASSES, vector<uint32_t>{6, 3});
  s.setU32Array(SPECTRAL_NUMBERS, vector<uint32_t>{2, 1});
  s.setU32Array(SPECTRAL_STARTS, vector<uint32_t>{2412000, 2440000});
  s.setU32Array(SPECTRAL_ENDS, vector<uint32_t>{2413000, 2460000});
  answerFetch({s});
  InterferenceBands* bands = w->getData()->getBands();
  bands->reset();
  bands->advance();
  // 1000 kHz wide: widened to 5000 kHz around its centre.
  EXPECT_EQ(bands->interval(), ChartPair(2410000e3, 2415000e3));
  EXPECT_EQ(text(bands->label()), "WiFi (2)");
  bands->advance();
  EXPECT_EQ(bands->interval(), ChartPair(2440000e3, 2460000e3));
  EXPECT_EQ(text(bands->label()), "Microwave oven (1)");
  bands->advance();
  EXPECT_EQ(text(bands->label()), "");
  // A sample without sources keeps the bands there are.
  answerFetch({sample(2000000, {-50, -60})});
  bands->reset();
  bands->advance();
  EXPECT_EQ(text(bands->label()), "WiFi (2)");
}

// A sample whose band does not end above its start, equal ends included, is left out with
// a line that says why: no line, peak or priming takes it, and the fetches go on.
TEST_F(SpectralScanTest, ASampleWithoutABandIsLeftOutAndSaysWhy) {
  struct Case {
    uint32_t from, to;
    const char* line;
  };
  const Case cases[] = {
      {2450, 2450, "SpectralScanWindow: sample 0 left out: band 2450-2450 MHz has no width"},
      {2500, 2400, "SpectralScanWindow: sample 0 left out: band 2500-2400 MHz ends before it starts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    connection->sent.clear();
    Ptr<SpectralScanWindow> w(running());
    SpectralScanData* data = w->getData();
    LogCapture log;
    answerFetch({sample(1000000, {-30, -30}, c.from, c.to)});
    std::string out = log.stop();
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    EXPECT_EQ(sent(SPECTRAL_FETCH).size(), 2u);
    EXPECT_TRUE(data->getMaxLine()->getBins().empty());
    EXPECT_TRUE(data->getPeakLine()->getBins().empty());
    EXPECT_EQ(data->getMemoryUsage(), 0u);
    // Two good samples do not prime the waterfall: the one left out did not count.
    answerFetch({sample(2000000, {-50, -60}), sample(3000000, {-55, -65})});
    EXPECT_FALSE(data->isPrimed());
    EXPECT_EQ(bins(data->getPeakLine()), (std::vector<int8_t>{-50, -60}));
    answerFetch({sample(4000000, {-40, -70})});
    EXPECT_TRUE(data->isPrimed());
    w->getButtons()->clickItem(SpectralScanWindow::BUTTON_CLOSE);
  }
}

struct FailureCase {
  const char* name;
  bool failStart;       // the start, else the first fetch, is answered with an error
  uint32_t code;
  const char* text;
};

TEST_F(SpectralScanTest, AnErrorReplyToStartOrFetchIsShownAndStops) {
  const FailureCase cases[] = {
      {"start refused", true, nv::ERROR_FAILED, "no such interface"},
      {"fetch refused", false, nv::ERROR_FAILED, "scan not running"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    connection->sent.clear();
    Ptr<SpectralScanWindow> w(new SpectralScanWindow(session, 7, 3));
    timers.tick(0);
    nv::message request = sent(SPECTRAL_START)[0];
    if (!c.failStart) {
      connection->deliver(replyTo(request));
      request = lastFetch();
    }
    nv::message error = errorTo(request, c.code, c.text);
    connection->deliver(error);
    EXPECT_EQ(statusText(w), text(nv::errorText(error)));
    EXPECT_FALSE(w->isRunning());
    EXPECT_FALSE(w->hasPendingRequest());
    EXPECT_FALSE(w->hasWatchdog());
    EXPECT_EQ(w->getButtons()->getDefaultId(), 0);
    EXPECT_EQ(sent(SPECTRAL_STOP).size(), 1u);
    EXPECT_EQ(sent(SPECTRAL_FETCH).size(), c.failStart ? 0u : 1u);
    w->getButtons()->clickItem(SpectralScanWindow::BUTTON_CLOSE);
  }
}

TEST_F(SpectralScanTest, AFetchUnansweredFor30SecondsTimesOut) {
  Ptr<SpectralScanWindow> w(running());
  answerFetch({sample(1000000, {-50, -60})});
  ASSERT_EQ(sent(SPECTRAL_FETCH).size(), 2u);
  timers.tick(SpectralScanWindow::FETCH_TIMEOUT_MS - 1);
  EXPECT_TRUE(w->isRunning());
  EXPECT_EQ(statusText(w), "");
  timers.tick(1);
  EXPECT_EQ(statusText(w), "timeout");
  EXPECT_FALSE(w->isRunning());
  EXPECT_FALSE(w->hasPendingRequest());
  EXPECT_EQ(sent(SPECTRAL_STOP).size(), 1u);
  // The late reply changes nothing; what was drawn stays.
  answerFetch({sample(2000000, {-10, -10})});
  EXPECT_EQ(bins(w->getData()->getMaxLine()), (std::vector<int8_t>{-50, -60}));
  EXPECT_EQ(sent(SPECTRAL_FETCH).size(), 2u);
}

TEST_F(SpectralScanTest, StopSendsOneStopAndClosingMidRunStopsEverything) {
  Ptr<SpectralScanWindow> w(running());
  nv::message fetch = lastFetch();
  w->getButtons()->clickItem(SpectralScanWindow::BUTTON_STOP);
  w->getButtons()->clickItem(SpectralScanWindow::BUTTON_STOP);
  std::vector<nv::message> stops = sent(SPECTRAL_STOP);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].getU32Array(nv::SYS_TO), path({103, 78, 7, 88, 18}));
  EXPECT_EQ(stops[0].getU32(nv::STD_ID), 3u);
  EXPECT_FALSE(stops[0].getBool(nv::SYS_REPLYEXP, false));
  EXPECT_EQ(w->getButtons()->getDefaultId(), 0);

  // A second run, closed while it fetches: one more stop, nothing keeps going.
  loadInterfaces(7, {record(3, "wlan1")});
  w->getButtons()->clickItem(SpectralScanWindow::BUTTON_START);
  connection->deliver(replyTo(sent(SPECTRAL_START).back()));
  fetch = lastFetch();
  uint32_t fetches = sent(SPECTRAL_FETCH).size();
  HWND handle = w->getWindow()->getHandle();
  w->getButtons()->clickItem(SpectralScanWindow::BUTTON_CLOSE);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_FALSE(w->isRunning());
  EXPECT_FALSE(w->hasPendingRequest());
  EXPECT_EQ(sent(SPECTRAL_STOP).size(), 2u);
  answerFetch({sample(1000000, {-50, -60})});
  timers.tick(2 * SpectralScanWindow::FETCH_TIMEOUT_MS);
  EXPECT_EQ(sent(SPECTRAL_FETCH).size(), fetches);
  EXPECT_TRUE(w->getData()->getMaxLine()->getBins().empty());
  EXPECT_EQ(sent(SPECTRAL_STOP).size(), 2u);
}

TEST_F(SpectralScanTest, PersistedSettingsRoundTripAndGoIntoTheStart) {
  Ptr<SpectralScanWindow> w(new SpectralScanWindow(session, 7, NONE));
  EXPECT_FALSE(w->isRunning());
  EXPECT_EQ(text(w->getWindow()->getText()), "SpectralScan");
  EXPECT_TRUE(sent(SPECTRAL_START).empty());
  StringMap::Holder stored;
  StringMap::make(stored);
  StringMap::set(stored, "band", (uint32_t)BAND_24GHZ);
  StringMap::set(stored, "range24From", 2410e6);
  StringMap::set(stored, "range24To", 2450e6);
  StringMap::set(stored, "range5From", 5000e6);
  StringMap::set(stored, "range5To", 5800e6);
  StringMap::set(stored, "rangeOtherFrom", 900.0);
  StringMap::set(stored, "rangeOtherTo", 1200.0);
  StringMap::set(stored, "memoryUsageLimit", (uint32_t)200);
  StringMap::set(stored, "sampleTime", (uint32_t)4);
  StringMap::set(stored, "peakHoldTime", (uint32_t)30);
  w->load(*stored);
  EXPECT_EQ(w->getRange24()[2], 2410e6);
  EXPECT_EQ(w->getRange24()[3], 2450e6);
  EXPECT_EQ(w->getRange5()[0], 4800e6);  // the slider's limits
  EXPECT_EQ(w->getRange5()[1], 7000e6);

  StringMap::Holder saved;
  StringMap::make(saved);
  w->save(saved);
  const char* doubles[] = {"range24From", "range24To", "range5From", "range5To", "rangeOtherFrom", "rangeOtherTo"};
  for (const char* key : doubles) EXPECT_EQ(saved->getDouble(key, -1), stored->getDouble(key, -2)) << key;
  const char* numbers[] = {"band", "memoryUsageLimit", "sampleTime", "peakHoldTime"};
  for (const char* key : numbers) EXPECT_EQ(saved->getInt(key, -1), stored->getInt(key, -2)) << key;

  // The forms show the stored values: "Start" sends them.
  loadInterfaces(7, {record(3, "wlan1"), record(4, "wlan2")});
  w->getButtons()->clickItem(SpectralScanWindow::BUTTON_START);
  ASSERT_TRUE(w->isRunning());
  std::vector<nv::message> starts = sent(SPECTRAL_START);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].getU32(nv::STD_ID), 3u);
  EXPECT_EQ(starts[0].getU32(SPECTRAL_RANGE_KIND), 0u);
  EXPECT_EQ(starts[0].getU32(SPECTRAL_FROM), 2410u);
  EXPECT_EQ(starts[0].getU32(SPECTRAL_TO), 2450u);
  EXPECT_EQ(starts[0].getU32(SPECTRAL_SAMPLE_VALUE), 1000u);
  EXPECT_EQ(text(w->getData()->getPeakLine()->getName()), "30 second peak");
  EXPECT_EQ(text(w->getWindow()->getText()), "Spectral Scan gw");

  // "current channel": kind 3 with the range of the run before.
  connection->deliver(replyTo(starts[0]));
  StringMap::set(stored, "band", (uint32_t)BAND_CURRENT_CHANNEL);
  w->load(*stored);
  w->getButtons()->clickItem(SpectralScanWindow::BUTTON_START);
  starts = sent(SPECTRAL_START);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(sent(SPECTRAL_STOP).size(), 1u);  // the first run stopped before
  EXPECT_EQ(starts[1].getU32(SPECTRAL_RANGE_KIND), 3u);
  EXPECT_EQ(starts[1].getU32(SPECTRAL_FROM), 2410u);
  EXPECT_EQ(starts[1].getU32(SPECTRAL_TO), 2450u);

  // "other": the range typed as "a-b", in MHz.
  StringMap::set(stored, "band", (uint32_t)BAND_OTHER);
  w->load(*stored);
  w->getButtons()->clickItem(SpectralScanWindow::BUTTON_START);
  starts = sent(SPECTRAL_START);
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(starts[2].getU32(SPECTRAL_RANGE_KIND), 0u);
  EXPECT_EQ(starts[2].getU32(SPECTRAL_FROM), 900u);
  EXPECT_EQ(starts[2].getU32(SPECTRAL_TO), 1200u);
}

TEST_F(SpectralScanTest, MemoryEstimateAndLimit) {
  Ptr<SpectralScanWindow> w(new SpectralScanWindow(session, 7, NONE));
  StringMap::Holder stored;
  StringMap::make(stored);
  StringMap::set(stored, "memoryUsageLimit", (uint32_t)1);
  w->load(*stored);
  loadInterfaces(7, {record(3, "wlan1")});
  w->getButtons()->clickItem(SpectralScanWindow::BUTTON_START);
  connection->deliver(replyTo(sent(SPECTRAL_START)[0]));
  // 3 bins: a = 123, and 123 + 41 + 13 + 4 + 1 + 0 per sample.
  answerFetch({sample(1000000, {-50, -60, -70})});
  EXPECT_EQ(w->getData()->getMemoryUsage(), 182u);
  EXPECT_EQ(w->getSettings()->memoryUsage, 182u);
  EXPECT_FALSE(w->getData()->isDroppingOldest());

  // 2000 bins: 3173 bytes a sample; the 331st passes 1 MB.
  std::vector<int> wide(2000, -60);
  std::vector<nv::message> burst;
  for (uint64_t i = 0; i < 400; ++i) burst.push_back(sample(2000000 + i * 10000, wide));
  answerFetch(burst);
  EXPECT_TRUE(w->getData()->isDroppingOldest());
  EXPECT_EQ(w->getData()->getMemoryUsage(), 1u << 20);
  EXPECT_EQ(w->getSettings()->memoryUsage, 1u << 20);
  // From now on the history keeps its size.
  uint32_t kept = w->getData()->getHistory()->level(0)->size();
  burst.clear();
  for (uint64_t i = 0; i < 20; ++i) burst.push_back(sample(6000000 + i * 10000, wide));
  answerFetch(burst);
  EXPECT_EQ(w->getData()->getHistory()->level(0)->size(), kept);
  EXPECT_TRUE(w->isRunning());
}

TEST_F(SpectralScanTest, EveryLaunchOpensAScanOfItsOwn) {
  WindowManager* manager = session->windowManager();
  AMirror* devices = session->mirrorOf<Device>();
  Device* gw = static_cast<Device*>(devices->find(7));
  // The settings the window left last time: the first run scans their band.
  StringMap::Holder stored, windows, layout;
  StringMap::make(stored);
  StringMap::make(windows);
  StringMap::make(layout);
  StringMap::set(stored, "band", (uint32_t)BAND_24GHZ);
  StringMap::set(stored, "range24From", 2420e6);
  StringMap::set(stored, "range24To", 2480e6);
  StringMap::setMap(windows, "spectral scan", *stored);
  StringMap::setMap(layout, "window-settings", *windows);
  manager->load(*layout);
  openSpectralScanWindow(session, gw, 3);
  EXPECT_EQ(manager->size(), 1u);
  timers.tick(0);
  ASSERT_EQ(sent(SPECTRAL_START).size(), 1u);
  EXPECT_EQ(sent(SPECTRAL_START)[0].getU32(SPECTRAL_FROM), 2420u);
  EXPECT_EQ(sent(SPECTRAL_START)[0].getU32(SPECTRAL_TO), 2480u);
  // The same router again: a second scan of its own, started at once.
  openSpectralScanWindow(session, gw, 3);
  timers.tick(0);
  EXPECT_EQ(manager->size(), 2u);
  EXPECT_EQ(sent(SPECTRAL_START).size(), 2u);
  // Another router without an interface, and no router at all: idle windows.
  openSpectralScanWindow(session, static_cast<Device*>(devices->find(8)), NONE);
  openSpectralScanWindow(session, nullptr, NONE);
  timers.tick(0);
  EXPECT_EQ(manager->size(), 4u);
  EXPECT_EQ(sent(SPECTRAL_START).size(), 2u);
  // Without a session nothing opens.
  openSpectralScanWindow(nullptr, gw, 3);
  EXPECT_EQ(manager->size(), 4u);
  manager->closeAll();
  EXPECT_EQ(manager->size(), 0u);
  EXPECT_EQ(sent(SPECTRAL_STOP).size(), 2u);  // the running ones stopped as they closed
}

}  // namespace

// Opened as the launcher opens it, the window takes the width its forms ask for, not the
// screen's: the second form (the sample time, peak hold, memory limit and the "Memory Usage"
// reading) lies within the client area, beside the first.
TEST_F(SpectralScanTest, OpensAtItsOwnWidthWithBothFormsShown) {
  WindowManager* manager = session->windowManager();
  Ptr<SpectralScanWindow> w(new SpectralScanWindow(session, 7, 3));
  ASSERT_TRUE(w->getWindow());
  manager->open(w, string("spectral scan"), 0, nullptr);
  HWND top = w->getWindow()->getHandle();
  RECT frame, client, form;
  GetWindowRect(top, &frame);
  GetClientRect(top, &client);
  EXPECT_LT(frame.right - frame.left, 1000);
  HWND second = w->getSecondForm()->getLayout()->getWindow()->getHandle();
  ASSERT_TRUE(IsWindowVisible(second));
  GetWindowRect(second, &form);
  MapWindowPoints(nullptr, top, (POINT*)&form, 2);
  EXPECT_GT(form.left, client.left);
  EXPECT_LE(form.right, client.right) << form.left << ".." << form.right << " of " << client.right;
  EXPECT_LT(form.right - form.left, 500);
}

}  // namespace radio_scan_window_test
