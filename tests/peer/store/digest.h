// Digests that a client computes the same way from what it holds, to prove that it holds what
// the server does: FNV-1a 64 over lines of text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "store/store.h"

namespace peer {

// FNV-1a 64 of the bytes.
uint64_t fnv1a64(const std::string& bytes);
// The same as 16 hex digits.
std::string fnv1a64Hex(const std::string& bytes);

// The digest of a list for comparison with a client's mirror: "N id:hash id:hash ...", the
// records in the list's order (ids ascending in unordered lists). The hash is FNV-1a 64 (16
// hex digits) over the lines, each ended by "\n": in ordered lists "next=" and the id of the
// following record (4294967295 for the last), then the name, then each of the fields given by
// key: a string as it is, a u32 in decimal (an absent field is an empty line). Only the records
// whose u32 fields hold the values of `where` (key, value) count.
std::string listDigest(const List& list, const std::vector<uint32_t>& fieldKeys,
                       const std::vector<std::pair<uint32_t, uint32_t>>& where = {});

}  // namespace peer
