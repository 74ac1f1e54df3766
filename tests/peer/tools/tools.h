// Canned answers of the echo tool ([22] command 0x70001, directly or through a device): the
// ping and traceroute requests. Nothing goes onto the network; the answers come from made-up
// routes:
//
//   127.x.y.N (N >= 1)   N hops away: the routers on the way are 127.0.0.1 .. 127.0.0.(N-1),
//                        a probe whose TTL (1 to N-1) runs out is answered "TTL exceeded" by
//                        router TTL; a larger TTL (or TTL 0) reaches the target. The time of
//                        an answer from hop h is h - 1 ms, its TTL 64 - (h - 1).
//   127.x.y.0            the first router answers "net unreachable" (no error status).
//   an address of a device of the Device list ([103, 15]), a.b.c.d:
//                        the routers a.b.0.1 and a.b.c.1 (those that are not the target, each
//                        once) and then the device, so 1 to 3 hops; times and TTLs as above.
//                        A device whose status is 3 (down) does not answer: the routers on the
//                        way still report "TTL exceeded", an echo that reaches the device gets
//                        the "timeout" error.
//   anything else        an error reply "timeout" (ERROR_TIMEOUT) naming the target.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "lists/engine.h"
#include "store/store.h"
#include "wire/log.h"

namespace peer {

class ToolService {
 public:
  ToolService(Log& log, const Store& store) : log_(log), store_(store) {}

  // Whether the rest of a path (after a device route) is the echo handler's.
  static bool isTool(const std::vector<uint32_t>& rest);
  std::optional<Msg> handle(const Request& r, const std::vector<uint32_t>& rest, uint32_t device);
  uint64_t echoes() const { return echoes_; }

  // The made-up route to a target: the hops in order, the target last, and whether the target
  // itself answers. Empty for a target that lies on no route.
  struct Route {
    std::vector<uint32_t> hops;
    bool answers = true;
  };
  Route routeTo(uint32_t target) const;

 private:
  Log& log_;
  const Store& store_;
  uint64_t echoes_ = 0;
};

}  // namespace peer
