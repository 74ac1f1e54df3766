// The chart lines list pane.
#include "client/panes/chart_lines_pane.h"
#include "client/session/session.h"
#include "gui/table.h"
#include "gui/table_columns.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/chart.h"

ChartLinesPane::ChartLinesPane(Session* session, IBase* parent, BaseObject* chart)
    : ListPane(parent, session, session ? session->mirrorOf<ChartLine>() : nullptr, chart) {
  buildCommands();
  // Without a chart the filter still applies, with the id 0xFFFFFFFF, instead of letting through
  // the lines of every chart.
  setFilter(fieldEquals(ZELK_FIELD_OFFSET(ChartLine, chartID), chart ? chart->getId() : 0xFFFFFFFFu));
  if (Table* table = getTable()) {
    table->setPreferredWidth(350);
    table->setPreferredRows(6);
  }
  IEnum* sources = session ? session->mirrorOf<DataSource>() : nullptr;
  // The empty collection stands in when there is no session or mirror, so the column is not handed
  // null.
  addColumn(newSelectionColumn(ZELK_FIELD_OFFSET(ChartLine, sourceID), sources ? sources : emptyEnum()), "Source", 200,
            true, false);
  // By "Source" once the operator leaves the chart's order.
  setDefaultSortOrder({1, 1});
  addNotesColumn();
}

void ChartLinesPane::addObject() {
  AMirror* lines = getMirror();
  Ptr<BaseObject> object(lines ? lines->create() : nullptr);
  // The cast gives null both for a missing mirror and for an object of another type.
  ChartLine* line = dynamic_cast<ChartLine*>(object.get());
  if (!line) return;
  // Set before the window opens, so that the new line matches this pane's filter.
  line->chartID = getOwner() ? getOwner()->getId() : 0xFFFFFFFFu;
  Ptr<ObjectArray> array(new ObjectArray(object));
  openSettings(array);
}
