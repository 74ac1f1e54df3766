// The list pane: a table view over one mirror of the session, with the tool bar, keys and
// row menu of the standard operations on the selected objects (add, open, remove, copy,
// paste, enable, disable, reorder, notes), the "Flag" column and the "Notes" column. A
// subclass chooses its features with getFlags, calls buildCommands once from its own
// constructor, and then adds its columns, filters and device keys:
//
//   class ToolsPane : public ListPane {
//     ToolsPane(IWindow* parent, Session* s) : ListPane(parent, s, s->mirrorOf<Tool>(), nullptr) {
//       buildCommands();
//       addColumn(newStringColumn(ZELK_FIELD_OFFSET(Tool, name)), "Name", 150, true, false);
//       addNotesColumn();
//       setDefaultSortOrder({1, 1});          // by "Name" ("Flag" is column 0)
//     }
//     string getTitle() override { return "Tools"; }
//   };
//
// Tool bar items (ordered by id; the table view's own items follow from 200 on):
//   100 "Add"       Insert, A        105 "Enable"   keypad +, E   (104 a gap before)
//   101 "Remove"    Delete, R        106 "Disable"  keypad -, D
//   102 "Copy"      C                109 "Notes"    N             (107 a gap before)
//   103 "Paste"     V
// The table view's own items follow: "Find" (F), "Print" (P) and "Export CSV" of the rows
// and columns shown, and "Select Columns".
// Row menu: "Notes" 109, "Add" 100, "Settings" 108, "Remove" 101, "Enable" 105 or
// "Disable" 106. Every change goes to the server through the session's Confirmer, one
// transaction per command; nothing changes locally. A copy is the server's copy
// transaction: its messages name the objects as removals, it always ends with the copy
// finish and never with a plain one, so a copy removes nothing whatever the server
// answers. Property windows open through PaneOpeners (client/panes/pane_openers.h).
// GUI thread only.
#pragma once
#include "base/event.h"
#include "base/event_records.h"
#include "base/vector.h"
#include "client/panes/table_view.h"
#include "client/panes/view_pane.h"
#include "common/mirror.h"

class ButtonBar;
class ButtonBarEvent;
class CountingEnum;
class ICondition;
class IMenu;
class ObjectArray;
class Session;
class Table;
class TableCell;

class ListPane : public ViewPane {
public:
  // The flag word of getFlags.
  enum : uint32_t {
    STRICT_ORDER = 0x1,  // the rows in the list's own order, with the row-number column
    ADD = 0x2,           // "Add"
    OPEN = 0x4,          // a double click opens the row; "Settings" in the row menu
    REMOVE = 0x8,        // "Remove" (with ADD, "Copy" and "Paste" unless NO_COPY)
    REORDER = 0x10,      // rows moved by the table's reorder gesture
    ENABLE = 0x20,       // "Enable" and "Disable"
    NOTES = 0x40,        // "Notes", the "Notes" column, notes in the "Flag" column
    OPEN_ALL = 0x80,     // "Settings" opens every selected object in one window
    NO_COPY = 0x400,     // no "Copy" and "Paste"
    NO_FLAG = 0x800,     // no "Flag" column
    DEFAULT_FLAGS = 0xCE,
  };
  // Tool bar and menu ids.
  enum : int32_t {
    ITEM_ADD = 100,
    ITEM_REMOVE = 101,
    ITEM_COPY = 102,
    ITEM_PASTE = 103,
    ITEM_ENABLE_GAP = 104,
    ITEM_ENABLE = 105,
    ITEM_DISABLE = 106,
    ITEM_NOTES_GAP = 107,
    ITEM_SETTINGS = 108,
    ITEM_NOTES = 109,
  };
  static const uint32_t NO_ID = 0xFFFFFFFFu;

  // mirror and owner may be null (no mirror: no "Flag" column, no copy and paste). The
  // owner's id is where pasted objects go (-1 without one).
  ListPane(IBase* parent, Session* session, AMirror* mirror, BaseObject* owner);
  ~ListPane() override;

  // IPane: the table view's persisted state.
  void loadSettings(const StringMap& settings) override;
  void saveSettings(StringMap::Holder& settings) override;

  // A new object of the mirror's type, opened through openSettings.
  virtual void addObject();
  // The pane's own property window for the objects (count 0), or null for the session's.
  virtual IBase* createSettingsWindow(ObjectArray* objects) { return nullptr; }
  // Runs after the base has set its commands for the selection.
  virtual void updateCommands() {}
  virtual uint32_t getFlags() { return DEFAULT_FLAGS; }

  // The tool bar, keys, menu hooks and "Flag" column of getFlags; once.
  void buildCommands();
  void addColumn(TableCell* cell, const string& caption, int32_t width, bool shown, bool captionHidden);
  // "Notes" (250 pixels): the names of the notes of the row (with NOTES and a mirror).
  void addNotesColumn();
  // The rows the condition passes (null: all).
  void setFilter(ICondition* condition);
  // For a pane whose window takes its size from the pane: the table's preferred width shows
  // every column added so far whole, beside the vertical scroll bar.
  void preferWholeColumns();
  // The row names a device by id (kind 1) or by address (kind 0) at the offset.
  void addDeviceKey(int32_t offset);
  void addAddressKey(int32_t offset);
  void addFilter(const string& caption, CountingEnum* choices);
  void addFieldFilter(const string& caption, uint32_t offset, IEnum* values, bool listField);
  // The pane's own property window when it makes one (kept by the window manager under the
  // first object's type name and id), else the session's object-window opener.
  void openSettings(ObjectArray* objects);
  // The default order of the rows: (column, 1 ascending or 0 descending) pairs, columns
  // counted from the first one the pane adds ("Flag" is 0). Pairs wait for their columns:
  // each added column applies the pairs whose columns exist by then; while none exists the
  // first column after "Flag" ascending stands in (never "Flag" reversed).
  void setDefaultSortOrder(const vector<uint32_t>& pairs);

  // The operations (public for owners and tests). Each acts on the selected objects still
  // in the mirror, in the table's order, as one transaction; nothing selected, nothing sent.
  void removeSelected();
  void copySelected();
  void paste();
  void enableSelected(bool enable);
  // The reorder gesture: the selection moves before the object of that id (-1: the end).
  void moveSelected(uint32_t beforeId);
  // "Settings": the first selected object, or all of them with OPEN_ALL.
  void openSelected();
  void showNotes(BaseObject* object);

  // Copy and paste exist: ADD and REMOVE set, NO_COPY clear, and a mirror.
  bool hasCopyPaste();
  // Whether the clipboard holds objects of the pane's type.
  bool canPaste() const { return pasteEnabled; }
  // The selected ids in the table's order.
  vector<uint32_t> selectedIds();

  Session* getSession() const { return session; }
  AMirror* getMirror() const { return mirror; }
  BaseObject* getOwner() const { return owner; }
  TableView* getTableView() const { return tableView; }
  Table* getTable() const;
  ButtonBar* getToolbar() const;
  const string& getElementTypeName() const { return elementTypeName; }

  // TableMenuBinding's members: the row menu.
  void fillTableMenu(TableMenuEvent* event);
  void onTableMenuCommand(MenuChoiceEvent* event);

protected:
  // The subclass's part at the end of buildCommands (more items, columns or keys).
  virtual void commandsBuilt() {}
  // Whether the rows can be printed and exported ("Print", "Export CSV"); a pane that is no
  // list of server objects (the Contents) says no.
  virtual bool offersExport() { return true; }
  // A row activated by Enter or a double click (with OPEN): its property window, a copy
  // of the row's object. A pane that opens something else instead overrides it.
  virtual void activateRow(BaseObject* row);
  // The window of the pane's questions and windows.
  IWindow* dialogParent() const;
  // Binds a tool bar item and keys (0 ends the list) to a command.
  void bindCommand(int32_t id, const uint32_t* keys);
  virtual void runCommand(int32_t id);
  Ptr<SubscriptionList> subscriptions;

private:
  void updateCommandState(IEvent* event);
  void onClipboard(IEvent* event);
  void onButton(ButtonBarEvent* event);
  void onKey(TableKeyEvent* event);
  void onActivate(TableRowEvent* event);
  void onReorder(TableRowEvent* event);
  void onContainerDestroyed(IEvent* event);
  // The selected objects still in the mirror, in the table's order.
  vector<Ptr<BaseObject>> selectedObjects();
  // A new object of the mirror's type with the object's fields.
  BaseObject* copyOf(BaseObject* object);
  void applySortOrder();

  Ptr<IBase> clipboardSubscription;
  Ptr<IBase> menuBinding;
  // The row menu last filled: its own commands are this pane's (a submenu's, such as the
  // device menu's tools, are not, whatever their item numbers).
  Ptr<IMenu> lastMenu;
  Ptr<Session> session;
  Ptr<TableView> tableView;
  Ptr<AMirror> mirror;
  string elementTypeName;
  Ptr<BaseObject> owner;
  bool built;
  bool pasteEnabled;
  vector<uint32_t> sortOrder;
  uint32_t ownColumns;
};
