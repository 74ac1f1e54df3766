// The services list pane.
#include "client/panes/services/services_pane.h"
#include "base/member_listener.h"
#include "base/none.h"
#include "base/ostream.h"
#include "client/panes/connection_columns.h"
#include "client/panes/list_commands.h"
#include "client/panes/pane_openers.h"
#include "client/session/session.h"
#include "gui/buttonbar.h"
#include "gui/menu.h"
#include "gui/table.h"
#include "gui/table_columns.h"
#include "gui/table_menu_binding.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/device.h"
#include "model/types/netmap.h"
#include "model/types/service.h"

namespace {

// Builds the service list in one of two forms, fixed by the embedded flag at construction: the
// full list, with type and map filters and a device column, or the list of one device. The
// embedded form holds its device in deviceId, which filterByDevice sets and which then steers the
// row filter, new services and discovery. Discovery runs from the toolbar button to a request and
// back through onDiscoverReply, with discovering choosing between start and cancel. The row menu
// is filled first and remembered in lastMenu, and a later choice is accepted only if that menu has
// the command.
const uint32_t DEVICE_OFFSET = ZELK_FIELD_OFFSET(Service, deviceID);

}  // namespace

ServicesPane::ServicesPane(Session* session, IBase* parent, BaseObject* owner, bool isEmbedded)
    : ListPane(parent, session, session ? session->mirrorOf<Service>() : nullptr, owner), embedded(isEmbedded),
      deviceId(NONE), discovering(false), menuServiceId(NONE) {
  // Runs in this constructor's body, where virtual calls already reach this class's overrides and
  // embedded, which commandsBuilt reads, has its value.
  buildCommands();
  if (Table* table = getTable()) table->setPreferredWidth(200);
  menuBinding = new TableMenuBinding<ServicesPane>(getTable(), this);

  AMirror* services = getMirror();
  IEnum* probes = orEmpty(session ? session->mirrorOf<Probe>() : nullptr);
  addFieldFilter("Status", ZELK_FIELD_OFFSET(Service, status), getArrayEnum(serviceStatusChoices), false);
  if (!embedded) {
    addFieldFilter("Type", ZELK_FIELD_OFFSET(Service, probeID), probes, false);
    // The map of the service's device: services -> "deviceID" -> Device -> "netMapIDs".
    IEnum* devices = orEmpty(session ? session->mirrorOf<Device>() : nullptr);
    IEnum* maps = orEmpty(session ? session->mirrorOf<NetworkMap>() : nullptr);
    // netMapIDs belongs to Device and not to Service, so a plain field filter on an offset in the
    // service could not reach it; the device in between has to be looked up.
    Ptr<CountingEnum> byMap(
        newCountingEnumThrough(orEmpty(services), DEVICE_OFFSET, devices, ZELK_FIELD_OFFSET(Device, netMapIDs), maps, true));
    addFilter("Map", byMap);
    addColumn(newDeviceRefColumn(DEVICE_OFFSET, session), "Device", 100, true, false);
  }
  addColumn(newSelectionColumn(ZELK_FIELD_OFFSET(Service, probeID), probes), "Type", 100, true, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(Service, problemDescription)), "Problem", 150, true, false);
  if (embedded) {
    // The numbers are pairs that start with a column, counted from 1 in the order added above.
    // Without the device column "Type" is column 1; in the full list "Device" takes 1 and "Type"
    // moves to 2. Adding a column before these means changing the pairs.
    setDefaultSortOrder({1, 1});  // by "Type"
    // Nothing until the device is known.
    Ptr<ICondition> none(fieldEquals(DEVICE_OFFSET, NONE));
    setFilter(none);
  } else {
    setDefaultSortOrder({2, 1, 1, 1});  // by "Type", then "Device"
  }
  addNotesColumn();
  addDeviceKey(DEVICE_OFFSET);
}

ServicesPane::~ServicesPane() {
  // The request's callback and the menu binding were both given this pane's address, so both
  // references are dropped while the whole pane still exists.
  discoverRequest = nullptr;
  menuBinding = nullptr;
  lastMenu = nullptr;
}

void ServicesPane::commandsBuilt() {
  if (!embedded) return;
  if (ButtonBar* bar = getToolbar()) {
    bar->addSeparator(ITEM_DISCOVER_GAP);
    bar->addItem(ITEM_DISCOVER, "Discover", nullptr, nullptr, string());
  }
  // Bound outside the toolbar check, so the command is bound even when there is no button bar.
  bindCommand(ITEM_DISCOVER, nullptr);
}

void ServicesPane::runCommand(int32_t id) {
  if (id == ITEM_DISCOVER)
    onDiscover();
  else
    ListPane::runCommand(id);
}

// The full list ignores the call, so its deviceId stays NONE for good.
void ServicesPane::filterByDevice(uint32_t id) {
  if (!embedded) return;
  deviceId = id;
  Ptr<ICondition> mine(fieldEquals(DEVICE_OFFSET, id));
  setFilter(mine);
}

void ServicesPane::addObject() {
  AMirror* services = getMirror();
  Ptr<BaseObject> object(services ? services->create() : nullptr);
  if (!object) return;
  // Set before the window opens, so the new service already carries its device there. Until
  // filterByDevice has been called this writes NONE.
  if (embedded) static_cast<Service*>(object.get())->deviceID = deviceId;
  Ptr<ObjectArray> array(new ObjectArray(object));
  openSettings(array);
}

// ---- "Discover" ---------------------------------------------------------------------------------

void ServicesPane::onDiscover() {
  Session* session = getSession();
  AMirror* devices = session ? session->mirrorOf<Device>() : nullptr;
  if (!embedded || !devices || deviceId == NONE) return;
  // A stand-in of the device: the command names it by id.
  Ptr<BaseObject> device(devices->create());
  if (!device) return;
  // The mirror's ids are signed while the pane keeps them unsigned; fillTableMenu casts the other
  // way.
  device->id = (int32_t)deviceId;
  // One button serves both: with discovering false a click sends 1, and a click while it runs
  // sends 2.
  uint32_t command = discovering ? DISCOVER_CANCEL : DISCOVER_START;
  // There is one handle for both commands, so a cancel takes the place of the start's request
  // here.
  discoverRequest = devices->sendCommand(
      command, PendingRequest::Callback(this, &ServicesPane::onDiscoverReply), device, true);
  if (!discoverRequest) {
    cout << "ServicesPane: the discovery of device " << deviceId << " could not be asked for" << endl;
    return;
  }
  // Only a start changes the state. After a cancel the button goes on reading "Cancel" until
  // onDiscoverReply resets it.
  if (command == DISCOVER_START) {
    discovering = true;
    if (ButtonBar* bar = getToolbar()) bar->setItemText(ITEM_DISCOVER, "Cancel");
  }
}

// The message is not read: a reply to either command ends the running state.
void ServicesPane::onDiscoverReply(nv::message&) {
  discoverRequest = nullptr;
  discovering = false;
  if (ButtonBar* bar = getToolbar()) bar->setItemText(ITEM_DISCOVER, "Discover");
}

// ---- the row menu -------------------------------------------------------------------------------

void ServicesPane::fillTableMenu(TableMenuEvent* event) {
  // Cleared before the early returns, so that a menu this pane adds nothing to cannot leave an
  // older one for onTableMenuCommand to match.
  lastMenu = nullptr;
  if (!event || !event->menu) return;
  if (!event->object && selectedIds().empty()) return;
  // NONE records a click outside the rows, with only the selection to go by.
  menuServiceId = event->object ? (uint32_t)event->object->getId() : NONE;
  event->menu->addItem(ITEM_REPROBE, "Reprobe", false);
  event->menu->addItem(ITEM_ACK, "Ack", false);
  event->menu->addItem(ITEM_UNACK, "Unack", false);
  event->menu->addItem(ITEM_PROBE_SETTINGS, "Probe Settings", false);
  lastMenu = event->menu;
}

void ServicesPane::onTableMenuCommand(MenuChoiceEvent* event) {
  // Only this pane's own items: a tool of the device menu may carry the same number.
  if (!event || !lastMenu || !lastMenu->hasCommand(event->commandId())) return;
  // Holds a reference to the pane until the handler returns, so that nothing a command sets off
  // can destroy it midway.
  Ptr<ServicesPane> self(this);
  switch ((int32_t)event->itemId()) {
    case ITEM_REPROBE: sendToSelected(LIST_CMD_REPROBE); break;
    case ITEM_ACK: sendToSelected(LIST_CMD_ACK); break;
    case ITEM_UNACK: sendToSelected(LIST_CMD_UNACK); break;
    case ITEM_PROBE_SETTINGS: {
      AMirror* services = getMirror();
      uint32_t id = menuServiceId;
      // The clicked row wins over the selection. With services 3 and 5 selected and the menu
      // opened on 7, the probe of 7 opens; opened outside the rows, the first selected id, 3, is
      // used. The three commands above go by the selection alone.
      if (id == NONE) {
        vector<uint32_t> selected = selectedIds();
        if (!selected.empty()) id = selected[0];
      }
      openProbeOf(services && id != NONE ? services->find(id) : nullptr);
      break;
    }
  }
}

void ServicesPane::sendToSelected(uint32_t command) {
  AMirror* services = getMirror();
  if (!services) return;
  for (uint32_t id : selectedIds()) {
    BaseObject* service = services->find(id);
    // A selected service may have left the mirror by now; it is skipped and the rest still get the
    // command.
    if (!service) continue;
    // With an empty callback and a handle dropped at the end of each round, the outcome of the
    // command is not followed here.
    Ptr<PendingRequest> none(services->sendCommand(command, PendingRequest::Callback(), service, true));
  }
}

void ServicesPane::openProbeOf(BaseObject* service) {
  Session* session = getSession();
  AMirror* probes = session ? session->mirrorOf<Probe>() : nullptr;
  if (!service || !probes) return;
  uint32_t probeId = static_cast<Service*>(service)->probeID;
  BaseObject* probe = probes->find(probeId);
  if (!probe) {
    cout << "ServicesPane: the probe " << probeId << " of service " << service->getId() << " is not listed" << endl;
    return;
  }
  if (!PaneOpeners::openObjects) {
    cout << "ServicesPane: no object window opener for the probe " << probeId << endl;
    return;
  }
  // The window gets a copy, so what is edited there does not change the probe held in the mirror.
  Ptr<BaseObject> copy(probes->create());
  if (!copy) return;
  probes->copy(copy, probe);
  Ptr<ObjectArray> objects(new ObjectArray(copy));
  PaneOpeners::openObjects(session, probes, objects, dialogParent());
}
