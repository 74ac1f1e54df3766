// The outages list.
#include "client/panes/services/outages_pane.h"
#include "base/member_listener.h"
#include "base/none.h"
#include "base/ostream.h"
#include "client/panes/connection_columns.h"
#include "client/panes/pane_openers.h"
#include "client/panes/services/outage_cells.h"
#include "client/session/db_mirror.h"
#include "client/session/session.h"
#include "common/dbindex.h"
#include "gui/buttonbar.h"
#include "gui/layout.h"
#include "gui/menu.h"
#include "gui/table.h"
#include "gui/table_columns.h"
#include "gui/table_menu_binding.h"
#include "message/vocabulary.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/device.h"
#include "model/types/netmap.h"
#include "model/types/service.h"

namespace {

// Shows the outages of one scope in a live table and lets the user open a row's service or have
// resolved outages removed. The stream fills the row collection, and the table view, its filters
// and its columns read from that same collection. Mode and scope id are fixed at construction:
// they choose the rows, the filters and columns offered, and the scope sent with the removal
// request. A double click and the row menu both end in openServiceOf.
const char* const LOG_PREFIX = "OutagesPane: ";

}  // namespace

OutagesPane::OutagesPane(Session* s, IBase* parent, BaseObject* owner, int32_t m, uint32_t id)
    : ViewPane(parent), session(s), mode(m), scopeId(id), menuRowId(NONE), subscriptions(createSubscriptionList()) {
  // Created first, because the stream and the table view are both given this collection.
  rows = new OutageCollection(mode, scopeId);
  // Without a session there is no stream, and nothing here fills the rows.
  if (session) stream = new DBMirror(session, OUTAGE_TABLE, rows);
  tableView = new TableView(getContainer(), session, rows, getTitle());
  getContainer()->setCenter(tableView);
  Table* table = tableView->getTable();
  // Without a table none of the events, filters, columns or buttons below are set up.
  if (!table) return;
  menuBinding = new TableMenuBinding<OutagesPane>(table, this);
  subscriptions->add(table->activateEvent(), makeMemberListener(this, &OutagesPane::onActivate));
  subscriptions->add(tableView->getSettingsEvent(), makeMemberListener(this, &OutagesPane::onViewSettings));
  table->setPreferredRows(16);

  IEnum* devices = orEmpty(session ? session->mirrorOf<Device>() : nullptr);
  IEnum* services = orEmpty(session ? session->mirrorOf<Service>() : nullptr);
  IEnum* probes = orEmpty(session ? session->mirrorOf<Probe>() : nullptr);
  const uint32_t deviceOffset = ZELK_FIELD_OFFSET(OutageDBObject, deviceId);
  const uint32_t serviceOffset = ZELK_FIELD_OFFSET(OutageDBObject, serviceId);

  tableView->addFieldFilter("Status", ZELK_FIELD_OFFSET(OutageDBObject, status), getArrayEnum(outageStatusChoices),
                            false);
  if (mode == OUTAGES_ALL) {
    // The map of the row's device.
    IEnum* maps = orEmpty(session ? session->mirrorOf<NetworkMap>() : nullptr);
    // Follows each row from its device id to the Device and on to the maps in netMapIDs. The last
    // argument is true for this list of ids and false for the single probeID further down.
    Ptr<CountingEnum> byMap(
        newCountingEnumThrough(rows, deviceOffset, devices, ZELK_FIELD_OFFSET(Device, netMapIDs), maps, true));
    tableView->addFilter("Map", byMap);
  } else if (mode == OUTAGES_OF_MAP) {
    // The devices of the pane's map.
    Ptr<IEnum> onMap(filterEnum(devices, listContains(ZELK_FIELD_OFFSET(Device, netMapIDs), scopeId)));
    Ptr<CountingEnum> byDevice(newCountingEnumAt(rows, deviceOffset, onMap, false));
    tableView->addFilter("Device", byDevice);
  }
  // With one service every row would have the same probe, so neither this filter nor the "Service"
  // column would tell rows apart.
  if (mode != OUTAGES_OF_SERVICE) {
    // The probe of the row's service.
    Ptr<CountingEnum> byProbe(
        newCountingEnumThrough(rows, serviceOffset, services, ZELK_FIELD_OFFSET(Service, probeID), probes, false));
    tableView->addFilter("Service", byProbe);
  }

  // The sort order set below refers to columns by position: "Flag" is 0, "Status" 1 and "Time" 2.
  // A column put in before these would shift what it sorts by.
  tableView->addColumn(newFlagColumn(rows), "Flag", 32, true, true);
  tableView->addColumn(newNamedNumberColumn(ZELK_FIELD_OFFSET(OutageDBObject, status), getArrayEnum(outageStatusChoices)),
                       "Status", 50, true, false);
  tableView->addColumn(newDateColumn(ZELK_FIELD_OFFSET(OutageDBObject, time), session), "Time", 120, true, false);
  tableView->addColumn(newOutageDurationCell(session), "Duration", 70, true, false);
  if (mode == OUTAGES_OF_MAP || mode == OUTAGES_ALL)
    tableView->addColumn(newDeviceRefColumn(deviceOffset, session), "Device", 120, true, false);
  if (mode != OUTAGES_OF_SERVICE)
    tableView->addColumn(newOutageServiceCell(services, probes), "Service", 70, true, false);
  // Done in every scope, including those that have no "Device" column.
  tableView->addDeviceField(deviceOffset);
  // Active before resolved, then the newest first.
  table->setSortOrder({1, 0, 2, 0});

  if (ButtonBar* bar = tableView->getButtons()) {
    bar->addItem(ITEM_REMOVE_RESOLVED, "Remove Resolved", nullptr, nullptr, string());
    subscriptions->add(bar->getItemEvents(ITEM_REMOVE_RESOLVED), makeMemberListener(this, &OutagesPane::onButton));
  }
  tableView->addExportButtons();
  tableView->layoutToolbar();
}

OutagesPane::~OutagesPane() {
  // Dropped before the view and the rows, so that events no longer reach a pane that is being
  // taken apart.
  subscriptions = nullptr;
  menuBinding = nullptr;
  lastMenu = nullptr;
  // The stream first: it unsubscribes and lets the rows go.
  stream = nullptr;
  tableView = nullptr;
  rows = nullptr;
  session = nullptr;
}

Table* OutagesPane::getTable() const { return tableView ? tableView->getTable() : nullptr; }

void OutagesPane::loadSettings(const StringMap& settings) {
  if (tableView) tableView->load(settings);
}

void OutagesPane::saveSettings(StringMap::Holder& settings) {
  if (tableView) tableView->save(settings);
}

void OutagesPane::onViewSettings(IEvent*) { tellSettingsChanged(); }

void OutagesPane::onButton(IEvent* event) {
  ButtonBarEvent* press = dynamic_cast<ButtonBarEvent*>(event);
  if (press && press->getId() == ITEM_REMOVE_RESOLVED) removeResolved();
}

void OutagesPane::removeResolved() {
  ZibMsng* messenger = session ? session->getMessenger() : nullptr;
  if (!messenger) {
    cout << LOG_PREFIX << "no connection: the resolved outages stay" << endl;
    return;
  }
  nv::message msg;
  // The first two parts address the outage table, [103, 18]; NONE fills the third place.
  msg.setU32Array(nv::SYS_TO, nv::makePath(103, (uint32_t)OUTAGE_TABLE, NONE));
  msg.setU32(nv::SYS_CMD, CMD_REMOVE_RESOLVED);
  // Mode and id together name the scope: a pane for device 42 sends 1 and 42.
  msg.setU32(KEY_MODE, (uint32_t)mode);
  msg.setU32(KEY_ID, scopeId);
  // The empty callback means no reply is handled. No row is removed here either; rows go when the
  // server pushes their removal through the stream.
  Ptr<PendingRequest> sent(messenger->send(msg, PendingRequest::Callback(), 0));
}

void OutagesPane::onActivate(TableRowEvent* event) {
  if (!event || !event->object) return;
  // Keeps the pane alive until the call returns, even if opening a window leads to its release.
  Ptr<OutagesPane> self(this);
  openServiceOf(event->object);
}

void OutagesPane::openServiceOf(BaseObject* row) {
  AMirror* services = session ? session->mirrorOf<Service>() : nullptr;
  if (!row || !services) return;
  uint32_t serviceId = static_cast<OutageDBObject*>(row)->serviceId;
  // The row holds just the service's id; an outage can name a service the mirror does not have,
  // and then only a log line is written.
  BaseObject* service = services->find(serviceId);
  if (!service) {
    cout << LOG_PREFIX << "the service " << serviceId << " of the outage is not listed" << endl;
    return;
  }
  // The opener is a function pointer that may be unset, so it is tested before the call.
  if (!PaneOpeners::openObjects) {
    cout << LOG_PREFIX << "no object window opener for the service " << serviceId << endl;
    return;
  }
  // The window works on a copy, so edits made there do not change the mirrored service directly.
  Ptr<BaseObject> copy(services->create());
  if (!copy) return;
  services->copy(copy, service);
  Ptr<ObjectArray> objects(new ObjectArray(copy));
  PaneOpeners::openObjects(session, services, objects, getContainerWindow());
}

void OutagesPane::fillTableMenu(TableMenuEvent* event) {
  // Cleared first, so that an event without a menu or a row cannot leave the previous menu in
  // force.
  lastMenu = nullptr;
  if (!event || !event->menu || !event->object) return;
  // Keeps the id, not the row: the stream may remove the outage while the menu is open. The later
  // find then gives null, and openServiceOf returns without doing anything.
  menuRowId = (uint32_t)event->object->getId();
  event->menu->addItem(ITEM_SERVICE_SETTINGS, "Service Settings", false);
  lastMenu = event->menu;
}

void OutagesPane::onTableMenuCommand(MenuChoiceEvent* event) {
  // Accepts commands only from the menu filled last, so a choice made in some other menu is
  // ignored.
  if (!event || !lastMenu || !lastMenu->hasCommand(event->commandId())) return;
  if ((int32_t)event->itemId() != ITEM_SERVICE_SETTINGS) return;
  Ptr<OutagesPane> self(this);
  openServiceOf(rows ? rows->find(menuRowId) : nullptr);
}
