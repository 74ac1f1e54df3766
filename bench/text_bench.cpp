// The regular-expression engine (compile and match, the temp-name clean-up pattern over a
// directory's worth of names) and the text parsers and printers the tables call per cell.
#include "base/files.h"
#include "base/format.h"
#include "base/parse.h"
#include "base/regexp.h"
#include "base/sizetext.h"
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>

static void BM_RegexCompile(benchmark::State& state) {
  const char* p = TEMP_NAME_PATTERN;
  RegexBlock block;
  for (auto _ : state) {
    regex_compile(&block, p, p + strlen(p), nullptr, nullptr);
    benchmark::DoNotOptimize(block.accept);
  }
}
BENCHMARK(BM_RegexCompile);

// Bytes per second of a search that never matches (the worst case: every byte is read).
static void BM_RegexSearch(benchmark::State& state) {
  const char* p = "x(ab|cd)*[[:digit:]]+y";
  RegexBlock block;
  regex_compile(&block, p, p + strlen(p), nullptr, nullptr);
  std::string text;
  while (text.size() < 65536) text += "abcdabcd0123 the quick brown fox ";
  for (auto _ : state) benchmark::DoNotOptimize(regex_match(&block, text.data(), text.data() + text.size()));
  state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_RegexSearch);

static void BM_TempNamesFiltered(benchmark::State& state) {
  Ptr<Regexp> r = createRegexp(string(TEMP_NAME_PATTERN));
  std::vector<string> names;
  for (int i = 0; i < 1000; ++i)
    names.push_back(i % 3 ? formatString("zelk%x.%08x.%x.tmp", i * 7, i * 977, i) : formatString("other-file-%d.txt", i));
  for (auto _ : state) {
    int hits = 0;
    for (const string& n : names) hits += r->matches(n);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)names.size());
}
BENCHMARK(BM_TempNamesFiltered);

static void BM_FormatAndParseTexts(benchmark::State& state) {
  uint32_t n = 1;
  for (auto _ : state) {
    n = n * 1664525u + 1013904223u;
    string a = formatBytes64((uint64_t)n * 1000), b = formatInterval(n, 100), c = formatGrouped(n);
    uint32_t back;
    benchmark::DoNotOptimize(parseInterval(formatInterval(n, 1), 1, back));
    benchmark::DoNotOptimize(a.length() + b.length() + c.length());
  }
}
BENCHMARK(BM_FormatAndParseTexts);
