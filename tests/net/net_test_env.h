// The process state of one transport unit test: BaseGlobals with timers on a clock the test
// drives, the client's ClientContext, the scripted socket side and a fixed random source.
#pragma once
#include "base/globals.h"
#include "base/timer.h"
#include "net/client_context.h"
#include "net/random.h"
#include "net/socket_api.h"
#include "tests/base/loop_test_util.h"
#include "tests/net/fake_sockets.h"
#include <cstdint>
#include <string>

namespace nettest {

// Deterministic bytes: a counter run through a small mixer, per source.
class CountingRandom {
public:
  explicit CountingRandom(uint32_t seed = 1) : state(seed) {}
  bool fill(uint8_t* out, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      state = state * 1103515245u + 12345u;
      out[i] = (uint8_t)(state >> 23);
    }
    return true;
  }
  RandomSource source() {
    return RandomSource([this](uint8_t* out, uint32_t n) { return fill(out, n); });
  }
  uint32_t state;
};

class NetEnv {
public:
  NetEnv() : clock(1000) {
    setSocketApi(&sockets);
    setRandomSource(random.source());
    context = new ClientContext;
  }
  ~NetEnv() {
    delete context;
    setRandomSource(RandomSource());
    setSocketApi(nullptr);
  }
  // Advances the clock and runs the timers that are due (0 runs the deferred ones).
  void tick(uint32_t ms = 0) { clock.tick(ms); }

  looptest::Globals clock;
  FakeSockets sockets;
  CountingRandom random;
  ClientContext* context;
};

inline std::string bytesOf(const void* p, uint32_t n) { return std::string(static_cast<const char*>(p), n); }

}  // namespace nettest
