// The spectral scan's window.
#include "client/tools/radio_scan_window.h"
#include "base/format.h"
#include "base/member_listener.h"
#include "base/none.h"
#include "base/ostream.h"
#include "client/charts/core/axis_labels.h"
#include "client/charts/core/chart_data.h"
#include "client/charts/core/interval_band.h"
#include "client/charts/graph_drawer.h"
#include "client/charts/interval_band_drawer.h"
#include "client/charts/pie_drawer.h"
#include "client/charts/density_drawer.h"
#include "client/charts/waterfall_drawer.h"
#include "client/session/session.h"
#include "client/widgets/session_view_factories.h"
#include "client/widgets/slider_views.h"
#include "client/widgets/radio_time_page.h"
#include "common/typed_mirrors.h"
#include "gui/buttonbar.h"
#include "gui/choiceviews.h"
#include "gui/form.h"
#include "gui/layout.h"
#include "gui/splitpane.h"
#include "gui/statusbar.h"
#include "gui/tabbedpane.h"
#include "gui/textviews.h"
#include "gui/toplevel.h"
#include "gui/view_factories.h"
#include "model/choice_convertors.h"
#include "model/collection.h"
#include "model/enum.h"
#include "model/marks.h"
#include "model/number_convertors.h"
#include "model/time_convertors.h"
#include "model/types/connection_lookups.h"
#include "model/types/types.h"
#include <windows.h>

namespace {

// The entry with the null name ends the table, as getArrayEnum is given no count.
const MapEntry BANDS[] = {{BAND_24GHZ, "2.4ghz"},
                          {BAND_5GHZ, "5ghz"},
                          {BAND_CURRENT_CHANNEL, "current channel"},
                          {BAND_OTHER, "other"},
                          {0, nullptr}};

const double MHZ = 1000000.0;
// The limits of the two GHz ranges' sliders, Hz.
const double RANGE24_LIMITS[2] = {2182 * MHZ, 2549 * MHZ};
const double RANGE5_LIMITS[2] = {4800 * MHZ, 7000 * MHZ};

// Levels in dBm, and percent of the spectra for the density.
ColourScale waterfallScale() {
  // The stops rise by 10 from -90 (white) to -40 (red).
  ColourScale s;
  s.addStop(-90, 0xFFFFFFFF);
  s.addStop(-80, 0xFF4040FF);
  s.addStop(-70, 0xFF00C0C0);
  s.addStop(-60, 0xFF40FF40);
  s.addStop(-50, 0xFFFFFF00);
  s.addStop(-40, 0xFFFF0000);
  return s;
}

ColourScale densityScale() {
  // The six colours of waterfallScale again, here 3 apart from 0 to 15: the green that marks -60
  // dBm in the waterfall marks 9 percent in the density.
  ColourScale s;
  s.addStop(0, 0xFFFFFFFF);
  s.addStop(3, 0xFF4040FF);
  s.addStop(6, 0xFF00C0C0);
  s.addStop(9, 0xFF40FF40);
  s.addStop(12, 0xFFFFFF00);
  s.addStop(15, 0xFFFF0000);
  return s;
}

// What a time page steers: the window of the density view it shows.
class DensityTarget : public IBase, public SpectralTimeTarget {
public:
  // The view is null while buildViews() is still making the page, so the methods have to answer
  // without one: (0, 0) stands for no bounds and no window, and a window set then is ignored.
  ChartPair historyBounds() override {
    SpectralDensityDrawer* d = view ? view->getDensity() : nullptr;
    return d ? d->getTimeBounds() : ChartPair(0, 0);
  }
  ChartPair timeWindow() override {
    SpectralDensityDrawer* d = view ? view->getDensity() : nullptr;
    return d ? d->getTimeWindow() : ChartPair(0, 0);
  }
  void setTimeWindow(ChartPair w) override {
    if (SpectralDensityDrawer* d = view ? view->getDensity() : nullptr) d->setTimeWindow(w.first, w.second);
  }
  Ptr<SpectralDensityView> view;
};

// The layout the range sliders work on: the two limits, the two chosen ends, then 1 MHz, all in
// Hz. For the lower range this is 2182e6, 2549e6, from, to, 1e6. rangesToSettings() reads the
// chosen ends back from indices 2 and 3, so the order must stay the same in both places.
vector<double> sliderValues(const double limits[2], const double range[2]) {
  return vector<double>{limits[0], limits[1], range[0], range[1], MHZ};
}

}  // namespace

SpectralScanWindow::SpectralScanWindow(Session* s, uint32_t deviceId, uint32_t interfaceId)
    : ToolWindow(s, new SpectralScanSettings),
      settings(static_cast<SpectralScanSettings*>(object.get())),
      data(new SpectralScanData),
      cursorLine(new ChartDataProxy("max at cursor position", "hz", "dbm")),
      emptySpectrum(new SpectrumSeries("max", "hz", "dbm")),
      running(false) {
  settings->deviceId = deviceId;
  settings->interfaceId = interfaceId;
  // The line gets its empty series at once, so the graphs built later find something to draw
  // before any cursor is set.
  cursorLine->setInner(emptySpectrum);
  // The slider views are bound to range24 and range5, not to the settings, so both vectors must be
  // filled before the form loads them.
  rangesFromSettings();
  Ptr<BorderPane> body(openFrame("SpectralScan"));
  if (!body) return;

  Ptr<FlowPane> forms(newFlowPane(body.get(), 6, true));
  body->setNorth(forms.get());
  SpectralScanSettings* o = settings;
  form = newForm(forms.get(), o, false);
  if (session) {
    Ptr<ComboEditView> device(
        new ComboEditView("Device", &o->deviceId, newSelectionConvertor2(routerChoices(session, false))));
    deviceView = device.get();
    form->addView(device);
    // This list shows what interfaces holds for the device being followed; follow() below fills it
    // for the first device and onDeviceChanged() for later ones.
    form->addView(newChoiceView("Interface", &o->interfaceId, interfaces.choices(), true));
  }
  Ptr<RadioView> band(newRadioView("Band", &o->band, getArrayEnum(BANDS), 0));
  form->addView(band);
  // Views added after addCase() belong to that band and show only while it is selected. The
  // current channel needs no range, so its case stays empty.
  if (FormSection* section = form->addSection(band)) {
    section->addCase(BAND_24GHZ);
    section->addView(newRangeSelectView("Range", &range24, new ValueAxisLabelLayout("hz", false, false, false), session));
    section->addCase(BAND_5GHZ);
    section->addView(newRangeSelectView("Range", &range5, new ValueAxisLabelLayout("hz", false, false, false), session));
    section->addCase(BAND_CURRENT_CHANNEL);
    section->addCase(BAND_OTHER);
    // Bound straight to the settings and kept in whole MHz, unlike the slider ranges, which are in
    // Hz and take the detour through rangesToSettings().
    section->addView(new EditView("Range", o->rangeOther, newRangeInConvertor(10, 100, 10000)), "MHz");
  }
  form2 = newForm(forms.get(), o, false);
  form2->addView(newNumberView("Sample Time", &o->sampleTime, 10, 1, 20), "ms");
  form2->addView(new EditView("Peak Hold Time", &o->peakHoldTime, newTimeIntervalConvertor(0, 60, 1)));
  form2->addView(newNumberView("Memory Usage Limit", &o->memoryLimit, 10, 1, 4000), "MB");
  memoryView = newInfoView("Memory Usage", &o->memoryUsage, newBytes64Convertor(), 12, 1);
  form2->addView(memoryView);

  tabs = newTabbedPane(body.get(), false);
  buildViews(tabs.get());

  if (deviceView)
    if (IChoiceView* choice = static_cast<IChoiceView*>(deviceView->queryInterface(IID_EDIT_VIEW)))
      subscriptions.push_back(subscribe(choice->getDependee(), makeMemberListener(this, &SpectralScanWindow::onDeviceChanged)));
  // Done by hand for the opening device, which no choice event has announced.
  interfaces.follow(session, deviceId);
  form->load();
  form2->load();
  finishFrame(body.get(), tabs.get());

  // Started once the window manager has given the window its stored settings (it loads
  // them after the window is made): the first run scans the band the operator left.
  if (interfaceId != NONE) startTimer = new Timer(0, [this]() { startOnOpen(); });
}

// Passing false leaves the forms unapplied, so the run takes the settings as load() left them. The
// timer is moved to a local because begin() and stop() both clear startTimer, which would
// otherwise destroy the timer in the middle of its own callback.
void SpectralScanWindow::startOnOpen() {
  Ptr<SpectralScanWindow> hold(this);
  Ptr<Timer> fired = startTimer;  // alive until this call returns
  startTimer = nullptr;
  begin(false);
}

SpectralScanWindow::~SpectralScanWindow() {
  // stop() has ended a running scan on the device and dropped the timers and requests whose
  // callbacks use this window.
  stop();
  // The pages go before the targets they steer.
  for (uint32_t i = 0; i < VIEWS; ++i) timePages[i] = nullptr;
}

// Builds each kind of view twice over the same data: index 0 for the "All" tab, index 1 for the
// tab of its own. Scales, styles and subscriptions are set in the loops, so that the two sets stay
// alike.
void SpectralScanWindow::buildViews(IBase* parent) {
  Ptr<IntervalBandDrawer> drawers[VIEWS];
  for (uint32_t i = 0; i < VIEWS; ++i) {
    Ptr<GraphDrawer> graph(new GraphDrawer(session));
    // Both graphs take the same line objects from data and the same cursorLine, so a single change
    // to a line reaches both of them.
    graph->addSeries(data->getPeakLine(), newSeriesStyle(0x000000, 80, 0x323232));
    graph->addSeries(data->getMaxLine(), newSeriesStyle(0xFFFFFF, 50, 0xC0C0C0));
    graph->addSeries(data->getAverageLine(), newSeriesStyle(0xDCDCDC, 100, 0xDCDCDC));
    graph->addSeries(cursorLine, newSeriesStyle(0x2626BF, 100, 0x2626BF));
    drawers[i] = new IntervalBandDrawer(session, graph);
    drawers[i]->addSeries(new InterferenceIntervals(data->getBands()), newSeriesStyle(0xC09B5C, 30, 0xFFFFFF));
  }

  // "All": the waterfall over the density and the graph side by side.
  Ptr<SplitPane> all(newSplitPane(parent));
  all->setOrientation(false, 0.7);
  Ptr<SplitPane> lower;
  for (uint32_t i = 0; i < VIEWS; ++i) {
    // In the first round this parent changes on the way: the waterfall goes into the outer split
    // pane, then at moves to the inner one, which takes the density page and the graph. In the
    // second round everything goes straight under the tabs.
    IBase* at = i == 0 ? static_cast<IBase*>(all.get()) : parent;
    waterfalls[i] = new WaterfallControls(session, at);
    waterfalls[i]->getView()->getDrawer()->setColourScale(waterfallScale());
    // The listener gets no index with the event, so each waterfall has a handler of its own that
    // supplies it.
    subscriptions.push_back(subscribe(
        waterfalls[i]->getView()->getReadingChanged(),
        makeMemberListener(this, i == 0 ? &SpectralScanWindow::onFirstCursor : &SpectralScanWindow::onSecondCursor)));
    if (i == 0) {
      lower = newSplitPane(all.get());
      lower->setOrientation(true, 0.5);
      at = lower.get();
    }
    // The page needs its target when it is made, and the view needs the page's container, so
    // neither can be complete first. The target is therefore passed on empty and receives its view
    // as soon as that exists.
    Ptr<DensityTarget> target(new DensityTarget);
    targets[i] = target.get();
    timePages[i] = new SpectralTimePage(session, at, target, nullptr);
    target->view = densities[i] = new SpectralDensityView(session, timePages[i]->getContainer());
    densities[i]->getDensity()->setColourScale(densityScale());
    timePages[i]->getContainer()->setCenter(densities[i].get());
    graphs[i] = new DrawerWindow(i == 0 ? static_cast<IBase*>(lower.get()) : parent, drawers[i].get());
  }
  panes.push_back(all.get());
  panes.push_back(lower.get());
  tabs->addTab("All", all.get());
  tabs->addTab("Waterfall", waterfalls[1].get());
  tabs->addTab("Density", timePages[1].get());
  tabs->addTab("Graph", graphs[1].get());
  showRun();
}

// Hands the current history and density to both sets of drawers. It has to run again after each
// data->reset(), so that the drawers show the new run's data.
void SpectralScanWindow::showRun() {
  for (uint32_t i = 0; i < VIEWS; ++i) {
    waterfalls[i]->getView()->getDrawer()->setHistory(data->getHistory());
    densities[i]->getDensity()->setData(data->getDensity());
  }
}

void SpectralScanWindow::showStatus(const string& text) {
  if (status) status->setFieldText(STATUS_FIELD, text);
}

void SpectralScanWindow::showMemory() {
  // The info view is bound to the setting, so the figure is copied there first. Loading only this
  // view leaves text the operator is typing in the other fields alone.
  settings->memoryUsage = data->getMemoryUsage();
  if (memoryView) memoryView->load();
}

void SpectralScanWindow::rangesToSettings() {
  // Only the chosen ends go back; the limits at indices 0 and 1 are constants. The size check
  // guards the reads of indices 2 and 3.
  if (range24.size() >= 4) settings->range24[0] = range24[2], settings->range24[1] = range24[3];
  if (range5.size() >= 4) settings->range5[0] = range5[2], settings->range5[1] = range5[3];
}

// The reverse of rangesToSettings(). It changes only the vectors; the sliders show the new ends
// after the next form->load().
void SpectralScanWindow::rangesFromSettings() {
  range24 = sliderValues(RANGE24_LIMITS, settings->range24);
  range5 = sliderValues(RANGE5_LIMITS, settings->range5);
}

void SpectralScanWindow::start() { begin(true); }

void SpectralScanWindow::begin(bool fromButton) {
  startTimer = nullptr;
  // Stopping comes before the forms are applied: stop() takes the device and interface from the
  // settings, and applying may replace them. In the other order the stop request would go to the
  // newly chosen device and the old scan would run on.
  stop();
  if (!form) return;
  if (fromButton) {
    // A refused value ends here, with the earlier run stopped and its data still on show. The
    // sliders' vectors are up to date only once the form is applied, so they are copied after
    // that.
    if (!form->apply(true) || !form2->apply(true)) return;
    rangesToSettings();
  }
  data->reset(settings->peakHoldTime, settings->memoryLimit);
  showRun();
  // The spectrum under the cursor belonged to the previous run, so the line goes back to the empty
  // one.
  cursorLine->setInner(emptySpectrum);
  showMemory();

  buttons->setDefaultId(BUTTON_STOP);
  showStatus(string());
  // Must be set before the request is sent: stop() does nothing unless running is true, so the
  // failure branch below could not turn the default button back to "Start".
  running = true;
  cout << "spectral start " << settings->interfaceId << endl;
  string rangeLog;
  nv::message request = makeSpectralStart(*settings, &rangeLog);
  if (rangeLog.size()) cout << rangeLog << endl;
  Device* device = findDevice(settings->deviceId);
  // A device that is not found leaves the title without a name.
  if (IWindow* w = getWindow()) w->setText(string("Spectral Scan") + " " + (device ? device->name : string()));
  // A start the router never answers ends the run as an unanswered fetch does ("timeout").
  pendingStart = sendRequest(request, [this](nv::message& reply) { onStartReply(reply); }, START_TIMEOUT_MS);
  // No request was made, so no callback will come and the run is ended here. stop() leaves the
  // status field alone, so the reason stays visible.
  if (!pendingStart) {
    showStatus(string("not connected"));
    stop();
  }
}

void SpectralScanWindow::onStartReply(nv::message& reply) {
  // Keeps the window alive to the end of this method, even if stopping or sending releases the
  // last other reference to it.
  Ptr<SpectralScanWindow> hold(this);
  pendingStart = nullptr;
  if (reply.isError()) {
    showStatus(failureText(reply));
    stop();
    return;
  }
  // The first turn of the loop: each good reply sends the next fetch, so one fetch at most is
  // under way, and the pace is set by the replies.
  fetch();
}

void SpectralScanWindow::fetch() {
  // The loop ends here once stop() has been called.
  if (!running) return;
  nv::message request = makeSpectralFetch(settings->deviceId, settings->interfaceId);
  // The watchdog, not the messenger, ends a fetch that goes unanswered.
  pendingFetch = sendRequest(request, [this](nv::message& reply) { onFetchReply(reply); }, 0);
  if (!pendingFetch) {
    showStatus(string("not connected"));
    stop();
    return;
  }
  // Each fetch gets a fresh watchdog, so the limit applies to a single reply and not to the whole
  // run.
  watchdog = new Timer(FETCH_TIMEOUT_MS, [this]() { onTimeout(); });
}

void SpectralScanWindow::onTimeout() {
  Ptr<SpectralScanWindow> hold(this);
  Ptr<Timer> fired = watchdog;  // alive until this call returns
  // stop() clears the watchdog as well, so without the local reference the timer would be
  // destroyed while its callback is still running.
  watchdog = nullptr;
  showStatus(string("timeout"));
  stop();
}

void SpectralScanWindow::onFetchReply(nv::message& reply) {
  Ptr<SpectralScanWindow> hold(this);
  pendingFetch = nullptr;
  // Cleared before the samples are handled, so that the time spent on them cannot count as a
  // timeout.
  watchdog = nullptr;
  if (reply.isError()) {
    showStatus(nv::errorText(reply));
    stop();
    return;
  }
  vector<SpectralSample> samples;
  readSpectralFetch(reply, samples);
  // Remembered before the samples go in, because the time step is set just once in a run: by the
  // reply whose samples turn isPrimed() from false to true. Later replies leave it alone, and with
  // it a step the operator has chosen since.
  bool wasPrimed = data->isPrimed();
  // The tick count is in milliseconds and is stored as microseconds: 5000 becomes 5000000. It is
  // the time of arrival on this computer, so samples of one reply get nearly the same time.
  for (uint32_t i = 0; i < samples.size(); ++i) data->addSample(samples[i], GetTickCount64() * 1000u);
  if (samples.size()) showMemory();
  if (!wasPrimed && data->isPrimed())
    for (uint32_t i = 0; i < VIEWS; ++i) waterfalls[i]->setTimeStep(data->getSuggestedScale());
  // Also reached after a reply without samples: the scan goes on asking.
  fetch();
}

void SpectralScanWindow::stop() {
  startTimer = nullptr;  // closed or stopped before the first run began
  if (!running) return;
  // Cleared first, so that a further call to stop() during the steps below returns at once and no
  // second stop request is sent.
  running = false;
  if (buttons) buttons->setDefaultId(BUTTON_START);
  pendingStart = nullptr;
  pendingFetch = nullptr;
  watchdog = nullptr;
  // Built from the current settings, so these must still name the device and interface that the
  // run was started with. No handler is passed and no handle kept: the outcome of the stop request
  // is not followed.
  nv::message request = makeSpectralStop(settings->deviceId, settings->interfaceId);
  sendRequest(request, function<void(nv::message&)>(), 0);
}

void SpectralScanWindow::showCursorSpectrum(double time) {
  SpectrumSeries* shown = emptySpectrum;
  // Level 0 is searched because it is the finest: the line shows one recorded spectrum rather than
  // a combined one.
  SpectrumTimeSeries* finest = data->getHistory()->level(0);
  // A time of 0 means that there is no cursor. With that, or with an empty history, the empty
  // spectrum is shown.
  if (time != 0 && finest->size()) {
    // find() sets the position that next() reads from. With spectra at 100, 200 and 300, a cursor
    // at 250 shows the one at 300; a cursor at 350 wraps round to 100, which is earlier than the
    // cursor, so the line stays empty.
    finest->find(time);
    TimedSpectrum at = finest->next();
    // Past the last spectrum the series starts over at the first: nothing is there.
    if (at.spectrum && at.time >= time) shown = at.spectrum;
  }
  // Moving the cursor within the reach of one spectrum changes nothing, so the graphs are not
  // given the same series again.
  if (cursorLine->getInner() != shown) cursorLine->setInner(shown);
}

void SpectralScanWindow::onCursorChanged(uint32_t i) {
  // Only the time, the second half of the reading, is used. The checks cover a reading that
  // arrives while the waterfalls are still being built.
  if (waterfalls[i] && waterfalls[i]->getView()) showCursorSpectrum(waterfalls[i]->getView()->getReading().second);
}

void SpectralScanWindow::onFirstCursor(IEvent*) { onCursorChanged(0); }
void SpectralScanWindow::onSecondCursor(IEvent*) { onCursorChanged(1); }

void SpectralScanWindow::onDeviceChanged(IEvent*) {
  IChoiceView* choice = deviceView ? static_cast<IChoiceView*>(deviceView->queryInterface(IID_EDIT_VIEW)) : nullptr;
  if (!choice) return;
  // Follows the choice in the view and not settings->deviceId, which keeps the old device until
  // the form is applied.
  interfaces.follow(session, choice->currentValue());
}

// A key that is absent keeps the present value, as that is passed as the fallback. The values are
// corrected first, then copied to the sliders' vectors, and only then loaded into the forms;
// otherwise the fields would show the uncorrected ones.
void SpectralScanWindow::load(const StringMap& s) {
  settings->band = (uint32_t)s.getInt("band", (int32_t)settings->band);
  // The single upper check covers negative values too: a stored -1 turns into 4294967295 when
  // cast. It relies on BAND_OTHER being the highest band value.
  if (settings->band > BAND_OTHER) settings->band = BAND_5GHZ;
  settings->range24[0] = s.getDouble("range24From", settings->range24[0]);
  settings->range24[1] = s.getDouble("range24To", settings->range24[1]);
  settings->range5[0] = s.getDouble("range5From", settings->range5[0]);
  settings->range5[1] = s.getDouble("range5To", settings->range5[1]);
  // Read as a double because save() writes these two that way, although the setting is a whole
  // number.
  settings->rangeOther[0] = (uint32_t)s.getDouble("rangeOtherFrom", settings->rangeOther[0]);
  settings->rangeOther[1] = (uint32_t)s.getDouble("rangeOtherTo", settings->rangeOther[1]);
  settings->memoryLimit = (uint32_t)s.getInt("memoryUsageLimit", (int32_t)settings->memoryLimit);
  settings->sampleTime = (uint32_t)s.getInt("sampleTime", (int32_t)settings->sampleTime);
  settings->peakHoldTime = (uint32_t)s.getInt("peakHoldTime", (int32_t)settings->peakHoldTime);
  // A stored value the fields would refuse falls back to the default.
  SpectralScanSettings defaults;
  // The limits repeat those of the form's fields and have to be changed along with them. A
  // negative stored value has become a huge unsigned one and fails the upper check.
  if (settings->memoryLimit < 1 || settings->memoryLimit > 4000) settings->memoryLimit = defaults.memoryLimit;
  if (settings->sampleTime < 1 || settings->sampleTime > 20) settings->sampleTime = defaults.sampleTime;
  // No lower check is needed: 0 is a valid hold time and the type is unsigned.
  if (settings->peakHoldTime > 60) settings->peakHoldTime = defaults.peakHoldTime;
  rangesFromSettings();
  if (tabs) tabs->load(s);
  if (form) form->load();
  if (form2) form2->load();
}

// Writes the settings, not the text in the fields, so a change that was never applied is lost on
// closing. The device and interface are left out, as the constructor is given them each time.
void SpectralScanWindow::save(StringMap::Holder& s) {
  StringMap::set(s, "band", settings->band);
  StringMap::set(s, "range24From", settings->range24[0]);
  StringMap::set(s, "range24To", settings->range24[1]);
  StringMap::set(s, "range5From", settings->range5[0]);
  StringMap::set(s, "range5To", settings->range5[1]);
  StringMap::set(s, "rangeOtherFrom", (double)settings->rangeOther[0]);
  StringMap::set(s, "rangeOtherTo", (double)settings->rangeOther[1]);
  StringMap::set(s, "memoryUsageLimit", settings->memoryLimit);
  StringMap::set(s, "sampleTime", settings->sampleTime);
  StringMap::set(s, "peakHoldTime", settings->peakHoldTime);
  if (tabs) tabs->save(s);
}
