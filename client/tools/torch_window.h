// The torch's window: the live traffic of one router interface, broken down by the columns
// the operator ticks and filtered by their values. A button bar "Start", "Stop", "Close";
// two forms side by side ("General": the router, its interface, the averaging time |
// "Filter": one toggled row per breakdown column); the tabs "Table" (the torch's entries),
// "Pie" and "Bar" (one tab per breakdown, six pies or two bar charts each); the status bar.
// The requests and the breakdowns are plain code in client/tools/core/torch.h.
//
//   Ptr<TorchWindow> w = new TorchWindow(session, router, ether1);  // starts when the interface is set
//   windowManager->open(w, "torch", key, nullptr);
//
// Once the router answers the start with the torch's id, the entries are mirrored from the
// torch's path and re-read every second while the window runs. A start unanswered within
// START_TIMEOUT_MS, or a page of entries unanswered within PAGE_TIMEOUT_MS, ends the run
// with "timeout" in the status bar (a page's error reply with its text), and Start begins
// anew. Stopping (button, close, a failed page) sends the stop once and drops the timer;
// stopped before the start's reply, the stop goes out with the id that reply brings. The
// last entries stay shown. GUI thread only.
#pragma once
#include "base/timer.h"
#include "client/tools/core/torch.h"
#include "client/tools/router_interfaces.h"
#include "client/tools/tool_window.h"
#include "net/zibmsng.h"

class AMirror;
class BarView;
class ChoiceView;
class GridPane;
class IEnum;
class ObjectProperty;
class PieView;
class SwitchableEnum;
class TabbedPane;

class TorchWindow : public ToolWindow {
public:
  static const uint32_t REFRESH_MS = 1000;
  static const uint32_t START_TIMEOUT_MS = 30000;
  static const uint32_t PAGE_TIMEOUT_MS = 10000;
  enum { TAB_TABLE = 0, TAB_PIE = 1, TAB_BAR = 2 };

  // interfaceId -1: the window opens idle.
  TorchWindow(Session* session, uint32_t deviceId, uint32_t interfaceId);
  ~TorchWindow() override;

  // "Start": both forms committed first (an invalid one, or no interface chosen, starts
  // nothing).
  void start() override;
  void stop() override;

  // The tab pane's state.
  void load(const StringMap& settings) override;
  void save(StringMap::Holder& settings) override;

  bool isRunning() const { return running; }
  uint32_t getTorchId() const { return torchId; }
  TorchSettings* getSettings() const { return settings; }
  AMirror* getEntries() const { return entries; }
  IEnum* getInterfaces() const;
  ChoiceView* getDeviceView() const { return deviceView; }
  ChoiceView* getInterfaceView() const { return interfaceView; }
  // The "Filter" form: one OptView per breakdown column.
  Form* getFilterForm() const { return form2; }
  TabbedPane* getTabs() const { return tabs; }
  TabbedPane* getPieTabs() const { return pieTabs; }
  TabbedPane* getBarTabs() const { return barTabs; }
  // The charts of the current run: six pies, two bar charts per breakdown, in tab order.
  const vector<Ptr<PieView>>& getPies() const { return pies; }
  const vector<Ptr<BarView>>& getBars() const { return bars; }
  bool hasPendingStart() const { return pendingStart; }
  bool hasRefreshTimer() const { return timer; }

private:
  void run(bool commit);
  void onStartReply(nv::message& reply);
  void onStartTimeout();
  void refresh();
  void onPageFailed(const nv::message& error);
  void dropCharts();
  void addCharts(const TorchBreakdown& breakdown);
  void onDeviceChosen(IEvent*);
  void onFrameDestroyed(IEvent*);
  void showStatus(const string& text);

  Ptr<TorchSettings> settings;
  Ptr<Form> form2;
  Ptr<ChoiceView> deviceView, interfaceView;
  RouterInterfaces interfaces;
  Ptr<AMirror> entries;
  Ptr<TabbedPane> tabs, pieTabs, barTabs;
  vector<Ptr<PieView>> pies;
  vector<Ptr<BarView>> bars;
  vector<Ptr<GridPane>> grids;
  // The entries' totals, which are no fields of the entry type.
  Ptr<ObjectProperty> totalBytesField, totalPacketsField;
  Ptr<PendingRequest> pendingStart;
  Ptr<Timer> timer, startWatchdog;
  bool running;
  uint32_t torchId;
};
