// The read-only property window of "Mib Node" objects, tabbed, without "Copy", "Notes"
// and "Remove":
//   "General"   "Name", "Parent", "Number", "Modules", "Type", "Access", "Status",
//               "Description" (six lines);
//   "Advanced"  "Hint", "Unit", "Default Value", "Indexes", "Augments" (blank for none),
//               "Varbinds", "Ranges" (signed decimal pairs), "Enums" (four lines).
// Nodes, modules and ranges are named through the session's MIB; an id the MIB does not
// hold is left out. GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class MibNodeWindow : public ObjectWindow {
public:
  MibNodeWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
};

// The opener's factory of the "Mib Node" row.
ObjectWindow* newMibNodeWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
