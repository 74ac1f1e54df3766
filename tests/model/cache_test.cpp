// Keyed caches: interning, first use and last release, keep time 0, expiry and revival,
// the shared expiry timer, and tear-down with values still in use.
#include "base/globals.h"
#include "base/timer.h"
#include "model/cache.h"
#include "tests/model/capture.h"
#include "tests/model/driven_time.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

namespace {

// A cacheable value that counts its instances.
class Token : public Cached<IBase> {
public:
  explicit Token(uint32_t k) : key(k) { ++alive; }
  ~Token() override { --alive; }
  uint32_t key;
  static int alive;
};
int Token::alive = 0;

struct Key {
  uint32_t a, b;
  bool operator<(const Key& o) const { return a != o.a ? a < o.a : b < o.b; }
};

typedef KeyedCache<Key, Token> TokenCache;

TokenCache* newCache(int* builds = nullptr) {
  return new TokenCache([builds](const Key& k) {
    if (builds) ++*builds;
    return new Token(k.a * 1000 + k.b);
  });
}

}  // namespace

TEST(Cache, SameKeySameObjectWhileHeld) {
  int builds = 0;
  Ptr<TokenCache> cache(newCache(&builds));
  Ptr<Token> a(cache->get(Key{72, 5}));
  Ptr<Token> b(cache->get(Key{72, 5}));
  Ptr<Token> c(cache->get(Key{72, 6}));
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(a.get(), c.get());
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(cache->size(), 2u);
  EXPECT_EQ(a->useCount(), 2u);
  EXPECT_EQ(a->owner, cache.get());
}

TEST(Cache, KeepTimeZeroFreesAtLastRelease) {
  Ptr<TokenCache> cache(newCache());
  int before = Token::alive;
  Token* first;
  {
    Ptr<Token> a(cache->get(Key{1, 1}));
    first = a.get();
    EXPECT_EQ(Token::alive, before + 1);
  }
  EXPECT_EQ(Token::alive, before);
  EXPECT_EQ(cache->size(), 0u);
  Ptr<Token> again(cache->get(Key{1, 1}));
  EXPECT_EQ(cache->size(), 1u);
  (void)first;  // a new object (its address may be reused): the count shows it was rebuilt
  EXPECT_EQ(Token::alive, before + 1);
}

TEST(Cache, ValueNeverTakenStaysUntilTheCacheGoesAndIsReported) {
  int before = Token::alive;
  TokenCache* cache = newCache();
  Ptr<TokenCache> hold(cache);
  cache->get(Key{3, 3});
  EXPECT_EQ(cache->size(), 1u);
  Ptr<Token> used(cache->get(Key{4, 4}));
  std::string log;
  {
    StreamCapture c(cout);
    hold = nullptr;
    log = c.text();
  }
  EXPECT_EQ(log.rfind("CacheBase: destructing cache that is not empty 2 ", 0), 0u) << log;
  // The value nobody took is freed; the held one outlives the cache and deletes itself at
  // its last release.
  EXPECT_EQ(Token::alive, before + 1);
  EXPECT_EQ(used->owner, nullptr);
  used = nullptr;
  EXPECT_EQ(Token::alive, before);
}

namespace {
volatile int releases = 0;
// Drops the cache from a frame of its own, which the tear-down report's backtrace must name.
__attribute__((noinline)) void releaseCache(Ptr<TokenCache>& hold) {
  hold = nullptr;
  releases = releases + 1;  // keeps the call from being the frame's last act
}
}  // namespace

// The report's backtrace names whole addresses: the Windows program's code lies above 4 GiB,
// where an address cut to 32 bits names nothing.
TEST(Cache, TearDownReportNamesWholeAddresses) {
  Ptr<TokenCache> hold(newCache());
  hold->get(Key{5, 5});
  std::string log;
  {
    StreamCapture c(cout);
    releaseCache(hold);
    log = c.text();
  }
  size_t at = log.find("backtrace:[");
  ASSERT_NE(at, std::string::npos) << log;
  uintptr_t helper = (uintptr_t)&releaseCache;
  bool named = false;
  for (const char* p = log.c_str() + at + 11; *p && *p != ']';) {
    char* end;
    uintptr_t frame = (uintptr_t)strtoull(p, &end, 16);
    if (end == p) break;
    named = named || (frame > helper && frame - helper < 512);
    for (p = end; *p == ',' || *p == ' ';) ++p;
  }
  EXPECT_TRUE(named) << std::hex << helper << " " << log;
}

TEST(Cache, EmptyCacheGoesQuietly) {
  StreamCapture c(cout);
  { Ptr<TokenCache> cache(newCache()); }
  EXPECT_EQ(c.text(), "");
}

TEST(Cache, ExpiryAfterKeepTimeAndRevival) {
  DrivenTime time;
  int before = Token::alive;
  Ptr<TokenCache> cache(newCache());
  cache->setKeepTime(2);
  {
    Ptr<Token> a(cache->get(Key{1, 0}));
    EXPECT_EQ(cache->waiting(), 0u);  // taken at once: off the expiry list
  }
  EXPECT_EQ(cache->waiting(), 1u);  // released at second 10
  EXPECT_TRUE(cache->timerPending());
  time.advance(1);  // 11: still there
  EXPECT_EQ(Token::alive, before + 1);
  Ptr<Token> revived(cache->get(Key{1, 0}));
  EXPECT_EQ(cache->waiting(), 0u);
  EXPECT_FALSE(cache->timerPending());
  time.advance(5);
  EXPECT_EQ(Token::alive, before + 1);
  Token* same = revived.get();
  revived = nullptr;  // released at 16: goes at 18
  EXPECT_EQ(cache->waiting(), 1u);
  time.advance(1);
  EXPECT_EQ(Token::alive, before + 1);
  time.advance(1);
  EXPECT_EQ(Token::alive, before);
  EXPECT_EQ(cache->size(), 0u);
  EXPECT_FALSE(cache->timerPending());
  (void)same;
}

TEST(Cache, NeverTakenValueExpiresWithKeepTime) {
  DrivenTime time;
  int before = Token::alive;
  Ptr<TokenCache> cache(newCache());
  cache->setKeepTime(3);
  cache->get(Key{9, 9});
  EXPECT_EQ(cache->waiting(), 1u);
  time.advance(3);
  EXPECT_EQ(Token::alive, before);
}

TEST(Cache, TakingOneWaitingEntryKeepsTheTimerForTheOthers) {
  DrivenTime time;
  int before = Token::alive;
  Ptr<TokenCache> cache(newCache());
  cache->setKeepTime(2);
  { Ptr<Token> a(cache->get(Key{1, 0})); }  // waits from 10
  time.advance(1);
  { Ptr<Token> b(cache->get(Key{2, 0})); }  // waits from 11
  EXPECT_EQ(cache->waiting(), 2u);
  Ptr<Token> b(cache->get(Key{2, 0}));      // b is taken again: a still waits
  EXPECT_EQ(cache->waiting(), 1u);
  EXPECT_TRUE(cache->timerPending());
  time.advance(1);  // 12: a goes
  EXPECT_EQ(Token::alive, before + 1);
  EXPECT_EQ(cache->size(), 1u);
  b = nullptr;  // waits from 12
  time.advance(2);  // the timer was re-armed for a full keep time
  EXPECT_EQ(Token::alive, before);
}

TEST(Cache, ValuesWithoutOwnerDeleteThemselves) {
  int before = Token::alive;
  {
    Ptr<Token> t(new Token(1));
    EXPECT_EQ(Token::alive, before + 1);
  }
  EXPECT_EQ(Token::alive, before);
}
