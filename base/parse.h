// Readers of the texts the client shows: numbers, counts, ranges, dates, intervals, byte
// and escape texts. Each returns true on success and writes its output only then (unless
// its line says otherwise); bad input is never half-read into the output. Numbers that do
// not fit their type, negative values for unsigned outputs and impossible dates fail.
#pragma once
#include "base/format.h"
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

// The decimal number at the start of the text (leading white space and "+" allowed, text may
// follow it). 0 is accepted only from a text made of '0' characters alone.
bool parseU64(strview text, uint64_t& out);
// A decimal number with an optional K or M (either case) multiplying by 1000 or 1,000,000,
// then the end of the text ("" and "K" read as 0).
bool parseCountSuffix(strview text, uint32_t& out);
// strtoul of the text in the base, unchecked (0 when nothing reads): strtoul32.
uint32_t parseUnsignedBase(strview text, uint32_t base);
// "n" (first = last = n) or "first-last" in the base; each number must fill its part.
bool parseRange(strview text, uint32_t base, U32Range& out);
// "badid" is 0xFFFFFFFF; else a decimal id (text may follow it). On failure out becomes
// 0xFFFFFFFF.
bool parseObjectId(strview text, uint32_t& out);
// sscanf "%lG" reads a value (text may follow it).
bool parseDouble(strview text, double& out);
// sscanf "%lg" reads exactly one value.
bool parseDoubleLg(strview text, double& out);
// "month/day/year hour:minute:second" in UTC, 1970 to 2105; every field must be in range.
bool parseDateTime(strview text, int64_t& out);
// "[%ud ]HH:MM:SS.hh" into hundredths of a second.
bool parseTimeTicks(strview text, uint32_t& out);
// "[<days>d ]<seconds>" or "[<days>d ]<h>:<m>:<s>" (minutes and seconds at most 59, an empty
// part is 0), times the multiplier.
bool parseInterval(strview text, uint32_t multiplier, uint32_t& out);
// A decimal number with an optional fraction, times scale ("1.25" with scale 1000 gives
// 1250); fraction digits beyond the scale's precision are ignored, "-0.5" gives -500.
bool parseScaledInt(strview text, int32_t& out, uint32_t scale);

// strtoul and strtol as they read in the program's C runtime, whose long has 32 bits, the same in
// every build (glibc's long has 64 bits, and its results cut to 32 bits wrap around): a value
// beyond the type's range reads as its nearest limit; strtoul32 negates a negative text in 32
// bits and reads one whose magnitude exceeds 32 bits as 0xFFFFFFFF. end as strtol's.
uint32_t strtoul32(const char* text, char** end, int base);
int32_t strtol32(const char* text, char** end, int base);

// The value of a hex digit (either case), or -1 for any other character.
int hexDigitValue(char c);
// Pairs of hex digits (either case), nothing else. out is emptied first and stays empty on
// failure.
bool hexToBytes(strview text, vector<uint8_t>& out);
// Groups of exactly two hex digits separated by single ":" ("0a:1B:ff").
bool hexColonsToBytes(strview text, vector<uint8_t>& out);
// A MAC address: six groups of one or two hex digits, optionally separated by ":" (one at
// a time, not leading; a trailing one is allowed), blanks skipped ("aabbccddeeff",
// "a:b:c:d:e:f"). A text without groups gives six zero bytes.
bool parseMac(strview text, vector<uint8_t>& out);
// The inverse of escapeC: \0 \a \b \f \n \r \t \v \\ \xHH and three-digit octal \1oo, \2oo.
bool unescapeC(strview text, string& out);
// "\\" gives a backslash, "\HH" the byte; any other backslash fails.
bool unescapeText(strview text, string& out);
// Records {u32 little-endian length, bytes} from the start of the blob; stops at its end or
// at a record that runs past it. out is emptied first.
void splitRecords(strview blob, vector<string>& out);
