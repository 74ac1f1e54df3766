// The traffic rates of the status bar: the client's nine traffic counters (ClientContext,
// net/client_context.h) sampled about every 3 s into rates in bits per second, and the
// texts "Client: rx <rate> / tx <rate>" and "Server: rx <rate> / tx <rate>".
#pragma once
#include "base/string.h"
#include <cstdint>

class ClientContext;

class TrafficMeter {
public:
  static const uint32_t COUNTERS = 9;
  // Counter order: bytes sent, bytes received, connections made, TCP bytes sent and
  // received, UDP bytes sent and received, UDP packets sent and received.
  enum { BYTES_SENT = 0, BYTES_RECEIVED = 1 };

  // The counters start at 0 and the sample time at nowMicros.
  explicit TrafficMeter(uint64_t nowMicros);
  // When more than 999 microseconds passed since the last sample: each rate becomes
  // (counter - previous) * 8000 / (elapsed microseconds / 1000), the previous values take
  // the counters, and true. A counter below its previous value (a new context) gives 0; a
  // time before the last sample (the tick count wrapped) starts the next sample there.
  bool sample(uint64_t nowMicros, const uint64_t counters[COUNTERS]);
  uint64_t rate(uint32_t i) const { return rates[i]; }

private:
  uint64_t sampleTime;
  uint64_t previous[COUNTERS];
  uint64_t rates[COUNTERS];
};

// The nine counters of a context in the meter's order.
void trafficCounters(const ClientContext& context, uint64_t out[TrafficMeter::COUNTERS]);
// "<who>: rx <rate> / tx <rate>", each rate as a bit rate text ("1.5 kbps").
string rateText(const char* who, uint64_t rxBitsPerSecond, uint64_t txBitsPerSecond);
