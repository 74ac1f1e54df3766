#include "gui/core/peakhold.h"
#include "base/diag.h"

namespace {
// tickMicros counts the 32-bit millisecond tick times 1000, so it wraps after this many
// microseconds (49.7 days).
const uint64_t TICK_PERIOD = 4294967296ull * 1000;

// Microseconds from then to now across one wrap of the tick count.
uint64_t age(uint64_t then, uint64_t now) { return now >= then ? now - then : now + TICK_PERIOD - then; }
}  // namespace

PeakHold::PeakHold() : holdTime(0), clock(tickMicros) {}

void PeakHold::add(const vector<int8_t>& reading) {
  if (!history.empty() && history.back().bytes.size() != reading.size()) history.clear();
  history.push_back(Reading{clock(), reading});
}

void PeakHold::update() {
  uint64_t now = clock();
  // A reading goes when its time is not later than now minus the hold time; measured as an
  // age, so that neither a hold time longer than the uptime nor the tick count's wrap keeps
  // or drops readings wrongly.
  uint32_t expired = 0;
  while (expired < history.size() && age(history[expired].time, now) >= holdTime) ++expired;
  history.erase(history.begin(), history.begin() + expired);
  result.clear();
  if (history.empty()) return;
  uint32_t n = history.back().bytes.size();
  result.assign(n, (int8_t)-128);
  for (const Reading& r : history) {
    uint32_t m = r.bytes.size() < n ? r.bytes.size() : n;
    for (uint32_t i = 0; i < m; ++i) {
      int8_t b = r.bytes[i];
      if (b != 127 && b > result[i]) result[i] = b;
    }
  }
}
