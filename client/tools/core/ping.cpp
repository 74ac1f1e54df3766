/*
 * Builds echo requests and keeps the statistics of their replies. The caller reports each request
 * through sent() and each reply through onReply(), and the loss, average and summary are worked
 * out from those counters when asked for. reset() clears the counters but keeps the settings.
 */
#include "client/tools/core/ping.h"
#include "base/format.h"
#include "message/vocabulary.h"

nv::message makeEchoRequest(uint32_t agent, uint32_t address, uint32_t interval, uint32_t size, uint32_t ttl) {
  nv::message m;
  m.setU32Array(nv::SYS_TO, makeDevicePath(agent, ECHO_HANDLER, 0xFFFFFFFFu));
  m.setU32(nv::SYS_CMD, ECHO_CMD);
  m.setU32(ECHO_ADDRESS, address);
  m.setU32(ECHO_INTERVAL, interval);
  m.setU32(ECHO_SIZE, size);
  m.setU32(ECHO_TTL, ttl);
  return m;
}

string pingTimeText(uint32_t ms) { return ms == 0 ? string("<1 ms") : formatString("%u ms", ms); }

PingSession::PingSession() { reset(); }

void PingSession::reset() {
  transmitted = received = total = maximum = minimum = 0;
  hasMinimum = false;
}

PingReplyRow* PingSession::onReply(const nv::message& reply) {
  PingReplyRow* row = new PingReplyRow;
  // Read before the error test, so that an error row names its host too.
  row->host = reply.getU32(ECHO_ADDRESS, 0);
  if (reply.isError()) {
    row->status = nv::errorText(reply);
    return row;
  }
  uint32_t t = reply.getU32(ECHO_TIME, 0);
  row->time = pingTimeText(t);
  row->size = reply.getU32(ECHO_SIZE, 0);
  row->ttl = reply.getU32(ECHO_TTL, 0);
  ++received;
  total += t;
  if (t > maximum) maximum = t;
  // A time of 0 is valid, so a flag and not the value tells whether a minimum exists.
  if (!hasMinimum || t < minimum) minimum = t;
  hasMinimum = true;
  return row;
}

uint32_t PingSession::lossPercent() const {
  if (transmitted == 0) return 0;
  // Capped so that surplus replies give 0% and don't wrap below zero; 64 bits keep the product
  // from overflowing. For 2 of 3, 200 / 3 is 66, so the loss is 34%.
  uint64_t got = received < transmitted ? received : transmitted;
  return (uint32_t)(100 - got * 100 / transmitted);
}

// The cast comes before the division, so 7 ms over 2 replies gives 3.5.
double PingSession::average() const { return received ? (double)total / received : 0.0; }

string PingSession::summary() const {
  return formatString("%u %s, %u %s, %u%% %s, %s = %u/%.1f/%u ms", transmitted, "transmitted", received, "received",
                      lossPercent(), "packet loss", "round trip min/avg/max", hasMinimum ? minimum : 0, average(),
                      maximum);
}
