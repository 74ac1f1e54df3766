/*
 * Simulates bandwidth tests that advance with polls instead of time and measure nothing. A start
 * stores a Test under a fresh id and returns that id; later polls and stops must carry it to find
 * the entry. The Test's own poll counter decides the status and the rates. An entry leaves the map
 * through a stop or through onClosed for its connection; reaching done does not remove it.
 */
#include "tools/bandwidth_tests.h"

#include "store/store.h"
#include "store/text.h"
#include "wire/vocab.h"

namespace peer {

namespace {
constexpr uint32_t H_BWTEST = 29;
constexpr uint32_t CMD_POLL = 1, CMD_START = 2, CMD_STOP = 3;
constexpr uint32_t BW_TX_SAMPLES = 0x90000001;  // u64 array 1, bit/s
constexpr uint32_t BW_RX_SAMPLES = 0x9000000B;  // u64 array 11
constexpr uint32_t BW_STATUS = 0x08000014;      // u32 20
constexpr uint32_t BW_TO = 0x0800001E;          // u32 30
constexpr uint32_t BW_PROTOCOL = 0x0800001F;    // u32 31
constexpr uint32_t BW_DIRECTION = 0x08000020;   // u32 32
constexpr uint32_t BW_USER = 0x20000021;        // string 33
constexpr uint32_t BW_TX_RATE = 0x10000033;     // u64 51
constexpr uint32_t BW_RX_RATE = 0x1000003D;     // u64 61
constexpr uint32_t DIR_RECEIVE = 256, DIR_SEND = 512;
constexpr uint32_t CONNECTING = 0, RUNNING = 5, DONE = 8;

// Sets the type explicitly, so that an empty vector is still stored as a u64 array.
void setU64Array(Msg& m, uint32_t key, const std::vector<uint64_t>& v) {
  Value value;
  value.type = T_U64_ARRAY;
  value.nums = v;
  m.setValue(key, value);
}

std::string directionText(uint32_t d) {
  if (d == DIR_RECEIVE) return "receive";
  if (d == DIR_SEND) return "send";
  if (d == (DIR_RECEIVE | DIR_SEND)) return "both";
  return std::to_string(d);
}
}  // namespace

bool BandwidthTestService::isBandwidthTest(const std::vector<uint32_t>& rest) {
  return rest == std::vector<uint32_t>{H_BWTEST} || rest == std::vector<uint32_t>{H_BWTEST, kNone};
}

std::string BandwidthTestService::stats() const {
  return "starts=" + std::to_string(starts_) + " polls=" + std::to_string(polls_) + " stops=" +
         std::to_string(stops_) + " running=" + std::to_string(tests_.size());
}

void BandwidthTestService::onClosed(uint64_t conn) {
  for (auto it = tests_.begin(); it != tests_.end();) {
    if (it->second.conn == conn) {
      log_.info(conn, "bandwidth test " + std::to_string(it->first) + " ended with its connection");
      // erase returns the next iterator; advancing the erased one would be invalid.
      it = tests_.erase(it);
    } else {
      ++it;
    }
  }
}

std::optional<Msg> BandwidthTestService::handle(const Request& r, uint32_t device) {
  if (r.cmd == CMD_START) {
    // Checked before counting, so a refused start uses up no id and does not show in stats().
    if (!r.msg.has(BW_TO)) return Engine::errorReply(r.msg, ERROR_MISSING, "no \"To\" address");
    ++starts_;
    const uint32_t id = nextId_++;
    Test t;
    t.conn = r.conn;
    t.device = device;
    t.direction = r.msg.getU32(BW_DIRECTION, DIR_RECEIVE);
    tests_[id] = t;
    log_.info(r.conn, "bandwidth test " + std::to_string(id) + " from device " + std::to_string(device) + " to " +
                          ipv4Text(r.msg.getU32(BW_TO)) + ": " + (r.msg.getU32(BW_PROTOCOL) ? "tcp" : "udp") + ", " +
                          directionText(t.direction) + ", user \"" + r.msg.getString(BW_USER) + "\"");
    Msg m = Engine::reply(r.msg);
    m.setU32(STD_ID, id);
    return m;
  }
  // Other commands are refused first, because what follows treats everything but a stop as a poll.
  if (r.cmd != CMD_POLL && r.cmd != CMD_STOP) return Engine::errorReply(r.msg, ERROR_NOTIMP);
  const uint32_t id = r.msg.getU32(STD_ID, kNone);
  auto it = tests_.find(id);
  if (r.cmd == CMD_STOP) {
    ++stops_;
    if (it == tests_.end()) return Engine::errorReply(r.msg, ERROR_UNKNOWNID, "no bandwidth test " + std::to_string(id));
    // Logged before the erase, which invalidates the iterator.
    log_.info(r.conn, "bandwidth test " + std::to_string(id) + " stopped after " + std::to_string(it->second.polls) +
                          " polls");
    tests_.erase(it);
    return Engine::reply(r.msg);
  }
  ++polls_;
  if (it == tests_.end()) return Engine::errorReply(r.msg, ERROR_UNKNOWNID, "no bandwidth test " + std::to_string(id));
  Test& t = it->second;
  const uint32_t k = t.polls++;  // 0: connecting; 1..seconds: running; then done
  Msg m = Engine::reply(r.msg);
  std::vector<uint64_t> tx, rx;
  uint32_t status = CONNECTING;
  // seconds_ is read at each poll, so setSeconds also affects tests already started. With 3, the
  // fifth poll has k = 4 and is the first to say done.
  if (k > 0 && (seconds_ == 0 || k <= seconds_)) {
    status = RUNNING;
    // Widened before multiplying, because k x 20,000,000 passes 32 bits from k = 215. At k = 2 a
    // test in both directions gets tx 20,000,000 and rx 40,000,000.
    if (t.direction & DIR_SEND) tx.push_back(uint64_t(k) * 10000000u);
    if (t.direction & DIR_RECEIVE) rx.push_back(uint64_t(k) * 20000000u);
  } else if (k > 0) {
    status = DONE;
  }
  m.setU32(BW_STATUS, status);
  setU64Array(m, BW_TX_SAMPLES, tx);
  setU64Array(m, BW_RX_SAMPLES, rx);
  // Without a sample, as while connecting or for a direction not tested, the rate is 0.
  m.setU64(BW_TX_RATE, tx.empty() ? 0 : tx.back());
  m.setU64(BW_RX_RATE, rx.empty() ? 0 : rx.back());
  return m;
}

}  // namespace peer
