// The property window of "Device Type" objects: its name, icon, icon scale and URL
// template ("General"), the services the type requires, allows and ignores (a page each),
// and for one existing type its tools ("Tools": the tools offered for the type; a tool
// added there is offered for it). With "Copy", "Notes" and "Remove". GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class ToolsPane;

class DeviceTypeWindow : public ObjectWindow {
public:
  DeviceTypeWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
  ~DeviceTypeWindow() override;

  // The embedded tools (null without the "Tools" page).
  ToolsPane* getToolsPane() const { return tools; }

private:
  Ptr<ToolsPane> tools;
};

// The opener's factory of the "Device Type" row.
ObjectWindow* newDeviceTypeWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
