// The decisions behind running the server's "Tool" objects, plain code that builds in both
// configurations: the tool types, which need a router, the device's address and SNMP
// profile, and a tool's command expanded for a device. The launchers that open the tool
// windows are client/tools/tool_launcher.h.
#pragma once
#include "base/format.h"  // maskSecrets: what is shown of an expanded command
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

class Device;
class Session;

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
// new Device Type's defaults when its type is unknown), the device variables and the
// administrator's login, and the Windows environment variables of the command's own text.
// Words that name no variable stay. A value is never expanded again: a password that holds
// "%PATH%" or "[Admin.Name]" reaches the program unchanged.
string expandToolCommand(Session* session, Device* device, const string& command);

// The secrets a tool's command may hold once expanded: the administrator's password of
// the session's login and the device's password.
vector<string> toolCommandSecrets(Session* session, Device* device);
