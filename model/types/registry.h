// The registration of every object type of the server, once, at start-up (the client
// context does it before any window exists). After it the type table never changes.
//
//   registerObjectTypes();
//   ObjectInterface* devices = ObjectInterface::byName("Device");      // or Device::typeInterface()
//   Ptr<BaseObject> d(devices->factory());                             // a new "Device" with its defaults
//   d->getFields(record, MASK_APPLY);                                  // read a server record
//   d->putFields(request, MASK_SEND);                                  // write an add or change
//
// The order: the root, "Base Object", "Object List", "History Action", "Server
// Configuration", "Snmp Profile", "Agent", "Syslog Rule", "Snmp Trap Rule", "Device",
// "Device Group", "Device Type", "Network", "Service", "Probe", "Notification", "Remote
// Action", "Log Entry", "Panel Element", "Panel", "Note", "Link", "Link Type", "Network
// Map Element", "Network Map", "Discover Info", "File", "Version", "Tool", the SNMP table
// types ("Snmp Object" and its children), "Mib Node", "Mib Module", "Address List Entry",
// "Address List", "Data Source", "Chart Line", "Chart", "Function", "Mac Mapping", and
// last the router-side types ("Pallix Object" and its children).
#pragma once
#include "model/objectinterface.h"

// Registers every type in the order above. Later calls do nothing (every type is built by
// its getter once).
void registerObjectTypes();
