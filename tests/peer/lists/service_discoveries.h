// The service discovery of one device (commands 1 and 2 on the Device list [103, 15], STD_ID
// the device), played on the hosts of the server's networks (demo_hosts.h): nothing is sent.
//
//   1 start   the server tries the probes of the Probe list in id order, one every STEP_MS,
//             leaving out the probes of which the device has a service already and those that
//             find nothing by themselves (random, logic, function). For each probe that the
//             device's host answers it adds a service "<probe> <device>" (up, enabled) and counts
//             it in the device's "servicesCount" and "servicesUp". After the last probe the
//             command is answered. A device without an address on the networks answers no
//             probe: its discovery ends at its first step with nothing added.
//   2 cancel  the device's running discovery stops where it is: the start and the cancel are
//             answered. Without a running discovery only the cancel is answered.
//
// Errors: ERROR_MISSING without STD_ID, ERROR_UNKNOWNID for a device the list lacks,
// ERROR_BUSY for a start while the device's discovery runs. A discovery whose connection
// closes goes on to its end (its answer is dropped). The start's answer meets the reply rule
// the start met (Engine::sendDeferred). Held (control "discovery-hold on"), the
// discoveries make no step: "discovery-end" runs them to their end, a cancel stops them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "lists/engine.h"
#include "lists/lists.h"
#include "store/store.h"
#include "wire/log.h"

namespace peer {

class ServiceDiscoveries {
 public:
  static constexpr uint32_t CMD_START = 1, CMD_CANCEL = 2;
  static constexpr uint32_t STEP_MS = 200;
  static constexpr uint64_t kNoStep = ~uint64_t(0);

  ServiceDiscoveries(Engine& engine, Store& store, ListService& lists, Log& log, const Clock& clock)
      : engine_(engine), store_(store), lists_(lists), log_(log), clock_(clock) {}

  // Whether the request is one of the two commands on the Device list.
  bool takes(const Request& r) const;
  std::optional<Msg> handle(const Request& r, Outbox& out);

  // The time of the next step on the server's monotonic clock (monotonicUs, microseconds),
  // kNoStep when none waits; the steps due at `nowUs`.
  uint64_t nextStepUs() const;
  void runDue(uint64_t nowUs, Outbox& out);

  void hold(bool on) { held_ = on; }
  // Runs every discovery to its end: how many there were.
  size_t finishAll(Outbox& out);
  void onClosed(uint64_t conn);
  size_t running() const { return jobs_.size(); }

 private:
  struct Job {
    uint64_t conn = 0;
    bool connected = true;  // false once the connection closed: nobody to answer
    Msg request;  // the start, answered at the end
    uint32_t device = kNone;
    std::vector<uint32_t> probes;  // still to try
    uint64_t dueUs = 0;
  };
  void step(Job& job, Outbox& out);
  void answer(const Job& job, Outbox& out, const std::string& how);

  Engine& engine_;
  Store& store_;
  ListService& lists_;
  Log& log_;
  const Clock& clock_;
  bool held_ = false;
  std::vector<Job> jobs_;
};

}  // namespace peer
