// The traceroute tool's window.
#include "client/tools/traceroute_window.h"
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

// The list ends with a null pointer. Its first and last presets, 28 and 1500, equal the bounds
// handed to the Packet Size convertor in the constructor, so a change of range touches both
// places.
const char* const TRACEROUTE_SIZE_PRESETS[] = {"28", "32", "64", "128", "256", "512", "1024", "1500", nullptr};
const char* const NO_PRESETS[] = {nullptr};

}  // namespace

// The state is handed to the base class as its object and then fetched back from there, so both
// pointers name the same object. The form's views write straight into its settings.
TracerouteWindow::TracerouteWindow(Session* s, uint32_t address)
    : ToolWindow(s, new TracerouteState), state(static_cast<TracerouteState*>(object.get())) {
  TracerouteSettings& settings = state->trace.settings;
  settings.address = address;
  Ptr<BorderPane> body(openFrame("Traceroute"));
  // Without a frame no form is made, and start() returns early on a missing form.
  if (!body) return;

  form = newForm(body.get(), state.get(), false);
  if (session)
    form->addView(new ComboEditView("From", &settings.agent,
                                    newSelectionConvertor2(agentChoices(session, false, true))));
  form->addView(targetView(&settings.address));
  form->addView(new ComboEditView("Packet Size", &settings.size, newIntegerConvertor(10, 28, 1500, 64),
                                  getNamesEnum(TRACEROUTE_SIZE_PRESETS)));
  form->addView(new ComboEditView("Timeout", &settings.timeout, newIntegerConvertor(10, 10, 10000, 10000),
                                  getNamesEnum(NO_PRESETS)),
                "ms");
  form->load();
  if (form->getLayout()) body->setNorth(form->getLayout());

  openTable(body.get(), "Traceroute");
  tableView->addColumn(
      new FieldCell(ZELK_FIELD_OFFSET(TracerouteHopRow, hop), newIntegerConvertor(10, 0, 0xFFFFFFFFu, 0), false),
      "Hop", 40, true, false);
  tableView->addColumn(newIpAddressColumn(ZELK_FIELD_OFFSET(TracerouteHopRow, host), session), "Host", 120, true, false);
  // Name shows the same host field as the Host column, put through a convertor that needs the
  // session, so without one the column is left out.
  if (session)
    tableView->addColumn(new FieldCell(ZELK_FIELD_OFFSET(TracerouteHopRow, host),
                                       newDeviceTargetConvertor(session, 0xFFFFFFFFu), true),
                         "Name", 200, true, false);
  tableView->addColumn(
      new FieldCell(ZELK_FIELD_OFFSET(TracerouteHopRow, time), newTextConvertor(0, 0xFFFFFFFFu), false), "Time", 70,
      true, false);
  tableView->addAddressField((int32_t)ZELK_FIELD_OFFSET(TracerouteHopRow, host));
  finishFrame(body.get());

  // This comes last because start() commits the form and writes to the table, the buttons and the
  // status bar built above. Address 0 leaves the window idle.
  if (address != 0) start();
}

// The request is released first because its callback holds a bare pointer to this window.
TracerouteWindow::~TracerouteWindow() {
  pending = nullptr;
  state->trace.stop();
}

void TracerouteWindow::start() {
  // A running trace ends even if the form then proves invalid. The address is read after apply(),
  // so the title shows what the operator just typed.
  stop();
  if (!form || !form->apply(true)) return;
  TracerouteTrace& trace = state->trace;
  string address;
  formatIpv4(trace.settings.address, address);
  if (IWindow* w = getWindow()) w->setText(string("Traceroute ") + address);
  buttons->setDefaultId(BUTTON_STOP);
  clearRows();
  status->setFieldText(STATUS_FIELD, "tracing...");
  trace.start();
  nextProbe();
}

void TracerouteWindow::nextProbe() {
  TracerouteTrace& trace = state->trace;
  if (!trace.nextProbe()) {
    finish();
    return;
  }
  nv::message request = trace.request();
  // The returned request must be kept in the member: releasing it is how stop() and the destructor
  // keep a late reply from reaching this window.
  if (session && session->getMessenger())
    pending = session->getMessenger()->send(request, [this](nv::message& reply) { onReply(reply); }, REPLY_TIMEOUT_MS);
}

void TracerouteWindow::finish() {
  if (status) status->setFieldText(STATUS_FIELD, "done");
  if (buttons) buttons->setDefaultId(BUTTON_START);
}

void TracerouteWindow::stop() {
  pending = nullptr;
  // The trace reports whether it was under way, so stopping an idle window leaves its status text
  // and default button as they are.
  if (state->trace.stop()) finish();
}

void TracerouteWindow::onReply(nv::message& reply) {
  // Cleared before anything else, since nextProbe() below stores the next request in the same
  // member and clearing later would drop that one.
  pending = nullptr;
  Ptr<TracerouteHopRow> row(new TracerouteHopRow);
  TracerouteStep step = state->trace.onReply(reply, row);
  // An ignored reply adds no row and sends no further probe.
  if (step == TRACE_IGNORE) return;
  addRow(row);
  if (step == TRACE_NEXT)
    nextProbe();
  else
    finish();
}
