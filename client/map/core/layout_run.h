// One automatic layout from start to end, cut into slices so that the GUI thread that runs
// it stays responsive: the chain of ever coarser levels of the finest engine, each level
// laid out with the same number of iterations (the coarsest first, each finer one starting
// from the level above it), and the element boxes of the finest level pulled apart at the
// end. A slice runs at most 500 iterations, and fewer when one iteration is costly, so that
// a slice does about `workPerSlice` of the engine's work (LayoutEngine::iterationWork).
// Given a clock, a slice also ends once it has taken its time (`sliceMs`): it runs its
// iterations in parts, each sized from what the parts before it took, and looks at the
// clock after each, so that no machine, however slow, holds the GUI much longer than that.
//
//   Ptr<LayoutRun> run = new LayoutRun(engine, quality * 100, LAYOUT_SLICE_WORK, 10, clock, LAYOUT_SLICE_MS);
//   while (!run->slice()) showProgress(run->progress());   // one slice a timer tick
//   apply(run->finest());
//
// Pure code: no Win32 (the clock is the caller's). GUI thread only.
#pragma once
#include "base/ibase.h"
#include <cstdint>
#include <functional>
#include <vector>

class LayoutEngine;

// The work of a slice that keeps it well under 50 ms on a workstation (pairs compared).
const uint64_t LAYOUT_SLICE_WORK = 2000000;
// The most iterations of one slice.
const uint32_t LAYOUT_SLICE_ITERATIONS = 500;
// The time a slice may take (milliseconds) when the run has a clock.
const double LAYOUT_SLICE_MS = 10;

class LayoutRun : public IBase {
public:
  // Milliseconds from any fixed start.
  typedef std::function<double()> Clock;

  // Builds the chain of coarser levels from the filled and set engine; `gap` is the least
  // room between two element boxes at the end. Without a clock a slice is bounded by its
  // work alone.
  LayoutRun(LayoutEngine* finest, uint32_t iterationsPerLevel, uint64_t workPerSlice, uint32_t gap,
            const Clock& clock = Clock(), double sliceMs = LAYOUT_SLICE_MS);
  ~LayoutRun() override;

  // Runs the next slice (iterations of the current level, or, after the last level, a part
  // of the removal of overlapping boxes); true once the run is finished (then nothing more
  // runs).
  bool slice();

  bool isFinished() const { return finished; }
  // The engines of the chain (finest first) and the levels finished.
  uint32_t levels() const { return levelCount; }
  uint32_t level() const { return levelsDone; }
  // (iterationsPerLevel × level + done) × 100 / (iterationsPerLevel × levels): 100 while
  // the boxes are pulled apart.
  uint32_t progress() const;
  // Iterations of the last slice (0 for a slice of the boxes alone).
  uint32_t lastSliceIterations() const { return lastIterations; }
  // The engine calls of the last slice (steps and parts of the removal of overlaps).
  uint32_t lastSliceParts() const { return lastParts; }
  // The finest engine: the result once finished.
  LayoutEngine* finest() const { return finestEngine; }

private:
  // Whether the slice begun at `start` has used its time.
  bool timeIsUp(double start) const;
  // Iterations of the current level in this slice, at most `most`.
  void iterateLevel(uint32_t most, double start);
  bool removeOverlaps(uint64_t work, double start);

  Ptr<LayoutEngine> finestEngine;
  std::vector<Ptr<LayoutEngine>> chain;
  uint32_t levelCount, levelsDone, perLevel, done, lastIterations, lastParts, gap;
  uint64_t workPerSlice;
  Clock clock;
  double sliceMs;
  bool finished;
};
