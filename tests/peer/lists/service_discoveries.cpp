/*
 * Runs device discoveries as timed jobs between the request that starts them and its late answer.
 * handle queues a job with the probes still to try; the caller asks nextStepUs when to come back
 * and calls runDue, which takes one probe per due job. A job whose probe list is empty is answered
 * and removed. All jobs share the store, which is read again at each step, so changes made to the
 * lists meanwhile count.
 */
#include "lists/service_discoveries.h"

#include <algorithm>

#include "lists/clock.h"
#include "lists/demo_hosts.h"
#include "store/fields.h"
#include "wire/vocab.h"

namespace peer {

namespace {

// Probes that find nothing by themselves: random (2), logic (7), function (8).
bool discoverable(const Msg& probe) {
  const uint32_t type = probe.getU32(keyOf("Probe", "typeID"));
  return type != 2 && type != 7 && type != 8;
}

}  // namespace

// handle uses the list at this path without a null check, so a request must pass here first.
bool ServiceDiscoveries::takes(const Request& r) const {
  if (r.cmd != CMD_START && r.cmd != CMD_CANCEL) return false;
  const List* list = store_.find(r.path);
  return list && list->type == "Device";
}

std::optional<Msg> ServiceDiscoveries::handle(const Request& r, Outbox& out) {
  if (!r.msg.has(STD_ID)) return Engine::errorReply(r.msg, ERROR_MISSING, "no STD_ID");
  const uint32_t device = r.msg.getU32(STD_ID);
  List* devices = store_.find(r.path);
  if (!devices->has(device)) return Engine::errorReply(r.msg, ERROR_UNKNOWNID);
  // A device has at most one job, so the device id alone finds it.
  auto running = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.device == device; });
  if (r.cmd == CMD_CANCEL) {
    if (running != jobs_.end()) {
      log_.info(r.conn, "service discovery of device " + std::to_string(device) + " cancelled with " +
                            std::to_string(running->probes.size()) + " probes left");
      // Answers the start before the erase, which invalidates the iterator and destroys the stored
      // request.
      answer(*running, out, "cancelled");
      jobs_.erase(running);
    }
    return Engine::reply(r.msg);
  }
  if (running != jobs_.end())
    return Engine::errorReply(r.msg, ERROR_BUSY, "the discovery of device " + std::to_string(device) + " runs");
  Job job;
  job.conn = r.conn;
  job.request = r.msg;
  job.device = device;
  // Probes that already have a service on this device; collected once, at the start.
  std::vector<uint32_t> have;
  if (const List* services = store_.find({H_ZELK, 17}))
    for (const auto& [id, flat] : services->records) {
      const Msg s = services->message(id);
      if (s.getU32(keyOf("Service", "deviceID"), kNone) == device) have.push_back(s.getU32(keyOf("Service", "probeID"), kNone));
    }
  if (const List* probes = store_.find({H_ZELK, 13}))
    for (const auto& [id, flat] : probes->records)
      if (discoverable(probes->message(id)) && std::find(have.begin(), have.end(), id) == have.end())
        job.probes.push_back(id);
  // The first step also waits: 200 ms * 1000 = 200000 µs from now. A job with no probes is queued
  // all the same and answered at that step.
  job.dueUs = monotonicUs() + STEP_MS * 1000u;
  log_.info(r.conn, "service discovery of device " + std::to_string(device) + ": " +
                        std::to_string(job.probes.size()) + " probes to try");
  jobs_.push_back(std::move(job));
  return std::nullopt;  // answered at its end
}

uint64_t ServiceDiscoveries::nextStepUs() const {
  uint64_t next = kNoStep;
  // kNoStep is the largest u64, so it serves both as "nothing waits" and as the start value for
  // the minimum.
  if (held_) return next;
  for (const Job& j : jobs_) next = std::min(next, j.dueUs);
  return next;
}

void ServiceDiscoveries::runDue(uint64_t nowUs, Outbox& out) {
  if (held_) return;
  // Goes by index because erase moves the next job into slot i; i advances only when the job
  // stays.
  for (size_t i = 0; i < jobs_.size();) {
    Job& job = jobs_[i];
    if (job.dueUs > nowUs) {
      ++i;
      continue;
    }
    step(job, out);
    // Checked straight after the step, so the last probe and the answer share one step.
    if (job.probes.empty()) {
      answer(job, out, "done");
      jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // Counted from nowUs, not from the old due time: a step due at 1000000 but run at 1050000 puts
    // the next at 1250000, and missed steps are not made up.
    job.dueUs = nowUs + STEP_MS * 1000u;
    ++i;
  }
}

// Ignores both the hold and the due times. The inner loop ends because step removes at least one
// probe from a list that is not empty.
size_t ServiceDiscoveries::finishAll(Outbox& out) {
  const size_t n = jobs_.size();
  for (Job& job : jobs_) {
    while (!job.probes.empty()) step(job, out);
    answer(job, out, "done");
  }
  jobs_.clear();
  return n;
}

void ServiceDiscoveries::onClosed(uint64_t conn) {
  // The job stays queued; answer then only logs.
  for (Job& j : jobs_)
    if (j.conn == conn) j.connected = false;
}

// Tries the next probe on the device's host; a device without a host on the networks
// answers none, so its discovery ends here.
void ServiceDiscoveries::step(Job& job, Outbox& out) {
  List* devices = store_.find({H_ZELK, 15});
  List* services = store_.find({H_ZELK, 17});
  const List* probes = store_.find({H_ZELK, 13});
  uint32_t host = 0;
  if (job.probes.empty()) return;
  // Also covers a device or list removed since the start. Clearing the probes is what makes the
  // callers finish the job.
  if (!devices || !devices->has(job.device) || !services || !probes ||
      !deviceHostOnNetworks(DemoNetworks(store_), devices->message(job.device), host)) {
    job.probes.clear();
    return;
  }
  const uint32_t probe = job.probes.front();
  // Taken off before the probe is tried, so each early return below still moves the job on.
  job.probes.erase(job.probes.begin());
  if (!probes->has(probe) || !hostAnswers(host, probes->message(probe))) return;
  const Msg d = devices->message(job.device);
  Msg s;
  s.setString(STD_NAME, probes->message(probe).getString(STD_NAME) + " " + d.getString(STD_NAME));
  s.setU32(keyOf("Service", "deviceID"), job.device);
  s.setU32(keyOf("Service", "probeID"), probe);
  s.setBool(keyOf("Service", "enabled"), true);
  s.setU32(keyOf("Service", "status"), 1);
  s.setU32(keyOf("Service", "timeSinceChanged"), clock_.seconds());
  // A refused add skips this probe only; the job goes on with the next.
  if (!lists_.add(*services, s, kNone, out).ok()) return;
  // The device's counts and status follow its services (and the maps that show it, its
  // status).
  lists_.deviceFollowsServices(job.device, out);
  log_.info(job.conn, "service discovery of device " + std::to_string(job.device) + " found \"" +
                          s.getString(STD_NAME) + "\"");
}

void ServiceDiscoveries::answer(const Job& job, Outbox& out, const std::string& how) {
  log_.info(job.conn, "service discovery of device " + std::to_string(job.device) + " " + how);
  // A start that did not ask for a reply gets none, however the discovery ended.
  if (job.connected && job.request.getBool(SYS_REPLYEXP)) engine_.sendDeferred(job.conn, Engine::reply(job.request), out);
}

}  // namespace peer
