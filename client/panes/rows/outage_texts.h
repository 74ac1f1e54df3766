// The words and numbers of an outage row (the streamed table 18): its status, how long it
// lasted or has lasted so far, and the four scopes of an outages list with the index
// that streams each one.
//
//   outageStatusText(1)                        // "active"
//   outageStatusText(7)                        // "7": a status the table does not know
//   outageDuration(row, serverNow)             // row.value, or the time since row.time
//
// A row with a status other than 0 and 1 comes from a server that knows more than this
// client: it is shown with its number and counts as neither resolved nor active.
#pragma once
#include "base/string.h"
#include <cstdint>

struct MapEntry;
class OutageDBObject;

// 0 "resolved", 1 "active".
extern const MapEntry outageStatusChoices[];
const uint32_t OUTAGE_RESOLVED = 0;
const uint32_t OUTAGE_ACTIVE = 1;

// The status's name, or its number in decimal.
string outageStatusText(uint32_t status);

// The duration in seconds when the server wrote one (not 0); else the time from the start
// to now on the server's clock (0 when the start lies ahead of now).
uint32_t outageDuration(const OutageDBObject& row, int64_t serverNow);
// Whether the duration is the server's (an outage that ended) rather than the time elapsed.
inline bool outageHasDuration(uint32_t value) { return value != 0; }

// The scopes of an outages list: one service, one device, one map, all outages.
enum OutageMode : int32_t {
  OUTAGES_OF_SERVICE = 0,
  OUTAGES_OF_DEVICE = 1,
  OUTAGES_OF_MAP = 2,
  OUTAGES_ALL = 3,
};
// The server index of a scope: "byServiceIDAndTime", "byDeviceIDAndTime",
// "byMapIDAndTime", "byTime" (any other mode is all outages).
const char* outageIndexName(int32_t mode);
