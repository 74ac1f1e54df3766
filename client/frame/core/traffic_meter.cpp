// Traffic rates of the status bar.
#include "client/frame/core/traffic_meter.h"
#include "base/sizetext.h"
#include "net/client_context.h"

// Turns running totals into rates by comparing each sample with the one before. The counters are
// laid out in a fixed index order that sampling and reading the rates share. Previous values start
// at 0, so the first sample counts everything so far as traffic of its interval.
TrafficMeter::TrafficMeter(uint64_t nowMicros) : sampleTime(nowMicros) {
  for (uint32_t i = 0; i < COUNTERS; ++i) previous[i] = rates[i] = 0;
}

bool TrafficMeter::sample(uint64_t nowMicros, const uint64_t counters[COUNTERS]) {
  if (nowMicros < sampleTime) {
    // The tick count wrapped around (every 49.7 days): the next sample measures from here.
    sampleTime = nowMicros;
    return false;
  }
  // At least 1000 microseconds must have passed, so the division below never has a zero divisor.
  if (nowMicros - sampleTime <= 999) return false;
  uint64_t elapsedMs = (nowMicros - sampleTime) / 1000;
  sampleTime = nowMicros;
  for (uint32_t i = 0; i < COUNTERS; ++i) {
    // 8 bits times 1000 ms: 1500 bytes in 3000 ms give 1500 * 8000 / 3000 = 4000 bits per second.
    rates[i] = counters[i] >= previous[i] ? (counters[i] - previous[i]) * 8000 / elapsedMs : 0;
    previous[i] = counters[i];
  }
  return true;
}

void trafficCounters(const ClientContext& c, uint64_t out[TrafficMeter::COUNTERS]) {
  out[0] = c.bytesSent;
  out[1] = c.bytesReceived;
  out[2] = c.tcpConnections;
  out[3] = c.tcpBytesSent;
  out[4] = c.tcpBytesReceived;
  out[5] = c.udpBytesSent;
  out[6] = c.udpBytesReceived;
  out[7] = c.udpDatagramsSent;
  out[8] = c.udpDatagramsReceived;
}

string rateText(const char* who, uint64_t rx, uint64_t tx) {
  string s(who);
  s.append(": rx ");
  s.append(formatBitRate(rx));
  s.append(" / tx ");
  s.append(formatBitRate(tx));
  return s;
}
