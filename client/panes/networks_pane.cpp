// The networks list pane.
#include "client/panes/networks_pane.h"
#include "client/panes/pane_registry.h"
#include "client/session/session.h"
#include "gui/table_columns.h"
#include "model/types/device.h"
#include "model/types/netmap.h"

namespace {

IPane* makeNetworksPane(Session* session, IWindow* parent, BaseObject* list) {
  return new NetworksPane(session, parent, list);
}

}  // namespace

NetworksPane::NetworksPane(Session* session, IBase* parent, BaseObject* list)
    : ListPane(parent, session, session ? session->mirrorOf<Network>() : nullptr, nullptr) {
  buildCommands();
  // Null without a session. The "Map" filter and the "Map" column both need this mirror for their
  // choices, so they are left out together; "Notes" then moves from column 4 to column 3, counted
  // with "Flag" as 0.
  AMirror* maps = session ? session->mirrorOf<NetworkMap>() : nullptr;
  if (maps) addFieldFilter("Map", ZELK_FIELD_OFFSET(Network, netMapID), maps, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 100, true, false);
  // The subnets field goes through a convertor that makes its text, where the name can be shown by
  // a plain string column.
  addColumn(newColumn(ZELK_FIELD_OFFSET(Network, subnets), networkListConvertor(), nullptr, true), "Subnets", 220, true,
            false);
  if (maps) addColumn(newSelectionColumn(ZELK_FIELD_OFFSET(Network, netMapID), maps), "Map", 100, true, false);
  addNotesColumn();
}

void registerNetworksPane(PaneRegistry* registry) {
  registry->registerPane(string("Network"), &makeNetworksPane, true);
}
