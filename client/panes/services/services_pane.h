// The "Services" list pane: the services the server probes (one probe run against one
// device), with filters by status, probe and map, the columns of the device, the probe and
// the problem, and the row menu's "Reprobe", "Ack", "Unack" (one list command per selected
// service) and "Probe Settings" (the probe's property window) beside the standard
// commands. A tab of the services tab pane, and embedded in the device window for one
// device, where it has a "Discover" button that asks the server to find the device's
// services (it reads "Cancel" until the server answers):
//
//   Ptr<ServicesPane> all(new ServicesPane(session, tabs, nullptr, false));
//   Ptr<ServicesPane> mine(new ServicesPane(session, page, nullptr, true));
//   mine->filterByDevice(deviceId);        // nothing is shown until then
//
// A new service made from an embedded pane belongs to its device. GUI thread only.
#pragma once
#include "client/panes/list_pane.h"
#include "net/zibmsng.h"

class ServicesPane : public ListPane {
public:
  enum : uint32_t { FLAGS = ADD | OPEN | REMOVE | ENABLE | NOTES | OPEN_ALL };
  enum : int32_t {
    ITEM_DISCOVER_GAP = 999,
    ITEM_DISCOVER = 1000,
    ITEM_REPROBE = 1001,
    ITEM_ACK = 1002,
    ITEM_UNACK = 1003,
    ITEM_PROBE_SETTINGS = 1004,
  };
  // The device list's commands of "Discover": start, and cancel a running discovery.
  enum : uint32_t { DISCOVER_START = 1, DISCOVER_CANCEL = 2 };

  // Over the session's Service mirror; embedded: the pane of one device's services.
  ServicesPane(Session* session, IBase* parent, BaseObject* owner, bool embedded);
  ~ServicesPane() override;
  string getTitle() override { return string("Services"); }
  uint32_t getFlags() override { return FLAGS; }
  // An embedded pane's new service gets the pane's device; then its property window.
  void addObject() override;

  // Embedded panes only: the services of that device.
  void filterByDevice(uint32_t deviceId);
  uint32_t getDeviceId() const { return deviceId; }
  bool isEmbedded() const { return embedded; }
  bool isDiscovering() const { return discovering; }

  // "Discover" (start, or cancel while running) and its reply (public for tests).
  void onDiscover();
  void onDiscoverReply(nv::message& reply);
  // Sends the list command (3 reprobe, 4 ack, 5 unack) for every selected service still
  // listed, in the table's order.
  void sendToSelected(uint32_t command);
  // The probe's property window of the service.
  void openProbeOf(BaseObject* service);

  // The row menu's part of this pane (TableMenuBinding's members).
  void fillTableMenu(TableMenuEvent* event);
  void onTableMenuCommand(MenuChoiceEvent* event);

protected:
  void commandsBuilt() override;
  void runCommand(int32_t id) override;

private:
  bool embedded;
  uint32_t deviceId;
  bool discovering;
  Ptr<IBase> menuBinding;
  Ptr<IMenu> lastMenu;
  // The last clicked row's service (the row menu's "Probe Settings").
  uint32_t menuServiceId;
  Ptr<PendingRequest> discoverRequest;
};
