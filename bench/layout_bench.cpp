// The map's automatic layout over network-like graphs (tests/client/map/core/network_graphs.h)
// of 1,000 and 5,000 nodes at the layout dialog's defaults (quality 20: 2,000 iterations a
// level; density 40: repulsion range and spring length 400), run in the dialog's slices.
// Counters: the longest slice (the longest the GUI would wait), the levels and the slices.
//
//   bench_layout                        the Google Benchmark figures
//   bench_layout --dump N FOLDER        lays out the graph of N nodes once and writes
//                                       FOLDER/graph.dot (the graph with the element boxes,
//                                       for sfdp) and FOLDER/layout.txt ("id x y width
//                                       height" a line); prints the time and longest slice
//
// bench/layout_compare.py runs the second form beside Graphviz's sfdp on the same graph and
// counts the crossings and overlapping boxes of both.
#include "client/map/core/layout_engine.h"
#include "client/map/core/layout_run.h"
#include "tests/base/env_number.h"
#include "tests/client/map/core/network_graphs.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const uint32_t SEED = 7;

struct Outcome {
  Ptr<LayoutEngine> engine;
  double totalMs = 0, longestSliceMs = 0;
  uint32_t levels = 0, slices = 0;
};

Outcome layOut(const layoutgraphs::Graph& g) {
  Outcome out;
  auto t0 = std::chrono::steady_clock::now();
  Ptr<LayoutEngine> e = newLayoutEngine();
  e->setSeed(SEED);
  for (uint32_t i = 1; i <= g.nodes; ++i) e->addNode(i, LAYOUT_RANDOM, LAYOUT_RANDOM, false);
  uint32_t id = g.nodes + 1;
  for (auto& l : g.links) e->addEdge(id++, l.first, l.second);
  for (uint32_t i = 1; i <= g.nodes; ++i) e->setNodeSize(i, g.boxes[i - 1].first, g.boxes[i - 1].second);
  e->setGravity(30);
  e->setRepulsion(100, 40 * 10);
  e->setSpring(200, 40 * 10);
  Ptr<LayoutRun> run = new LayoutRun(e, 20 * 100, LAYOUT_SLICE_WORK, 10);
  out.levels = run->levels();
  for (bool finished = false; !finished;) {
    auto s0 = std::chrono::steady_clock::now();
    finished = run->slice();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s0).count();
    if (ms > out.longestSliceMs) out.longestSliceMs = ms;
    ++out.slices;
  }
  out.totalMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  out.engine = e;
  return out;
}

void BM_Layout(benchmark::State& state) {
  layoutgraphs::Graph g = layoutgraphs::networkGraph((uint32_t)state.range(0), SEED);
  double longest = 0;
  Outcome last;
  for (auto _ : state) {
    last = layOut(g);
    if (last.longestSliceMs > longest) longest = last.longestSliceMs;
  }
  state.counters["longest_slice_ms"] = longest;
  state.counters["levels"] = last.levels;
  state.counters["slices"] = last.slices;
  state.counters["links"] = g.links.size();
}

int dump(uint32_t nodes, const std::string& folder) {
  layoutgraphs::Graph g = layoutgraphs::networkGraph(nodes, SEED);
  Outcome o = layOut(g);
  std::string dot = folder + "/graph.dot", positions = folder + "/layout.txt";
  FILE* f = fopen(dot.c_str(), "w");
  if (!f) return perror(dot.c_str()), 1;
  // Boxes in inches at 72 units an inch, as sfdp reads them.
  fprintf(f, "graph G {\n  node [shape=box fixedsize=true label=\"\"];\n");
  for (uint32_t i = 1; i <= nodes; ++i)
    fprintf(f, "  n%u [width=%.4f height=%.4f];\n", i, g.boxes[i - 1].first / 72.0, g.boxes[i - 1].second / 72.0);
  for (auto& l : g.links) fprintf(f, "  n%u -- n%u;\n", l.first, l.second);
  fprintf(f, "}\n");
  fclose(f);
  f = fopen(positions.c_str(), "w");
  if (!f) return perror(positions.c_str()), 1;
  for (uint32_t i = 1; i <= nodes; ++i) {
    LayoutPoint p = o.engine->getPosition(i);
    fprintf(f, "%u %d %d %u %u\n", i, p.x, p.y, g.boxes[i - 1].first, g.boxes[i - 1].second);
  }
  fclose(f);
  printf("nodes %u links %zu levels %u slices %u time_ms %.1f longest_slice_ms %.2f\n", nodes, g.links.size(),
         o.levels, o.slices, o.totalMs, o.longestSliceMs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && !strcmp(argv[1], "--dump")) return dump((uint32_t)strtoul(argv[2], nullptr, 10), argv[3]);
  // The test run's smoke run (under the sanitizers) lays out a small graph only.
  benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark("BM_Layout", BM_Layout)->Unit(benchmark::kMillisecond);
  if (envNumber("ZELK_BENCH_LAYOUT_SMOKE", 0))
    b->Arg(300);
  else
    b->Arg(1000)->Arg(5000);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
