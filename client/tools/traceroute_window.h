// The traceroute tool's window: a button bar "Start", "Stop", "Close"; a form ("From",
// "To", "Packet Size", "Timeout"); the table of hops; a one-field status bar ("tracing...",
// "done"). One probe is out at a time (client/tools/core/traceroute.h says what each reply means):
//
//   Ptr<TracerouteWindow> w = new TracerouteWindow(session, address);  // starts when != 0
//   windowManager->open(w, "traceroute", address, nullptr);
//
// Stopping drops the pending probe, so a late reply is not delivered. The window's
// persisted state is its table's. GUI thread only.
#pragma once
#include "base/ibase.h"
#include "client/tools/core/traceroute.h"
#include "client/tools/tool_window.h"
#include "net/zibmsng.h"

class Session;

// The form's object: the settings and the trace of one window.
class TracerouteState : public BaseObject {
public:
  TracerouteTrace trace;
};

class TracerouteWindow : public ToolWindow {
public:
  // A probe not answered within this time gets an error reply (and the trace goes on).
  static const uint32_t REPLY_TIMEOUT_MS = 30000;
  TracerouteWindow(Session* session, uint32_t address);
  ~TracerouteWindow() override;

  // Stop; commit the form (an invalid value ends here); title "Traceroute <address>",
  // "Stop" the default button, empty table, "tracing..."; the first probe.
  void start() override;
  // Drops the pending probe; a trace under way finishes ("done", "Start" the default).
  void stop() override;
  void onReply(nv::message& reply);

  TracerouteTrace& getTrace() { return state->trace; }
  bool hasPending() const { return pending.get() != nullptr; }

private:
  void nextProbe();
  void finish();

  Ptr<TracerouteState> state;
  Ptr<PendingRequest> pending;
};
