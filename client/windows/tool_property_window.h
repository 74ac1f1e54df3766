// The property window of "Tool" objects (the tool frames of ping, traceroute and the
// others are ToolWindow, client/tools/tool_window.h). It shows the tool's kind; a new tool
// (made an "execute" tool) and an "execute" tool also have their name, the command
// template and, when the tool is not tied to one device or device type already, the
// device or type it is offered for ("all" for every device). With "Copy", "Notes" and
// "Remove". GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class ToolPropertyWindow : public ObjectWindow {
public:
  // The kind of the tools the operator writes.
  enum : uint32_t { EXECUTE = 4 };

  ToolPropertyWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
};

// The opener's factory of the "Tool" row.
ObjectWindow* newToolPropertyWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
