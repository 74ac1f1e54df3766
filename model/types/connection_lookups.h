// Look-ups and choice lists over the mirrors of one server connection: the SNMP interfaces
// of a device, the tools of a device, the agents, the device of an address or a MAC, the
// SNMP profile in force, MIB nodes by object identifier, and the names of ids.
//
//   Ptr<IEnum> tools = toolsForDevice(session, device);     // tools for it and for all
//   BaseObject* d = findDeviceByAddress(session, address);  // null when no device has it
//   BaseObject* n = findDeviceByDnsName(session, name);      // the same for a DNS name
//
// Enumerations come back new (count 0) unless a line says otherwise; objects are the
// mirrors' (valid while the mirror holds them) or new and unreferenced where stated.
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

class BaseObject;
class Device;
class IEnum;
class ISessionServices;
class IServerConfig;
class SnmpProfile;

// Sends CMD_DEVICE_REFRESH for the device to the Snmp Interface list (the server re-reads the
// device's interfaces), then: the distinct "ifIndex" values of the device's interfaces
// (agent and address as deviceSnmpCondition gives them; every interface for -1), each
// named by an interface's name. Null without the Snmp Interface list.
IEnum* snmpInterfaceChoices(ISessionServices* session, uint32_t deviceId);
// The same over the interfaces of that agent and address.
IEnum* snmpInterfaceChoicesAt(ISessionServices* session, uint32_t agentId, uint32_t address);
// The tools whose "deviceID" is the device's id, its type's id or -1 (with no device, only
// -1). Null without the Tool list.
IEnum* toolsForDevice(ISessionServices* session, BaseObject* device);
// The devices that run the router system ("pallix"), and with agentsOnly only those marked
// as agents ("zibAgent"). Null without the Device list.
IEnum* routerChoices(ISessionServices* session, bool agentsOnly);
// The same after (0, "server") and, with withDefault, first (-1, "default").
IEnum* agentChoices(ISessionServices* session, bool agentsOnly, bool withDefault);

// The first device (in mirror order) whose address list holds the address: that device
// when it is its first address, else a new, unreferenced copy whose address list is only
// that address. Null when none.
Device* findDeviceByAddress(ISessionServices* session, uint32_t address);
// findDeviceByAddress, else a new, unreferenced device (defaults) whose address list is
// [address].
Device* deviceForAddress(ISessionServices* session, uint32_t address);
// The first device (in mirror order) whose DNS names hold the name, letter case aside (the
// mirror's own object); null when none or for an empty name.
Device* findDeviceByDnsName(ISessionServices* session, const string& name);
// The address of the first Mac Mapping with exactly these MAC bytes; 0 when none.
uint32_t addressOfMac(ISessionServices* session, const vector<uint8_t>& mac);
// findDeviceByAddress of each Mac Mapping with that MAC in mirror order; the first found.
Device* deviceForMac(ISessionServices* session, const vector<uint8_t>& mac);

// The profile of that id (0 and -1 stand for the configuration's "snmpProfileID") among
// the profiles, else the built-in default profile.
SnmpProfile* resolveSnmpProfile(IServerConfig* config, IEnum* profiles, uint32_t id);
// The built-in default profile (version 1, "tundra", port 161, 3 tries of 3000 ms), made on
// first use and kept until releaseDefaultSnmpProfile.
SnmpProfile* defaultSnmpProfile();
void releaseDefaultSnmpProfile();

// The walk along an object identifier: the last node on the way whose "access" is neither
// 0 nor -1; null for an empty path or when none. Stops at the first component without a
// matching child. Each node is entered once, so a cycle in the server's data ends.
BaseObject* findMibNodeByOid(IEnum* nodes, const vector<uint32_t>& path);
// With children, the first of them (found in nodes) whose "oid" is the component; without,
// the first top-level node ("parentID" -1) with that "oid".
BaseObject* findMibNodeChild(IEnum* nodes, const vector<uint32_t>* children, uint32_t component);

// ---- the texts of the address and MAC tooltips ----

// Where no device owns the address: the address ("a.b.c.d"), then, when Mac Mappings hold
// it, "\r\nMAC Addresses:" and for each distinct MAC (ascending bytes) "\r\n", the MAC,
// " - " and its manufacturer. Empty for the address 0.
string addressInfoText(ISessionServices* session, uint32_t address);
// Where no device owns the MAC: the MAC, " - " and its manufacturer, then, when Mac
// Mappings hold it, "\r\nIP Addresses:" and for each distinct address (ascending) "\r\n"
// and the address.
string macInfoText(ISessionServices* session, const vector<uint8_t>& mac);
// The address a column's text stands for: true and the address when the text reads as one.
bool addressOfText(const string& text, uint32_t& address);

// ---- choice lists of panel contents and of MIB nodes ----

// What the frame's pane registry answers: whether a list pane is listed for an element
// type name. The frame installs it; until then no list is listed.
struct ListedPanes {
  static bool (*isListed)(const string& elementType);
};
// The lists and objects a panel cell or the contents pane can show: the root list's
// object lists whose element type is listed (but not the element lists of network maps,
// charts and panels, ids 74, 75 and 77), then every panel, network map and chart. Each
// panel, map and chart stands under the root entry of its list; the icons come from the
// element type ("Log Entry" 2047, "File" 2046, "Service" 2049, else 2116). Null without a
// session.
IEnum* panelContentChoices(ISessionServices* session);
// The MIB nodes that have a "denseName", as a tree by "denseParentID", with the MIB node
// icons and pictures; a node's name is its "denseName", " - " and the dotted "oid"
// components from the node just below its dense parent down to the node. Null without the
// Mib Node list.
IEnum* denseMibNodeChoices(ISessionServices* session);

// IEnum::nameOf.
string nameOfId(IEnum* enumeration, uint32_t id);
// In ids sorted by their names, the first whose name is not less than the name of id.
const uint32_t* lowerBoundByName(const uint32_t* first, const uint32_t* last, uint32_t id, IEnum* enumeration);
