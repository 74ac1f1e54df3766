/*
 * Keeps the running torches and answers reads with flows computed from a fixed pattern. A start
 * stores the filter and the chosen columns under a new id; each read passes that stored torch to
 * flowsOf, which builds the whole list anew, so equal settings give equal flows. A torch lives
 * until it is stopped or its connection closes.
 */
#include "tools/torches.h"

#include "store/store.h"
#include "store/text.h"
#include "wire/vocab.h"

namespace peer {

namespace {
constexpr uint32_t H_TORCH = 45, TORCH_SUB = 5;
constexpr uint32_t CMD_START = 1, CMD_STOP = 2;
constexpr uint32_t T_INTERFACE = 0x08000001;  // u32 1
// Entry fields (u32): 2 source, 5 destination, 8 Ethernet protocol, 9 IP protocol, 10/11
// ports, 12 VLAN, 22 DSCP, 14/15 tx/rx bit/s, 16/17 tx/rx packets.
constexpr uint32_t E_SRC = 0x08000002, E_DST = 0x08000005, E_ETH = 0x08000008, E_IP = 0x08000009,
                   E_SPORT = 0x0800000A, E_DPORT = 0x0800000B, E_VLAN = 0x0800000C, E_DSCP = 0x08000016,
                   E_TX = 0x0800000E, E_RX = 0x0800000F, E_TXP = 0x08000010, E_RXP = 0x08000011;
// Breakdown flags (bool): 107 Ethernet protocol, 102 IP protocol, 104 VLAN, 100 source, 101
// destination, 103 port, 108 DSCP.
enum Column { C_ETH, C_IP, C_VLAN, C_SRC, C_DST, C_PORT, C_DSCP, C_COLUMNS };
// Keys and names follow the order of Column, which also indexes a torch's columns; a new column
// must go to the same place in all three.
constexpr uint32_t COLUMN_KEYS[C_COLUMNS] = {107, 102, 104, 100, 101, 103, 108};
const char* const COLUMN_NAMES[C_COLUMNS] = {"eth", "ip", "vlan", "src", "dst", "port", "dscp"};

uint32_t dotted(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a | b << 8 | c << 16 | d << 24; }
}  // namespace

bool TorchService::isTorch(const std::vector<uint32_t>& rest) {
  return rest == std::vector<uint32_t>{H_TORCH, TORCH_SUB};
}

std::string TorchService::stats() const {
  return "starts=" + std::to_string(starts_) + " reads=" + std::to_string(reads_) + " stops=" + std::to_string(stops_) +
         " running=" + std::to_string(torches_.size());
}

void TorchService::onClosed(uint64_t conn) {
  for (auto it = torches_.begin(); it != torches_.end();) {
    if (it->second.conn == conn) {
      log_.info(conn, "torch " + std::to_string(it->first) + " ended with its connection");
      it = torches_.erase(it);
    } else {
      ++it;
    }
  }
}

std::vector<Msg> TorchService::flowsOf(const Torch& t) const {
  static const uint32_t PROTOCOLS[3] = {6, 17, 1};
  static const uint32_t PORTS[4] = {22, 53, 80, 443};
  std::vector<Msg> out;
  for (uint32_t i = 0; i < flows_; ++i) {
    const uint32_t ip = PROTOCOLS[i % 3];
    // 256 lets every protocol pass, as it lies beyond the 8-bit protocol numbers. Skipped flows
    // leave gaps in the ids: with 8 flows, filter 17 keeps ids 2, 5 and 8. The filter works on the
    // real protocol even when its column is off.
    if (t.ipProtocol != 256 && t.ipProtocol != ip) continue;
    auto on = [&](Column c) { return t.columns[c]; };
    Msg e;
    e.setU32(STD_ID, i + 1);
    e.setU32(E_ETH, on(C_ETH) ? 0x800 : 0);
    e.setU32(E_IP, on(C_IP) ? ip : 0);
    e.setU32(E_VLAN, 0);
    e.setU32(E_SRC, on(C_SRC) ? dotted(10, 0, 0, 1 + i % 4) : 0);
    e.setU32(E_DST, on(C_DST) ? dotted(192, 168, 1, 1 + i % 5) : 0);
    // ICMP (1) has no ports, so they read 0 there even with the port column on.
    const bool ports = on(C_PORT) && ip != 1;
    e.setU32(E_SPORT, ports ? 1024 + i : 0);
    e.setU32(E_DPORT, ports ? PORTS[i % 4] : 0);
    e.setU32(E_DSCP, 0);
    e.setU32(E_TX, (i + 1) * 1000);
    e.setU32(E_RX, (i + 1) * 2000);
    e.setU32(E_TXP, (i + 1) * 10);
    e.setU32(E_RXP, (i + 1) * 20);
    out.push_back(e);
  }
  return out;
}

std::optional<Msg> TorchService::handle(const Request& r, uint32_t device) {
  // Answered before any id is looked at, so these succeed without a running torch.
  if (r.cmd == CMD_SUBSCRIBE || r.cmd == CMD_UNSUBSCRIBE) return Engine::reply(r.msg);
  if (r.cmd == CMD_START) {
    if (!r.msg.has(T_INTERFACE)) return Engine::errorReply(r.msg, ERROR_MISSING, "no interface");
    ++starts_;
    Torch t;
    t.conn = r.conn;
    t.device = device;
    t.interface = r.msg.getU32(T_INTERFACE);
    // A start without this field filters nothing.
    t.ipProtocol = r.msg.getU32(E_IP, 256);
    std::string by;
    for (uint32_t c = 0; c < C_COLUMNS; ++c) {
      // One entry is added per column, in Column order, on or off; flowsOf indexes the list
      // without a size check and relies on that.
      t.columns.push_back(r.msg.getBool(COLUMN_KEYS[c]));
      if (t.columns.back()) by += (by.empty() ? "" : ",") + std::string(COLUMN_NAMES[c]);
    }
    const uint32_t id = nextId_++;
    torches_[id] = t;
    log_.info(r.conn, "torch " + std::to_string(id) + " on interface " + std::to_string(t.interface) + " of device " +
                          std::to_string(device) + " by " + (by.empty() ? "nothing" : by) + ", ip protocol " +
                          std::to_string(t.ipProtocol));
    Msg m = Engine::reply(r.msg);
    m.setU32(STD_ID, id);
    return m;
  }
  if (r.cmd != CMD_GETALL && r.cmd != CMD_STOP) return Engine::errorReply(r.msg, ERROR_NOTIMP);
  // A missing id becomes kNone and ends in the unknown torch reply below.
  const uint32_t id = r.msg.getU32(STD_ID, kNone);
  auto it = torches_.find(id);
  // Counted before the lookup result is checked, so stops and reads of unknown torches count as
  // well.
  if (r.cmd == CMD_STOP) ++stops_;
  else ++reads_;
  if (it == torches_.end()) return Engine::errorReply(r.msg, ERROR_UNKNOWNID, "no torch " + std::to_string(id));
  if (r.cmd == CMD_STOP) {
    log_.info(r.conn, "torch " + std::to_string(id) + " stopped");
    torches_.erase(it);
    return Engine::reply(r.msg);
  }
  Msg m = Engine::reply(r.msg);
  // The flow count is read at this moment, so setFlows also changes what torches already running
  // return.
  m.setMessageArray(STD_OBJS, flowsOf(it->second));
  m.setU32(STD_GETALLID, kNone);
  return m;
}

}  // namespace peer
