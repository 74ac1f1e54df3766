// The address scan tool's window.
#include "client/addrscan_window.h"
#include "base/member_listener.h"
#include "base/object/objecttype.h"
#include "client/session.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/statusbar.h"
#include "gui/table.h"
#include "gui/table_cells.h"
#include "gui/toplevel.h"
#include "model/address_convertors.h"
#include "model/collection.h"
#include "model/number_convertors.h"
#include "model/text_convertors.h"

namespace {
const int32_t BUTTON_START = 0, BUTTON_STOP = 1, BUTTON_CLOSE = 2;
}

// Builds the window from the outside in: top window, button bar, form, table, status bar, then the
// event subscriptions. Each part is created under the top window or the body pane, so those two
// must exist first.
AddressScanWindow::AddressScanWindow(Session* session)
    : sessionHold(session), options(new ScanOptions), rows(new ObjectCollection(false)) {
  top = newTopWindow(nullptr, "Scan", nullptr, 0, 0, true, nullptr);
  IWindow* window = top ? top->getWindow() : nullptr;
  // Without a native window construction ends here, leaving form, table and persistence unset.
  // That is why onFocus(), load() and save() test their pointers before use.
  if (!window) return;

  buttons = newButtonBar(top.get(), false);
  buttons->addItem(BUTTON_START, "Start", nullptr, nullptr, "");
  buttons->addItem(BUTTON_STOP, "Stop", nullptr, nullptr, "");
  buttons->addTrailingItem(BUTTON_CLOSE, "Close", nullptr, nullptr, "");
  buttons->setDefaultId(BUTTON_START);
  top->setNorth(buttons.get());

  Ptr<BorderPane> body(newBorderPane(top.get(), 0, 0));
  top->setCenter(body.get());
  // The layout is asked for only after load(), and it may be null. onFocus() later hands the focus
  // to this same layout's window.
  form = newForm(body.get(), options.get(), false);
  form->load();
  if (form->getLayout()) body->setNorth(form->getLayout());

  table = newTable(body->getWindow());
  // A column finds its value by the field's offset inside ScanResultRow, so rows may hold objects
  // of that type only; anything else would be read at the wrong place.
  table->addColumn(new FieldCell(ZELK_FIELD_OFFSET(ScanResultRow, address), newIpAddressConvertor(true), true),
                   "Address", 100, true);
  table->addColumn(
      new FieldCell(ZELK_FIELD_OFFSET(ScanResultRow, time), newIntegerConvertor(10, 0, 0xFFFFFFFFu, 0), false),
      "Time", 50, true);
  table->addColumn(new FieldCell(ZELK_FIELD_OFFSET(ScanResultRow, dnsName), newTextConvertor(0, 0xFFFFFFFFu), true),
                   "DNS", 50, true);
  table->addColumn(
      new FieldCell(ZELK_FIELD_OFFSET(ScanResultRow, snmpName), newTextConvertor(0, 0xFFFFFFFFu), true), "SNMP", 50,
      true);
  table->addColumn(
      new FieldCell(ZELK_FIELD_OFFSET(ScanResultRow, netbiosName), newTextConvertor(0, 0xFFFFFFFFu), true),
      "Netbios", 50, true);
  table->setSource(rows.get());
  body->setCenter(table.get());

  status = newStatusBar(top.get());
  status->addField(1);
  top->setSouth(status.get());

  // The subscriptions are kept in a member so that the destructor can end them at a chosen moment.
  subscriptions.push_back(
      subscribe(buttons->getItemEvents(BUTTON_CLOSE), makeMemberListener(this, &AddressScanWindow::onButton)));
  subscriptions.push_back(
      subscribe(window->getSetFocusEvent(), makeMemberListener(this, &AddressScanWindow::onFocus)));
  // Comes last, when the table that load() and save() work on has all its columns.
  persistence = new PersistentDependence(this, this);
}

AddressScanWindow::~AddressScanWindow() {
  // Members are destroyed only after this body, so the handlers are cut off while top and form,
  // which they use, still exist.
  subscriptions.clear();
  persistence = nullptr;
}

// Answers id 1 alone. The pointer comes back as void*, so the caller must cast it to IWindow* and
// to nothing else.
void* AddressScanWindow::queryInterface(int id) { return id == 1 ? getWindow() : nullptr; }

IWindow* AddressScanWindow::getWindow() const { return top ? top->getWindow() : nullptr; }

// Subscribed to the Close item only, hence the event is not looked at.
void AddressScanWindow::onButton(IEvent*) {
  if (IWindow* w = getWindow()) w->destroy();
}

void AddressScanWindow::onFocus(IEvent*) {
  if (form && form->getLayout())
    if (IWindow* w = form->getLayout()->getWindow()) w->setFocus();
}

void AddressScanWindow::load(const StringMap& settings) {
  if (table) table->load(settings);
}

void AddressScanWindow::save(StringMap::Holder& settings) {
  if (table) table->save(settings);
}
