// The bandwidth test handler of a router ([103,78,d,29]) with made-up, deterministic rates:
//
//   2 start   u32 30 the "To" address (ERROR_MISSING without it), u32 31 protocol, u32 32
//             direction (256 receive, 512 send, 768 both), strings 33/34 user and password,
//             sizes and speeds: answers STD_ID, the test id (1, 2, ... over the server)
//   1 poll    STD_ID: u32 20 the status and the samples since the previous poll. The first
//             poll says 0 "connecting..."; the next `seconds` polls say 5 "running..." with
//             one sample each, the k-th (k from 1) tx = k x 10,000,000 and rx = k x
//             20,000,000 bit/s (tx only when the direction sends, rx when it receives), u64
//             51/61 the last rates; after them 8 "done" with no sample. An unknown id gives
//             ERROR_UNKNOWNID.
//   3 stop    STD_ID: the test ends (status when asked)
//
// `seconds` is 3 by default; 0 keeps a test running until it is stopped. A test ends with
// its connection too. Each start, stop and end is a log line.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lists/engine.h"
#include "wire/log.h"

namespace peer {

class BandwidthTestService {
 public:
  explicit BandwidthTestService(Log& log) : log_(log) {}

  static bool isBandwidthTest(const std::vector<uint32_t>& rest);
  std::optional<Msg> handle(const Request& r, uint32_t device);
  void onClosed(uint64_t conn);

  void setSeconds(uint32_t s) { seconds_ = s; }
  // "starts=N polls=N stops=N running=N"
  std::string stats() const;

 private:
  struct Test {
    uint64_t conn = 0;
    uint32_t device = 0;
    uint32_t direction = 0;
    uint32_t polls = 0;
  };
  Log& log_;
  uint32_t seconds_ = 3;
  uint32_t nextId_ = 1;
  std::map<uint32_t, Test> tests_;
  uint64_t starts_ = 0, polls_ = 0, stops_ = 0;
};

}  // namespace peer
