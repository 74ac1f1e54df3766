// The server lists a client loads after login, before it reports "connected", by the type
// id of their elements, in the order they are loaded: Snmp Profile, Device, Device Type,
// Service, Probe, Network, Network Map, Link, Note, Tool, Version, Mib Node, Panel,
// Discover Info, Mac Mapping, File.
#pragma once
#include <cstdint>

const uint32_t LOGIN_LIST_COUNT = 16;
extern const uint32_t LOGIN_LIST_TYPES[LOGIN_LIST_COUNT];

// The request that names the panel chosen at login: SYS_CMD 3 to the Panel list, with the
// mirror's command flag; the reply's u32 0x10040C is the panel's id.
const uint32_t CMD_LOGIN_PANEL = 3;
// The root list [103, 1]: one "Object List" entry per server list; the Contents show it.
const uint32_t CONTENTS_LIST_ID = 1;
const uint32_t LOGIN_PANEL_ID = 0x10040C;
