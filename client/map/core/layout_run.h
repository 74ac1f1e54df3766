// One automatic layout from start to end, cut into slices so that the GUI thread that runs
// it stays responsive: the chain of ever coarser levels of the finest engine, each level
// laid out with the same number of iterations (the coarsest first, each finer one starting
// from the level above it), and the element boxes of the finest level pulled apart at the
// end. A slice runs at most 500 iterations, and fewer when one iteration is costly, so that
// a slice does about `workPerSlice` of the engine's work (LayoutEngine::iterationWork).
// A slice is cut by its work alone, never by the time it takes: the engine's steps, and so
// the positions, are the same on every machine. How many slices a caller runs at a time is
// the caller's (the layout dialog runs those that fit LAYOUT_SLICE_MS in a turn).
//
//   Ptr<LayoutRun> run = new LayoutRun(engine, quality * 100, LAYOUT_SLICE_WORK, 10);
//   while (!run->slice()) showProgress(run->progress());   // slices in timer turns
//   apply(run->finest());
//
// Pure code: no Win32. GUI thread only.
#pragma once
#include "base/ibase.h"
#include <cstdint>
#include <vector>

class LayoutEngine;

// The work of a slice that keeps it well under 50 ms on a workstation (pairs compared).
const uint64_t LAYOUT_SLICE_WORK = 2000000;
// The most iterations of one slice.
const uint32_t LAYOUT_SLICE_ITERATIONS = 500;
// The time (milliseconds) that a caller gives one turn of slices.
const double LAYOUT_SLICE_MS = 10;

class LayoutRun : public IBase {
public:
  // Builds the chain of coarser levels from the filled and set engine; `gap` is the least
  // room between two element boxes at the end.
  LayoutRun(LayoutEngine* finest, uint32_t iterationsPerLevel, uint64_t workPerSlice, uint32_t gap);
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
  // The finest engine: the result once finished.
  LayoutEngine* finest() const { return finestEngine; }

private:
  Ptr<LayoutEngine> finestEngine;
  std::vector<Ptr<LayoutEngine>> chain;
  uint32_t levelCount, levelsDone, perLevel, done, lastIterations, gap;
  uint64_t workPerSlice;
  bool finished;
};
