/*
 * The counter hop carries the whole state: -1 is idle, 0 is started, 1 to 255 is the TTL on trial.
 */
#include "client/tools/core/traceroute.h"
#include "base/displaytext.h"
#include "client/tools/core/ping.h"

bool TracerouteTrace::nextProbe() {
  if (hop == -1) return false;
  ++hop;
  if (hop > (int32_t)LAST_HOP) {
    hop = -1;
    return false;
  }
  return true;
}

nv::message TracerouteTrace::request() const {
  return makeEchoRequest(settings.agent, settings.address, settings.timeout, settings.size, hop > 0 ? (uint32_t)hop : 0);
}

TracerouteStep TracerouteTrace::onReply(const nv::message& reply, TracerouteHopRow* row) {
  // Hop 0 is refused as well: the trace has started, but no probe can have been answered yet.
  if (hop <= 0) return TRACE_IGNORE;
  string status = reply.getString(ECHO_STATUS);
  row->hop = (uint32_t)hop;
  row->host = reply.getU32(ECHO_ADDRESS, 0);
  if (status == string("TTL exceeded")) {
    row->time = formatMilliseconds(reply.getU32(ECHO_TIME, 0));
    return TRACE_NEXT;
  }
  // Another status text ends this hop, not the trace, and stands in the time column.
  if (status.length()) {
    row->time = status;
    return TRACE_NEXT;
  }
  if (reply.isError()) {
    row->time = nv::errorText(reply);
    return TRACE_NEXT;
  }
  row->time = formatMilliseconds(reply.getU32(ECHO_TIME, 0));
  hop = -1;
  return TRACE_DONE;
}

bool TracerouteTrace::stop() {
  if (hop == -1) return false;
  hop = -1;
  return true;
}
