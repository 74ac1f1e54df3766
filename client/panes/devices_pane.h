// The "Devices" list pane: the server's devices as a flat list or as a tree under their
// first parent device (DeviceParentEnum: parent cycles in the server's data are shown
// flat), with filters by status, type and map, the columns of addresses, MAC addresses
// (with the vendor where the server configuration asks for it), type, maps and the probes
// of the services that are down, and the row menu's "Reprobe", "Ack" and "Unack" (one
// command per selected device still listed) beside the standard commands and the device
// menu of the row. Two tabs of the devices tab pane.
//
//   Ptr<DevicesPane> tree(new DevicesPane(session, tabs, nullptr, true));
//
// "Add" opens the property window of a new device, unless the add-device wizard's opener
// is installed (TableViewOpeners::newAddDeviceWizard), which then opens the wizard under
// "add device wizard". GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class DevicesPane : public ListPane {
public:
  enum : uint32_t { FLAGS = ADD | OPEN | REMOVE | ENABLE | NOTES | OPEN_ALL };
  enum : int32_t { ITEM_REPROBE = 503, ITEM_ACK = 504, ITEM_UNACK = 505 };

  // Over the session's Device mirror; tree: the rows under their first parents.
  DevicesPane(Session* session, IBase* parent, BaseObject* owner, bool tree);
  ~DevicesPane() override;
  string getTitle() override { return string("Devices"); }
  uint32_t getFlags() override { return FLAGS; }
  // The add-device wizard, or for now the window of a new device.
  void addObject() override;

  bool isTree() const { return tree; }
  // Sends the list command (LIST_CMD_REPROBE, _ACK, _UNACK) for every selected device that
  // the mirror still holds, in the table's order.
  void sendToSelected(uint32_t command);

  // The row menu's part of this pane (TableMenuBinding's members).
  void fillTableMenu(TableMenuEvent* event);
  void onTableMenuCommand(MenuChoiceEvent* event);

private:
  bool tree;
  Ptr<IBase> menuBinding;
  Ptr<IMenu> lastMenu;
};
