// The pane of one chart ("Chart" object) in the main window: a ChartDrawer fed by a
// ChartLinesBinder (one series per chart line, styled by the line) inside a ChartFrame,
// whose "Settings" opens the chart's property window. The frame's choices (interval,
// toolbar, scroll bar, legend) are the pane's settings: every second the pane compares
// them with the last seen and tells the host's settings listener when they changed, so a
// dashboard cell keeps them with its element. Registered for lists of "Chart Line" (a
// Chart is one), so that a chart opened from Contents or a dashboard shows here.
//
//   Ptr<IPane> pane = new ChartPane(session, cellWindow, chart);
//   pane->setSettingsListener(host);     // the choices changed (null event)
//
// GUI thread only.
#pragma once
#include "client/panes/view_pane.h"

class ChartDrawer;
class ChartFrame;
class ChartLinesBinder;
class PaneRegistry;
class Session;
class Timer;

class ChartPane : public ViewPane {
public:
  static const uint32_t CHECK_MS = 1000;

  ChartPane(Session* session, IBase* parent, BaseObject* chart);
  ~ChartPane() override;
  // The chart's name.
  string getTitle() override;
  void loadSettings(const StringMap& settings) override;
  void saveSettings(StringMap::Holder& settings) override;

  // The frame's "Settings": the chart's property window above the pane.
  void openSettings();
  // The check of the timer: tells the settings listener when the frame's choices changed
  // since the last copy (public for tests).
  void checkSettings();

  ChartFrame* getFrame() const { return frame; }
  ChartDrawer* getDrawer() const { return drawer; }
  ChartLinesBinder* getBinder() const { return binder; }
  BaseObject* getChart() const { return chart; }

private:
  void tick();

  Ptr<Session> session;
  Ptr<BaseObject> chart;
  Ptr<ChartDrawer> drawer;
  Ptr<ChartFrame> frame;
  Ptr<ChartLinesBinder> binder;
  Ptr<Timer> timer;
  vector<uint8_t> lastSeen;
};

// Registers the pane for "Chart Line" (listed among the contents choices).
void registerChartPane(PaneRegistry* registry);
