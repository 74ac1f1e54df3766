/*
 * Builds the start, poll and stop messages of one bandwidth test and turns the replies into a test
 * id, a status and chart samples. The id from the start reply ties the later messages to the test,
 * so onStartReply() has to come before the first poll. Sample counters run on from one poll to the
 * next and give each sample its time; begin() resets them for a new test.
 */
#include "client/tools/core/bw_test.h"
#include "base/format.h"
#include "client/charts/core/chart_data.h"
#include "message/vocabulary.h"

namespace {

// Indexed by the status value, so the order matters: 5 must stay "running..." and 8 "done".
const char* const STATUS_TEXTS[] = {"connecting...", "can't start test", "can't connect",
                                    "remote peer is busy", "test unsupported", "running...",
                                    "disconnected", "auth. failed", "done"};

nv::message toRouter(uint32_t device, uint32_t command) {
  nv::message m;
  m.setU32Array(nv::SYS_TO, makeDevicePath(device, BWTEST_HANDLER, 0xFFFFFFFFu));
  m.setU32(nv::SYS_CMD, command);
  return m;
}

}  // namespace

string bwTestStatusText(uint32_t status) {
  if (status < sizeof STATUS_TEXTS / sizeof STATUS_TEXTS[0]) return STATUS_TEXTS[status];
  return formatString("unknown status %u", status);
}

void BwTestRun::begin(double t) {
  // Leaves settings and testId as they are.
  startTime = t;
  txCount = rxCount = 0;
}

nv::message BwTestRun::startRequest(uint32_t toAddress, const string& user, const string& password) const {
  // "Local" in the keys below is the From router, which receives this message; "remote" is the To
  // router.
  nv::message m = toRouter(settings.fromDevice, BWTEST_START);
  m.setU32(BWTEST_TO_ADDRESS, toAddress);
  m.setString(BWTEST_USER, user);
  m.setString(BWTEST_PASSWORD, password);
  m.setU32(BWTEST_PROTOCOL, settings.protocol);
  m.setU32(BWTEST_DIRECTION, settings.direction);
  m.setBool(BWTEST_RANDOM_DATA, settings.randomData);
  m.setU64(BWTEST_LOCAL_SPEED, settings.localTxSpeed);
  m.setU64(BWTEST_REMOTE_SPEED, settings.remoteTxSpeed);
  m.setU32(BWTEST_LOCAL_SIZE_MIN, settings.localTxSize[0]);
  m.setU32(BWTEST_LOCAL_SIZE_MAX, settings.localTxSize[1]);
  m.setU32(BWTEST_REMOTE_SIZE_MIN, settings.remoteTxSize[0]);
  m.setU32(BWTEST_REMOTE_SIZE_MAX, settings.remoteTxSize[1]);
  return m;
}

nv::message BwTestRun::pollRequest() const {
  nv::message m = toRouter(settings.fromDevice, BWTEST_POLL);
  m.setU32(nv::STD_ID, testId);
  return m;
}

nv::message BwTestRun::stopRequest() const {
  nv::message m = toRouter(settings.fromDevice, BWTEST_STOP);
  m.setU32(nv::STD_ID, testId);
  return m;
}

bool BwTestRun::onStartReply(const nv::message& reply, string& error) {
  if (reply.isError()) {
    error = nv::errorText(reply);
    return false;
  }
  // A good reply without an id leaves the value that means no test is known.
  testId = reply.getU32(nv::STD_ID, 0xFFFFFFFFu);
  return true;
}

BwTestPoll BwTestRun::onPollReply(const nv::message& reply, LocalChartData* tx, LocalChartData* rx) {
  BwTestPoll p;
  // goesOn keeps its default of false, so an error reply ends the test.
  if (reply.isError()) {
    p.error = true;
    p.text = nv::errorText(reply);
    return p;
  }
  // A missing status reads as 0, "connecting...", and polling goes on.
  p.status = reply.getU32(BWTEST_STATUS, 0);
  p.text = bwTestStatusText(p.status);
  p.goesOn = bwTestGoesOn(p.status);
  if (!p.goesOn) return p;
  settings.txRate = reply.getU64(BWTEST_TX_RATE, 0);
  settings.rxRate = reply.getU64(BWTEST_RX_RATE, 0);
  vector<uint64_t> samples = reply.getU64Array(BWTEST_TX_SAMPLES);
  for (uint32_t i = 0; i < samples.size(); ++i, ++p.txSamples) {
    // Counted before use and even without a chart. With start time 1000, three samples land at
    // 1001 to 1003 and the next reply's first at 1004.
    ++txCount;
    if (tx) tx->add(startTime + txCount, (double)samples[i]);
  }
  samples = reply.getU64Array(BWTEST_RX_SAMPLES);
  for (uint32_t i = 0; i < samples.size(); ++i, ++p.rxSamples) {
    ++rxCount;
    if (rx) rx->add(startTime + rxCount, (double)samples[i]);
  }
  return p;
}
