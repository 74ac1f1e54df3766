/*
 * Stateless helpers for byte order, rounding, byte scans, record lookup, u32 lists and a block of
 * file paths. The scans report a miss as end or -1 instead of failing. The record lookup relies on
 * the byte swap to compare stored keys as numbers, and the path block is built in two passes,
 * measuring every path before allocating once.
 */
#include "base/utility.h"
#include "base/widestring.h"
#include <climits>
#include <cmath>
#include <cstring>

uint32_t bswap32(uint32_t v) { return __builtin_bswap32(v); }
uint64_t bswap64(uint64_t v) { return __builtin_bswap64(v); }

int roundToInt(double v) {
  double r = std::round(v);
  // NaN compares false with both limits below, so it must be caught before the cast, which is
  // undefined for values int cannot hold.
  if (r != r) return 0;
  if (r >= (double)INT_MAX) return INT_MAX;
  if (r <= (double)INT_MIN) return INT_MIN;
  return (int)r;
}

const char* findBytes(const char* begin, const char* end, strview needle) {
  if (needle.length == 0) return begin;
  for (const char* p = begin; (uint64_t)(end - p) >= needle.length;) {
    // Only starts where the whole needle still fits are searched: 10 bytes left and a needle of 3
    // give 8 starts, which keeps memcmp inside the range.
    p = (const char*)memchr(p, needle[0], (size_t)(end - p) - needle.length + 1);
    if (!p) break;
    if (memcmp(p, needle.data, needle.length) == 0) return p;
    ++p;
  }
  return end;
}

int64_t findLastOfBytes(const char* data, uint32_t length, const char* set, uint32_t setLength, uint32_t position) {
  if (length == 0 || setLength == 0) return -1;
  // The index is signed 64-bit so that it can step below 0 and end the loop.
  for (int64_t i = position < length ? position : length - 1; i >= 0; --i)
    if (memchr(set, data[i], setLength)) return i;
  return -1;
}

int64_t findLastNotOf(const char* data, uint32_t length, const char* set, uint32_t pos, uint32_t setLength) {
  if (length == 0) return -1;
  for (int64_t i = pos < length ? pos : length - 1; i >= 0; --i)
    if (!setLength || !memchr(set, data[i], setLength)) return i;
  return -1;
}

int64_t findLastNotOf(const char* data, uint32_t length, char c, uint32_t pos) {
  if (length == 0) return -1;
  for (int64_t i = pos < length ? pos : length - 1; i >= 0; --i)
    if (data[i] != c) return i;
  return -1;
}

uint32_t bytesToU32BE(const uint8_t* data, uint32_t length) {
  uint32_t v = 0;
  // Short input is not padded: 12 34 gives 0x1234.
  for (uint32_t i = 0; i < length && i < 4; ++i) v = v << 8 | data[i];
  return v;
}

const uint8_t* findNotAfterBE64(const uint8_t* begin, const uint8_t* end, const uint8_t* probe) {
  auto key = [](const uint8_t* p) {
    uint64_t k;
    // Copied because a record need not be aligned for a 64-bit read.
    memcpy(&k, p, 8);
    return bswap64(k);
  };
  uint64_t want = key(probe);
  size_t lo = 0, hi = (size_t)(end - begin) / 16;
  // Keys descend: find the first record whose key <= want.
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    // With keys 9, 5, 2 and a probe of 6, mid 1 (5) sets hi to 1, mid 0 (9) sets lo to 1, and
    // record 1 is returned.
    if (key(begin + 16 * mid) > want) lo = mid + 1;
    else hi = mid;
  }
  return begin + 16 * lo;
}

uint32_t elementOrDefault(const vector<uint32_t>& v, uint32_t index, uint32_t defaultValue) {
  if (index >= v.size() || v[index] == 0xFFFFFFFFu) return defaultValue;
  return v[index];
}

bool isPrefixOf(const vector<uint32_t>& prefix, const vector<uint32_t>& v) {
  if (prefix.size() > v.size()) return false;
  for (uint32_t i = 0; i < prefix.size(); ++i)
    if (prefix[i] != v[i]) return false;
  return true;
}

vector<uint8_t> makeDropFiles(const vector<string>& paths) {
  uint64_t units = 0;
  vector<uint32_t> counts;
  for (uint32_t i = 0; i < paths.size(); ++i) {
    uint32_t n = utf8ToUtf16(paths[i], nullptr);
    if (n == 0xFFFFFFFFu) return vector<uint8_t>();
    counts.push_back(n);
    units += n;
  }
  uint64_t size = 20 + 2 * units + 2;
  // Checked in 64 bits, before the cast below could cut the size short.
  if (size > 0x7FFFFFFF) return vector<uint8_t>();
  vector<uint8_t> block((uint32_t)size);
  // The loop never writes the last two bytes, so the closing zero comes from here.
  memset(block.data(), 0, block.size());
  uint32_t header[5] = {20, 0, 0, 0, 1};
  memcpy(block.data(), header, 20);
  uint8_t* p = block.data() + 20;
  for (uint32_t i = 0; i < paths.size(); ++i) {
    // A UTF-16 buffer aligned for its units, then copied into the block.
    vector<wchar16> wide(counts[i]);
    // The buffer holds exactly the measured units, so a differing second count abandons the block.
    if (utf8ToUtf16(paths[i], wide.data()) != counts[i]) return vector<uint8_t>();
    memcpy(p, wide.data(), 2 * (size_t)counts[i]);
    p += 2 * (size_t)counts[i];
  }
  return block;
}
