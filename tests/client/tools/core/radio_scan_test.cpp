// The spectral scan's requests, the reading of samples, the held peak and the data of one
// run (priming, memory limit, bands).
#include "client/tools/core/radio_scan.h"
#include "message/vocabulary.h"
#include "tests/client/client_test_util.h"
#include <gtest/gtest.h>

namespace radio_scan_test {

using namespace clienttest;

namespace {

// One spectrum as the device reports it: a level is a signed byte, so -50 travels as 0xCE. Maximum
// and average get the same bytes, which keeps their lengths equal. The range is in MHz and the
// time in microseconds.
nv::message sample(uint64_t micros, std::initializer_list<int> max, uint32_t from = 2400, uint32_t to = 2500) {
  nv::message m;
  m.setU64(SPECTRAL_TIME, micros);
  nv::bytes raw;
  for (int x : max) raw.push_back((uint8_t)(int8_t)x);
  m.setRaw(SPECTRAL_MAXIMUM, raw);
  m.setRaw(SPECTRAL_AVERAGE, raw);
  m.setU32(SPECTRAL_FROM, from);
  m.setU32(SPECTRAL_TO, to);
  return m;
}

// EXPECT and not ASSERT, as gtest's fatal checks return without a value and so need a void
// function. The null pointer leaves out the text of the reason.
SpectralSample read(const nv::message& m) {
  SpectralSample s;
  EXPECT_TRUE(readSpectralSample(m, s, nullptr));
  return s;
}

}  // namespace

// The same settings go through all four bands, and the order matters: the request for the current
// channel expects the 4800 of the 5 GHz request before it.
TEST(SpectralScan, StartRequestByBand) {
  SpectralScanSettings s;
  s.deviceId = 4;
  s.interfaceId = 8;
  string log;
  nv::message m = makeSpectralStart(s, &log);  // 5 GHz by default
  EXPECT_EQ(m.getU32Array(nv::SYS_TO), path({103, 78, 4, 88, 18}));
  EXPECT_EQ(m.getU32(nv::SYS_CMD), 1u);
  EXPECT_EQ(m.getU32(nv::STD_ID), 8u);
  EXPECT_EQ(m.getU32(7), 0u);
  EXPECT_EQ(m.getU32(5), 4800u);
  EXPECT_EQ(m.getU32(6), 6000u);
  // 10 ms are 10000 microseconds, so the field counts in units of 4 microseconds.
  EXPECT_EQ(m.getU32(17), 2500u);  // 10 ms
  EXPECT_EQ(text(log), "5G range: 4800-6000");
  s.band = BAND_CURRENT_CHANNEL;
  m = makeSpectralStart(s, &log);
  EXPECT_EQ(m.getU32(7), 3u);
  EXPECT_EQ(m.getU32(5), 4800u);  // the last run's
  s.band = BAND_OTHER;
  m = makeSpectralStart(s, &log);
  EXPECT_EQ(m.getU32(5), 500u);  // the default other range is 500-800, smaller first
  EXPECT_EQ(m.getU32(6), 800u);
  EXPECT_EQ(text(log), "other range: 500-800");
  s.band = BAND_24GHZ;
  m = makeSpectralStart(s, &log);
  EXPECT_EQ(m.getU32(5), 2400u);
  EXPECT_EQ(m.getU32(6), 2500u);
  EXPECT_EQ(makeSpectralFetch(4, 8).getU32(nv::SYS_CMD), 6u);
  EXPECT_EQ(makeSpectralStop(4, 8).getU32(nv::SYS_CMD), 2u);
}

TEST(SpectralScan, SamplesThatAreLeftOut) {
  SpectralSample s;
  string why;
  // Two bins are the least that make a spectrum: none and one are refused, two are read. The same
  // two bins with a reversed range are refused again.
  EXPECT_FALSE(readSpectralSample(sample(1, {}), s, &why));
  EXPECT_FALSE(readSpectralSample(sample(1, {-50}), s, &why));
  EXPECT_TRUE(readSpectralSample(sample(1, {-50, -60}), s, &why));
  EXPECT_FALSE(readSpectralSample(sample(1, {-50, -60}, 2500, 2400), s, &why));
  EXPECT_NE(text(why).find("ends before it starts"), std::string::npos);
  // A fetch reply: one element that is no message, one too short, one good.
  nv::message reply;
  reply.addMessage(nv::STD_OBJS, nv::bytes{1, 2, 3});
  reply.addMessage(nv::STD_OBJS, sample(1, {-50}).flat());
  reply.addMessage(nv::STD_OBJS, sample(2, {-50, -40, -30}).flat());
  vector<SpectralSample> out;
  // The result counts the elements left out, not those read. A bad element does not end the
  // reading, so the good one behind the two bad ones still arrives.
  EXPECT_EQ(readSpectralFetch(reply, out), 2u);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].maximum.size(), 3u);
  EXPECT_EQ(out[0].micros, 2u);
  // An empty array reads nothing.
  out.clear();
  EXPECT_EQ(readSpectralFetch(nv::message(), out), 0u);
  EXPECT_EQ(out.size(), 0u);
}

// The four arrays run in parallel, one index for each source. With lengths 3, 2, 3 and 3 there are
// two complete sources. The sample is still accepted, and the reason text reports the mismatch.
TEST(SpectralScan, InterferenceArraysOfUnequalLengthsAndNarrowBands) {
  nv::message m = sample(1, {-50, -60});
  m.setU32Array(SPECTRAL_CLASSES, vector<uint32_t>{3, 6, 9});
  m.setU32Array(SPECTRAL_NUMBERS, vector<uint32_t>{1, 2});
  m.setU32Array(SPECTRAL_STARTS, vector<uint32_t>{2440000, 1000, 0});
  m.setU32Array(SPECTRAL_ENDS, vector<uint32_t>{2460000, 2000, 0});
  SpectralSample s;
  string why;
  ASSERT_TRUE(readSpectralSample(m, s, &why));
  ASSERT_EQ(s.sources.size(), 2u);  // as far as all four reach
  EXPECT_NE(text(why).find("unequal"), std::string::npos);
  EXPECT_EQ(s.sources[0].startKhz, 2440000u);  // wide enough
  EXPECT_EQ(s.sources[0].endKhz, 2460000u);
  // 1000-2000 widened to 5000 around its centre would start below zero: it starts at 0.
  EXPECT_EQ(s.sources[1].startKhz, 0u);
  // The centre is 1500, so the end is 1500 + 2500 = 4000. The part cut off below zero is not added
  // at the top, and the band stays narrower than 5000.
  EXPECT_EQ(s.sources[1].endKhz, 4000u);
  struct {
    uint32_t start, end, wantStart, wantEnd;
  } cases[] = {
      {10000, 11000, 8000, 13000},                            // widened around the centre
      {10000, 15000, 10000, 15000},                           // exactly 5000: kept
      {20000, 10000, 20000, 10000},                           // reversed: left alone
      {0xFFFFFFFFu - 100, 0xFFFFFFFFu, 0xFFFFFFFFu - 2550, 0xFFFFFFFFu},  // clamped at the top
  };
  for (auto& c : cases) {
    // Class and number are 0 here, as the cases differ in start and end alone. In the last one the
    // centre is 50 below the top: the start moves to 2550 below it, and the end would overflow 32
    // bits without the clamp.
    InterferenceRecord r{0, 0, c.start, c.end};
    widenInterference(r);
    EXPECT_EQ(r.startKhz, c.wantStart) << c.start;
    EXPECT_EQ(r.endKhz, c.wantEnd) << c.start;
  }
}

TEST(SpectralScan, PeakHold) {
  PeakHold p;
  p.setWindow(10000000);
  // 127 marks a bin without a measurement. It must not win as the highest level, so the second bin
  // takes its -70 from the other spectrum.
  p.add(levels({-50, 127, -90}), 1000000);
  p.add(levels({-60, -70, 127}), 2000000);
  p.update(2000000);
  EXPECT_EQ(p.getResult(), levels({-50, -70, -90}));
  // Past the window the first is dropped.
  p.update(11000000);
  EXPECT_EQ(p.getResult(), levels({-60, -70, -128}));
  // Another length starts over.
  p.add(levels({-10, -20}), 11500000);
  p.update(11500000);
  EXPECT_EQ(p.size(), 1u);
  EXPECT_EQ(p.getResult(), levels({-10, -20}));
  // With no spectrum left the result is empty, not a row of -128.
  p.update(30000000);
  EXPECT_EQ(p.getResult().size(), 0u);
}

TEST(SpectralScan, TheFirstTwoSamplesDrawTheLinesAndTheThirdPrimesTheHistory) {
  Ptr<SpectralScanData> run(new SpectralScanData);
  // Ten seconds of peak window and a limit of 100 MB for the history.
  run->reset(10, 100);
  EXPECT_EQ(text(run->getPeakLine()->getName()), "10 second peak");
  run->addSample(read(sample(1000000, {-50, -60, -70})), 1000);
  run->addSample(read(sample(1500000, {-55, -65, -75})), 2000);
  EXPECT_FALSE(run->isPrimed());
  EXPECT_EQ(run->getHistory()->level(0)->size(), 0u);
  EXPECT_EQ(run->getMaxLine()->getBins(), levels({-55, -65, -75}));
  // The samples are half a second apart, so the louder first one is still inside the peak window,
  // while the maximum line already shows the second.
  EXPECT_EQ(run->getPeakLine()->getBins(), levels({-50, -60, -70}));
  EXPECT_EQ(run->getMaxLine()->getBounds(), ChartPair(2400e6, 2500e6));
  run->addSample(read(sample(2000000, {-40, -60, -80})), 3000);
  EXPECT_TRUE(run->isPrimed());
  // The history goes from 0 to 3 at once: the two samples held back enter together with the third.
  EXPECT_EQ(run->getHistory()->level(0)->size(), 3u);
  EXPECT_EQ(run->getHistory()->level(1)->size(), 1u);
  EXPECT_EQ(run->getDensity()->binCount(), 3u);
  // The scale is the spacing of the samples in seconds: 500000 microseconds give 0.5.
  EXPECT_DOUBLE_EQ(run->getSuggestedScale(), 0.5);
  run->addSample(read(sample(2500000, {-40, -60, -80})), 4000);
  EXPECT_EQ(run->getHistory()->level(0)->size(), 4u);
  EXPECT_EQ(run->getMemoryUsage(), 4 * spectralMemoryEstimate(3));
  // A new run starts empty.
  run->reset(5, 100);
  EXPECT_FALSE(run->isPrimed());
  EXPECT_EQ(run->getHistory()->level(0)->size(), 0u);
  EXPECT_EQ(run->getMemoryUsage(), 0u);
  EXPECT_EQ(text(run->getPeakLine()->getName()), "5 second peak");
}

TEST(SpectralScan, PastTheMemoryLimitTheHistoryKeepsItsSize) {
  Ptr<SpectralScanData> run(new SpectralScanData);
  run->reset(10, 1);  // 1 MB
  std::initializer_list<int> bins = {-50, -60};
  uint64_t each = spectralMemoryEstimate(2);
  uint32_t fit = (uint32_t)((1u << 20) / each);
  // Ten samples more than fit, so the limit is certainly passed. The 64-bit factor keeps the times
  // rising; in 32 bits the product would wrap from the 4295th sample on.
  for (uint32_t i = 0; i < fit + 10; ++i) run->addSample(read(sample(1000000ull * (i + 1), bins)), i);
  EXPECT_TRUE(run->isDroppingOldest());
  // Once samples are dropped the usage reads as the limit itself, even where the limit is no
  // multiple of the estimate for one sample.
  EXPECT_EQ(run->getMemoryUsage(), 1u << 20);
  uint32_t kept = run->getHistory()->level(0)->size();
  // One more sample must push out as much as it adds, so the count stays the same.
  run->addSample(read(sample(1000000ull * (fit + 20), bins)), 0);
  EXPECT_EQ(run->getHistory()->level(0)->size(), kept);
}

TEST(SpectralScan, BandsStayWhenASampleReportsNone) {
  Ptr<SpectralScanData> run(new SpectralScanData);
  nv::message m = sample(1, {-50, -60});
  m.setU32Array(SPECTRAL_CLASSES, vector<uint32_t>{3});
  m.setU32Array(SPECTRAL_NUMBERS, vector<uint32_t>{1});
  m.setU32Array(SPECTRAL_STARTS, vector<uint32_t>{2440000});
  m.setU32Array(SPECTRAL_ENDS, vector<uint32_t>{2460000});
  run->addSample(read(m), 0);
  // This sample has no interference arrays at all, and the band of the sample before must survive
  // it.
  run->addSample(read(sample(2, {-50, -60})), 0);
  InterferenceBands* b = run->getBands();
  // The bands are read with a cursor: reset puts it before the first one, and advance has to come
  // before interval and label. Bounds are in Hz, so 2440000 kHz becomes 2440000000.
  b->reset();
  b->advance();
  EXPECT_EQ(b->interval(), ChartPair(2440000000.0, 2460000000.0));
  EXPECT_EQ(text(b->label()), "Microwave oven (1)");
}

TEST(SpectralScan, TheMillisecondClockGoesOnPastTheWrapOfTheTickCount) {
  TickClock64 c;
  // The first tick seen becomes zero, whatever its value; later calls add the distance from the
  // tick before.
  EXPECT_EQ(c.extend(0xFFFFFF00u), 0u);
  EXPECT_EQ(c.extend(0xFFFFFFFFu), 0xFFu);
  // From 0xFFFFFFFF to 0x100 is 0x101 in 32-bit arithmetic, and 0xFF + 0x101 = 0x200. Ticks a full
  // 2^32 ms apart would look the same, so the clock has to be asked more often than that.
  EXPECT_EQ(c.extend(0x100u), 0x200u);  // wrapped
  // 71 minutes of microseconds do not overflow.
  EXPECT_EQ(c.extend(0x100u + 4300000u) * 1000u, (0x200ull + 4300000ull) * 1000u);
}

}  // namespace radio_scan_test
