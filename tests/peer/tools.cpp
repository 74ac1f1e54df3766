/*
 * Answers echo requests by computing on the target address alone: its first octet decides between
 * a timeout and a reply, and its last octet is the distance in hops.
 */
#include "tools.h"

#include "text.h"
#include "vocab.h"

namespace peer {

namespace {
constexpr uint32_t H_ECHO = 22;
constexpr uint32_t CMD_ECHO = 0x70001;
constexpr uint32_t ECHO_ADDRESS = 0x08000001;  // u32 1: target (request), host (reply)
constexpr uint32_t ECHO_SIZE = 0x08000003;     // u32 3: packet size, reply size
constexpr uint32_t ECHO_TIME = 0x08000004;     // u32 4: round trip in ms
constexpr uint32_t ECHO_TTL = 0x08000005;      // u32 5: TTL of the request and of the reply
constexpr uint32_t ECHO_STATUS = 0x2000000E;   // string 14: status text

// The first octet sits in the low byte, so the last one goes to bits 24 to 31: loopbackHost(3) is
// 127.0.0.3.
uint32_t loopbackHost(uint32_t last) { return 127u | (last << 24); }
}  // namespace

bool ToolService::isTool(const std::vector<uint32_t>& rest) { return rest == std::vector<uint32_t>{H_ECHO}; }

std::optional<Msg> ToolService::handle(const Request& r, const std::vector<uint32_t>& rest, uint32_t device) {
  if (r.cmd != CMD_ECHO) return Engine::errorReply(r.msg, ERROR_NOTIMP);
  ++echoes_;
  const uint32_t target = r.msg.getU32(ECHO_ADDRESS);
  const uint32_t ttl = r.msg.getU32(ECHO_TTL);
  if ((target & 255) != 127) {
    log_.info(r.conn, "echo to " + ipv4Text(target) + ": no answer");
    Msg m = Engine::errorReply(r.msg, ERROR_TIMEOUT, "timeout");
    m.setU32(ECHO_ADDRESS, target);
    return m;
  }
  Msg m = Engine::reply(r.msg);
  const uint32_t distance = target >> 24;
  // Leaving here for distance 0 also keeps hop - 1 below from wrapping.
  if (distance == 0) {
    m.setU32(ECHO_ADDRESS, loopbackHost(1));
    m.setString(ECHO_STATUS, "net unreachable");
    return m;
  }
  const uint32_t hop = ttl != 0 && ttl < distance ? ttl : distance;
  m.setU32(ECHO_ADDRESS, hop == distance ? target : loopbackHost(hop));
  m.setU32(ECHO_SIZE, r.msg.getU32(ECHO_SIZE));
  m.setU32(ECHO_TIME, hop - 1);
  // The clamp keeps the reply TTL at 1 for hops 64 to 255.
  m.setU32(ECHO_TTL, 64 - (hop - 1 < 64 ? hop - 1 : 63));
  if (hop != distance) m.setString(ECHO_STATUS, "TTL exceeded");
  return m;
}

}  // namespace peer
