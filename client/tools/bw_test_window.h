// The bandwidth test's window: a button bar "Start", "Stop", "Close"; two settings forms
// side by side ("From": device, Tx size, Tx speed, protocol, direction | "To": device, Tx
// size, Tx speed, random data); the two current rates; the Tx and Rx rates over time; the
// status bar. The test runs on the "From" router against the "To" router with the To
// device's login (client/tools/core/bw_test.h holds the requests and replies):
//
//   Ptr<BwTestWindow> w = new BwTestWindow(session, fromDevice, toDevice);  // starts when both are set
//   windowManager->open(w, "bwtest", fromDevice, nullptr);
//
// The window polls once a second, one second after each reply. It counts as running only
// once the start request has gone out (an invalid form or a To device without an address
// leaves it idle). Stopping (button, close, a final state, an error) sends the stop and
// drops the pending requests and the timer. GUI thread only.
#pragma once
#include "base/timer.h"
#include "client/tools/core/bw_test.h"
#include "client/tools/tool_window.h"
#include "net/zibmsng.h"

class LocalChartData;
class RateChartArea;

class BwTestWindow : public ToolWindow {
public:
  static const uint32_t POLL_MS = 1000;

  BwTestWindow(Session* session, uint32_t fromDevice, uint32_t toDevice);
  ~BwTestWindow() override;

  void start() override;
  // "stopped" in the status bar when a test runs, then stop.
  void stopByButton();
  void stop() override;

  void load(const StringMap& settings) override;
  void save(StringMap::Holder& settings) override;

  bool isRunning() const { return running; }
  BwTestRun& getRun() { return run; }
  LocalChartData* getTx() const { return tx; }
  LocalChartData* getRx() const { return rx; }
  bool hasPendingRequest() const { return pendingStart || pendingPoll; }
  bool hasPollTimer() const { return timer; }

private:
  void onStartReply(nv::message& reply);
  void poll();
  void onPollReply(nv::message& reply);
  void showStatus(const string& text);
  void onButtonStop(IEvent*);

  BwTestRun run;
  Ptr<BwTestSettings> settings;
  Ptr<Form> form2, rateForm1, rateForm2;
  Ptr<RateChartArea> chart;
  Ptr<LocalChartData> tx, rx;
  Ptr<PendingRequest> pendingStart, pendingPoll;
  Ptr<Timer> timer;
  bool running;
};
