// Byte strings and hex helpers of the test server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace peer {

using Bytes = std::vector<uint8_t>;

inline Bytes toBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline std::string toString(const Bytes& b) { return std::string(b.begin(), b.end()); }

inline void append(Bytes& out, const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); }
inline void append(Bytes& out, const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }
inline void append(Bytes& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

// Lower-case hex, no separators.
std::string hex(const uint8_t* p, size_t n);
inline std::string hex(const Bytes& b) { return hex(b.data(), b.size()); }
// Upper-case hex.
std::string hexUpper(const uint8_t* p, size_t n);
// The value of a hex digit (either case), -1 for any other character.
int hexDigit(char c);
// Parses hex digits, ignoring blanks; false on an odd count or a bad digit.
bool unhex(const std::string& text, Bytes& out);
// Hex of at most `limit` bytes, then "..(+N)" for the rest.
std::string hexShort(const uint8_t* p, size_t n, size_t limit);
// The text in double quotes: '"' and '\\' escaped with a backslash, every byte outside
// printable ASCII as \xHH (what a seed's quoted value reads back).
std::string quoteText(const std::string& s);

}  // namespace peer
