// Small free functions shared by several subsystems: byte order, rounding, byte searches,
// a binary search over big-endian keyed records, u32 vector reads, the dropped-files block
// and environment expansion.
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

uint32_t bswap32(uint32_t v);
uint64_t bswap64(uint64_t v);
// round() (halves away from zero) as int; NaN gives 0 and values outside int saturate.
int roundToInt(double v);

// The first occurrence of needle in [begin, end): end when absent, begin for an empty needle.
const char* findBytes(const char* begin, const char* end, strview needle);
// The index of the last byte at or before position that is one of the set's bytes; -1 when
// none or when the set is empty.
int64_t findLastOfBytes(const char* data, uint32_t length, const char* set, uint32_t setLength, uint32_t position);
// Scanning down from min(pos, length - 1): the index of the first byte not in the set; -1
// when there is none (also for an empty text).
int64_t findLastNotOf(const char* data, uint32_t length, const char* set, uint32_t pos, uint32_t setLength);
int64_t findLastNotOf(const char* data, uint32_t length, char c, uint32_t pos);
// The first up to four bytes as a big-endian number (0 for none).
uint32_t bytesToU32BE(const uint8_t* data, uint32_t length);
inline uint32_t bytesToU32BE(const vector<uint8_t>& b) { return bytesToU32BE(b.data(), b.size()); }

// Over 16-byte records {u64 big-endian key, 8 bytes} sorted by key in descending order: the
// first record whose key is not greater than the probe's (also big-endian); end when every
// key is greater.
const uint8_t* findNotAfterBE64(const uint8_t* begin, const uint8_t* end, const uint8_t* probe);

// The element at index; the default when index is past the end or the element is
// 0xFFFFFFFF (an omitted value).
uint32_t elementOrDefault(const vector<uint32_t>& v, uint32_t index, uint32_t defaultValue);
// True when v starts with every element of prefix, in order.
bool isPrefixOf(const vector<uint32_t>& prefix, const vector<uint32_t>& v);

// The DROPFILES block of the clipboard and drag-and-drop: a 20-byte header (offset 20,
// wide characters), the paths as UTF-16 with terminators, one more 16-bit zero. Empty when a
// path cannot be converted.
vector<uint8_t> makeDropFiles(const vector<string>& paths);

// The text with its environment variables (%NAME%) expanded, at most 4096 UTF-16 units.
string expandEnvironment(const string& text);
