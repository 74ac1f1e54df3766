// SecConn's frame handler on arbitrary frames in every state (Idle, ChallengeSent,
// AnswerSent, Established, Rejected), directly or through the framer. The states are
// reached with a real login: the test server's own code, run once in memory with fixed
// randomness on both sides, gives the peer challenge, the proof and a few valid records,
// which every input then replays.
#include "base/globals.h"
#include "net/client_context.h"
#include "net/random.h"
#include "net/secconn.h"
#include "tests/net/fake_sockets.h"
#include "tests/net/wire_frames.h"
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "program/connection.h"
#include "wire/m2.h"
#include "wire/vocab.h"

namespace {

using nettest::blocksOf;

std::string str(const peer::Bytes& b) { return std::string((const char*)b.data(), b.size()); }

struct Recorded {
  std::string peerChallenge;
  std::string proof;
  std::vector<std::string> records;  // valid server records after the login
};

struct World : peer::Outbox {
  BaseGlobals* globals;
  ClientContext* context;
  nettest::FakeSockets sockets;
  uint32_t counter = 0;
  Recorded variants[2];  // plain, salted

  World() {
    globals = new BaseGlobals;
    context = new ClientContext;
    setSocketApi(&sockets);
    sockets.connectResult = 0;
    setRandomSource(RandomSource([this](uint8_t* out, uint32_t n) {
      for (uint32_t i = 0; i < n; ++i) out[i] = (uint8_t)(counter++ * 29 + 3);
      return true;
    }));
    record(variants[0], "admin", "secret");
    record(variants[1], "ops", "pw");
  }
  void send(uint64_t, const peer::Msg&) override {}

  // One login against the server's code in memory; its messages are kept for replay.
  void record(Recorded& r, const char* user, const char* password) {
    peer::Log log(nullptr, true);
    peer::EngineConfig config;
    peer::Engine engine(config, log);
    peer::UserStore users;
    peer::Rng rng(std::optional<uint64_t>(1), "enrol");
    users.add("admin:secret:plain", rng, nullptr);
    users.add("ops:pw:salted", rng, nullptr);
    peer::ConnContext ctx;
    ctx.users = &users;
    ctx.engine = &engine;
    ctx.outbox = this;
    ctx.log = &log;
    ctx.seed = 3;
    peer::Conn server(1, peer::Knobs(), ctx);
    server.start(0);

    Ptr<Medium> medium = new Medium;
    medium->connect(0x0100007F, 8291);
    counter = 0;
    Ptr<Connection> conn = newSecConn(medium);
    bool ok = false;
    conn->start(user, password, [&ok](bool good) { ok = good; });
    size_t sent = 0;
    std::vector<std::string> fromServer;
    for (int round = 0; round < 4; ++round) {
      std::string& out = sockets.last().sent;
      std::string toServer = out.substr(sent);
      sent = out.size();
      server.receive((const uint8_t*)toServer.data(), toServer.size(), 0);
      std::string back;
      for (auto& c : server.output()) back += str(c.bytes);
      server.output().clear();
      for (const std::string& b : blocksOf(back)) fromServer.push_back(b);
      for (const std::string& b : blocksOf(back)) static_cast<SecConn*>(conn.get())->onFrame((const uint8_t*)b.data(), b.size(), 6);
    }
    if (!ok || fromServer.size() < 2) abort();
    r.peerChallenge = fromServer[0];
    r.proof = fromServer[1];
    for (uint32_t i = 0; i < 3; ++i) {
      peer::Msg m;
      m.setU32(peer::SYS_TYPE, 1);
      m.setU32(peer::SYS_CMD, peer::CMD_NOOP);
      m.setString(peer::STD_DESCR, std::string(i * 150, 'r'));
      server.sendMessage(m);
    }
    std::string back;
    for (auto& c : server.output()) back += str(c.bytes);
    r.records = blocksOf(back);
    if (r.records.size() != 3) abort();
  }
};

World& world() {
  static World* w = new World;
  return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = world();
  if (size < 2) return 0;
  uint32_t state = data[0] % 5;
  uint8_t options = data[1];
  const Recorded& r = w.variants[options & 1];
  data += 2;
  size -= 2;

  Ptr<Medium> medium = new Medium;
  medium->connect(0x0100007F, 8291);
  w.counter = 0;
  Ptr<Connection> conn = newSecConn(medium);
  SecConn* sec = static_cast<SecConn*>(conn.get());
  bool setUp = false;  // the owner's tear-downs apply to the fuzzed frames only
  Ptr<IBase> closeSub = conn->addCloseListener([&](string) {
    if (setUp && (options & 0x80)) {  // the owner tears everything down, as the session does
      closeSub = nullptr;
      conn = nullptr;
    }
  });
  int delivered = 0;
  int fuzzed = 0;
  conn->setMessageCallback([&](nv::message&) {
    ++delivered;
    if (setUp && (options & 0x40) && ++fuzzed == 2) {
      closeSub = nullptr;
      conn = nullptr;
    }
  });
  auto frame = [&](const std::string& payload) { sec->onFrame((const uint8_t*)payload.data(), payload.size(), 6); };
  bool login = false;
  if (state != SecConn::Idle) conn->start(options & 1 ? "ops" : "admin", options & 1 ? "pw" : "secret", [&](bool ok) { login = ok; });
  if (state >= SecConn::AnswerSent) frame(r.peerChallenge);
  if (state == SecConn::Established) {
    frame(r.proof);
    if (!login || sec->getState() != SecConn::Established) abort();
    if (options & 2) frame(r.records[0]);
    if (options & 4) frame(r.records[1] + r.records[2]);
    if (delivered != ((options & 2) ? 1 : 0) + ((options & 4) ? 2 : 0)) abort();
  }
  if (state == SecConn::Rejected) {
    frame("\x01S=0000000000000000000000000000000000000000");
    if (login || sec->getState() != SecConn::Rejected) abort();
  }

  setUp = true;
  if (options & 8) {
    // The bytes as a stream through the framer.
    Medium::DataCallback stream = medium->dataCallback;
    stream(data, (uint32_t)size);
  } else {
    // The bytes as frames: [channel][length][payload]...
    size_t at = 0;
    while (conn && at + 2 <= size) {
      uint32_t channel = data[at] & 1 ? 6 : data[at];
      uint32_t n = data[at + 1];
      at += 2;
      if (n > size - at) n = (uint32_t)(size - at);
      sec->onFrame(data + at, n, channel);
      at += n;
    }
  }
  closeSub = nullptr;
  conn = nullptr;
  medium = nullptr;
  // The fake socket layer keeps a record of every socket: this input's goes with it, so that
  // no input leaves memory behind (libFuzzer would otherwise scan the whole heap for leaks
  // after nearly every input).
  w.sockets.sockets.clear();
  return 0;
}
