// The property window of scheduled discoveries ("Discover Info"), in four pages: "General"
// (the map, the address range to scan, the agent, the names to leave out, how devices are
// named, the scan mode and interval, and for one existing discovery the state of its
// scan), "Services" and "Device Types" (what to look for: everything checked but what the
// discovery skips) and "Advanced" (what to add and graph besides the devices). A new
// discovery starts from the server configuration's discovery defaults. "Copy", "Notes"
// and "Remove".
//
//   windows->open(new DiscoverInfoWindow(parent, session, discoveries, objects), "Discover Info", id, nullptr);
//
// GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class AMirror;
class Config;
class DiscoverInfo;
class Form;

class DiscoverInfoWindow : public ObjectWindow {
public:
  DiscoverInfoWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
  ~DiscoverInfoWindow() override;

  // The names the "Black List" offers: the server list [20, 34], mirrored by the window.
  AMirror* getBlackListNames() const { return blackListNames; }

private:
  void buildForm();

  Ptr<AMirror> blackListNames;
};

// The discovery defaults of the configuration in a new discovery: name preference, mode,
// device type identification, the six "add" and "graph" flags, the interval and the
// skipped probes (the skipped device types and "add serviceless" are not taken). A new
// discovery prefilled from another one (a copy: any of these fields away from the type's
// default) keeps its values. False when nothing was taken.
bool applyDiscoveryDefaults(DiscoverInfo* discovery, Config* config);
// The pages a discovery's form shares with the discovery dialog: "Services" and "Device
// Types" to discover, and "Advanced" with its eight switches (the form's current page is
// "Advanced" afterwards).
void addDiscoveryPages(Form* form, DiscoverInfo* discovery, Session* session);

// The window of PaneOpeners::newDiscoverInfoWindow.
IBase* newDiscoverInfoWindow(Session* session, AMirror* mirror, ObjectArray* objects, IWindow* parent);
