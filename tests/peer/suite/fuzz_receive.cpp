// libFuzzer target over the test server's receive path.
//
// The first input byte picks the entry point:
//   0: raw wire bytes into a new connection (framing, first challenge);
//   1: raw wire bytes into a connection that has just logged in (framing, records);
//   2: the rest as a flat message, sealed into a valid record for a logged-in connection
//      (message parsing and the engine's answers);
//   3: the rest as flat bytes for the codec alone (parse, dump, flatten, parse);
//   4: the rest as a flat message straight into an engine with the server's lists, files,
//      tables and look-ups: the next byte picks the destination path and the one after it
//      the command (255 keeps the message's own), so that inputs reach every handler; the
//      low bits of the path byte pick one of three connections, and a set top bit closes
//      that connection afterwards (its subscriptions, transactions and handles go).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "program/connection.h"
#include "program/services.h"
#include "suite/test_client.h"
#include "wire/vocab.h"

using namespace peer;

namespace {

struct Sink : Outbox {
  Conn* conn = nullptr;
  void send(uint64_t, const Msg& m) override {
    if (conn) conn->sendMessage(m);
  }
};

struct World {
  Log log{nullptr, true};
  UserStore users;
  EngineConfig config;
  std::unique_ptr<Engine> engine;
  Sink sink;
  std::unique_ptr<Conn> established;  // a template, copied for each input
  RecordKeys clientSend;

  World() {
    Rng rng(std::optional<uint64_t>(1), "enrol");
    users.add("admin:secret", rng, nullptr);
    users.add("salty:pepper:salted", rng, nullptr);
    config.echo = true;
    engine = std::make_unique<Engine>(config, log);
    established = fresh();
    LoginClient lc("admin", "secret", Bytes(32, 0x5c));
    Bytes wire = frameBlock(lc.firstChallenge(), 6, 6);
    established->receive(wire.data(), wire.size(), 0);
    Bytes answer;
    lc.answer(established->login().peerChallenge(), answer);
    wire = frameBlock(answer, 6, 6);
    established->receive(wire.data(), wire.size(), 0);
    established->output().clear();
    clientSend = lc.sendKeys();
  }
  std::unique_ptr<Conn> fresh() {
    ConnContext ctx;
    ctx.users = &users;
    ctx.engine = engine.get();
    ctx.outbox = &sink;
    ctx.log = &log;
    ctx.seed = 3;
    auto c = std::make_unique<Conn>(1, Knobs(), ctx);
    c->start(0);
    return c;
  }
};

// Everything the server's services send must flatten as its size says and read back whole.
struct CheckingSink : Outbox {
  void send(uint64_t, const Msg& m) override {
    const Bytes flat = m.flatten();
    if (flat.size() != m.flatSize()) __builtin_trap();
    Msg back;
    if (!back.parse(flat) || !(back == m)) __builtin_trap();
  }
};

const char* const kServicesSeed = R"(
list 2
list 14
list 75
list 41
table 103,78,700,10,1 "Pallix Neighbor"
15 700 name=router addresses=10.0.0.1 status=1
15 701 name=switch
14 800 name=first
14 801 name=second
75 900 name=line
103,78,700,10,1 910 name=peer
snmp 10.0.0.1 public 1.3.6.1.2.1.1.5.0 s:router
dns 10.0.0.1 router.example.net
hostname 10.0.0.1 router
outage 1 700 0 1000 1 60
outage 2 701 0 1001 0 0
chart 0 5 1000 1.5
file files/a.txt "abc"
)";

struct ServicesWorld {
  Log log{nullptr, true};
  EngineConfig config;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<Services> services;
  CheckingSink sink;
  unsigned runs = 0;

  void fresh() {
    services.reset();
    engine = std::make_unique<Engine>(config, log);
    services = std::make_unique<Services>(*engine, log);
    services->setDataDir("", nullptr);
    services->loadSeedFile("@minimal", nullptr);
    services->loadSeedText(kServicesSeed, "fuzz", nullptr);
    services->control("page-bytes 2000", sink);
  }
  void run(const uint8_t* data, size_t size) {
    // A new world now and then, so that what inputs add does not pile up.
    if (runs++ % 500 == 0) fresh();
    static const std::vector<uint32_t> paths[] = {
        {103, 1},  {103, 3},  {103, 14},          {103, 15}, {103, 59}, {103, 2},
        {72, 1},   {103, 78, 700, 72, 1},         {103, 18}, {103, 69}, {103, 72},
        {34, 2},   {34},      {14},               {104},     {103, 78, 700, 34, 2},
        {103, 78, 700, 10, 1},                    {103, 100}, {24, 2},  {103, 999},
        {103, 75}, {103, 5},
    };
    static const uint32_t commands[] = {
        CMD_GETALL, CMD_GETOBJ, CMD_ADDOBJ, CMD_SETOBJ, CMD_REMOVEOBJ, CMD_MOVEOBJ, CMD_SUBSCRIBE, CMD_UNSUBSCRIBE,
        CMD_GET,    1,          2,          3,          4,             5,           8,             10,
        11,         14,         15,         16,         19,            30,          0,
    };
    if (size < 2) return;
    const uint8_t pathByte = data[0], cmdByte = data[1];
    Msg m;
    if (!m.parse(data + 2, size - 2)) return;
    m.setU32Array(SYS_TO, paths[(pathByte >> 2) % (sizeof paths / sizeof paths[0])]);
    if (cmdByte != 255) m.setU32(SYS_CMD, commands[cmdByte % (sizeof commands / sizeof commands[0])]);
    m.setBool(SYS_REPLYEXP, true);
    const uint64_t conn = 1 + pathByte % 3;
    engine->onMessage(conn, m, sink);
    if (pathByte & 0x80) engine->onClosed(conn);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  static ServicesWorld services;
  if (size == 0) return 0;
  const uint8_t mode = data[0] % 5;
  ++data;
  --size;
  if (mode == 4) {
    services.run(data, size);
    return 0;
  }
  if (mode == 3) {
    Msg m;
    if (m.parse(data, size)) {
      (void)m.dump();
      Msg again;
      if (!again.parse(m.flatten()) || !(again == m)) __builtin_trap();
    }
    return 0;
  }
  std::unique_ptr<Conn> conn = mode == 0 ? world.fresh() : std::make_unique<Conn>(*world.established);
  world.sink.conn = conn.get();
  if (mode == 2) {
    const Bytes rec = frameBlock(sealRecord(world.clientSend, Bytes(data, data + size), Bytes(16, 1)), 6, 6);
    conn->receive(rec.data(), rec.size(), 0);
  } else {
    // Feed in two pieces to exercise reassembly.
    const size_t half = size / 2;
    conn->receive(data, half, 0);
    conn->receive(data + half, size - half, 0);
  }
  world.engine->onClosed(1);
  world.sink.conn = nullptr;
  return 0;
}
