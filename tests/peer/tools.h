// Canned answers of the echo tool ([22] command 0x70001, directly or through a device): the
// ping and traceroute requests. Nothing goes onto the network; the answers come from a
// made-up loopback route:
//
//   127.x.y.N (N >= 1)   N hops away: the routers on the way are 127.0.0.1 .. 127.0.0.(N-1),
//                        a probe whose TTL (1 to N-1) runs out is answered "TTL exceeded" by
//                        router TTL; a larger TTL (or TTL 0) reaches the target. The time of
//                        an answer from hop h is h - 1 ms, its TTL 64 - (h - 1).
//   127.x.y.0            the first router answers "net unreachable" (no error status).
//   anything else        an error reply "timeout" (ERROR_TIMEOUT) naming the target.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine.h"
#include "log.h"

namespace peer {

class ToolService {
 public:
  explicit ToolService(Log& log) : log_(log) {}

  // Whether the rest of a path (after a device route) is the echo handler's.
  static bool isTool(const std::vector<uint32_t>& rest);
  std::optional<Msg> handle(const Request& r, const std::vector<uint32_t>& rest, uint32_t device);
  uint64_t echoes() const { return echoes_; }

 private:
  Log& log_;
  uint64_t echoes_ = 0;
};

}  // namespace peer
