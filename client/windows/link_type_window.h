// The property window of "Link Type" objects: "Name" (not empty), "Style" ("solid",
// "dashed", "dotted", "zigzag"), "Thickness" (1 to 100), "Snmp Type" (the interface type
// discovery matches, or "any") and "Speed" (bits per second; unchecked: any), with
// "Copy", "Notes" and "Remove". GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class LinkTypeWindow : public ObjectWindow {
public:
  LinkTypeWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
};

// The opener's factory of the "Link Type" row.
ObjectWindow* newLinkTypeWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
