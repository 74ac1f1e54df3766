// The data paths behind two tool windows at their heaviest, natively (the drawing itself is
// cairo's and runs under wine):
// - the spectral scan at the router's full sample rate: 1,000 samples a second (sample time
//   1 ms) of 1,200 bins (the 5 GHz band at 1 MHz), fetched in replies of 50 samples, read
//   and taken into the run's data (memory estimate, peak hold, lines, bands, waterfall
//   history); "cpu_per_wall" is the CPU seconds one second of samples costs (at 1 or more
//   the client falls behind the router). One repaint then computes the density picture
//   (1,200 x 100) over a window moved by a second and the waterfall's 800 x 600 rows from
//   the history of 20 seconds; "ms_per_repaint" is its time.
// - the torch with 10,000 flows: one refresh reads the 10,000 entries as they come from
//   the router; one repaint sums them by every breakdown (nine tabs, six pies and two bar
//   series each: pies by total, rx and tx bytes and packets) and groups the small ones.
//   The window refreshes once a second and repaints after each refresh, so a refresh and
//   a repaint are its CPU per second of wall time ("cpu_per_wall").
#include "base/globals.h"
#include "client/charts/core/density_image.h"
#include "client/charts/core/pie_slices.h"
#include "client/charts/core/waterfall_grid.h"
#include "client/tools/core/radio_scan.h"
#include "client/tools/core/torch.h"
#include "message/vocabulary.h"
#include "model/router/zib_types.h"
#include "model/types/registry.h"
#include <benchmark/benchmark.h>
#include <cstdint>
#include <ctime>

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELK_BENCH_SANITIZED 1
#endif
#endif
#ifdef ZELK_BENCH_SANITIZED
const uint32_t SAMPLES_PER_SECOND = 50;
const uint32_t FLOWS = 200;
const uint32_t HISTORY_SECONDS = 2;
#else
const uint32_t SAMPLES_PER_SECOND = 1000;
const uint32_t FLOWS = 10000;
const uint32_t HISTORY_SECONDS = 20;
#endif
const uint32_t BINS = 1200;
const uint32_t PER_FETCH = 50;
const uint32_t PEAK_SECONDS = 10;

struct Init {
  Init() {
    new BaseGlobals;
    registerObjectTypes();
  }
};
Init& init() {
  static Init i;
  return i;
}

uint32_t rng = 12345;
uint32_t next15() {
  rng = rng * 214013u + 2531011u;
  return (rng >> 16) & 0x7fff;
}

vector<uint32_t> one(uint32_t v) {
  vector<uint32_t> out;
  out.push_back(v);
  return out;
}

// One fetch reply of PER_FETCH samples starting at sample n (noise around -90 dBm and a
// band at 5500-5520 MHz around -45 dBm).
nv::message fetchReply(uint64_t n) {
  nv::message reply;
  for (uint32_t k = 0; k < PER_FETCH; ++k) {
    nv::message s;
    s.setU64(SPECTRAL_TIME, (n + k) * (1000000u / SAMPLES_PER_SECOND));
    s.setU32(SPECTRAL_FROM, 4800);
    s.setU32(SPECTRAL_TO, 6000);
    nv::bytes max, avg;
    max.resize(BINS);
    avg.resize(BINS);
    for (uint32_t b = 0; b < BINS; ++b) {
      int level = (b >= 700 && b < 720 ? -45 : -90) + (int)(next15() % 7);
      max[b] = (uint8_t)(int8_t)level;
      avg[b] = (uint8_t)(int8_t)(level - 3);
    }
    s.setRaw(SPECTRAL_MAXIMUM, max);
    s.setRaw(SPECTRAL_AVERAGE, avg);
    s.setU32Array(SPECTRAL_CLASSES, one(3));
    s.setU32Array(SPECTRAL_NUMBERS, one(1));
    s.setU32Array(SPECTRAL_STARTS, one(5500000));
    s.setU32Array(SPECTRAL_ENDS, one(5520000));
    reply.addMessage(nv::STD_OBJS, s.flat());
  }
  return reply;
}

void feedSecond(SpectralScanData* run, const vector<nv::message>& replies, uint64_t& now) {
  for (uint32_t r = 0; r < replies.size(); ++r) {
    vector<SpectralSample> samples;
    readSpectralFetch(replies[r], samples);
    // The replies of one second are fed again and again: their samples take the clock's time,
    // so that the history holds every second fed, a sample a step apart.
    for (uint32_t i = 0; i < samples.size(); ++i) {
      samples[i].micros = now += 1000000 / SAMPLES_PER_SECOND;
      run->addSample(samples[i], now);
    }
  }
}

vector<nv::message> secondOfReplies() {
  vector<nv::message> replies;
  for (uint32_t r = 0; r < SAMPLES_PER_SECOND / PER_FETCH; ++r) replies.push_back(fetchReply((uint64_t)r * PER_FETCH));
  return replies;
}

// The CPU seconds this thread has used: the figures below are CPU time per iteration,
// under names of their own.
double cpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

void perIteration(benchmark::State& state, const char* name, double cpuStart, double scale) {
  state.counters[name] = state.iterations() ? (cpuSeconds() - cpuStart) * scale / state.iterations() : 0;
}

void BM_SpectralScanOneSecondOfSamples(benchmark::State& state) {
  init();
  Ptr<SpectralScanData> run(new SpectralScanData);
  run->reset(PEAK_SECONDS, 100);
  vector<nv::message> replies = secondOfReplies();
  uint64_t now = 0;
  // The peak hold's window full first, as in a scan that has run for a while.
  for (uint32_t s = 0; s < PEAK_SECONDS; ++s) feedSecond(run, replies, now);
  // CPU time per iteration = CPU seconds per second of wall time at the full rate.
  double cpu = cpuSeconds();
  for (auto _ : state) feedSecond(run, replies, now);
  perIteration(state, "cpu_per_wall", cpu, 1);
}
BENCHMARK(BM_SpectralScanOneSecondOfSamples)->Unit(benchmark::kMillisecond);

void BM_SpectralScanRepaint(benchmark::State& state) {
  init();
  Ptr<SpectralScanData> run(new SpectralScanData);
  run->reset(PEAK_SECONDS, 100);
  vector<nv::message> replies = secondOfReplies();
  uint64_t now = 0;
  for (uint32_t s = 0; s < HISTORY_SECONDS; ++s) feedSecond(run, replies, now);
  uint32_t table[256];
  for (uint32_t i = 0; i < 256; ++i) table[i] = 0xFF000000u | i * 0x010101u;
  WaterfallColours colours;
  colours.table = table;
  colours.first = 0;
  colours.last = 15;
  colours.inverseStep = 255.0 / 15;
  colours.firstColour = 0xFFFFFFFF;
  colours.lastColour = 0xFFFF0000;
  DensityImage image;
  WaterfallHistory* history = run->getHistory();
  ChartPair bounds = history->getBounds();
  WaterfallGrid grid;
  grid.secondsPerRow = 0.01;
  grid.detail = 1;
  grid.from = 4800e6;
  grid.to = 6000e6;
  grid.width = 800;
  grid.height = 600;
  vector<uint8_t> pixels;
  pixels.resize(800 * 600 * 4);
  vector<double> scratch;
  double shift = 0;
  double cpu = cpuSeconds();
  for (auto _ : state) {
    // The window's last ten seconds, a second later each time (back and forth).
    shift = shift >= 9 ? 0 : shift + 1;
    computeDensityImage(run->getDensity(), bounds.second - 10 + shift - 9, bounds.second - 9 + shift, colours, BINS,
                        100, image);
    grid.start = bounds.second - 6 + shift * 0.1;
    fillWaterfallRows(history, grid, colours, pixels.data(), 800 * 4, scratch, 0, grid.height - 1);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  perIteration(state, "ms_per_repaint", cpu, 1000);
}
// Whole rounds of the window's ten positions, so that every run does the same work.
BENCHMARK(BM_SpectralScanRepaint)->Unit(benchmark::kMillisecond)->Iterations(30);

vector<nv::message> torchEntries() {
  vector<nv::message> out;
  for (uint32_t i = 0; i < FLOWS; ++i) {
    nv::message m;
    m.setU32(nv::STD_ID, i + 1);
    m.setU32(8, i % 5 ? 2048 : 34525);
    m.setU32(9, i % 3 ? 6 : 17);
    m.setU32(12, i % 4);
    m.setU32(2, 0x0A000000u | (i % 2000));
    m.setU32(5, 0xC0A80000u | (i % 500));
    m.setU32(10, 1024 + i % 3000);
    m.setU32(11, i % 7 ? 443 : 80);
    m.setU32(22, i % 64);
    m.setU32(23, i % 8);
    m.setU32(14, next15() * 10);
    m.setU32(15, next15() * 10);
    m.setU32(16, next15());
    m.setU32(17, next15());
    out.push_back(m);
  }
  return out;
}

void BM_TorchRefreshOf10000Flows(benchmark::State& state) {
  init();
  vector<nv::message> entries = torchEntries();
  vector<Ptr<ZibTorch>> rows;
  for (uint32_t i = 0; i < entries.size(); ++i) rows.push_back(new ZibTorch);
  for (auto _ : state)
    for (uint32_t i = 0; i < entries.size(); ++i) rows[i]->getFields(entries[i], 0xFFFFFFFFu);
  state.counters["flows"] = FLOWS;
}
BENCHMARK(BM_TorchRefreshOf10000Flows)->Unit(benchmark::kMillisecond);

// The sums behind every tab's pies and bars.
void repaintTorch(const vector<TorchBreakdown>& tabs, const vector<ZibTorch*>& plain) {
  for (uint32_t t = 0; t < tabs.size(); ++t) {
    vector<TorchGroup> sums = sumTorchGroups(tabs[t], plain.data(), plain.size());
    for (uint32_t p = 0; p < 6; ++p) {
      vector<PieGroup> groups;
      for (uint32_t g = 0; g < sums.size(); ++g) groups.push_back(PieGroup(sums[g].label, sums[g].values[p]));
      pieGroupSmall(groups, 10);
      benchmark::DoNotOptimize(groups);
    }
  }
}

struct TorchFlows {
  vector<nv::message> entries;
  vector<Ptr<ZibTorch>> rows;
  vector<ZibTorch*> plain;
  vector<TorchBreakdown> tabs;
  TorchFlows() : entries(torchEntries()) {
    for (uint32_t i = 0; i < entries.size(); ++i) {
      rows.push_back(new ZibTorch);
      rows[i]->getFields(entries[i], 0xFFFFFFFFu);
      plain.push_back(rows[i]);
    }
    TorchSettings settings;
    for (uint32_t i = 0; i < TORCH_COLUMNS; ++i) settings.breakdown[i] = true;
    tabs = torchBreakdowns(settings);
  }
  void refresh() {
    for (uint32_t i = 0; i < entries.size(); ++i) rows[i]->getFields(entries[i], 0xFFFFFFFFu);
  }
};

void BM_TorchRepaintOf10000Flows(benchmark::State& state) {
  init();
  TorchFlows flows;
  double cpu = cpuSeconds();
  for (auto _ : state) repaintTorch(flows.tabs, flows.plain);
  state.counters["flows"] = FLOWS;
  perIteration(state, "ms_per_repaint", cpu, 1000);
}
BENCHMARK(BM_TorchRepaintOf10000Flows)->Unit(benchmark::kMillisecond);

// A second of the torch window: one refresh and the repaint after it.
void BM_TorchOneSecondOf10000Flows(benchmark::State& state) {
  init();
  TorchFlows flows;
  double cpu = cpuSeconds();
  for (auto _ : state) {
    flows.refresh();
    repaintTorch(flows.tabs, flows.plain);
  }
  state.counters["flows"] = FLOWS;
  perIteration(state, "cpu_per_wall", cpu, 1);
}
BENCHMARK(BM_TorchOneSecondOf10000Flows)->Unit(benchmark::kMillisecond);

}  // namespace
