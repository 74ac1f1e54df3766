// Convertors of time values (u32 seconds since 1970 in UTC unless said otherwise): a date
// in UTC, a date in the server's local time, the age of a timestamp that counts up while
// it is on screen, a time interval with limits, and a packed version number. Every factory
// returns a new convertor with count 0.
#pragma once
#include "model/convertor.h"
#include <cstdint>

class IServerConfig;

// "%b/%d/%Y %H:%M:%S" in UTC; reads "month/day/year h:m:s" with the month as a number or
// as the name it shows.
IConvertor* newUtcDateConvertor();
// Shown in the server's local time ("HH:MM:SS" today, "%b/%d %H:%M:%S" this year, else
// the full form; always the full form with fullDate); not editable.
IConvertor* newDateConvertor(IServerConfig* config, bool fullDate);
// Display: the distance from now ("1d 01:01:01"); ticks every second while listened to.
IConvertor* newAgeConvertor(IServerConfig* config);
// u32 in 1/unitsPerSecond seconds within [minimum; maximum]; reads what it shows (with a
// fraction of a second for 10, 100 or 1000 units).
IConvertor* newTimeIntervalConvertor(uint32_t minimum, uint32_t maximum, uint32_t unitsPerSecond);
IConvertor* newTimeIntervalConvertor2(uint32_t minimum, uint32_t maximum, uint32_t unitsPerSecond);
// Packed version, empty for 0.
IConvertor* newVersionConvertor();

// The date texts the UTC date convertor reads.
bool parseDateText(const string& text, int64_t& out);
// The interval texts the interval convertor reads: parseInterval's forms with an optional
// fraction of a second after the seconds.
bool parseIntervalText(const string& text, uint32_t unitsPerSecond, uint32_t& out);
