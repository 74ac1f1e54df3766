// The scheduled discoveries list pane.
#include "client/panes/discover_infos_pane.h"
#include "base/ostream.h"
#include "client/panes/connection_columns.h"
#include "client/panes/pane_openers.h"
#include "client/session/session.h"
#include "gui/table.h"
#include "gui/table_cells.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/discovery.h"
#include "model/types/netmap.h"

// Lists the DiscoverInfo mirror in one of two shapes, chosen by mapId at construction: ALL_MAPS
// adds a "Map" column, and another id becomes a filter on netMapID. createSettingsWindow() uses
// the same mapId again to place a new discovery on the pane's map before its window opens.
DiscoverInfosPane::DiscoverInfosPane(Session* session, IBase* parent, BaseObject* owner, uint32_t mapId)
    : ListPane(parent, session, session ? session->mirrorOf<DiscoverInfo>() : nullptr, owner), mapId(mapId) {
  buildCommands();
  if (Table* table = getTable()) {
    table->setPreferredRows(5);
    table->setPreferredWidth(290);
  }
  addColumn(newIpRangeTooltipColumn(ZELK_FIELD_OFFSET(DiscoverInfo, network), session), "Network", 110, true, false);
  addColumn(newBarCell(ZELK_FIELD_OFFSET(DiscoverInfo, scanProgress), 1, 0, 100), "Progress", 70, true, false);
  addColumn(newOptionalAgeColumn(ZELK_FIELD_OFFSET(DiscoverInfo, nextScan), session), "Next Scan", 60, true, false);
  // The optional column comes fourth, after those the sort order names, so the 2 and 3 given to
  // setDefaultSortOrder() mean the same columns in both shapes.
  if (mapId == ALL_MAPS) {
    IEnum* maps = session ? session->mirrorOf<NetworkMap>() : nullptr;
    addColumn(newSelectionColumn(ZELK_FIELD_OFFSET(DiscoverInfo, netMapID), maps ? maps : emptyEnum()), "Map", 80,
              true, false);
  } else {
    setFilter(fieldEquals(ZELK_FIELD_OFFSET(DiscoverInfo, netMapID), mapId));
  }
  setDefaultSortOrder({2, 1, 3, 1});  // by "Progress", then "Next Scan"
  addNotesColumn();
}

IBase* DiscoverInfosPane::createSettingsWindow(ObjectArray* objects) {
  // front() below needs at least one object.
  if (!objects || objects->objects.empty()) return nullptr;
  BaseObject* first = objects->objects.front();
  DiscoverInfo* info = dynamic_cast<DiscoverInfo*>(first);
  // The id 0xFFFFFFFF marks a discovery that is still new. Without the pane's map id it could be
  // saved and then fail the filter, never showing up in this list. A discovery with a real id
  // keeps its map.
  if (info && info->getId() == 0xFFFFFFFFu && mapId != ALL_MAPS) info->netMapID = mapId;
  if (!PaneOpeners::newDiscoverInfoWindow) {
    cout << "DiscoverInfosPane: no discovery window for " << first->getId() << endl;
    return nullptr;
  }
  return PaneOpeners::newDiscoverInfoWindow(getSession(), getMirror(), objects, dialogParent());
}
