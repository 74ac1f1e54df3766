// The real event loop for tests that talk to a server over loopback TCP, in both
// configurations: BaseGlobals with its real timers and message window, the ClientContext,
// and a loop that delivers socket events and timers until a condition holds. Under wine the
// sockets are Winsock's (started here) and events come through the GUI thread's wait loop;
// natively they are BSD sockets and the poll() pump of the native socket side.
//
//   nettest::LiveLoop loop;                       // one per test, before any socket
//   ... open a connection ...
//   ASSERT_TRUE(loop.run([&] { return loggedIn; }, 5000));
#pragma once
#ifndef ZELK_NATIVE
#include <winsock2.h>
#include <windows.h>
#include "base/handle_manager.h"
#endif
#include "base/globals.h"
#include "base/timer.h"
#include "net/client_context.h"
#include "net/socket_api.h"
#include <chrono>
#include <cstdint>
#include <functional>

namespace nettest {

class LiveLoop {
public:
  LiveLoop() {
#ifndef ZELK_NATIVE
    static bool started = false;
    if (!started) {
      WSADATA data;
      WSAStartup(MAKEWORD(2, 1), &data);  // as the program does at start-up
      started = true;
    }
#endif
    // A test program whose environment made the process's BaseGlobals (with the object
    // types registered in it) keeps them: a second one would hide that registry.
    if (!base) globals = new BaseGlobals;
    context = new ClientContext;
#ifndef ZELK_NATIVE
    // A thread timer keeps messages coming, so that run() can give up in time.
    guard = SetTimer(nullptr, 0, 20, nullptr);
#endif
  }
  // Objects that hold sockets or timers must be gone before the loop.
  ~LiveLoop() {
    run([] { return false; }, 20);  // what is still queued goes nowhere
#ifndef ZELK_NATIVE
    KillTimer(nullptr, guard);
#endif
    delete context;
    delete globals;
  }
  LiveLoop(const LiveLoop&) = delete;
  LiveLoop& operator=(const LiveLoop&) = delete;

  // Delivers events until done() holds; false when ms passed first.
  bool run(const std::function<bool()>& done, uint32_t ms = 10000) {
    uint64_t start = nowMs();
    while (!done()) {
      if (nowMs() - start > ms) return false;
#ifdef ZELK_NATIVE
      pumpSocketEvents(5);
      base->timerManager->onTimer(nullptr);
#else
      getHandleManager().runOnce();
#endif
    }
    return true;
  }
  // Delivers events for ms.
  void idle(uint32_t ms) { run([] { return false; }, ms); }

  static uint64_t nowMs() {
    return (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  BaseGlobals* globals = nullptr;  // made here, when the program had none
  ClientContext* context;

private:
#ifndef ZELK_NATIVE
  UINT_PTR guard = 0;
#endif
};

}  // namespace nettest
