// libFuzzer target over the test server's receive path.
//
// The first input byte picks the entry point:
//   0: raw wire bytes into a new connection (framing, first challenge);
//   1: raw wire bytes into a connection that has just logged in (framing, records);
//   2: the rest as a flat message, sealed into a valid record for a logged-in connection
//      (message parsing and the engine's answers);
//   3: the rest as flat bytes for the codec alone (parse, dump, flatten, parse).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "connection.h"
#include "test_client.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  if (size == 0) return 0;
  const uint8_t mode = data[0] % 4;
  ++data;
  --size;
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
