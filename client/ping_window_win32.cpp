// The ping tool's window.
#include "client/ping_window.h"
#include "base/ipv4text.h"
#include "base/member_listener.h"
#include "base/object/objecttype.h"
#include "client/session.h"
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
#include "model/connection_lookups.h"
#include "model/lookup_convertors.h"
#include "model/number_convertors.h"
#include "model/text_convertors.h"

namespace {

// The ids run without a gap because the constructor subscribes to the buttons by looping from
// BUTTON_START to BUTTON_CLOSE.
const int32_t BUTTON_START = 0, BUTTON_STOP = 1, BUTTON_CLOSE = 2;
const int32_t STATUS_FIELD = 1;

// A null pointer ends each preset list; NO_PRESETS is nothing but that end, so "Interval" offers
// no ready values.
const char* const SIZE_PRESETS[] = {"28",  "32",   "48",   "56",   "64",    "128",   "256",  "512",
                                    "1024", "1500", "2500", "5000", "10000", "65535", nullptr};
const char* const TTL_PRESETS[] = {"0", "1", "2", "4", "32", "64", "128", "255", nullptr};
const char* const NO_PRESETS[] = {nullptr};

}  // namespace

PingWindow::PingWindow(Session* s, uint32_t address)
    : sessionHold(s), session(s), state(new PingState), rows(new ObjectCollection(false)), running(false),
      nextRowId(1) {
  PingSettings& settings = state->ping.settings;
  settings.address = address;
  top = newTopWindow(nullptr, "Ping", nullptr, 0, 0, true, nullptr);
  IWindow* window = top ? top->getWindow() : nullptr;
  // Ending here leaves the buttons, forms, table and status bar null, which is why stop, addRow
  // and updateSummary test them and start tests form1 before it touches the rest.
  if (!window) return;

  buttons = newButtonBar(top.get(), false);
  buttons->addItem(BUTTON_START, "Start", nullptr, nullptr, "");
  buttons->addItem(BUTTON_STOP, "Stop", nullptr, nullptr, "");
  buttons->addTrailingItem(BUTTON_CLOSE, "Close", nullptr, nullptr, "");
  buttons->setDefaultId(BUTTON_START);
  top->setNorth(buttons.get());

  Ptr<BorderPane> body(newBorderPane(top.get(), 0, 0));
  top->setCenter(body.get());
  Ptr<FlowPane> forms(newFlowPane(body.get(), 6, true));
  body->setNorth(forms.get());

  // The views are given addresses of fields inside state, which is declared before the forms and
  // so is destroyed after them.
  form1 = newForm(forms.get(), state.get(), false);
  if (session)
    form1->addView(new ComboEditView("From", &settings.agent,
                                     newSelectionConvertor2(agentChoices(session, false, true))));
  form1->addView(new AddressView("To", &settings.address, newIpAddressConvertor(true)));
  form1->addView(new ComboEditView("Interval", &settings.interval, newIntegerConvertor(10, 10, 10000, 1000),
                                   getNamesEnum(NO_PRESETS)),
                 "ms");
  form2 = newForm(forms.get(), state.get(), false);
  form2->addView(new ComboEditView("Packet Size", &settings.size, newIntegerConvertor(10, 28, 65535, 56),
                                   getNamesEnum(SIZE_PRESETS)),
                 "bytes");
  form2->addView(new ComboEditView("TTL", &settings.ttl, newIntegerConvertor(10, 0, 255, 128),
                                   getNamesEnum(TTL_PRESETS)));
  form1->load();
  form2->load();

  table = newTable(body->getWindow());
  table->addColumn(new FieldCell(ZELK_FIELD_OFFSET(PingReplyRow, host), newIpAddressConvertor(true), true), "Host",
                   100, true);
  // "Host" and "Name" read the same field; the convertor for the name needs the session, so
  // without one the column is left out.
  if (session)
    table->addColumn(
        new FieldCell(ZELK_FIELD_OFFSET(PingReplyRow, host), newDeviceTargetConvertor(session, 0xFFFFFFFFu), true),
        "Name", 200, true);
  table->addColumn(new FieldCell(ZELK_FIELD_OFFSET(PingReplyRow, time), newTextConvertor(0, 0xFFFFFFFFu), false),
                   "Time", 50, true);
  table->addColumn(
      new FieldCell(ZELK_FIELD_OFFSET(PingReplyRow, size), newIntegerConvertor(10, 0, 0xFFFFFFFFu, 0), false),
      "Reply Size", 60, true);
  table->addColumn(
      new FieldCell(ZELK_FIELD_OFFSET(PingReplyRow, ttl), newIntegerConvertor(10, 0, 0xFFFFFFFFu, 0), false), "TTL",
      35, true);
  table->addColumn(new FieldCell(ZELK_FIELD_OFFSET(PingReplyRow, status), newTextConvertor(0, 0xFFFFFFFFu), true),
                   "Status", 120, true);
  table->setSource(rows.get());
  body->setCenter(table.get());

  status = newStatusBar(top.get());
  status->addField(STATUS_FIELD);
  top->setSouth(status.get());

  EventListener* click = makeMemberListener(this, &PingWindow::onButton);
  for (int32_t id = BUTTON_START; id <= BUTTON_CLOSE; ++id)
    subscriptions.push_back(subscribe(buttons->getItemEvents(id), click));
  subscriptions.push_back(subscribe(window->getDestroyEvent(), makeMemberListener(this, &PingWindow::onDestroy)));
  subscriptions.push_back(subscribe(window->getSetFocusEvent(), makeMemberListener(this, &PingWindow::onFocus)));
  persistence = new PersistentDependence(this, this);

  // Address 0 leaves the window idle until "Start" is pressed.
  if (address != 0) start();
}

PingWindow::~PingWindow() {
  // The timer and the reply callbacks capture a bare this, so they go before the members they
  // would use.
  stop();
  subscriptions.clear();
  persistence = nullptr;
}

void* PingWindow::queryInterface(int id) { return id == 1 ? getWindow() : nullptr; }

IWindow* PingWindow::getWindow() const { return top ? top->getWindow() : nullptr; }

// The old run is ended first, then the statistics are reset, then the forms are committed. If a
// form refuses its input, the window stays stopped with "Start" as the default button: the
// statistics are already reset, but the old rows and title remain.
void PingWindow::start() {
  stop();
  PingSession& ping = state->ping;
  ping.reset();
  if (!form1 || !form1->apply(true) || !form2->apply(true)) return;
  string address;
  formatIpv4(ping.settings.address, address);
  if (IWindow* w = getWindow()) w->setText(string("Ping ") + address);
  buttons->setDefaultId(BUTTON_STOP);
  running = true;
  rows->clear();
  rows->emit(ENUM_RESET, nullptr);
  send();
}

// Sends one request and arms the timer whose callback, onTimer, calls send again; that keeps the
// run going. Replies do not set the pace: with an interval of 1000 ms and replies that take 2500
// ms, up to three requests are pending at once.
void PingWindow::send() {
  PingSession& ping = state->ping;
  nv::message request = ping.request();
  if (session && session->getMessenger()) {
    Ptr<PendingRequest> p(session->getMessenger()->send(request, [this](nv::message& reply) { onReply(reply); }, 0));
    if (p) pending.push_back(p);
  }
  timer = new Timer(ping.settings.interval, [this]() { onTimer(); });
  ping.sent();
}

void PingWindow::onTimer() {
  if (running) send();
  // Comes after send, so that the summary takes in the request just made.
  updateSummary();
}

// May run twice in a row or before the buttons exist: "Close" calls it and then destroys the
// window, whose destroy event calls it again.
void PingWindow::stop() {
  timer = nullptr;
  running = false;
  if (buttons) buttons->setDefaultId(BUTTON_START);
  pending.clear();
}

// The list is walked backwards so that an erase does not shift entries still to be visited: with
// three pending and the middle one answered, index 1 is erased and index 0 still names the same
// request. An empty list ends at the first test.
void PingWindow::onReply(nv::message& reply) {
  addRow(state->ping.onReply(reply));
  updateSummary();
  // Answered requests leave the list.
  for (uint32_t i = pending.size(); i-- > 0;)
    if (!pending[i]->isPending()) pending.erase(&pending[i], &pending[i] + 1);
}

void PingWindow::addRow(PingReplyRow* row) {
  // The hold keeps the row alive through this call and lets go of it if insert refuses the row.
  // Ids go on counting across restarts, since start does not reset nextRowId.
  Ptr<PingReplyRow> hold(row);
  row->id = nextRowId++;
  if (!rows->insert(row)) return;
  rows->emit(ENUM_ADDED, row);
  if (table) table->showItem(row->getId());
}

void PingWindow::updateSummary() {
  if (status) status->setFieldText(STATUS_FIELD, state->ping.summary());
}

void PingWindow::onButton(IEvent* event) {
  switch (static_cast<ButtonBarEvent*>(event)->getId()) {
    case BUTTON_START: start(); break;
    case BUTTON_STOP: stop(); break;
    case BUTTON_CLOSE:
      stop();
      if (IWindow* w = getWindow()) w->destroy();
      break;
  }
}

// The window can be destroyed by other means than "Close" while this object is still held.
void PingWindow::onDestroy(IEvent*) { stop(); }

void PingWindow::onFocus(IEvent*) {
  if (form1 && form1->getLayout())
    if (IWindow* w = form1->getLayout()->getWindow()) w->setFocus();
}

void PingWindow::load(const StringMap& settings) {
  if (table) table->load(settings);
}

void PingWindow::save(StringMap::Holder& settings) {
  if (table) table->save(settings);
}
