// The test server over TCP on 127.0.0.1: logins, many connections, knobs on the wire, the
// control port and the zelk-peer program itself.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "program/server.h"
#include "store/digest.h"
#include "store/fields.h"
#include "suite/test_client.h"
#include "wire/vocab.h"

using namespace peer;

namespace {

// The server program, named by the test's environment (tests/peer/CMakeLists.txt).
const char* peerBinary() {
  // An unset variable and an empty one are treated alike. abort() ends the whole test process, so
  // a wrongly configured run stops at the first test that starts the program.
  const char* program = std::getenv("ZELK_PEER");
  if (!program || !*program) {
    std::fprintf(stderr, "ZELK_PEER does not name the server program (run the test through ctest)\n");
    std::abort();
  }
  return program;
}
// Each use calls the function again, so the environment is read only when a test starts the
// program; the tests that run the server in-process work without the variable.
#define ZELK_PEER_BINARY peerBinary()

// Gives the same 32 bytes for the same seed, so a login can be repeated exactly. Seed 1 starts 14,
// 43, 72 and wraps at 256: the byte at index 9 is 275 - 256 = 19. Different seeds differ from the
// first byte on.
Bytes randomBytes(uint8_t seed) {
  Bytes b(32);
  for (size_t i = 0; i < 32; ++i) b[i] = static_cast<uint8_t>(seed * 13 + i * 29 + 1);
  return b;
}

// Runs a Server on a thread of its own for as long as the object lives. The constructor returns
// with both ports open, the destructor stops the loop and joins it. Tests reach the running server
// through its sockets, not by calling into it, since the loop owns its state by then.
class RunningServer {
 public:
  // beforeRun: what a test does to the prepared server before its loop starts.
  explicit RunningServer(ServerConfig config = ServerConfig(), const std::vector<std::string>& knobs = {},
                         const std::function<void(Server&)>& beforeRun = nullptr) {
    // Port 0 lets the system pick a free port, so servers of tests running side by side do not
    // collide. Ports set by the caller are overwritten; port() and controlPort() tell the real
    // ones after listen().
    config.port = 0;
    config.controlPort = 0;
    // Knobs must go in before the Server is built from this config. A refused knob marks the test
    // as failed, but construction goes on.
    for (const auto& k : knobs) EXPECT_TRUE(config.knobs.apply(k, nullptr)) << k;
    UserStore users;
    Rng rng(config.seed, "enrol");
    // The two users every in-process test can log in as. admin has no third part and salty is
    // enrolled as salted, so logging in as both covers both login variants.
    users.add("admin:secret", rng, nullptr);
    users.add("salty:pepper:salted", rng, nullptr);
    server_ = std::make_unique<Server>(config, std::move(users), log_);
    std::string why;
    // prepare() and listen() run on the test's thread before the loop starts. Connections can
    // queue on the listening socket from then on, so a test may connect at once without waiting
    // for the loop. The checks are EXPECT because ASSERT returns from the function, which a
    // constructor does not allow.
    EXPECT_TRUE(server_->prepare(&why)) << why;
    EXPECT_TRUE(server_->listen(&why)) << why;
    // The loop's thread does not exist yet, so the hook can change the store without racing with
    // it.
    if (beforeRun) beforeRun(*server_);
    thread_ = std::thread([this] { server_->run(); });
  }
  ~RunningServer() {
    // The loop has to end before the join can return, and the join has to come before the members
    // go: destroying a thread that is still joinable terminates the process.
    server_->stop();
    thread_.join();
  }
  uint16_t port() const { return server_->port(); }

  // One line to the control port, and its answer.
  std::string control(const std::string& line) {
    // Each call makes its own connection and blocks until a newline or the close, with no time
    // limit. A test that calls this therefore also waits for the server's loop to get round to the
    // line.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server_->controlPort());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      return "connect failed";
    }
    const std::string out = line + "\n";
    // Without MSG_NOSIGNAL, a send to a connection already closed would raise SIGPIPE and kill the
    // test process instead of failing this check.
    EXPECT_EQ(send(fd, out.data(), out.size(), MSG_NOSIGNAL), ssize_t(out.size()));
    std::string answer;
    char c;
    while (recv(fd, &c, 1, 0) == 1 && c != '\n') answer.push_back(c);
    close(fd);
    return answer;
  }

 private:
  // Declared before server_, so it is built first and destroyed last; the server is constructed
  // with it.
  Log log_{nullptr, true};
  std::unique_ptr<Server> server_;
  std::thread thread_;
};

// The fields of an ordinary request that wants a reply. SYS_FROM is left out; the subscriptions
// below add it and take away the fields they do not want.
Msg request(std::vector<uint32_t> to, uint32_t cmd, uint32_t reqId) {
  Msg m;
  m.setU32Array(SYS_TO, to);
  m.setU32(SYS_CMD, cmd);
  m.setU32(SYS_REQID, reqId);
  m.setU32(SYS_TYPE, TYPE_REQUEST);
  m.setBool(SYS_REPLYEXP, true);
  return m;
}

// An upper limit for waits that end as soon as the awaited event comes, so a passing test does not
// spend it. A case that expects a timeout uses a shorter one.
constexpr int kWait = 5000;

}  // namespace

TEST(PeerServer, BothVariantsOverTcp) {
  ServerConfig config;
  config.engine.version = "6.48";
  RunningServer s(config);
  // The first pair spells out its type so that the braced list can be deduced; the second converts
  // to it. Each user gets a fresh connection to the same server.
  for (const auto& [user, pw] : {std::pair<std::string, std::string>{"admin", "secret"}, {"salty", "pepper"}}) {
    TestClient c;
    ASSERT_TRUE(c.connect(s.port()));
    ASSERT_EQ(c.login(user, pw, randomBytes(1), kWait), TestClient::Login::Ok) << user;
    ASSERT_TRUE(c.sendMessage(request({24, 2}, CMD_GET, 3)));
    Msg reply;
    std::string why;
    ASSERT_TRUE(c.receiveMessage(reply, kWait, &why)) << why;
    EXPECT_EQ(reply.getU32(SYS_REQID), 3u);
    EXPECT_EQ(reply.getString(VERSION_TEXT), "6.48");
  }
}

// Keeps eight logins half done at the same time, so the server must hold the login state per
// connection. Even clients are admin and odd ones salty, which also mixes the two variants.
TEST(PeerServer, ManyConnectionsInterleaved) {
  RunningServer s;
  constexpr int kClients = 8;
  std::vector<std::unique_ptr<TestClient>> clients;
  std::vector<std::unique_ptr<LoginClient>> logins;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<TestClient>());
    ASSERT_TRUE(clients.back()->connect(s.port()));
    logins.push_back(std::make_unique<LoginClient>(i % 2 ? "salty" : "admin", i % 2 ? "pepper" : "secret",
                                                   randomBytes(static_cast<uint8_t>(i))));
    ASSERT_TRUE(clients.back()->sendBlock(logins.back()->firstChallenge()));
  }
  std::vector<Bytes> answers(kClients);
  // The challenges are read in reverse, client 7 first, and the answers are kept back until all
  // are read. No login can finish before every other one has reached the same step.
  for (int i = kClients - 1; i >= 0; --i) {
    uint32_t ch;
    Bytes pc;
    ASSERT_EQ(clients[i]->readFrame(ch, pc, kWait), TestClient::Read::Frame);
    ASSERT_TRUE(logins[i]->answer(pc, answers[i]));
  }
  for (int i = 0; i < kClients; ++i) ASSERT_TRUE(clients[i]->sendBlock(answers[i]));
  for (int i = 0; i < kClients; ++i) {
    uint32_t ch;
    Bytes proof;
    ASSERT_EQ(clients[i]->readFrame(ch, proof, kWait), TestClient::Read::Frame);
    EXPECT_TRUE(logins[i]->checkProof(proof)) << i;
  }
}

TEST(PeerServer, ABadClientDoesNotDisturbOthers) {
  ServerConfig config;
  // With echo on, a request to an address such as {9, 9} comes back with its own fields, which is
  // how the last check recognises the reply.
  config.engine.echo = true;
  RunningServer s(config);
  TestClient good;
  ASSERT_TRUE(good.connect(s.port()));
  ASSERT_EQ(good.login("admin", "secret", randomBytes(2), kWait), TestClient::Login::Ok);
  const std::vector<Bytes> garbage = {
      Bytes{3, 9, 1, 2, 3},                        // wrong channel
      frameBlock(Bytes(4800, 'x'), 6, 6),          // an endless user name
      Bytes{255, 6},                               // a frame header, then the close
  };
  for (const Bytes& g : garbage) {
    TestClient bad;
    ASSERT_TRUE(bad.connect(s.port()));
    ASSERT_TRUE(bad.sendRaw(g));
    // The server must close on the first two inputs by itself. The two-byte one is only the start
    // of a frame, which gives it nothing to refuse yet, so here the client leaves first and no
    // close is awaited.
    if (g.size() > 2) {
      EXPECT_TRUE(bad.waitClosed(kWait));
    }
  }
  // Sent on the connection that logged in before the garbage came, so a reply shows that this
  // session survived, not merely that new ones are accepted.
  Msg m = request({9, 9}, 1, 77);
  m.setString(STD_NAME, "still here");
  ASSERT_TRUE(good.sendMessage(m));
  Msg reply;
  std::string why;
  ASSERT_TRUE(good.receiveMessage(reply, kWait, &why)) << why;
  EXPECT_EQ(reply.getString(STD_NAME), "still here");
}

TEST(PeerServer, CloseAtStepsOnTheWire) {
  struct Case {
    const char* knob;
    TestClient::Login result;
    int stage;
  };
  // The stage separates cases with the same result: a close at accept or challenge leaves the
  // client at 0, a close at peer-challenge or answer at 2. A wrong proof is read and refused at 3,
  // while a missing one leaves the client waiting at 2.
  const Case cases[] = {
      {"close-at=accept", TestClient::Login::Closed, 0},
      {"close-at=challenge", TestClient::Login::Closed, 0},
      {"close-at=peer-challenge", TestClient::Login::Closed, 2},
      {"close-at=answer", TestClient::Login::Closed, 2},
      {"wrong-proof", TestClient::Login::Rejected, 3},
      {"no-proof", TestClient::Login::Timeout, 2},
  };
  for (const Case& c : cases) {
    // A new server for each case, so one knob cannot affect the next.
    RunningServer s(ServerConfig(), {c.knob});
    TestClient client;
    ASSERT_TRUE(client.connect(s.port()));
    // The no-proof case always uses up its whole limit, hence the short 300; the others end when
    // the server acts.
    EXPECT_EQ(client.login("admin", "secret", randomBytes(3), c.result == TestClient::Login::Timeout ? 300 : kWait),
              c.result)
        << c.knob;
    EXPECT_EQ(client.stage, c.stage) << c.knob;
  }
  // A wrong password: a proof that does not match, then the server closes.
  RunningServer s;
  TestClient client;
  ASSERT_TRUE(client.connect(s.port()));
  EXPECT_EQ(client.login("salty", "wrong", randomBytes(3), kWait), TestClient::Login::Rejected);
  EXPECT_TRUE(client.waitClosed(kWait));
}

TEST(PeerServer, SplitWritesArriveByteByByte) {
  // TCP may join bytes that were sent separately, so the 80 bytes of the login need not show up as
  // 80 reads. The check below asks for more than 20, which leaves room for that.
  RunningServer s(ServerConfig(), {"split-writes=3000"});
  TestClient c;
  ASSERT_TRUE(c.connect(s.port()));
  ASSERT_EQ(c.login("admin", "secret", randomBytes(4), kWait), TestClient::Login::Ok);
  // 35 bytes of peer challenge and 45 of proof, each sent alone.
  EXPECT_GT(c.reads.size(), 20u);  // a handful without the knob
}

TEST(PeerServer, ChallengeDelay) {
  RunningServer s(ServerConfig(), {"challenge-delay=300"});
  TestClient c;
  ASSERT_TRUE(c.connect(s.port()));
  // Only a lower bound is checked, so a slow machine cannot fail the test. The steady clock is not
  // moved by changes to the system time.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(c.login("admin", "secret", randomBytes(4), kWait), TestClient::Login::Ok);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST(PeerServer, CoalescedProofAndCloseAfterReply) {
  RunningServer s(ServerConfig(), {"coalesce-proof", "close-after-reply", "record=2"});
  TestClient c;
  ASSERT_TRUE(c.connect(s.port()));
  ASSERT_EQ(c.login("admin", "secret", randomBytes(5), kWait), TestClient::Login::Ok);
  Msg first;
  std::string why;
  // This message comes before any request is sent. Its bytes may have been read together with the
  // proof, so the client has to keep what follows the proof for this call.
  ASSERT_TRUE(c.receiveMessage(first, kWait, &why)) << why;
  EXPECT_EQ(first.getString(STD_DESCR), "sent with the proof");
  ASSERT_TRUE(c.sendMessage(request({24, 2}, CMD_GET, 8)));
  Msg reply;
  ASSERT_TRUE(c.receiveMessage(reply, kWait, &why)) << why;
  EXPECT_EQ(reply.getU32(SYS_REQID), 8u);
  // The close follows the reply to request 8. The unasked message before it did not trigger the
  // close, or that request would have gone unanswered.
  EXPECT_TRUE(c.waitClosed(kWait));
}

TEST(PeerServer, ControlPort) {
  RunningServer s;
  // A fault set here applies to logins that start later. The refused "fault bogus" after it leaves
  // wrong-proof in force, as the rejected login below shows.
  EXPECT_EQ(s.control("fault wrong-proof"), "ok");
  EXPECT_EQ(s.control("fault bogus"), "error: unknown knob: bogus");
  EXPECT_EQ(s.control("frobnicate"), "error: unknown command frobnicate");
  {
    // The inner scope ends this connection before "connections" is asked for, where only the
    // second client should count.
    TestClient c;
    ASSERT_TRUE(c.connect(s.port()));
    EXPECT_EQ(c.login("admin", "secret", randomBytes(6), kWait), TestClient::Login::Rejected);
  }
  EXPECT_EQ(s.control("fault none"), "ok");
  EXPECT_EQ(s.control("user newbie:pw:salted"), "ok");
  TestClient c;
  ASSERT_TRUE(c.connect(s.port()));
  ASSERT_EQ(c.login("newbie", "pw", randomBytes(7), kWait), TestClient::Login::Ok);
  Msg sub = request({103, 100}, CMD_SUBSCRIBE, 0);
  sub.remove(SYS_REPLYEXP);
  sub.setU32Array(SYS_FROM, {1001});
  ASSERT_TRUE(c.sendMessage(sub));
  // The subscription asks for no reply, so the test polls until the server has it: up to 100
  // rounds with 10 ms between them. Without this the instance change could come first and no push
  // would be sent. Giving up is silent; the checks below then fail.
  for (int i = 0; i < 100 && s.control("subscribers") != "ok 1"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The control connection that asks is open at this moment and is not counted.
  EXPECT_EQ(s.control("connections"), "ok 1");
  EXPECT_EQ(s.control("instance 9"), "ok");
  Msg push;
  std::string why;
  ASSERT_TRUE(c.receiveMessage(push, kWait, &why)) << why;
  // The push is addressed to the 1001 that the subscription gave in SYS_FROM.
  EXPECT_EQ(push.getU32Array(SYS_TO), std::vector<uint32_t>{1001});
  EXPECT_EQ(push.getU32(STATUS_INSTANCE), 9u);
  EXPECT_EQ(s.control("close-all"), "ok");
  EXPECT_TRUE(c.waitClosed(kWait));
}

// The program itself: the ready line, a login, SIGTERM.
TEST(PeerProgram, StartsLogsInAndStopsOnSigterm) {
  char transcript[] = "/tmp/zelk-peer-transcriptXXXXXX";
  // mkstemp writes the final name into the array, so it cannot be a constant string. Only the name
  // is needed, because the program gets the path as an argument.
  const int tfd = mkstemp(transcript);
  ASSERT_GE(tfd, 0);
  close(tfd);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child's standard output becomes the pipe, then both original ends are closed. If exec
    // fails, _exit leaves without running the test framework's exit handlers or flushing its
    // copied buffers a second time.
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execl(ZELK_PEER_BINARY, ZELK_PEER_BINARY, "--port", "0", "--user", "ops:pa55:salted", "--seed", "5",
          "--transcript", transcript, "--quiet", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must drop its write end. Otherwise a child that dies before printing a newline
  // would never produce end of file, and the loop below would hang.
  close(out[1]);
  std::string line;
  char ch;
  while (read(out[0], &ch, 1) == 1 && ch != '\n') line.push_back(ch);
  close(out[0]);
  const std::string prefix = "listening on 127.0.0.1:";
  // The line is checked before the number is read from it. A shorter line simply compares as
  // different, and atoi stops at the first character that is no digit.
  ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
  const int port = std::atoi(line.c_str() + prefix.size());
  ASSERT_GT(port, 0);
  {
    TestClient c;
    ASSERT_TRUE(c.connect(static_cast<uint16_t>(port)));
    EXPECT_EQ(c.login("ops", "pa55", randomBytes(8), kWait), TestClient::Login::Ok);
  }
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A program that did not handle SIGTERM would be killed by it and fail here; a normal exit with
  // 0 means it shut down by its own path.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Read only after waitpid, when the program has ended and can write no more to the file.
  std::ifstream in(transcript);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("C>S first challenge"), std::string::npos);
  EXPECT_NE(text.str().find("login salted for \"ops\""), std::string::npos);
  std::remove(transcript);
}

TEST(PeerProgram, RejectsBadArguments) {
  // An argument the program does not accept, and an option whose value is missing. Exit code 2 is
  // its own answer to both; a failed exec would give 127.
  for (const char* bad : {"--fault=x", "--port"}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      freopen("/dev/null", "w", stderr);
      execl(ZELK_PEER_BINARY, ZELK_PEER_BINARY, bad, static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 2) << bad;
  }
}

// A subscription to the device list as the client sends it: no reply asked for, from 1001.
static Msg deviceSubscription() {
  Msg sub = request({103, 15}, CMD_SUBSCRIBE, 0);
  // With neither a reply nor a request id, nothing confirms the subscription. Callers learn that
  // it is in from "list-subscribers" or from the answer to a later request.
  sub.remove(SYS_REPLYEXP);
  sub.remove(SYS_REQID);
  sub.remove(SYS_TYPE);
  sub.setU32Array(SYS_FROM, {1001});
  return sub;
}

// A device's service discovery over TCP: the server's own loop takes its steps, one probe at a
// time, and answers the start at its end. server-04 (10.2.0.13) has its ping and http; its
// host also answers dns, the two SNMP probes, syslog and pop3, not smtp.
TEST(PeerServer, AServiceDiscoveryRunsToItsEndInTheServersLoop) {
  ServerConfig config;
  config.startup = {"seed @demo"};
  RunningServer s(config);
  const std::string before = s.control("count 17");
  ASSERT_EQ(before, "ok 44");
  TestClient c;
  ASSERT_TRUE(c.connect(s.port()));
  ASSERT_EQ(c.login("admin", "secret", randomBytes(12), kWait), TestClient::Login::Ok);
  Msg start = request({103, 15}, 1, 70);
  start.setU32(STD_ID, 2012);
  ASSERT_TRUE(c.sendMessage(start));
  Msg reply;
  std::string why;
  // The reply comes only after the last probe, so the limit is four times the usual one.
  ASSERT_TRUE(c.receiveMessage(reply, 4 * kWait, &why)) << why;
  EXPECT_EQ(reply.getU32(SYS_REQID), 70u);
  EXPECT_EQ(reply.getU32(SYS_STATUS), STATUS_OK);
  // Five new records, 44 + 5 = 49: dns, two for SNMP, syslog and pop3. Ping and http were there
  // already and are not added twice, and smtp did not answer.
  EXPECT_EQ(s.control("count 17"), "ok 49");
}

// The lists over TCP: pages, notifications caused by control lines, delayed replies, closes.
TEST(PeerServer, ListsOverTcp) {
  ServerConfig config;
  config.startup = {"seed @minimal", "generate devices 500", "page-objects 100"};
  RunningServer s(config);
  TestClient c;
  ASSERT_TRUE(c.connect(s.port()));
  ASSERT_EQ(c.login("admin", "secret", randomBytes(9), kWait), TestClient::Login::Ok);
  ASSERT_TRUE(c.sendMessage(deviceSubscription()));
  // Every page of 500 devices, 100 at a time.
  size_t records = 0, pages = 0;
  // The same value asks for the first page and marks the last one. It is also the default when a
  // reply has no such field, so the loop ends then too.
  uint32_t cookie = 0xFFFFFFFF;
  std::string why;
  // Each page has its own id, 10 to 14 here, so an answer to another page would be noticed.
  for (uint32_t id = 10;; ++id) {
    Msg page = request({103, 15}, CMD_GETALL, id);
    page.setU32(STD_GETALLID, cookie);
    page.setU32(STD_FILTER, 7);
    ASSERT_TRUE(c.sendMessage(page));
    Msg reply;
    ASSERT_TRUE(c.receiveMessage(reply, kWait, &why)) << why;
    ASSERT_EQ(reply.getU32(SYS_REQID), id);
    std::vector<Msg> objs;
    ASSERT_TRUE(reply.getMessageArray(STD_OBJS, objs));
    records += objs.size();
    ++pages;
    cookie = reply.getU32(STD_GETALLID, 0xFFFFFFFF);
    if (cookie == 0xFFFFFFFF) break;
  }
  EXPECT_EQ(records, 500u);
  // The fifth page is full and still carries the end mark, so no empty sixth page is fetched.
  EXPECT_EQ(pages, 5u);
  // A change made on the control port reaches the subscriber.
  EXPECT_EQ(s.control("list-subscribers 15"), "ok 1");
  const std::string added = s.control("add 15 name=\"from control\" status=3");
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  ASSERT_EQ(added.rfind("ok ", 0), 0u) << added;
  Msg push;
  ASSERT_TRUE(c.receiveMessage(push, kWait, &why)) << why;
  EXPECT_EQ(push.getU32Array(SYS_TO), std::vector<uint32_t>{1001});
  EXPECT_EQ(push.getU32(SYS_CMD), CMD_NOTIFY);
  std::vector<Msg> objs;
  ASSERT_TRUE(push.getMessageArray(STD_OBJS, objs));
  ASSERT_EQ(objs.size(), 1u);
  EXPECT_EQ(objs[0].getString(STD_NAME), "from control");
  // A delayed reply is overtaken by a later one.
  EXPECT_EQ(s.control("rule [24,2] get delay 400 count=1"), "ok");
  // Taken before the requests go out, so the measured time includes the full delay. The rule has
  // count=1 and matches only [24,2]; request 51 goes elsewhere and is answered at once.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(c.sendMessage(request({24, 2}, CMD_GET, 50)));
  ASSERT_TRUE(c.sendMessage(request({103, 100}, CMD_GET, 51)));
  Msg first, second;
  ASSERT_TRUE(c.receiveMessage(first, kWait, &why)) << why;
  ASSERT_TRUE(c.receiveMessage(second, kWait, &why)) << why;
  EXPECT_EQ(first.getU32(SYS_REQID), 51u);
  EXPECT_EQ(second.getU32(SYS_REQID), 50u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
  // Closing one connection by its id.
  const std::string ids = s.control("connection-ids");
  ASSERT_EQ(ids.rfind("ok ", 0), 0u);
  EXPECT_EQ(s.control("close 999"), "error: no connection 999");
  // Only one client is connected, so what follows "ok " is a single id. The refused "close 999"
  // before it must leave that connection open.
  EXPECT_EQ(s.control("close " + ids.substr(3)), "ok");
  EXPECT_TRUE(c.waitClosed(kWait));
}

// With the clients' output held, a burst is made and waits in the server; released, it
// arrives whole and in order.
TEST(PeerServer, HeldOutputWaitsForTheRelease) {
  ServerConfig config;
  config.startup = {"seed @minimal", "generate devices 10"};
  RunningServer s(config);
  TestClient c;
  ASSERT_TRUE(c.connect(s.port()));
  ASSERT_EQ(c.login("admin", "secret", randomBytes(9), kWait), TestClient::Login::Ok);
  ASSERT_TRUE(c.sendMessage(deviceSubscription()));
  for (int i = 0; i < 100 && s.control("list-subscribers 15") != "ok 1"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The polling loop gives up silently, so the state is checked once more. Touching the list
  // without a subscriber would make no burst.
  ASSERT_EQ(s.control("list-subscribers 15"), "ok 1");
  EXPECT_EQ(s.control("send-hold on"), "ok");
  EXPECT_EQ(s.control("touch 15 3"), "ok 3");
  // A later control line passes the server's loop once more: unheld, the burst would have
  // been written to the socket by then.
  EXPECT_EQ(s.control("count 15").rfind("ok ", 0), 0u);
  Msg push;
  std::string why;
  // A limit of 0 looks only at what has already arrived; waiting longer would add nothing while
  // the output is held.
  EXPECT_FALSE(c.receiveMessage(push, 0, &why)) << "a held message arrived";
  EXPECT_EQ(s.control("send-hold off"), "ok");
  std::vector<uint32_t> ids;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(c.receiveMessage(push, kWait, &why)) << why;
    EXPECT_EQ(push.getU32(SYS_CMD), CMD_NOTIFY);
    std::vector<Msg> objs;
    ASSERT_TRUE(push.getMessageArray(STD_OBJS, objs));
    ASSERT_EQ(objs.size(), 1u);
    ids.push_back(objs[0].getU32(STD_ID));
  }
  // Strictly rising ids also rule out the same record arriving twice.
  EXPECT_TRUE(ids[0] < ids[1] && ids[1] < ids[2]) << "the records in id order";
  EXPECT_EQ(s.control("send-hold maybe"), "error: send-hold takes on or off");
}

TEST(PeerProgram, SeedOptionsAndTheirErrors) {
  // Runs the program to its end and returns its exit code, or -1 if the setup failed or a signal
  // ended it. out gets standard output; err gets the answers from the control port first and then
  // standard error. Both are appended to, so callers clear them between runs.
  auto run = [](std::vector<std::string> args, std::string& out, std::string& err) {
    char errPath[] = "/tmp/zelk-peer-errXXXXXX";
    const int efd = mkstemp(errPath);
    int pipeOut[2];
    if (efd < 0 || pipe(pipeOut) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(pipeOut[1], 1);
      // Standard error goes to a file, not to a second pipe. The parent reads only standard
      // output, and a full second pipe would block the child.
      dup2(efd, 2);
      close(pipeOut[0]);
      std::vector<char*> argv{const_cast<char*>(ZELK_PEER_BINARY)};
      for (auto& a : args) argv.push_back(&a[0]);
      argv.push_back(nullptr);
      execv(ZELK_PEER_BINARY, argv.data());
      _exit(127);
    }
    close(pipeOut[1]);
    char ch;
    while (read(pipeOut[0], &ch, 1) == 1) {
      out.push_back(ch);
      if (out.find("listening on") != std::string::npos && ch == '\n') {
        // Ready: ask it to stop through the control port.
        const size_t at = out.find("control on 127.0.0.1:");
        const int port = at == std::string::npos ? 0 : std::atoi(out.c_str() + at + 21);
        if (port > 0) {
          int fd = socket(AF_INET, SOCK_STREAM, 0);
          sockaddr_in a{};
          a.sin_family = AF_INET;
          a.sin_port = htons(static_cast<uint16_t>(port));
          a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
          if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            // Three lines on one connection, answered in order, so err begins with the count of
            // list 15. The stop makes the program exit, which ends the outer read loop.
            const std::string lines = "count 15\ncount 10\nstop\n";
            send(fd, lines.data(), lines.size(), MSG_NOSIGNAL);
            char c2;
            while (recv(fd, &c2, 1, 0) == 1) err.push_back(c2);  // the answers
          }
          close(fd);
        } else {
          kill(pid, SIGTERM);
        }
      }
    }
    close(pipeOut[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(errPath);
    std::stringstream text;
    text << in.rdbuf();
    err += text.str();
    close(efd);
    std::remove(errPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out, err;
  EXPECT_EQ(run({"--port", "0", "--control-port", "0", "--quiet", "--seed-file", "@demo", "--generate-devices", "100",
                 "--control", "page-objects 10"},
                out, err),
            0);
  EXPECT_NE(out.find("listening on 127.0.0.1:"), std::string::npos);
  EXPECT_EQ(err.rfind("ok ", 0), 0u) << err;
  // Skips "ok " and reads up to the newline. The 100 generated devices come on top of the seed's
  // own, which must be at least 20.
  const int devices = std::atoi(err.c_str() + 3);
  EXPECT_GE(devices, 120);
  out.clear();
  err.clear();
  char seed[] = "/tmp/zelk-peer-seedXXXXXX";
  const int sfd = mkstemp(seed);
  ASSERT_GE(sfd, 0);
  // The third line gives id 1 a second time in the same list, and the expected message names that
  // line of the file.
  const std::string bad = "list 15\n15 1 name=x\n15 1 name=y\n";
  ASSERT_EQ(write(sfd, bad.data(), bad.size()), ssize_t(bad.size()));
  close(sfd);
  // The program exits before it is ready, so the helper sees only end of file and has no one to
  // stop.
  EXPECT_EQ(run({"--port", "0", "--seed-file", seed}, out, err), 2);
  EXPECT_NE(err.find(std::string(seed) + ":3: id 1 is taken"), std::string::npos) << err;
  std::remove(seed);
  out.clear();
  err.clear();
  EXPECT_EQ(run({"--port", "0", "--control", "frobnicate"}, out, err), 2);
  EXPECT_NE(err.find("unknown command frobnicate"), std::string::npos) << err;
  out.clear();
  err.clear();
  EXPECT_EQ(run({"--port", "0", "--rule", "15 getall bogus"}, out, err), 2);
  EXPECT_NE(err.find("unknown action bogus"), std::string::npos) << err;
}

// The endurance lines: a churn pushing changes to a subscriber, its figures, the digest of a
// list, and the periodic drop of every connection.
TEST(PeerServer, ChurnDropsAndDigestOverTcp) {
  ServerConfig config;
  config.startup = {"seed @minimal", "15 9100 name=alpha", "15 9101 name=beta"};
  RunningServer s(config);
  TestClient c;
  ASSERT_TRUE(c.connect(s.port()));
  ASSERT_EQ(c.login("admin", "secret", randomBytes(1), 5000), TestClient::Login::Ok);
  Msg sub;
  sub.setU32Array(SYS_TO, {103, 15});
  sub.setU32(SYS_CMD, CMD_SUBSCRIBE);
  sub.setU32Array(SYS_FROM, {1015});
  ASSERT_TRUE(c.sendMessage(sub));
  // The subscription is in once a later request is answered.
  ASSERT_TRUE(c.sendMessage(request({24, 2}, CMD_GET, 2)));
  Msg version;
  std::string why;
  ASSERT_TRUE(c.receiveMessage(version, kWait, &why)) << why;
  ASSERT_EQ(s.control("list-subscribers 15"), "ok 1");
  // The digest of the seed's devices, then churn on them: notifications arrive.
  char alpha[17];
  // Sixteen hex digits with leading zeros, plus the terminator, fill the 17 bytes. The hashed text
  // is the name and an empty customField1, each ended by a newline.
  snprintf(alpha, sizeof alpha, "%016llx", static_cast<unsigned long long>(fnv1a64("alpha\n\n")));
  const std::string digest = s.control("digest 15 customField1");
  // "ok 2 9100:" is 10 characters and the hash 16, so only the first record is compared; the rest
  // of the line is left out.
  EXPECT_EQ(digest.substr(0, 10 + 16), std::string("ok 2 9100:") + alpha) << digest;
  EXPECT_EQ(s.control("digest 15 addresses"), "error: \"addresses\" is no string or u32 field of \"Device\"");
  EXPECT_EQ(s.control("digest 15 name=alpha"), "error: \"name=alpha\" is no u32 field of \"Device\" with a value");
  // u32 fields in decimal; FIELD=VALUE keeps the records whose field holds the value.
  EXPECT_EQ(s.control("digest 15 status=7"), "ok 0");
  EXPECT_EQ(s.control("digest 99"), "error: no list 99");
  EXPECT_EQ(s.control("digest"), "error: digest LIST [FIELD]...");
  EXPECT_EQ(s.control("churn 200 seed=5 15:customField1"), "ok");
  // Twenty are enough to show that changes keep flowing. More may be under way when the churn is
  // switched off; the test does not read those as messages.
  for (int i = 0; i < 20; ++i) {
    Msg push;
    ASSERT_TRUE(c.receiveMessage(push, 5000, &why)) << why;
    EXPECT_EQ(push.getU32(SYS_CMD), CMD_NOTIFY);
  }
  EXPECT_EQ(s.control("churn off"), "ok");
  const std::string stats = s.control("churn-stats");
  EXPECT_EQ(stats.rfind("ok changes=", 0), 0u) << stats;
  // Switching the churn off sets its rate to 0, but its figures can still be asked for.
  EXPECT_NE(stats.find(" rate=0"), std::string::npos) << stats;
  // The periodic drop closes every connection, again and again; "drops" counts the
  // connections it closed.
  EXPECT_EQ(s.control("drops"), "ok 0");
  EXPECT_EQ(s.control("drop-every x"), "error: drop-every takes seconds (0: never)");
  TestClient second;
  ASSERT_TRUE(second.connect(s.port()));
  ASSERT_EQ(second.login("admin", "secret", randomBytes(2), 5000), TestClient::Login::Ok);
  EXPECT_EQ(s.control("drop-every 1"), "ok");
  EXPECT_TRUE(c.waitClosed(10000));
  EXPECT_TRUE(second.waitClosed(10000));
  EXPECT_EQ(s.control("drop-every 0"), "ok");
  // One for each of the two clients. The timer is switched off first, or the third client below
  // could be dropped too and change the count.
  EXPECT_EQ(s.control("drops"), "ok 2");
  TestClient third;
  ASSERT_TRUE(third.connect(s.port()));
  ASSERT_EQ(third.login("admin", "secret", randomBytes(3), 5000), TestClient::Login::Ok);
  EXPECT_EQ(s.control("drops"), "ok 2");
}

TEST(PeerServer, LabelsAreExpandedAgainOnTheConfigurationsInterval) {
  ServerConfig config;
  config.startup = {"seed @demo", "set 3 100 mapLabelRefreshInterval=1"};
  // A label gone stale (as one whose values change with time goes), planted before the loop.
  RunningServer s(config, {}, [](Server& server) {
    // The hook runs after prepare(), so the seed's elements are in the store by now. The element
    // is read whole, one field is changed and the whole record is put back.
    List& elements = *server.services().store.find({103, 74});
    Msg e = elements.message(4012);
    e.setString(findField("Network Map Element", "label")->key, "stale");
    server.services().store.put(elements, 4012, e, kNone);
  });
  std::string element;
  // Waits up to about 30 seconds for the server to replace the label on its own. The answer is
  // assigned inside the condition, so the checks below see the last one.
  for (int i = 0; i < 300 && (element = s.control("get 74 4012")).find("stale") != std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(element.find("stale"), std::string::npos) << element;
  // An error answer would not contain "stale" either, so the new label is checked as well. The
  // control port prints the line break as the text \x0d\x0a, which keeps its answer on one line.
  EXPECT_NE(element.find("label=\"server-04\\x0d\\x0a\""), std::string::npos) << element;
}
