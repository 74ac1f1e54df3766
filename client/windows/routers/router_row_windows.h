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
//   ZibNeighborWindow               "Pallix Neighbor"               read-only: IP, MAC, Identity, Version, Platform, Interface;
//                                                                   the drop-down "Tools" (1001)
//   ZibSimpleQueueWindow            "Pallix Simple Queue"           pages "General", "Advanced"
//   ZibWirelessRegistrationWindow   "Pallix Wireless Registration"  read-only pages "General", "Signal",
//                                                                   "Streamlink", "Statistics"
//
// A dynamic address or ARP entry (the router made it) opens read-only. The ARP entry's "IP"
// and the registration's "Last IP" are device address fields: their "Action" menu runs the
// tools on the address and opens or adds its device. The queue's "Target" is a list of
// addresses and its "Packet Marks" a list of texts, 0 to 30 each. GUI thread only.
#pragma once
#include "client/windows/object_window.h"
#include "gui/menu.h"

class AMirror;
class IEnum;
class IMenu;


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
ZELK_ZIB_ROW_WINDOW(ZibSimpleQueueWindow)
ZELK_ZIB_ROW_WINDOW(ZibWirelessRegistrationWindow)
#undef ZELK_ZIB_ROW_WINDOW

// The neighbour's "Tools" (1001, after a gap 1000) drops down the tools that are bound to no
// device; the chosen one runs for the device that owns the neighbour's address (a new
// device with only that address when none does).
class ZibNeighborWindow : public ZibRowWindow {
public:
  enum : int32_t { BUTTON_TOOLS_GAP = 1000, BUTTON_TOOLS = 1001 };
  ZibNeighborWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
  ~ZibNeighborWindow() override;
  // The drop-down's menu, made anew at each press (kept until the next one).
  IMenu* getToolsMenu() const { return toolsMenu; }
  // Runs the tool for the neighbour's device; false when the tool is not offered.
  bool runChosenTool(uint32_t toolId);

private:
  void onToolsButton(IEvent* event);
  void onToolChoice(IEvent* event);

  Ptr<IBase> toolsPressed;
  Ptr<IMenu> toolsMenu;
  Ptr<PopupMenuHandle> toolsPopup;
};
ObjectWindow* newZibNeighborWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);

// Fills the opener's rows of the router windows.
void registerRouterWindows();
