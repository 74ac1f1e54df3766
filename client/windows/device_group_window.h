// The property window of "Device Group" objects: the group's name and its devices, chosen
// among the router devices, with "Copy", "Notes" and "Remove". GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class DeviceGroupWindow : public ObjectWindow {
public:
  DeviceGroupWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
};

// The opener's factory of the "Device Group" row.
ObjectWindow* newDeviceGroupWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
