// The charts list pane.
#include "client/panes/charts_pane.h"
#include "base/member_listener.h"
#include "client/session/session.h"
#include "gui/table.h"
#include "gui/table_columns.h"
#include "model/types/chart.h"

ChartsPane::ChartsPane(Session* session, IBase* parent, BaseObject* owner)
    : ListPane(parent, session, session ? session->mirrorOf<Chart>() : nullptr, owner) {
  buildCommands();
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 250, true, false);
  addNotesColumn();
  if (Table* table = getTable())
    subscriptions->add(table->dragStartEvent(), makeMemberListener(this, &ChartsPane::onDrag));
}

ChartsPane::~ChartsPane() {}

void ChartsPane::activateRow(BaseObject* row) {
  if (!row) return;
  // Keeps the pane alive until the call returns, because the host's open listener may let go of
  // its last reference to the pane while it opens the chart.
  Ptr<ChartsPane> self(this);
  tellOpen(row, this);
}

void ChartsPane::onDrag(TableRowEvent* event) {
  // A drag that carries no row object is dropped here, so the drag listener is told only of real
  // charts.
  if (!event || !event->object) return;
  Ptr<ChartsPane> self(this);
  tellDrag(event->object, this);
}
