// The sliced multi-level layout (see layout_run.h).
#include "client/map/core/layout_run.h"
#include "client/map/core/layout_engine.h"

namespace {

// The parts of the removal of overlaps in a slice with a clock: this share of the work of a
// slice each, so that the clock is looked at often enough.
const uint64_t OVERLAP_PARTS = 16;

}  // namespace

LayoutRun::LayoutRun(LayoutEngine* engine, uint32_t iterationsPerLevel, uint64_t work, uint32_t g, const Clock& c,
                     double ms)
    : finestEngine(engine),
      levelCount(0),
      levelsDone(0),
      perLevel(iterationsPerLevel),
      done(0),
      lastIterations(0),
      lastParts(0),
      gap(g),
      workPerSlice(work ? work : 1),
      clock(c),
      sliceMs(ms),
      finished(false) {
  if (!engine) {
    finished = true;
    return;
  }
  chain.push_back(engine);
  for (Ptr<LayoutEngine> c = engine->makeCoarser(); c; c = c->makeCoarser()) chain.push_back(c);
  levelCount = chain.size();
}

LayoutRun::~LayoutRun() {}

uint32_t LayoutRun::progress() const {
  if (finished) return 100;
  uint64_t total = (uint64_t)perLevel * levelCount;
  if (!total) return 0;
  return (uint32_t)(((uint64_t)perLevel * levelsDone + done) * 100 / total);
}

bool LayoutRun::timeIsUp(double start) const { return clock && clock() - start >= sliceMs; }

void LayoutRun::iterateLevel(uint32_t most, double start) {
  LayoutEngine* current = chain.back();
  if (!clock) {
    current->step(most);
    lastIterations += most;
    done += most;
    ++lastParts;
    return;
  }
  // A first iteration alone tells what one takes here; each further part is what the time
  // left holds at that pace (twice the iterations so far while the clock shows nothing).
  uint32_t part = 1;
  while (most > 0) {
    if (part > most) part = most;
    current->step(part);
    lastIterations += part;
    done += part;
    ++lastParts;
    most -= part;
    double spent = clock() - start;
    if (spent >= sliceMs) return;
    double each = spent / lastIterations;
    double fits = each > 0 ? (sliceMs - spent) / each : (double)lastIterations;
    part = fits < 1 ? 1 : (fits > most ? most : (uint32_t)fits);
  }
}

bool LayoutRun::removeOverlaps(uint64_t work, double start) {
  if (!clock) {
    ++lastParts;
    return finestEngine->removeOverlapsStep(gap, work);
  }
  uint64_t part = workPerSlice / OVERLAP_PARTS ? workPerSlice / OVERLAP_PARTS : 1;
  for (uint64_t spent = 0; spent < work; spent += part) {
    ++lastParts;
    if (finestEngine->removeOverlapsStep(gap, part)) return true;
    if (timeIsUp(start)) return false;
  }
  return false;
}

bool LayoutRun::slice() {
  if (finished) return true;
  const double start = clock ? clock() : 0;
  lastIterations = 0;
  lastParts = 0;
  // The levels are done: the boxes of the finest are pulled apart, a part a slice.
  if (chain.empty()) {
    finished = removeOverlaps(workPerSlice, start);
    return finished;
  }
  Ptr<LayoutEngine> current = chain.back();
  uint32_t n = perLevel - done;
  if (n > LAYOUT_SLICE_ITERATIONS) n = LAYOUT_SLICE_ITERATIONS;
  if (n > 1) {
    uint64_t each = current->iterationWork();
    uint64_t fits = each ? workPerSlice / each : n;
    if (fits < 1) fits = 1;
    if (fits < n) n = (uint32_t)fits;
  }
  iterateLevel(n, start);
  if (done < perLevel) return false;
  ++levelsDone;
  done = 0;
  chain.pop_back();
  if (chain.empty()) {
    // A small layout's boxes are apart within the same slice, when it has time left.
    if (timeIsUp(start)) return false;
    finished = removeOverlaps(workPerSlice / 4, start);
    return finished;
  }
  chain.back()->initFromCoarser(current);
  return false;
}
