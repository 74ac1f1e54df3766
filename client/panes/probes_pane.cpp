// The probes list pane.
#include "client/panes/probes_pane.h"
#include "client/panes/pane_registry.h"
#include "client/session/session.h"
#include "gui/table.h"
#include "gui/table_columns.h"
#include "model/types/service.h"

// Fills a list pane with the session's Probe rows and registers the function that makes it under
// the name "Probe". This one table feeds both the kind filter and the "Type" column, so a kind
// added here shows in both; the entry with the null name ends it.
const MapEntry probeTypeChoices[] = {{1, "ICMP"}, {2, "Random"}, {3, "TCP"},   {4, "DNS"},     {5, "SNMP"},
                                     {6, "UDP"},  {7, "Logic"},  {8, "Function"}, {0, nullptr}};

namespace {

IPane* makeProbesPane(Session* session, IWindow* parent, BaseObject* list) {
  return new ProbesPane(session, parent, list);
}

}  // namespace

ProbesPane::ProbesPane(Session* session, IBase* parent, BaseObject* list)
    : ListPane(parent, session, session ? session->mirrorOf<Probe>() : nullptr, nullptr) {
  buildCommands();
  if (Table* table = getTable()) table->setPreferredWidth(250);
  addFieldFilter("Type", ZELK_FIELD_OFFSET(Probe, typeID), getArrayEnum(probeTypeChoices), false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 100, true, false);
  addColumn(newTableSelectionColumn(ZELK_FIELD_OFFSET(Probe, typeID), probeTypeChoices), "Type", 100, true, false);
  // The first number of each pair is a column's place, counted from 1 in the order of the
  // addColumn() calls, so a column inserted before "Type" shifts these numbers.
  setDefaultSortOrder({2, 1, 1, 1});  // by "Type", then "Name"
  addNotesColumn();
}

void registerProbesPane(PaneRegistry* registry) { registry->registerPane(string("Probe"), &makeProbesPane, true); }
