// What the list pane tests read off a pane: its command ids, its columns, the texts of the
// shown rows, and a filter's choice made as the operator makes it.
#pragma once
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/panes/list_pane.h"
#include "gui/buttonbar.h"
#include "gui/combobox.h"
#include "gui/table.h"

namespace panetest {

// The tool bar's ids of the list pane's own commands (below the table view's 200).
inline std::vector<int32_t> paneCommands(ListPane* pane) {
  std::vector<int32_t> items;
  for (ButtonBarItem* item : pane->getToolbar()->getItems())
    if (item->id < 200) items.push_back(item->id);
  return items;
}

// The columns (title, width) after the row-number column.
inline std::vector<std::pair<std::string, int32_t>> paneColumns(ListPane* pane) {
  TableHeader* header = pane->getTable()->rows->header;
  std::vector<std::pair<std::string, int32_t>> out;
  for (uint32_t i = header->fixedColumns; i < header->count(); ++i)
    out.push_back({text(header->column(i)->title), header->column(i)->width});
  return out;
}

// The shown rows' cells from the column after "Flag" up to the one before "Notes" ("a|b"),
// in the table's order.
inline std::vector<std::string> paneRows(ListPane* pane) {
  pane->getTable()->rows->rebuildIfPending();
  std::vector<std::string> out;
  Table* table = pane->getTable();
  TableHeader* header = table->rows->header;
  for (uint32_t id = table->neighbourId(0xFFFFFFFFu, false); id != 0xFFFFFFFFu; id = table->neighbourId(id, false)) {
    std::string row;
    for (uint32_t c = header->fixedColumns + 1; c + 1 < header->count(); ++c)
      row += (c == header->fixedColumns + 1 ? "" : "|") + text(header->column(c)->cell->text(pane->getMirror()->find(id)));
    out.push_back(row);
  }
  return out;
}

// Chooses the value in the pane's filter of that index (-1: all).
inline void chooseFilter(ListPane* pane, uint32_t filter, uint32_t value) {
  ComboBox* combo = pane->getTableView()->filterCombo(filter);
  ASSERT_TRUE(combo);
  combo->select(value);
  pane->getTableView()->refresh();
}

}  // namespace panetest
