// The value tables of the router lists and windows (interface kinds, file kinds, package
// schedules, queue directions, lease states, route gateway checks, wireless framing modes
// and data rates), and the rows of a wireless registration's signal strengths. A value
// outside a table shows as its number (namedValueText, client/panes/rows).
//
//   namedValueText(zibInterfaceTypeChoices, 35)        // "wireless"
//   signalStrengthRows({-60, 3, 0, -72, 15})           // {rate 3, -60}, {rate 15, -72}
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include "client/panes/rows/snmp_value_tables.h"
#include <cstdint>

struct MapEntry;

extern const MapEntry zibInterfaceTypeChoices[];   // 1 "ethernet" .. 40 "bonding"
extern const MapEntry zibFileTypeChoices[];        // 0 " " .. 7 "fwf"
extern const MapEntry zibPackageScheduleChoices[]; // 0 " " .. 3 "scheduled for enable"
extern const MapEntry zibQueueDirectionChoices[];  // 0 "both", 1 "upload", 2 "download"
extern const MapEntry zibLeaseStateChoices[];      // 0 "waiting" .. 5 "authing"
extern const MapEntry zibCheckGatewayChoices[];    // 1 "arp", 2 "ping"
extern const MapEntry zibFramingModeChoices[];     // 0 "none", 2 "best fit" ..
extern const MapEntry zibRateCodeChoices[];        // 0 "1Mbps" .. 15 "54Mbps"

// One row of the signal strengths table: a data rate's code and the strength measured at it.
struct SignalStrength {
  int32_t rate;
  int32_t strength;
};
// The list holds triples (strength, rate code, a third value not shown); a last triple
// that lacks its third value still makes a row, one that lacks its rate makes none.
vector<SignalStrength> signalStrengthRows(const vector<uint32_t>& list);
// The rate's name, or "code N" for a code the table does not know.
string rateCodeText(int32_t code);
