// cout and cerr: the console buffer's write rule, the shared order of logLine and cout,
// failures, and the lock that lets threads share cout.
#include "base/consolebuf.h"
#include "base/log.h"
#include "base/ostream.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Recorded {
  std::vector<std::string> writes;
  int64_t failAfter = -1;  // writes allowed before failing; -1: never fail
  int64_t shortBy = 0;     // bytes the next write leaves out
};
Recorded recorded;

int64_t recordWrite(SysHandle, const void* data, uint32_t n) {
  // A failing call returns before anything is stored, so writes holds only bytes that were
  // reported as taken.
  if (recorded.failAfter == 0) return -1;
  if (recorded.failAfter > 0) --recorded.failAfter;
  uint32_t take = n;
  // A short write happens once: shortBy is cleared here and the next call takes everything. With
  // shortBy 3 and the 7 bytes of "abcdef\n", 4 bytes are recorded and 4 is returned.
  if (recorded.shortBy > 0 && recorded.shortBy < (int64_t)n) {
    take = n - (uint32_t)recorded.shortBy;
    recorded.shortBy = 0;
  }
  recorded.writes.emplace_back((const char*)data, take);
  return take;
}

// Routes cout's writes to the recorder for the lifetime of the object; what cout held
// before is flushed to the real output first.
class WatchCout {
public:
  WatchCout() {
    // Flushing must come before the writer is swapped, or bytes held from earlier code would land
    // in the recorder and upset the counts the tests check.
    cout.flush();
    cout.clear();
    recorded = Recorded();
    saved = coutBuffer()->setWriter(&recordWrite);
  }
  ~WatchCout() {
    // The state is cleared first so that a failure left by the test does not stop the flush. The
    // flush runs while the recorder is still installed, which keeps test bytes out of the real
    // output, and the second clear drops an error the flush itself may have caused.
    cout.clear();
    cout.flush();
    coutBuffer()->setWriter(saved);
    cout.clear();
  }

private:
  consolebuf::Writer saved;
};

}  // namespace

TEST(ConsoleStream, ThreeHundredBytesLeaveAs256And44) {
  WatchCout watch;
  std::string text;
  for (int i = 0; i < 300; ++i) text.push_back((char)('a' + i % 26));
  // The put area holds 255 bytes. The 256th does not fit and leaves together with them in a single
  // write, and the remaining 300 - 256 = 44 bytes wait for the flush.
  cout.write(text.data(), 300);
  ASSERT_EQ(recorded.writes.size(), 1u) << "one write of 256 during the write";
  EXPECT_EQ(recorded.writes[0], text.substr(0, 256));
  cout.flush();
  ASSERT_EQ(recorded.writes.size(), 2u);
  EXPECT_EQ(recorded.writes[1], text.substr(256));
  cout.flush();
  EXPECT_EQ(recorded.writes.size(), 2u) << "an empty flush writes nothing";
}

TEST(ConsoleStream, OnlyEndlAndFlushWrite) {
  WatchCout watch;
  cout << "value: " << 42;
  EXPECT_TRUE(recorded.writes.empty());
  cout << endl;
  ASSERT_EQ(recorded.writes.size(), 1u);
  EXPECT_EQ(recorded.writes[0], "value: 42\n");
  for (int i = 0; i < 255; ++i) cout.put('x');
  EXPECT_EQ(recorded.writes.size(), 1u) << "255 bytes fit the put area";
  cout.put('y');
  ASSERT_EQ(recorded.writes.size(), 2u);
  EXPECT_EQ(recorded.writes[1], std::string(255, 'x') + "y");
}

TEST(ConsoleStream, LogLineAndCoutKeepTheirOrder) {
  WatchCout watch;
  cout << "first" << endl;
  logLine("second");
  // No flush follows this insertion, yet "third " must still come out ahead of "fourth", so
  // logLine has to go through the same buffer as cout. The writes are joined before the comparison
  // because the order of bytes counts here, not how they are split.
  cout << "third ";
  logLine("fourth");
  cout << endl;
  std::string all;
  for (const std::string& w : recorded.writes) all += w;
  EXPECT_EQ(all, "first\nsecond\nthird fourth\n\n");
}

TEST(ConsoleStream, FailedWriteSetsBadAndDropsOutput) {
  WatchCout watch;
  recorded.failAfter = 0;
  cout << "lost" << endl;
  EXPECT_TRUE(cout.bad());
  // With the stream bad, this insertion never reaches the buffer, which still holds only "lost\n".
  // After clear() the next endl adds one newline, so a single write carries "lost\n\n".
  cout << "dropped" << endl;
  recorded.failAfter = -1;
  EXPECT_TRUE(recorded.writes.empty());
  cout.clear();
  cout << endl;
  ASSERT_EQ(recorded.writes.size(), 1u);
  EXPECT_EQ(recorded.writes[0], "lost\n\n") << "the bytes of the failed flush stay, later ones were dropped";
}

TEST(ConsoleStream, ShortWriteKeepsTheRest) {
  WatchCout watch;
  recorded.shortBy = 3;
  cout << "abcdef" << endl;
  EXPECT_TRUE(cout.bad());
  cout.clear();
  // Only the 3 bytes that the short write left out may go now; sending the whole buffer again
  // would repeat "abcd".
  cout.flush();
  ASSERT_EQ(recorded.writes.size(), 2u);
  EXPECT_EQ(recorded.writes[0], "abcd");
  EXPECT_EQ(recorded.writes[1], "ef\n");
}

TEST(ConsoleStream, FullAreaWithFailingWrite) {
  WatchCout watch;
  recorded.failAfter = 0;
  std::string text(300, 'z');
  cout.write(text.data(), 300);
  EXPECT_TRUE(cout.bad());
  // tellp reports -1 while the stream is in a failed state, so the position can be read only after
  // clear().
  EXPECT_EQ(cout.tellp(), -1);
  cout.clear();
  EXPECT_EQ(cout.tellp(), 255) << "the put area stays full, the overflowing byte was taken back";
  recorded.failAfter = -1;
  cout.flush();
  ASSERT_EQ(recorded.writes.size(), 1u);
  EXPECT_EQ(recorded.writes[0], std::string(255, 'z'));
}

TEST(ConsoleStream, CerrIsItsOwnBuffer) {
  EXPECT_NE(coutBuffer(), cerrBuffer());
  EXPECT_EQ(cout.rdbuf(), coutBuffer());
  EXPECT_EQ(cerr.rdbuf(), cerrBuffer());
  EXPECT_EQ(coutBuffer()->handle(), sysStdHandle(SYS_STDOUT));
  EXPECT_EQ(cerrBuffer()->handle(), sysStdHandle(SYS_STDERR));
}

#ifdef ZELK_NATIVE
#include "console_threads.h"
#include <thread>

TEST(ConsoleStream, ThreadsShareCout) {
  std::vector<std::thread> threads;
  consolethreads::run(
      6, [&](int t, int phase) { threads.emplace_back(consolethreads::writer, t, phase); },
      [&] {
        // Join before clearing: destroying a std::thread that is still joinable terminates the
        // program. The empty vector is then ready for the second phase.
        for (std::thread& th : threads) th.join();
        threads.clear();
      });
}
#endif
