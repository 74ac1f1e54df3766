// The bandwidth test between two routers, without a window: the "From" router's handler 29
// runs the test against the "To" router and is polled once a second for its state and the
// rates measured since the last poll. BwTestWindow (client/tools/bw_test_window.h) drives
// one BwTestRun:
//
//   BwTestRun run;                             // settings: run.settings
//   run.begin(serverTime);                     // a new test: counters back to 0
//   nv::message start = run.startRequest(toAddress, user, password);  ... send it
//   run.onStartReply(reply);                   // the test id, or the error text
//   nv::message poll = run.pollRequest();      ... each second while run.goesOn()
//   BwTestPoll p = run.onPollReply(reply, tx, rx);   // status text, rates, samples added
//   nv::message stop = run.stopRequest();      // sent without waiting for a reply
//
// One sample stands for one second after the start time. No Win32 here.
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include "message/message.h"
#include "model/baseobject.h"
#include <cstdint>

class LocalChartData;

const uint32_t BWTEST_HANDLER = 29;
enum BwTestCommand : uint32_t { BWTEST_POLL = 1, BWTEST_START = 2, BWTEST_STOP = 3 };
// Keys of the start request and the poll reply.
enum BwTestKey : uint32_t {
  BWTEST_TX_SAMPLES = 1,   // u64 array, bit/s
  BWTEST_RX_SAMPLES = 11,  // u64 array, bit/s
  BWTEST_STATUS = 20,
  BWTEST_TO_ADDRESS = 30,
  BWTEST_PROTOCOL = 31,
  BWTEST_DIRECTION = 32,
  BWTEST_USER = 33,
  BWTEST_PASSWORD = 34,
  BWTEST_LOCAL_SPEED = 36,
  BWTEST_REMOTE_SPEED = 37,
  BWTEST_RANDOM_DATA = 40,
  BWTEST_LOCAL_SIZE_MIN = 41,
  BWTEST_LOCAL_SIZE_MAX = 42,
  BWTEST_REMOTE_SIZE_MIN = 43,
  BWTEST_REMOTE_SIZE_MAX = 44,
  BWTEST_TX_RATE = 51,  // u64, bit/s
  BWTEST_RX_RATE = 61,
};
enum BwTestDirection : uint32_t { BWTEST_SEND = 512, BWTEST_BOTH = 768, BWTEST_RECEIVE = 256 };
// Status values of the poll reply: 0 "connecting..." and 5 "running..." go on.
enum BwTestStatus : uint32_t { BWTEST_CONNECTING = 0, BWTEST_RUNNING = 5, BWTEST_DONE = 8 };

// The settings of the window's forms (the object its forms edit).
class BwTestSettings : public BaseObject {
public:
  uint32_t fromDevice = 0xFFFFFFFFu;
  uint32_t toDevice = 0xFFFFFFFFu;
  uint32_t protocol = 0;  // 0 "udp", 1 "tcp"
  uint32_t direction = BWTEST_RECEIVE;
  bool randomData = false;
  uint64_t localTxSpeed = 0;  // bit/s, 0 unlimited
  uint64_t remoteTxSpeed = 0;
  uint32_t localTxSize[2] = {1500, 1500};  // smallest, largest
  uint32_t remoteTxSize[2] = {1500, 1500};
  // The rates of the last poll, shown in the two "Rate" fields.
  uint64_t txRate = 0;
  uint64_t rxRate = 0;
};

// "connecting...", "can't start test", ... "done"; "unknown status <n>" above 8.
string bwTestStatusText(uint32_t status);
// The test goes on at "connecting..." and "running...".
inline bool bwTestGoesOn(uint32_t status) { return status == BWTEST_CONNECTING || status == BWTEST_RUNNING; }

// What a poll reply said.
struct BwTestPoll {
  bool error = false;  // an error reply: text is its error text
  uint32_t status = 0;
  string text;
  bool goesOn = false;
  uint32_t txSamples = 0, rxSamples = 0;  // added to the series
};

class BwTestRun {
public:
  // Counters to 0; the samples of this test start after startTime (server seconds).
  void begin(double startTime);
  nv::message startRequest(uint32_t toAddress, const string& user, const string& password) const;
  nv::message pollRequest() const;
  nv::message stopRequest() const;
  // True and the test id kept for a good reply; false with the error text otherwise.
  bool onStartReply(const nv::message& reply, string& error);
  // Reads the reply: the status, the current rates into the settings, each sample of the
  // two arrays into tx and rx (either may be null) at start time + 1, + 2, ...
  BwTestPoll onPollReply(const nv::message& reply, LocalChartData* tx, LocalChartData* rx);

  BwTestSettings settings;
  uint32_t testId = 0xFFFFFFFFu;
  double startTime = 0;
  uint32_t txCount = 0, rxCount = 0;
};
