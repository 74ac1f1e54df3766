// The hop-by-hop trace of the traceroute tool: one echo request (client/tools/core/ping.h) per hop
// with the hop number as TTL, from hop 1 until the target itself answers or hop 255 has
// been tried. The window (client/tools/traceroute_window.h) asks the trace what to send and what
// a reply means:
//
//   TracerouteTrace trace;
//   trace.start();
//   if (trace.nextProbe()) send(trace.request());  else finish
//   TracerouteStep step = trace.onReply(reply, row);   // row filled unless ignored
//
// No Win32 here: the state machine builds and is tested in both configurations.
#pragma once
#include "base/string.h"
#include "message/message.h"
#include "model/baseobject.h"
#include <cstdint>

// One hop in the traceroute window's table.
class TracerouteHopRow : public BaseObject {
public:
  TracerouteHopRow() : hop(0), host(0) {}
  uint32_t hop;
  uint32_t host;
  string time;  // a round-trip time or a status text
};

struct TracerouteSettings {
  uint32_t agent = 0xFFFFFFFFu;
  uint32_t size = 64;
  uint32_t address = 0;
  uint32_t timeout = 10000;
};

enum TracerouteStep : uint32_t {
  TRACE_IGNORE = 0,  // not tracing: the reply is dropped
  TRACE_NEXT,        // a hop on the way: row added, probe the next hop
  TRACE_DONE,        // the target answered: row added, the trace is finished
};

class TracerouteTrace {
public:
  static const uint32_t LAST_HOP = 255;

  TracerouteTrace() : hop(-1) {}
  // Hop 0: tracing, no probe sent yet.
  void start() { hop = 0; }
  // The next hop; false when hop 255 has been tried (the trace is then over: hop -1).
  bool nextProbe();
  // The request of the current hop.
  nv::message request() const;
  // What a reply of the current hop means; fills the row except for TRACE_IGNORE. After
  // TRACE_DONE the trace is idle again.
  TracerouteStep onReply(const nv::message& reply, TracerouteHopRow* row);
  // Ends a trace under way; true when one was running.
  bool stop();
  bool isTracing() const { return hop != -1; }

  TracerouteSettings settings;
  int32_t hop;
};
