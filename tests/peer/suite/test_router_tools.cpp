// The router tools' made-up data: the bandwidth test's states and rates, the torch's flows
// by breakdown and filter, the spectral scan's samples with their interference band, and
// what each does with unknown ids, stops and closed connections.
#include <gtest/gtest.h>

#include <poll.h>

#include <string>
#include <vector>

#include "suite/test_world.h"

using namespace peer;
using peertest::World;
using peertest::request;
using peertest::isError;

namespace {

// Device 2000 of the demo seed (core-router) is a router.
const std::vector<uint32_t> BWTEST = {103, 78, 2000, 29};
const std::vector<uint32_t> TORCH = {103, 78, 2000, 45, 5};
const std::vector<uint32_t> SPECTRAL = {103, 78, 2000, 88, 18};

// A missing array and an empty one both come back empty, so the callers' empty expectations hold
// for either.
std::vector<uint64_t> u64s(const Msg& m, uint32_t key) {
  const Value* v = m.find(key);
  return v ? v->nums : std::vector<uint64_t>{};
}

// The id is the one a start replied with for the bandwidth test, the torch and the terminals. The
// spectral scan differs: its caller picks the id and sends it in the start itself.
Msg withId(std::vector<uint32_t> to, uint32_t cmd, uint32_t id) {
  Msg m = request(to, cmd);
  m.setU32(STD_ID, id);
  return m;
}

TEST(PeerRouterTools, BandwidthTestConnectsRunsThenIsDone) {
  World w("@demo");
  // Two seconds of test give the two polls with samples below. The test never waits, so the states
  // move on with each poll and not with the clock.
  ASSERT_EQ(w.services.control("bwtest-seconds 2", w.out), "ok");
  Msg start = request(BWTEST, 2);
  EXPECT_TRUE(isError(w.ask(start)));  // no "To" address
  start.setU32(0x0800001E, 0x0200000A);
  start.setU32(0x08000020, 768);  // both directions
  Msg ok = w.ask(start);
  ASSERT_FALSE(isError(ok));
  const uint32_t id = ok.getU32(STD_ID);
  // What successive polls must show: connecting without samples, then two running polls, then
  // done. Sending grows by 10000000 a poll and receiving by 20000000, so the second running poll
  // reads 20000000 and 40000000. The last step repeats status 8 to show that a finished test stays
  // pollable until it is stopped.
  struct Step {
    uint32_t status;
    std::vector<uint64_t> tx, rx;
  } steps[] = {{0, {}, {}}, {5, {10000000}, {20000000}}, {5, {20000000}, {40000000}}, {8, {}, {}}, {8, {}, {}}};
  for (const Step& s : steps) {
    Msg poll = w.ask(withId(BWTEST, 1, id));
    ASSERT_FALSE(isError(poll));
    EXPECT_EQ(poll.getU32(0x08000014), s.status);
    EXPECT_EQ(u64s(poll, 0x90000001), s.tx);
    EXPECT_EQ(u64s(poll, 0x9000000B), s.rx);
  }
  EXPECT_FALSE(isError(w.ask(withId(BWTEST, 3, id))));
  EXPECT_TRUE(isError(w.ask(withId(BWTEST, 1, id))));  // stopped: gone
  // The five steps and the refused poll after the stop make polls=6, so refused polls count. The
  // start without an address does not: starts stays 1.
  EXPECT_EQ(w.services.control("bwtest-stats", w.out), "ok starts=1 polls=6 stops=1 running=0");
}

TEST(PeerRouterTools, BandwidthTestSendingOnlyHasNoReceiveSamplesAndEndsWithItsConnection) {
  World w("@demo");
  Msg start = request(BWTEST, 2);
  start.setU32(0x0800001E, 0x0200000A);
  start.setU32(0x08000020, 512);
  // The second argument is the connection the request comes from; the test belongs to connection
  // 7, which is closed below.
  const uint32_t id = w.ask(start, 7).getU32(STD_ID);
  w.ask(withId(BWTEST, 1, id), 7);
  // The first poll is still the connecting one without samples, so the second is the first that
  // can show a rate.
  Msg poll = w.ask(withId(BWTEST, 1, id), 7);
  EXPECT_EQ(u64s(poll, 0x90000001), (std::vector<uint64_t>{10000000}));
  EXPECT_TRUE(u64s(poll, 0x9000000B).empty());
  w.engine.onClosed(7);
  // A test ended by its connection leaves running at 0 but is not counted as a stop.
  EXPECT_EQ(w.services.control("bwtest-stats", w.out), "ok starts=1 polls=2 stops=0 running=0");
}

TEST(PeerRouterTools, TorchFlowsFollowTheBreakdownAndTheFilter) {
  World w("@demo");
  ASSERT_EQ(w.services.control("torch-flows 6", w.out), "ok");
  Msg start = request(TORCH, 1);
  EXPECT_TRUE(isError(w.ask(start)));  // no interface
  start.setU32(0x08000001, 5);
  for (uint32_t flag : {107u, 102u, 100u, 101u, 103u}) start.setBool(flag, true);
  start.setBool(104, false);
  // 256 lies outside the 0 to 255 range of IP protocol numbers and filters nothing: ICMP (1) and
  // UDP (17) flows both come back below.
  start.setU32(0x08000009, 256);
  const uint32_t id = w.ask(start).getU32(STD_ID);
  Msg page = w.ask(withId(TORCH, CMD_GETALL, id));
  std::vector<Msg> flows;
  ASSERT_TRUE(page.getMessageArray(STD_OBJS, flows));
  ASSERT_EQ(flows.size(), 6u);
  EXPECT_EQ(page.getU32(STD_GETALLID), kNone);
  // Flow 2 (id 3): ICMP, no ports; flow 1 (id 2): UDP from 10.0.0.2:1025 to 192.168.1.2:53.
  EXPECT_EQ(flows[2].getU32(0x08000009), 1u);
  EXPECT_EQ(flows[2].getU32(0x0800000B), 0u);
  EXPECT_EQ(flows[1].getU32(0x08000009), 17u);
  EXPECT_EQ(ipv4Text(flows[1].getU32(0x08000002)), "10.0.0.2");
  EXPECT_EQ(ipv4Text(flows[1].getU32(0x08000005)), "192.168.1.2");
  EXPECT_EQ(flows[1].getU32(0x0800000A), 1025u);
  EXPECT_EQ(flows[1].getU32(0x0800000B), 53u);
  EXPECT_EQ(flows[1].getU32(0x0800000E), 2000u);
  EXPECT_EQ(flows[1].getU32(0x0800000F), 4000u);

  // A second torch of TCP only, by IP protocol alone: the other columns read 0.
  Msg tcp = request(TORCH, 1);
  tcp.setU32(0x08000001, 5);
  tcp.setBool(102, true);
  tcp.setU32(0x08000009, 6);
  const uint32_t second = w.ask(tcp).getU32(STD_ID);
  ASSERT_TRUE(w.ask(withId(TORCH, CMD_GETALL, second)).getMessageArray(STD_OBJS, flows));
  // The filter is applied to the six made-up flows and leaves the two that are TCP; it does not
  // make up six TCP flows.
  ASSERT_EQ(flows.size(), 2u);
  for (const Msg& f : flows) {
    EXPECT_EQ(f.getU32(0x08000009), 6u);
    EXPECT_EQ(f.getU32(0x08000002), 0u);
    EXPECT_EQ(f.getU32(0x0800000B), 0u);
  }
  EXPECT_FALSE(isError(w.ask(withId(TORCH, 2, id))));
  EXPECT_TRUE(isError(w.ask(withId(TORCH, CMD_GETALL, id))));
  // Two pages and the refused read after the stop make reads=3. The start without an interface is
  // not counted, and the second torch is the one still running.
  EXPECT_EQ(w.services.control("torch-stats", w.out), "ok starts=2 reads=3 stops=1 running=1");
}

// The reply rules reach the routers' tools as the client's tests use them: a start carried
// out but left unanswered (silent) or answered only on "release" (hold), one page of a
// torch's entries lost; the next request is answered again.
TEST(PeerRouterTools, ReplyRulesLoseAStartsReplyOrOnePageOfATorch) {
  World w("@demo");
  Msg start = request(TORCH, 1);
  start.setU32(0x08000001, 5);
  ASSERT_EQ(w.services.control("rule 103,78,2000,45,5 1 silent count=1", w.out), "ok");
  // An empty message stands for no reply, so a missing SYS_STATUS tells a lost reply from an
  // error, which isError would look for.
  EXPECT_FALSE(w.ask(start).has(SYS_STATUS));  // no reply
  EXPECT_EQ(w.services.control("torch-stats", w.out), "ok starts=1 reads=0 stops=0 running=1");
  // The unanswered start was carried out and took id 1, so the repeated one gets 2. The kNone
  // default keeps a reply without an id from passing as a real one.
  const uint32_t id = w.ask(start).getU32(STD_ID, kNone);
  EXPECT_EQ(id, 2u);  // answered again

  ASSERT_EQ(w.services.control("rule 103,78,2000,45,5 getall silent count=1", w.out), "ok");
  EXPECT_FALSE(w.ask(withId(TORCH, CMD_GETALL, id)).has(SYS_STATUS));
  // A rule with count=1 is gone once it has been used, which is why the same read succeeds next.
  EXPECT_EQ(w.services.control("rules", w.out), "ok 0");
  Msg page = w.ask(withId(TORCH, CMD_GETALL, id));
  std::vector<Msg> flows;
  ASSERT_TRUE(page.getMessageArray(STD_OBJS, flows));
  EXPECT_EQ(flows.size(), 8u);

  ASSERT_EQ(w.services.control("rule 103,78,2000,29 2 hold count=1", w.out), "ok");
  Msg bwStart = request(BWTEST, 2);
  bwStart.setU32(0x0800001E, 0x0200000A);
  EXPECT_FALSE(w.ask(bwStart).has(SYS_STATUS));
  EXPECT_EQ(w.services.control("held", w.out), "ok 1");
  EXPECT_EQ(w.services.control("release", w.out), "ok 1");
  // The held reply goes to the outbox on release, long after the ask that caused it has returned
  // empty. Its id is 1 although two torches were started before, since the bandwidth test numbers
  // its own.
  ASSERT_FALSE(w.out.sent.empty());
  EXPECT_EQ(w.out.sent.back().msg.getU32(STD_ID, kNone), 1u);  // the bandwidth test's id, late
  EXPECT_EQ(w.services.control("bwtest-stats", w.out), "ok starts=1 polls=0 stops=0 running=1");

  ASSERT_EQ(w.services.control("rule 103,78,2000,88,18 1 silent count=1", w.out), "ok");
  Msg scan = withId(SPECTRAL, 1, 6002);
  scan.setU32(0x08000005, 5000);
  scan.setU32(0x08000006, 5100);
  EXPECT_FALSE(w.ask(scan).has(SYS_STATUS));
  EXPECT_NE(w.services.control("spectral-stats", w.out).find("starts=1"), std::string::npos);
  EXPECT_NE(w.services.control("spectral-stats", w.out).find("running=1"), std::string::npos);
}

TEST(PeerRouterTools, SpectralSamplesHoldTheInterferenceBandAndComeAtTheSampleRate) {
  World w("@demo");
  ASSERT_EQ(w.services.control("spectral-bins 10", w.out), "ok");
  ASSERT_EQ(w.services.control("spectral-per-fetch 3", w.out), "ok");
  // This refused fetch still counts in the statistics at the end.
  EXPECT_TRUE(isError(w.ask(withId(SPECTRAL, 6, 4))));  // not running
  Msg start = withId(SPECTRAL, 1, 4);
  start.setU32(0x08000007, 0);
  start.setU32(0x08000005, 5000);
  start.setU32(0x08000006, 5000);
  EXPECT_TRUE(isError(w.ask(start)));  // an empty range
  start.setU32(0x08000006, 5100);
  start.setU32(0x08000011, 5000);  // 20 ms
  ASSERT_FALSE(isError(w.ask(start)));
  // The reply goes out three sample times (20 ms each) after the request.
  w.engine.onMessage(1, withId(SPECTRAL, 6, 4), w.out);
  ASSERT_EQ(w.out.sent.size(), 1u);
  EXPECT_EQ(w.out.sent[0].delayMs, 60u);
  // The message is copied out first, because clearing the outbox destroys the entry.
  Msg fetch = w.out.sent[0].msg;
  w.out.sent.clear();
  ASSERT_FALSE(isError(fetch));
  std::vector<Msg> samples;
  ASSERT_TRUE(fetch.getMessageArray(STD_OBJS, samples));
  ASSERT_EQ(samples.size(), 3u);
  // Times are in microseconds from the start of the scan: the third sample is two intervals of
  // 20000 after the first.
  EXPECT_EQ(samples[2].getU64(0x1000000C), 40000u);
  const Value* max = samples[0].find(0x3000000B);
  ASSERT_TRUE(max);
  std::vector<int> levels;
  // Levels are signed bytes. The cast makes -95 (0xA1) read the same where plain char is unsigned
  // and would give 161.
  for (char c : max->bytes) levels.push_back(int8_t(c));
  // Ten bins over 5000 to 5100 are 10 wide each, so bins 4 and 5 cover 5040 to 5060. That is the
  // interference band reported just below in thousandths of the same unit.
  EXPECT_EQ(levels, (std::vector<int>{-95, -95, -95, -95, -40, -40, -95, -95, -95, -95}));
  EXPECT_EQ(samples[0].getU32Array(0x8800000F), (std::vector<uint32_t>{5040000}));
  EXPECT_EQ(samples[0].getU32Array(0x88000010), (std::vector<uint32_t>{5060000}));
  // The next fetch goes on where this one stopped.
  ASSERT_TRUE(w.ask(withId(SPECTRAL, 6, 4)).getMessageArray(STD_OBJS, samples));
  EXPECT_EQ(samples[0].getU64(0x1000000C), 60000u);
  // A silent router answers nothing.
  ASSERT_EQ(w.services.control("spectral-silent on", w.out), "ok");
  EXPECT_TRUE(w.ask(withId(SPECTRAL, 6, 4)).empty());
  EXPECT_FALSE(isError(w.ask(withId(SPECTRAL, 2, 4))));
  // Refused requests count here: the empty range makes starts=2, and the fetch before the start
  // and the silent one bring fetches to 4. Only the two answered fetches gave samples, three each.
  EXPECT_EQ(w.services.control("spectral-stats", w.out), "ok starts=2 fetches=4 samples=6 stops=1 running=0");
}

// Feeds what the terminals' programs write to the outbox until the pushed bytes hold the
// text (or an end was pushed when text is empty); false after 10 s.
bool readTerminals(World& w, const std::string& text, std::string& pushed, bool& ended) {
  // 1000 rounds of at most 10 ms each give the 10 s limit. pushed and ended belong to the caller
  // and carry over between calls, so text that came in an earlier call is found at once.
  for (int round = 0; round < 1000; ++round) {
    for (const Msg& p : w.pushes()) {
      if (isError(p)) ended = true;
      else if (const Value* v = p.find(0x30000002)) pushed += v->bytes;
    }
    // The search runs over all the bytes so far, since one piece of output may be split between
    // two pushes.
    if (text.empty() ? ended : pushed.find(text) != std::string::npos) return true;
    // The list is built anew each round because a session that ends takes its descriptor with it.
    std::vector<pollfd> fds;
    for (int fd : w.services.terminals.pollFds()) fds.push_back({fd, POLLIN, 0});
    if (fds.empty()) continue;
    poll(fds.data(), fds.size(), 10);
    // Any event counts, not only POLLIN: when the program exits, its terminal may report just a
    // hangup, and the end would otherwise go unseen.
    for (const pollfd& p : fds)
      if (p.revents) w.services.terminals.onReadable(p.fd, w.out);
  }
  return false;
}

TEST(PeerRouterTools, TerminalRunsAShellOnAPseudoTerminal) {
  World w("@demo");
  ASSERT_EQ(w.services.control("terminal-program shell", w.out), "ok");
  const std::vector<uint32_t> to = {103, 78, 2000, 76};
  Msg open = request(to, 0xA0065);
  EXPECT_TRUE(isError(w.ask(open)));  // no handler to push to
  // This is the address that the pushes with the terminal's output are sent to; without it the
  // open is refused.
  open.setU32Array(SYS_FROM, {77});
  open.setU32(0x08000008, 2);
  open.setString(0x20000009, "10.0.0.9");
  Msg ok = w.ask(open);
  ASSERT_FALSE(isError(ok));
  const uint32_t id = ok.getU32(STD_ID);
  std::string pushed;
  bool ended = false;
  // Waiting for the prompt makes sure the shell is up before it is resized and typed to.
  ASSERT_TRUE(readTerminals(w, "zelk$ ", pushed, ended)) << pushed;
  Msg size = withId(to, 0xA0068, id);
  size.setU32(0x08000005, 100);
  size.setU32(0x08000006, 30);
  ASSERT_FALSE(isError(w.ask(size)));
  EXPECT_EQ(w.services.control("terminal-size " + std::to_string(id), w.out), "ok 100x30");
  Msg input = withId(to, 0xA0067, id);
  // The carriage return is what the Enter key sends. The terminal echoes the typed line, but
  // neither 42 nor "30 100" stands in it, so finding them proves that the shell ran the commands.
  // stty prints rows before columns, the reverse of the 100x30 above.
  input.setRaw(0x30000002, toBytes("echo $((6*7)); stty size\r"));
  ASSERT_FALSE(isError(w.ask(input)));
  ASSERT_TRUE(readTerminals(w, "30 100", pushed, ended)) << pushed;
  // The terminal turns the newline into a carriage return and a newline on output.
  EXPECT_NE(pushed.find("42\r\n"), std::string::npos) << pushed;
  // The shell's exit ends the session with an error push.
  input.setRaw(0x30000002, toBytes("exit\r"));
  ASSERT_FALSE(isError(w.ask(input)));
  ASSERT_TRUE(readTerminals(w, "", pushed, ended)) << pushed;
  EXPECT_TRUE(isError(w.ask(withId(to, 0xA0066, id))));  // gone already
  EXPECT_EQ(w.services.control("terminal-stats", w.out), "ok opened=1 sizes=1 inputs=2 closes=1 running=0");
  std::string hex = w.services.control("terminal-output " + std::to_string(id), w.out);
  // The reply is "ok " (3 characters) and two hex digits per byte. It must cover all the pushed
  // output, and it can still be read after the session has ended.
  EXPECT_EQ(hex.size(), 3 + 2 * pushed.size());
}

TEST(PeerRouterTools, ClosingATerminalOrItsConnectionEndsTheShell) {
  World w("@demo");
  ASSERT_EQ(w.services.control("terminal-program shell", w.out), "ok");
  const std::vector<uint32_t> to = {103, 78, 2000, 76};
  Msg open = request(to, 0xA0065);
  open.setU32Array(SYS_FROM, {5});
  const uint32_t first = w.ask(open).getU32(STD_ID);
  // The same request from connection 9 opens a second session, so one can end by a close request
  // and the other by losing its connection.
  const uint32_t second = w.ask(open, 9).getU32(STD_ID);
  EXPECT_NE(first, second);
  EXPECT_FALSE(isError(w.ask(withId(to, 0xA0066, first))));
  w.engine.onClosed(9);
  EXPECT_TRUE(w.services.terminals.pollFds().empty());
  // Only the close request is counted; the session ended by its connection just leaves running at
  // 0.
  EXPECT_EQ(w.services.control("terminal-stats", w.out), "ok opened=2 sizes=0 inputs=0 closes=1 running=0");
}

}  // namespace
