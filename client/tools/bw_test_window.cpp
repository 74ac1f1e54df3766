// The bandwidth test's window.
#include "client/tools/bw_test_window.h"
#include "base/enum.h"
#include "base/format.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "client/charts/chart_frame.h"
#include "client/charts/core/axis_labels.h"
#include "client/charts/core/chart_data.h"
#include "client/charts/graph_drawer.h"
#include "client/session/session.h"
#include "gui/buttonbar.h"
#include "gui/captionedpane.h"
#include "gui/choiceviews.h"
#include "gui/form.h"
#include "gui/formlayout.h"
#include "gui/layout.h"
#include "gui/statusbar.h"
#include "gui/textviews.h"
#include "gui/toplevel.h"
#include "gui/view_factories.h"
#include "model/choice_convertors.h"
#include "model/enum.h"
#include "model/marks.h"
#include "model/number_convertors.h"
#include "model/types/connection_lookups.h"
#include "model/types/types.h"
#include <cstdlib>

namespace {

// The lists carry no count, so a null name ends them. The key can't mark the end, since 0 is also
// the key of "udp".
const MapEntry PROTOCOLS[] = {{0, "udp"}, {1, "tcp"}, {0, nullptr}};
const MapEntry DIRECTIONS[] = {{BWTEST_SEND, "send -->"}, {BWTEST_BOTH, "both <-->"}, {BWTEST_RECEIVE, "receive <--"},
                               {0, nullptr}};
const char* const BW_TEST_SIZE_PRESETS[] = {"64", "256", "512", "1024", "1500", "64-512", "64-1500", "1024-1500", nullptr};
// The rate fields are as wide as about eleven wide characters (some 120 pixels): room for
// "999.9 Mbps" without taking the window's width.
const uint32_t RATE_CHARS = 11;
// Each text must be one that SpeedConvertor can read: "64k" becomes 64000 and "unlimited" becomes
// 0.
const char* const SPEED_PRESETS[] = {"unlimited", "64k", "128k", "256k", "512k", "1M", "2M",
                                     "5M",        "10M", "20M",  "50M",  "100M", nullptr};

// A u64 speed in bit/s: "unlimited" for 0, else the number with a k, M or G suffix when it
// divides evenly; reads a number with an optional suffix (either case) or "unlimited".
class SpeedConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override {
    uint64_t v = *static_cast<const uint64_t*>(value);
    // Zero must be caught first: it divides evenly by every factor and would otherwise come out as
    // "0G".
    if (v == 0) {
      out = "unlimited";
      return;
    }
    const char* suffix = "";
    // The largest factor is tried first, so 2000000000 gives "2G" and not "2000M". 1500000 gives
    // "1500k", and 1500 stays "1500".
    if (v % 1000000000ull == 0) v /= 1000000000ull, suffix = "G";
    else if (v % 1000000ull == 0) v /= 1000000ull, suffix = "M";
    else if (v % 1000ull == 0) v /= 1000ull, suffix = "k";
    out = formatString("%llu%s", (unsigned long long)v, suffix);
  }
  // parse() writes only on success, so unreadable text leaves the old value in place.
  void fromString(void* value, const string& text) override { parse(text, *static_cast<uint64_t*>(value)); }
  bool isValidString(const string& text) override {
    uint64_t v;
    return parse(text, v);
  }
  void setDefault(void* value) override { *static_cast<uint64_t*>(value) = 0; }
  void getDescription(string& out) override { out = "speed"; }

private:
  static bool parse(const string& text, uint64_t& out) {
    if (text == "unlimited") {
      out = 0;
      return true;
    }
    const char* s = text.c_str();
    // strtoull would skip leading blanks and take a sign. Requiring a digit first refuses those,
    // and empty text too.
    if (*s < '0' || *s > '9') return false;
    char* end = nullptr;
    unsigned long long v = strtoull(s, &end, 10);
    uint64_t factor = 1;
    if (*end == 'k' || *end == 'K') factor = 1000, ++end;
    else if (*end == 'm' || *end == 'M') factor = 1000000, ++end;
    else if (*end == 'g' || *end == 'G') factor = 1000000000, ++end;
    // Refuses anything after the suffix, and products that would not fit in 64 bits: with G the
    // largest number taken is 18446744073. "10M" gives 10 * 1000000 = 10000000.
    if (*end || v > 0xFFFFFFFFFFFFFFFFull / factor) return false;
    out = v * factor;
    return true;
  }
};

}  // namespace

// A section of a settings form: a captioned pane ("" for an untitled one) in a wide row of
// the form, whose label column lines up with the form's other sections. Its rows are the
// form's views: loaded, validated and saved with the rest.
FormLayout* BwTestWindow::addSection(Form* target, const string& caption) {
  // Null when the form has no layout; addSectionRow() accepts that null, so callers need not test
  // it.
  FormLayout* outer = target->getLayout();
  if (!outer) return nullptr;
  // The forms stand side by side at their own widths.
  outer->setExpand(false);
  Ptr<CaptionedPane> pane(newCaptionedPane(outer, caption));
  Ptr<FormLayout> rows(newFormLayout(pane.get()));
  rows->setMargins(Rect(0, 2, 0, 0));
  rows->setExpand(false);
  pane->setContent(rows.get());
  target->addWideWidget(pane.get());
  sections.push_back(pane);
  // The local Ptr lets go here, so the returned pointer relies on the pane, kept in sections,
  // holding its content.
  return rows.get();
}

void BwTestWindow::addSectionRow(Form* target, FormLayout* rows, View* view) {
  // Callers pass a freshly made view. Holding it here releases it even when there are no rows to
  // put it in.
  Ptr<View> keep(view);
  if (!rows) return;
  if (ViewGroup* group = target->getViewGroup()) group->add(view);
  addViewRow(rows, view, string());
}

BwTestWindow::BwTestWindow(Session* s, uint32_t fromDevice, uint32_t toDevice)
    : ToolWindow(s, new BwTestSettings), settings(static_cast<BwTestSettings*>(object.get())), running(false) {
  // settings and the base class's object are the same instance, so what the forms edit is what
  // start() reads.
  settings->fromDevice = fromDevice;
  settings->toDevice = toDevice;
  // The two series are shared: onPollReply() adds the samples and the drawer shows them.
  tx = new LocalChartData("Tx", "bit/s", ChartPair(0, 1000));
  rx = new LocalChartData("Rx", "bit/s", ChartPair(0, 1000));
  // The chart asks for no height of its own: the window opens with room for it.
  const Size initialSize(760, 640);
  Ptr<BorderPane> body(openFrame("Bandwidth Test", &initialSize));
  // form stays unset here, which start() and load() test for.
  if (!body) return;

  Ptr<BorderPane> north(newBorderPane(body.get(), 0, 4));
  body->setNorth(north.get());
  Ptr<FlowPane> forms(newFlowPane(north.get(), 6, true));
  north->setNorth(forms.get());
  // Without a session there is no router list, and both "Device" rows are left out; the ids given
  // to the constructor then stand.
  IEnum* routers = session ? routerChoices(session, false) : nullptr;
  BwTestSettings* o = settings;
  // Both settings forms write to the one settings object through the addresses of its fields, so
  // start() has to apply both before using it.
  form = newForm(forms.get(), o, false);
  FormLayout* rows = addSection(form, "From");
  if (routers) addSectionRow(form, rows, new ComboEditView("Device", &o->fromDevice, newSelectionConvertor2(routers)));
  // The field edits the two-element array, smallest then largest, which is why the presets hold
  // ranges such as "64-512" beside single sizes.
  addSectionRow(form, rows,
                new ComboEditView("Tx Size", o->localTxSize, newRangeInConvertor(10, 28, 65535), getNamesEnum(BW_TEST_SIZE_PRESETS)));
  addSectionRow(form, rows, new ComboEditView("Tx Speed", &o->localTxSpeed, new SpeedConvertor, getNamesEnum(SPEED_PRESETS)));
  rows = addSection(form, string());
  addSectionRow(form, rows, newRadioView("Protocol", &o->protocol, getArrayEnum(PROTOCOLS), 0));
  addSectionRow(form, rows, newRadioView("Direction", &o->direction, getArrayEnum(DIRECTIONS), 0));
  form2 = newForm(forms.get(), o, false);
  rows = addSection(form2, "To");
  if (routers) addSectionRow(form2, rows, new ComboEditView("Device", &o->toDevice, newSelectionConvertor2(routers)));
  addSectionRow(form2, rows,
                new ComboEditView("Tx Size", o->remoteTxSize, newRangeInConvertor(10, 28, 65535), getNamesEnum(BW_TEST_SIZE_PRESETS)));
  addSectionRow(form2, rows, new ComboEditView("Tx Speed", &o->remoteTxSpeed, new SpeedConvertor, getNamesEnum(SPEED_PRESETS)));
  rows = addSection(form2, string());
  addSectionRow(form2, rows, newCheckView("Random Data", &o->randomData));

  Ptr<FlowPane> rates(newFlowPane(north.get(), 6, true));
  north->setSouth(rates.get());
  // The rates have forms of their own so that each poll can reload them without overwriting what
  // is being typed in the settings forms.
  rateForm1 = newForm(rates.get(), o, false);
  rateForm1->addView(newInfoView("Rate", &o->txRate, newBitrate64Convertor(), RATE_CHARS, 1));
  rateForm2 = newForm(rates.get(), o, false);
  rateForm2->addView(newInfoView("Rate", &o->rxRate, newBitrate64Convertor(), RATE_CHARS, 1));
  form->load();
  form2->load();
  rateForm1->load();
  rateForm2->load();

  // The rates over time: Tx red, Rx blue, the value axis in bit/s; no "Settings" button.
  drawer = new ChartDrawer(session);
  drawer->setYAxisLayout(new ValueAxisLabelLayout("bit/s", true, false, true));
  // Colours are in Windows COLORREF order, blue in the high byte, so 0x0000FF is red and 0xFF0000
  // is blue.
  drawer->addSeries(tx, newSeriesStyle(0x0000FF, 20, 0x0000FF));
  drawer->addSeries(rx, newSeriesStyle(0xFF0000, 20, 0xFF0000));
  chart = new ChartFrame(body.get(), drawer, ChartFrame::SettingsCallback());
  finishFrame(body.get(), chart.get());

  // Has to stay last, because start() applies both forms and uses the window built above.
  if (fromDevice != 0xFFFFFFFFu && toDevice != 0xFFFFFFFFu) start();
}

// A test still running when the window goes away is stopped on the router too. In a destructor the
// virtual call runs this class's stop().
BwTestWindow::~BwTestWindow() { stop(); }

void BwTestWindow::showStatus(const string& text) {
  if (status) status->setFieldText(STATUS_FIELD, text);
}

void BwTestWindow::start() {
  if (running || !form) return;
  // The server's clock is read only at session status 2; otherwise the samples count up from 0.
  run.begin(session && session->getStatus() == 2 ? (double)session->getConfig()->serverTime() : 0.0);
  if (!form->apply(true) || !form2->apply(true)) return;
  Device* from = findDevice(settings->fromDevice);
  Device* to = findDevice(settings->toDevice);
  if (IWindow* w = getWindow())
    w->setText(string("Bandwidth Test") + " " + (from ? from->name : string()) + " - " + (to ? to->name : string()));
  // The To device is required because its address and login go into the request. A From device
  // that isn't found only leaves its name out of the title.
  if (!to || to->addresses.size() == 0) {
    showStatus(string("no \"To\" device with an address"));
    return;
  }
  // The run works on a copy, so choosing another From device during a test can't send its polls
  // and its stop to a different router.
  run.settings = *settings;
  nv::message request = run.startRequest(to->addresses[0], to->user, to->pwd);
  pendingStart = sendRequest(request, [this](nv::message& reply) { onStartReply(reply); }, 30000);
  if (!pendingStart) {
    showStatus(string("not connected"));
    return;
  }
  // Running from here on: the start has gone out.
  running = true;
  buttons->setDefaultId(BUTTON_STOP);
  // The series keep the samples of earlier tests; the gap sets the new test apart from them.
  tx->addGap();
  rx->addGap();
}

void BwTestWindow::onStartReply(nv::message& reply) {
  // Keeps the window alive to the end of the handler, even if a call below drops the last other
  // reference.
  Ptr<BwTestWindow> hold(this);
  pendingStart = nullptr;
  string error;
  if (!run.onStartReply(reply, error)) {
    showStatus(error);
    stop();
    return;
  }
  // The first poll goes out at once; only later ones wait for the timer.
  poll();
}

// The timer is made anew after each good reply, so at most one poll is outstanding. A reply that
// takes 300 ms puts the next poll 1300 ms after the last.
void BwTestWindow::poll() {
  timer = nullptr;
  if (!running) return;
  cout << "BwTestWindow: onTimer" << endl;
  nv::message request = run.pollRequest();
  pendingPoll = sendRequest(request, [this](nv::message& reply) { onPollReply(reply); }, 10000);
  // No pending request means the poll could not be sent, which ends the test.
  if (!pendingPoll) stop();
}

void BwTestWindow::onPollReply(nv::message& reply) {
  Ptr<BwTestWindow> hold(this);
  pendingPoll = nullptr;
  BwTestPoll p = run.onPollReply(reply, tx, rx);
  showStatus(p.text);
  // A final status or an error reply brings no new rates, so the "Rate" fields keep those of the
  // last good poll.
  if (!p.goesOn) {
    stop();
    showStatus(p.text);
    return;
  }
  // The run stored the rates in its own copy of the settings, while the rate forms show the
  // window's, so they are carried over before the reload.
  settings->txRate = run.settings.txRate;
  settings->rxRate = run.settings.rxRate;
  rateForm1->load();
  rateForm2->load();
  timer = new Timer(POLL_MS, [this]() { poll(); });
}

void BwTestWindow::stopByButton() {
  // Tested before stop(), which clears the flag.
  if (running) showStatus(string("stopped"));
  stop();
}

void BwTestWindow::stop() {
  // Pending requests and the timer are set only while running, so an idle window has nothing to
  // drop, and repeated calls send one stop.
  if (!running) return;
  running = false;
  if (buttons) buttons->setDefaultId(BUTTON_START);
  // Built before testId is cleared below, since the request carries that id.
  nv::message request = run.stopRequest();
  if (run.testId != 0xFFFFFFFFu) sendRequest(request, function<void(nv::message&)>(), 0);
  // Not started yet: the start's reply names the test to stop.
  else stopOnceStarted(pendingStart, request);
  // begin() doesn't clear the id. Left set, it would make a later test, stopped before its start
  // reply, send the stop with the old id.
  run.testId = 0xFFFFFFFFu;
  // Released only after stopOnceStarted() has been given it.
  pendingStart = nullptr;
  pendingPoll = nullptr;
  timer = nullptr;
}

void BwTestWindow::load(const StringMap& s) {
  // The current value is the default, so a key missing from the store changes nothing.
  settings->protocol = (uint32_t)s.getInt("protocol", (int32_t)settings->protocol);
  settings->direction = (uint32_t)s.getInt("direction", (int32_t)settings->direction);
  // A bool; stores written before it was one hold it as a u32.
  settings->randomData = s.getBool("randomData", s.getInt("randomData", settings->randomData) != 0);
  if (chart) chart->loadSettings(s);
  if (form) form->load();
  if (form2) form2->load();
}

void BwTestWindow::save(StringMap::Holder& s) {
  // The keys must match those in load(). Devices, sizes and speeds are not stored.
  StringMap::set(s, "protocol", settings->protocol);
  StringMap::set(s, "direction", settings->direction);
  StringMap::set(s, "randomData", settings->randomData);
  if (chart) chart->saveSettings(s);
}
