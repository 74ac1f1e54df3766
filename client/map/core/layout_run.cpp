// The sliced multi-level layout (see layout_run.h).
#include "client/map/core/layout_run.h"
#include "client/map/core/layout_engine.h"

LayoutRun::LayoutRun(LayoutEngine* engine, uint32_t iterationsPerLevel, uint64_t work, uint32_t g)
    : finestEngine(engine),
      levelCount(0),
      levelsDone(0),
      perLevel(iterationsPerLevel),
      done(0),
      lastIterations(0),
      gap(g),
      workPerSlice(work ? work : 1),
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

bool LayoutRun::slice() {
  if (finished) return true;
  lastIterations = 0;
  // The levels are done: the boxes of the finest are pulled apart, a part a slice.
  if (chain.empty()) {
    finished = finestEngine->removeOverlapsStep(gap, workPerSlice);
    return finished;
  }
  // One step of the slice's iterations: what it runs depends on the work of an iteration
  // alone, so that every machine runs the same steps.
  Ptr<LayoutEngine> current = chain.back();
  uint32_t n = perLevel - done;
  if (n > LAYOUT_SLICE_ITERATIONS) n = LAYOUT_SLICE_ITERATIONS;
  if (n > 1) {
    uint64_t each = current->iterationWork();
    uint64_t fits = each ? workPerSlice / each : n;
    if (fits < 1) fits = 1;
    if (fits < n) n = (uint32_t)fits;
  }
  current->step(n);
  lastIterations = n;
  done += n;
  if (done < perLevel) return false;
  ++levelsDone;
  done = 0;
  chain.pop_back();
  if (chain.empty()) {
    // A small layout's boxes are apart within the same slice.
    finished = finestEngine->removeOverlapsStep(gap, workPerSlice / 4);
    return finished;
  }
  chain.back()->initFromCoarser(current);
  return false;
}
