// The address scan tool's window.
#include "client/tools/address_scan_window.h"
#include "client/panes/connection_columns.h"
#include "client/panes/table_view.h"
#include "client/session/session.h"
#include "gui/form.h"
#include "gui/table.h"
#include "gui/table_cells.h"
#include "gui/toplevel.h"
#include "model/address_convertors.h"
#include "model/number_convertors.h"
#include "model/objecttype.h"
#include "model/text_convertors.h"

AddressScanWindow::AddressScanWindow(Session* s) : ToolWindow(s, new ScanOptions) {
  Ptr<BorderPane> body(openFrame("Scan"));
  // Without a frame nothing more is built, and the form and table stay unmade.
  if (!body) return;
  // The form edits the ScanOptions object handed to the base class, which holds it in object.
  form = newForm(body.get(), object.get(), false);
  form->load();
  if (form->getLayout()) body->setNorth(form->getLayout());

  openTable(body.get(), "Scan");
  // Columns reach their values by byte offset into ScanResultRow, so each row put in this table
  // must be a ScanResultRow; another type would be read at the wrong places.
  tableView->addColumn(newIpAddressColumn(ZELK_FIELD_OFFSET(ScanResultRow, address), session), "Address", 100, true,
                       false);
  tableView->addColumn(
      new FieldCell(ZELK_FIELD_OFFSET(ScanResultRow, time), newIntegerConvertor(10, 0, 0xFFFFFFFFu, 0), false),
      "Time", 50, true, false);
  tableView->addColumn(
      new FieldCell(ZELK_FIELD_OFFSET(ScanResultRow, dnsName), newTextConvertor(0, 0xFFFFFFFFu), true), "DNS", 50,
      true, false);
  tableView->addColumn(
      new FieldCell(ZELK_FIELD_OFFSET(ScanResultRow, snmpName), newTextConvertor(0, 0xFFFFFFFFu), true), "SNMP", 50,
      true, false);
  tableView->addColumn(
      new FieldCell(ZELK_FIELD_OFFSET(ScanResultRow, netbiosName), newTextConvertor(0, 0xFFFFFFFFu), true),
      "Netbios", 50, true, false);
  // Registers the address member by the same kind of offset as its column, so both must name the
  // same field.
  tableView->addAddressField((int32_t)ZELK_FIELD_OFFSET(ScanResultRow, address));
  // Comes last, once the form and table are in the body.
  finishFrame(body.get());
}
