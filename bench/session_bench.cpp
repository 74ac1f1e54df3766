// The mirror of a large server list through the whole stack: the test server generates
// 100,000 devices, the session logs in over loopback TCP, and a Device mirror loads them
// page by page (records, messages, objects); then 10,000 notifications are applied. The
// same pages are also applied without the network, so that the time of the mirror itself
// shows apart from the transport and the server.
#include "tests/net/live_loop.h"
#include "base/format.h"
#include "client/session/session.h"
#include "common/mirror.h"
#include "message/vocabulary.h"
#include "model/condition.h"
#include "model/types/registry.h"
#include "model/types/types.h"
#include "tests/net/peer_process.h"
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// Under the sanitizers (the test run's smoke run) the figures mean nothing; a tenth of the
// list keeps the run short.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELK_BENCH_SANITIZED 1
#endif
#endif
#ifdef ZELK_BENCH_SANITIZED
const int64_t DEVICES = 10000;
#else
const int64_t DEVICES = 100000;
#endif

size_t heapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

std::string seedFile() {
  const char* dir = getenv("ZELK_SEEDS");
  return std::string(dir ? dir : "tests/peer/seeds") + "/minimal.seed";
}

// A connection that hands every page request to a list of ready-made replies.
class PageConnection : public Connection {
public:
  string describe() const override { return string("PageConnection: "); }
  uint32_t send(const nv::message& m) override {
    if (m.getU32(nv::SYS_CMD, 0) == nv::CMD_GETALL) lastRequest = m;
    return 0;
  }
  nv::message lastRequest;
};

void BM_MirrorDevicesOverTcp(benchmark::State& state) {
  const uint32_t n = (uint32_t)state.range(0);
  nettest::LiveLoop loop;
  registerObjectTypes();
  nettest::PeerProcess peer;
  if (!peer.start({"--seed-file", seedFile(), "--generate-devices", std::to_string(n), "--control-port", "0", "--quiet"})) {
    state.SkipWithError(peer.error().c_str());
    return;
  }
  Ptr<Session> session(new Session);
  Ptr<ServerLogin> login(new ServerLogin("127.0.0.1", peer.port(), "admin", ""));
  session->connect(login, Session::StatusCallback());
  if (!loop.run([&] { return session->getStatus() == 2; }, 30000)) {
    state.SkipWithError("no login");
    return;
  }
  double loadSeconds = 0, notifySeconds = 0, bytesPerObject = 0;
  for (auto _ : state) {
    size_t before = heapInUse();
    auto t0 = std::chrono::steady_clock::now();
    Ptr<AMirror> mirror(new TypedMirror<ClientDevice>(session->getMessenger()));
    mirror->start(nv::makePath(103, 15, 0xFFFFFFFFu), false, -1);
    if (!loop.run([&] { return mirror->isSynced(); }, 600000)) {
      state.SkipWithError("the load did not end");
      break;
    }
    auto t1 = std::chrono::steady_clock::now();
    size_t after = heapInUse();
    if (mirror->size() != n) {
      state.SkipWithError("not every device arrived");
      break;
    }
    uint32_t changes = 0;
    Ptr<IBase> sub(mirror->subscribe(EnumCallback([&changes](uint32_t code, void*) { changes += code == ENUM_CHANGED; })));
    auto t2 = std::chrono::steady_clock::now();
    peer.control("touch 15 10000");
    loop.run([&] { return changes >= 10000; }, 600000);
    auto t3 = std::chrono::steady_clock::now();
    loadSeconds = seconds(t0, t1);
    notifySeconds = seconds(t2, t3);
    bytesPerObject = (double)(after - before) / n;
    sub = nullptr;
    mirror = nullptr;
  }
  state.counters["load_s"] = loadSeconds;
  state.counters["us_per_object"] = loadSeconds * 1e6 / n;
  state.counters["bytes_per_object"] = bytesPerObject;
  state.counters["notify_10k_s"] = notifySeconds;
  session = nullptr;
  loop.idle(50);
  releaseOtherIdCache();
  setConditionCaches(nullptr);
  peer.stop();
}
BENCHMARK(BM_MirrorDevicesOverTcp)->Arg(DEVICES)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The mirror alone: pages of devices as the server sends them, applied without a network.
void BM_ApplyDevicePages(benchmark::State& state) {
  const uint32_t n = (uint32_t)state.range(0);
  const uint32_t perPage = 200;
  BaseGlobals* globals = new BaseGlobals;
  registerObjectTypes();
  // Records like the generated ones: name, addresses, type, status, probing.
  vector<nv::message> pages;
  for (uint32_t first = 1; first <= n; first += perPage) {
    nv::message page;
    for (uint32_t id = first; id < first + perPage && id <= n; ++id) {
      nv::message r;
      r.setU32(nv::STD_ID, id);
      r.setString(nv::STD_NAME, string("device-") + decimalText(id));
      r.setU32Array(0x101F40, vector<uint32_t>{0x0A000000u + id});
      r.setU32(0x101F4C, 1);
      r.setU32(0x101F5B, id % 4);
      r.setBool(0x101F4B, true);
      page.addMessage(nv::STD_OBJS, r);
    }
    if (first + perPage <= n) page.setU32(nv::STD_GETALLID, first + perPage);
    pages.push_back(page);
  }
  Ptr<PageConnection> connection(new PageConnection);
  Ptr<ZibMsng> msng(new ZibMsng(connection));
  for (auto _ : state) {
    Ptr<AMirror> mirror(new TypedMirror<ClientDevice>(msng));
    mirror->start(nv::makePath(103, 15, 0xFFFFFFFFu), false, -1);
    for (nv::message& page : pages) {
      nv::message reply(page);
      reply.setU32(nv::SYS_REQID, connection->lastRequest.getU32(nv::SYS_REQID, 0));
      msng->onMessage(reply);
    }
    if (!mirror->isSynced() || mirror->size() != n) state.SkipWithError("the pages did not load");
    benchmark::DoNotOptimize(mirror->size());
  }
  state.counters["s_per_object"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  msng = nullptr;
  connection = nullptr;
  releaseOtherIdCache();
  setConditionCaches(nullptr);
  delete globals;
}
BENCHMARK(BM_ApplyDevicePages)->Arg(DEVICES)->Unit(benchmark::kMillisecond);

}  // namespace
