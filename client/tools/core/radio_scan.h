// The spectral scan of a router's wireless interface, without a window: the requests to the
// router's handler 88 sub 18 (start, fetch, stop), the reading of the samples a fetch
// returns, the held peak, and the data of one run that the views show (the waterfall
// history with its density histogram, the three spectrum lines, the interference bands).
// SpectralScanWindow (client/tools/radio_scan_window.h) drives one SpectralScanData:
//
//   Ptr<SpectralScanData> run = new SpectralScanData;
//   run->reset(peakHoldSeconds, memoryLimitMb);       // a new history and histogram
//   nv::message start = makeSpectralStart(params);    ... then fetch in a loop:
//   vector<SpectralSample> samples;
//   readSpectralFetch(reply, samples);                // bad samples logged and left out
//   for (...) run->addSample(samples[i], clock.microseconds());
//
// Samples are checked before use: fewer than two bins and a band whose end is not above its
// start (equal ends included: its bins would have no frequencies) leave a sample out, and
// the interference arrays are taken only as far as all four reach. No Win32.
#pragma once
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "client/charts/core/scan_data.h"
#include "gui/core/peakhold.h"
#include "message/message.h"
#include "model/baseobject.h"
#include <cstdint>

const uint32_t SPECTRAL_HANDLER = 88;
const uint32_t SPECTRAL_SUB = 18;
enum SpectralCommand : uint32_t { SPECTRAL_START = 1, SPECTRAL_STOP = 2, SPECTRAL_FETCH = 6 };
const uint32_t SPECTRAL_FETCH_TIMEOUT_MS = 30000;
// Keys of a sample.
enum SpectralKey : uint32_t {
  SPECTRAL_FROM = 5,  // u32 MHz
  SPECTRAL_TO = 6,
  SPECTRAL_RANGE_KIND = 7,
  SPECTRAL_AVERAGE = 10,  // raw, signed dBm per bin, 127 none
  SPECTRAL_MAXIMUM = 11,
  SPECTRAL_TIME = 12,  // u64 microseconds
  SPECTRAL_CLASSES = 13,
  SPECTRAL_NUMBERS = 14,
  SPECTRAL_STARTS = 15,  // kHz
  SPECTRAL_ENDS = 16,
  SPECTRAL_SAMPLE_VALUE = 17,
};
enum SpectralBand : uint32_t { BAND_24GHZ = 0, BAND_5GHZ = 1, BAND_CURRENT_CHANNEL = 2, BAND_OTHER = 3 };

// What the two forms edit and the window keeps.
class SpectralScanSettings : public BaseObject {
public:
  uint32_t deviceId = 0xFFFFFFFFu;
  uint32_t interfaceId = 0xFFFFFFFFu;
  uint32_t band = BAND_5GHZ;
  double range24[2] = {2400e6, 2500e6};  // Hz
  double range5[2] = {4800e6, 6000e6};
  uint32_t rangeOther[2] = {500, 800};  // MHz, smaller first
  uint32_t sampleTime = 10;             // ms
  uint32_t peakHoldTime = 10;           // s
  uint32_t memoryLimit = 100;           // MB
  uint64_t memoryUsage = 0;             // bytes, shown read-only
  // The request's range of the last start: kind 0 a range, 3 the current channel.
  uint32_t rangeKind = 0;
  uint32_t fromMhz = 0, toMhz = 0;
};

// The start request of the settings (range kind, from and to by band; the sample value
// sample time x 250). The log line of the range goes to out when given.
nv::message makeSpectralStart(SpectralScanSettings& s, string* rangeLog);
nv::message makeSpectralFetch(uint32_t deviceId, uint32_t interfaceId);
nv::message makeSpectralStop(uint32_t deviceId, uint32_t interfaceId);

struct SpectralSample {
  uint64_t micros = 0;
  vector<int8_t> average, maximum;
  uint32_t fromMhz = 0, toMhz = 0;
  vector<InterferenceRecord> sources;
};

// One sample; false (why says so) when it is to be ignored.
bool readSpectralSample(const nv::message& m, SpectralSample& out, string* why);
// Every element of STD_OBJS that parses as a message and holds a usable sample; the
// number of elements left out.
uint32_t readSpectralFetch(const nv::message& reply, vector<SpectralSample>& out);
// A band narrower than 5000 kHz widened to 5000 around its centre, kept within 0 ..
// 0xFFFFFFFF.
void widenInterference(InterferenceRecord& r);

// The bytes a sample of n bins takes in the history's six levels.
uint64_t spectralMemoryEstimate(uint32_t bins);

// The data of one run.
class SpectralScanData : public IBase {
public:
  static const uint32_t PRIME_SAMPLES = 3;

  SpectralScanData();
  ~SpectralScanData() override;
  // A new history and histogram, the peak hold emptied, the lines' spans back to (0, 0),
  // the peak line named "<seconds> second peak", memory 0, not primed.
  void reset(uint32_t peakHoldSeconds, uint32_t memoryLimitMb);
  // Memory, peak hold, lines, bands, then the history (buffered until primed).
  void addSample(const SpectralSample& sample, uint64_t nowMicros);

  WaterfallHistory* getHistory() const { return history; }
  DensityHistogram* getDensity() const { return density; }
  SpectrumLine* getMaxLine() const { return maxLine; }
  SpectrumLine* getPeakLine() const { return peakLine; }
  SpectrumLine* getAverageLine() const { return averageLine; }
  InterferenceBands* getBands() const { return bands; }
  uint64_t getMemoryUsage() const { return memoryUsage; }
  bool isPrimed() const { return primed; }
  bool isDroppingOldest() const { return dropping; }
  // The average spacing of the priming samples (seconds), 0 before priming: the
  // waterfall's suggested scale.
  double getSuggestedScale() const { return suggestedScale; }

private:
  struct Buffered {
    double time;
    vector<int8_t> levels;
  };
  Ptr<WaterfallHistory> history;
  Ptr<DensityHistogram> density;
  Ptr<SpectrumLine> maxLine, peakLine, averageLine;
  Ptr<InterferenceBands> bands;
  PeakHold peak;
  uint64_t memoryUsage, memoryLimit;
  bool dropping;
  bool primed;
  double suggestedScale;
  vector<Buffered> buffered;
};

// A 64-bit millisecond clock from a 32-bit tick count that wraps after 49.7 days: each
// reading adds the ticks passed since the previous one (read it at least once per wrap).
class TickClock64 {
public:
  uint64_t extend(uint32_t ticks);

private:
  bool started = false;
  uint32_t last = 0;
  uint64_t total = 0;
};
