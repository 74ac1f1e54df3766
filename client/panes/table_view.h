// The table as list panes and tool windows use it: a tree table (gui/table.h) under a row
// of icon buttons ("Find", in list panes "Print" and "Export CSV", with two or more columns
// "Select Columns") and optional filter combos. It remembers the chosen filters and the
// visible columns, finds rows by text (wrapping around), prints the rows (a PDF through the
// Save dialog) and exports them as CSV, offers a device menu on rows that name a device
// (by id or by address), and takes files dropped onto such rows.
//
//   Ptr<TableView> view(new TableView(parentPane, session, session->getDeviceMirror(), "Devices"));
//   view->addColumn(nameCell, "Name", 160, true, false);
//   view->addColumn(addressCell, "Address", 100, true, false);
//   view->addFieldFilter("Type", offsetOfTypeId, session->mirrorOf<DeviceType>(), false);
//   view->addAddressField(offsetOfAddress);   // the device menu of the rows
//   view->addExportButtons();
//   Ptr<IBase> sub(subscribe(view->getSettingsEvent(), ...));  // filters, columns, table
//
// Persisted state (IPersistent, for the view's window): "filterIDs" (the filters' chosen
// ids, -1 for "all") and "columnVisibility" (1 or 0 per column), beside the table's own
// "table-..." keys. What the device menu opens outside the toolkit (the add-device wizard,
// the property window of a device, the map, the tools) goes through TableViewOpeners, which
// the frame installs. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/event_records.h"
#include "base/string.h"
#include "base/vector.h"
#include "client/panes/device_menu.h"
#include "gui/persist.h"
#include "gui/table.h"
#include "gui/table_menu_binding.h"
#include "model/baseobject.h"
#include "model/collection.h"

class BorderPane;
class ButtonBar;
class ComboBox;
class Device;
class CountingEnum;
class FindBar;
class FindEvent;
class FlowPane;
class ICondition;
class IMenu;
class PaneHolder;
class Session;
class TablePrintDocument;
class TableView;
class TextView;
class WindowManager;

// One column of a table view: its title is the object's name; its visibility is also its
// mark, so that the "Select Columns" menu shows a check.
class TableColumnEntry : public BaseObject {
public:
  TableColumnEntry(const string& title, TableCell* cell, int32_t width, bool visible);
  // Column entries are no server type.
  static ObjectInterface* typeInterface() { return nullptr; }
  bool getMark() override { return visible; }

  Ptr<TableCell> cell;
  int32_t offset;
  int32_t width;
  bool visible;
};

// What the device menu opens that belongs to the frame, the object windows and the map;
// null ones are left out of the menu's work with a log line.
struct TableViewOpeners {
  // The add-device wizard window for an address (opened under the session's window
  // manager as "add device wizard").
  static IBase* (*newAddDeviceWizard)(Session* session, uint32_t address);
  // The property window of an object of a list.
  static void (*openObjectWindow)(Session* session, IEnum* list, uint32_t objectId, IWindow* parent);
  // The map panel of the object's first map element, with the element selected.
  static void (*showObjectOnMap)(Session* session, uint32_t objectId);
  // Runs a "Tool" object for a device (the tool windows live above the panes).
  static void (*runTool)(Session* session, Device* device, uint32_t toolId);
};

class TableView : public IPersistent, public TableDropHandler {
public:
  // The icon items and the menu items.
  enum : int32_t {
    ITEM_SEPARATOR = 200,
    ITEM_FIND = 201,
    ITEM_PRINT = 202,
    ITEM_CSV = 203,
    ITEM_COLUMNS = 204,
    MENU_ADD_DEVICE = 205,
    MENU_DEVICE_SETTINGS = 206,
    MENU_SHOW_ON_MAP = 207,
    MENU_TOOLS = 208,
  };

  // session may be null (no device menu, print or export); a null source shows nothing.
  TableView(IBase* parent, Session* session, IEnum* source, const string& name);
  ~TableView() override;
  // 1 the view's window, 5 its table; null for anything else.
  void* queryInterface(int id) override;

  // A column of the table; the second one brings the "Select Columns" button. An untitled
  // column has an empty title in the table (the tree column goes to the next one).
  virtual void addColumn(TableCell* cell, const string& title, int32_t width, bool visible, bool untitled);
  // "<caption>:" and a combo of the choices with "all" (-1) first, at "all".
  virtual void addFilter(const string& caption, CountingEnum* choices);
  // A filter over the values found at the field in the rows (the fixed condition's rows),
  // named through the choices; listField: a u32 vector field.
  virtual void addFieldFilter(const string& caption, uint32_t offset, IEnum* choices, bool listField);
  // The owner's fixed filter (null: none); the filters count the rows it passes.
  virtual void setCondition(ICondition* condition);
  // Shows the source filtered by the fixed condition and every chosen filter.
  virtual void refresh();
  // Replaces the rows' source (null: none) and refreshes.
  virtual void setSource(IEnum* source);
  // The title of print-outs and the proposed file name of exports.
  virtual void setName(const string& name);
  // Lays the tool bar row out again after items were added to the buttons.
  virtual void layoutToolbar();
  // The rows name a device by id at the offset (-1 none), or by IPv4 address (0 none).
  virtual void addDeviceField(int32_t offset);
  virtual void addAddressField(int32_t offset);
  // "Print" (also the key P) and "Export CSV"; only with a session.
  virtual void addExportButtons();
  // For a table whose window takes its size from it: the table's preferred width shows every
  // column added so far whole, beside the vertical scroll bar.
  void preferWholeColumns();
  // A separator and "Find" (also the key F); the constructor adds them.
  virtual void addFindButton();

  // IPersistent.
  void load(const StringMap& settings) override;
  void save(StringMap::Holder& settings) override;
  // TableDropHandler: files dropped onto a row that names a device.
  uint32_t dragOver(uint32_t keyState, IDataObject* data, const Point* point) override;
  uint32_t drop(uint32_t keyState, IDataObject* data, const Point* point) override;
  void leave() override {}

  // The commands (public for tests and owners that offer them elsewhere).
  void toggleFind();
  void print();
  void exportCsv();
  // Writes the CSV of the shown rows and visible columns to the path.
  void writeCsv(const string& path);
  // The print-out of the shown rows and visible columns (not saved yet).
  TablePrintDocument* makePrintDocument();
  void showColumnMenu(const Point* screen);
  // Flips the column entry's visibility (entry ids count from 1).
  void toggleColumn(uint32_t entryId);
  // The device a row names through the field nearest to the column (-1 for none); the
  // address when the field is an address. False when the row names none.
  bool deviceOf(BaseObject* row, int32_t column, Ptr<BaseObject>& device, uint32_t& address);

  // TableMenuBinding's members: the device menu.
  void fillTableMenu(TableMenuEvent* event);
  void onTableMenuCommand(MenuChoiceEvent* event);

  Table* getTable() const { return table; }
  ButtonBar* getButtons() const { return buttons; }
  ButtonBar* getColumnButtons() const { return columnButtons; }
  FindBar* getFindBar() const { return findBar; }
  TypedCollection<TableColumnEntry>* getColumns() const { return columns; }
  Dependee* getSettingsEvent() const { return settingsEvent; }
  IEnum* getSource() const { return source; }
  const string& getName() const { return name; }
  uint32_t filterCount() const { return filters.size(); }
  ComboBox* filterCombo(uint32_t i) const { return i < filters.size() ? filters[i].combo.get() : nullptr; }
  uint32_t getDropDevice() const { return dropDevice; }
  // The print-out whose Save dialog is open (null when none).
  TablePrintDocument* getPrintDocument() const { return printDocument; }

private:
  struct DeviceField {
    uint8_t kind;  // 1 a device id, 0 an IPv4 address
    int32_t offset;
  };
  struct Filter {
    Ptr<TextView> label;
    Ptr<ComboBox> combo;
    Ptr<CountingEnum> choices;
    Ptr<IBase> subscription;
  };

  void onButton(IEvent* event);
  void onColumnButton(IEvent* event);
  void onKey(IEvent* event);
  void onColumnChoice(IEvent* event);
  void onFilterChanged(IEvent* event);
  void onTableSettings(IEvent* event);
  void onTableDestroyed(IEvent* event);
  void onFind(FindEvent* event);
  void onCsvFile(IEvent* event);
  // The find bar's search from the selection on, wrapping around; true when found.
  bool search(bool backward, const FindBar* bar);
  bool rowMatches(uint32_t id, const FindBar* bar);
  // The rows passed by the fixed condition.
  IEnum* conditionRows();

  Ptr<EventListener> csvListener;
  Ptr<BorderPane> pane;
  Ptr<PersistentDependence> persistence;
  Ptr<FlowPane> topRow;
  Ptr<ButtonBar> buttons;
  Ptr<ButtonBar> columnButtons;
  Ptr<Table> table;
  Ptr<Session> session;
  Ptr<IEnum> source;
  string name;
  Ptr<Dependee> settingsEvent;
  Ptr<SubscriptionList> subscriptions;
  Ptr<TableMenuBinding<TableView>> menuBinding;
  Ptr<PaneHolder> findHolder;
  Ptr<FindBar> findBar;
  Ptr<IBase> findSubscription;
  vector<DeviceField> deviceFields;
  Ptr<IBase> columnMenu;
  int32_t menuColumn;
  uint32_t dropDevice;
  Ptr<ICondition> condition;
  vector<Filter> filters;
  Ptr<TypedCollection<TableColumnEntry>> columns;
  // The last device menu and its "Tools" submenu, to tell their choices apart.
  DeviceMenu deviceMenu;
  Ptr<TablePrintDocument> printDocument;
};
