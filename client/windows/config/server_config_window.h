// The property window of the one "Server Configuration" object, opened by the Contents'
// "Settings" and kept under the window name "config": the server-wide defaults on the
// pages "SNMP" (the default profile and the profiles), "Polling", "Agents", "Syslog" (with
// its rules), "Map" (the look of maps where a map or its items do not set their own, in
// six collapsible sections), "Chart" (how long values are kept and the look of charts),
// "Report", "Discover", "Pallix" and "Misc". Its parent is the main window; no "Copy",
// "Notes" or "Remove".
//
// The six map sections open as the configuration last left them: each keeps whether it is
// open in a field of the configuration ("mapDeviceVisible" ...), stored with the other
// fields on "Ok" or "Apply", so a section closed stays closed in later windows and after
// a restart. Out-of-range numbers (an undo queue above 1000, a hop network size outside 1
// to 32 ...) mark their row and keep "Ok" and "Apply" disabled. GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class AMirror;
class ChartStorageForm;
class FormGroup;
class SnmpProfilesPane;
class SyslogRulesPane;

class ServerConfigWindow : public ObjectWindow {
public:
  ServerConfigWindow(Session* session, AMirror* mirror, ObjectArray* objects);
  ~ServerConfigWindow() override;

  SnmpProfilesPane* getProfilesPane() const { return profiles; }
  SyslogRulesPane* getSyslogRulesPane() const { return syslogRules; }
  // The map's sections in order: device, network, submap, static, link, dependency.
  FormGroup* getMapSection(uint32_t i) const { return i < 6 ? mapSections[i] : nullptr; }
  // The page titles in order.
  vector<string> pageTitles();

private:
  void addMapPage();
  void addDiscoverPage();

  Ptr<SnmpProfilesPane> profiles;
  Ptr<SyslogRulesPane> syslogRules;
  Ptr<ChartStorageForm> chartStorage;
  Ptr<SubscriptionList> subscriptions;
  Ptr<AMirror> blackListNames;
  FormGroup* mapSections[6];
  // The discovery's plain sections stay open.
  bool discoverSectionsOpen[4];
};

// PaneOpeners::newConfigWindow: a new window (count 0) of the configuration object.
IBase* newServerConfigWindow(Session* session, AMirror* configurations, ObjectArray* objects);
