// The SNMP walk window: a walk of an agent's MIB through the server, shown three ways in tabs
// ("List": one row per result; "Tree": the rows along the MIB; "Table": the SNMP tables met
// on the way, each opening its table window on a double click). The form: "From" (agent),
// "To" (address), "Profile", "Type" ("all", "subtree", "specific oid"), "Oid", and
// "Timeout" and "Tries", which every request carries.
//
//   Ptr<SnmpWalkWindow> w(new SnmpWalkWindow(session, address, profileId));  // walks at once
//   windowManager->open(w, "snmpwalk", address, nullptr);
//
// Closing the window stops the walk (the outstanding request is dropped). GUI thread only.
#pragma once
#include "client/tools/snmp/snmp_walk_view.h"
#include "client/tools/tool_window.h"

class TabbedPane;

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

private:
  class Walk;
  void onTableRowOpen(IEvent* event);

  Ptr<SnmpWalkSettings> settings;
  Ptr<SnmpWalkView> view;
  Ptr<Form> form2;
  Ptr<TabbedPane> tabs;
  Ptr<TableView> listView, treeView, tablesView;
};
