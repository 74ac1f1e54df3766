// The ping tool's window: a button bar "Start", "Stop", "Close"; two forms side by side
// ("From", "To", "Interval" | "Packet Size", "TTL"); the table of replies; the summary in a
// one-field status bar. One echo request leaves every interval whether or not the earlier
// ones were answered (client/tools/core/ping.h keeps the statistics):
//
//   Ptr<PingWindow> w = new PingWindow(session, address);   // starts when address != 0
//   windowManager->open(w, "ping", address, nullptr);
//
// Stopping (button, window destruction) drops the repeat timer and every pending request,
// so late replies are not delivered. The window's persisted state is its table's. GUI
// thread only.
#pragma once
#include "base/ibase.h"
#include "base/timer.h"
#include "base/vector.h"
#include "client/tools/core/ping.h"
#include "client/tools/tool_window.h"
#include "net/zibmsng.h"

class Form;
class Session;

// The forms' object: the settings and statistics of one window.
class PingState : public BaseObject {
public:
  PingSession ping;
};

class PingWindow : public ToolWindow {
public:
  // Requests in flight at most, and the least time a reply is waited for (four intervals
  // when that is longer): a request not answered by then gets an error row.
  static const uint32_t MAX_IN_FLIGHT = 64;
  static const uint32_t REPLY_TIMEOUT_MS = 10000;

  // session may be null: then nothing can be sent and "From" is not offered.
  PingWindow(Session* session, uint32_t address);
  ~PingWindow() override;

  // Stop, reset the statistics, commit the forms (an invalid value ends here), title
  // "Ping <address>", "Stop" the default button, empty the table, send the first request.
  void start() override;
  // Drops the timer and the pending requests; "Start" the default button; rows stay.
  void stop() override;
  void onReply(nv::message& reply);

  PingSession& getPing() { return state->ping; }
  bool isRunning() const { return running; }
  uint32_t pendingCount() const { return pending.size(); }

private:
  void send();
  void onTimer();
  void updateSummary();

  Ptr<PingState> state;
  Ptr<Form> form2;
  Ptr<Timer> timer;
  vector<Ptr<PendingRequest>> pending;
  bool running;
};
