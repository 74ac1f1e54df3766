/*
 * Hashes text with FNV-1a and builds the digest line of a list, one hash per record, from the name
 * and the chosen fields that each record holds.
 */
#include "store/digest.h"

#include <algorithm>
#include <cstdio>

#include "wire/vocab.h"

namespace peer {

uint64_t fnv1a64(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string fnv1a64Hex(const std::string& bytes) {
  // Sixteen digits and the terminating zero; "%016llx" pads with zeros so that the width is fixed.
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a64(bytes)));
  return hash;
}

std::string listDigest(const List& list, const std::vector<uint32_t>& fieldKeys,
                       const std::vector<std::pair<uint32_t, uint32_t>>& where) {
  std::vector<uint32_t> ids;
  if (list.ordered) {
    ids = list.order;
  } else {
    for (const auto& r : list.records) ids.push_back(r.first);
  }
  if (!where.empty()) {
    // A record stays only if it has each field of where with the given value; an absent field
    // drops it.
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [&](uint32_t id) {
                               const Msg m = list.message(id);
                               for (const auto& w : where)
                                 if (!m.has(w.first) || m.getU32(w.first) != w.second) return true;
                               return false;
                             }),
              ids.end());
  }
  std::string text = std::to_string(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    const Msg m = list.message(ids[i]);
    std::string lines;
    // The next id is taken after filtering: with 4 and 9 left, record 4 gets "next=9" even if
    // others stood between them.
    if (list.ordered) lines += "next=" + std::to_string(i + 1 < ids.size() ? ids[i + 1] : kNone) + "\n";
    lines += m.getString(STD_NAME) + "\n";
    for (uint32_t key : fieldKeys) {
      if (Msg::typeOf(key) == T_U32)
        lines += (m.has(key) ? std::to_string(m.getU32(key)) : std::string()) + "\n";
      else
        lines += m.getString(key) + "\n";
    }
    text += " " + std::to_string(ids[i]) + ":" + fnv1a64Hex(lines);
  }
  return text;
}

}  // namespace peer
