// The outages list: the periods in which services were down, streamed by the server's
// outage table (18) in one of four scopes (OutageMode: one service, one device, one map,
// all), newest first, active ones on top. Live: the server pushes new, changed and removed
// outages while the pane is open. Columns "Flag", "Status", "Time", "Duration" (how long
// it lasted, or for an active one how long it has lasted so far), and by scope "Device"
// and "Service"; filters by status and by scope map, device and probe; "Remove Resolved"
// asks the server to drop the resolved outages of the pane's scope; "Service Settings" in
// the row menu and a double click open the service's window.
//
//   Ptr<OutagesPane> all(new OutagesPane(session, tabs, nullptr, OUTAGES_ALL, NONE));
//   Ptr<OutagesPane> mine(new OutagesPane(session, page, nullptr, OUTAGES_OF_DEVICE, deviceId));
//
// A row with a status other than "resolved" and "active" shows the status's number. The
// pane's persisted state is its table view's (filters and visible columns). GUI thread
// only.
#pragma once
#include "base/event_records.h"
#include "client/panes/rows/outage_texts.h"
#include "client/panes/table_view.h"
#include "client/panes/view_pane.h"

class DBMirror;
class OutageCollection;
class Session;

class OutagesPane : public ViewPane {
public:
  enum : int32_t { ITEM_SERVICE_SETTINGS = 101, ITEM_REMOVE_RESOLVED = 102 };
  // The request of "Remove Resolved": command 1 to [103, 18] with the scope.
  enum : uint32_t { OUTAGE_TABLE = 18, CMD_REMOVE_RESOLVED = 1, KEY_MODE = 0x100406, KEY_ID = 0x100407 };

  OutagesPane(Session* session, IBase* parent, BaseObject* owner, int32_t mode, uint32_t id);
  ~OutagesPane() override;

  // IPane: the base title "(unknown)"; the settings are the table view's.
  void loadSettings(const StringMap& settings) override;
  void saveSettings(StringMap::Holder& settings) override;

  // "Remove Resolved": the scope to the server, no reply awaited.
  void removeResolved();
  // The property window of the service of the row.
  void openServiceOf(BaseObject* row);

  int32_t getMode() const { return mode; }
  uint32_t getScopeId() const { return scopeId; }
  TableView* getTableView() const { return tableView; }
  Table* getTable() const;
  OutageCollection* getRows() const { return rows; }
  DBMirror* getStream() const { return stream; }

  // The row menu (TableMenuBinding's members).
  void fillTableMenu(TableMenuEvent* event);
  void onTableMenuCommand(MenuChoiceEvent* event);

private:
  void onButton(IEvent* event);
  void onActivate(TableRowEvent* event);
  void onViewSettings(IEvent* event);

  Ptr<Session> session;
  int32_t mode;
  uint32_t scopeId;
  Ptr<TableView> tableView;
  Ptr<OutageCollection> rows;
  Ptr<DBMirror> stream;
  Ptr<IBase> menuBinding;
  Ptr<IMenu> lastMenu;
  uint32_t menuRowId;
  Ptr<SubscriptionList> subscriptions;
};
