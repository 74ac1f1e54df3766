// The tree table through which server lists are shown: a custom-drawn child window over
// the rows and their order (TableRows, gui/core/treetable_rows.h), with the header row and its
// columns, the persisted settings ("table-..." keys of the layout store) and the events of
// its owner. The rows are read from the source at the next paint after setSource or a
// reset, and follow its change events from then on. Painting and scrolling are in
// gui/table_paint.cpp, keys, mouse, drag and drop and the context menu in
// gui/table_input.cpp.
//
//   Ptr<Table> table(newTable(parentWindow));
//   table->addColumn(new FieldCell(nameOffset, newTextConvertor(0, -1), true), "Name", 160, true);
//   table->setSource(session->getDevices());
//   Ptr<IBase> sub(subscribe(table->settingsEvent(), listener));  // 5 s after a change
//   Ptr<IBase> menu(subscribe(table->contextMenuEvent(), filler));  // TableMenuEvent
//
// GUI thread only.
#pragma once
#include "base/event.h"
#include "base/map.h"
#include "base/timer.h"
#include "gui/core/treetable_rows.h"
#include "gui/dataobject.h"
#include "gui/menu.h"
#include "gui/persist.h"
#include "gui/sent_scroll_bar.h"
#include "gui/window.h"

class IMenu;

// What the row events carry: the row's object (not counted), the column under the point
// counted without "#" (-1 for none) and, for drops, the target id (else -1).
class TableRowEvent : public IEvent {
public:
  TableRowEvent(BaseObject* object, int32_t column, int32_t value = -1)
      : object(object), column(column), value(value) {}
  BaseObject* object;
  int32_t column;
  int32_t value;
};

// The context menu's request: listeners fill the menu for the row's object (or null).
class TableMenuEvent : public IEvent {
public:
  TableMenuEvent(IMenu* menu, BaseObject* object, int32_t column) : menu(menu), object(object), column(column) {}
  IMenu* menu;
  BaseObject* object;
  int32_t column;
};

// A bound key: the value given at binding and the virtual-key code.
class TableKeyEvent : public IEvent {
public:
  TableKeyEvent(int32_t value, uint32_t key) : value(value), key(key) {}
  int32_t value;
  uint32_t key;
};

// What an owner adds to drops onto a table (Table::setDropHandler).
class TableDropHandler : public IBase {
public:
  // Flags for the point: bits 0-2 the DROPEFFECT, 0x40 highlight the row under the point,
  // 0x80 show the insertion line above the row under (x, y + 8); 0 declines.
  virtual uint32_t dragOver(uint32_t keyState, IDataObject* data, const Point* point) = 0;
  // The DROPEFFECT of the drop.
  virtual uint32_t drop(uint32_t keyState, IDataObject* data, const Point* point) = 0;
  virtual void leave() = 0;
};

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
  virtual void setStrictOrdering(bool strict);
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
  // The object id of the row at the point (8 pixels higher when above); -1 for none.
  virtual uint32_t idAt(const Point* point, bool above);
  // The column under the point, counted without "#" ("#" and the space right of the
  // columns give -1).
  virtual int32_t columnAt(const Point* point);
  // Enter and double click on a row; left button up on a row (not on its expander) and
  // Space: TableRowEvent.
  virtual Dependee* activateEvent() { return activated; }
  virtual Dependee* clickEvent() { return clicked; }
  // A row dragged (TableRowEvent with the column under the pointer).
  virtual Dependee* dragStartEvent() { return dragStarted; }
  // Rows of this table dropped onto it in strict mode: TableRowEvent with the anchor row's
  // object and, as value, the id of the row the drop goes before (-1 past the last).
  virtual Dependee* dropEvent() { return dropped; }
  // Replaces the table's own drag source (null: the table's own again).
  virtual void setDragSource(TableDragSource* source) { dragSource = source; }
  // The owner's part in drops; outside strict ordering the window becomes a drop target.
  virtual void setDropHandler(TableDropHandler* handler);
  // Right button up, before the menu shows: TableMenuEvent.
  virtual Dependee* contextMenuEvent() { return contextMenu; }
  // The chosen item of the context menu: the menu's MenuChoiceEvent.
  virtual Dependee* menuCommandEvent() { return menuCommand; }
  // The event of a key that no built-in key handles (TableKeyEvent); the first call binds
  // the value, later calls answer the same binding.
  virtual Dependee* keyEvent(uint32_t key, int32_t value);
  virtual void setPreferredWidth(int32_t width) { preferredWidth = width; }
  virtual void setPreferredRows(int32_t count) { preferredRows = count; }
  // Whether selected rows are painted in the selection colour (no repaint of its own).
  virtual void setShowSelection(bool on) { showSelection = on; }
  // Fired with a null event on any change of the selection.
  virtual Dependee* selectionEvent() { return selectionChanged_; }
  // Fired once, 5000 ms after the last change of a persisted setting.
  virtual Dependee* settingsEvent() { return settingsChanged; }

  // IWidget.
  void onWindowDestroyed() override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // A new size: the position is fitted to the page (back to the first row when all fit),
  // then the scroll bars follow.
  void layout() override {
    if (!window) return;
    rows->fitScroll();
    invalidateAll();
  }
  Size getPreferredSize(int32_t width, int32_t height) override;
  IWindow* getToolTip(Point* point) override;
  void onSysColorChange() override;

  // IPersistent: the "table-..." keys; before the first rebuild they wait for the rows.
  void load(const StringMap& settings) override { rows->load(settings); }
  void save(StringMap::Holder& settings) override { rows->save(settings); }

  // TableRowsHost: the window's side of the rows.
  int32_t rowsPerPage() override;
  void invalidateRow(TableRow* row) override;
  void invalidateAll() override;
  void rowsScrolled(int32_t k) override;
  void scrollBarsChanged() override;
  int32_t hScrollPos() override;
  void setHScrollPos(int32_t pos) override;
  void selectionChanged() override;
  void settingsTouched() override;

  // The rectangle of a shown row in the body (empty above the top or below the last whole
  // row).
  Rect rowRect(TableRow* row);
  static const int32_t ROW_HEIGHT = 15;
  // The header row's height: 0 while the table has no columns of its own (the fixed "#"
  // column alone makes no header), so that the rows start at the top.
  int32_t headerHeight() {
    return rows->header->count() > rows->header->fixedColumns ? rows->header->getHeight() : 0;
  }
  // The focus rectangle of the current row (empty without one).
  Rect focusRect();
  // The index of the tree column (indentation, expanders, icons): the first visible column
  // after "#" whose title is not empty; -1 when none.
  int32_t treeColumn();
  // The content x of a column's left edge (hidden columns before it count nothing).
  int32_t columnLeft(uint32_t index) { return rows->header->widthBefore(index); }
  // Whether a client point lies on the row's expander box.
  bool onExpander(TableRow* row, const Point& p);
  // The row under a client y in the body (null above the body or past the last row).
  TableRow* rowAtY(int32_t y);
  // Scrolls the body by k rows (clamped); true when it moved.
  bool scrollRowsBy(int32_t k);
  // Scrolls the content by k pixels sideways (clamped).
  void scrollHorizontally(int32_t k);
  // The message handlers (public for tests that send them straight).
  void onVScroll(uint32_t code);
  void onHScroll(uint32_t code);
  void onWheel(int32_t delta);
  bool onKeyDown(uint32_t key);
  void onLButtonDown(Point p, uint32_t keys);
  void onMouseMove(Point p, uint32_t keys);
  void onLButtonUp(Point p);
  void onDoubleClick(Point p);
  void onRButtonUp(Point p);
  // The drop target's side (points in client coordinates).
  uint32_t onDragOver(IDataObject* data, const Point* point);
  bool onDrop(IDataObject* data, const Point* point);
  void onDragLeave();

  Ptr<TableRows> rows;

private:
  void paint();
  void paintRow(DC* dc, const Rect& rect, TableRow* row, int32_t n, int32_t tree);
  void paintNonClient();
  void setCurrent(TableRow* row, bool scroll);
  void toggle(TableRow* row);
  void selectRange(TableRow* from, TableRow* to);
  void selectionAfterMove(bool shift, bool ctrl);
  void fireRow(Dependee* event, TableRow* row, int32_t column);
  void onMenuChoice(IEvent* event);
  void noteWidths();

  void registerDrops();
  void setDropIndicators(TableRow* target, bool line, TableRow* lineRow);
  void autoScroll(const Point& p);
  void paintDropLine(DC* dc);

  // The table's own drag source and drop target, counted with the table.
  struct OwnDrag : TableDragSource {
    Table* table;
    void addRef() override { table->addRef(); }
    void release() override { table->release(); }
    void* queryInterface(int) override { return nullptr; }
    bool prepare(IBase*, DataObject*) override { return true; }
    bool confirmDrop(DataObject*) override { return true; }
    void finished() override {}
  } ownDrag;
  struct OwnDrop : TableDropTarget {
    Table* table;
    void addRef() override { table->addRef(); }
    void release() override { table->release(); }
    void* queryInterface(int) override { return nullptr; }
    uint32_t dragOver(IBase*, IDataObject* data, const Point* p) override { return table->onDragOver(data, p); }
    bool drop(IBase*, IDataObject* data, const Point* p) override { return table->onDrop(data, p); }
    void leave(IBase*, IDataObject*) override { table->onDragLeave(); }
  } ownDrop;

  Ptr<Dependee> activated, clicked, dragStarted, contextMenu, menuCommand, dropped;
  Ptr<TableDragSource> dragSource;
  Ptr<TableDropHandler> dropHandler;
  bool dropRegistered = false;
  bool dropLineShown = false;
  Point autoScrollPoint{-1, -1};
  uint32_t autoScrollTick = 0;
  uint32_t autoScrollCount = 0;
  map<uint32_t, Ptr<Dependee>> keyEvents;
  map<uint32_t, int32_t> keyValues;
  Ptr<IBase> popupMenu;
  Ptr<IMenu> menu;
  int32_t preferredWidth = 0;
  int32_t preferredRows = 10;
  bool showSelection = true;
  bool extendedClick = false;
  Point pressPoint;
  int32_t resizeColumn = -1;
  int32_t resizeStartX = 0;
  int32_t pressedHeaderColumn = -1;
  bool resizing = false;

  Ptr<Dependee> selectionChanged_;
  Ptr<Dependee> settingsChanged;
  Ptr<DelayedNotifier> settingsNotifier;
  Ptr<PersistentDependence> persistence;
  // The horizontal scroll position in pixels (a stored one may lie beyond the range).
  int32_t hpos = 0;
  // The scroll bars as last given to the window.
  SentScrollBar hBar{true}, vBar{false};
  // Every row that a burst of pushed rows adds changes the bars' range, and each range sent
  // redraws the bars through the window system (milliseconds each under a themed one): a
  // range change made while the hold of the last one runs (until the message loop is idle
  // again) waits for its end, when the latest is sent once. A change of the position
  // alone, as the operator scrolls, is sent at once, with any range still waiting.
  Ptr<Timer> barsHold;
  bool barsWaiting = false;
  // Within sendScrollBars, and whether a bar shown or hidden there asked for another pass.
  bool sendingBars = false;
  bool barsAgain = false;
  void sendScrollBars();
  void sendBarsOnce();
  void onBarsHold();
  // A rectangle that the window's update region holds, since this table invalidated it after
  // the last paint (empty: none known). Each invalidation is a request to the window
  // system, and a burst of pushed changes asks for one per change (a row, or the whole body
  // when a column's texts may have changed): what lies inside is not asked for again. Reset
  // wherever the update region may shrink or move (the paint, a scroll of the pixels, a
  // move or resize of the window).
  Rect invalidated;
  // The whole client area is in it: a changed row needs no look-up of its place.
  bool wholeInvalid = false;
  // Invalidates the part of the client area (clipped to it), or nothing when it is known to
  // be invalid already; what is invalidated grows to the smallest rectangle holding both.
  void invalidateOnce(const Rect& part);
  void forgetInvalidated() {
    invalidated = Rect();
    wholeInvalid = false;
  }
  // The height of the client area as the window system last told it (-1: ask again): each
  // row added asks for the page's rows twice (the position, the scroll bars), and each ask
  // of the window system is a call into it. Asked again after every move or resize of the
  // window, which the showing or hiding of a scroll bar is too.
  int32_t clientHeight = -1;
};

Table* newTable(IWindow* parent);
