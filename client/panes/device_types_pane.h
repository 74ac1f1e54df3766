// The "Device Types" list pane: the server's device types in the server's order (they can
// be reordered), by name, with the standard add, open, remove, copy, paste and notes
// commands. A tab of the devices pane; registered for lists of "Device Type" (not listed).
//
//   Ptr<IPane> pane = new DeviceTypesPane(session, parentWindow, list);
//
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class PaneRegistry;

class DeviceTypesPane : public ListPane {
public:
  enum : uint32_t { FLAGS = STRICT_ORDER | ADD | OPEN | REMOVE | REORDER | NOTES | OPEN_ALL };
  DeviceTypesPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Device Types"); }
  uint32_t getFlags() override { return FLAGS; }
};

// Registers the pane for "Device Type" (not listed).
void registerDeviceTypesPane(PaneRegistry* registry);
