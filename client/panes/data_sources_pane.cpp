// The data sources list pane.
#include "client/panes/data_sources_pane.h"
#include "client/panes/pane_registry.h"
#include "client/session/session.h"
#include "gui/table_columns.h"
#include "model/types/chart.h"
#include "model/types/textforms.h"

namespace {

IPane* makeDataSourcesPane(Session* session, IWindow* parent, BaseObject* list) {
  return new DataSourcesPane(session, parent, list);
}

}  // namespace

DataSourcesPane::DataSourcesPane(Session* session, IBase* parent, BaseObject* list)
    : ListPane(parent, session, session ? session->mirrorOf<DataSource>() : nullptr, nullptr) {
  buildCommands();
  // The filter and the "Type" column read the same member through the same choices table, so both
  // name a type alike. A new type belongs in that table, not here.
  addFieldFilter("Type", ZELK_FIELD_OFFSET(DataSource, type), getArrayEnum(dataSourceTypeChoices), false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 250, true, false);
  addColumn(newTableSelectionColumn(ZELK_FIELD_OFFSET(DataSource, type), dataSourceTypeChoices), "Type", 80, true,
            false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(DataSource, lastValue)), "Last Value", 100, true, false);
  // The 2 stands for "Type" because it is the second column added above. Adding a column before it
  // or swapping the two means changing this number too, or the list opens sorted by something
  // else.
  setDefaultSortOrder({2, 1});  // by "Type"
  addNotesColumn();
}

void registerDataSourcesPane(PaneRegistry* registry) {
  registry->registerPane(string("Data Source"), &makeDataSourcesPane, false);
}
