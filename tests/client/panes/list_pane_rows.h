// What a list pane shows, for the tests of the list panes: its columns (title and width,
// "Flag" first as ""), its command items (the tool bar's ids below the table view's own),
// the texts of chosen columns of its shown rows in the table's order, and the pane a
// registration makes.
#pragma once
#include "client/panes/list_pane.h"
#include "client/panes/pane_registry.h"
#include "client/session/session.h"
#include "gui/buttonbar.h"
#include "gui/table.h"
#include "tests/client/client_test_util.h"
#include <string>
#include <utility>
#include <vector>

namespace panerows {

inline std::vector<std::pair<std::string, int32_t>> columnsOf(ListPane* pane) {
  TableHeader* header = pane->getTable()->rows->header;
  std::vector<std::pair<std::string, int32_t>> out;
  for (uint32_t i = header->fixedColumns; i < header->count(); ++i)
    out.push_back({clienttest::text(header->column(i)->title), header->column(i)->width});
  return out;
}

inline std::vector<int32_t> commandItems(ListPane* pane) {
  std::vector<int32_t> out;
  for (ButtonBarItem* item : pane->getToolbar()->getItems())
    if (item->id < 200) out.push_back(item->id);
  return out;
}

// The cells of the columns (counted as in columnsOf, "Flag" 0) of each shown row, joined
// with "|", in the table's order; the rows' objects come from the pane's mirror.
inline std::vector<std::string> shownRows(ListPane* pane, const std::vector<uint32_t>& columns) {
  std::vector<std::string> out;
  Table* table = pane->getTable();
  table->rows->rebuildIfPending();
  TableHeader* header = table->rows->header;
  AMirror* objects = pane->getMirror();
  for (uint32_t id = table->neighbourId(0xFFFFFFFFu, false); id != 0xFFFFFFFFu; id = table->neighbourId(id, false)) {
    std::string row;
    for (size_t i = 0; i < columns.size(); ++i) {
      if (i) row += "|";
      row += clienttest::text(header->column(header->fixedColumns + columns[i])->cell->text(objects->find(id)));
    }
    out.push_back(row);
  }
  return out;
}

// The pane that a registry holding only the registration makes for the root list's entry
// of the list (null when none), and whether the registration listed the type.
inline Ptr<IPane> madeByRegistration(void (*registration)(PaneRegistry*), const char* typeName, Session* session,
                                     IWindow* parent, uint32_t listId, bool* listed) {
  Ptr<PaneRegistry> registry = new PaneRegistry;
  registration(registry);
  *listed = registry->isListed(string(typeName));
  BaseObject* list = session->getRootList()->find(listId);
  return Ptr<IPane>(list ? registry->createPane(session, parent, list) : nullptr);
}

}  // namespace panerows
