// The devices list pane.
#include "client/panes/devices_pane.h"
#include "client/panes/connection_columns.h"
#include "client/panes/device_menu.h"
#include "client/panes/device_parent_enum.h"
#include "client/panes/list_commands.h"
#include "client/session/session.h"
#include "gui/menu.h"
#include "gui/table.h"
#include "gui/table_columns.h"
#include "gui/table_menu_binding.h"
#include "model/choice_convertors.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/mapper_convertors.h"
#include "model/types/device.h"
#include "model/types/netmap.h"
#include "model/types/service.h"

namespace {

// Shows the session's Device mirror in a table and sends commands for its selected rows. The
// constructor joins the mirrors of types, maps, services and probes to it, so that ids in a
// device's record can be shown through the objects they refer to. For the row menu,
// fillTableMenu() remembers the menu it added to, and onTableMenuCommand() takes a choice from
// that menu alone and hands it to sendToSelected().
const uint32_t SERVICE_DOWN = 2;

}  // namespace

DevicesPane::DevicesPane(Session* session, IBase* parent, BaseObject* owner, bool treeMode)
    : ListPane(parent, session, session ? session->mirrorOf<Device>() : nullptr, owner), tree(treeMode) {
  // Called from this constructor's body, where a virtual call already reaches this class's
  // getFlags(); during ListPane's own constructor it would not.
  buildCommands();
  AMirror* devices = getMirror();
  if (tree && devices && getTableView()) {
    // Only the table's source is wrapped. getMirror() stays the plain mirror, so sendToSelected()
    // looks devices up the same way in both modes.
    Ptr<IEnum> parents(new DeviceParentEnum(devices));
    getTableView()->setSource(parents);
  }
  menuBinding = new TableMenuBinding<DevicesPane>(getTable(), this);

  // These four are null without a session, which is why their uses below go through orEmpty().
  IEnum* types = session ? session->mirrorOf<DeviceType>() : nullptr;
  IEnum* maps = session ? session->mirrorOf<NetworkMap>() : nullptr;
  IEnum* services = session ? session->mirrorOf<Service>() : nullptr;
  IEnum* probes = session ? session->mirrorOf<Probe>() : nullptr;
  addFieldFilter("Status", ZELK_FIELD_OFFSET(Device, status), getArrayEnum(deviceStatusChoices), false);
  addFieldFilter("Type", ZELK_FIELD_OFFSET(Device, typeID), orEmpty(types), false);
  addFieldFilter("Map", ZELK_FIELD_OFFSET(Device, netMapIDs), orEmpty(maps), true);

  addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 100, true, false);
  addColumn(newIpListColumn(ZELK_FIELD_OFFSET(Device, addresses), session), "Addresses", 120, true, false);
  addColumn(newMacListColumn(ZELK_FIELD_OFFSET(Device, macs), session), "MAC", 120, true, false);
  addColumn(newSelectionColumn(ZELK_FIELD_OFFSET(Device, typeID), orEmpty(types)), "Type", 100, true, false);
  addColumn(newListColumn(ZELK_FIELD_OFFSET(Device, netMapIDs), newSelectionConvertor(orEmpty(maps))), "Maps", 100,
            true, false);
  // The probes of the row's services that are down.
  Ptr<IEnum> down(filterEnum(orEmpty(services), fieldEquals(ZELK_FIELD_OFFSET(Service, status), SERVICE_DOWN)));
  // Goes from the row's device id to the services in "down" with that deviceID, then to their
  // probeID and the probe itself. A device 7 with down services of probes 3 and 9 lists those two
  // probes; its running services are filtered out beforehand.
  IConvertor* downProbes =
      newMultiMapperConvertor(orEmpty(devices), down, ZELK_FIELD_OFFSET(Service, deviceID),
                              ZELK_FIELD_OFFSET(Service, probeID), newSelectionConvertor(orEmpty(probes)), false, false);
  addColumn(newColumn(ZELK_FIELD_OFFSET(BaseObject, id), downProbes, nullptr, true), "Services Down", 150, true, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(Device, customField1)), "Custom Field 1", 100, false, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(Device, customField2)), "Custom Field 2", 100, false, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(Device, customField3)), "Custom Field 3", 100, false, false);
  // The 2 counts the columns from 1 in the order they were added, so a column inserted before
  // "Addresses" needs a new number here.
  setDefaultSortOrder({2, 1});  // by "Addresses"
  addNotesColumn();
  addDeviceKey(ZELK_FIELD_OFFSET(BaseObject, id));
}

DevicesPane::~DevicesPane() {
  // The binding was made with a pointer to this pane, so it goes first, while the pane's members
  // still exist.
  menuBinding = nullptr;
  lastMenu = nullptr;
}

void DevicesPane::addObject() {
  // The add-device wizard takes over where the program has one; until then the new device
  // is edited in its property window.
  if (TableViewOpeners::newAddDeviceWizard) {
    // Address 0 stands for no address. It is also the window key, so a second "Add" brings the
    // open wizard to the front.
    openAddDeviceWizard(getSession(), 0, "DevicesPane");
    return;
  }
  ListPane::addObject();
}

void DevicesPane::fillTableMenu(TableMenuEvent* event) {
  // Cleared before the early returns: a row menu that gets no items here must not leave an older
  // menu for onTableMenuCommand() to match.
  lastMenu = nullptr;
  if (!event || !event->menu) return;
  // A menu opened off the rows still gets the items while something is selected, since the
  // commands go to the selection.
  if (!event->object && selectedIds().empty()) return;
  event->menu->addItem(ITEM_REPROBE, "Reprobe", false);
  event->menu->addItem(ITEM_ACK, "Ack", false);
  event->menu->addItem(ITEM_UNACK, "Unack", false);
  lastMenu = event->menu;
}

void DevicesPane::onTableMenuCommand(MenuChoiceEvent* event) {
  // Only this pane's own items: a tool of the device menu may carry the same number.
  if (!event || !lastMenu || !lastMenu->hasCommand(event->commandId())) return;
  // Keeps the pane alive until the return, even if a command leads to the release of its last
  // other reference.
  Ptr<DevicesPane> self(this);
  switch ((int32_t)event->itemId()) {
    case ITEM_REPROBE: sendToSelected(LIST_CMD_REPROBE); break;
    case ITEM_ACK: sendToSelected(LIST_CMD_ACK); break;
    case ITEM_UNACK: sendToSelected(LIST_CMD_UNACK); break;
  }
}

void DevicesPane::sendToSelected(uint32_t command) {
  AMirror* devices = getMirror();
  if (!devices) return;
  for (uint32_t id : selectedIds()) {
    // Looked up again by id, because a selected device may have left the mirror; it is skipped and
    // the rest still get the command.
    BaseObject* device = devices->find(id);
    if (!device) continue;
    // The callback is empty, so nothing here waits for an answer; the Ptr takes the returned
    // request and lets it go at the end of each pass.
    Ptr<PendingRequest> none(devices->sendCommand(command, PendingRequest::Callback(), device, true));
  }
}
