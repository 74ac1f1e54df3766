// SecConn against the test server's own connection code run in memory (its codec, framing,
// records and OpenSSL crypto share nothing with the client): every split of the server's
// byte stream, records cut into tiny frames, several records in one frame, bad record
// lengths, and what the server decodes of the client's records.
#include "message/vocabulary.h"
#include "net/secconn.h"
#include "tests/net/net_test_env.h"
#include "tests/net/wire_frames.h"
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "program/connection.h"
#include "wire/framing.h"
#include "wire/m2.h"
#include "wire/vocab.h"

using nettest::blocksOf;
using nettest::NetEnv;

namespace {

// Joins a client SecConn on fake sockets to the server's connection object in one process, without
// threads or a network. exchange() carries bytes both ways until neither side has more to say,
// while deliver() feeds chosen bytes to the client as read events. After a login, a test either
// takes server records with serverSends() and cuts them anew with frames(), or examines what the
// client wrote to its fake socket. The fixture's vectors collect completions, close reasons and
// messages. A test that calls TearDown() and SetUp() for a new connection must clear those it
// checks and set clientSent back to 0.
std::string str(const peer::Bytes& b) { return std::string((const char*)b.data(), b.size()); }

// Cuts block into frames of a length byte, a channel byte and up to size payload bytes: 5 bytes at
// size 2 give payloads of 2, 2 and 1. size must be 1 to 255, as 0 would never advance and more
// would not fit the length byte. An empty block gives no frame.
std::string frames(const std::string& block, size_t size, uint8_t channel = 6) {
  std::string out;
  for (size_t at = 0; at < block.size(); at += size) {
    std::string piece = block.substr(at, size);
    out += (char)piece.size();
    out += (char)channel;
    out += piece;
  }
  return out;
}

// The server end of one connection: bytes go in through receive() and come out through take().
// conn is given pointers to users, engine and log, so it is declared after them and is destroyed
// first.
class InMemoryPeer : public peer::Outbox {
public:
  explicit InMemoryPeer(const peer::Knobs& k = peer::Knobs()) : log(nullptr, true), engine(config(), log), knobs(k) {
    // Fixed seeds, 99 here and 7 for the connection, keep the server's random choices the same in
    // every run.
    peer::Rng rng(std::optional<uint64_t>(99), "enrol");
    users.add("admin:secret:plain", rng, nullptr);
    users.add("ops:pw:salted", rng, nullptr);
    peer::ConnContext ctx;
    ctx.users = &users;
    ctx.engine = &engine;
    ctx.outbox = this;
    ctx.log = &log;
    ctx.seed = 7;
    conn = std::make_unique<peer::Conn>(1, knobs, ctx);
    conn->start(now);
  }
  // Static because the constructor calls it while the members are still being initialised. With
  // echo on, a request to a path without a handler comes back as its own reply.
  static peer::EngineConfig config() {
    peer::EngineConfig c;
    c.echo = true;
    return c;
  }
  // There is only one connection, so the id that the engine names is ignored.
  void send(uint64_t, const peer::Msg& m) override { conn->sendMessage(m); }
  void receive(const std::string& bytes) { conn->receive((const uint8_t*)bytes.data(), bytes.size(), now); }
  // Joins the queued output and empties the queue, so a second call gives only what was produced
  // since.
  std::string take() {
    std::string all;
    for (auto& c : conn->output()) all += str(c.bytes);
    conn->output().clear();
    return all;
  }

  peer::Log log;
  peer::UserStore users;
  peer::Engine engine;
  peer::Knobs knobs;
  std::unique_ptr<peer::Conn> conn;
  // Handed to the connection as the current time; the tests never move it, so no time passes for
  // the server.
  uint64_t now = 1000000;
};

// Holds the client side. The connection is made and its listeners are attached in SetUp(), but the
// login starts only when a test asks for it.
class SecConnPeer : public ::testing::Test {
protected:
  void SetUp() override {
    medium = new Medium;
    env.sockets.connectResult = 0;
    medium->connect(0x0100007F, 8291);
    conn = newSecConn(medium);
    closeSub = conn->addCloseListener([this](string r) {
      reasons.push_back(r.c_str());
      if (onClose) onClose();
    });
    conn->setMessageCallback([this](nv::message& m) {
      // The copy is stored before the hook runs, because a hook may release the connection, and
      // the message with it.
      messages.push_back(m);
      if (onMessage) onMessage(m);
    });
  }
  // Drops the close listener first, then the connection, then its medium. Running it twice is
  // harmless, which the tests that rebuild the connection midway depend on. It leaves the
  // collected results alone.
  void TearDown() override {
    closeSub = nullptr;
    conn = nullptr;
    medium = nullptr;
  }
  SecConn* sec() { return static_cast<SecConn*>(conn.get()); }

  // Client bytes to the server; the server's bytes back to the client, cut into reads of
  // the sizes split gives (all at once when it gives 0).
  void exchange(InMemoryPeer& server, const std::function<size_t()>& split = nullptr) {
    // The limit of 20 rounds keeps two sides that go on answering each other from hanging the
    // test.
    for (int round = 0; round < 20; ++round) {
      std::string& out = env.sockets.last().sent;
      // sent holds everything the client ever wrote on this socket, so only the part past
      // clientSent is new.
      std::string toServer = out.substr(clientSent);
      clientSent = out.size();
      if (!toServer.empty()) server.receive(toServer);
      std::string toClient = server.take();
      if (toServer.empty() && toClient.empty()) return;
      deliver(toClient, split);
    }
  }
  void deliver(const std::string& bytes, const std::function<size_t()>& split = nullptr) {
    // A read event can run callbacks that close or release the medium, so both are checked before
    // each piece and the rest is then dropped.
    for (size_t at = 0; at < bytes.size() && medium && medium->isOpen();) {
      size_t n = split ? split() : bytes.size();
      // A size of 0, or one beyond the end, means all that is left: 10 bytes with a split of 4
      // arrive as 4, 4 and 2.
      if (n == 0 || n > bytes.size() - at) n = bytes.size() - at;
      env.sockets.last().incoming.push_back(bytes.substr(at, n));
      env.sockets.post(NET_FD_READ);
      at += n;
    }
  }
  bool login(InMemoryPeer& server, const char* user = "admin", const char* password = "secret",
             const std::function<size_t()>& split = nullptr) {
    conn->start(user, password, [this](bool ok) { completions.push_back(ok); });
    exchange(server, split);
    // True only for exactly one completion with true, so completions must be empty before the
    // call.
    return completions.size() == 1 && completions[0];
  }
  // What the server sends after the login, as a client stream.
  std::string serverSends(InMemoryPeer& server, const std::vector<peer::Msg>& msgs) {
    for (const peer::Msg& m : msgs) server.conn->sendMessage(m);
    return server.take();
  }
  // An unrequested message as the server would send it; the id in 0x08FE7003 lets a test check the
  // order of arrival.
  static peer::Msg push(uint32_t id, const std::string& text) {
    peer::Msg m;
    m.setU32(peer::SYS_TYPE, 1);
    m.setU32(peer::SYS_CMD, peer::CMD_NOOP);
    m.setU32(0x08FE7003, id);
    m.setString(peer::STD_DESCR, text);
    return m;
  }

  // Declared before the pointers below, so the sockets and the client context outlive the medium
  // and the connection.
  NetEnv env;
  Ptr<Medium> medium;
  Ptr<Connection> conn;
  Ptr<IBase> closeSub;
  size_t clientSent = 0;
  std::vector<bool> completions;
  std::vector<std::string> reasons;
  std::vector<nv::message> messages;
  std::function<void()> onClose;
  std::function<void(nv::message&)> onMessage;
};

TEST_F(SecConnPeer, LoginInBothVariantsUnderEverySplit) {
  std::mt19937 rng(5);
  for (int round = 0; round < 12; ++round) {
    for (const char* user : {"admin", "ops"}) {
      TearDown();
      SetUp();
      completions.clear();
      clientSent = 0;
      InMemoryPeer server;
      // Round 0 delivers single bytes, which covers every split position once; later rounds take
      // random pieces of 1 to 40 bytes.
      std::function<size_t()> split = [&] { return (size_t)(round == 0 ? 1 : 1 + rng() % 40); };
      bool salted = std::string(user) == "ops";
      ASSERT_TRUE(login(server, user, salted ? "pw" : "secret", split)) << user << " round " << round;
      EXPECT_EQ(sec()->getState(), SecConn::Established);
      EXPECT_EQ(server.conn->state(), peer::Conn::State::Established);
    }
  }
}

TEST_F(SecConnPeer, ServerDecodesTheClientsRecordsWithOneTraceEntry) {
  InMemoryPeer server;
  ASSERT_TRUE(login(server));
  nv::message request;
  // Path 77 has no handler, so the server echoes the request, and the reply shows what it decoded,
  // the trace included.
  request.setU32Array1(nv::SYS_TO, 77);
  request.setU32(nv::SYS_CMD, nv::CMD_GET);
  request.setBool(nv::SYS_REPLYEXP, true);
  request.setU32(nv::SYS_REQID, 9);
  request.setString(0x20FE7004, "hello");
  EXPECT_EQ(conn->send(request), 0u);
  // The same object is sent again: if send() added the trace entry to it and not to a copy, the
  // second echo would carry two entries.
  EXPECT_EQ(conn->send(request), 0u);
  exchange(server);
  ASSERT_EQ(messages.size(), 2u);
  for (const nv::message& m : messages) {
    EXPECT_EQ(m.getU32(nv::SYS_REQID, 0), 9u);
    EXPECT_STREQ(m.getString(0x20FE7004).c_str(), "hello");
    vector<string> trace = m.getStringArray(nv::SYS_TRACE);
    ASSERT_EQ(trace.size(), 1u) << "one entry per send; the caller's message is not changed";
    EXPECT_STREQ(trace[0].c_str(), "zelk-1.0");
  }
}

TEST_F(SecConnPeer, RecordsInTinyFramesArriveWhenTheirLastByteDoes) {
  InMemoryPeer server;
  ASSERT_TRUE(login(server));
  // 700 characters do not fit one frame, and blocksOf still gives a single block: the server's
  // framing is undone, so the record can be framed again in every size.
  std::vector<std::string> blocks = blocksOf(serverSends(server, {push(1, std::string(700, 'x'))}));
  ASSERT_EQ(blocks.size(), 1u);
  // Frames of 1, 2, 17 and 18 bytes: a record header split over frames is waited for.
  for (size_t size : {1u, 2u, 17u, 18u, 255u}) {
    messages.clear();
    std::string wire = frames(blocks[0], size);
    // Holds back just the last byte of the record, so a message here would mean that the client
    // took an incomplete record.
    deliver(wire.substr(0, wire.size() - 1));
    EXPECT_TRUE(messages.empty()) << size;
    deliver(wire.substr(wire.size() - 1));
    ASSERT_EQ(messages.size(), 1u) << size;
    EXPECT_STREQ(messages[0].getString(nv::STD_DESCR).c_str(), std::string(700, 'x').c_str());
    // The text after << is evaluated only when the check fails, so reasons[0] is not read from an
    // empty vector.
    EXPECT_TRUE(reasons.empty()) << reasons[0];
    EXPECT_EQ(sec()->bufferedRecordBytes(), 0u);
  }
}

TEST_F(SecConnPeer, EveryRecordOfAFrameIsTaken) {
  InMemoryPeer server;
  ASSERT_TRUE(login(server));
  std::vector<std::string> blocks = blocksOf(serverSends(server, {push(1, "a"), push(2, "b"), push(3, "c")}));
  ASSERT_EQ(blocks.size(), 3u);
  std::string all = blocks[0] + blocks[1] + blocks[2];
  // The three records have to share a single frame, or the test would not show that the client
  // goes on after the first.
  ASSERT_LE(all.size(), 255u);
  deliver(frames(all, 255));
  ASSERT_EQ(messages.size(), 3u) << "no record waits for an unrelated later frame";
  EXPECT_EQ(messages[0].getU32(0x08FE7003, 0), 1u);
  EXPECT_EQ(messages[2].getU32(0x08FE7003, 0), 3u);
  // The end of one record and the start of the next in one frame.
  messages.clear();
  blocks = blocksOf(serverSends(server, {push(4, std::string(300, 'd')), push(5, "e")}));
  ASSERT_EQ(blocks.size(), 2u);
  all = blocks[0] + blocks[1];
  // Record 4 is longer than 300 bytes, so the cut at 200 falls inside it and the next frame starts
  // with its remainder.
  deliver(frames(all.substr(0, 200), 255) + frames(all.substr(200), 255));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].getU32(0x08FE7003, 0), 5u);
}

TEST_F(SecConnPeer, ServerStreamSplitAnyWayGivesTheSameMessages) {
  InMemoryPeer server;
  ASSERT_TRUE(login(server));
  std::vector<peer::Msg> pushes;
  // The sizes jump about below 3000 and include an empty text: message 0 has 0 characters, message
  // 30 has 2910 and message 31 has 7.
  for (uint32_t i = 0; i < 40; ++i) pushes.push_back(push(i, std::string(i * 97 % 3000, (char)('a' + i % 26))));
  std::string stream = serverSends(server, pushes);
  std::mt19937 rng(77);
  for (int round = 0; round < 20; ++round) {
    messages.clear();
    // The first five rounds use pieces of 1 to 3 bytes, the others up to 600. Each round delivers
    // the same stream, so the client has to open the same records again.
    deliver(stream, [&] { return (size_t)(1 + rng() % (round < 5 ? 3 : 600)); });
    ASSERT_EQ(messages.size(), pushes.size()) << round;
    for (uint32_t i = 0; i < pushes.size(); ++i) {
      // The default 0xFFFF is no id in use, so a message that lacks the field cannot pass for
      // message 0.
      EXPECT_EQ(messages[i].getU32(0x08FE7003, 0xFFFF), i);
      EXPECT_STREQ(messages[i].getString(nv::STD_DESCR).c_str(), pushes[i].getString(peer::STD_DESCR).c_str());
    }
  }
}

// A message callback that runs a nested loop may hand in the next frames while the frame
// before them is still being taken: they follow what that frame still holds, whether its
// records were opened in place or from the buffer, and whether the frame ends on a record's
// end, inside a record or in a record's two length bytes.
TEST_F(SecConnPeer, FramesHandedInDuringAMessageCallbackFollowTheRestInOrder) {
  InMemoryPeer server;
  ASSERT_TRUE(login(server));
  std::vector<std::string> texts = {"a", std::string(300, 'b'), "c", std::string(40, 'd'), "e"};
  std::vector<peer::Msg> pushes;
  for (uint32_t i = 0; i < texts.size(); ++i) pushes.push_back(push(i + 1, texts[i]));
  std::vector<std::string> blocks = blocksOf(serverSends(server, pushes));
  ASSERT_EQ(blocks.size(), texts.size());
  std::string records;
  for (const std::string& b : blocks) records += b;
  // The offsets in records at which the first and the second record end; the cases below are given
  // relative to them.
  size_t one = blocks[0].size(), two = one + blocks[1].size();
  // These three checks keep the cases meaningful: one + 10 bytes fit one frame, byte 250 lies
  // inside the second record, and what runs from there to two + 3 fits one frame as well.
  ASSERT_LT(one + 10, 255u);
  ASSERT_GT(two, 250u);
  ASSERT_LT(two - 250, 250u);
  struct Case {
    size_t head;      // bytes delivered before, in a frame of their own (0: none)
    size_t cut;       // the frame whose message callback hands in the rest ends here
    size_t restSize;  // frame size of the rest
  } cases[] = {
      {0, one, 255},        // opened in place, the frame ends on a record's end
      {0, one + 10, 255},   // a record's start left over
      {0, one + 1, 7},      // one of its length bytes left over
      {30, one, 1},         // opened from the buffer, then a byte at a time
      {30, one + 10, 255},  // from the buffer with a record's start left over
      {250, two + 3, 255},  // a record that spans frames, then the next one's start
      {250, two, 3},
  };
  for (const Case& c : cases) {
    messages.clear();
    std::vector<std::string> rest;
    for (size_t at = c.cut; at < records.size(); at += c.restSize) rest.push_back(records.substr(at, c.restSize));
    // With a head of 30 no record is complete yet. With 250 the first record arrives here, before
    // the callback is set, so the callback first runs for the second.
    if (c.head) deliver(frames(records.substr(0, c.head), 255));
    size_t next = 0;
    onMessage = [&](nv::message&) {
      while (next < rest.size()) {
        // next moves on before the call, because onFrame() may deliver a message and enter this
        // callback again; the inner run then continues with the following piece and none is handed
        // in twice.
        const std::string& piece = rest[next++];
        // Goes straight to the connection, below the medium, so the piece is bare payload without
        // the two frame header bytes.
        sec()->onFrame((const uint8_t*)piece.data(), (uint32_t)piece.size(), SecConn::CHANNEL);
      }
    };
    deliver(frames(records.substr(c.head, c.cut - c.head), 255));
    // The callback refers to rest and next, which end with this pass of the loop.
    onMessage = nullptr;
    ASSERT_EQ(messages.size(), texts.size()) << c.head << " " << c.cut;
    for (uint32_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(messages[i].getU32(0x08FE7003, 0), i + 1) << c.head << " " << c.cut;
      EXPECT_STREQ(messages[i].getString(nv::STD_DESCR).c_str(), texts[i].c_str()) << c.head << " " << c.cut;
    }
    EXPECT_TRUE(reasons.empty()) << c.cut << ": " << reasons[0];
    EXPECT_EQ(sec()->bufferedRecordBytes(), 0u) << c.cut;
  }
}

TEST_F(SecConnPeer, BadRecordLengthsFailAsSoonAsTheyAreSeen) {
  struct Case {
    uint32_t length;
  } cases[] = {{0}, {16}, {17}, {31}, {65535}, {65521}};
  for (const Case& c : cases) {
    // A bad length ends the connection, so each case needs a new client and a new server.
    TearDown();
    SetUp();
    reasons.clear();
    completions.clear();
    clientSent = 0;
    InMemoryPeer server;
    ASSERT_TRUE(login(server));
    std::string header;
    // The length is sent high byte first, 65521 as FF F1. Nothing follows it, so the client has to
    // fail on the two bytes alone and not wait for a body.
    header += (char)(c.length >> 8);
    header += (char)c.length;
    deliver(frames(header, 255));
    ASSERT_EQ(reasons.size(), 1u) << c.length;
    EXPECT_EQ(reasons[0], "decryption failed");
    EXPECT_TRUE(messages.empty());
  }
}

TEST_F(SecConnPeer, DamagedRecordsFailAndDeliverNothing) {
  InMemoryPeer server;
  ASSERT_TRUE(login(server));
  std::vector<std::string> blocks = blocksOf(serverSends(server, {push(1, "good"), push(2, "bad")}));
  ASSERT_EQ(blocks.size(), 2u);
  std::string bad = blocks[1];
  bad[bad.size() - 20] ^= 1;  // inside the ciphertext: the MAC no longer matches
  deliver(frames(blocks[0] + bad, 255));
  // The intact record in front of the damaged one, in the same frame, is still delivered.
  ASSERT_EQ(messages.size(), 1u);
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0], "decryption failed");
}

TEST_F(SecConnPeer, OwnerReleasingInTheMessageCallbackStopsDelivery) {
  InMemoryPeer server;
  ASSERT_TRUE(login(server));
  std::vector<std::string> blocks = blocksOf(serverSends(server, {push(1, "a"), push(2, "b")}));
  // Releases everything while the client is still working through the frame; the second record
  // must then not be delivered, nor the freed connection used.
  onMessage = [this](nv::message&) {
    closeSub = nullptr;
    conn = nullptr;
    medium = nullptr;
  };
  deliver(frames(blocks[0] + blocks[1], 255));
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_FALSE(conn);
}

TEST_F(SecConnPeer, OversizeMessagesAreRefusedAndTheConnectionGoesOn) {
  InMemoryPeer server;
  ASSERT_TRUE(login(server));
  looptest::CoutCapture out;
  size_t before = env.sockets.last().sent.size();
  // The flat sizes tried are 65500, 65535 and 65699, just past the limit of 65499 and beyond.
  for (uint32_t extra : {1u, 36u, 200u}) {
    // send() adds its own trace entry before it measures, so the size is computed with the same
    // entry added.
    auto flatWithTrace = [](const std::string& text) {
      nv::message m;
      m.setString(0x20FE7004, text.c_str());
      m.addString(nv::SYS_TRACE, "zelk-1.0");
      return m.flat().size();
    };
    std::string text(65400, 'z');
    while (flatWithTrace(text) < 65499 + extra) text += 'z';
    ASSERT_EQ(flatWithTrace(text), 65499 + extra);
    nv::message big;
    big.setString(0x20FE7004, text.c_str());
    EXPECT_EQ(conn->send(big), nv::ERROR_TOOBIG) << extra;
  }
  EXPECT_EQ(env.sockets.last().sent.size(), before) << "nothing of them is sent";
  EXPECT_NE(out.str().find("send msg too long 65500 backtrace:["), std::string::npos) << out.str();
  nv::message ok;
  ok.setU32Array1(nv::SYS_TO, 77);
  ok.setBool(nv::SYS_REPLYEXP, true);
  ok.setU32(nv::SYS_REQID, 3);
  EXPECT_EQ(conn->send(ok), 0u);
  exchange(server);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(reasons.empty());
}

TEST_F(SecConnPeer, RecordIVsComeFromTheGeneratorAndItsFailureEndsTheConnection) {
  InMemoryPeer server;
  ASSERT_TRUE(login(server));
  nv::message m;
  m.setU32(nv::SYS_CMD, nv::CMD_NOOP);
  size_t before = env.sockets.last().sent.size();
  ASSERT_EQ(conn->send(m), 0u);
  ASSERT_EQ(conn->send(m), 0u);
  std::vector<std::string> blocks = blocksOf(env.sockets.last().sent.substr(before));
  ASSERT_EQ(blocks.size(), 2u);
  // A record starts with its two length bytes, and the 16 bytes after them are the IV.
  EXPECT_NE(blocks[0].substr(2, 16), blocks[1].substr(2, 16)) << "a fresh IV per record";
  setRandomSource(RandomSource([](uint8_t*, uint32_t) { return false; }));
  size_t after = env.sockets.last().sent.size();
  EXPECT_EQ(conn->send(m), nv::ERROR_FAILED);
  EXPECT_EQ(env.sockets.last().sent.size(), after);
  // A tick of 0 runs the deferred timers, so that the close can reach the listener after send()
  // has returned.
  env.tick();
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0], "random source failed");
}

TEST_F(SecConnPeer, KnobsOfTheServerInMemory) {
  struct Case {
    const char* knob;
    const char* password;
    int login;
    const char* reason;
  } cases[] = {
      {"wrong-proof", "secret", 0, ""},
      {"bad-password=proof", "wrong", 0, ""},
      {"coalesce-proof", "secret", 1, ""},
      {"continuation-255", "secret", 1, ""},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    reasons.clear();
    completions.clear();
    messages.clear();
    clientSent = 0;
    peer::Knobs knobs;
    ASSERT_TRUE(knobs.apply(c.knob, nullptr));
    InMemoryPeer server(knobs);
    // The result is ignored because two of the cases expect a refusal; the completions are checked
    // instead.
    login(server, "admin", c.password);
    ASSERT_EQ(completions.size(), 1u) << c.knob;
    EXPECT_EQ(completions[0], c.login == 1) << c.knob;
    if (std::string(c.knob) == "coalesce-proof") {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_STREQ(messages[0].getString(nv::STD_DESCR).c_str(), "sent with the proof");
    }
    if (std::string(c.knob) == "continuation-255") {
      // A text of 2000 characters needs several frames, so the knob's continuation framing is
      // really used.
      deliver(serverSends(server, {push(1, std::string(2000, 'q'))}));
      ASSERT_EQ(messages.size(), 1u);
    }
    EXPECT_TRUE(reasons.empty()) << c.knob << ": " << reasons[0];
  }
}

}  // namespace
