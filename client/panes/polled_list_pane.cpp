// The SNMP table panes' base: refresh, the device's rows, "Updated Before".
#include "client/panes/polled_list_pane.h"
#include "client/panes/connection_columns.h"
#include "client/session/session.h"
#include "gui/buttonbar.h"
#include "gui/resource.h"
#include "gui/table.h"
#include "model/condition.h"
#include "model/snmp/snmp_types.h"

namespace {

// Gives a list pane a refresh command and ties it to one device. When commandsBuilt runs, it adds
// the button and keys, filters the rows by device, adds an age column and requests data at once;
// later requests come through runCommand.
const uint32_t KEYS_REFRESH[] = {VK_F5, 'R', 0};

}  // namespace

PolledListPane::PolledListPane(IBase* parent, Session* session, AMirror* mirror, uint32_t id)
    : ListPane(parent, session, mirror, nullptr), deviceId(id) {}

PolledListPane::~PolledListPane() {}

void PolledListPane::commandsBuilt() {
  if (ButtonBar* bar = getToolbar()) {
    bar->addSeparator(ITEM_REFRESH_GAP);
    Icon* icon = resourceImages ? resourceImages->getIcon(2016) : nullptr;
    Icon* second = resourceImages ? resourceImages->getIcon(2017) : nullptr;
    bar->addIconItem(ITEM_REFRESH, "Refresh", icon, second);
  }
  bindCommand(ITEM_REFRESH, KEYS_REFRESH);
  if (Table* table = getTable()) table->setPreferredRows(16);
  Session* session = getSession();
  // With NO_ID no filter is set here, and the refresh at the end sends nothing.
  if (deviceId != NO_ID && session) {
    Ptr<ICondition> condition(deviceSnmpCondition(session, deviceId));
    setFilter(condition);
  }
  addColumn(newAgeColumn(ZELK_FIELD_OFFSET(SnmpObject, updateTime), session), "Updated Before", 70, false, false);
  refresh();
}

void PolledListPane::runCommand(int32_t id) {
  // Other ids must reach the base, or its own commands would stop working.
  if (id == ITEM_REFRESH)
    refresh();
  else
    ListPane::runCommand(id);
}

void PolledListPane::refresh() {
  Session* session = getSession();
  AMirror* mirror = getMirror();
  // Without a session, mirror or device id this quietly does nothing, so callers need no checks.
  if (session && mirror && deviceId != NO_ID) session->sendDeviceRefresh(mirror, deviceId);
}
