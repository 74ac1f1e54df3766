// The session against the test server over loopback TCP (natively on BSD sockets, under
// wine on Winsock and the wait loop): the status sequence with its texts, a version
// difference, every failure text by a server knob, reconnection after 3000 ms, a mirror
// over three pages with server-side changes, notifications during the first load,
// messenger cases and the network name look-ups.
#include "tests/client/live_session_end.h"  // first: Winsock's headers (live_loop.h) before the C library's
#include "client/app/console_app.h"
#include "client/session/session.h"
#include "common/mirror.h"
#include "message/vocabulary.h"
#include "model/condition.h"
#include "model/lookup_convertors.h"
#include "model/types/connection_lookups.h"
#include "model/types/registry.h"
#include "model/types/types.h"
#include "tests/client/round_trip.h"
#include "tests/model/capture.h"
#include "tests/net/peer_process.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace session_peer_test {

namespace {

// Looks in the directory named by ZELK_SEEDS, or else in tests/peer/seeds below the working
// directory.
std::string seedPath(const char* name) {
  const char* dir = getenv("ZELK_SEEDS");
  return std::string(dir ? dir : "tests/peer/seeds") + "/" + name;
}

std::string text(const string& s) { return std::string(s.c_str(), s.length()); }

// A test starts the server, connects a session to it and runs the loop until the expected status
// appears. Faults are set up as server arguments before the login or as control lines afterwards.
// Each status change is written to statuses, which both the checks and the failure messages use.
class PeerSessionTest : public ::testing::Test {
protected:
  std::unique_ptr<nettest::LiveLoop> loop;
  nettest::PeerProcess peer;
  Ptr<Session> session;
  Ptr<ConsoleApp> app;
  // Each status callback appends "code:text " with the text as it was at that moment, so a
  // repeated code with a new text gives a second entry.
  std::string statuses;

  void SetUp() override {
    loop.reset(new nettest::LiveLoop);
    registerObjectTypes();
  }
  // The app is stopped before it is released, and both it and the session are gone before the loop
  // they run on ends.
  void TearDown() override {
    if (app) app->stop();
    app = nullptr;
    session = nullptr;
    endLiveLoop(loop);
    if (HasFailure()) std::cerr << "test server log:\n" << peer.log() << std::endl;
    peer.stop();
  }
  void startPeer(std::vector<std::string> extra = {}, const char* seed = "minimal.seed") {
    std::vector<std::string> args = {"--control-port", "0", "--seed-file", seedPath(seed)};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(peer.start(args)) << peer.error();
  }
  std::string control(const std::string& line) {
    std::string answer = peer.control(line);
    EXPECT_EQ(answer.rfind("ok", 0), 0u) << line << " -> " << answer;
    return answer.size() > 3 ? answer.substr(3) : std::string();
  }
  // For answers that are a single number, such as a new object's id or a count. An answer without
  // digits gives 0.
  uint32_t controlNumber(const std::string& line) { return (uint32_t)strtoul(control(line).c_str(), nullptr, 10); }
  void connect(Session* s, const char* password = "") {
    Ptr<ServerLogin> login(new ServerLogin("127.0.0.1", peer.port(), "admin", password));
    // The callback keeps plain pointers to the session and the fixture, so both must live as long
    // as status changes can come.
    s->connect(login, [this, s](uint32_t code) { statuses += std::to_string(code) + ":" + text(s->getStatusText()) + " "; });
  }
  bool waitStatus(Session* s, uint32_t code, uint32_t ms = 10000) {
    return loop->run([&] { return s->getStatus() == code && !(code == 1); }, ms);
  }
  // A session connected to the server with the given arguments.
  void connected(std::vector<std::string> extra = {}, const char* seed = "minimal.seed") {
    startPeer(extra, seed);
    session = new ConsoleSession;
    connect(session);
    ASSERT_TRUE(loop->run([&] { return session->getStatus() == 2; })) << statuses;
  }
};

// ---- the login sequence ------------------------------------------------------------------------

TEST_F(PeerSessionTest, TheStatusGoesThroughItsTextsToConnected) {
  startPeer({}, "demo.seed");
  session = new ConsoleSession;
  // Capturing must begin before connect(), or the first login lines would be lost.
  StreamCapture log(cout);
  connect(session);
  ASSERT_TRUE(loop->run([&] { return session->getStatus() == 2; })) << statuses;
  EXPECT_EQ(statuses, "1:connecting 1:getting stuff 2:connected ");
  std::string lines = log.text();
  const char* expected[] = {"logged in", "root list loaded", "configuration loaded", "loaded Snmp Profile: ",
                            "loaded Device: ", "loaded File: "};
  // The search for each line starts where the one before was found, so the lines must appear in
  // this order. A missing line leaves the position alone and the later ones are still checked.
  size_t at = 0;
  for (const char* e : expected) {
    size_t found = lines.find(e, at);
    EXPECT_NE(found, std::string::npos) << e << "\n" << lines;
    if (found != std::string::npos) at = found;
  }
  EXPECT_EQ(session->getConfig()->getId(), 100u) << "the demo seed's configuration";
  EXPECT_GE(session->mirrorCount(), 18u);  // root, configuration and the login lists
  // Compares with the server's own count instead of a fixed number, so the demo seed can grow
  // without breaking the test.
  EXPECT_EQ(session->mirrorOf<Device>()->size(), controlNumber("count 15"));
  EXPECT_EQ(text(session->getDataPath()), "data/");
}

// Closing the program disconnects and then lets the windows paint once more before it ends:
// what asks for the configuration then gets none instead of stopping the program.
TEST_F(PeerSessionTest, NoConfigurationBeforeTheLoadNorAfterDisconnect) {
  startPeer({}, "demo.seed");
  session = new ConsoleSession;
  EXPECT_EQ(session->getConfig(), nullptr);
  connect(session);
  ASSERT_TRUE(loop->run([&] { return session->getStatus() == 2; })) << statuses;
  ASSERT_NE(session->getConfig(), nullptr);
  session->disconnect();
  // No loop runs in between: disconnect() itself sets the status to 0 and drops the configuration.
  EXPECT_EQ(session->getStatus(), 0u);
  EXPECT_EQ(session->getConfig(), nullptr);
  // The same question through the interface, which is what the look-up below is given.
  ISessionServices* services = session.get();
  EXPECT_EQ(services->getConfig(), nullptr);
  // With neither a configuration nor an object to take a profile from, the look-up must fall back
  // to the default profile.
  EXPECT_EQ(resolveSnmpProfile(services->getConfig(), nullptr, 0), defaultSnmpProfile());
}

TEST_F(PeerSessionTest, AnotherServerVersionIsStatus4) {
  startPeer({"--version", "2.0 beta"});
  session = new Session;
  connect(session);
  ASSERT_TRUE(loop->run([&] { return session->getStatus() == 4; })) << statuses;
  // Of "2.0 beta" only the part before the space becomes the status text. The space at the end is
  // the separator that the callback adds.
  EXPECT_EQ(statuses, "1:connecting 1:getting stuff 4:2.0 ");
}

struct Knob {
  const char* name;
  std::vector<std::string> args;       // test-server arguments
  std::vector<std::string> controls;   // control lines once connected (then the failure)
  const char* seed;
  const char* password;
  // The final status: 3 for a refused login, and 0 for the other rows of the table.
  uint32_t code;
  const char* text;  // the status text starts with it
};

class PeerFailure : public PeerSessionTest, public ::testing::WithParamInterface<Knob> {};

const Knob KNOBS[] = {
    {"wrong password", {"--user", "admin:secret"}, {}, "minimal.seed", "wrong", 3, "login failed"},
    {"version request refused", {"--rule", "24,2 get error 0xfe0009 no version for you"}, {}, "minimal.seed", "", 0,
     "get version failed: "},
    {"no status object", {"--rule", "100 get error 0xfe0002"}, {}, "minimal.seed", "", 0, "no zelk package"},
    {"status request fails", {"--rule", "100 get error 0xfe0006 disk full"}, {}, "minimal.seed", "", 0,
     "get settings failed: "},
    {"server disabled", {"--disabled"}, {}, "minimal.seed", "", 0, "zelk not enabled"},
    {"server not running", {"--status-text", "stopping"}, {}, "minimal.seed", "", 0, "server status: stopping"},
    {"instance changes", {}, {"instance 2"}, "minimal.seed", "", 0, "server likely crashed"},
    {"connection closed", {}, {"close-all"}, "minimal.seed", "", 0, "connection closed"},
    {"configuration list fails", {"--rule", "3 getall error 0xfe0006"}, {}, "minimal.seed", "", 0,
     "server configuration is empty"},
};

TEST_P(PeerFailure, EndsWithItsText) {
  const Knob& k = GetParam();
  startPeer(k.args, k.seed);
  session = new ConsoleSession;
  connect(session, k.password);
  // Rows without control lines fail during the login. The others must first be connected, because
  // their fault happens to a running session.
  if (!k.controls.empty()) {
    ASSERT_TRUE(loop->run([&] { return session->getStatus() == 2; })) << statuses;
    for (const std::string& line : k.controls) control(line);
  }
  // Status 0 is also the state before the login starts, so for code 0 a text is required, and the
  // texts of a login in progress or a plain disconnect do not count as an end.
  ASSERT_TRUE(loop->run([&] {
    return session->getStatus() == k.code && (k.code != 0 || !session->getStatusText().empty()) &&
           session->getStatusText() != "connecting" && session->getStatusText() != "disconnected";
  })) << k.name << ": " << statuses;
  // Tests for a prefix, since the server's own message may follow the fixed text.
  EXPECT_EQ(text(session->getStatusText()).rfind(k.text, 0), 0u) << k.name << ": " << text(session->getStatusText());
  EXPECT_FALSE(session->getMessenger());
  loop->idle(100);
  std::string last = statuses.substr(statuses.rfind(std::to_string(k.code) + ":"));
  // Takes everything from the last entry with this code to the end. It must be exactly that one
  // entry, so no other status followed the failure during the idle time.
  EXPECT_EQ(last, std::to_string(k.code) + ":" + text(session->getStatusText()) + " ") << statuses;
}

INSTANTIATE_TEST_SUITE_P(Knobs, PeerFailure, ::testing::ValuesIn(KNOBS));

TEST_F(PeerSessionTest, AServerWithoutConfigurationListEndsTheSession) {
  char name[] = "/tmp/zelk-seed-XXXXXX";
  // mkstemp creates the file and replaces the X characters in name. The descriptor is not needed,
  // because the seed is written by name below.
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  // The unnamed stream closes at the end of the statement, so the file is complete when the server
  // reads it. It lists 58 and 15 but not 3, the list that the configuration row of KNOBS makes
  // fail.
  std::ofstream(name) << "list 58\nlist 15\n";
  ASSERT_TRUE(peer.start({"--seed-file", name})) << peer.error();
  session = new ConsoleSession;
  connect(session);
  ASSERT_TRUE(loop->run([&] { return session->getStatusText() == "no server configuration"; })) << statuses;
  EXPECT_EQ(session->getStatus(), 0u);
  remove(name);
}

TEST_F(PeerSessionTest, ReconnectsAfter3000Ms) {
  startPeer();
  app = new ConsoleApp;
  Ptr<ServerLogin> login(new ServerLogin("127.0.0.1", peer.port(), "admin", ""));
  app->start(login);
  // The app keeps the same session object through its reconnections, so this pointer stays valid
  // for the waits below.
  ConsoleSession* s = app->getSession();
  ASSERT_TRUE(loop->run([&] { return s->getStatus() == 2; }));
  EXPECT_EQ(app->connects(), 1u);

  // The server drops the connection.
  control("close-all");
  ASSERT_TRUE(loop->run([&] { return s->getStatus() == 0; }));
  // Taken once the loop has noticed the loss, so a little of the 3000 ms may have passed already.
  // The lower bound of 2900 allows for that.
  uint64_t lost = nettest::LiveLoop::nowMs();
  EXPECT_EQ(text(s->getStatusText()), "connection closed");
  ASSERT_TRUE(loop->run([&] { return app->connects() == 2; }, 5000));
  uint64_t again = nettest::LiveLoop::nowMs();
  EXPECT_GE(again - lost, 2900u);
  EXPECT_LE(again - lost, 4000u);
  ASSERT_TRUE(loop->run([&] { return s->getStatus() == 2; }));

  // The server goes away and comes back on the same port.
  uint16_t port = peer.port();
  EXPECT_EQ(peer.stop(), 0);
  ASSERT_TRUE(loop->run([&] { return s->getStatus() == 0; }));
  // Waits for an attempt that was made and has failed: a third connect, status 0 again and no
  // messenger left. Only then is the server started again.
  ASSERT_TRUE(loop->run([&] { return app->connects() >= 3 && s->getStatus() == 0 && !s->getMessenger(); }, 8000));
  ASSERT_TRUE(peer.start({"--port", std::to_string(port), "--control-port", "0", "--seed-file", seedPath("minimal.seed")}))
      << peer.error();
  // A failed attempt is followed by another wait of 3000 ms, so the limit leaves room for several
  // of them.
  ASSERT_TRUE(loop->run([&] { return s->getStatus() == 2; }, 15000));
}

// ---- a mirror against the server -------------------------------------------------------------------

class PeerMirrorTest : public PeerSessionTest {
protected:
  Ptr<AMirror> mirror;
  Ptr<IBase> subscription;
  // Events as text: "0:id " for an addition, "1:id " for a change, "2:id " for a removal, and "3 "
  // without an id when the first load is complete.
  std::ostringstream events;

  // The mirror works through the session's messenger, so the subscription and the mirror are
  // released before the base class releases the session.
  void TearDown() override {
    subscription = nullptr;
    mirror = nullptr;
    PeerSessionTest::TearDown();
  }
  void makeMirror() {
    mirror = new TypedMirror<DeviceType>(session->getMessenger());
    subscription = mirror->subscribe(EnumCallback([this](uint32_t code, void* item) {
      events << code;
      if (item) events << ":" << static_cast<BaseObject*>(item)->getId();
      events << " ";
    }));
  }
  // Empties the record as well, so waitEvents() counts only what comes after the last take().
  std::string take() {
    std::string s = events.str();
    events.str("");
    return s;
  }
  // Joins the ids in mirror order with commas, the form in which the server answers "order", so
  // the two strings can be compared directly.
  std::string ring() {
    std::string s;
    for (BaseObject* o = mirror->next(nullptr); o; o = mirror->next(o)) s += (s.empty() ? "" : ",") + std::to_string(o->getId());
    return s;
  }
  // Counts spaces, because each event ends with one. The count runs from the last take() and is
  // not reset by waiting.
  bool waitEvents(size_t n) {
    return loop->run([&] {
      size_t count = 0;
      for (char c : events.str()) count += c == ' ';
      return count >= n;
    }, 5000);
  }
};

TEST_F(PeerMirrorTest, ThreePagesThenChangesInServerOrder) {
  connected();
  // Two objects to a page make three pages of the six objects added below.
  control("page-objects 2");
  std::vector<uint32_t> ids;
  for (int i = 1; i <= 6; ++i) ids.push_back(controlNumber("add 14 name=\"type" + std::to_string(i) + "\""));
  // Each page is held until released, so the pages can be counted.
  control("rule 14 getall hold count=10");
  makeMirror();
  mirror->start(nv::makePath(103, 14, 0xFFFFFFFFu), true, -1);
  int pages = 0;
  // The limit of 10 pages ends the loop if the mirror does not become synced.
  while (!mirror->isSynced() && pages < 10) {
    ASSERT_TRUE(loop->run([&] { return controlNumber("held") == 1; })) << pages;
    // An incomplete load must stay invisible to subscribers, so no event may have come before a
    // page is released.
    EXPECT_EQ(take(), "");
    control("release");
    ++pages;
    // Waits for the outcome of the released page, either the end of the load or the next request.
    // Otherwise the loop could look at the mirror before the page has arrived.
    ASSERT_TRUE(loop->run([&] { return mirror->isSynced() || controlNumber("held") == 1; }));
  }
  control("rules-clear");
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(take(), "3 ");
  EXPECT_EQ(mirror->size(), 6u);
  EXPECT_EQ(ring(), control("order 14"));

  uint32_t added = controlNumber("add 14 name=\"new\" next=" + std::to_string(ids[2]));
  // The changes are made one by one, each awaited before the next. The counts rise from 1 to 5
  // because take() is not called in between.
  ASSERT_TRUE(waitEvents(1));
  control("set 14 " + std::to_string(ids[0]) + " name=\"renamed\"");
  ASSERT_TRUE(waitEvents(2));
  control("move 14 " + std::to_string(ids[5]) + " " + std::to_string(ids[0]));
  ASSERT_TRUE(waitEvents(3));
  control("move 14 " + std::to_string(ids[1]) + " end");
  ASSERT_TRUE(waitEvents(4));
  control("remove 14 " + std::to_string(ids[3]));
  ASSERT_TRUE(waitEvents(5));
  ASSERT_TRUE(clienttest::roundTrip(session, *loop));  // nothing more arrives before the reply
  std::string e = take();
  EXPECT_EQ(e.substr(0, e.find(' ') + 1), "0:" + std::to_string(added) + " ");
  EXPECT_NE(e.find("1:" + std::to_string(ids[0]) + " "), std::string::npos) << e;
  EXPECT_NE(e.find("2:" + std::to_string(ids[3]) + " "), std::string::npos) << e;
  EXPECT_EQ(ring(), control("order 14"));
  EXPECT_EQ(text(mirror->find(ids[0])->name), "renamed");
  EXPECT_EQ(mirror->find(ids[3]), nullptr);

  // A refresh removes what the server deleted while nobody was listening.
  mirror->stop();
  ASSERT_TRUE(clienttest::roundTrip(session, *loop));  // the server has the end of the subscription
  control("remove 14 " + std::to_string(ids[4]));
  mirror->refresh(7);
  ASSERT_TRUE(loop->run([&] { return !mirror->isRefreshing(); }));
  // The subscription had ended before the removal, so no notice announced it. The removal event
  // can only come from comparing the refreshed list with the objects held.
  std::string refreshed = take();
  EXPECT_NE(refreshed.find("2:" + std::to_string(ids[4]) + " "), std::string::npos) << refreshed;
  EXPECT_EQ(mirror->find(ids[4]), nullptr);
  EXPECT_EQ(ring(), control("order 14"));
}

TEST_F(PeerMirrorTest, NotificationsDuringTheFirstLoadAreApplied) {
  connected();
  control("page-objects 2");
  std::vector<uint32_t> ids;
  for (int i = 1; i <= 4; ++i) ids.push_back(controlNumber("add 14 name=\"type" + std::to_string(i) + "\""));
  // Both pages of the four objects are held, so the test decides what happens between them.
  control("rule 14 getall hold count=2");
  makeMirror();
  mirror->start(nv::makePath(103, 14, 0xFFFFFFFFu), true, -1);
  ASSERT_TRUE(loop->run([&] { return controlNumber("held") == 1; }));
  control("release");  // the first page arrives
  ASSERT_TRUE(loop->run([&] { return controlNumber("held") == 1; }));  // the second is asked for
  // An object of the first page changes while the load goes on.
  control("set 14 " + std::to_string(ids[0]) + " name=\"changed during the load\"");
  control("remove 14 " + std::to_string(ids[1]));
  ASSERT_TRUE(clienttest::roundTrip(session, *loop));  // both notices have come
  EXPECT_FALSE(mirror->isSynced());
  control("release");
  ASSERT_TRUE(loop->run([&] { return mirror->isSynced(); }));
  // The change and the removal are applied but not reported one by one: subscribers hear only that
  // the load is complete.
  EXPECT_EQ(take(), "3 ");
  EXPECT_EQ(text(mirror->find(ids[0])->name), "changed during the load");
  // The object was in the first page and removed before the second came, so finishing the load
  // must not bring it back.
  EXPECT_EQ(mirror->find(ids[1]), nullptr);
  EXPECT_EQ(ring(), control("order 14"));
}

// ---- the messenger against the server ---------------------------------------------------------------

TEST_F(PeerSessionTest, MessengerCasesOverTheWire) {
  connected({"--rule", "24,2 get delay 300", "--rule", "[8] * silent"});
  ZibMsng* msng = session->getMessenger();
  std::string seen;
  // Builds a callback that notes the request's name and its outcome. Only the low byte of an error
  // is kept, so 0xfe0002 is written as ":err2".
  auto recorder = [&seen](const char* name) {
    return PendingRequest::Callback([&seen, name](nv::message& reply) {
      uint32_t code = 0;
      seen += std::string(name) + (reply.isError(&code) ? ":err" + std::to_string(code & 0xFF) : ":ok") + " ";
    });
  };
  auto to = [](uint32_t a) {
    nv::message m;
    m.setU32Array(nv::SYS_TO, vector<uint32_t>{a});
    m.setU32(nv::SYS_CMD, nv::CMD_GET);
    return m;
  };
  // Five requests with different fates. The address 24 alone is a path the server does not know,
  // and 8 is the one whose rule keeps it silent.
  nv::message slow = to(24), fast = to(24), lost = to(8), huge = to(24), withdrawn = to(24);
  slow.setU32Array(nv::SYS_TO, nv::makePath(24, 2, 0xFFFFFFFFu));
  withdrawn.setU32Array(nv::SYS_TO, nv::makePath(24, 2, 0xFFFFFFFFu));
  huge.setString(0x20000063, string(70000, 'x'));
  Ptr<PendingRequest> a(msng->send(slow, recorder("delayed"), 0));
  Ptr<PendingRequest> b(msng->send(fast, recorder("unknown-path"), 0));
  // The only request with a limit, 500 ms, since its answer will not come.
  Ptr<PendingRequest> c(msng->send(lost, recorder("silent"), 500));
  Ptr<PendingRequest> d(msng->send(huge, recorder("too-big"), 0));
  Ptr<PendingRequest> e(msng->send(withdrawn, recorder("withdrawn"), 0));
  // Dropping the reference withdraws the request while its answer is still delayed by 300 ms.
  e = nullptr;
  ASSERT_TRUE(loop->run([&] { return !a->isPending() && !c->isPending(); }, 5000)) << seen;
  // Runs well past that delay, so a late call for the withdrawn request would appear in seen.
  loop->idle(400);
  // ERROR_TOOBIG (0x0a) on the next turn of the loop and the broken path (0x02) after one
  // round trip (these two race on a loaded machine), then the delayed reply after 300 ms,
  // the unanswered one as ERROR_TIMEOUT (0x0d) after 500 ms; the withdrawn one never.
  std::string first("too-big:err10 unknown-path:err2 "), swapped("unknown-path:err2 too-big:err10 ");
  // Both orders of the first two results have the same length, so one split position serves for
  // either. The minimum keeps substr from throwing when seen is shorter than that.
  std::string head = seen.substr(0, first.size()), tail = seen.substr(std::min(first.size(), seen.size()));
  EXPECT_TRUE(head == first || head == swapped) << seen;
  EXPECT_EQ(tail, "delayed:ok silent:err13 ") << seen;
}

// ---- the network name look-ups ---------------------------------------------------------------------

TEST_F(PeerSessionTest, NameLookupsShowTheServersAnswersAndAskOnce) {
  connected({}, "demo.seed");
  // The first part of the address is in the lowest byte: C0, A8, 01, 0A read from the low end are
  // 192, 168, 1 and 10.
  uint32_t address = 0x0A01A8C0;  // 192.168.1.10
  control("dns " + std::to_string(address) + " gw.example gw.lan");
  control("hostname " + std::to_string(address) + " gateway");
  control("snmp " + std::to_string(address) + " public 1.3.6.1.2.1.1.5.0 s:gw-sys");
  Ptr<IConvertor> names(newDeviceTargetConvertor(session, 0xFFFFFFFFu));
  // The first call has nothing to show yet. It returns an empty text and starts the queries, whose
  // answers later calls then pick up.
  EXPECT_EQ(text(names->text(&address)), "");
  // The text is assembled from three sources: the two DNS names, then the host name, then the SNMP
  // answer.
  ASSERT_TRUE(loop->run([&] { return names->text(&address) == "gw.example, gw.lan, gateway, gw-sys"; }, 5000))
      << text(names->text(&address));
  // One query per usable SNMP profile went out for the address, and no more later (the
  // name shows with the first answer: the server has every query after a round trip).
  ASSERT_TRUE(clienttest::roundTrip(session, *loop));
  uint32_t queries = controlNumber("snmp-queries");
  uint32_t profiles = 0;
  AMirror* p = session->mirrorOf<SnmpProfile>();
  // A profile whose version is 0xFFFFFFFF is not usable and gets no query, so it is left out of
  // the count.
  for (BaseObject* o = p->next(nullptr); o; o = p->next(o)) profiles += static_cast<SnmpProfile*>(o)->version != 0xFFFFFFFFu;
  EXPECT_EQ(queries, profiles);
  for (int i = 0; i < 5; ++i) names->text(&address);
  // If one of the five calls had sent a query, the server would have it by the time this reply
  // arrives.
  ASSERT_TRUE(clienttest::roundTrip(session, *loop));
  EXPECT_EQ(controlNumber("snmp-queries"), queries);
}

TEST_F(PeerSessionTest, ALookupGoneBeforeItsAnswerIgnoresIt) {
  connected({"--rule", "[104] * delay 300", "--rule", "[14] * delay 300"}, "demo.seed");
  uint32_t address = 0x0B01A8C0;
  control("hostname " + std::to_string(address) + " late");
  Ptr<IConvertor> names(newDeviceTargetConvertor(session, 0xFFFFFFFFu));
  names->text(&address);
  // Releases the convertor while both kinds of answers are still held back for 300 ms.
  names = nullptr;
  // Twice the delay, so the answers arrive with nobody left to take them. The session must stay
  // connected all the same.
  loop->idle(600);
  EXPECT_EQ(session->getStatus(), 2u);
}

}  // namespace

}  // namespace session_peer_test
