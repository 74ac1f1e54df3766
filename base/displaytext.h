// Display texts of the client's windows: axis labels of absolute times, round-trip times,
// object ids, command-line switches and the preset numbers of number choices.
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

// The server's clock as the time labels need it: its current local time and the local time
// of a UTC time. The session's server configuration provides it.
class ServerClock {
public:
  virtual ~ServerClock() {}
  virtual int64_t serverLocalTime() const = 0;
  virtual int64_t toServerLocal(int64_t utc) const = 0;
};

// The label of a time on an absolute time axis at the given resolution (seconds), leaving
// out the date parts that equal those of the server's current day:
//   resolution < 60: "%H:%M:%S" / "%b/%d %H:%M:%S" / "%Y/%b/%d %H:%M:%S"
//   < 86400: the same without seconds; < 28 days: "%b/%d" or "%Y/%b/%d";
//   < 336 days: "%b" or "%Y/%b"; else "%Y".
// Empty when a time cannot be broken down (logged).
string formatTime(int64_t time, uint32_t resolution, const ServerClock& clock);
// "< 1ms" for 0, else "<ms> ms".
string formatMilliseconds(uint32_t ms);
// "badid" for 0xFFFFFFFF, else the id in decimal; the inverse of parseObjectId.
string formatObjectId(uint32_t id);
// Whether part occurs in text.
bool containsString(strview text, strview part);
// A copy of the list, or the 29 standard choices 0 ... 10000 when it is empty.
vector<uint32_t> presetNumbers(const vector<uint32_t>& list);
// UTF-8 to the system's ANSI code page and back (empty on failure).
string toAnsi(const string& text);
string fromAnsi(const string& text);
