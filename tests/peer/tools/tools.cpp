/*
 * Answers echo requests from computed routes without sending anything to the network. handle asks
 * routeTo for the hops to the target, picks the hop where the request's TTL runs out, or the
 * target itself, and builds the reply from that hop's position. Device routes are worked out from
 * the Device list on each request, so a change of address or status there shows in the next echo.
 */
#include "tools/tools.h"

#include "store/fields.h"
#include "store/text.h"
#include "wire/vocab.h"

namespace peer {

namespace {
constexpr uint32_t H_ECHO = 22;
constexpr uint32_t CMD_ECHO = 0x70001;
constexpr uint32_t ECHO_ADDRESS = 0x08000001;  // u32 1: target (request), host (reply)
constexpr uint32_t ECHO_SIZE = 0x08000003;     // u32 3: packet size, reply size
constexpr uint32_t ECHO_TIME = 0x08000004;     // u32 4: round trip in ms
constexpr uint32_t ECHO_TTL = 0x08000005;      // u32 5: TTL of the request and of the reply
constexpr uint32_t ECHO_STATUS = 0x2000000E;   // string 14: status text
constexpr uint32_t DEVICE_DOWN = 3;

// Addresses are u32 values whose first byte is the first number of the dotted text.
uint32_t dotted(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a | b << 8 | c << 16 | d << 24; }
uint32_t loopbackHost(uint32_t last) { return dotted(127, 0, 0, last); }
}  // namespace

bool ToolService::isTool(const std::vector<uint32_t>& rest) { return rest == std::vector<uint32_t>{H_ECHO}; }

ToolService::Route ToolService::routeTo(uint32_t target) const {
  Route route;
  if ((target & 255) == 127) {
    const uint32_t distance = target >> 24;
    for (uint32_t h = 1; h < distance; ++h) route.hops.push_back(loopbackHost(h));
    if (distance) route.hops.push_back(target);
    return route;
  }
  const List* devices = store_.find({103, 15});
  const FieldName* addresses = findField("Device", "addresses");
  const FieldName* status = findField("Device", "status");
  if (!devices || !addresses || !status) return route;
  for (const auto& record : devices->records) {
    const Msg device = devices->message(record.first);
    bool found = false;
    for (uint32_t address : device.getU32Array(addresses->key)) found = found || address == target;
    if (!found) continue;
    const uint32_t a = target & 255, b = target >> 8 & 255, c = target >> 16 & 255;
    for (uint32_t router : {dotted(a, b, 0, 1), dotted(a, b, c, 1)})
      if (router != target && (route.hops.empty() || route.hops.back() != router)) route.hops.push_back(router);
    route.hops.push_back(target);
    route.answers = device.getU32(status->key) != DEVICE_DOWN;
    return route;
  }
  return route;
}

std::optional<Msg> ToolService::handle(const Request& r, const std::vector<uint32_t>& rest, uint32_t device) {
  (void)rest;
  (void)device;
  if (r.cmd != CMD_ECHO) return Engine::errorReply(r.msg, ERROR_NOTIMP);
  ++echoes_;
  const uint32_t target = r.msg.getU32(ECHO_ADDRESS);
  const uint32_t ttl = r.msg.getU32(ECHO_TTL);
  // Must come before the route lookup, where distance 0 gives an empty route and would end as a
  // timeout.
  if ((target & 255) == 127 && (target >> 24) == 0) {
    Msg m = Engine::reply(r.msg);
    m.setU32(ECHO_ADDRESS, loopbackHost(1));
    m.setString(ECHO_STATUS, "net unreachable");
    return m;
  }
  const Route route = routeTo(target);
  const uint32_t distance = static_cast<uint32_t>(route.hops.size());
  // With 3 hops, TTL 2 stops at hop 2, while TTL 0, 3 or 9 reaches hop 3.
  const uint32_t hop = ttl != 0 && ttl < distance ? ttl : distance;
  // Catching distance 0 here also keeps hops[hop - 1] below within the list. A device that is down
  // times out only when the probe gets as far as the device.
  if (distance == 0 || (hop == distance && !route.answers)) {
    log_.info(r.conn, "echo to " + ipv4Text(target) + (distance ? ": the device is down, no answer" : ": no answer"));
    Msg m = Engine::errorReply(r.msg, ERROR_TIMEOUT, "timeout");
    m.setU32(ECHO_ADDRESS, target);
    return m;
  }
  Msg m = Engine::reply(r.msg);
  m.setU32(ECHO_ADDRESS, route.hops[hop - 1]);
  m.setU32(ECHO_SIZE, r.msg.getU32(ECHO_SIZE));
  m.setU32(ECHO_TIME, hop - 1);
  // Hop 4 gives 61. From hop 64 on the result stays at 1, as the unsigned subtraction would
  // otherwise reach 0 and then wrap on long loopback routes.
  m.setU32(ECHO_TTL, 64 - (hop - 1 < 64 ? hop - 1 : 63));
  if (hop != distance) m.setString(ECHO_STATUS, "TTL exceeded");
  return m;
}

}  // namespace peer
