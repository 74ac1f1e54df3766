// The device types list pane.
#include "client/panes/device_types_pane.h"
#include "client/panes/pane_registry.h"
#include "client/session/session.h"
#include "gui/table_columns.h"
#include "model/types/device.h"

namespace {

// Lists the session's DeviceType mirror: the registry keeps the factory below and the constructor
// sets up commands, columns and sort order.
IPane* makeDeviceTypesPane(Session* session, IWindow* parent, BaseObject* list) {
  return new DeviceTypesPane(session, parent, list);
}

}  // namespace

// A null session gives a pane over no mirror. ListPane gets a null owner whatever list the host
// passes.
DeviceTypesPane::DeviceTypesPane(Session* session, IBase* parent, BaseObject* list)
    : ListPane(parent, session, session ? session->mirrorOf<DeviceType>() : nullptr, nullptr) {
  buildCommands();
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 100, true, false);
  // By "Name" once the operator leaves the server's order.
  setDefaultSortOrder({1, 1});
  addNotesColumn();
}

void registerDeviceTypesPane(PaneRegistry* registry) {
  registry->registerPane(string("Device Type"), &makeDeviceTypesPane, false);
}
