// The list panes of one router's tables, each over a private mirror of the table that
// lives and dies with the pane (path [103, 78, router, ...]; the registrations and queues
// of every router at once for the router id -1: [103, 79, ...]):
//
//   Ptr<ZibInterfacesPane> p(new ZibInterfacesPane(session, tabs, 2000));
//
//   pane                 title                path after [103, 78, router]   refresh
//   ZibInterfacesPane    "Zib Interfaces"     20, 0                          1 s
//   ZibIpsPane           "Zib Ips"            20, 1
//   ZibRoutesPane        "Zib Routes"         44, 21
//   ZibArpsPane          "Zib Arps"           20, 8
//   ZibPackagesPane      "Zib Packages"       24, 23
//   ZibFilesPane         "Zib Files"          72
//   ZibNeighborsPane     "Zib Neighbors"      10, 1
//   ZibRegistrationsPane "Zib Registrations"  88, 1                          10 s
//   ZibSimpleQueuePane   "Zib Simple Queue"   20, 9                          10 s
//   ZibDhcpLeasesPane    "Zib Dhcp Leases"    23, 1
//
// The refreshing tables re-read their rows only while their tab shows (setActive), one
// request in flight at a time (TableRefresh). Rows open their property windows through the
// session's opener with the pane's mirror. GUI thread only.
#pragma once
#include "client/panes/zib_list_pane.h"

class TableRefresh;

class ZibTablePane : public ZibListPane {
public:
  // The mirror of the type's rows on the path (started here), the flags of the pane.
  ZibTablePane(Session* session, IBase* parent, uint32_t deviceId, const char* typeName, const vector<uint32_t>& path,
               uint32_t flags, const char* title);
  ~ZibTablePane() override;

  string getTitle() override { return string(title); }
  uint32_t getFlags() override { return flags; }
  void setActive(bool active) override;

  // The table's path after [103, 78, router] (or [103, 79] for every router).
  static vector<uint32_t> tablePath(uint32_t deviceId, std::initializer_list<uint32_t> rest);
  TableRefresh* getRefresh() const { return refresh; }

protected:
  // Refreshes the mirror every period while shown (from the pane's creation).
  void refreshEvery(uint32_t periodMs, bool refreshFirst);
  // The router's interfaces (made once, shared by the pane's columns and filter).
  IEnum* interfaceChoices();

private:
  // The pane's window goes (its tab, page or window closed): no step stays armed until the
  // pane itself goes.
  void onContainerGone(IEvent* event);

  uint32_t flags;
  const char* title;
  Ptr<TableRefresh> refresh;
  Ptr<IBase> containerGone;
  Ptr<AMirror> interfaces;
};

class ZibInterfacesPane : public ZibTablePane {
public:
  ZibInterfacesPane(Session* session, IBase* parent, uint32_t deviceId);
};

class ZibIpsPane : public ZibTablePane {
public:
  ZibIpsPane(Session* session, IBase* parent, uint32_t deviceId);
};

// The route type carries only its "disabled" and "dynamic" marks: the rows show them in the
// "Flag" column ('X', 'D'). No route can be added or opened in a window of its own (it has
// no other field to edit): the pane offers Remove and Enable/Disable only.
class ZibRoutesPane : public ZibTablePane {
public:
  ZibRoutesPane(Session* session, IBase* parent, uint32_t deviceId);
};

class ZibArpsPane : public ZibTablePane {
public:
  ZibArpsPane(Session* session, IBase* parent, uint32_t deviceId);
};

// "Enable" 105, "Disable" 106, "Uninstall" 1001, "Unschedule" 1002: for every selected
// package, first to last, one message {SYS_CMD 4, 3, 2 or 1, SYS_TO the pane's path,
// STD_ID the package} without reply.
class ZibPackagesPane : public ZibTablePane {
public:
  enum : int32_t { ITEM_GAP = 1000, ITEM_UNINSTALL = 1001, ITEM_UNSCHEDULE = 1002 };
  enum : uint32_t { CMD_UNSCHEDULE = 1, CMD_UNINSTALL = 2, CMD_DISABLE = 3, CMD_ENABLE = 4 };
  ZibPackagesPane(Session* session, IBase* parent, uint32_t deviceId);
  // Sends the command for every selected package; the number sent.
  uint32_t sendToSelected(uint32_t command);

protected:
  void runCommand(int32_t id) override;
  // The four buttons are enabled while packages are selected.
  void updateCommands() override;

private:
  // After the base's items (its commands are built by then).
  void addPackageButtons();
};

class ZibFilesPane : public ZibTablePane {
public:
  ZibFilesPane(Session* session, IBase* parent, uint32_t deviceId);
};

class ZibNeighborsPane : public ZibTablePane {
public:
  ZibNeighborsPane(Session* session, IBase* parent, uint32_t deviceId);
};

// deviceId -1: the registrations of every router, with the "Device" column.
class ZibRegistrationsPane : public ZibTablePane {
public:
  ZibRegistrationsPane(Session* session, IBase* parent, uint32_t deviceId);
};

// deviceId -1: the queues of every router, with the "Device" column.
class ZibSimpleQueuePane : public ZibTablePane {
public:
  ZibSimpleQueuePane(Session* session, IBase* parent, uint32_t deviceId);
};

class ZibDhcpLeasesPane : public ZibTablePane {
public:
  ZibDhcpLeasesPane(Session* session, IBase* parent, uint32_t deviceId);
};
