// The bandwidth test's requests, status texts and poll replies.
#include "client/tools/core/bw_test.h"
#include "client/charts/core/chart_data.h"
#include "message/vocabulary.h"
#include "tests/client/client_test_util.h"
#include <gtest/gtest.h>

using namespace clienttest;

namespace {

// Copies element by element because setU64Array takes the project's own vector, not the
// std::vector that the tests write as brace lists.
vector<uint64_t> u64s(const std::vector<uint64_t>& v) {
  vector<uint64_t> out;
  for (uint64_t x : v) out.push_back(x);
  return out;
}

// SYS_STATUS marks the message as a successful reply, while BWTEST_STATUS carries the state of the
// test itself, so a test that failed still arrives in an OK reply. The two rates differ so that a
// swap of tx and rx would show.
nv::message pollReply(uint32_t status, std::vector<uint64_t> tx, std::vector<uint64_t> rx) {
  nv::message r;
  r.setU32(nv::SYS_STATUS, nv::STATUS_OK);
  r.setU32(BWTEST_STATUS, status);
  r.setU64(BWTEST_TX_RATE, 1000);
  r.setU64(BWTEST_RX_RATE, 2000);
  r.setU64Array(BWTEST_TX_SAMPLES, u64s(tx));
  r.setU64Array(BWTEST_RX_SAMPLES, u64s(rx));
  return r;
}

// The samples of a series in order (gaps as MAX values).
std::vector<std::pair<double, double>> samples(LocalChartData* d) {
  std::vector<std::pair<double, double>> out;
  // Seeking to -CHART_MAX puts the cursor before the earliest sample, so next() walks the whole
  // series. A gap comes out as an entry of its own and counts towards the size of the result.
  d->find(-CHART_MAX);
  for (ChartPair p = d->next(); !p.isEnd(); p = d->next()) out.push_back({p.first, p.second});
  return out;
}

}  // namespace

TEST(BwTest, StartRequestCarriesEverySetting) {
  BwTestRun run;
  run.settings.fromDevice = 7;
  run.settings.protocol = 1;
  run.settings.direction = BWTEST_BOTH;
  run.settings.randomData = true;
  run.settings.localTxSpeed = 5000000;
  run.settings.remoteTxSpeed = 64000;
  run.settings.localTxSize[0] = 64;
  run.settings.localTxSize[1] = 1500;
  nv::message m = run.startRequest(0x0A000002, "admin", "pw");
  EXPECT_EQ(m.getU32Array(nv::SYS_TO), path({103, 78, 7, 29}));
  EXPECT_EQ(m.getU32(nv::SYS_CMD), 2u);
  EXPECT_EQ(m.getU32(30), 0x0A000002u);
  EXPECT_EQ(text(m.getString(33)), "admin");
  EXPECT_EQ(text(m.getString(34)), "pw");
  EXPECT_EQ(m.getU32(31), 1u);
  // Both ways is 768, that is 256 + 512; a start that only receives carries 256.
  EXPECT_EQ(m.getU32(32), 768u);
  EXPECT_TRUE(m.getBool(40));
  EXPECT_EQ(m.getU64(36), 5000000u);
  EXPECT_EQ(m.getU64(37), 64000u);
  EXPECT_EQ(m.getU32(41), 64u);
  EXPECT_EQ(m.getU32(42), 1500u);
  // The test sets only the two local sizes, so fields 43 and 44 show the default of 1500.
  EXPECT_EQ(m.getU32(43), 1500u);
  EXPECT_EQ(m.getU32(44), 1500u);
}

TEST(BwTest, PollAndStopNameTheTest) {
  BwTestRun run;
  run.settings.fromDevice = 7;
  string error;
  nv::message ok;
  ok.setU32(nv::SYS_STATUS, nv::STATUS_OK);
  ok.setU32(nv::STD_ID, 42);
  // The id in the start's reply is kept in the run, and every later poll and stop carries it.
  ASSERT_TRUE(run.onStartReply(ok, error));
  EXPECT_EQ(run.pollRequest().getU32(nv::SYS_CMD), 1u);
  EXPECT_EQ(run.pollRequest().getU32(nv::STD_ID), 42u);
  EXPECT_EQ(run.stopRequest().getU32(nv::SYS_CMD), 3u);
  EXPECT_EQ(run.stopRequest().getU32(nv::STD_ID), 42u);
  EXPECT_EQ(run.stopRequest().getU32Array(nv::SYS_TO), path({103, 78, 7, 29}));
  nv::message refused(nv::ERROR_FAILED, "no route");
  EXPECT_FALSE(run.onStartReply(refused, error));
  EXPECT_EQ(text(error), text(nv::errorText(refused)));
}

TEST(BwTest, StatusTextsAndWhichGoOn) {
  const char* texts[] = {"connecting...", "can't start test", "can't connect", "remote peer is busy",
                         "test unsupported", "running...", "disconnected", "auth. failed", "done"};
  for (uint32_t s = 0; s < 9; ++s) {
    EXPECT_EQ(text(bwTestStatusText(s)), texts[s]);
    // Only 0 (connecting) and 5 (running) keep the polls going; every other status ends the test,
    // including one outside the table such as 9.
    EXPECT_EQ(bwTestGoesOn(s), s == 0 || s == 5) << s;
  }
  EXPECT_EQ(text(bwTestStatusText(9)), "unknown status 9");
  EXPECT_FALSE(bwTestGoesOn(9));
}

TEST(BwTest, SamplesFollowTheStartTimeOneASecondAndASecondTestStartsAfterAGap) {
  BwTestRun run;
  Ptr<LocalChartData> tx(new LocalChartData("Tx", "bit/s", ChartPair(0, 1000)));
  Ptr<LocalChartData> rx(new LocalChartData("Rx", "bit/s", ChartPair(0, 1000)));
  run.begin(1000);
  // Each series counts its own samples, so replies may bring uneven numbers: tx gets 1001 and 1002
  // here and rx only 1001. The next reply then puts tx's 40 at 1003 and rx's 50 and 60 at 1002 and
  // 1003.
  BwTestPoll p = run.onPollReply(pollReply(5, {10, 20}, {30}), tx, rx);
  EXPECT_TRUE(p.goesOn);
  EXPECT_EQ(text(p.text), "running...");
  EXPECT_EQ(run.settings.txRate, 1000u);
  EXPECT_EQ(run.settings.rxRate, 2000u);
  p = run.onPollReply(pollReply(5, {40}, {50, 60}), tx, rx);
  typedef std::vector<std::pair<double, double>> Samples;
  EXPECT_EQ(samples(tx), (Samples{{1001, 10}, {1002, 20}, {1003, 40}}));
  EXPECT_EQ(samples(rx), (Samples{{1001, 30}, {1002, 50}, {1003, 60}}));
  // A final state stops and adds nothing.
  p = run.onPollReply(pollReply(8, {70}, {}), tx, rx);
  EXPECT_FALSE(p.goesOn);
  EXPECT_EQ(text(p.text), "done");
  EXPECT_EQ(tx->size(), 3u);
  // The second test: a gap, then samples from its own start time.
  tx->addGap();
  // A new start time also restarts the sample counts: the next tx sample lands at 2001, not at
  // 2004 after the three earlier ones.
  run.begin(2000);
  // Status 0 goes on as well, so samples that come while still connecting are added.
  run.onPollReply(pollReply(0, {5}, {}), tx, rx);
  Samples after = samples(tx);
  ASSERT_EQ(after.size(), 5u);  // three, the gap, the new one
  EXPECT_EQ(after[4], (std::pair<double, double>(2001, 5)));
  // An error reply: its text, nothing added.
  p = run.onPollReply(nv::message(nv::ERROR_FAILED, "lost"), tx, rx);
  EXPECT_TRUE(p.error);
  EXPECT_FALSE(p.goesOn);
}
