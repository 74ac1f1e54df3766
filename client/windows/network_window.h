// The property window of "Network" objects: "Name" (may stay empty) and "Subnets" (up to
// 10 networks, "10.1.0.0/24"), with "Notes" and "Remove". GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class NetworkWindow : public ObjectWindow {
public:
  NetworkWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
};

// The opener's factory of the "Network" row.
ObjectWindow* newNetworkWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
