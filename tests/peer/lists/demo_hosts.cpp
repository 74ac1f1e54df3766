/*
 * Derives hosts and their services from addresses alone, so nothing about them is stored and equal
 * input gives equal answers. The constructor turns the stored address and netmask pairs into
 * subnets in host order, once; later changes to the list do not reach an existing object. Range
 * and membership queries work on those subnets, while probe answers depend on the address only and
 * do not check that it lies on a network.
 */
#include "lists/demo_hosts.h"

#include <algorithm>

#include "store/fields.h"
#include "store/text.h"
#include "wire/vocab.h"

namespace peer {

namespace {

constexpr uint32_t HOSTS_PER_SUBNET = 3;

// A 32-bit mix of a number (the finalizer of MurmurHash3): the same address always gives the
// same hosts and services.
uint32_t mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  x *= 0xC2B2AE35u;
  x ^= x >> 16;
  return x;
}

uint32_t probeKey(const char* name) { return keyOf("Probe", name); }

// The made-up services of a host: a bit each.
enum : uint32_t {
  TCP_80 = 1u << 0,
  TCP_25 = 1u << 1,
  TCP_110 = 1u << 2,
  TCP_443 = 1u << 3,
  TCP_22 = 1u << 4,
  UDP_514 = 1u << 5,
  DNS = 1u << 6,
  SNMP = 1u << 7,
};

// The constant gives this draw a different input from the address picks in madeUpHosts. Each
// service reads one of the low eight bits, so a host may have none of them.
uint32_t servicesOf(uint32_t host) { return mix(host ^ 0x5EED5EEDu); }

bool portOpen(uint32_t services, uint32_t typeId, uint32_t port) {
  if (typeId == 3) {
    const std::pair<uint32_t, uint32_t> tcp[] = {{80, TCP_80}, {25, TCP_25}, {110, TCP_110}, {443, TCP_443}, {22, TCP_22}};
    for (const auto& [p, bit] : tcp)
      if (p == port) return services & bit;
    return false;
  }
  return port == 514 && (services & UDP_514);
}

}  // namespace

uint32_t hostOrder(uint32_t a) {
  // Reverses the four bytes: 0x0100010A becomes 0x0A010001. The swap is its own inverse, which is
  // why wireOrder can call it.
  return (a & 0xFF) << 24 | ((a >> 8) & 0xFF) << 16 | ((a >> 16) & 0xFF) << 8 | (a >> 24);
}
uint32_t wireOrder(uint32_t h) { return hostOrder(h); }

std::string dottedHost(uint32_t h) { return ipv4Text(wireOrder(h)); }

DemoNetworks::DemoNetworks(const Store& store) {
  const List* networks = store.find({H_ZELK, 16});
  const FieldName* subnets = findField("Network", "subnets");
  if (!networks || !subnets) return;
  for (const auto& [id, flat] : networks->records) {
    const std::vector<uint32_t> pairs = networks->message(id).getU32Array(subnets->key);
    // A last address without a netmask is left out.
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
      const uint32_t mask = hostOrder(pairs[i + 1]);
      // Counts the leading one bits, so 0xFFFFFF00 gives 24; the bound of 32 keeps the shift below
      // the width of the type.
      uint32_t bits = 0;
      while (bits < 32 && (mask & (0x80000000u >> bits))) ++bits;
      subnets_.push_back({hostOrder(pairs[i]) & mask, bits});
    }
  }
}

bool DemoNetworks::contains(uint32_t host) const {
  for (const Subnet& s : subnets_)
    if (host >= s.first() && host <= s.last()) return true;
  return false;
}

std::vector<HostRange> DemoNetworks::clip(uint32_t first, uint32_t last) const {
  std::vector<HostRange> out;
  for (const Subnet& s : subnets_) {
    const uint32_t from = std::max(first, s.first()), to = std::min(last, s.last());
    // When the range and subnet do not meet, from lies above to and nothing is added. Overlapping
    // subnets give overlapping parts, which are not merged.
    if (from <= to) out.push_back({from, to});
  }
  std::sort(out.begin(), out.end(), [](const HostRange& a, const HostRange& b) { return a.first < b.first; });
  return out;
}

std::vector<uint32_t> DemoNetworks::madeUpHosts(uint32_t first, uint32_t last) const {
  std::vector<uint32_t> out;
  for (const Subnet& s : subnets_) {
    if (s.bits > 30 || s.bits == 0) continue;  // no room for hosts (or the whole address space)
    // For a /24 this is 255 - 1 = 254, for a /30 it is 3 - 1 = 2.
    const uint32_t room = s.last() - s.first() - 1;  // the host addresses between network and broadcast
    const uint32_t wanted = std::min(HOSTS_PER_SUBNET, room);
    std::vector<uint32_t> picked;
    // Picks can collide, so the loop allows 24 tries and may end with fewer hosts than wanted.
    for (uint32_t k = 0; picked.size() < wanted && k < 8 * HOSTS_PER_SUBNET; ++k) {
      // The remainder is 0 to room - 1, so adding 1 skips the network address and stays below
      // broadcast.
      const uint32_t host = s.first() + 1 + mix(s.network + k * 0x9E3779B9u) % room;
      if (std::find(picked.begin(), picked.end(), host) == picked.end()) picked.push_back(host);
    }
    for (uint32_t host : picked)
      if (host >= first && host <= last) out.push_back(host);
  }
  std::sort(out.begin(), out.end());
  // Overlapping subnets can pick the same host; unique drops only neighbours, so the sort must
  // come first.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::string DemoNetworks::text() const {
  std::string out;
  for (const Subnet& s : subnets_) out += (out.empty() ? "" : ", ") + dottedHost(s.network) + "/" + std::to_string(s.bits);
  return out;
}

bool hostAnswers(uint32_t host, const Msg& probe) {
  const uint32_t type = probe.getU32(probeKey("typeID")), port = probe.getU32(probeKey("defaultPort"));
  const uint32_t services = servicesOf(host);
  switch (type) {
    case 1: return true;
    case 3:
    case 6: return portOpen(services, type, port);
    case 4: return services & DNS;
    case 5: return services & SNMP;
    default: return false;
  }
}

bool deviceHostOnNetworks(const DemoNetworks& networks, const Msg& device, uint32_t& host) {
  const FieldName* addresses = findField("Device", "addresses");
  if (!addresses) return false;
  for (uint32_t a : device.getU32Array(addresses->key)) {
    // The output is written only on a match and keeps its old value otherwise.
    if (!networks.contains(hostOrder(a))) continue;
    host = hostOrder(a);
    return true;
  }
  return false;
}

}  // namespace peer
