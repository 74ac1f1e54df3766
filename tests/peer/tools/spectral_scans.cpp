/*
 * Simulates spectral scans with one fixed picture: a level floor and a stronger band over the
 * middle fifth of the range. A start stores a Scan under its device and interface, and a fetch
 * makes the next samples of that scan, numbered on from the previous ones. Between samples of one
 * scan only the time changes. A scan ends with a stop or through onClosed for its connection; a
 * fetch or stop that finds no scan gets an error.
 */
#include "tools/spectral_scans.h"

#include "store/store.h"
#include "store/text.h"
#include "wire/vocab.h"

namespace peer {

namespace {
constexpr uint32_t H_SPECTRAL = 88, SPECTRAL_SUB = 18;
constexpr uint32_t CMD_START = 1, CMD_STOP = 2, CMD_FETCH = 6;
constexpr uint32_t S_FROM = 0x08000005, S_TO = 0x08000006, S_KIND = 0x08000007;
constexpr uint32_t S_AVERAGE = 0x3000000A, S_MAXIMUM = 0x3000000B;  // raw 10, 11
constexpr uint32_t S_TIME = 0x1000000C;                              // u64 12
constexpr uint32_t S_CLASSES = 0x8800000D, S_NUMBERS = 0x8800000E, S_STARTS = 0x8800000F, S_ENDS = 0x88000010;
constexpr uint32_t S_SAMPLE_VALUE = 0x08000011;  // u32 17
constexpr uint32_t KIND_CHANNEL = 2;
constexpr int BASE_DBM = -95, BAND_DBM = -40;
constexpr uint32_t BAND_CLASS = 3;
}  // namespace

bool SpectralScanService::isSpectralScan(const std::vector<uint32_t>& rest) {
  return rest == std::vector<uint32_t>{H_SPECTRAL, SPECTRAL_SUB};
}

std::string SpectralScanService::stats() const {
  return "starts=" + std::to_string(starts_) + " fetches=" + std::to_string(fetches_) + " samples=" +
         std::to_string(samples_) + " stops=" + std::to_string(stops_) + " running=" + std::to_string(scans_.size());
}

void SpectralScanService::onClosed(uint64_t conn) {
  for (auto it = scans_.begin(); it != scans_.end();) {
    if (it->second.conn == conn) {
      log_.info(conn, "spectral scan on interface " + std::to_string(it->first.second) + " ended with its connection");
      it = scans_.erase(it);
    } else {
      ++it;
    }
  }
}

Msg SpectralScanService::sample(const Scan& s, uint64_t n) const {
  Msg m;
  // Microseconds from the start of the scan: at 10 ms per sample, sample 3 has 30,000.
  m.setU64(S_TIME, n * s.sampleMs * 1000u);
  m.setU32(S_FROM, s.fromMhz);
  m.setU32(S_TO, s.toMhz);
  // Each bin is one signed byte in dBm, the average 1 below the maximum: -95 and -96 outside the
  // band, -40 and -41 inside it.
  std::string max(bins_, char(int8_t(BASE_DBM))), average(bins_, char(int8_t(BASE_DBM - 1)));
  // With 100 bins this raises bins 40 to 59.
  for (uint32_t b = 2 * bins_ / 5; b < 3 * bins_ / 5; ++b) {
    max[b] = char(int8_t(BAND_DBM));
    average[b] = char(int8_t(BAND_DBM - 1));
  }
  m.setRaw(S_MAXIMUM, Bytes(max.begin(), max.end()));
  m.setRaw(S_AVERAGE, Bytes(average.begin(), average.end()));
  const uint32_t spanKhz = (s.toMhz - s.fromMhz) * 1000u;
  m.setU32Array(S_CLASSES, {BAND_CLASS});
  m.setU32Array(S_NUMBERS, {1});
  // The same middle fifth in kHz: for 2402-2422 MHz the span is 20,000, so the band runs from
  // 2,410,000 to 2,414,000.
  m.setU32Array(S_STARTS, {s.fromMhz * 1000u + spanKhz * 2 / 5});
  m.setU32Array(S_ENDS, {s.fromMhz * 1000u + spanKhz * 3 / 5});
  return m;
}

std::optional<Msg> SpectralScanService::handle(const Request& r, uint32_t device, Outbox& out) {
  const uint32_t interface = r.msg.getU32(STD_ID, kNone);
  const std::string where = "spectral scan on interface " + std::to_string(interface) + " of device " +
                            std::to_string(device);
  // The key includes the device, so the same interface number on two devices means two scans.
  auto it = scans_.find({device, interface});
  switch (r.cmd) {
    case CMD_START: {
      ++starts_;
      Scan s;
      s.conn = r.conn;
      if (r.msg.getU32(S_KIND) == KIND_CHANNEL) {
        s.fromMhz = 2402;
        s.toMhz = 2422;
      } else {
        s.fromMhz = r.msg.getU32(S_FROM);
        s.toMhz = r.msg.getU32(S_TO);
      }
      // An empty or reversed range would make the span zero or wrap, and the upper limit keeps
      // toMhz * 1000 within 32 bits. A refused start leaves a running scan in place.
      if (s.toMhz <= s.fromMhz || s.toMhz > 4000000u)
        return Engine::errorReply(r.msg, ERROR_FAILED, "bad range " + std::to_string(s.fromMhz) + "-" +
                                                           std::to_string(s.toMhz) + " MHz");
      const uint32_t value = r.msg.getU32(S_SAMPLE_VALUE, 2500);
      // The default 2500 gives 10 ms; values under 250 give 1, so that sample times still advance.
      s.sampleMs = value / 250 ? value / 250 : 1;
      // A second start for the same key replaces the scan, which then belongs to the new
      // connection.
      scans_[{device, interface}] = s;
      log_.info(r.conn, where + ": " + std::to_string(s.fromMhz) + "-" + std::to_string(s.toMhz) + " MHz, a sample every " +
                            std::to_string(s.sampleMs) + " ms");
      return Engine::reply(r.msg);
    }
    case CMD_FETCH: {
      ++fetches_;
      if (it == scans_.end()) return Engine::errorReply(r.msg, ERROR_FAILED, "not running");
      // When silent, the fetch is counted but makes no samples and gets no answer.
      if (silent_) return std::nullopt;
      Scan& s = it->second;
      std::vector<Msg> samples;
      for (uint32_t i = 0; i < perFetch_; ++i) samples.push_back(sample(s, s.samples++));
      samples_ += samples.size();
      // By now the samples are counted and their numbers used up, even if no reply is wanted.
      if (!r.replyExpected) return std::nullopt;
      Msg m = Engine::reply(r.msg);
      m.setMessageArray(STD_OBJS, samples);
      // The delay is the time the samples cover: 5 samples at 10 ms give 50. The reply goes
      // through out, so nothing is returned here.
      out.sendLater(r.conn, m, perFetch_ * s.sampleMs);
      return std::nullopt;
    }
    case CMD_STOP:
      ++stops_;
      if (it == scans_.end()) return Engine::errorReply(r.msg, ERROR_FAILED, "not running");
      log_.info(r.conn, where + " stopped after " + std::to_string(it->second.samples) + " samples");
      scans_.erase(it);
      return Engine::reply(r.msg);
    default:
      return Engine::errorReply(r.msg, ERROR_NOTIMP);
  }
}

}  // namespace peer
