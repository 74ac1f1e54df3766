// The network maps list pane.
#include "client/panes/network_maps_pane.h"
#include "base/member_listener.h"
#include "client/panes/pane_registry.h"
#include "client/session/session.h"
#include "gui/table.h"
#include "gui/table_columns.h"
#include "model/condition.h"
#include "model/mapper_convertors.h"
#include "model/text_convertors.h"
#include "model/types/device.h"
#include "model/types/netmap.h"

namespace {

// The device status that puts a device into the "Down" column.
const uint32_t STATUS_DOWN = 3;

IPane* makeNetworkMapsPane(Session* session, IWindow* parent, BaseObject* list) {
  return new NetworkMapsPane(session, parent, list);
}

}  // namespace

NetworkMapsPane::NetworkMapsPane(Session* session, IBase* parent, BaseObject* list)
    : ListPane(parent, session, session ? session->mirrorOf<NetworkMap>() : nullptr, nullptr) {
  buildCommands();
  AMirror* maps = getMirror();
  addFieldFilter("Status", ZELK_FIELD_OFFSET(NetworkMap, status), getArrayEnum(deviceStatusChoices), false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 100, true, false);
  addColumn(newUIntColumn(ZELK_FIELD_OFFSET(NetworkMap, devicesCount), 10), "Devices", 60, true, false);
  // "Down": the devices that are down on the row's map.
  AMirror* devices = session ? session->mirrorOf<Device>() : nullptr;
  // Without a session there is no device mirror, and the pane goes without the "Down" column.
  if (devices) {
    Ptr<ICondition> down(fieldEquals(ZELK_FIELD_OFFSET(Device, status), STATUS_DOWN));
    Ptr<IEnum> downDevices(filterEnum(devices, down));
    // Joins each map to its down devices: the row's id is looked up in the netMapIDs of the
    // devices that pass the filter, and the names of those found make the cell's text. For the map
    // with id 7, that is each device with status 3 whose netMapIDs hold 7.
    Ptr<IConvertor> names(newMultiMapperConvertor(maps, downDevices, ZELK_FIELD_OFFSET(Device, netMapIDs),
                                                  ZELK_FIELD_OFFSET(BaseObject, name), newTextConvertor(0, 0xFFFFFFFFu),
                                                  false, true));
    // The cell is bound to the map's id, not to a field with device names, because the id is the
    // key the convertor looks up.
    addColumn(newColumn(ZELK_FIELD_OFFSET(BaseObject, id), names, nullptr, true), "Down", 250, true, false);
  }
  addNotesColumn();
  if (Table* table = getTable())
    subscriptions->add(table->dragStartEvent(), makeMemberListener(this, &NetworkMapsPane::onDrag));
}

NetworkMapsPane::~NetworkMapsPane() {}

void NetworkMapsPane::activateRow(BaseObject* row) {
  if (!row) return;
  // Keeps the pane alive until the call returns, since a listener that opens something else may
  // let go of this pane meanwhile.
  Ptr<NetworkMapsPane> self(this);
  tellOpen(row, this);
}

void NetworkMapsPane::onDrag(TableRowEvent* event) {
  if (!event || !event->object) return;
  // Holds the pane during the listener's call, for the same reason as in activateRow.
  Ptr<NetworkMapsPane> self(this);
  tellDrag(event->object, this);
}

void registerNetworkMapsPane(PaneRegistry* registry) {
  registry->registerPane(string("Network Map"), &makeNetworkMapsPane, true);
}
