// The SNMP walk window: a walk of an agent's MIB through the server, shown three ways in tabs
// ("List": one row per result; "Tree": the rows along the MIB; "Table": the SNMP tables met
// on the way, each opening its table window on a double click). The form: "From" (agent),
// "To" (address), "Profile", "Type" ("all", "subtree", "specific oid"), "Oid", and
// "Timeout" and "Tries", which every request carries. Each tab has a "Module" filter over the
// session's MIB modules (a row of a node in several modules is found under each). The row
// menu of "List" and "Tree": "Copy Oid" (dotted numbers), "Copy Value" (when the row shows
// one) and, for a result with a session, "Create Probe" and "Create Data Source", which
// open a new object of that list in its property window above this one.
//
//   Ptr<SnmpWalkWindow> w(new SnmpWalkWindow(session, address, profileId));  // walks at once
//   windowManager->open(w, "snmpwalk", address, nullptr);
//
// Closing the window stops the walk (the outstanding request is dropped). GUI thread only.
#pragma once
#include "client/tools/snmp/snmp_walk_view.h"
#include "client/tools/tool_window.h"

class IMenu;
class MenuChoiceEvent;
class TabbedPane;
class TableMenuEvent;
template <class Owner>
class TableMenuBinding;

// The walk's form: what the fields of the window edit.
class SnmpWalkSettings : public BaseObject {
public:
  uint32_t agent = 0xFFFFFFFFu;
  uint32_t address = 0;
  uint32_t profileId = 0xFFFFFFFFu;
  uint32_t walkType = SnmpWalker::WALK_ALL;
  vector<uint32_t> oid;
  uint32_t timeout = 3000;
  uint32_t tries = 3;
};

class SnmpWalkWindow : public ToolWindow {
public:
  enum { TAB_LIST = 0, TAB_TREE = 1, TAB_TABLE = 2 };
  // The row menu's items.
  enum : int32_t { MENU_COPY_OID = 1, MENU_COPY_VALUE = 2, MENU_CREATE_PROBE = 3, MENU_CREATE_DATA_SOURCE = 4 };

  // address 0: the window opens idle. The agent is the one of the device with the address,
  // else the configuration's.
  SnmpWalkWindow(Session* session, uint32_t address, uint32_t profileId);
  ~SnmpWalkWindow() override;

  // Drops the rows, applies the form (an invalid one starts nothing), sets the title and the
  // profile, and walks.
  void start() override;
  // "stopped" in the status bar, then stop.
  void stopByButton() override;
  void stop() override;

  SnmpWalkView* getView() const { return view; }
  SnmpWalkSettings* getSettings() const { return settings; }
  // The second form: "Timeout" and "Tries".
  Form* getTimingForm() const { return form2; }
  TabbedPane* getTabs() const { return tabs; }
  TableView* getListView() const { return listView; }
  TableView* getTreeView() const { return treeView; }
  TableView* getTablesView() const { return tablesView; }

  // The row menu of "List" and "Tree" (bound to both tables): its items for the row under
  // the pointer, beside the device menu of the table view.
  void fillTableMenu(TableMenuEvent* event);
  void onTableMenuCommand(MenuChoiceEvent* event);
  // What the row menu's items do for a row.
  void copyOid(SnmpWalkNode* row);
  void copyValue(SnmpWalkNode* row);
  void createProbe(SnmpWalkNode* row);
  void createDataSource(SnmpWalkNode* row);

private:
  class Walk;
  void onTableRowOpen(IEvent* event);

  Ptr<SnmpWalkSettings> settings;
  Ptr<SnmpWalkView> view;
  Ptr<Form> form2;
  Ptr<TabbedPane> tabs;
  Ptr<TableView> listView, treeView, tablesView;
  Ptr<TableMenuBinding<SnmpWalkWindow>> listMenu, treeMenu;
  // The row the menu was opened for and the menu (to tell its items from the device
  // menu's tools).
  Ptr<SnmpWalkNode> menuRow;
  Ptr<IMenu> lastMenu;
};
