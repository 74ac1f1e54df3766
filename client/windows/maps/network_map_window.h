// The property window of "Network Map" objects, tabbed, with "Notes":
//   "General"     name, default zoom (a step of the map's zoom table or "Fit"), the scan
//                 report switch; for one map on the server also its status, a pie of its
//                 devices by status (live) and its scheduled discoveries ("Auto Scan");
//   "Polling"     enabled, probe timing and notifications;
//   "Outages"     (one map on the server) the outages of the map's devices, live;
//   "Appearance"  the map's own appearance values: each beside a switch that says whether it
//                 replaces the server's default (an element's own value replaces both);
//                 the kinds' groups open while the kind's settings are shown;
//   "Background"  the picture under the map, its scale and tiling.
// A new map starts from the server's map defaults. Several maps: no status, pie, "Auto
// Scan" or "Outages". GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class Config;
class DiscoverInfosPane;
class NetworkMap;
class OutagesPane;
class PieView;

class NetworkMapWindow : public ObjectWindow {
public:
  NetworkMapWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
  ~NetworkMapWindow() override;

  // The pie follows the reloaded counters.
  void onObjectChanged(BaseObject* object) override;

  // Null unless the window shows one map of the server.
  PieView* getPie() const { return pie; }
  DiscoverInfosPane* getAutoScanPane() const { return autoScan; }
  OutagesPane* getOutagesPane() const { return outages; }

private:
  void addAppearancePage(NetworkMap* map);

  Ptr<PieView> pie;
  Ptr<DiscoverInfosPane> autoScan;
  Ptr<OutagesPane> outages;
};

// A new map's values from the server's map defaults: the background and the fifteen
// colours, the kinds' labels, shapes and fonts, the link thickness; the probe interval and
// down count 0 (the server's).
void takeServerMapDefaults(NetworkMap* map, const Config& config);

// The opener's factory of the "Network Map" row.
ObjectWindow* newNetworkMapWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
