// The object model's server types: a mirror applying 2,000 "Network Map" records
// (getFields with mask 7, the mirrors' mask), and writing them for adds and changes.
#include "base/globals.h"
#include "message/message.h"
#include "model/types/types.h"
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// The static local runs the lambda once per process, however often the benchmarks are entered, so
// the types are registered a single time. The globals are made before the registration and are
// never deleted.
void setUp() {
  static BaseGlobals* globals = [] {
    BaseGlobals* g = new BaseGlobals;
    registerObjectTypes();
    return g;
  }();
  (void)globals;
}

// A server record of a map with values other than the defaults in many fields.
nv::message mapRecord(uint32_t n) {
  Ptr<NetworkMap> m(new NetworkMap);
  m->id = (int32_t)n + 1;
  m->name = "map";
  // Name lengths cycle from 4 to 10 characters: n = 0 gives "mapx", n = 6 gives "map" and seven
  // x's.
  m->name.append(string(n % 7 + 1, 'x'));
  m->defaultZoom = 50 + n % 200;
  m->imageID = n;
  m->useDeviceLabel = (n & 1) != 0;
  m->deviceLabel = "[Device.Name]";
  m->upColor = 0x00FF00 + n;
  m->notifyIDs = {n, n + 1, n + 2};
  m->status = n % 5;
  m->devicesCount = n % 40;
  m->devicesUp = n % 30;
  nv::message record;
  // Written with the mask that the getFields calls below read with.
  m->putFields(record, MASK_APPLY);
  return record;
}

void BM_NetworkMapGetFields(benchmark::State& state) {
  setUp();
  const uint32_t n = (uint32_t)state.range(0);
  std::vector<nv::message> records;
  for (uint32_t i = 0; i < n; ++i) records.push_back(mapRecord(i));
  std::vector<Ptr<NetworkMap>> maps;
  for (uint32_t i = 0; i < n; ++i) maps.push_back(Ptr<NetworkMap>(new ClientNetworkMap));
  for (auto _ : state) {
    // The same objects take the same records in each iteration, so after the first pass the fields
    // already hold the values being applied.
    for (uint32_t i = 0; i < n; ++i) maps[i]->getFields(records[i], MASK_APPLY);
    benchmark::DoNotOptimize(maps.back()->devicesUp);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_NetworkMapGetFields)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_NetworkMapPutFields(benchmark::State& state) {
  setUp();
  const uint32_t n = (uint32_t)state.range(0);
  std::vector<Ptr<NetworkMap>> maps;
  for (uint32_t i = 0; i < n; ++i) {
    maps.push_back(Ptr<NetworkMap>(new NetworkMap));
    // Filling the maps from records, outside the timed loop, gives putFields values other than the
    // defaults to write.
    maps.back()->getFields(mapRecord(i), MASK_APPLY);
  }
  for (auto _ : state) {
    for (uint32_t i = 0; i < n; ++i) {
      // A new message for each map, so its construction and destruction count in the time.
      nv::message m;
      maps[i]->putFields(m, MASK_SEND);
      benchmark::DoNotOptimize(m);
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_NetworkMapPutFields)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
