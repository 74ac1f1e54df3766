// The base of the panes of the SNMP tables that the server reads from a device when asked
// (interfaces, routes, ARP entries ...): a list pane that only opens rows, with "Refresh"
// (F5, R), the rows of one device (those read through the device's agent from its first
// address; every row for device -1) and the hidden column "Updated Before" (the time
// since the row was read). One refresh goes out when the pane is built:
//
//   class SnmpRoutesPane : public PolledListPane {
//     SnmpRoutesPane(IWindow* parent, Session* s, uint32_t device)
//         : PolledListPane(parent, s, s->mirrorOf<SnmpRoute>(), device) {
//       buildCommands();                   // ... "Refresh", the filter, the first refresh
//       addColumn(...);
//     }
//   };
//
// The tool bar's "Refresh" is item 111 after the gap 110 (the table view's own items take
// 200 on). GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class PolledListPane : public ListPane {
public:
  enum : int32_t { ITEM_REFRESH_GAP = 110, ITEM_REFRESH = 111 };

  // deviceId -1: the rows of every device.
  PolledListPane(IBase* parent, Session* session, AMirror* mirror, uint32_t deviceId);
  ~PolledListPane() override;
  uint32_t getFlags() override { return OPEN; }

  // Asks the server to read the device's table again: command 30 to the mirror's list
  // with the device's agent, first address and SNMP profile; nothing for a device that is
  // not in the device mirror or has no address.
  void refresh();
  uint32_t getDeviceId() const { return deviceId; }

protected:
  void commandsBuilt() override;
  void runCommand(int32_t id) override;

private:
  uint32_t deviceId;
};
