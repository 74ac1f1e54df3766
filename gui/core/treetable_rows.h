// The rows of a tree table and their order: one row per object of an enumeration, nested
// under the row of its parent object (IEnum::parentId), sorted per level by up to two
// column keys or kept in the source's own order (strict ordering), collapsible, and kept
// current row by row from the source's change events (0 added, 1 changed, 2 removed,
// 3 reset) without rebuilding. The table window (painting, scrolling, input) sits on top
// of this through TableRowsHost; the rows and their order are plain code that also builds
// natively.
//
//   Ptr<TableRows> rows(new TableRows(numberCell, host));
//   rows->addColumn(nameCell, "Name", 120, true);   // also the first sort key
//   rows->setSource(mirror);                        // filled at the next rebuildIfPending
//   rows->rebuildIfPending();                       // the window does this when it paints
//   for (TableRow* r = rows->firstShown(); r; r = rows->nextShown(r)) ...
//
// A row is shown (in the display order) exactly when every ancestor row is expanded. The
// vertical scroll position is the index of the top row in the display order. GUI thread
// only.
#pragma once
#include "base/hash_map.h"
#include "base/ibase.h"
#include "base/list.h"
#include "base/map.h"
#include "base/ranked_tree.h"
#include "base/string.h"
#include "base/tree.h"
#include "base/vector.h"
#include "gui/core/table_header.h"
#include "message/string_map.h"
#include "model/enum.h"
#include <cstdint>
#include <vector>

class TableRows;

struct TableRowLink : list_node {};      // in roots, orphans or the parent's children
struct TableRowSelection : list_node {};  // in the selection
struct TableRowDisplay : ranked_node {};  // in the display order (indexed in O(log n))

struct TableRow : TableRowLink, TableRowSelection, TableRowDisplay {
  // A table of a million rows makes a million of these: each is a slot of one slab pool
  // (base/slab_pool.h) instead of a heap block.
  static void* operator new(size_t size);
  static void operator delete(void* row);

  TableRows* table = nullptr;
  Ptr<BaseObject> object;
  list_node children;
  TableRow* parent = nullptr;
  bool expanded = true;

  uint32_t id() const { return object ? object->getId() : 0xFFFFFFFFu; }
  bool shown() const { return !static_cast<const TableRowDisplay*>(this)->unlinked(); }
  bool selected() const { return static_cast<const TableRowSelection*>(this)->linked(); }
  uint32_t depth() const {
    uint32_t d = 0;
    for (TableRow* p = parent; p; p = p->parent) ++d;
    return d;
  }
  static TableRow* fromLink(list_node* n) { return static_cast<TableRow*>(static_cast<TableRowLink*>(n)); }
  static TableRow* fromSelection(list_node* n) {
    return static_cast<TableRow*>(static_cast<TableRowSelection*>(n));
  }
  static TableRow* fromDisplay(tree_node* n) { return static_cast<TableRow*>(static_cast<TableRowDisplay*>(n)); }
};

// What the rows ask of the window that shows them. Every operation has a quiet default so
// that the rows work without a window.
class TableRowsHost {
public:
  virtual ~TableRowsHost() {}
  // Whole rows the body shows at once.
  virtual int32_t rowsPerPage() { return 0x7FFFFFFF; }
  virtual void invalidateRow(TableRow* row) {}
  virtual void invalidateAll() {}
  // The body scrolled by k rows (vScrollPos moved by k): everything is repainted unless
  // the window moves the pixels that stay in view.
  virtual void rowsScrolled(int32_t k) { invalidateAll(); }
  // The vertical position (index of the top row) or the row count changed.
  virtual void scrollBarsChanged() {}
  virtual int32_t hScrollPos() { return 0; }
  virtual void setHScrollPos(int32_t pos) {}
  virtual void selectionChanged() {}
  // A persisted setting changed (expand, collapse, scroll).
  virtual void settingsTouched() {}
};

class TableRows : public IBase {
public:
  // The header gets the fixed "#" column over numberCell (hidden, width numberWidth).
  TableRows(TableCell* numberCell, TableRowsHost* host, int32_t numberWidth = 28);
  ~TableRows() override;

  // ---- source ----
  // Nothing for the current source; otherwise unsubscribes, takes the new one and empties
  // the rows. A real source (not null, not the empty enumeration) is read at the next
  // rebuildIfPending, with the vertical position back at 0.
  void setSource(IEnum* source);
  IEnum* getSource() { return source; }
  // Runs a pending rebuild: every item in source order, then the subscription, then the
  // settings kept for it. True when it ran.
  bool rebuildIfPending();
  bool isRebuildPending() const { return rebuildPending; }
  // The source's change events; other codes are ignored.
  void onSourceEvent(uint32_t code, BaseObject* object);
  // Adds or re-places the row of one object (id -1 is a programming error); true when the
  // view must be refreshed.
  bool addObject(BaseObject* object);
  bool changeObject(uint32_t id);
  bool removeObject(uint32_t id);

  // ---- columns and order ----
  // Appends a column (following its change event); the first visible titled column of a
  // table with at least two columns and no sort key becomes the ascending primary key.
  TableColumn* addColumn(TableCell* cell, const string& title, int32_t width, bool visible);
  // Index counted without "#"; out of range does nothing.
  void setColumnVisible(uint32_t index, bool visible);
  void setColumnWidths(const vector<uint32_t>& widths);
  void getColumnWidths(vector<uint32_t>& out) { header->getWidths(out); }
  // Pairs {column index without "#", 1 ascending / 0 descending}, primary first.
  void setSortOrder(const vector<uint32_t>& pairs);
  void getSortOrder(vector<uint32_t>& out);
  // Sets the mode and shows the "#" column exactly when strict; the rows keep their
  // order until the next rebuild of the order.
  void setStrictOrdering(bool strict);
  bool isStrictOrdering() const { return strictOrdering; }
  // A click on a header column (counting "#"): "#" toggles strict ordering; any other
  // column leaves strict ordering and becomes the primary key (a second click flips it);
  // the order is rebuilt.
  void clickHeader(uint32_t column);
  // Makes the column the primary key (flipping the primary key's direction) and rebuilds.
  void sortBy(TableColumn* column);
  // Empties the display order and fills it again from the row trees, keeping the top index.
  void rebuildOrder();
  // The order of the display: true when a comes before b.
  bool less(TableRow* a, TableRow* b);

  // ---- expansion ----
  void expand(TableRow* row);
  void collapse(TableRow* row);
  void setCollapsedItems(const vector<uint32_t>& ids);
  void getCollapsedItems(vector<uint32_t>& out);
  // Expands every ancestor and scrolls the row into view; unknown ids do nothing.
  void showItem(uint32_t id);

  // ---- display order and positions ----
  TableRow* rowOf(uint32_t id);
  uint32_t shownCount() const { return displayed.size(); }
  TableRow* firstShown() const { return displayed.first() ? TableRow::fromDisplay(displayed.first()) : nullptr; }
  TableRow* lastShown() const { return displayed.last() ? TableRow::fromDisplay(displayed.last()) : nullptr; }
  TableRow* nextShown(TableRow* row) const;
  TableRow* prevShown(TableRow* row) const;
  // The 0-based place of a shown row; -1 for null or a row that is not shown.
  int32_t indexOf(TableRow* row) const;
  TableRow* shownAt(int32_t index) const;
  // The ids of the shown rows in display order.
  void shownIds(vector<uint32_t>& out) const;
  // The shown row after (or before) the row of id; for an id without a shown row the first
  // (or last) row; -1 at either end.
  uint32_t neighbourId(uint32_t id, bool backward);
  // Scrolls by k rows, clamped to the rows; true when something moved.
  bool scrollRows(int32_t k);
  // Scrolls the row into view (the last visible row when below, the top when above).
  void scrollIntoView(TableRow* row);
  // Clamps the vertical position to the rows and the page (the top follows).
  void fitScroll();
  int32_t vScrollPos() const { return vpos; }

  // ---- selection (the input of the window builds on these) ----
  void select(TableRow* row);
  void clearSelection();
  // Clears, then selects the shown row of id, makes it current and scrolls it into view.
  void selectId(uint32_t id);
  void getSelection(vector<uint32_t>& out);

  // ---- settings ("table-..." keys of the layout store) ----
  // Applied at once, or after the pending rebuild.
  void load(const StringMap& settings);
  void save(StringMap::Holder& settings);
  void loadSettings(const StringMap& settings);

  Ptr<TableHeader> header;
  Ptr<IEnum> source;
  Ptr<IBase> sourceSubscription;
  bool strictOrdering = false;
  bool hasHierarchy = false;
  hash_map<uint32_t, TableRow*> rowsById;
  ranked_tree displayed;
  list_node roots;
  list_node orphans;
  list_node selection;
  TableRow* top = nullptr;
  TableRow* current = nullptr;
  TableRow* pressed = nullptr;
  TableRow* dropTarget = nullptr;
  TableRow* dropLine = nullptr;
  TableRow* anchor = nullptr;
  int32_t vpos = 0;
  vector<uint32_t> lastWidths;
  vector<uint32_t> lastSortOrder;
  SortKey sortKeys[2];
  uint32_t sortKeyCount = 0;
  StringMap::Holder pendingSettings;
  bool rebuildPending = true;

private:
  bool rebuilding = false;
  // Strict ordering compares places in the source; while many rows are placed at once
  // (a rebuild), the places are looked up in this index of one walk instead of walking
  // the source for every comparison.
  map<uintptr_t, uint32_t> sourceIndex;
  bool indexed = false;
  void indexSource();
  // A new row for an id that has none.
  TableRow* makeRow(uint32_t id);
  void destroyRow(TableRow* row);
  void clearRows();
  void resetFromSource();
  bool siblingLess(TableRow* x, TableRow* y);
  bool isSelfOrAncestor(TableRow* row, TableRow* of);
  // Links the row into the display order at its place (after every row that does not order
  // after it).
  void placeDisplayed(TableRow* row);
  void insertDisplayed(TableRow* row);
  void removeDisplayed(TableRow* row);
  // Raw moves of a subtree in and out of the display order (no position bookkeeping).
  void linkSubtree(TableRow* row);
  // The row and its shown descendants, in linking order.
  void collectSubtree(TableRow* row, std::vector<ranked_node*>& out);
  // Links every row that is shown (the roots', the orphans' and their expanded
  // descendants) into the display order at once, replacing what it held.
  void linkAllShown();
  // Sorts the rows to link by the primary sort column's keys (TableColumn::sortKey) into
  // the order of less; false, with the rows untouched, where the order has no such keys.
  bool sortByKeys(std::vector<ranked_node*>& order);
  void unlinkShownDescendants(TableRow* row);
  void linkShownDescendants(TableRow* row);
  void replaceRow(TableRow* row);
  void onColumnChanged(IEvent* event);
  void setTopIndex(int32_t index);
  void pushSortKey(TableColumn* column, bool ascending);
  void noteSortOrder();

  TableRowsHost* host;
  TableRowsHost quietHost;
  Ptr<EventListener> columnListener;
};
