// The ping tool's window.
#include "client/tools/ping_window.h"
#include "base/ipv4text.h"
#include "client/panes/connection_columns.h"
#include "client/panes/table_view.h"
#include "client/session/session.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/statusbar.h"
#include "gui/table.h"
#include "gui/table_cells.h"
#include "gui/textviews.h"
#include "gui/toplevel.h"
#include "model/address_convertors.h"
#include "model/choice_convertors.h"
#include "model/collection.h"
#include "model/lookup_convertors.h"
#include "model/number_convertors.h"
#include "model/objecttype.h"
#include "model/text_convertors.h"
#include "model/types/connection_lookups.h"

namespace {

// The null entry ends each list, as getNamesEnum is given no count. NO_PRESETS holds nothing else,
// so "Interval" offers no suggestions.
const char* const PING_SIZE_PRESETS[] = {"28",  "32",   "48",   "56",   "64",    "128",   "256",  "512",
                                    "1024", "1500", "2500", "5000", "10000", "65535", nullptr};
const char* const TTL_PRESETS[] = {"0", "1", "2", "4", "32", "64", "128", "255", nullptr};
const char* const NO_PRESETS[] = {nullptr};

}  // namespace

// The PingState is created here and handed to the base class as its object, which makes the cast
// back from object certain to fit.
PingWindow::PingWindow(Session* s, uint32_t address)
    : ToolWindow(s, new PingState), state(static_cast<PingState*>(object.get())), running(false) {
  PingSettings& settings = state->ping.settings;
  // Set before the forms are built and loaded, so that "To" opens with this address.
  settings.address = address;
  Ptr<BorderPane> body(openFrame("Ping"));
  if (!body) return;

  Ptr<FlowPane> forms(newFlowPane(body.get(), 6, true));
  body->setNorth(forms.get());

  form = newForm(forms.get(), state.get(), false);
  // The choices of "From" are taken from the session, so without one the row is left out and the
  // agent keeps its preset value.
  if (session)
    form->addView(new ComboEditView("From", &settings.agent,
                                    newSelectionConvertor2(agentChoices(session, false, true))));
  form->addView(targetView(&settings.address));
  form->addView(new ComboEditView("Interval", &settings.interval, newIntegerConvertor(10, 10, 10000, 1000),
                                  getNamesEnum(NO_PRESETS)),
                "ms");
  form2 = newForm(forms.get(), state.get(), false);
  form2->addView(new ComboEditView("Packet Size", &settings.size, newIntegerConvertor(10, 28, 65535, 56),
                                   getNamesEnum(PING_SIZE_PRESETS)),
                 "bytes");
  form2->addView(new ComboEditView("TTL", &settings.ttl, newIntegerConvertor(10, 0, 255, 128),
                                   getNamesEnum(TTL_PRESETS)));
  form->load();
  form2->load();

  openTable(body.get(), "Ping");
  // Columns find their value by its byte offset in PingReplyRow, so each offset must go with a
  // convertor for that field's type: numbers for host, size and ttl, text for time and status. The
  // compiler does not check the pairing.
  tableView->addColumn(newIpAddressColumn(ZELK_FIELD_OFFSET(PingReplyRow, host), session), "Host", 100, true, false);
  if (session)
    tableView->addColumn(
        new FieldCell(ZELK_FIELD_OFFSET(PingReplyRow, host), newDeviceTargetConvertor(session, 0xFFFFFFFFu), true),
        "Name", 200, true, false);
  tableView->addColumn(
      new FieldCell(ZELK_FIELD_OFFSET(PingReplyRow, time), newTextConvertor(0, 0xFFFFFFFFu), false), "Time", 50,
      true, false);
  tableView->addColumn(
      new FieldCell(ZELK_FIELD_OFFSET(PingReplyRow, size), newIntegerConvertor(10, 0, 0xFFFFFFFFu, 0), false),
      "Reply Size", 60, true, false);
  tableView->addColumn(
      new FieldCell(ZELK_FIELD_OFFSET(PingReplyRow, ttl), newIntegerConvertor(10, 0, 0xFFFFFFFFu, 0), false), "TTL",
      35, true, false);
  tableView->addColumn(
      new FieldCell(ZELK_FIELD_OFFSET(PingReplyRow, status), newTextConvertor(0, 0xFFFFFFFFu), true), "Status", 120,
      true, false);
  tableView->addAddressField((int32_t)ZELK_FIELD_OFFSET(PingReplyRow, host));
  finishFrame(body.get());

  // Comes last because start() applies the forms and empties the table, which must both exist by
  // then.
  if (address != 0) start();
}

// The timer and the reply handlers hold a bare this, so they are dropped before the members are
// destroyed.
PingWindow::~PingWindow() { stop(); }

void PingWindow::start() {
  stop();
  PingSession& ping = state->ping;
  // The statistics are reset before the forms are checked. If a value is refused, the window stays
  // stopped with empty statistics while the old rows remain in the table.
  ping.reset();
  // A null form means the frame could not be opened. The second form is made together with the
  // first, so it needs no check of its own; it is not applied when the first one refuses.
  if (!form || !form->apply(true) || !form2->apply(true)) return;
  string address;
  formatIpv4(ping.settings.address, address);
  if (IWindow* w = getWindow()) w->setText(string("Ping ") + address);
  buttons->setDefaultId(BUTTON_STOP);
  running = true;
  clearRows();
  send();
}

void PingWindow::send() {
  PingSession& ping = state->ping;
  nv::message request = ping.request();
  if (session && session->getMessenger()) {
    // Answered requests leave the list; past the cap the oldest is given up, so that short
    // intervals to a silent target do not pile requests up.
    for (uint32_t i = pending.size(); i-- > 0;)
      if (!pending[i]->isPending()) pending.erase(&pending[i], &pending[i] + 1);
    // New requests are appended, so index 0 is the oldest. With 64 in flight one leaves and the
    // new one makes it 64 again.
    if (pending.size() >= MAX_IN_FLIGHT) pending.erase(&pending[0], &pending[0] + 1);
    // An interval of 1000 ms gives 4000, so the floor of 10000 applies; an interval of 5000 ms
    // gives 20000, which is used. The form's limit of 10000 ms keeps the product at 40000 or less.
    uint32_t timeout = ping.settings.interval * 4 > REPLY_TIMEOUT_MS ? ping.settings.interval * 4 : REPLY_TIMEOUT_MS;
    Ptr<PendingRequest> p(
        session->getMessenger()->send(request, [this](nv::message& reply) { onReply(reply); }, timeout));
    if (p) pending.push_back(p);
  }
  timer = new Timer(ping.settings.interval, [this]() { onTimer(); });
  ping.sent();
}

void PingWindow::onTimer() {
  if (running) send();
  updateSummary();
}

void PingWindow::stop() {
  timer = nullptr;
  running = false;
  // The buttons are missing when the frame could not be opened, and the destructor still comes
  // through here.
  if (buttons) buttons->setDefaultId(BUTTON_START);
  pending.clear();
}

void PingWindow::onReply(nv::message& reply) {
  addRow(state->ping.onReply(reply));
  updateSummary();
  // Answered requests leave the list.
  for (uint32_t i = pending.size(); i-- > 0;)
    if (!pending[i]->isPending()) pending.erase(&pending[i], &pending[i] + 1);
}

void PingWindow::updateSummary() {
  // The status bar can be missing for the same reason; the summary is then dropped.
  if (status) status->setFieldText(STATUS_FIELD, state->ping.summary());
}
