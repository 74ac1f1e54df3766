// Running the server's "Tool" objects for a device, and the launchers that open the tool
// windows under the session's window manager (Session::windowManager; nothing opens without
// one) by kind name and key; an open window of the same kind and key is brought to the
// front instead of opening a second one:
//
//   runTool(session, device, toolId);         // ping, traceroute, scan, execute ...
//   openPingWindow(session, address);         // "ping", keyed by the address
//
// The decisions (which tools need a router, what a command expands to) are plain code in
// client/tools/core/tool_command.h. GUI thread only.
#pragma once
#include "base/string.h"
#include "client/tools/core/tool_command.h"
#include <cstdint>

class BaseObject;
class Device;
class Session;

void runTool(Session* session, Device* device, uint32_t toolId);
void openPingWindow(Session* session, uint32_t address);
void openTracerouteWindow(Session* session, uint32_t address);
void openScanWindow(Session* session, uint32_t address);
// "bwtest" keyed by the device's id (toDevice -1: the window opens idle).
void openBwTestWindow(Session* session, Device* device, uint32_t toDevice);
// "torch" keyed by the device object itself (interface -1: the window opens idle).
void openTorchWindow(Session* session, Device* device, uint32_t interfaceId);
// Always a new window. With an empty user the device's user and password are used.
void openTerminalWindow(Session* session, Device* device, uint32_t kind, const string& address, const string& user,
                        const string& password);
// Always a new dialog.
void openRemoteDialog(Session* session, Device* device);
// "snmpwalk" keyed by the address (0: the window opens idle).
void openSnmpWalkWindow(Session* session, uint32_t address, uint32_t profileId);
// "snmptable" keyed by the address and the table's entry node.
void openSnmpTableWindow(Session* session, uint32_t address, uint32_t profileId, uint32_t agent, uint32_t entryId);
// "spectral scan" keyed by the device's id (interface -1: the window opens idle).
void openSpectralScanWindow(Session* session, Device* device, uint32_t interfaceId);
