// The echo requests of the ping tool and what the ping window keeps of their answers: the
// request to handler 22 of an agent (the server itself, or a router through it), the row a
// reply becomes, and the round-trip statistics with their summary line. The window
// (client/tools/ping_window.h) holds one PingSession and calls it for each step:
//
//   PingSession ping;
//   ping.settings.address = target;
//   ping.reset();
//   nv::message req = ping.request();   ... send it; ping.sent();
//   Ptr<PingReplyRow> row = ping.onReply(reply);   // statistics updated
//   status->setFieldText(1, ping.summary());
//
// No Win32 here: the state machine builds and is tested in both configurations.
#pragma once
#include "base/string.h"
#include "message/message.h"
#include "model/baseobject.h"
#include <cstdint>

// Handler, command and keys of the echo requests (ping and traceroute alike).
const uint32_t ECHO_HANDLER = 22;
const uint32_t ECHO_CMD = 0x70001;
const uint32_t ECHO_ADDRESS = 1;   // u32: target (request) or answering host (reply)
const uint32_t ECHO_INTERVAL = 2;  // u32: ping interval or traceroute time-out, ms
const uint32_t ECHO_SIZE = 3;      // u32: packet size (request) or reply size
const uint32_t ECHO_TIME = 4;      // u32: round-trip time in ms (reply)
const uint32_t ECHO_TTL = 5;       // u32: TTL (request) or TTL of the reply
const uint32_t ECHO_STATUS = 14;   // string: status text of the reply

// {SYS_TO = the agent's path to handler 22, SYS_CMD = ECHO_CMD, u32 1, 2, 3, 5}.
nv::message makeEchoRequest(uint32_t agent, uint32_t address, uint32_t interval, uint32_t size, uint32_t ttl);

// "<1 ms" for 0, else "%u ms" (the ping window's own form of a round-trip time).
string pingTimeText(uint32_t ms);

// One answer in the ping window's table.
class PingReplyRow : public BaseObject {
public:
  PingReplyRow() : host(0), size(0), ttl(0) {}
  uint32_t host;
  string time;
  uint32_t size;
  uint32_t ttl;
  string status;
};

struct PingSettings {
  uint32_t agent = 0xFFFFFFFFu;
  uint32_t address = 0;
  uint32_t ttl = 128;
  uint32_t size = 56;
  uint32_t interval = 1000;
};

class PingSession {
public:
  PingSession();

  // All counters 0, minimum unset.
  void reset();
  // The request of the current settings.
  nv::message request() const { return makeEchoRequest(settings.agent, settings.address, settings.interval, settings.size, settings.ttl); }
  // One more request went out.
  void sent() { ++transmitted; }
  // The row of a reply (count 0): an error reply gives {host, "", 0, 0, error text} and
  // leaves the statistics alone; an answer gives {host, time text, size, TTL, ""} and
  // counts its time.
  PingReplyRow* onReply(const nv::message& reply);

  // 100 - min(received, transmitted) * 100 / transmitted; 0 before anything was sent.
  uint32_t lossPercent() const;
  // total / received, 0.0 when nothing was received.
  double average() const;
  // "%u transmitted, %u received, %u%% packet loss, round trip min/avg/max = %u/%.1f/%u ms".
  string summary() const;

  PingSettings settings;
  uint32_t transmitted;
  uint32_t received;
  bool hasMinimum;
  uint32_t minimum;
  uint32_t total;
  uint32_t maximum;
};
