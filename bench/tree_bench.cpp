// Ordered maps, intrusive trees and callback lists, against the standard library's.
#include "base/callback_list.h"
#include "base/map.h"
#include "base/tree.h"
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <random>
#include <vector>

namespace {

// The multiplier is odd, so the products modulo 2^32 never repeat: 0, 2654435761, 1013904226, and
// so on. The fixed seed gives every benchmark here the same keys in the same order, which makes
// their rates comparable.
std::vector<uint32_t> shuffledKeys(uint32_t n) {
  std::vector<uint32_t> keys(n);
  for (uint32_t i = 0; i < n; ++i) keys[i] = i * 2654435761u;  // distinct
  std::shuffle(keys.begin(), keys.end(), std::mt19937(1));
  return keys;
}

// 10^6 inserts of random keys, then 10^6 erasures by key in another random order.
void MapInsertErase(benchmark::State& state) {
  std::vector<uint32_t> keys = shuffledKeys((uint32_t)state.range(0));
  std::vector<uint32_t> order(keys);
  // Another seed over the same keys: each erase finds its key, but in an order unrelated to the
  // insertion.
  std::shuffle(order.begin(), order.end(), std::mt19937(2));
  for (auto _ : state) {
    // Built anew in each iteration and emptied by the erasures, so the destructor has no elements
    // left to free.
    map<uint32_t, uint32_t> m;
    for (uint32_t k : keys) m.insert(k, k);
    for (uint32_t k : order) m.erase(k);
    benchmark::DoNotOptimize(m.size());
  }
  // Each key counts twice, once for its insertion and once for its erasure.
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(MapInsertErase)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The baseline for MapInsertErase, with the same keys, erase order and item count; a change to one
// has to be made in the other too.
void StdMapInsertErase(benchmark::State& state) {
  std::vector<uint32_t> keys = shuffledKeys((uint32_t)state.range(0));
  std::vector<uint32_t> order(keys);
  std::shuffle(order.begin(), order.end(), std::mt19937(2));
  for (auto _ : state) {
    std::map<uint32_t, uint32_t> m;
    for (uint32_t k : keys) m.insert({k, k});
    for (uint32_t k : order) m.erase(k);
    benchmark::DoNotOptimize(m.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(StdMapInsertErase)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The intrusive tree: 10^6 elements linked, then unlinked in another random order.
struct Element : tree_node {
  // The tree orders by this field, so it must not change while the element is linked.
  uint32_t key;
};
struct ElementLess {
  bool operator()(const Element& a, const Element& b) const { return a.key < b.key; }
};

void IntrusiveInsertUnlink(benchmark::State& state) {
  std::vector<uint32_t> keys = shuffledKeys((uint32_t)state.range(0));
  // Sized once and never grown: the tree links these very objects, and a reallocation would move
  // them away from under their neighbours' pointers.
  std::vector<Element> elements(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) elements[i].key = keys[i];
  std::vector<uint32_t> order(keys.size());
  // Indices and not keys, because unlink takes the element itself and needs no search by key.
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(2));
  for (auto _ : state) {
    tree_index<Element, ElementLess> t;
    // The keys are distinct, so no element is turned away as a duplicate, and each one is linked
    // when the next loop unlinks it. After that loop all are free to be linked again in the next
    // iteration.
    for (Element& e : elements) t.insertUnique(&e);
    for (uint32_t i : order) t.unlink(&elements[i]);
    benchmark::DoNotOptimize(t.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(IntrusiveInsertUnlink)->Arg(1000000)->Unit(benchmark::kMillisecond);

// 10^6 lookups of present keys in a map of 10^6.
void MapFind(benchmark::State& state) {
  std::vector<uint32_t> keys = shuffledKeys((uint32_t)state.range(0));
  map<uint32_t, uint32_t> m;
  for (uint32_t k : keys) m.insert(k, k);
  for (auto _ : state) {
    uint64_t sum = 0;
    // The result of find is used unchecked, which holds only because every key was inserted above.
    // Summing the values keeps the compiler from dropping the lookups.
    for (uint32_t k : keys) sum += m.find(k)->value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(MapFind)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Increasing keys appended with the end hint: no descent of the tree.
void MapIncreasingEndHint(benchmark::State& state) {
  for (auto _ : state) {
    map<uint32_t, uint32_t> m;
    // The hint is right only because each key is greater than all before it, so its place is
    // always just before the end.
    for (uint32_t k = 0; k < (uint32_t)state.range(0); ++k) m.insert(m.end(), k, k);
    benchmark::DoNotOptimize(m.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(MapIncreasingEndHint)->Arg(1000000)->Unit(benchmark::kMillisecond);

void StdMapIncreasingEndHint(benchmark::State& state) {
  for (auto _ : state) {
    std::map<uint32_t, uint32_t> m;
    // The standard map also inserts in amortized constant time when the new element belongs right
    // before the hint.
    for (uint32_t k = 0; k < (uint32_t)state.range(0); ++k) m.emplace_hint(m.end(), k, k);
    benchmark::DoNotOptimize(m.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StdMapIncreasingEndHint)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The index operator on increasing keys (lower-bound descent, then the end hint).
void MapIndexIncreasing(benchmark::State& state) {
  for (auto _ : state) {
    map<uint32_t, uint32_t> m;
    // Each step first creates the missing entry and then assigns its value, unlike the hinted
    // insert, which passes the value along.
    for (uint32_t k = 0; k < (uint32_t)state.range(0); ++k) m[k] = k;
    benchmark::DoNotOptimize(m.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(MapIndexIncreasing)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One emit over 100 connected listeners.
uint64_t g_sink = 0;
// The sum goes to a global so that the calls have an effect the compiler must keep. With code 1
// and null data each call adds 1, so an emit to 100 listeners adds 100.
void listener(uint32_t code, void* data) { g_sink += code + (uintptr_t)data; }

void CallbackListEmit(benchmark::State& state) {
  Ptr<callback_list<>> list;
  callback_list<>::create(list);
  // The connection objects are held until the loop is over. Being declared after the list, they
  // are also released before this function's reference to it.
  std::vector<Ptr<IBase>> conns;
  for (int i = 0; i < state.range(0); ++i) conns.push_back(list->connect(&listener));
  for (auto _ : state) list->emit(1, nullptr);
  benchmark::DoNotOptimize(g_sink);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CallbackListEmit)->Arg(100);

void CallbackListEmitCapturing(benchmark::State& state) {
  Ptr<callback_list<>> list;
  callback_list<>::create(list);
  std::vector<Ptr<IBase>> conns;
  // The lambdas hold a reference to this and a copy of their index, so unlike the plain function
  // they carry state. One emit to 100 of them adds 100 + 4950 = 5050.
  uint64_t total = 0;
  for (int i = 0; i < state.range(0); ++i)
    conns.push_back(list->connect([&total, i](uint32_t code, void*) { total += code + i; }));
  for (auto _ : state) list->emit(1, nullptr);
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CallbackListEmitCapturing)->Arg(100);

// The baseline for CallbackListEmit: the same function called through a plain vector, without
// connection objects.
void StdFunctionVectorCall(benchmark::State& state) {
  std::vector<std::function<void(uint32_t, void*)>> fns;
  for (int i = 0; i < state.range(0); ++i) fns.push_back(&listener);
  for (auto _ : state)
    for (auto& f : fns) f(1, nullptr);
  benchmark::DoNotOptimize(g_sink);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StdFunctionVectorCall)->Arg(100);

}  // namespace
