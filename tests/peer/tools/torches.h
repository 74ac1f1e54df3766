// The torch handler of a router ([103,78,d,45,5]) with made-up, deterministic flows:
//
//   1 start    u32 1 the interface (ERROR_MISSING without it), bools 100..109 the breakdown
//              columns, the filter (u32 8 Ethernet protocol, 9 IP protocol, ...), STD_INTERVAL
//              the averaging time: answers STD_ID, the torch id (1, 2, ... over the server)
//   GETALL     STD_ID the torch: every flow in one page (STD_OBJS, STD_GETALLID 0xffffffff);
//              ERROR_UNKNOWNID for a torch that is not running
//   SUBSCRIBE, UNSUBSCRIBE   status
//   2 stop     STD_ID: the torch ends (status when asked)
//
// Flow i (0 .. flows-1, 8 by default) has id i + 1, Ethernet protocol 0x800, IP protocol
// 6, 17, 1 in turn (i % 3), source 10.0.0.(1 + i % 4) port 1024 + i, destination
// 192.168.1.(1 + i % 5) port 22, 53, 80, 443 in turn (i % 4; 0 for ICMP), VLAN 0, DSCP 0,
// tx (i + 1) x 1000 and rx (i + 1) x 2000 bit/s, packets a hundredth of that. A flow the IP
// protocol filter (not 256) excludes is left out, and a breakdown column that is off reads
// 0 in every flow, as the router merges such flows by the columns that are on.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lists/engine.h"
#include "wire/log.h"

namespace peer {

class TorchService {
 public:
  explicit TorchService(Log& log) : log_(log) {}

  static bool isTorch(const std::vector<uint32_t>& rest);
  std::optional<Msg> handle(const Request& r, uint32_t device);
  void onClosed(uint64_t conn);

  void setFlows(uint32_t n) { flows_ = n; }
  // "starts=N reads=N stops=N running=N"
  std::string stats() const;

 private:
  struct Torch {
    uint64_t conn = 0;
    uint32_t device = 0;
    uint32_t interface = 0;
    uint32_t ipProtocol = 256;
    std::vector<bool> columns;
  };
  std::vector<Msg> flowsOf(const Torch& t) const;

  Log& log_;
  uint32_t flows_ = 8;
  uint32_t nextId_ = 1;
  std::map<uint32_t, Torch> torches_;
  uint64_t starts_ = 0, reads_ = 0, stops_ = 0;
};

}  // namespace peer
