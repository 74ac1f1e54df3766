// The end of a test that ran a live session over nettest::LiveLoop: the loop delivers what is
// still queued, the process-wide caches that the session's objects filled are let go (they
// hold objects of this test's session), then the loop goes.
//
//   session = nullptr;       // the test's own objects first
//   endLiveLoop(loop);
#pragma once
#include "tests/net/live_loop.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/connection_lookups.h"
#include <memory>

inline void endLiveLoop(std::unique_ptr<nettest::LiveLoop>& loop) {
  if (!loop) return;
  loop->idle(50);
  releaseDefaultSnmpProfile();
  releaseOtherIdCache();
  setConditionCaches(nullptr);
  loop.reset();
}
