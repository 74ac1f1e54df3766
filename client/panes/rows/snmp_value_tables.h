// The value tables of the SNMP table lists and windows: the states and kinds of interfaces,
// ARP and bridge entries, routes and DHCP leases as the SNMP standards number them, and
// the text of a lease's remaining time. A value outside a table shows as its number
// (namedValueText).
//
//   namedValueText(arpTypeChoices, 3)      // "dynamic"
//   namedValueText(arpTypeChoices, 9)      // "9"
//   leaseTimeText(0xFFFFFFFF)              // "infinite"
#pragma once
#include "base/string.h"
#include <cstdint>

struct MapEntry;

extern const MapEntry interfaceStatusChoices[];  // 1 "up", 2 "down", 3 "testing"
extern const MapEntry arpTypeChoices[];          // 1 "other" .. 4 "static"
extern const MapEntry bridgeStatusChoices[];     // 1 "other" .. 5 "mgmt"
extern const MapEntry leaseTypeChoices[];        // 1 "static" .. 5 "serverReserved"
extern const MapEntry leaseProtocolChoices[];    // 1 "none" .. 4 "bootpOrDhcp"
extern const MapEntry routeTypeChoices[];        // 1 "other" .. 4 "indirect"

// The value's name in the table, or its number in decimal.
string namedValueText(const MapEntry* table, uint32_t value);
// "infinite" for 0xFFFFFFFF, else the seconds as the interval convertor writes them.
string leaseTimeText(uint32_t seconds);
const uint32_t LEASE_INFINITE = 0xFFFFFFFFu;
