// The SNMP table window: one table of the MIB (an entry node and its columns) walked from an
// agent through the server, one row per index, one column per readable column of the entry
// (index columns decoded from the row's index). "Refresh" (and F5) walks it again. Address
// columns tell the device behind an address in their tooltips; enumerated columns get a
// filter of their named values. The focus given to the window goes to the table.
//
//   Ptr<SnmpTableWindow> w(new SnmpTableWindow(session, address, profileId, agent, ifEntryId));
//   windowManager->open(w, "snmptable", key, nullptr);        // walks at once
//
// Closing the window stops the walk. GUI thread only.
#pragma once
#include "base/ibase.h"
#include "base/vector.h"
#include "client/tools/snmp/snmp_table.h"
#include "gui/persist.h"

class Session;
class TableView;
class TopWindow;
class IEvent;
class IWindow;

class SnmpTableWindow : public IBase, public IPersistent {
public:
  enum { BUTTON_REFRESH = 300 };

  SnmpTableWindow(Session* session, uint32_t address, uint32_t profileId, uint32_t agent, uint32_t entryId);
  ~SnmpTableWindow() override;
  // 1 the top-level window.
  void* queryInterface(int id) override;
  void load(const StringMap& settings) override;
  void save(StringMap::Holder& settings) override;

  IWindow* getWindow() const;
  SnmpTableWaker* getWaker() const { return waker; }
  TableView* getTableView() const { return tableView; }
  void refresh();

private:
  void onButton(IEvent* event);
  void onKey(IEvent* event);
  void onDestroy(IEvent* event);
  void onFocus(IEvent* event);

  Ptr<Session> session;
  Ptr<SnmpTableWaker> waker;
  Ptr<TopWindow> top;
  Ptr<TableView> tableView;
  vector<Ptr<IBase>> subscriptions;
};
