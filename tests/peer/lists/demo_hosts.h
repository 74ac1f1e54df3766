// The hosts the server makes up on its own networks, so that a discovery there finds
// something while no packet leaves the machine. The networks are the subnets of the Network
// list ([103, 16], "subnets": address and netmask pairs). On each of them live:
//   - the devices of the Device list whose addresses lie there, and
//   - a few made-up hosts that are no devices yet: three addresses of each subnet (fewer
//     on a subnet too small for them), picked from the subnet's own address, so that every
//     scan of it finds the same ones.
// Every host of the networks (device or made-up) answers ICMP echo, and a made-up set of
// other services picked from its address: TCP ports 80, 25, 110, 443 and 22, the syslog port
// 514 over UDP, DNS on 53 and an SNMP agent. Nothing is ever sent to find out.
//
// Addresses here are in host order (10.1.0.1 is 0x0A010001); the protocol's u32 holds the
// first number in its lowest byte (wireOrder, hostOrder).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "store/store.h"
#include "wire/m2.h"

namespace peer {

uint32_t hostOrder(uint32_t wire);
uint32_t wireOrder(uint32_t host);
std::string dottedHost(uint32_t host);  // "10.1.0.1"

struct HostRange {
  uint32_t first = 0, last = 0;  // host order, inclusive
};

class DemoNetworks {
 public:
  // The subnets of the store's Network list (none without the list).
  explicit DemoNetworks(const Store& store);

  bool empty() const { return subnets_.empty(); }
  bool contains(uint32_t host) const;
  // The parts of [first, last] that lie on the networks, in address order.
  std::vector<HostRange> clip(uint32_t first, uint32_t last) const;
  // The made-up hosts of the networks that lie in [first, last], ascending.
  std::vector<uint32_t> madeUpHosts(uint32_t first, uint32_t last) const;
  // "10.1.0.0/24, 10.2.0.0/24" in the list's order.
  std::string text() const;

 private:
  struct Subnet {
    uint32_t network, bits;  // host order; prefix length
    uint32_t first() const { return network; }
    uint32_t last() const { return bits == 0 ? 0xFFFFFFFFu : network | (0xFFFFFFFFu >> bits); }
  };
  std::vector<Subnet> subnets_;
};

// Whether the host at the address answers the probe (a record of the Probe list): ICMP (type
// 1) always; TCP (3) and UDP (6) on the probe's port when the host has it open; DNS (4) and
// SNMP (5) when the host runs them. Random (2), logic (7) and function (8) probes find
// nothing by themselves.
bool hostAnswers(uint32_t host, const Msg& probe);

// The first address of the device's (a Device record's) that lies on the networks: true and
// the address, or false.
bool deviceHostOnNetworks(const DemoNetworks& networks, const Msg& device, uint32_t& host);

}  // namespace peer
