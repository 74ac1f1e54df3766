// Session data through the whole stack against the test server over loopback TCP:
// - a 10 MiB download with the file transfer (one request and reply per 4096 bytes, so the
//   round trip bounds the rate: 4096 bytes / round trip);
// - 100,000 outage rows streamed into an outage collection (40 batches of 2560 records),
//   then a burst of 1,000 pushed changes;
// and the same rows and pushes applied to a collection without the network, so that the
// collection's own time shows apart from the transport and the server.
#include "tests/net/live_loop.h"
#include "client/session/db_mirror.h"
#include "client/session/file_transfer.h"
#include "client/session/session.h"
#include "common/dbindex.h"
#include "model/condition.h"
#include "model/types/registry.h"
#include "tests/net/peer_process.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELK_BENCH_SANITIZED 1
#endif
#endif
// Under the sanitizers (the test run's smoke run) the figures mean nothing; smaller sizes
// keep the run short.
#ifdef ZELK_BENCH_SANITIZED
const int64_t FILE_BYTES = 1 << 20;
// Must stay above PUSHES: the TCP benchmark changes that many different rows, each once, and waits
// for as many change events.
const int64_t OUTAGES = 10000;
#else
const int64_t FILE_BYTES = 10 << 20;
const int64_t OUTAGES = 100000;
#endif
const uint32_t PUSHES = 1000;

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The default is a relative path, so without ZELK_SEEDS the benchmark has to run from the
// directory that holds tests/peer/seeds.
std::string seedFile() {
  const char* dir = getenv("ZELK_SEEDS");
  return std::string(dir ? dir : "tests/peer/seeds") + "/minimal.seed";
}

// One test server process with its own temporary data directory, and one session logged in to it.
// A benchmark keeps it as a local, so the destructor cleans up on every way out, also after a
// failed start().
struct Server {
  nettest::LiveLoop loop;
  nettest::PeerProcess peer;
  Ptr<Session> session;
  std::string dataDir;

  // The extra arguments go after the common ones. On failure the state is already marked as
  // skipped with the reason, and the caller must return without entering its timing loop.
  bool start(std::vector<std::string> extra, benchmark::State& state) {
    registerObjectTypes();
    // mkdtemp writes the generated name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/zelk-bench-XXXXXX";
    dataDir = mkdtemp(name);
    std::vector<std::string> args = {"--seed-file", seedFile(), "--control-port", "0", "--quiet", "--data-dir", dataDir};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!peer.start(args)) {
      state.SkipWithError(peer.error().c_str());
      return false;
    }
    session = new Session;
    Ptr<ServerLogin> login(new ServerLogin("127.0.0.1", peer.port(), "admin", ""));
    session->connect(login, Session::StatusCallback());
    if (!loop.run([&] { return session->getStatus() == 2; }, 30000)) {
      state.SkipWithError("no login");
      return false;
    }
    return true;
  }
  ~Server() {
    // The order matters: the session goes while the loop and the server still run, the loop then
    // gets a moment for what the closing left to do, and the directory is deleted only after the
    // process that uses it has stopped.
    session = nullptr;
    loop.idle(50);
    releaseOtherIdCache();
    setConditionCaches(nullptr);
    peer.stop();
    if (!dataDir.empty()) std::system(("rm -rf '" + dataDir + "'").c_str());
  }
};

void BM_DownloadOverLoopback(benchmark::State& state) {
  const int64_t size = state.range(0);
  Server s;
  if (!s.start({}, state)) return;
  std::system(("mkdir -p '" + s.dataDir + "/files'").c_str());
  {
    std::ofstream out(s.dataDir + "/files/big.bin", std::ios::binary);
    std::string block(1 << 16, '\0');
    // 131 is odd, so each stretch of 256 bytes holds every byte value once (7, 138, 13, ...) and
    // the file is not one repeated byte.
    for (size_t i = 0; i < block.size(); ++i) block[i] = (char)(i * 131 + 7);
    // The last write is cut to what is left; 10 MiB is exactly 160 blocks of 65536 bytes.
    for (int64_t left = size; left > 0; left -= block.size()) out.write(block.data(), std::min<int64_t>(left, block.size()));
  }
  std::string target = s.dataDir + "/copy.bin";
  double elapsed = 0;
  for (auto _ : state) {
    // Holds the latest code from the progress callback. A negative code ends the wait, and DONE is
    // the one negative code that counts as success. It is declared before the transfer, whose
    // callback refers to it, and so outlives it.
    int32_t last = 0;
    auto t0 = std::chrono::steady_clock::now();
    // No separate start call follows, so the clock is read before the construction and the figure
    // includes the opening of the transfer.
    Ptr<ZibFileTrans> t(new ZibFileTrans(s.session->getMessenger(), string(target.c_str()), string("data/files/big.bin"), true,
                                         ZibFileTrans::Progress([&](const string&, int32_t code) { last = code; }),
                                         vector<uint32_t>()));
    if (!s.loop.run([&] { return last < 0; }, 600000) || last != ZibFileTrans::DONE) {
      state.SkipWithError("the download did not end well");
      break;
    }
    elapsed = seconds(t0, std::chrono::steady_clock::now());
  }
  // For 10 MiB in chunks of 4096 bytes this is 2560 + 1 = 2561, the divisor for the time per round
  // trip.
  uint64_t chunks = size / ZibFileTrans::CHUNK + 1;
  // Here a megabyte is 10^6 bytes, so 10 MiB counts as 10.49 MB.
  state.counters["MB_per_s"] = size / 1e6 / elapsed;
  state.counters["seconds"] = elapsed;
  state.counters["us_per_chunk_round_trip"] = elapsed * 1e6 / chunks;
  state.SetBytesProcessed(size);
}
// Real time, because the run mostly waits for another process, which this thread's CPU time would
// not show.
BENCHMARK(BM_DownloadOverLoopback)->Arg(FILE_BYTES)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OutagesOverTcp(benchmark::State& state) {
  const int64_t n = state.range(0);
  Server s;
  if (!s.start({"--generate-outages", std::to_string(n)}, state)) return;
  double loadSeconds = 0, pushSeconds = 0;
  for (auto _ : state) {
    Ptr<OutageCollection> rows(new OutageCollection(OutageCollection::BY_TIME, 0));
    uint32_t changes = 0;
    // The comparison adds 1 for a change event and 0 for any other code, so added rows do not
    // count.
    Ptr<IBase> sub(rows->subscribe(EnumCallback([&](uint32_t code, void*) { changes += code == ENUM_CHANGED; })));
    auto t0 = std::chrono::steady_clock::now();
    Ptr<DBMirror> mirror(new DBMirror(s.session, 18, rows));
    // The end of the fetch is not enough: the row count must match exactly, or a short load would
    // pass for a fast one.
    if (!s.loop.run([&] { return !mirror->isFetching(); }, 600000) || rows->size() != (uint32_t)n) {
      state.SkipWithError("not every outage arrived");
      break;
    }
    auto t1 = std::chrono::steady_clock::now();
    // 1,000 changes of existing rows, pushed by the server one after the other.
    std::vector<std::string> lines;
    // The lines are built in full before t2, so that neither the walk over the rows nor the text
    // formatting falls into the burst's time.
    uint32_t k = 0;
    for (BaseObject* o = rows->next(nullptr); o && k < PUSHES; o = rows->next(o), ++k) {
      OutageRow* r = static_cast<OutageRow*>(o);
      // The status is flipped (0 becomes 1, 1 becomes 0), so each line really changes its row. The
      // other fields before it repeat the row's own values and name the row to change.
      lines.push_back("db-set 18 " + std::to_string(r->serviceId) + " " + std::to_string(r->deviceId) + " " +
                      std::to_string(r->thirdId) + " " + std::to_string(r->time) + " " + std::to_string(1 - r->status) + " 7");
    }
    auto t2 = std::chrono::steady_clock::now();
    // The clock already runs while the control lines are sent, so the burst figure includes the
    // server's handling of them.
    for (const std::string& line : lines) s.peer.control(line);
    s.loop.run([&] { return changes >= PUSHES; }, 600000);
    auto t3 = std::chrono::steady_clock::now();
    loadSeconds = seconds(t0, t1);
    pushSeconds = seconds(t2, t3);
    mirror = nullptr;
  }
  state.counters["load_s"] = loadSeconds;
  state.counters["us_per_row"] = loadSeconds * 1e6 / n;
  state.counters["burst_1000_s"] = pushSeconds;
}
BENCHMARK(BM_OutagesOverTcp)->Arg(OUTAGES)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The collection alone: batches of 2560 records, then 1,000 pushed changes, 1,000 removals
// and 1,000 additions, each found by (service, time).
void BM_OutageRowsInMemory(benchmark::State& state) {
  const uint32_t n = (uint32_t)state.range(0);
  // Another benchmark in this process may have made the globals already. Only those made here are
  // deleted at the end, after the collections of the loop are gone; deleting null does nothing.
  BaseGlobals* globals = base ? nullptr : new BaseGlobals;
  // A record is six big-endian 32-bit words, 24 bytes.
  std::string all(n * 24, '\0');
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t* r = (uint8_t*)&all[i * 24];
    // Fifty services share one time step, so the pair (service, time) is unique: records 0 to 49
    // are services 1 to 50 at 2000000000, and record 50 is service 1 again at 1999999940.
    writeBE32(r, 1 + i % 50);
    writeBE32(r + 4, 1 + i % 20);
    writeBE32(r + 8, 0);
    writeBE32(r + 12, 2000000000u - 60 * (i / 50));
    writeBE32(r + 16, i % 2);
    writeBE32(r + 20, i);
  }
  double loadSeconds = 0, pushSeconds = 0;
  for (auto _ : state) {
    Ptr<OutageCollection> rows(new OutageCollection(OutageCollection::BY_TIME, 0));
    auto t0 = std::chrono::steady_clock::now();
    for (uint32_t at = 0; at < n; at += 2560) {
      // The last batch is smaller: 100,000 records make 39 full batches and one of 160.
      uint32_t count = std::min(2560u, n - at);
      rows->load((const uint8_t*)all.data() + at * 24, count * 24);
    }
    auto t1 = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < PUSHES; ++i) {
      uint8_t r[24];
      // Steps of 97 spread the updates over the data (records 0, 97, 194, ...). 97 shares no
      // factor with either size, so no record comes up twice.
      memcpy(r, all.data() + ((uint64_t)i * 97 % n) * 24, 24);
      // Only the last word changes; service and time stay, so the update finds its row.
      writeBE32(r + 20, 7);
      rows->update(r, 24);
    }
    for (uint32_t i = 0; i < PUSHES; ++i) rows->remove((const uint8_t*)all.data() + ((uint64_t)i * 89 % n) * 24, 24);
    // The same steps of 89 as in the removals, so each insert puts back a record just removed and
    // the collection ends with n rows again.
    for (uint32_t i = 0; i < PUSHES; ++i) {
      uint8_t r[24];
      memcpy(r, all.data() + ((uint64_t)i * 89 % n) * 24, 24);
      rows->insert(r, 24);
    }
    auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(rows->size());
    // Assigned and not summed, so after three iterations the counters show the last one.
    loadSeconds = seconds(t0, t1);
    pushSeconds = seconds(t1, t2);
  }
  state.counters["load_s"] = loadSeconds;
  // The time from t1 to t2 covers updates, removals and insertions, PUSHES of each, hence the 3.
  state.counters["us_per_push"] = pushSeconds * 1e6 / (3 * PUSHES);
  delete globals;
}
BENCHMARK(BM_OutageRowsInMemory)->Arg(OUTAGES)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
