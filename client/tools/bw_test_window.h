// The bandwidth test's window: a button bar "Start", "Stop", "Close"; two settings forms
// side by side, each a section of the router's own settings and an untitled section
// ("From": "Device", "Tx Size", "Tx Speed" | "Protocol", "Direction"; "To": "Device",
// "Tx Size", "Tx Speed" | "Random Data"); the two current rates; the Tx and Rx rates over
// time in a chart frame (zoom, scroll, export, legend; it follows the newest second while
// it stands at the right end); the status bar. The test runs on the "From" router against the "To" router with the To
// device's login (client/tools/core/bw_test.h holds the requests and replies):
//
//   Ptr<BwTestWindow> w = new BwTestWindow(session, fromDevice, toDevice);  // starts when both are set
//   windowManager->open(w, "bwtest", fromDevice, nullptr);
//
// The window polls once a second, one second after each reply. It counts as running only
// once the start request has gone out (an invalid form or a To device without an address
// leaves it idle). Stopping (button, close, a final state, an error) sends the stop and
// drops the pending requests and the timer; stopped before the start's reply, the stop goes
// out with the id that reply brings. GUI thread only.
#pragma once
#include "base/timer.h"
#include "client/tools/core/bw_test.h"
#include "client/tools/tool_window.h"
#include "net/zibmsng.h"

class CaptionedPane;
class ChartDrawer;
class ChartFrame;
class FormLayout;
class View;
class LocalChartData;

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
  ChartFrame* getChart() const { return chart; }
  ChartDrawer* getDrawer() const { return drawer; }
  Form* getForm2() const { return form2; }
  // The sections of the settings forms, in order: "From", untitled, "To", untitled.
  const vector<Ptr<CaptionedPane>>& getSections() const { return sections; }

private:
  FormLayout* addSection(Form* form, const string& caption);
  void addSectionRow(Form* form, FormLayout* rows, View* view);
  void onStartReply(nv::message& reply);
  void poll();
  void onPollReply(nv::message& reply);
  void showStatus(const string& text);
  void onButtonStop(IEvent*);

  BwTestRun run;
  Ptr<BwTestSettings> settings;
  Ptr<Form> form2, rateForm1, rateForm2;
  vector<Ptr<CaptionedPane>> sections;
  Ptr<ChartDrawer> drawer;
  Ptr<ChartFrame> chart;
  Ptr<LocalChartData> tx, rx;
  Ptr<PendingRequest> pendingStart, pendingPoll;
  Ptr<Timer> timer;
  bool running;
};
