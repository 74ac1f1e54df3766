// Win32 threads share cout.
#include "console_threads.h"
#include <windows.h>
#include <vector>

static DWORD WINAPI writerThread(void* arg) {
  // Unpacks what the CreateThread call packed as t * 2 + phase: thread 3 in phase 1 travels as 7,
  // and 7 >> 1 gives 3, 7 & 1 gives 1.
  intptr_t v = (intptr_t)arg;
  consolethreads::writer((int)(v >> 1), (int)(v & 1));
  return 0;
}

TEST(ConsoleStreamWin32, ThreadsShareCout) {
  std::vector<HANDLE> threads;
  consolethreads::run(
      6,
      [&](int t, int phase) {
        HANDLE h = CreateThread(nullptr, 0, writerThread, (void*)(intptr_t)(t * 2 + phase), 0, nullptr);
        ASSERT_NE(h, nullptr);
        threads.push_back(h);
      },
      [&] {
        WaitForMultipleObjects((DWORD)threads.size(), threads.data(), TRUE, INFINITE);
        for (HANDLE h : threads) CloseHandle(h);
        // The handles are closed by now, so they must not be waited on again in the next phase.
        threads.clear();
      });
}
