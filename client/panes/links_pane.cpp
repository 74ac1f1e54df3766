// The links list pane.
#include "client/panes/links_pane.h"
#include "client/panes/connection_columns.h"
#include "client/session/session.h"
#include "gui/table_columns.h"
#include "model/types/netmap.h"

// Builds a table over the session's links: the commands first, then the filters, the columns and
// the device key, which name the fields they read by offset.
LinksPane::LinksPane(Session* session, IBase* parent, BaseObject* owner)
    : ListPane(parent, session, session ? session->mirrorOf<Link>() : nullptr, nullptr) {
  buildCommands();
  // The mirror of maps supplies the choices for "Map"; without a session there is none, and both
  // that filter and that column are left out.
  AMirror* maps = session ? session->mirrorOf<NetworkMap>() : nullptr;
  addFieldFilter("Type", ZELK_FIELD_OFFSET(Link, masteringType), getArrayEnum(masteringTypeChoices), false);
  if (maps) addFieldFilter("Map", ZELK_FIELD_OFFSET(Link, netMapID), maps, false);
  addColumn(newDeviceRefColumn(ZELK_FIELD_OFFSET(Link, masterDevice), session), "Device", 100, true, false);
  addColumn(newTableSelectionColumn(ZELK_FIELD_OFFSET(Link, masteringType), masteringTypeChoices), "Mastering Type",
            100, true, false);
  if (maps) addColumn(newSelectionColumn(ZELK_FIELD_OFFSET(Link, netMapID), maps), "Map", 100, true, false);
  addNotesColumn();
  addDeviceKey(ZELK_FIELD_OFFSET(Link, masterDevice));
}
