// The property windows of the rows of a router's tables, one class per type, none with
// "Copy", "Notes" or "Remove". The interface choices are the router's interfaces: the
// router is the third element of the window's mirror path ([103, 78, router, ...]), or the
// row's own "deviceID" for a list of every router ([103, 79, ...]).
//
//   window                          type                            rows
//   ZibInterfaceWindow              "Pallix Interface"              Name, Type (read-only), MTU
//   ZibIpWindow                     "Pallix Ip"                     Address, Network, Broadcast, Interface
//   ZibArpWindow                    "Pallix Arp"                    IP, MAC, Interface
//   ZibFileWindow                   "Pallix File"                   read-only: Name, Type, Size, Creation Time
//   ZibNeighborWindow               "Pallix Neighbor"               read-only: IP, MAC, Identity, Version, Platform, Interface
//   ZibSimpleQueueWindow            "Pallix Simple Queue"           pages "General", "Advanced"
//   ZibWirelessRegistrationWindow   "Pallix Wireless Registration"  read-only pages "General", "Signal",
//                                                                   "Streamlink", "Statistics"
//
// A dynamic address or ARP entry (the router made it) opens read-only. GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class AMirror;
class IEnum;

class ZibRowWindow : public ObjectWindow {
public:
  ZibRowWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects, bool tabbed);
  ~ZibRowWindow() override;
  // The router whose interfaces the window offers (-1 when none is known).
  uint32_t getRouterId() const { return routerId; }

protected:
  IEnum* interfaceChoices();

private:
  uint32_t routerId;
  Ptr<AMirror> interfaces;
};

#define ZELK_ZIB_ROW_WINDOW(Name)                                                         \
  class Name : public ZibRowWindow {                                                      \
  public:                                                                                 \
    Name(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);       \
  };                                                                                      \
  ObjectWindow* new##Name(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
ZELK_ZIB_ROW_WINDOW(ZibInterfaceWindow)
ZELK_ZIB_ROW_WINDOW(ZibIpWindow)
ZELK_ZIB_ROW_WINDOW(ZibArpWindow)
ZELK_ZIB_ROW_WINDOW(ZibFileWindow)
ZELK_ZIB_ROW_WINDOW(ZibNeighborWindow)
ZELK_ZIB_ROW_WINDOW(ZibSimpleQueueWindow)
ZELK_ZIB_ROW_WINDOW(ZibWirelessRegistrationWindow)
#undef ZELK_ZIB_ROW_WINDOW

// Fills the opener's rows of the router windows.
void registerRouterWindows();
