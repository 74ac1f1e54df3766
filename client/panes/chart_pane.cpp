// The chart pane.
#include "client/panes/chart_pane.h"
#include "base/timer.h"
#include "client/charts/chart_frame.h"
#include "client/charts/series_binders.h"
#include "client/panes/pane_openers.h"
#include "client/panes/pane_registry.h"
#include "client/session/session.h"
#include "gui/layout.h"
#include "model/collection.h"
#include "model/types/chart.h"

namespace {

IPane* makeChartPane(Session* session, IWindow* parent, BaseObject* chart) {
  return new ChartPane(session, parent, chart);
}

// Flattens the frame's settings to bytes, so that two states can be compared with a plain ==.
vector<uint8_t> flat(ChartFrame* frame) {
  StringMap::Holder store;
  StringMap::make(store);
  frame->saveSettings(store);
  return store->blob();
}

}  // namespace

ChartPane::ChartPane(Session* s, IBase* parent, BaseObject* c) : ViewPane(parent), session(s), chart(c) {
  drawer = new ChartDrawer(session);
  frame = new ChartFrame(getContainer(), drawer, ChartFrame::SettingsCallback(this, &ChartPane::openSettings));
  getContainer()->setCenter(frame);
  binder = new ChartLinesBinder(session, drawer, chart ? chart->getId() : 0xFFFFFFFFu);
  // The starting state is the baseline; without it the first tick could report untouched defaults
  // as a change.
  lastSeen = flat(frame);
  timer = new Timer(CHECK_MS, [this] { tick(); });
}

ChartPane::~ChartPane() {
  // The timer goes first because its callback holds a bare this. The binder and the frame go
  // before the drawer they were given.
  timer = nullptr;
  binder = nullptr;
  frame = nullptr;
  drawer = nullptr;
}

string ChartPane::getTitle() { return chart ? chart->name : string(); }

void ChartPane::openSettings() {
  AMirror* charts = session ? session->mirrorOf<Chart>() : nullptr;
  if (!charts || !chart || !PaneOpeners::openObjects) return;
  Ptr<ObjectArray> objects(new ObjectArray(chart));
  PaneOpeners::openObjects(session, charts, objects, getContainerWindow());
}

void ChartPane::tick() {
  Ptr<Timer> running = timer;  // alive until this call returns
  // Keeps the pane alive if whoever hears of the changed settings drops the last other reference
  // to it.
  Ptr<ChartPane> self(this);
  checkSettings();
  // The next interval is armed only after the check. The assignment releases the timer whose
  // callback is still running, which is why running holds it.
  timer = new Timer(CHECK_MS, [this] { tick(); });
}

void ChartPane::checkSettings() {
  vector<uint8_t> now = flat(frame);
  if (now == lastSeen) return;
  // Updated before the notification, so a check made from within it finds no difference and does
  // not notify again.
  lastSeen = now;
  tellSettingsChanged();
}

void ChartPane::loadSettings(const StringMap& settings) {
  frame->loadSettings(settings);
  // Loaded values become the baseline, so the next tick does not report them as a change.
  lastSeen = flat(frame);
}

void ChartPane::saveSettings(StringMap::Holder& settings) {
  frame->saveSettings(settings);
  lastSeen = flat(frame);
}

void registerChartPane(PaneRegistry* registry) {
  registry->registerPane(string("Chart Line"), &makeChartPane, true);
}
