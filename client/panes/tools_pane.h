// The "Tools" list pane: the server's tools (what the operator runs against devices) by
// name and by the device or device type they are offered for ("all" for every device),
// with a filter by that device and the standard add, open, remove, copy, paste and notes
// commands. Registered for lists of "Tool" (listed). Embedded in the property window of a
// device or device type it shows only the names of the tools of that device
// (limitToDevice), and a tool added there is offered for that device.
//
//   Ptr<ToolsPane> tools(new ToolsPane(session, page, nullptr, true));
//   tools->limitToDevice(deviceId);
//
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class PaneRegistry;

class ToolsPane : public ListPane {
public:
  static const uint32_t ALL_DEVICES = 0xFFFFFFFFu;

  ToolsPane(Session* session, IBase* parent, BaseObject* owner, bool embedded);
  string getTitle() override { return string("Tools"); }
  uint32_t getFlags() override { return DEFAULT_FLAGS; }
  // An embedded pane's new tool is offered for the device it is limited to; the session's
  // opener makes the window.
  IBase* createSettingsWindow(ObjectArray* objects) override;

  // Embedded only: the tools whose "deviceID" is the id.
  void limitToDevice(uint32_t deviceId);
  bool isEmbedded() const { return embedded; }
  uint32_t getDeviceId() const { return deviceId; }

private:
  bool embedded;
  uint32_t deviceId;
};

// Registers the pane for "Tool" (listed).
void registerToolsPane(PaneRegistry* registry);
