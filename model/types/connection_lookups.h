// Look-ups and choice lists over the mirrors of one server connection: the SNMP interfaces
// of a device, the tools of a device, the agents, the device of an address or a MAC, the
// SNMP profile in force, MIB nodes by object identifier, and the names of ids.
//
//   Ptr<IEnum> tools = toolsForDevice(session, device);     // tools for it and for all
//   BaseObject* d = findDeviceByAddress(session, address);  // null when no device has it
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
// as agents ("zibAgent"), after (0, "server") and, with withDefault, first (-1, "default").
IEnum* agentChoices(ISessionServices* session, bool agentsOnly, bool withDefault);

// The first device (in mirror order) whose address list holds the address: that device
// when it is its first address, else a new, unreferenced copy whose address list is only
// that address. Null when none.
Device* findDeviceByAddress(ISessionServices* session, uint32_t address);
// findDeviceByAddress, else a new, unreferenced device (defaults) whose address list is
// [address].
Device* deviceForAddress(ISessionServices* session, uint32_t address);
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

// IEnum::nameOf.
string nameOfId(IEnum* enumeration, uint32_t id);
// In ids sorted by their names, the first whose name is not less than the name of id.
const uint32_t* lowerBoundByName(const uint32_t* first, const uint32_t* last, uint32_t id, IEnum* enumeration);
