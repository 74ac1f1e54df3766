/*
 * Builds the requests that start, poll and stop a spectral scan, turns the replies into checked
 * samples, and feeds those to the objects the charts draw. A reply passes through
 * readSpectralFetch and readSpectralSample, and its samples then go to
 * SpectralScanData::addSample. That method updates the held peak and the lines at once, but holds
 * the first samples back until the density histogram can be set up. Call reset before each new
 * run, because the history, the memory count and the priming state belong to a single run.
 */
#include "client/tools/core/radio_scan.h"
#include "base/format.h"
#include "base/ostream.h"
#include "message/vocabulary.h"

namespace {

nv::message toHandler(uint32_t deviceId, uint32_t interfaceId, uint32_t command) {
  nv::message m;
  m.setU32Array(nv::SYS_TO, makeDevicePath(deviceId, SPECTRAL_HANDLER, SPECTRAL_SUB));
  m.setU32(nv::SYS_CMD, command);
  m.setU32(nv::STD_ID, interfaceId);
  return m;
}

vector<int8_t> levelsOf(const nv::message& m, uint32_t key) {
  nv::bytes raw = m.getRaw(key);
  vector<int8_t> out;
  out.resize(raw.size());
  // The raw byte is reread as a signed value, so 0xA1 (161) becomes -95.
  for (uint32_t i = 0; i < raw.size(); ++i) out[i] = (int8_t)raw[i];
  return out;
}

}  // namespace

// The chosen range is written back into the settings as well as into the message, so s must be the
// caller's own object and not a temporary copy if the last request is to be shown.
nv::message makeSpectralStart(SpectralScanSettings& s, string* rangeLog) {
  switch (s.band) {
    case BAND_OTHER:
      s.rangeKind = 0;
      s.fromMhz = s.rangeOther[0];
      s.toMhz = s.rangeOther[1];
      if (rangeLog) *rangeLog = formatString("other range: %u-%u", s.fromMhz, s.toMhz);
      break;
    case BAND_CURRENT_CHANNEL:
      s.rangeKind = 3;  // the from and to of the last run stay
      if (rangeLog) *rangeLog = string();
      break;
    default: {
      // Only BAND_24GHZ selects range24; any other value that reaches this branch uses range5.
      const double* r = s.band == BAND_24GHZ ? s.range24 : s.range5;
      s.rangeKind = 0;
      // Hz become whole MHz and the cast drops the fraction: 2412.5e6 gives 2412.
      s.fromMhz = (uint32_t)(r[0] / 1000000);
      s.toMhz = (uint32_t)(r[1] / 1000000);
      if (rangeLog)
        *rangeLog = formatString("%s range: %u-%u", s.band == BAND_24GHZ ? "24G" : "5G", s.fromMhz, s.toMhz);
      break;
    }
  }
  nv::message m = toHandler(s.deviceId, s.interfaceId, SPECTRAL_START);
  m.setU32(SPECTRAL_RANGE_KIND, s.rangeKind);
  m.setU32(SPECTRAL_FROM, s.fromMhz);
  m.setU32(SPECTRAL_TO, s.toMhz);
  m.setU32(SPECTRAL_SAMPLE_VALUE, s.sampleTime * 250u);
  return m;
}

nv::message makeSpectralFetch(uint32_t deviceId, uint32_t interfaceId) {
  return toHandler(deviceId, interfaceId, SPECTRAL_FETCH);
}

nv::message makeSpectralStop(uint32_t deviceId, uint32_t interfaceId) {
  return toHandler(deviceId, interfaceId, SPECTRAL_STOP);
}

void widenInterference(InterferenceRecord& r) {
  if (r.endKhz - r.startKhz >= 5000u) return;  // unsigned: a reversed band is left alone
  // The difference wraps below zero and adding 5000 brings it back, so c is half the missing
  // width. For 2412000-2413000 kHz it is (5000 - 1000) / 2 = 2000, and the band becomes
  // 2410000-2415000.
  uint32_t c = (r.startKhz - r.endKhz + 5000u) >> 1;
  // Each end stops at the limit of the 32-bit range instead of wrapping; what is cut off at one
  // end is not added to the other.
  r.startKhz = c > r.startKhz ? 0 : r.startKhz - c;
  r.endKhz = r.endKhz > 0xFFFFFFFFu - c ? 0xFFFFFFFFu : r.endKhz + c;
}

// On false, out may be partly filled and must not be used. On true, why can still hold a note
// about interference arrays of different lengths, so text in why does not by itself mean failure.
bool readSpectralSample(const nv::message& m, SpectralSample& out, string* why) {
  out.maximum = levelsOf(m, SPECTRAL_MAXIMUM);
  if (out.maximum.size() < 2) {
    if (why) *why = formatString("fewer than 2 levels (%u)", out.maximum.size());
    return false;
  }
  out.average = levelsOf(m, SPECTRAL_AVERAGE);
  out.fromMhz = m.getU32(SPECTRAL_FROM, 0);
  out.toMhz = m.getU32(SPECTRAL_TO, 0);
  // The bins lie evenly between the band's ends: without a width they have no frequencies.
  if (out.toMhz <= out.fromMhz) {
    if (why)
      *why = formatString(
          out.toMhz == out.fromMhz ? "band %u-%u MHz has no width" : "band %u-%u MHz ends before it starts",
          out.fromMhz, out.toMhz);
    return false;
  }
  out.micros = m.getU64(SPECTRAL_TIME, 0);
  vector<uint32_t> classes = m.getU32Array(SPECTRAL_CLASSES), numbers = m.getU32Array(SPECTRAL_NUMBERS),
                   starts = m.getU32Array(SPECTRAL_STARTS), ends = m.getU32Array(SPECTRAL_ENDS);
  // The shortest array decides how many sources are read, which keeps every index below valid:
  // lengths 3/3/2/3 give two sources.
  uint32_t n = classes.size();
  if (numbers.size() < n) n = numbers.size();
  if (starts.size() < n) n = starts.size();
  if (ends.size() < n) n = ends.size();
  if (why && (n != classes.size() || n != numbers.size() || n != starts.size() || n != ends.size()))
    *why = formatString("interference arrays of unequal lengths %u/%u/%u/%u: %u sources taken", classes.size(),
                        numbers.size(), starts.size(), ends.size(), n);
  out.sources.clear();
  for (uint32_t i = 0; i < n; ++i) {
    InterferenceRecord r{classes[i], numbers[i], starts[i], ends[i]};
    widenInterference(r);
    out.sources.push_back(r);
  }
  return true;
}

// Good samples are appended, so whatever out already holds stays in front of them.
uint32_t readSpectralFetch(const nv::message& reply, vector<SpectralSample>& out) {
  vector<nv::bytes> objects = reply.getMessageArray(nv::STD_OBJS);
  uint32_t left = 0;
  for (uint32_t i = 0; i < objects.size(); ++i) {
    bool ok = false;
    nv::message m(objects[i], &ok);
    SpectralSample s;
    // Declared inside the loop so that a note from one sample cannot be logged again for the next.
    string why;
    if (!ok) {
      cout << "SpectralScanWindow: sample " << i << " is no message: left out" << endl;
      ++left;
      continue;
    }
    if (!readSpectralSample(m, s, &why)) {
      cout << "SpectralScanWindow: sample " << i << " left out: " << why << endl;
      ++left;
      continue;
    }
    if (why.size()) cout << "SpectralScanWindow: sample " << i << ": " << why << endl;
    out.push_back(s);
  }
  return left;
}

// ---- one run ---------------------------------------------------------------------------------

SpectralScanData::SpectralScanData()
    : maxLine(new SpectrumLine("current max")),
      peakLine(new SpectrumLine("peak")),
      averageLine(new SpectrumLine("current average")),
      bands(new InterferenceBands),
      memoryUsage(0),
      memoryLimit(0),
      dropping(false),
      primed(false),
      suggestedScale(0) {
  // Creates the first history and histogram, so the getters return objects even before the
  // caller's own reset. The lines must already exist, since reset writes to them.
  reset(10, 100);
}

SpectralScanData::~SpectralScanData() {}

void SpectralScanData::reset(uint32_t peakHoldSeconds, uint32_t memoryLimitMb) {
  buffered.clear();
  primed = false;
  suggestedScale = 0;
  history = new WaterfallHistory;
  // The histogram is built on level 0 of the new history, so the two are replaced together and in
  // this order.
  density = new DensityHistogram(history->level(0));
  peak.setWindow((uint64_t)peakHoldSeconds * 1000000u);
  peak.clear();
  memoryUsage = 0;
  // Megabytes to bytes: 100 becomes 104857600. The cast comes first so that 4096 MB and more do
  // not overflow 32 bits.
  memoryLimit = (uint64_t)memoryLimitMb << 20;
  dropping = false;
  SpectrumLine* lines[] = {peakLine, maxLine, averageLine};
  for (SpectrumLine* l : lines) {
    l->setSpan(0, 0);
    l->setBins(vector<int8_t>());
    l->changed();
  }
  peakLine->rename(formatString("%u second peak", peakHoldSeconds));
}

void SpectralScanData::addSample(const SpectralSample& s, uint64_t now) {
  // The same test as in readSpectralSample, repeated for samples that did not come through it.
  if (s.maximum.size() < 2 || s.toMhz <= s.fromMhz) return;
  memoryUsage += spectralMemoryEstimate(s.maximum.size());
  if (memoryUsage > memoryLimit) {
    // dropOldest is called once per run, at the first overflow. From then on the count is pinned
    // to the limit, so each further sample exceeds it again and is pinned again.
    if (!dropping) history->dropOldest();
    dropping = true;
    memoryUsage = memoryLimit;
  }
  peak.add(s.maximum, now);
  peak.update(now);

  double from = s.fromMhz * 1000000.0, to = s.toMhz * 1000000.0;
  maxLine->setSpan(from, to);
  maxLine->setBins(s.maximum);
  peakLine->setSpan(from, to);
  peakLine->setBins(peak.getResult());
  averageLine->setSpan(from, to);
  averageLine->setBins(s.average);
  maxLine->changed();
  peakLine->changed();
  averageLine->changed();

  // A sample without sources leaves the bands of an earlier one on display.
  if (s.sources.size()) bands->setRecords(s.sources);

  double t = s.micros / 1000000.0;
  if (primed) {
    history->addSample(t, from, to, s.maximum);
    return;
  }
  // The histogram needs the bin count and the band, and the scale needs several times, so samples
  // wait here until PRIME_SAMPLES have come.
  buffered.push_back(Buffered{t, s.maximum});
  if (buffered.size() < PRIME_SAMPLES) return;
  density->init(s.maximum.size(), from, to);
  // Buffered entries keep no band of their own; they are replayed in arrival order with the band
  // of the sample that completed the priming.
  for (uint32_t i = 0; i < buffered.size(); ++i) history->addSample(buffered[i].time, from, to, buffered[i].levels);
  // Three samples have two gaps: times 1.0, 1.2 and 1.5 s give 0.5 / 2 = 0.25. This must be worked
  // out before the buffer is cleared.
  suggestedScale = (buffered[buffered.size() - 1].time - buffered[0].time) / (buffered.size() - 1);
  buffered.clear();
  primed = true;
  cout << "SpectralScanWindow: suggested z scale: " << suggestedScale << " z per pix" << endl;
}

uint64_t spectralMemoryEstimate(uint32_t bins) {
  // Each coarser level is counted as a third of the one before, with 120 bytes added to every
  // sample. For 123 bins a is 243, and 243 + 81 + 27 + 9 + 3 + 1 = 364.
  uint64_t a = (uint64_t)bins + 120;
  return a + a / 3 + a / 9 + a / 27 + a / 81 + a / 243;
}

uint64_t TickClock64::extend(uint32_t ticks) {
  // Unsigned subtraction gives the right distance across a wrap: from 0xFFFFFFF0 to 0x10 is 32
  // ticks. The first reading only sets the base and returns 0.
  if (started) total += (uint32_t)(ticks - last);
  started = true;
  last = ticks;
  return total;
}
