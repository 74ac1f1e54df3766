// The read-only property windows of the rows of the SNMP tables, one class per type, every
// row read-only, without "Copy", "Notes" and "Remove", one page (the interface's tabbed:
// "General", "Stats", "Rates"). "Updated Before" is the time since the server read the row;
// an interface index shows the name of the interface of the same agent and address; a pair
// row shows the sent value, " rx: " and the received one.
//
//   window                                  type
//   SnmpRegistrationTableEntryWindow        "Snmp Registration Table Entry"
//   SnmpWifiRegistrationTableEntryWindow    "Snmp Wifi Registration Table Entry"
//   SnmpWirelessStationWindow               "Snmp Wireless Station"
//   SnmpWifiStationWindow                   "Snmp Wifi Station"
//   SnmpStorageWindow                       "Snmp Storage"
//   SnmpQueueWindow                         "Snmp Queue"
//   SnmpRouteWindow                         "Snmp Route"
//   SnmpInterfaceWindow                     "Snmp Interface"
//
// GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class IConvertor;
class IEnum;

// The common part: the window (tabbed or not), the interfaces of the row's agent and
// address, and the convertors the rows share.
class SnmpRowWindow : public ObjectWindow {
public:
  SnmpRowWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects, bool tabbed);
  ~SnmpRowWindow() override;

protected:
  // "Updated Before".
  void addUpdatedBefore();
  // An interface index as the interface's name (its number when there is none).
  void addInterface(const string& caption, uint32_t* index);
  // caption, the first member, " rx: ", the second (offsets in the working copy).
  void addPair(const string& caption, uint32_t first, uint32_t second, IConvertor* convertor);

  Ptr<IEnum> interfaces;
};

#define ZELK_SNMP_ROW_WINDOW(Name)                                                        \
  class Name : public SnmpRowWindow {                                                     \
  public:                                                                                 \
    Name(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);       \
  };                                                                                      \
  ObjectWindow* new##Name(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
ZELK_SNMP_ROW_WINDOW(SnmpRegistrationTableEntryWindow)
ZELK_SNMP_ROW_WINDOW(SnmpWifiRegistrationTableEntryWindow)
ZELK_SNMP_ROW_WINDOW(SnmpWirelessStationWindow)
ZELK_SNMP_ROW_WINDOW(SnmpWifiStationWindow)
ZELK_SNMP_ROW_WINDOW(SnmpStorageWindow)
ZELK_SNMP_ROW_WINDOW(SnmpQueueWindow)
ZELK_SNMP_ROW_WINDOW(SnmpRouteWindow)
ZELK_SNMP_ROW_WINDOW(SnmpInterfaceWindow)
#undef ZELK_SNMP_ROW_WINDOW
