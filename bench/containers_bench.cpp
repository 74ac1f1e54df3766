// Appending to strings and pushing onto vectors, against the standard library's.
#include "base/string.h"
#include "base/vector.h"
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

// Each function fills one new container per pass, as many times as the benchmark argument says, so
// construction, growth and destruction all fall inside the timed loop. The two byte-append
// functions have the same body and arguments, as do the two that push integers, and their figures
// compare only while both stay alike. Handing data() to DoNotOptimize keeps the compiler from
// dropping the fill.
static void StringAppendByte(benchmark::State& state) {
  for (auto _ : state) {
    string s;
    // The cast keeps the low eight bits, so the bytes repeat every 256 pushes and include zeros: i
    // = 256 appends 0 again.
    for (int i = 0; i < state.range(0); ++i) s.push_back((char)i);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StringAppendByte)->Arg(64)->Arg(4096)->Arg(65536);

static void StdStringAppendByte(benchmark::State& state) {
  for (auto _ : state) {
    std::string s;
    for (int i = 0; i < state.range(0); ++i) s.push_back((char)i);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StdStringAppendByte)->Arg(64)->Arg(4096)->Arg(65536);

static void StringAppendWords(benchmark::State& state) {
  for (auto _ : state) {
    string s;
    for (int i = 0; i < state.range(0); ++i) s.append("word ");
    benchmark::DoNotOptimize(s.data());
  }
  // "word " is five bytes, so an argument of 1000 counts as 5,000 bytes a pass.
  state.SetBytesProcessed(state.iterations() * state.range(0) * 5);
}
BENCHMARK(StringAppendWords)->Arg(1000);

static void VectorPushBack(benchmark::State& state) {
  for (auto _ : state) {
    vector<uint32_t> v;
    for (int i = 0; i < state.range(0); ++i) v.push_back((uint32_t)i);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(VectorPushBack)->Arg(64)->Arg(65536);

static void StdVectorPushBack(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint32_t> v;
    for (int i = 0; i < state.range(0); ++i) v.push_back((uint32_t)i);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StdVectorPushBack)->Arg(64)->Arg(65536);

static void VectorPushBackStrings(benchmark::State& state) {
  // Built once outside the loop, so its construction is not timed.
  string word("a word of thirty-two characters!");
  for (auto _ : state) {
    vector<string> v;
    for (int i = 0; i < state.range(0); ++i) v.push_back(word);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(VectorPushBackStrings)->Arg(4096);
