// The tree table through which server lists are shown: a custom-drawn child window over
// the rows and their order (TableRows, gui/treetable_rows.h), with the header row and its
// columns, the persisted settings ("table-..." keys of the layout store) and the events of
// its owner. The rows are read from the source at the next paint after setSource or a
// reset, and follow its change events from then on.
//
//   Ptr<Table> table(newTable(parentWindow));
//   table->addColumn(new FieldCell(nameOffset, newTextConvertor(0, -1), true), "Name", 160, true);
//   table->setSource(session->getDevices());
//   Ptr<IBase> sub(subscribe(table->settingsEvent(), listener));  // 5 s after a change
//
// GUI thread only.
#pragma once
#include "base/event.h"
#include "base/timer.h"
#include "gui/persist.h"
#include "gui/treetable_rows.h"
#include "gui/window.h"

class Table : public WidgetBase, public IPersistent, public TableRowsHost {
public:
  // Creates the window (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER | WS_VSCROLL |
  // WS_TABSTOP, double clicks, no class cursor) in the default GUI font, the header with the
  // hidden "#" column (four times the width of "X"), the events and the settings notifier.
  explicit Table(IWindow* parent);
  ~Table() override;
  // 5 the table, 1 its window.
  void* queryInterface(int id) override;

  virtual void setSource(IEnum* source) { rows->setSource(source); }
  virtual IEnum* getSource() { return rows->getSource(); }
  // Sets the mode and shows the "#" column exactly when strict; the rows are ordered anew
  // at the next rebuild of the order.
  virtual void setStrictOrdering(bool strict) { rows->setStrictOrdering(strict); }
  virtual TableColumn* addColumn(TableCell* cell, const string& title, int32_t width, bool visible);
  // Index counted without "#"; out of range does nothing.
  virtual void setColumnVisible(uint32_t index, bool visible) { rows->setColumnVisible(index, visible); }
  virtual void setColumnWidths(const vector<uint32_t>& widths);
  virtual void getColumnWidths(vector<uint32_t>& out) { rows->getColumnWidths(out); }
  virtual void setSortOrder(const vector<uint32_t>& pairs) { rows->setSortOrder(pairs); }
  virtual void getSortOrder(vector<uint32_t>& out) { rows->getSortOrder(out); }
  virtual void setCollapsedItems(const vector<uint32_t>& ids) { rows->setCollapsedItems(ids); }
  virtual void getCollapsedItems(vector<uint32_t>& out) { rows->getCollapsedItems(out); }
  virtual void getSelection(vector<uint32_t>& out) { rows->getSelection(out); }
  virtual uint32_t neighbourId(uint32_t id, bool backward) { return rows->neighbourId(id, backward); }
  virtual void selectId(uint32_t id) { rows->selectId(id); }
  virtual void showItem(uint32_t id) { rows->showItem(id); }
  // Fired with a null event on any change of the selection.
  virtual Dependee* selectionEvent() { return selectionChanged_; }
  // Fired once, 5000 ms after the last change of a persisted setting.
  virtual Dependee* settingsEvent() { return settingsChanged; }

  // IWidget.
  void onWindowDestroyed() override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void layout() override { scrollBarsChanged(); }

  // IPersistent: the "table-..." keys; before the first rebuild they wait for the rows.
  void load(const StringMap& settings) override { rows->load(settings); }
  void save(StringMap::Holder& settings) override { rows->save(settings); }

  // TableRowsHost: the window's side of the rows.
  int32_t rowsPerPage() override;
  void invalidateRow(TableRow* row) override;
  void invalidateAll() override;
  void scrollBarsChanged() override;
  int32_t hScrollPos() override;
  void setHScrollPos(int32_t pos) override;
  void selectionChanged() override;
  void settingsTouched() override;

  // The rectangle of a shown row in the body (empty above the top or below the last whole
  // row).
  Rect rowRect(TableRow* row);
  static const int32_t ROW_HEIGHT = 15;

  Ptr<TableRows> rows;

private:
  void paint();

  Ptr<Dependee> selectionChanged_;
  Ptr<Dependee> settingsChanged;
  Ptr<DelayedNotifier> settingsNotifier;
  Ptr<PersistentDependence> persistence;
  // The horizontal scroll position in pixels (a stored one may lie beyond the range).
  int32_t hpos = 0;
};

Table* newTable(IWindow* parent);
