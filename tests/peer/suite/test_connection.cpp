// One connection of the test server driven in memory: the login in both variants, bad input,
// the message answers and every fault knob.
#include <gtest/gtest.h>

#include <cstdio>

#include "program/connection.h"
#include "suite/test_client.h"
#include "wire/crypto.h"
#include "wire/vocab.h"

using namespace peer;

namespace {

Bytes randomBytes(uint8_t seed) {
  Bytes b(32);
  // The bytes depend on the seed alone, so a client built with the same seed repeats its side of
  // the login exactly. Distinct seeds give distinct blocks.
  for (size_t i = 0; i < 32; ++i) b[i] = static_cast<uint8_t>(seed * 31 + i * 17 + 3);
  return b;
}

Bytes cat(Bytes a, const Bytes& b) {
  append(a, b);
  return a;
}

struct Frame {
  uint32_t channel;
  Bytes payload;
};

// Cuts whole frames off the front, each a length byte, a channel byte and the payload. An
// incomplete tail is left out of the result and reported through partial. Channels are returned as
// they stand on the wire, so a continuation shows up as 255; the knob test for channel 255 relies
// on that.
std::vector<Frame> splitFrames(const Bytes& wire, bool* partial = nullptr) {
  std::vector<Frame> out;
  size_t at = 0;
  while (wire.size() - at >= 2 && wire.size() - at >= 2u + wire[at]) {
    out.push_back({wire[at + 1], Bytes(wire.begin() + at + 2, wire.begin() + at + 2 + wire[at])});
    at += 2 + wire[at];
  }
  if (partial) *partial = at != wire.size();
  return out;
}

// Owns everything a connection points to, and stands in for the server's loop by passing bytes and
// time in by hand. The member order matters: the engine is built with the log, so the log is
// declared before it, and conn is declared after users, engine and knobs, so it is destroyed
// before them.
class Harness : public Outbox {
 public:
  explicit Harness(const EngineConfig& e = EngineConfig(), FILE* transcript = nullptr)
      : log(transcript, true), engine(e, log) {
    // The fixed seed gives the salted users the same salts in every run, which the transcript
    // comparison needs.
    Rng rng(std::optional<uint64_t>(99), "enrol");
    users.add("admin:secret:plain", rng, nullptr);
    users.add("salty:pepper:salted", rng, nullptr);
    users.add("empty::salted", rng, nullptr);
  }
  // Knobs have to be applied and extra users added before this call, since start() already acts on
  // some knobs, such as close-at=accept. The seed fixes the server's random choices; a test that
  // needs other ones passes its own.
  void open(std::optional<uint64_t> seed = 7) {
    ConnContext ctx;
    ctx.users = &users;
    ctx.engine = &engine;
    ctx.outbox = this;
    ctx.log = &log;
    ctx.seed = seed;
    conn = std::make_unique<Conn>(1, knobs, ctx);
    conn->start(now);
  }
  // The connection id is ignored because the harness holds just one connection. Messages the
  // engine pushes by itself, such as status notifications, come back through here.
  void send(uint64_t, const Msg& m) override { conn->sendMessage(m); }
  void feed(const Bytes& wire) { conn->receive(wire.data(), wire.size(), now); }
  void feedBlock(const Bytes& block) { feed(frameBlock(block, 6, 6)); }
  // Joins the pending writes into one byte string and empties the queue. Delays and split hints
  // are not acted on, so tests of those look at output() directly. The chunks are copied to
  // lastChunks before the clear, which lets a test count the writes; the next take() replaces
  // them.
  Bytes take() {
    Bytes all;
    for (auto& c : conn->output()) append(all, c.bytes);
    lastChunks.assign(conn->output().begin(), conn->output().end());
    conn->output().clear();
    return all;
  }

  Log log;
  UserStore users;
  Engine engine;
  Knobs knobs;
  std::unique_ptr<Conn> conn;
  uint64_t now = 1000000;
  std::vector<OutChunk> lastChunks;
};

// The client's side of one in-memory connection.
struct MemClient {
  // Rejected means a proof came but did not verify. Closed and NoProof both mean that no proof
  // came, and differ in whether the server is closing or just stays quiet.
  enum Result { Ok, Rejected, Closed, NoProof };

  // Runs the whole login in the order the server expects: first challenge, peer challenge, answer,
  // proof. The record keys are stored just on Ok, so sendMessage() and messages() need a
  // successful login first.
  Result login(Harness& h, const std::string& user, const std::string& pw, uint8_t seed = 1) {
    lc = std::make_unique<LoginClient>(user, pw, randomBytes(seed));
    h.feedBlock(lc->firstChallenge());
    auto frames = splitFrames(h.take());
    // The peer challenge has to come as exactly one frame. Anything else, including nothing at
    // all, ends the login as Closed.
    if (frames.size() != 1) return Closed;
    EXPECT_EQ(frames[0].channel, 6u);
    peerChallenge = frames[0].payload;
    Bytes answer;
    EXPECT_TRUE(lc->answer(peerChallenge, answer));
    h.feedBlock(answer);
    const Bytes out = h.take();
    frames = splitFrames(out);
    if (frames.empty()) return h.conn->closing() ? Closed : NoProof;
    proof = frames[0].payload;
    // Skips the proof's frame, its 2-byte header included, and keeps what came in the same output.
    // This is normally empty; with coalesce-proof it holds the first record.
    rest.assign(out.begin() + 2 + proof.size(), out.end());
    if (!lc->checkProof(proof)) return Rejected;
    sendKeys = lc->sendKeys();
    recvKeys = lc->receiveKeys();
    return Ok;
  }
  // The constant IV keeps the client's records repeatable, which the transcript comparison depends
  // on.
  void sendMessage(Harness& h, const Msg& m) { h.feedBlock(sealRecord(sendKeys, m.flatten(), Bytes(16, 0x42))); }
  // Every message in the output (records reassembled from channel-6 frames).
  std::vector<Msg> messages(const Bytes& wire, std::string* error = nullptr) {
    // A new reader is used for each call, so wire has to begin at a record boundary. A record cut
    // off at the end is dropped without an error, and a broken one ends the loop but keeps the
    // messages before it.
    RecordReader r;
    for (const auto& f : splitFrames(wire)) r.feed(f.payload);
    std::vector<Msg> out;
    for (;;) {
      Bytes flat;
      std::string why;
      const auto res = r.next(recvKeys, flat, why);
      if (res == RecordReader::NeedMore) break;
      if (res == RecordReader::Error) {
        if (error) *error = why;
        break;
      }
      Msg m;
      EXPECT_TRUE(m.parse(flat));
      out.push_back(m);
    }
    return out;
  }

  std::unique_ptr<LoginClient> lc;
  Bytes peerChallenge, proof, rest;
  RecordKeys sendKeys, recvKeys;
};

Msg request(std::vector<uint32_t> to, uint32_t cmd, uint32_t reqId, bool replyExp = true) {
  Msg m;
  m.setU32Array(SYS_TO, to);
  m.setU32(SYS_CMD, cmd);
  m.setU32(SYS_REQID, reqId);
  m.setU32(SYS_TYPE, TYPE_REQUEST);
  // When no reply is wanted the field is left out rather than set to false.
  if (replyExp) m.setBool(SYS_REPLYEXP, true);
  m.setStringArray(SYS_TRACE, {"zelk-test"});
  return m;
}

}  // namespace

TEST(PeerLogin, PlainVariant) {
  Harness h;
  h.open();
  MemClient c;
  ASSERT_EQ(c.login(h, "admin", "secret"), MemClient::Ok);
  // The peer challenge is a 33-byte point, 32 bytes of u and a parity byte. The 43-byte proof has
  // one leading byte, then "S=" and 40 more bytes.
  EXPECT_EQ(c.peerChallenge.size(), 33u);
  EXPECT_EQ(c.proof.size(), 43u);
  EXPECT_EQ(std::string(c.proof.begin() + 1, c.proof.begin() + 3), "S=");
  EXPECT_FALSE(c.lc->salted());
  EXPECT_EQ(c.lc->masterKey(), h.conn->login().masterKey());
  EXPECT_EQ(h.conn->state(), Conn::State::Established);
}

TEST(PeerLogin, SaltedVariant) {
  // The second user has a zero-length password, which must go through the same exchange as any
  // other.
  for (const char* user : {"salty", "empty"}) {
    Harness h;
    h.open();
    MemClient c;
    ASSERT_EQ(c.login(h, user, user == std::string("salty") ? "pepper" : ""), MemClient::Ok) << user;
    // In this variant the 16-byte salt follows the 33-byte point, 49 bytes in all. The client can
    // tell the variants apart by this length.
    EXPECT_EQ(c.peerChallenge.size(), 49u);
    EXPECT_EQ(Bytes(c.peerChallenge.begin() + 33, c.peerChallenge.end()), h.users.find(user)->salt);
    EXPECT_EQ(c.proof.size(), 32u);
    EXPECT_TRUE(c.lc->salted());
    EXPECT_EQ(c.lc->masterKey(), h.conn->login().masterKey());
    EXPECT_EQ(c.lc->masterKey().size(), 32u);
  }
}

TEST(PeerLogin, WrongPasswordGetsANonMatchingProofAndClose) {
  // "nobody" is not in the user store. The server still runs the exchange to its end and sends a
  // proof of the plain size, 43 bytes, so an unknown name looks like a plain user with a wrong
  // password.
  for (const char* user : {"admin", "salty", "nobody"}) {
    Harness h;
    h.open();
    MemClient c;
    EXPECT_EQ(c.login(h, user, "wrong"), MemClient::Rejected) << user;
    EXPECT_EQ(c.proof.size(), user == std::string("salty") ? 32u : 43u);
    EXPECT_TRUE(h.conn->closing());
    EXPECT_EQ(h.conn->closeReason(), "login failed");
  }
}

TEST(PeerLogin, WrongPasswordCanCloseWithoutProof) {
  Harness h;
  // By default a wrong password still gets a proof, as in the test before. With this knob no frame
  // follows the answer, and login() reports Closed.
  ASSERT_TRUE(h.knobs.apply("bad-password=close", nullptr));
  h.open();
  MemClient c;
  EXPECT_EQ(c.login(h, "admin", "wrong"), MemClient::Closed);
}

TEST(PeerLogin, NameSuffixAfterPlusIsIgnored) {
  Harness h;
  h.open();
  MemClient c;
  EXPECT_EQ(c.login(h, "salty+ct80w", "pepper"), MemClient::Ok);
  // The server looks up the part before the plus sign. UserStore refuses a plus in a stored name,
  // so this cut cannot hide a user.
  EXPECT_EQ(h.conn->login().name(), "salty");
}

TEST(PeerLogin, NonAsciiPasswordsDoubleTheirBytes) {
  Harness h;
  Rng rng(std::optional<uint64_t>(1), "x");
  // The password holds one letter as the two UTF-8 bytes c3 a4, both above 0x7f. Client and server
  // have to treat them alike or the proof would not match. The escape \xa4 ends where it should
  // because s is not a hex digit.
  h.users.add("jose:p\xc3\xa4ss:plain", rng, nullptr);
  h.open();
  MemClient c;
  EXPECT_EQ(c.login(h, "jose", "p\xc3\xa4ss"), MemClient::Ok);
}

TEST(PeerLogin, LongUserNameSpansFrames) {
  Harness h;
  // With the 33-byte point and the closing NUL this makes 634 bytes, sent as frames of 255, 255
  // and 124. It stays below the 4096-byte limit for names.
  const std::string name(600, 'u');
  Rng rng(std::optional<uint64_t>(1), "x");
  h.users.add(name + ":pw:salted", rng, nullptr);
  h.open();
  MemClient c;
  EXPECT_EQ(c.login(h, name, "pw"), MemClient::Ok);
}

// A shared u with a zero top byte gives a 31-byte master key, taken as it is on both sides.
TEST(PeerLogin, ShortMasterKey) {
  bool seen = false;
  // About one shared value in 256 has a zero top byte, so the loop varies the server's seed while
  // the client's stays at 5 until one turns up. Seeds are fixed, so each run stops at the same
  // one.
  for (uint64_t seed = 1; seed < 3000 && !seen; ++seed) {
    Harness h;
    h.open(seed);
    MemClient c;
    ASSERT_EQ(c.login(h, "admin", "secret", 5), MemClient::Ok);
    if (h.conn->login().masterKey().size() == 31) {
      seen = true;
      // A reply shows that the record keys derived from the short master key agree in both
      // directions, not just the proof.
      c.sendMessage(h, request({24, 2}, CMD_GET, 1));
      const auto replies = c.messages(h.take());
      ASSERT_EQ(replies.size(), 1u);
    }
  }
  EXPECT_TRUE(seen);
}

TEST(PeerLogin, SameSeedsGiveTheSameTranscript) {
  std::string texts[2];
  for (std::string& text : texts) {
    FILE* f = std::tmpfile();
    {
      // The inner block ends the harness before the file is read back, so nothing writes to the
      // transcript after the rewind.
      Harness h(EngineConfig(), f);
      h.open(42);
      MemClient c;
      ASSERT_EQ(c.login(h, "salty", "pepper", 9), MemClient::Ok);
      c.sendMessage(h, request({24, 2}, CMD_GET, 5));
      h.take();
    }
    std::rewind(f);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  // Both random sources are fixed, 42 for the server and 9 for the client. A difference therefore
  // means that something else, such as the time or an address, got into the transcript.
  EXPECT_EQ(texts[0], texts[1]);
  EXPECT_NE(texts[0].find("S>C peer challenge (salted)"), std::string::npos);
  EXPECT_NE(texts[0].find("C>S message"), std::string::npos);
  EXPECT_NE(texts[0].find("SYS_REQID u = 5"), std::string::npos);
}

// Bad input closes the connection with a reason; nothing is answered.
TEST(PeerBadInput, ClosesWithAReason) {
  const Curve& curve = Curve::get();
  const Bytes goodA = LoginClient("admin", "secret", randomBytes(3)).ownPoint();
  // Builds a first challenge by hand, as the point, the name and a NUL. This allows points that
  // LoginClient would not produce.
  auto challenge = [](const Bytes& a33, const std::string& user) {
    Bytes b = a33;
    append(b, user);
    b.push_back(0);
    return b;
  };
  Bn zero = bnFromU64(0);
  const Bytes smallOrder = curve.encode(curve.fromU(zero.get(), 0).get());
  // BN_dec2bn allocates the number because raw starts as null; raw is then handed to the Bn.
  BIGNUM* raw = nullptr;
  BN_dec2bn(&raw, "325606250916557431795983626356110631294008115727848805560023387167927233504");
  Bn u8(raw);
  // The sum has a part from the base point and a part from outside its subgroup. It is not of
  // small order itself, so it gets past that check and has to be caught by the subgroup check.
  const Bytes mixed = curve.encode(curve.add(curve.base().get(), curve.fromU(u8.get(), 0).get()).get());
  Bytes parity2 = goodA;
  // Byte 32 is the parity byte, after the 32 bytes of u.
  parity2[32] = 2;
  // 32 bytes of 0xFF are the largest number that fits, hence not below p.
  Bytes bigU(32, 0xFF);
  bigU.push_back(0);

  struct Case {
    const char* name;
    Bytes wire;
    const char* reason;
  };
  // Each row is wrong in one way, so the reason shows which check fired. In "endless name" the
  // first 33 of 5000 bytes count as the point and the other 4967 as a name without a NUL. The
  // limit must therefore act while the name is still growing, or the server would buffer it
  // without end.
  std::vector<Case> cases = {
      {"wrong channel", frameBlock(challenge(goodA, "admin"), 7, 7), "frame on channel 7"},
      {"channel 255 first", frameBlock(challenge(goodA, "admin"), 255, 255), "frame on channel 255"},
      {"small-order A", frameBlock(challenge(smallOrder, "admin"), 6, 6), "client key point has small order"},
      {"mixed-order A", frameBlock(challenge(mixed, "admin"), 6, 6),
       "client key point lies outside the base point's subgroup"},
      {"parity 2", frameBlock(challenge(parity2, "admin"), 6, 6), "client key point: parity byte is not 0 or 1"},
      {"u above p", frameBlock(challenge(bigU, "admin"), 6, 6), "client key point: u is not below p"},
      {"bytes after NUL", frameBlock(cat(challenge(goodA, "admin"), Bytes{1}), 6, 6),
       "first challenge: bytes after the user name's NUL"},
      {"endless name", frameBlock(Bytes(5000, 'x'), 6, 6), "first challenge: user name longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    // Closing is final, so each case gets a new connection.
    Harness h;
    h.open();
    h.feed(c.wire);
    EXPECT_TRUE(h.conn->closing()) << c.name;
    EXPECT_EQ(h.conn->closeReason(), c.reason) << c.name;
    EXPECT_TRUE(h.take().empty()) << c.name;
  }
}

TEST(PeerBadInput, AfterLogin) {
  const RecordKeys wrongKeys = RecordKeys::fromBlock(Bytes(36, 1));
  struct Case {
    const char* name;
    // A function rather than ready bytes, because the keys for a properly sealed record exist only
    // after that case's login.
    std::function<Bytes(const MemClient&)> wire;
    const char* reason;
  };
  // The prefix of the reason tells the layer: "record:" comes from opening a record, "malformed
  // message:" from parsing one that opened correctly. The last case is sealed with the right keys,
  // so the channel number is its one fault.
  const std::vector<Case> cases = {
      {"record under other keys", [&](const MemClient&) { return frameBlock(sealRecord(wrongKeys, toBytes("M2"), Bytes(16, 0)), 6, 6); },
       "record: bad MAC"},
      {"L = 0", [](const MemClient&) { return frameBlock(Bytes(18, 0), 6, 6); }, "record: bad record length 0"},
      {"L = 17", [](const MemClient&) { return frameBlock(cat(Bytes{0, 17}, Bytes(16, 0)), 6, 6); },
       "record: bad record length 17"},
      {"no M2 magic", [](const MemClient& c) { return frameBlock(sealRecord(c.sendKeys, toBytes("X2"), Bytes(16, 0)), 6, 6); },
       "malformed message: bad magic"},
      {"one-byte message", [](const MemClient& c) { return frameBlock(sealRecord(c.sendKeys, toBytes("M"), Bytes(16, 0)), 6, 6); },
       "malformed message: no M2 magic"},
      {"truncated message", [](const MemClient& c) { return frameBlock(sealRecord(c.sendKeys, toBytes("M2\x01\x00"), Bytes(16, 0)), 6, 6); },
       "malformed message: trailing bytes"},
      {"wrong channel", [](const MemClient& c) { return frameBlock(sealRecord(c.sendKeys, toBytes("M2"), Bytes(16, 0)), 5, 5); },
       "frame on channel 5"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.open();
    MemClient client;
    ASSERT_EQ(client.login(h, "admin", "secret"), MemClient::Ok);
    h.feed(c.wire(client));
    EXPECT_TRUE(h.conn->closing()) << c.name;
    EXPECT_EQ(h.conn->closeReason(), c.reason) << c.name;
  }
}

TEST(PeerBadInput, DuringTheHandshake) {
  {  // an answer one byte too long
    Harness h;
    h.open();
    LoginClient lc("admin", "secret", randomBytes(1));
    h.feedBlock(lc.firstChallenge());
    h.take();
    // The content is just zeros, but the reason names the length, so the length is checked before
    // the answer is.
    h.feedBlock(Bytes(25, 0));
    EXPECT_EQ(h.conn->closeReason(), "answer of 25 bytes, expected 24");
  }
  {  // an answer split over two frames is taken
    Harness h;
    h.open();
    LoginClient lc("admin", "secret", randomBytes(1));
    h.feedBlock(lc.firstChallenge());
    Bytes answer;
    ASSERT_TRUE(lc.answer(splitFrames(h.take())[0].payload, answer));
    // 10 + 14 bytes make up the expected 24. The server has to wait after the first part instead
    // of taking it as a short answer.
    h.feedBlock(Bytes(answer.begin(), answer.begin() + 10));
    h.feedBlock(Bytes(answer.begin() + 10, answer.end()));
    EXPECT_EQ(h.conn->state(), Conn::State::Established);
  }
  {  // the first challenge in one-byte TCP pieces, and an empty frame before it
    Harness h;
    h.open();
    LoginClient lc("admin", "secret", randomBytes(1));
    // A zero length on channel 6. It must be passed over and not be taken as a challenge without
    // content.
    Bytes wire{0, 6};
    append(wire, frameBlock(lc.firstChallenge(), 6, 6));
    for (uint8_t b : wire) h.feed(Bytes{b});
    EXPECT_EQ(splitFrames(h.take()).size(), 1u);
    EXPECT_EQ(h.conn->state(), Conn::State::WaitAnswer);
  }
}

TEST(PeerEngine, VersionStatusAndUnknownPaths) {
  EngineConfig e;
  e.version = "7.1";
  e.dataPath = "/srv/zelk/";
  Harness h(e);
  h.open();
  MemClient c;
  ASSERT_EQ(c.login(h, "admin", "secret"), MemClient::Ok);

  c.sendMessage(h, request({24, 2}, CMD_GET, 11));
  auto r = c.messages(h.take());
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].getU32(SYS_REQID), 11u);
  EXPECT_EQ(r[0].getU32(SYS_TYPE), TYPE_REPLY);
  EXPECT_EQ(r[0].getU32(SYS_STATUS), STATUS_OK);
  EXPECT_EQ(r[0].getString(VERSION_TEXT), "7.1");
  // The request's destination path is not copied into the reply.
  EXPECT_FALSE(r[0].has(SYS_TO));

  c.sendMessage(h, request({103, 100}, CMD_GET, 12));
  r = c.messages(h.take());
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0].getBool(STATUS_ENABLED));
  EXPECT_EQ(r[0].getString(STATUS_DATAPATH), "/srv/zelk/");
  EXPECT_NE(r[0].getString(STATUS_TEXT).find("running"), std::string::npos);
  EXPECT_EQ(r[0].getU32(STATUS_INSTANCE), 1u);

  // An unknown path fails with ERROR_BRKPATH. The later CMD_SET goes to a path that exists but
  // does not support the command, and gets ERROR_NOTIMP instead.
  c.sendMessage(h, request({103, 7}, CMD_GETALL, 13));
  r = c.messages(h.take());
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].getU32(SYS_STATUS), STATUS_ERROR);
  EXPECT_EQ(r[0].getU32(SYS_ERRNO), ERROR_BRKPATH);

  c.sendMessage(h, request({24, 2}, CMD_SET, 14));
  r = c.messages(h.take());
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].getU32(SYS_ERRNO), ERROR_NOTIMP);

  // No reply without SYS_REPLYEXP.
  c.sendMessage(h, request({24, 2}, CMD_GET, 15, false));
  EXPECT_TRUE(h.take().empty());
  // Leaving out the reply is normal behaviour, not an error, so the connection stays open.
  EXPECT_FALSE(h.conn->closing());
}

TEST(PeerEngine, StatusSubscriptionPushesChanges) {
  Harness h;
  h.open();
  MemClient c;
  ASSERT_EQ(c.login(h, "admin", "secret"), MemClient::Ok);
  Msg sub = request({103, 100}, CMD_SUBSCRIBE, 0, false);
  // The subscriber's own path. It comes back as SYS_TO in each notification, which is how the
  // client knows where to deliver it.
  sub.setU32Array(SYS_FROM, {1005});
  c.sendMessage(h, sub);
  EXPECT_TRUE(h.take().empty());
  EXPECT_EQ(h.engine.statusSubscribers(), 1u);
  // The harness is passed as the Outbox, so the notification goes through Harness::send() into the
  // connection and can be taken from its output.
  h.engine.setStatus(true, "data/", "stopped", 2, h);
  auto r = c.messages(h.take());
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].getU32Array(SYS_TO), std::vector<uint32_t>{1005});
  EXPECT_EQ(r[0].getU32(SYS_CMD), CMD_NOTIFY);
  EXPECT_TRUE(r[0].getBool(STATUS_ENABLED));
  EXPECT_TRUE(r[0].has(STATUS_ENABLED));
  EXPECT_EQ(r[0].getString(STATUS_TEXT), "stopped");
  EXPECT_EQ(r[0].getU32(STATUS_INSTANCE), 2u);
  // Nothing in the harness reports a closed connection to the engine, so the test does it by hand,
  // with the id 1 that open() assigns. The subscription must go with the connection, or later
  // changes would be sent to one that no longer exists.
  h.engine.onClosed(1);
  EXPECT_EQ(h.engine.statusSubscribers(), 0u);
}

TEST(PeerEngine, EchoCarriesTheFieldsBack) {
  EngineConfig e;
  e.echo = true;
  Harness h(e);
  h.open();
  MemClient c;
  ASSERT_EQ(c.login(h, "admin", "secret"), MemClient::Ok);
  // Neither the path nor the command is one the engine answers in the other tests; with echo on it
  // replies anyway.
  Msg m = request({77, 1}, 0x1234, 99);
  m.setString(STD_NAME, "hello");
  // 300 bytes do not fit the 1-byte length or a single frame, and the 64-bit value below needs
  // more than 32 bits, so a cut at either size would show.
  m.setRaw(0x30000042, Bytes(300, 0xAB));
  m.setU64(0x10000003, 0x123456789ull);
  c.sendMessage(h, m);
  auto r = c.messages(h.take());
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].getU32(SYS_REQID), 99u);
  EXPECT_EQ(r[0].getU32(SYS_TYPE), TYPE_REPLY);
  EXPECT_EQ(r[0].getU32(SYS_STATUS), STATUS_OK);
  EXPECT_EQ(r[0].getString(STD_NAME), "hello");
  EXPECT_EQ(r[0].getU64(0x10000003), 0x123456789ull);
  EXPECT_EQ(r[0].getU32(SYS_CMD), 0x1234u);
  // The two fields that steer delivery are left out of the echo, unlike the command and the
  // payload.
  EXPECT_FALSE(r[0].has(SYS_TO));
  EXPECT_FALSE(r[0].has(SYS_REPLYEXP));

}

TEST(PeerEngine, LargestReplyAndTooBig) {
  Harness h;
  h.open();
  MemClient c;
  ASSERT_EQ(c.login(h, "admin", "secret"), MemClient::Ok);
  // A reply of exactly 65499 flat bytes still fits one record.
  Msg probe = Engine::reply(request({24, 2}, CMD_GET, 300));
  // The sample length must lie between 256 and 65535, like the real one, so that both use a 2-byte
  // length field. A shorter sample would measure the overhead one byte too small. The request ids
  // 300 and 301 are both above 255 and so take the same space.
  probe.setString(VERSION_TEXT, std::string(1000, 'v'));
  const size_t overhead = probe.flatSize() - 1000;
  h.engine.setVersion(std::string(kMaxFlat - overhead, 'v'));
  c.sendMessage(h, request({24, 2}, CMD_GET, 300));
  auto r = c.messages(h.take());
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0].has(SYS_ERRNO));
  EXPECT_EQ(r[0].getString(VERSION_TEXT).size(), kMaxFlat - overhead);
  // The full-size record is still queued as one write.
  EXPECT_EQ(h.lastChunks.size(), 1u);
  // One byte more becomes ERROR_TOOBIG, and the connection goes on.
  h.engine.setVersion(std::string(kMaxFlat - overhead + 1, 'v'));
  // 65500 + 20 is already 65520, so a full block of padding would raise L to 65536, which two
  // bytes cannot hold. The error reply is small and keeps the request id, so the client can match
  // it.
  c.sendMessage(h, request({24, 2}, CMD_GET, 301));
  r = c.messages(h.take());
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].getU32(SYS_ERRNO), ERROR_TOOBIG);
  EXPECT_EQ(r[0].getU32(SYS_REQID), 301u);
  EXPECT_FALSE(h.conn->closing());
}

// Knobs that end the connection at a login step.
TEST(PeerKnobs, CloseAtEachStep) {
  struct Case {
    const char* knob;
    MemClient::Result result;
    size_t framesBeforeClose;  // frames the client got in all
  };
  // With close-at=proof the login still counts as Ok, since the proof is delivered before the
  // close. The step named by the other values is where the exchange stops: at "answer" the client
  // has just the peer challenge.
  const Case cases[] = {
      {"close-at=accept", MemClient::Closed, 0},
      {"close-at=challenge", MemClient::Closed, 0},
      {"close-at=peer-challenge", MemClient::Closed, 1},
      {"close-at=answer", MemClient::Closed, 1},
      {"close-at=proof", MemClient::Ok, 2},
      {"no-proof", MemClient::NoProof, 1},
  };
  for (const Case& c : cases) {
    Harness h;
    ASSERT_TRUE(h.knobs.apply(c.knob, nullptr));
    h.open();
    // This knob closes within open(), before the client has sent anything, so there is no exchange
    // to run.
    if (std::string(c.knob) == "close-at=accept") {
      EXPECT_TRUE(h.conn->closing());
      continue;
    }
    LoginClient lc("admin", "secret", randomBytes(1));
    h.feedBlock(lc.firstChallenge());
    size_t frames = splitFrames(h.take()).size();
    // One frame alone does not mean the login goes on: with close-at=peer-challenge it arrives and
    // the connection is closing already.
    if (frames == 1 && !h.conn->closing()) {
      Bytes answer;
      ASSERT_TRUE(lc.answer(h.conn->login().peerChallenge(), answer));
      h.feedBlock(answer);
      frames += splitFrames(h.take()).size();
    }
    EXPECT_EQ(frames, c.framesBeforeClose) << c.knob;
    EXPECT_EQ(h.conn->closing(), c.result != MemClient::NoProof) << c.knob;
    if (c.result == MemClient::NoProof) {
      // A withheld proof leaves the connection open but waiting. Any data from the client then
      // closes it, because without the proof the client has no ground to send records.
      EXPECT_EQ(h.conn->state(), Conn::State::Silent);
      h.feedBlock(Bytes(50, 1));  // an early record
      EXPECT_EQ(h.conn->closeReason(), "data from the client while its proof is withheld");
    }
  }
}

TEST(PeerKnobs, WrongProof) {
  for (const char* user : {"admin", "salty"}) {
    Harness h;
    ASSERT_TRUE(h.knobs.apply("wrong-proof", nullptr));
    h.open();
    MemClient c;
    // The passwords are right, so the rejection comes from the knob alone. The false proof has the
    // normal size for its variant, which means the client must compare its content.
    EXPECT_EQ(c.login(h, user, user == std::string("admin") ? "secret" : "pepper"), MemClient::Rejected) << user;
    EXPECT_EQ(c.proof.size(), user == std::string("admin") ? 43u : 32u);
    EXPECT_EQ(h.conn->closeReason(), "knob wrong-proof");
  }
}

TEST(PeerKnobs, ChallengeDelayAndSplitWrites) {
  Harness h;
  ASSERT_TRUE(h.knobs.apply("challenge-delay=3500", nullptr));
  ASSERT_TRUE(h.knobs.apply("split-writes=250", nullptr));
  h.open();
  LoginClient lc("admin", "secret", randomBytes(1));
  h.feedBlock(lc.firstChallenge());
  // Read without take(), which would drop the timing. The reference below stays valid because the
  // queue is not cleared.
  ASSERT_EQ(h.conn->output().size(), 1u);
  const OutChunk& chunk = h.conn->output().front();
  // The knob is in milliseconds and the chunk in microseconds on the clock passed to the
  // connection: 3500 becomes 3500000 after now.
  EXPECT_EQ(chunk.notBeforeUs, h.now + 3500000);
  EXPECT_TRUE(chunk.split);
  EXPECT_EQ(chunk.gapUs, 250u);
}

TEST(PeerKnobs, CoalescedProofAndRecord) {
  Harness h;
  ASSERT_TRUE(h.knobs.apply("coalesce-proof", nullptr));
  h.open();
  MemClient c;
  ASSERT_EQ(c.login(h, "admin", "secret"), MemClient::Ok);
  ASSERT_EQ(h.lastChunks.size(), 1u);  // one write
  // login() has already consumed the proof's frame, so the bytes left over must hold the first
  // record, complete and readable with the new keys.
  const auto msgs = c.messages(c.rest);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].getString(STD_DESCR), "sent with the proof");
  EXPECT_EQ(h.conn->recordsSent(), 1u);
}

TEST(PeerKnobs, BrokenRecords) {
  struct Case {
    const char* knob;
    const char* reason;
  };
  // The reason for len-odd is empty because its length is not fixed by the knob's name. That case
  // is checked by a rule instead of by text.
  const Case cases[] = {
      {"bad-mac", "bad MAC"},
      {"bad-padding", "bad padding"},
      {"len-0", "bad record length 0"},
      {"len-16", "bad record length 16"},
      {"len-65535", "bad record length 65535"},
      {"len-odd", ""},
  };
  for (const Case& c : cases) {
    Harness h;
    ASSERT_TRUE(h.knobs.apply(c.knob, nullptr));
    // Limits the fault to the second record, so the first exchange proves that the keys and the
    // connection work.
    ASSERT_TRUE(h.knobs.apply("record=2", nullptr));
    h.open();
    MemClient client;
    ASSERT_EQ(client.login(h, "admin", "secret"), MemClient::Ok);
    client.sendMessage(h, request({24, 2}, CMD_GET, 1));
    EXPECT_EQ(client.messages(h.take()).size(), 1u) << c.knob;  // record 1 is sound
    client.sendMessage(h, request({24, 2}, CMD_GET, 2));
    const Bytes wire = h.take();
    std::string error;
    EXPECT_TRUE(client.messages(wire, &error).empty()) << c.knob;
    if (*c.reason) {
      EXPECT_EQ(error, c.reason) << c.knob;
    } else {
      // The fixed text is 18 characters long and the number follows it. The ASSERT comes first
      // because std::stoul throws if no digits are there. A remainder of 1 means the length is one
      // above a multiple of 16.
      ASSERT_EQ(error.compare(0, 18, "bad record length "), 0) << error;
      EXPECT_EQ(std::stoul(error.substr(18)) % 16, 1u) << error;
    }
    // Sent whole, from a frame boundary.
    bool partial = true;
    // partial starts as true, so the check also fails if splitFrames() does not set it.
    splitFrames(wire, &partial);
    EXPECT_FALSE(partial);
  }
}

TEST(PeerKnobs, TwoRecordsInOneFrameAndContinuation255) {
  Harness h;
  ASSERT_TRUE(h.knobs.apply("two-in-frame", nullptr));
  ASSERT_TRUE(h.knobs.apply("continuation-255", nullptr));
  h.open();
  MemClient c;
  ASSERT_EQ(c.login(h, "admin", "secret"), MemClient::Ok);
  c.sendMessage(h, request({24, 2}, CMD_GET, 1));
  EXPECT_TRUE(h.take().empty());  // held for the next record
  c.sendMessage(h, request({24, 2}, CMD_GET, 2));
  const Bytes wire = h.take();
  const auto frames = splitFrames(wire);
  ASSERT_EQ(frames.size(), 1u);
  // Two records in one payload: the reader has to go on with the bytes left after the first
  // instead of dropping them.
  EXPECT_EQ(c.messages(wire).size(), 2u);

  // A record longer than a frame continues on channel 255.
  Msg big = request({24, 2}, CMD_GET, 3);
  // The version text alone is longer than two full frames of 255, so the record takes at least
  // three. It is also too long to share a frame, and goes out at once although two-in-frame is
  // still on.
  h.engine.setVersion(std::string(600, 'v'));
  c.sendMessage(h, big);
  const Bytes more = h.take();
  const auto parts = splitFrames(more);
  ASSERT_GE(parts.size(), 3u);
  EXPECT_EQ(parts[0].channel, 6u);
  EXPECT_EQ(parts[1].channel, 255u);
}

TEST(PeerKnobs, NeverReplyAndCloses) {
  {
    Harness h;
    ASSERT_TRUE(h.knobs.apply("never-reply", nullptr));
    h.open();
    MemClient c;
    ASSERT_EQ(c.login(h, "admin", "secret"), MemClient::Ok);
    c.sendMessage(h, request({24, 2}, CMD_GET, 1));
    // The request is accepted and then met with silence, which is what a client's timeout has to
    // deal with; the connection stays open.
    EXPECT_TRUE(h.take().empty());
    EXPECT_FALSE(h.conn->closing());
  }
  {
    Harness h;
    ASSERT_TRUE(h.knobs.apply("close-after-reply", nullptr));
    h.open();
    MemClient c;
    ASSERT_EQ(c.login(h, "admin", "secret"), MemClient::Ok);
    c.sendMessage(h, request({24, 2}, CMD_GET, 1));
    // The reply arrives whole before the close takes effect, so it must be queued before the
    // connection is marked as closing.
    EXPECT_EQ(c.messages(h.take()).size(), 1u);
    EXPECT_EQ(h.conn->closeReason(), "knob close-after-reply");
  }
  {
    Harness h;
    ASSERT_TRUE(h.knobs.apply("close-mid-record", nullptr));
    h.open();
    MemClient c;
    ASSERT_EQ(c.login(h, "admin", "secret"), MemClient::Ok);
    c.sendMessage(h, request({24, 2}, CMD_GET, 1));
    const Bytes half = h.take();
    EXPECT_FALSE(half.empty());
    // Some bytes came, but they do not make up a record. The client's reader is left waiting for
    // more, and no message results.
    EXPECT_TRUE(c.messages(half).empty());
    EXPECT_EQ(h.conn->closeReason(), "knob close-mid-record");
  }
}

TEST(PeerKnobs, Parsing) {
  Knobs k;
  std::string why;
  EXPECT_TRUE(k.apply("close-at=answer", &why));
  EXPECT_EQ(k.closeAt, CloseAt::Answer);
  EXPECT_FALSE(k.apply("close-at=later", &why));
  // A knob that is a plain switch refuses a value, while record counts from 1 and so refuses 0.
  EXPECT_FALSE(k.apply("wrong-proof=1", &why));
  EXPECT_FALSE(k.apply("record=0", &why));
  EXPECT_FALSE(k.apply("challenge-delay=x", &why));
  EXPECT_FALSE(k.apply("frobnicate", &why));
  EXPECT_EQ(why, "unknown knob: frobnicate");
  EXPECT_TRUE(k.apply("none", &why));
  // "none" takes back the close-at=answer set at the start; the failed calls in between did not
  // matter.
  EXPECT_EQ(k.closeAt, CloseAt::None);
}

TEST(PeerUsers, Specs) {
  UserStore s;
  Rng rng(std::optional<uint64_t>(3), "u");
  std::string why;
  EXPECT_TRUE(s.add("a:b", rng, &why));
  // The name ends at the first colon, and a final ":plain" or ":salted" is taken as the variant.
  // What lies between is the password, so it may contain colons, as in x:y, or be empty, as for d.
  // Without a variant the user is plain.
  EXPECT_TRUE(s.add("c:x:y:salted", rng, &why));
  EXPECT_TRUE(s.add("d::plain", rng, &why));
  EXPECT_FALSE(s.add("nopassword", rng, &why));
  EXPECT_FALSE(s.add(":pw", rng, &why));
  // A login name is cut at its plus sign, so a user stored under such a name could not be found.
  EXPECT_FALSE(s.add("a+b:pw", rng, &why));
  EXPECT_EQ(s.find("a")->password, "b");
  EXPECT_EQ(s.find("a")->variant, Variant::Plain);
  EXPECT_EQ(s.find("c")->password, "x:y");
  EXPECT_EQ(s.find("c")->variant, Variant::Salted);
  EXPECT_EQ(s.find("c")->salt.size(), 16u);
  // The verifier depends on the name, the password and the salt, so it can be recomputed here from
  // the stored salt even though that was drawn at random.
  EXPECT_EQ(s.find("c")->verifier, saltedVerifier("c", "x:y", s.find("c")->salt));
  EXPECT_EQ(s.find("d")->password, "");
}
