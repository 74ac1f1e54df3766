// The names that the network gives an IPv4 address, asked over the server connection and
// cached per address: the DNS names (handler 14), the name of the server's name look-up
// (handler 104) and the SNMP sysName.0 of the address, each through a device as agent (or
// the server itself for the device ids 0 and 0xFFFFFFFF). Each address is asked once; the
// text is empty until the answer comes, and then the convertor's change source fires so
// that tables redraw.
//
//   Ptr<IConvertor> names = newDeviceTargetConvertor(session, 0xFFFFFFFF);
//   string shown = names->text(&address);      // "" at first, later "gw.example, gw, gw-sys"
#pragma once
#include "model/convertor.h"
#include <cstdint>

class ISessionServices;

// The handlers and time-outs of the look-ups.
const uint32_t NAME_LIST_HANDLER = 14;
const uint32_t NAME_LOOKUP_HANDLER = 104;
const uint32_t NAME_LOOKUP_TIMEOUT_MS = 10000;

// Display-only: the DNS names of the address; then the looked-up name and the SNMP name,
// each appended after ", " when not empty. Description "convertor".
IConvertor* newDeviceTargetConvertor(ISessionServices* session, uint32_t deviceId);

// The three look-ups on their own (value: an IPv4 address, network order). isValidString is
// true, fromString does nothing, isSet is "not 0", setDefault stores 0.
// {SYS_TO = path of handler 14, SYS_CMD 4, u32 4 = address}, 10 s: the string array 5 joined
// with ", " for every address of the u32 array 6.
IConvertor* newNameListLookupConvertor(ISessionServices* session, uint32_t deviceId);
// {SYS_TO = path of handler 104, SYS_CMD 3, u32 3 = address}, 10 s: STD_NAME of the reply.
IConvertor* newNameLookupConvertor(ISessionServices* session, uint32_t deviceId);
// An SNMP get of 1.3.6.1.2.1.1.5.0 at the address through the device: the string field 5
// of the flat message in the reply's raw field 104.
IConvertor* newSnmpNameLookupConvertor(ISessionServices* session, uint32_t deviceId);
