// Flatten and parse of a notification-sized message: 300 object records (STD_OBJS, each a
// nested message of about 200 bytes), about 60 KiB flat.
#include "message/flat_message.h"
#include "message/utils.h"
#include "message/vocabulary.h"
#include <benchmark/benchmark.h>

namespace {

// Builds one record whose values derive from id, so records differ while the same id gives the
// same record. For id 7 the name is "device-00007".
nv::message objectRecord(uint32_t id) {
  nv::message o;
  o.setU32(nv::STD_ID, id);
  o.setU32(nv::STD_NEXTID, id + 1);
  o.setString(nv::STD_NAME, "device-" + nv::format("%05u", id));
  o.setString(nv::STD_DESCR, string(16, 'd'));
  // Twelve consecutive keys. For id 2 the values run 62, 1062, up to 11062. The offsets 20 to 23
  // below stay clear of these keys.
  for (uint32_t f = 0; f < 12; ++f) o.setU32(0x100000 + 1000 * 7 + f, id * 31 + f * 1000);
  o.setU32Array2(0x100000 + 1000 * 7 + 20, id, id + 7);
  // The id is added into the top byte and wraps in 32 bits: id 255 gives 0x0000000A, and id 256
  // repeats the address of id 0.
  o.setAddr6(0x100000 + 1000 * 7 + 21, IPv6Address::fromIpv4(0x0100000A + (id << 24)));
  o.setBool(0x100000 + 1000 * 7 + 22, id % 2);
  o.setString(0x100000 + 1000 * 7 + 23, "router-os");
  return o;
}

nv::message notification() {
  nv::message m;
  m.setU32Array2(nv::SYS_TO, 103, 1);
  m.setU32Array1(nv::SYS_FROM, 5);
  m.setU32(nv::SYS_CMD, nv::CMD_NOTIFY);
  m.setU32(nv::SYS_TYPE, nv::TYPE_REQUEST);
  for (uint32_t i = 0; i < 300; ++i) m.addMessage(nv::STD_OBJS, objectRecord(i));
  return m;
}

void BM_Flatten(benchmark::State& state) {
  nv::message m = notification();
  // Kept outside the loop because its size after the last pass feeds the byte counters.
  // Multiplying it by the iterations relies on one flatten leaving exactly one message in it.
  nv::bytes out;
  for (auto _ : state) {
    m.flattenTo(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * out.size());
  state.counters["flat_bytes"] = out.size();
}
BENCHMARK(BM_Flatten);

void BM_Parse(benchmark::State& state) {
  nv::bytes flat = notification().flat();
  for (auto _ : state) {
    // Constructed inside the loop, so each iteration pays for the parse and for destroying the
    // message.
    nv::message m(flat);
    benchmark::DoNotOptimize(m.body());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * flat.size());
  state.counters["flat_bytes"] = flat.size();
}
BENCHMARK(BM_Parse);

// Parse and walk every record as the mirrors do (each nested message parsed in turn).
void BM_ParseAndWalkObjects(benchmark::State& state) {
  nv::bytes flat = notification().flat();
  for (auto _ : state) {
    nv::message m(flat);
    nv::field_ref objs = m.messageArrayRef(nv::STD_OBJS);
    uint32_t sum = 0;
    // Adding up the ids (0 to 299, so 44850) gives every nested parse a result that is used.
    for (uint32_t i = 0; i < objs.size(); ++i) sum += objs.getMessage(i).getU32(nv::STD_ID);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * flat.size());
}
BENCHMARK(BM_ParseAndWalkObjects);

void BM_IsValid(benchmark::State& state) {
  nv::bytes flat = notification().flat();
  for (auto _ : state) benchmark::DoNotOptimize(nv::flat_message::isValid(flat));
  state.SetBytesProcessed((int64_t)state.iterations() * flat.size());
}
BENCHMARK(BM_IsValid);

}  // namespace
