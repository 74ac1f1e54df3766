/*
 * Passes a cell's change events on to its column's listeners and maps header x coordinates to
 * column indices. The hit tests add up visible widths from 0 in display order, so hidden columns
 * take no room but keep their index.
 */
#include "gui/core/table_header.h"
#include "base/member_listener.h"

TableColumn::TableColumn(TableCell* cell, const string& title, int32_t width)
    : changed(new Dependee), cell(cell), title(title), width(width), visible(true) {
  if (cell)
    if (EventSource* source = cell->changeSource())
      cellSubscription = subscribe(source, makeMemberListener(this, &TableColumn::onCellChanged));
}

// Ends the subscription while the cell is still held; member order alone would release the cell
// first.
TableColumn::~TableColumn() { cellSubscription = nullptr; }

void TableColumn::onCellChanged(IEvent*) {
  // Keeps the column alive should a listener drop the last other reference.
  Ptr<TableColumn> self(this);
  TableColumnEvent event(this);
  changed->fire(&event);
}

TableHeader::TableHeader(uint32_t fixedColumns) : height(17), fixedColumns(fixedColumns) {}

int32_t TableHeader::widthBefore(uint32_t n) {
  int32_t w = 0;
  for (uint32_t i = 0; i < n && i < columns.size(); ++i)
    if (columns[i]->visible) w += columns[i]->width;
  return w;
}

int32_t TableHeader::columnAtX(int32_t x) {
  int32_t start = 0;
  for (uint32_t i = 0; i < columns.size(); ++i) {
    TableColumn* c = columns[i];
    if (!c->visible) continue;
    if (x >= start && x < start + c->width) return (int32_t)i;
    start += c->width;
  }
  return -1;
}

int32_t TableHeader::columnAt(Point p) {
  if (p.y < 0 || p.y >= height) return -1;
  return columnAtX(p.x);
}

int32_t TableHeader::userColumnAt(Point p) {
  int32_t c = columnAtX(p.x);
  // Also catches columnAtX's -1; y is not checked here.
  if (c < (int32_t)fixedColumns) return -1;
  return c - (int32_t)fixedColumns;
}

int32_t TableHeader::borderAt(Point p) {
  if (p.y < 0 || p.y >= height) return -1;
  int32_t edge = 0;
  for (uint32_t i = 0; i < columns.size(); ++i) {
    TableColumn* c = columns[i];
    if (!c->visible) continue;
    edge += c->width;
    // With visible widths 28 and 120, x 25..30 gives column 0 and 145..150 column 1.
    if (edge - 3 <= p.x && p.x <= edge + 2) return (int32_t)i;
  }
  return -1;
}

void TableHeader::getWidths(vector<uint32_t>& out) {
  out.clear();
  for (uint32_t i = fixedColumns; i < columns.size(); ++i) out.push_back((uint32_t)columns[i]->width);
}

void TableHeader::setWidths(const vector<uint32_t>& widths) {
  // Matched by position, so hidden columns use up an element too.
  for (uint32_t i = 0; i < widths.size() && fixedColumns + i < columns.size(); ++i)
    columns[fixedColumns + i]->width = (int32_t)widths[i];
}
