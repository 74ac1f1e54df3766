#include "gui/core/treetable_rows.h"
#include "base/diag.h"
#include "base/log.h"
#include "base/member_listener.h"
#include "base/slab_pool.h"
#include "model/collection.h"
#include <algorithm>
#include <vector>

namespace {
const uint32_t BADID = 0xFFFFFFFFu;  // no object, no parent

// A row and its sort key (the primary column's, inverted for a descending order).
struct KeyedRow {
  uint64_t key;
  TableRow* row;
};

// Sorts by key alone, rows of equal keys keeping their order: a radix sort, least significant
// byte first, that leaves out the bytes every key shares (where a million rows would take
// some twenty comparisons each, every one reaching into two rows).
void radixSortByKey(std::vector<KeyedRow>& rows) {
  const size_t n = rows.size();
  if (n < 2) return;
  std::vector<uint32_t> counts(8 * 256, 0);
  for (const KeyedRow& k : rows)
    for (uint32_t b = 0; b < 8; ++b) ++counts[b * 256 + ((k.key >> (8 * b)) & 0xFF)];
  std::vector<KeyedRow> spare(n);
  KeyedRow* from = rows.data();
  KeyedRow* to = spare.data();
  for (uint32_t b = 0; b < 8; ++b) {
    uint32_t* c = &counts[b * 256];
    if (c[(from[0].key >> (8 * b)) & 0xFF] == n) continue;
    uint32_t sum = 0;
    for (uint32_t d = 0; d < 256; ++d) {
      const uint32_t t = c[d];
      c[d] = sum;
      sum += t;
    }
    for (size_t i = 0; i < n; ++i) to[c[(from[i].key >> (8 * b)) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != rows.data()) std::copy(from, from + n, rows.data());
}
}  // namespace

// ---- rows' memory ------------------------------------------------------------------------------

namespace {
SlabPool& rowPool() {
  // Made on first use and kept for the process: rows of every table share it.
  static SlabPool* pool = new SlabPool(sizeof(TableRow), alignof(TableRow));
  return *pool;
}
}  // namespace

void* TableRow::operator new(size_t size) {
  ZELK_ASSERT(size == sizeof(TableRow));
  return rowPool().allocate();
}

void TableRow::operator delete(void* row) { rowPool().release(row); }

TableRows::TableRows(TableCell* numberCell, TableRowsHost* host, int32_t numberWidth)
    : header(new TableHeader(1)), host(host ? host : &quietHost) {
  columnListener = makeMemberListener(this, &TableRows::onColumnChanged);
  Ptr<TableColumn> number(new TableColumn(numberCell, "#", numberWidth));
  number->visible = false;
  header->add(number);
}

TableRows::~TableRows() {
  for (uint32_t i = 0; i < header->count(); ++i) header->column(i)->changeEvent()->remove(columnListener);
  for (uint32_t i = 0; i < 2; ++i) sortKeys[i].column = nullptr;
  sortKeyCount = 0;
  sourceSubscription = nullptr;
  clearRows();
  source = nullptr;
}

// ---- rows ------------------------------------------------------------------------------------

TableRow* TableRows::rowOf(uint32_t id) {
  // No row has the id -1 (no object, no parent). It is asked for every top-level row, and
  // the index would look for it along the run of consecutive ids that it may fall into.
  if (id == BADID) return nullptr;
  TableRow** r = rowsById.get(id);
  return r ? *r : nullptr;
}

TableRow* TableRows::makeRow(uint32_t id) {
  // The id has no row (addObject took out the one it had).
  TableRow* r = new TableRow;
  r->table = this;
  rowsById.insert(id, r);
  return r;
}

void TableRows::destroyRow(TableRow* row) {
  static_cast<TableRowLink*>(row)->unlink();
  static_cast<TableRowSelection*>(row)->unlink();
  if (row->shown()) displayed.unlink(static_cast<TableRowDisplay*>(row));
  row->children.unlinkAll();
  delete row;
}

void TableRows::clearRows() {
  displayed.detachAll();
  roots.unlinkAll();
  orphans.unlinkAll();
  selection.unlinkAll();
  top = current = pressed = dropTarget = dropLine = anchor = nullptr;
  // Every list is taken apart before the first row goes, since rows link each other.
  for (auto it = rowsById.begin(); it != rowsById.end(); ++it) it->value->children.unlinkAll();
  for (auto it = rowsById.begin(); it != rowsById.end(); ++it) delete it->value;
  rowsById.clear();
}

bool TableRows::isSelfOrAncestor(TableRow* row, TableRow* of) {
  for (TableRow* p = of; p; p = p->parent)
    if (p == row) return true;
  return false;
}

bool TableRows::addObject(BaseObject* object) {
  uint32_t id = object->getId();
  ZELK_ASSERT(id != BADID);
  Ptr<BaseObject> hold(object);
  // An add for an id that already has a row starts the row afresh, so it is shown once.
  bool result = false;
  if (rowOf(id)) result = removeObject(id);
  TableRow* row = makeRow(id);
  row->table = this;
  row->object = object;
  row->expanded = true;
  row->parent = nullptr;

  uint32_t p = source ? source->parentId(object) : BADID;
  TableRow* parent = rowOf(p);
  bool show;
  if (!parent) {
    (p == BADID ? roots : orphans).insertBefore(static_cast<TableRowLink*>(row));
    show = true;
    result = true;
  } else if (isSelfOrAncestor(row, parent)) {
    orphans.insertBefore(static_cast<TableRowLink*>(row));
    show = true;
    result = true;
  } else {
    bool hierarchyChanged = false;
    if (!hasHierarchy) hasHierarchy = hierarchyChanged = true;
    parent->children.insertBefore(static_cast<TableRowLink*>(row));
    row->parent = parent;
    show = true;
    result = true;
    for (TableRow* a = parent; a; a = a->parent)
      if (!a->expanded) {
        show = false;
        result = hierarchyChanged;
        break;
      }
  }

  // Adopt the orphans waiting for this row (unless that would make a cycle).
  for (list_node* n = orphans.next; n != &orphans;) {
    TableRow* o = TableRow::fromLink(n);
    n = n->next;
    if (!o->object || o->object->getId() == BADID) continue;
    if (!source || source->parentId(o->object) != id || isSelfOrAncestor(o, row)) continue;
    static_cast<TableRowLink*>(o)->unlink();
    if (o->shown()) removeDisplayed(o);
    row->children.insertBefore(static_cast<TableRowLink*>(o));
    o->parent = row;
    hasHierarchy = true;
    result = true;
  }

  // A rebuild links every shown row at once when all are made.
  if (show && !rebuilding) insertDisplayed(row);
  if (!rebuilding) fitScroll();
  return result;
}

bool TableRows::removeObject(uint32_t id) {
  TableRow* row = rowOf(id);
  if (!row) return false;
  bool hadChildren = !row->children.empty();
  bool result = true;
  for (TableRow* a = row->parent; a; a = a->parent)
    if (!a->expanded) {
      result = hadChildren;
      break;
    }
  // The row leaves the display first: its object may have changed already, so it must
  // not take part in comparisons any more.
  static_cast<TableRowLink*>(row)->unlink();
  if (row->shown()) {
    removeDisplayed(row);
    result = true;
  }
  // The children become orphans shown at the top level.
  for (list_node* n = row->children.next; n != &row->children; n = n->next) {
    TableRow* c = TableRow::fromLink(n);
    if (c->shown()) removeDisplayed(c);
    c->parent = nullptr;
    insertDisplayed(c);
  }
  orphans.splice(row->children.next, &row->children);
  rowsById.erase(id);
  destroyRow(row);
  fitScroll();
  return result;
}

bool TableRows::changeObject(uint32_t id) {
  TableRow* row = rowOf(id);
  if (!row) return false;
  uint32_t p = source ? source->parentId(row->object) : BADID;
  bool parentChanged = row->parent ? p != row->parent->object->getId() : p != BADID;
  if (parentChanged) {
    Ptr<BaseObject> object = row->object;
    bool removed = removeObject(id);
    bool added = addObject(object);
    return removed || added;
  }
  if (!row->shown()) return false;
  // In strict mode the row follows its place in the source (a server list's move is told
  // as a change of the moved object); a row still in place is only redrawn.
  replaceRow(row);
  return false;
}

void TableRows::replaceRow(TableRow* row) {
  TableRow* before = prevShown(row);
  TableRow* after = nextShown(row);
  while (after && isSelfOrAncestor(row, after->parent)) after = nextShown(after);
  if ((!before || less(before, row)) && (!after || less(row, after))) {
    host->invalidateRow(row);
    return;
  }
  // The same row stays at the top of the body: a top inside the moving subtree gives way
  // to the row after the subtree.
  TableRow* keepTop = top;
  if (keepTop && isSelfOrAncestor(row, keepTop)) keepTop = after;
  unlinkShownDescendants(row);
  displayed.unlink(static_cast<TableRowDisplay*>(row));
  displayed.insertEqual([this](const tree_node* a, const tree_node* b) {
    return less(TableRow::fromDisplay(const_cast<tree_node*>(a)), TableRow::fromDisplay(const_cast<tree_node*>(b)));
  }, static_cast<TableRowDisplay*>(row));
  linkShownDescendants(row);
  if (keepTop) vpos = indexOf(keepTop);
  fitScroll();
  host->invalidateAll();
}

void TableRows::onSourceEvent(uint32_t code, BaseObject* object) {
  Ptr<TableRows> self(this);
  bool refresh = false;
  switch (code) {
    case ENUM_ADDED:
      if (object) refresh = addObject(object);
      break;
    case ENUM_CHANGED:
      if (object) refresh = changeObject(object->getId());
      break;
    case ENUM_REMOVED:
      if (object) refresh = removeObject(object->getId());
      break;
    case ENUM_RESET:
      resetFromSource();
      break;
    default:
      break;
  }
  // Adding and removing fitted the position already.
  if (refresh) host->invalidateAll();
}

void TableRows::resetFromSource() {
  rebuildPending = true;
  host->invalidateAll();
  clearRows();
  sourceSubscription = nullptr;
  host->scrollBarsChanged();
}

void TableRows::setSource(IEnum* newSource) {
  if (newSource == source) return;
  if (!rebuildPending) sourceSubscription = nullptr;
  sourceSubscription = nullptr;
  source = newSource;
  if (newSource && newSource != emptyEnum()) {
    vpos = 0;
    resetFromSource();
  } else {
    clearRows();
    vpos = 0;
    host->scrollBarsChanged();
    host->invalidateAll();
  }
}

bool TableRows::rebuildIfPending() {
  if (!rebuildPending) return false;
  rebuildPending = false;
  if (source) {
    rebuilding = true;
    indexSource();
    for (BaseObject* o = source->next(nullptr); o; o = source->next(o))
      if (o->getId() != BADID) addObject(o);
    linkAllShown();
    sourceIndex.clear();
    indexed = false;
    rebuilding = false;
    // The vertical position survives a reset: the top is the row at that index again.
    setTopIndex(vpos);
    sourceSubscription = source->subscribe(EnumCallback([this](uint32_t code, void* item) {
      onSourceEvent(code, static_cast<BaseObject*>(item));
    }));
  }
  if (pendingSettings && pendingSettings->entryCount()) {
    StringMap::Holder settings = pendingSettings;
    pendingSettings = nullptr;
    loadSettings(*settings);
  } else {
    fitScroll();
  }
  return true;
}

// ---- order -----------------------------------------------------------------------------------

bool TableRows::siblingLess(TableRow* x, TableRow* y) {
  for (uint32_t k = 0; k < sortKeyCount; ++k) {
    TableColumn* c = sortKeys[k].column;
    bool asc = sortKeys[k].ascending;
    if (asc ? c->less(x->object, y->object) : c->less(y->object, x->object)) return true;
    if (asc ? c->less(y->object, x->object) : c->less(x->object, y->object)) return false;
  }
  // Rows that every key finds equal: by object id, reversed after a descending last key.
  uint32_t a = x->id(), b = y->id();
  if (sortKeyCount && !sortKeys[sortKeyCount - 1].ascending) return b < a;
  return a < b;
}

bool TableRows::less(TableRow* a, TableRow* b) {
  if (a == b) return false;
  if (strictOrdering) {
    if (!source) return false;
    if (indexed) {
      uint32_t* ia = sourceIndex.get((uintptr_t)a->object.get());
      uint32_t* ib = sourceIndex.get((uintptr_t)b->object.get());
      if (ia && ib) return *ia < *ib;
    }
    for (BaseObject* o = source->next(a->object); o; o = source->next(o))
      if (o == b->object.get()) return true;
    return false;
  }
  if (a->parent == b->parent) return siblingLess(a, b);
  for (TableRow* r = a; r; r = r->parent)
    for (TableRow* s = b; s; s = s->parent)
      if (r->parent == s->parent) {
        if (r == s) return a == r;
        return siblingLess(r, s);
      }
  logLine("Table::less: bad situation");
  return false;
}

TableRow* TableRows::nextShown(TableRow* row) const {
  if (!row || !row->shown()) return nullptr;
  tree_node* n = tree_node::next(static_cast<TableRowDisplay*>(row));
  return n == displayed.end() ? nullptr : TableRow::fromDisplay(n);
}

TableRow* TableRows::prevShown(TableRow* row) const {
  if (!row || !row->shown()) return nullptr;
  tree_node* self = static_cast<TableRowDisplay*>(row);
  if (self == displayed.first()) return nullptr;
  return TableRow::fromDisplay(tree_node::prev(self));
}

int32_t TableRows::indexOf(TableRow* row) const {
  if (!row || !row->shown()) return -1;
  return (int32_t)displayed.rank(static_cast<TableRowDisplay*>(row));
}

TableRow* TableRows::shownAt(int32_t index) const {
  if (index < 0 || (uint32_t)index >= displayed.size()) return nullptr;
  return TableRow::fromDisplay(displayed.at((uint32_t)index));
}

void TableRows::shownIds(vector<uint32_t>& out) const {
  out.clear();
  for (TableRow* r = firstShown(); r; r = nextShown(r)) out.push_back(r->id());
}

uint32_t TableRows::neighbourId(uint32_t id, bool backward) {
  TableRow* row = rowOf(id);
  TableRow* n;
  if (!row || !row->shown())
    n = backward ? lastShown() : firstShown();
  else
    n = backward ? prevShown(row) : nextShown(row);
  return n ? n->id() : BADID;
}

void TableRows::placeDisplayed(TableRow* row) {
  // Rows pushed one after another mostly join at one end of the order (the newest first, or
  // the next id last): there one comparison or two place the row, where a descent of the
  // tree compares it with some twenty rows, each comparison reaching into two objects.
  TableRowDisplay* node = static_cast<TableRowDisplay*>(row);
  if (TableRow* first = firstShown()) {
    if (less(row, first)) {
      displayed.insertAtEnd(true, node);
      return;
    }
    if (!less(row, lastShown())) {
      displayed.insertAtEnd(false, node);
      return;
    }
  }
  displayed.insertEqual([this](const tree_node* a, const tree_node* b) {
    return less(TableRow::fromDisplay(const_cast<tree_node*>(a)), TableRow::fromDisplay(const_cast<tree_node*>(b)));
  }, node);
}

void TableRows::insertDisplayed(TableRow* row) {
  placeDisplayed(row);
  // A top past the last row (none while rows remain) stands at index vpos.
  if (!top)
    top = shownAt(vpos);
  else if (less(row, top))
    top = prevShown(top);
  if (row->expanded)
    for (list_node* n = row->children.next; n != &row->children; n = n->next) insertDisplayed(TableRow::fromLink(n));
}

void TableRows::removeDisplayed(TableRow* row) {
  if (row->expanded)
    for (list_node* n = row->children.next; n != &row->children; n = n->next) {
      TableRow* c = TableRow::fromLink(n);
      if (c->shown()) removeDisplayed(c);
    }
  if (row->selected()) {
    static_cast<TableRowSelection*>(row)->unlink();
    host->selectionChanged();
  }
  if (current == row) current = nullptr;
  if (pressed == row) pressed = nullptr;
  if (dropTarget == row) dropTarget = nullptr;
  if (dropLine == row) dropLine = nullptr;
  if (anchor == row) anchor = nextShown(row);
  // The top row is found again at the vertical position when the operation ends
  // (fitScroll), so that the same index stays at the top.
  if (top == row) top = nullptr;
  displayed.unlink(static_cast<TableRowDisplay*>(row));
}

void TableRows::linkSubtree(TableRow* row) {
  placeDisplayed(row);
  if (row->expanded)
    for (list_node* n = row->children.next; n != &row->children; n = n->next) linkSubtree(TableRow::fromLink(n));
}

void TableRows::collectSubtree(TableRow* row, std::vector<ranked_node*>& out) {
  out.push_back(static_cast<TableRowDisplay*>(row));
  if (row->expanded)
    for (list_node* n = row->children.next; n != &row->children; n = n->next) collectSubtree(TableRow::fromLink(n), out);
}

void TableRows::unlinkShownDescendants(TableRow* row) {
  if (!row->expanded) return;
  for (list_node* n = row->children.next; n != &row->children; n = n->next) {
    TableRow* c = TableRow::fromLink(n);
    unlinkShownDescendants(c);
    if (c->shown()) displayed.unlink(static_cast<TableRowDisplay*>(c));
  }
}

void TableRows::linkShownDescendants(TableRow* row) {
  if (!row->expanded) return;
  for (list_node* n = row->children.next; n != &row->children; n = n->next) linkSubtree(TableRow::fromLink(n));
}

void TableRows::setTopIndex(int32_t index) {
  if (index < 0 || (uint32_t)index >= displayed.size()) {
    top = firstShown();
    vpos = 0;
  } else {
    top = shownAt(index);
    vpos = index;
  }
}

void TableRows::indexSource() {
  sourceIndex.clear();
  indexed = false;
  if (!strictOrdering || !source) return;
  uint32_t i = 0;
  for (BaseObject* o = source->next(nullptr); o; o = source->next(o)) sourceIndex.insert((uintptr_t)o, i++);
  indexed = true;
}

void TableRows::rebuildOrder() {
  if (rebuildPending) return;
  indexSource();
  linkAllShown();
  sourceIndex.clear();
  indexed = false;
  setTopIndex(vpos);
  host->invalidateAll();
}

void TableRows::linkAllShown() {
  // The rows that linking every subtree would show, sorted at once (stable: equal rows keep
  // the order in which one by one insertion would have placed them) and linked as a
  // balanced tree: far cheaper over a large list than a million tree insertions.
  std::vector<ranked_node*> order;
  order.reserve(rowsById.size());
  for (list_node* n = roots.next; n != &roots; n = n->next) collectSubtree(TableRow::fromLink(n), order);
  for (list_node* n = orphans.next; n != &orphans; n = n->next) collectSubtree(TableRow::fromLink(n), order);
  if (!sortByKeys(order))
    std::stable_sort(order.begin(), order.end(), [this](ranked_node* a, ranked_node* b) {
      return less(TableRow::fromDisplay(a), TableRow::fromDisplay(b));
    });
  displayed.detachAll();
  displayed.assignSorted(order.data(), (uint32_t)order.size());
}

bool TableRows::sortByKeys(std::vector<ranked_node*>& order) {
  // Comparing through the column reaches into two objects (and what they point to) at every
  // comparison, some twenty a row over a large list: each row's key of the primary column
  // is read once instead, and the rows sort by their keys. Siblings (compared by their sort
  // keys, then by id) with different keys are in key order, since the key sorts like the
  // column; equal keys and rows under different parents are compared in full, so the order
  // is the one that less gives.
  if (strictOrdering || sortKeyCount == 0 || order.size() < 2) return false;
  TableColumn* column = sortKeys[0].column;
  const bool ascending = sortKeys[0].ascending;
  std::vector<KeyedRow> keyed(order.size());
  bool distinct = false, oneParent = true;
  for (size_t i = 0; i < order.size(); ++i) {
    TableRow* row = TableRow::fromDisplay(order[i]);
    uint64_t key;
    if (!row->object || !column->sortKey(row->object, key)) return false;
    keyed[i].key = ascending ? key : ~key;
    keyed[i].row = row;
    distinct = distinct || keyed[i].key != keyed[0].key;
    oneParent = oneParent && row->parent == keyed[0].row->parent;
  }
  // Keys that are all alike (texts with a long common start) decide nothing.
  if (!distinct) return false;
  if (oneParent) {
    // Siblings all (a flat list): by key, then each run of equal keys by the comparison,
    // in the order the rows came, as the stable sort below would leave them.
    radixSortByKey(keyed);
    for (size_t i = 0, j; i < keyed.size(); i = j) {
      for (j = i + 1; j < keyed.size() && keyed[j].key == keyed[i].key; ++j) {
      }
      if (j - i > 1)
        std::stable_sort(keyed.begin() + i, keyed.begin() + j,
                         [this](const KeyedRow& a, const KeyedRow& b) { return less(a.row, b.row); });
    }
  } else {
    std::stable_sort(keyed.begin(), keyed.end(), [this](const KeyedRow& a, const KeyedRow& b) {
      if (a.key != b.key && a.row->parent == b.row->parent) return a.key < b.key;
      return less(a.row, b.row);
    });
  }
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<TableRowDisplay*>(keyed[i].row);
  return true;
}

// ---- scrolling -------------------------------------------------------------------------------

void TableRows::fitScroll() {
  int32_t rows = (int32_t)displayed.size();
  int32_t page = host->rowsPerPage();
  if (page >= rows || vpos < 0)
    vpos = 0;
  else if (vpos + page > rows)
    vpos = rows - page;
  top = shownAt(vpos);
  host->scrollBarsChanged();
}

bool TableRows::scrollRows(int32_t k) {
  int32_t rows = (int32_t)displayed.size();
  int32_t page = host->rowsPerPage();
  int32_t most = rows - page - vpos;
  if (k > most) k = most;
  if (k < -vpos) k = -vpos;
  if (k == 0) return false;
  for (int32_t i = 0; i < k && top; ++i) top = nextShown(top);
  for (int32_t i = 0; i > k && top; --i) top = prevShown(top);
  vpos += k;
  host->scrollBarsChanged();
  host->rowsScrolled(k);
  return true;
}

void TableRows::scrollIntoView(TableRow* row) {
  if (!row || !row->shown()) return;
  int32_t k = indexOf(row) - vpos;
  int32_t page = host->rowsPerPage();
  bool moved = false;
  if (k >= page)
    moved = scrollRows(k + 1 - page);
  else if (k < 0)
    moved = scrollRows(k);
  if (moved) host->settingsTouched();
}

// ---- expansion -------------------------------------------------------------------------------

void TableRows::expand(TableRow* row) {
  if (!row || row->expanded) return;
  row->expanded = true;
  host->settingsTouched();
  if (!row->shown()) return;
  for (list_node* n = row->children.next; n != &row->children; n = n->next) insertDisplayed(TableRow::fromLink(n));
  if (!row->children.empty()) {
    fitScroll();
    host->invalidateAll();
  }
}

void TableRows::collapse(TableRow* row) {
  if (!row || !row->expanded) return;
  if (row->shown())
    for (list_node* n = row->children.next; n != &row->children; n = n->next) {
      TableRow* c = TableRow::fromLink(n);
      if (c->shown()) removeDisplayed(c);
    }
  row->expanded = false;
  host->settingsTouched();
  if (row->shown() && !row->children.empty()) {
    fitScroll();
    host->invalidateAll();
  }
}

void TableRows::setCollapsedItems(const vector<uint32_t>& ids) {
  // Row by row in id order, so that the scroll position ends where it always does.
  std::vector<std::pair<uint32_t, TableRow*>> rows;
  rows.reserve(rowsById.size());
  for (auto it = rowsById.begin(); it != rowsById.end(); ++it) rows.emplace_back(it->key, it->value);
  std::sort(rows.begin(), rows.end());
  for (const auto& r : rows) {
    bool collapsed = false;
    for (uint32_t id : ids)
      if (id == r.first) collapsed = true;
    if (collapsed)
      collapse(r.second);
    else
      expand(r.second);
  }
}

void TableRows::getCollapsedItems(vector<uint32_t>& out) {
  out.clear();
  for (auto it = rowsById.begin(); it != rowsById.end(); ++it)
    if (!it->value->expanded) out.push_back(it->key);
  std::sort(out.begin(), out.end());
}

void TableRows::showItem(uint32_t id) {
  TableRow* row = rowOf(id);
  if (!row) return;
  for (TableRow* p = row->parent; p; p = p->parent) expand(p);
  if (!row->shown()) {
    logLine("BUG in Table::showItem expanded, but still not visible");
    return;
  }
  scrollIntoView(row);
}

// ---- selection -------------------------------------------------------------------------------

void TableRows::select(TableRow* row) {
  if (!row || !row->shown() || row->selected()) return;
  selection.insertBefore(static_cast<TableRowSelection*>(row));
  host->invalidateRow(row);
  host->selectionChanged();
}

void TableRows::clearSelection() {
  for (list_node* n = selection.next; n != &selection; n = n->next) host->invalidateRow(TableRow::fromSelection(n));
  selection.unlinkAll();
  host->selectionChanged();
}

void TableRows::selectId(uint32_t id) {
  clearSelection();
  TableRow* row = rowOf(id);
  if (!row || !row->shown()) return;
  select(row);
  current = row;
  scrollIntoView(row);
}

void TableRows::getSelection(vector<uint32_t>& out) {
  out.clear();
  for (list_node* n = selection.next; n != &selection; n = n->next) out.push_back(TableRow::fromSelection(n)->id());
}

// ---- columns and sort keys -------------------------------------------------------------------

void TableRows::noteSortOrder() {
  header->getWidths(lastWidths);
  getSortOrder(lastSortOrder);
}

TableColumn* TableRows::addColumn(TableCell* cell, const string& title, int32_t width, bool visible) {
  Ptr<TableColumn> column(new TableColumn(cell, title, width));
  column->visible = visible;
  column->changeEvent()->add(columnListener);
  header->add(column);
  if (visible && title.length() && sortKeyCount == 0 && header->count() >= 2) pushSortKey(column, true);
  noteSortOrder();
  return column;
}

void TableRows::setColumnVisible(uint32_t index, bool visible) {
  TableColumn* c = header->column(index + header->fixedColumns);
  if (!c) return;
  c->visible = visible;
  fitScroll();
  host->invalidateAll();
}

void TableRows::setColumnWidths(const vector<uint32_t>& widths) {
  header->setWidths(widths);
  header->getWidths(lastWidths);
}

void TableRows::pushSortKey(TableColumn* column, bool ascending) {
  sortKeys[1] = sortKeys[0];
  sortKeys[0].column = column;
  sortKeys[0].ascending = ascending;
  if (sortKeyCount < 2) ++sortKeyCount;
  if (sortKeyCount < 2) sortKeys[1].column = nullptr;
}

void TableRows::setSortOrder(const vector<uint32_t>& pairs) {
  if (header->count() < 2 || pairs == lastSortOrder) return;
  sortKeys[0].column = sortKeys[1].column = nullptr;
  sortKeyCount = 0;
  uint32_t used = 0;
  for (uint32_t i = pairs.size() / 2; i-- > 0;) {
    uint32_t index = pairs[2 * i];
    if (index >= header->count() - header->fixedColumns) continue;
    pushSortKey(header->column(index + header->fixedColumns), pairs[2 * i + 1] != 0);
    ++used;
  }
  if (!used) pushSortKey(header->column(header->fixedColumns), false);
  lastSortOrder = pairs;
  rebuildOrder();
}

void TableRows::getSortOrder(vector<uint32_t>& out) {
  out.clear();
  for (uint32_t k = 0; k < sortKeyCount; ++k) {
    uint32_t index = 0;
    for (uint32_t i = header->fixedColumns; i < header->count(); ++i)
      if (header->column(i) == sortKeys[k].column.get()) index = i - header->fixedColumns;
    out.push_back(index);
    out.push_back(sortKeys[k].ascending ? 1 : 0);
  }
}

void TableRows::setStrictOrdering(bool strict) {
  strictOrdering = strict;
  header->column(0)->visible = strict;
}

void TableRows::sortBy(TableColumn* column) {
  if (sortKeyCount && sortKeys[0].column.get() == column)
    sortKeys[0].ascending = !sortKeys[0].ascending;
  else
    pushSortKey(column, true);
  rebuildOrder();
}

void TableRows::clickHeader(uint32_t index) {
  TableColumn* c = header->column(index);
  if (!c) return;
  if (index == 0) {
    strictOrdering = !strictOrdering;
    rebuildOrder();
  } else {
    strictOrdering = false;
    sortBy(c);
  }
  vector<uint32_t> order;
  getSortOrder(order);
  if (order != lastSortOrder) {
    lastSortOrder = order;
    host->settingsTouched();
  }
}

void TableRows::onColumnChanged(IEvent* event) {
  TableColumn* column = static_cast<TableColumnEvent*>(event)->column;
  if (!strictOrdering)
    for (uint32_t k = 0; k < sortKeyCount; ++k)
      if (sortKeys[k].column.get() == column) {
        rebuildOrder();
        break;
      }
  if (column->visible) host->invalidateAll();
}

// ---- settings --------------------------------------------------------------------------------

void TableRows::load(const StringMap& settings) {
  if (rebuildPending) {
    pendingSettings = nullptr;
    StringMap::make(pendingSettings);
    for (auto it = settings.all().begin(); it != settings.all().end(); ++it)
      StringMap::set(pendingSettings, it->key, it->value);
    return;
  }
  loadSettings(settings);
}

void TableRows::loadSettings(const StringMap& settings) {
  vector<uint32_t> none;
  vector<uint32_t> widths = settings.getU32Vector("table-column-widths", none);
  if (widths.size()) setColumnWidths(widths);
  vector<uint32_t> order = settings.getU32Vector("table-sort-order", none);
  if (order.size()) setSortOrder(order);
  // The "#" column keeps its visibility; the rows, placed in the other mode, are put in
  // the order of the loaded one, since later rows are placed by it.
  if (const string* mode = settings.find("table-order"))
    if (mode->length() == 1 && (mode->c_str()[0] != 0) != strictOrdering) {
      strictOrdering = !strictOrdering;
      rebuildOrder();
    }
  vector<uint32_t> collapsed = settings.getU32Vector("table-collapsed-items", none);
  if (collapsed.size()) setCollapsedItems(collapsed);
  fitScroll();
  int32_t v = settings.getInt("table-vscroll-pos", 0);
  if (v != 0) {
    int32_t rows = (int32_t)displayed.size();
    int32_t target = (uint32_t)v > (uint32_t)rows ? rows : v;
    scrollRows(target - vpos);
  }
  int32_t h = settings.getInt("table-hscroll-pos", 0);
  if (h != 0) {
    host->setHScrollPos(h);
    host->invalidateAll();
  }
}

void TableRows::save(StringMap::Holder& settings) {
  vector<uint32_t> v;
  getColumnWidths(v);
  StringMap::set(settings, "table-column-widths", v);
  getSortOrder(v);
  StringMap::set(settings, "table-sort-order", v);
  char mode = strictOrdering ? 1 : 0;
  StringMap::set(settings, "table-order", &mode, 1);
  getCollapsedItems(v);
  StringMap::set(settings, "table-collapsed-items", v);
  StringMap::set(settings, "table-vscroll-pos", (uint32_t)vpos);
  StringMap::set(settings, "table-hscroll-pos", (uint32_t)host->hScrollPos());
}
