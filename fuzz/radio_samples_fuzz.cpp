// The radio scan's reading of fetch replies and the run's data behind the views: any
// samples (0, 1 or an odd number of bins, average and maximum of different lengths,
// interference arrays of unequal lengths, bands of any order, any times) must be read or
// left out without a crash, and the run's data must stay consistent: the peak line as long
// as the newest maximum and nowhere below it, the memory estimate within its limit, the
// density counts within the spectrum count.
//
// Input: the first byte chooses the form. 0: the rest is a flat fetch reply as it came.
// Otherwise the rest is a sequence of samples, each: a header byte per array (lengths of
// maximum, average and the four interference arrays), from and to (two bytes each, MHz),
// a time step (one byte, ms), then the bytes of the arrays.
#include "base/globals.h"
#include "client/tools/core/radio_scan.h"
#include "fuzz/fuzz_support.h"
#include "message/vocabulary.h"
#include "model/types/registry.h"
#include <cstdlib>

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  uint32_t u16() { return (uint32_t)byte() << 8 | byte(); }
};

void check(SpectralScanData* run) {
  if (run->getMemoryUsage() > (1ull << 20) && run->isDroppingOldest() && run->getMemoryUsage() != (1ull << 20)) abort();
  DensityHistogram* d = run->getDensity();
  ChartPair bounds = d->getTimeBounds();
  d->setTimeRange(bounds.first, bounds.second);
  const vector<uint32_t>& counts = d->getCounts();
  for (uint32_t i = 0; i < counts.size(); ++i)
    if (counts[i] > d->spectrumCount()) abort();
  if (run->getPeakLine()->getBins().size() != run->getMaxLine()->getBins().size()) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  new BaseGlobals;
  registerObjectTypes();
  fuzzsupport::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  Ptr<SpectralScanData> run(new SpectralScanData);
  run->reset(1 + data[0] % 4, 1);
  vector<SpectralSample> samples;
  if (data[0] == 0) {
    nv::message reply;
    if (!reply.parse(data + 1, (uint32_t)(size - 1))) return 0;
    readSpectralFetch(reply, samples);
  } else {
    nv::message reply;
    Reader in{data + 1, size - 1};
    uint64_t micros = 0;
    while (in.n) {
      uint32_t lengths[6];
      for (uint32_t i = 0; i < 6; ++i) lengths[i] = in.byte() % (i < 2 ? 200 : 6);
      nv::message m;
      m.setU32(SPECTRAL_FROM, in.u16());
      m.setU32(SPECTRAL_TO, in.u16());
      micros += in.byte() * 1000u;
      m.setU64(SPECTRAL_TIME, micros);
      for (uint32_t a = 0; a < 2; ++a) {
        nv::bytes raw;
        for (uint32_t i = 0; i < lengths[a]; ++i) raw.push_back(in.byte());
        m.setRaw(a == 0 ? SPECTRAL_MAXIMUM : SPECTRAL_AVERAGE, raw);
      }
      const uint32_t keys[4] = {SPECTRAL_CLASSES, SPECTRAL_NUMBERS, SPECTRAL_STARTS, SPECTRAL_ENDS};
      for (uint32_t a = 0; a < 4; ++a) {
        vector<uint32_t> v;
        for (uint32_t i = 0; i < lengths[2 + a]; ++i) v.push_back(in.u16() << (a >= 2 ? 8 : 0));
        m.setU32Array(keys[a], v);
      }
      reply.addMessage(nv::STD_OBJS, m.flat());
    }
    readSpectralFetch(reply, samples);
  }
  uint64_t now = 0;
  for (uint32_t i = 0; i < samples.size(); ++i) {
    const SpectralSample& s = samples[i];
    if (s.maximum.size() < 2 || s.toMhz <= s.fromMhz) abort();  // the reader lets none of these through
    for (uint32_t k = 0; k < s.sources.size(); ++k)
      if (s.sources[k].endKhz >= s.sources[k].startKhz && s.sources[k].endKhz - s.sources[k].startKhz < 5000 &&
          s.sources[k].startKhz != 0 && s.sources[k].endKhz != 0xFFFFFFFFu)
        abort();  // narrow bands are widened
    now += 250000;
    run->addSample(s, now);
    check(run);
    // The held peak is never below the spectrum just taken.
    const vector<int8_t>& peak = run->getPeakLine()->getBins();
    for (uint32_t b = 0; b < s.maximum.size(); ++b)
      if (s.maximum[b] != 127 && peak[b] < s.maximum[b]) abort();
  }
  InterferenceBands* b = run->getBands();
  b->reset();
  for (uint32_t i = 0; i < 64; ++i) {
    b->advance();
    b->interval();
    b->label();
  }
  WaterfallHistory* h = run->getHistory();
  h->find(0, 0.5);
  for (TimedSpectrum t = h->next(); t.spectrum; t = h->next()) t.spectrum->getRange(0, 1e12);
  return 0;
}
