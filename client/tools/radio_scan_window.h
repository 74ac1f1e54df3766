// The spectral scan's window: a button bar "Start", "Stop", "Close"; two settings forms
// side by side (device, interface, band and the band's range | sample time, peak hold
// time, memory usage limit and the memory in use); the tabs "All", "Waterfall", "Density"
// and "Graph"; the status bar. The scan runs on a wireless interface of a router
// (client/tools/core/radio_scan.h holds the requests, the samples and the run's data):
//
//   Ptr<SpectralScanWindow> w = new SpectralScanWindow(session, deviceId, interfaceId);
//   windowManager->open(w, "spectral scan", deviceId, nullptr);  // starts unless interface -1,
//                                                                 // with the stored settings
//
// A run starts the scan, then fetches the collected samples in a loop: each reply leads
// straight to the next fetch, and a start or a fetch unanswered within 30 s ends the run
// with "timeout". The first three samples of a run draw the lines and then prime the
// waterfall with all three. Stopping (button, close, an error) sends the stop once and drops
// the pending requests and the watchdog; what was drawn stays. GUI thread only.
#pragma once
#include "base/timer.h"
#include "client/tools/core/radio_scan.h"
#include "client/tools/router_interfaces.h"
#include "client/tools/tool_window.h"
#include "net/zibmsng.h"

class AMirror;
class ChartDataProxy;
class DrawerWindow;
class SpectralDensityView;
class SpectralTimePage;
class SwitchableEnum;
class TabbedPane;
class WaterfallControls;

class SpectralScanWindow : public ToolWindow {
public:
  static const uint32_t FETCH_TIMEOUT_MS = SPECTRAL_FETCH_TIMEOUT_MS;
  static const uint32_t START_TIMEOUT_MS = SPECTRAL_FETCH_TIMEOUT_MS;
  // The "All" and "Waterfall" tabs show the waterfall, "All" and "Density" the density,
  // "All" and "Graph" the graph.
  static const uint32_t VIEWS = 2;

  // interfaceId -1: the window opens idle; else it starts from the message loop (0 ms), so
  // that the settings the window manager loads into it come first.
  SpectralScanWindow(Session* session, uint32_t deviceId, uint32_t interfaceId);
  ~SpectralScanWindow() override;

  // "Start": the forms are committed first (an invalid one leaves the window idle).
  void start() override;
  void stop() override;

  void load(const StringMap& settings) override;
  void save(StringMap::Holder& settings) override;

  // The spectrum at or after the waterfall's cursor time as "max at cursor position"
  // (time 0, or no spectrum there: the empty series).
  void showCursorSpectrum(double time);

  bool isRunning() const { return running; }
  SpectralScanSettings* getSettings() const { return settings; }
  SpectralScanData* getData() const { return data; }
  ChartDataProxy* getCursorLine() const { return cursorLine; }
  WaterfallControls* getWaterfall(uint32_t i) const { return i < VIEWS ? waterfalls[i].get() : nullptr; }
  SpectralDensityView* getDensity(uint32_t i) const { return i < VIEWS ? densities[i].get() : nullptr; }
  SpectralTimePage* getTimePage(uint32_t i) const { return i < VIEWS ? timePages[i].get() : nullptr; }
  DrawerWindow* getGraph(uint32_t i) const { return i < VIEWS ? graphs[i].get() : nullptr; }
  TabbedPane* getTabs() const { return tabs; }
  Form* getSecondForm() const { return form2; }
  // The slider values of the two GHz ranges: [minimum, maximum, from, to, step] in Hz.
  const vector<double>& getRange24() const { return range24; }
  const vector<double>& getRange5() const { return range5; }
  bool hasPendingRequest() const { return pendingStart || pendingFetch; }
  bool hasWatchdog() const { return watchdog; }

private:
  // One run: fromButton commits the forms first.
  void begin(bool fromButton);
  void startOnOpen();
  void onStartReply(nv::message& reply);
  void fetch();
  void onFetchReply(nv::message& reply);
  void onTimeout();
  void showStatus(const string& text);
  void showMemory();
  void onDeviceChanged(IEvent*);
  void onCursorChanged(uint32_t view);
  void onFirstCursor(IEvent*);
  void onSecondCursor(IEvent*);
  void buildViews(IBase* parent);
  // The run's history and histogram in the views.
  void showRun();
  // The slider values into the settings' ranges, and back.
  void rangesToSettings();
  void rangesFromSettings();

  Ptr<SpectralScanSettings> settings;
  Ptr<SpectralScanData> data;
  Ptr<ChartDataProxy> cursorLine;
  Ptr<SpectrumSeries> emptySpectrum;
  vector<double> range24, range5;
  Ptr<Form> form2;
  Ptr<View> deviceView, memoryView;
  RouterInterfaces interfaces;
  Ptr<TabbedPane> tabs;
  Ptr<IBase> targets[VIEWS];
  Ptr<WaterfallControls> waterfalls[VIEWS];
  Ptr<SpectralDensityView> densities[VIEWS];
  Ptr<SpectralTimePage> timePages[VIEWS];
  Ptr<DrawerWindow> graphs[VIEWS];
  vector<Ptr<IBase>> panes;
  Ptr<PendingRequest> pendingStart, pendingFetch;
  Ptr<Timer> watchdog, startTimer;
  bool running;
};
