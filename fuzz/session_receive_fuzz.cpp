// The client's receive path from a logged-in session: the bytes of the server's records,
// after the cipher, through the record layer, the flat messages, the messenger, the session
// and every mirror it keeps. The harness runs the test server's own code in memory once: the
// session logs in to it over the secured connection (fixed randomness on both sides), loads
// its lists, and the server's handshake bytes and the records it sends are kept. Each input
// then starts a new session, replays the recorded handshake, and hands the session its
// operations as a server would:
//
//   0 [length: 2 bytes big-endian] [bytes]  the bytes as one record, sealed with the keys
//                                           the server holds (any bytes: a flat message or not)
//   1 [n]                                   the clock moves on n * 250 ms (time-outs, polls)
//   2 [length] [bytes]                      the bytes as they come from the socket, unsealed
//   3                                       the socket fails ("connection closed")
//
// The seed is the recorded session itself: the login, the root list, the configuration, the
// pages of every list the server has, a status poll and pushed adds, changes, moves and
// removals. ZELK_FUZZ_WRITE_LOGIN=<file> writes it; with ZELK_FUZZ_EXPECT_LOGIN set, an
// input that does not end with the session connected and every list loaded aborts (the
// test run uses it to keep the stored seed in step with the client and the server).
//
// After every input each mirror kept has each object findable by its id and, when ordered,
// its order ring holding exactly the objects of its id tree; the sanitizers watch memory.
#include "base/globals.h"
#include "base/ostream.h"
#include "base/streambuf.h"
#include "base/timer.h"
#include "client/session/server_login.h"
#include "client/session/session.h"
#include "common/mirror.h"
#include "fuzz/fuzz_support.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/registry.h"
#include "net/client_context.h"
#include "net/medium.h"
#include "net/random.h"
#include "net/secconn.h"
#include "tests/net/fake_sockets.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "program/connection.h"
#include "program/services.h"
#include "wire/crypto.h"
#include "wire/framing.h"
#include "wire/record.h"

namespace {

enum Op : uint8_t { RECORD = 0, CLOCK = 1, WIRE = 2, DROP = 3 };
const uint32_t CLOCK_STEP_MS = 250;
const uint32_t HIGHEST_TYPE_ID = 127;

// The timers on the harness's own clock, so that every input runs the same way.
class DrivenClock : public TimerBackend {
public:
  uint32_t now() override { return ticks; }
  bool arm(uint32_t) override { return true; }
  void disarm() override {}
  uint32_t ticks = 1000;
};


void appendOp(std::string& out, Op op, const peer::Bytes& bytes) {
  out += (char)op;
  out += (char)(bytes.size() >> 8);
  out += (char)(bytes.size() & 0xFF);
  out.append((const char*)bytes.data(), bytes.size());
}

// The test server in memory: its lists from the demo seed, one connection.
struct Server : peer::Outbox {
  peer::Log log{nullptr, true};
  peer::EngineConfig config;
  peer::Engine engine{config, log};
  peer::Services services{engine, log};
  peer::UserStore users;
  std::unique_ptr<peer::Conn> conn;

  Server() {
    peer::Rng rng(std::optional<uint64_t>(1), "enrol");
    users.add("admin:secret", rng, nullptr);
    services.setDataDir("", nullptr);
    if (!services.loadSeedFile("@demo", nullptr)) abort();
    control("clock 1700000000");
    peer::ConnContext ctx;
    ctx.users = &users;
    ctx.engine = &engine;
    ctx.outbox = this;
    ctx.log = &log;
    ctx.seed = 3;
    conn = std::make_unique<peer::Conn>(1, peer::Knobs(), ctx);
    conn->start(0);
  }
  void send(uint64_t, const peer::Msg& m) override { conn->sendMessage(m); }
  std::string control(const std::string& line) {
    std::string answer = services.control(line, *this);
    if (answer.compare(0, 2, "ok")) {
      fprintf(stderr, "the test server refused \"%s\": %s\n", line.c_str(), answer.c_str());
      abort();
    }
    return answer;
  }
  // Bytes from the client; the wire bytes of the answer.
  peer::Bytes receive(const std::string& bytes) {
    conn->receive((const uint8_t*)bytes.data(), bytes.size(), 0);
    return output();
  }
  peer::Bytes output() {
    peer::Bytes out;
    for (auto& chunk : conn->output()) out.insert(out.end(), chunk.bytes.begin(), chunk.bytes.end());
    conn->output().clear();
    return out;
  }
};

struct World {
  BaseGlobals* globals;
  ClientContext* context;
  nettest::FakeSockets sockets;
  DrivenClock* clock;
  uint32_t counter = 0;
  bool expectLogin = false;

  // The recorded login: the server's handshake bytes (each answers one client message)
  // and the keys its records are sealed with.
  std::vector<peer::Bytes> handshake;
  peer::RecordKeys serverKeys;
  std::string seed;

  // One session at a time.
  Ptr<Session> session;
  Ptr<Medium> medium;
  size_t sentSeen = 0;
  std::vector<Ptr<AMirror>> mirrors;
  std::vector<Ptr<IBase>> subscriptions;
  uint32_t events = 0;
  bool opened = false;

  World() {
    globals = new BaseGlobals;
    context = new ClientContext;
    fuzzsupport::quietLog();
    registerObjectTypes();
    clock = new DrivenClock;
    base->timerManager->setBackend(clock);
    setSocketApi(&sockets);
    sockets.connectResult = 0;
    setRandomSource(RandomSource([this](uint8_t* out, uint32_t n) {
      for (uint32_t i = 0; i < n; ++i) out[i] = (uint8_t)(counter++ * 29 + 3);
      return true;
    }));
    Session::setConnectionFactory([this](uint32_t address, uint16_t port) -> Connection* {
      medium = new Medium;
      medium->connect(address, port);
      return newSecConn(medium);
    });
    expectLogin = getenv("ZELK_FUZZ_EXPECT_LOGIN") != nullptr;
    record();
    if (const char* path = getenv("ZELK_FUZZ_WRITE_LOGIN")) {
      FILE* f = fopen(path, "wb");
      if (!f || fwrite(seed.data(), 1, seed.size(), f) != seed.size() || fclose(f)) abort();
    }
  }

  // Runs what is due; then, as after every turn of the wait loop, the lists are opened
  // once the session is connected.
  void tick(uint32_t ms = 0) {
    clock->ticks += ms;
    base->timerManager->onTimer(nullptr);
    openLists();
  }
  bool live() const { return session && session->getMessenger() && medium; }
  // What the client sent since the last call.
  std::string sent() {
    std::string& all = sockets.last().sent;
    std::string out = all.substr(sentSeen);
    sentSeen = all.size();
    return out;
  }
  void deliverWire(const uint8_t* bytes, size_t n) {
    if (!live() || !n) return;
    Ptr<Medium> hold(medium);
    Medium::DataCallback callback = hold->dataCallback;
    if (callback) callback(bytes, (uint32_t)n);
    tick();
  }
  void deliverRecord(const uint8_t* flat, size_t n) {
    if (n > peer::kMaxFlat) n = peer::kMaxFlat;
    peer::Bytes record = peer::sealRecord(serverKeys, peer::Bytes(flat, flat + n), peer::Bytes(16, 0x42));
    peer::Bytes wire = peer::frameBlock(record, SecConn::CHANNEL, SecConn::CHANNEL);
    deliverWire(wire.data(), wire.size());
    if (wire.empty()) tick();
  }
  void drop() {
    if (!live()) return;
    Ptr<Medium> hold(medium);
    Medium::ErrorCallback callback = hold->errorCallback;
    if (callback) callback(string("connection closed"));
    tick();
  }
  void advance(uint32_t ms) { tick(ms); }

  // Once connected, the lists are opened as the panes open them: every type the root list
  // names, and the helpers that load lists of their own.
  void openLists() {
    if (opened || !session || session->getStatus() != 2) return;
    opened = true;
    for (uint32_t type = 1; type <= HIGHEST_TYPE_ID && session->getStatus() == 2; ++type) {
      AMirror* m = session->getTypeMirror(type);
      if (!m) continue;
      mirrors.push_back(m);
      subscriptions.push_back(m->subscribe(EnumCallback([this](uint32_t, void*) { ++events; })));
    }
  }

  void begin() {
    counter = 0;
    sentSeen = 0;
    sockets.sockets.clear();
    opened = false;
    session = new Session;
    Ptr<ServerLogin> login(new ServerLogin("127.0.0.1", 8291, "admin", "secret"));
    session->connect(login, Session::StatusCallback());
    tick();
  }
  void end() {
    for (AMirror* m : mirrors) fuzzsupport::checkMirror(m);
    if (expectLogin) {
      if (!session || session->getStatus() != 2 || mirrors.empty()) abort();
      for (AMirror* m : mirrors)
        if (!m->isSynced()) abort();
    }
    subscriptions.clear();
    session->disconnect();
    tick();
    mirrors.clear();
    session = nullptr;
    tick();
    medium = nullptr;
    tick();
    releaseOtherIdCache();
    setConditionCaches(nullptr);
  }

  // The client's messages go to the server, and the server's records come back one by one,
  // kept as record operations, until neither side has anything more to say.
  void converse(peer::FrameReader& frames, peer::RecordReader& records, Server& server) {
    for (int round = 0; round < 1000; ++round) {
      std::string out = live() ? sent() : std::string();
      peer::Bytes wire = server.receive(out);
      std::vector<peer::Bytes> flats;
      frames.feed(wire.data(), wire.size(), [&](uint32_t, const peer::Bytes& payload) {
        records.feed(payload);
        return true;
      });
      for (;;) {
        peer::Bytes flat;
        std::string why;
        peer::RecordReader::Result r = records.next(serverKeys, flat, why);
        if (r == peer::RecordReader::Error) abort();
        if (r == peer::RecordReader::NeedMore) break;
        flats.push_back(flat);
      }
      if (flats.empty() && out.empty()) return;
      for (const peer::Bytes& flat : flats) {
        appendOp(seed, RECORD, flat);
        deliverRecord(flat.data(), flat.size());
      }
    }
    abort();  // the conversation never ended
  }

  void record() {
    Server server;
    begin();
    // The handshake: the client's first challenge, then its answer.
    for (int step = 0; step < 2; ++step) {
      peer::Bytes answer = server.receive(sent());
      if (answer.empty()) abort();
      handshake.push_back(answer);
      deliverWire(answer.data(), answer.size());
    }
    if (server.conn->state() != peer::Conn::State::Established) abort();
    serverKeys = peer::RecordKeys::fromBlock(peer::recordKeyBlock(server.conn->login().masterKey(), true, true));
    peer::FrameReader frames;
    peer::RecordReader records;
    converse(frames, records, server);
    if (session->getStatus() != 2 || mirrors.empty()) abort();
    // A status poll.
    seed += (char)CLOCK;
    seed += (char)(Session::POLL_INTERVAL_MS / CLOCK_STEP_MS);
    advance(Session::POLL_INTERVAL_MS);
    converse(frames, records, server);
    // Pushed changes: an add, a change, a move in an ordered list, removals.
    std::string added = server.control("add 15 name=pushed addresses=10.9.9.9");
    std::string id = added.substr(3);
    server.control("set 15 " + id + " name=renamed");
    std::string order = server.control("order 14").substr(3);
    std::string first = order.substr(0, order.find(','));
    server.control("move 14 " + first + " end");
    server.control("touch 15 3");
    server.control("remove 15 " + id);
    converse(frames, records, server);
    end();
  }
};

World& world() {
  static World* w = new World;
  return *w;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  world();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x40000) return 0;
  World& w = world();
  w.begin();
  for (const peer::Bytes& answer : w.handshake) w.deliverWire(answer.data(), answer.size());
  size_t at = 0;
  while (at < size) {
    uint8_t op = data[at++] % 4;
    switch (op) {
      case RECORD: {
        size_t n = at + 2 <= size ? (size_t)data[at] << 8 | data[at + 1] : 0;
        at = at + 2 <= size ? at + 2 : size;
        if (n > size - at) n = size - at;
        w.deliverRecord(data + at, n);
        at += n;
        break;
      }
      case CLOCK: {
        uint32_t n = at < size ? data[at++] : 0;
        w.advance(n * CLOCK_STEP_MS);
        break;
      }
      case WIRE: {
        size_t n = at < size ? data[at++] : 0;
        if (n > size - at) n = size - at;
        w.deliverWire(data + at, n);
        at += n;
        break;
      }
      default:
        w.drop();
        break;
    }
  }
  w.end();
  return 0;
}
