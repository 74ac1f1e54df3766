// The spectral scan handler of a router ([103,78,d,88,18]) with made-up, deterministic
// spectra that hold one interference band at a known place:
//
//   1 start   STD_ID the interface, u32 7 range kind (0 a range, 2 the current channel:
//             2402-2422 MHz), u32 5/6 from and to in MHz, u32 17 the sample value (the
//             sample time in ms x 250): status. A range that does not end above its start
//             gives ERROR_FAILED.
//   6 fetch   STD_ID the interface: STD_OBJS, `perFetch` samples (4 by default) of `bins`
//             levels each (128 by default), sent a sample time per sample after the request
//             (the router's own rate). Sample n of the scan (from 0) has u64 12 time n x the
//             sample time in microseconds, u32 5/6 the range, raw 11 the maximum: -95 dBm,
//             but -40 in the bins of the band's second fifth ([2 x bins / 5, 3 x bins / 5)),
//             raw 10 the average a dB lower; u32 arrays 13-16 one interference source: class
//             3, number 1, from and to in kHz the range's second fifth.
//             ERROR_FAILED "not running" for an interface without a scan.
//   2 stop    STD_ID the interface: the scan ends (status when asked)
//
// `silent` keeps fetches unanswered (a router that went quiet). A scan ends with its
// connection too.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lists/engine.h"
#include "wire/log.h"

namespace peer {

class SpectralScanService {
 public:
  explicit SpectralScanService(Log& log) : log_(log) {}

  static bool isSpectralScan(const std::vector<uint32_t>& rest);
  std::optional<Msg> handle(const Request& r, uint32_t device, Outbox& out);
  void onClosed(uint64_t conn);

  void setBins(uint32_t n) { bins_ = n; }
  void setPerFetch(uint32_t n) { perFetch_ = n; }
  void setSilent(bool on) { silent_ = on; }
  // "starts=N fetches=N samples=N stops=N running=N"
  std::string stats() const;

 private:
  struct Scan {
    uint64_t conn = 0;
    uint32_t fromMhz = 0, toMhz = 0;
    uint32_t sampleMs = 10;
    uint64_t samples = 0;
  };
  Msg sample(const Scan& s, uint64_t n) const;

  Log& log_;
  uint32_t bins_ = 128;
  uint32_t perFetch_ = 4;
  bool silent_ = false;
  std::map<std::pair<uint32_t, uint32_t>, Scan> scans_;  // by (device, interface)
  uint64_t starts_ = 0, fetches_ = 0, samples_ = 0, stops_ = 0;
};

}  // namespace peer
