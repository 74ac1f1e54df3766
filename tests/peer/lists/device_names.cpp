// The addresses of a device that looks its names up: with "lookup" 2 ("name to address") the
// server resolves its "dnsNames" and fills "addresses" with what they resolve to (each address
// once, in the order of the names), when a device is added and when a change brings its names
// or its lookup. The test server's resolver knows the names of its own hosts (the seed's "dns"
// lines, LookupService::addressesOf); a name it does not know leaves the addresses as they
// are, with a log line.
#include <algorithm>

#include "lists/lists.h"
#include "store/fields.h"

namespace peer {

void ListService::resolveNames(uint32_t device, Msg& record) {
  static const uint32_t kLookup = keyOf("Device", "lookup"), kNames = keyOf("Device", "dnsNames"),
                        kAddresses = keyOf("Device", "addresses");
  if (!resolver_ || record.getU32(kLookup) != 2) return;
  const std::vector<std::string> names = record.getStringArray(kNames);
  if (names.empty()) return;
  std::vector<uint32_t> addresses;
  for (const std::string& name : names)
    for (uint32_t a : resolver_(name))
      if (std::find(addresses.begin(), addresses.end(), a) == addresses.end()) addresses.push_back(a);
  if (addresses.empty()) {
    std::string all;
    for (const std::string& name : names) all += (all.empty() ? "" : ", ") + name;
    log_.info(0, "device " + std::to_string(device) + ": no address for " + all);
    return;
  }
  record.setU32Array(kAddresses, addresses);
}

}  // namespace peer
