// Running the server's "Tool" objects for a device, and the launchers that open the tool
// windows under the session's window manager (kind name and key; an open window of the
// same kind and key is brought to the front instead of opening a second one):
//
//   runTool(session, device, toolId);         // ping, traceroute, scan, execute ...
//   openPingWindow(session, address);         // "ping", keyed by the address
//
// The decisions (which tools need a router, what a command expands to) build in both
// configurations; the launchers and message boxes are the Win32 side
// (tool_launcher_win32.cpp). GUI thread only.
#pragma once
#include "base/string.h"
#include <cstdint>

class BaseObject;
class Device;
class Session;
class WindowManager;

// The "type" values of a Tool.
enum ToolType : uint32_t {
  TOOL_PING = 0,
  TOOL_TRACEROUTE = 1,
  TOOL_JANDOR = 2,
  TOOL_SNMPWALK = 3,
  TOOL_EXECUTE = 4,
  TOOL_TERMINAL = 5,
  TOOL_REMOTE = 6,
  TOOL_TORCH = 7,
  TOOL_BANDWIDTH_TEST = 8,
  TOOL_SCAN = 9,
  TOOL_SPECTRAL_SCAN = 10,
};

// Terminal, remote connection, torch and bandwidth test work only on a router.
bool toolNeedsRouter(uint32_t type);
// The device's first address, 0 without one.
uint32_t firstAddress(Device* device);
// The device's SNMP profile id, the server configuration's when it is -1.
uint32_t toolSnmpProfile(Session* session, Device* device);
// The command expanded for the device: the device-type variables of its Device Type (a
// new Device Type's defaults when its type is unknown), the device variables, the
// administrator's login, then the Windows environment variables. Words that name no
// variable stay.
string expandToolCommand(Session* session, Device* device, const string& command);

// The session's window manager (made and kept in the session on first use); null without
// a session.
WindowManager* toolWindowManager(Session* session);

void runTool(Session* session, Device* device, uint32_t toolId);
void openPingWindow(Session* session, uint32_t address);
void openTracerouteWindow(Session* session, uint32_t address);
void openScanWindow(Session* session, uint32_t address);
