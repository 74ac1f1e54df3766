// IPv4 address texts of the base library: the lenient dotted form that the client's fields
// read ("10.1" is 10.0.0.1, "0xC0.0250.1.1" is 192.168.1.1), the dotted-quad text, and
// address ranges given as one address, a prefix or mask, or two addresses. Addresses are
// u32 values in network byte order (the first byte in memory is the first number).
#pragma once
#include "base/string.h"
#include <cstdint>

// One to four parts separated by "."; each part decimal, "0x" hex or leading-0 octal, at
// least one digit, at most 255. The last part is the lowest byte, the earlier ones fill the
// highest bytes in order ("10.1.2" is 10.1.0.2, "7" is 0.0.0.7). No blanks or signs.
bool parseIpv4(strview text, uint32_t& out);
// A netmask: a prefix length "0" to "32" taken whole (that many leading one bits), or any
// other text read as a dotted mask by parseIpv4.
bool parseIpv4Mask(strview text, uint32_t& out);
// "a.b.c.d".
string ipToText(uint32_t address);
string& formatIpv4(uint32_t address, string& out);

// True for "a.b.c.d" (first = last), "a.b.c.d/len" or "a.b.c.d/mask" (the block; with
// requireNetwork an address with host bits set is refused) and "first-last" with
// first <= last. A reversed range, a text ending in "-" or anything else is false.
bool parseAddressOrRange(strview text, uint32_t& first, uint32_t& last, bool requireNetwork);
