// The keyed caches' common part: the key tree, the expiry list and its timer.
#include "model/cache.h"
#include "base/diag.h"
#include "base/format.h"
#include "base/ostream.h"
#include "base/timer.h"
#include "base/timeutil.h"
#include <cinttypes>

// Keeps values in a tree ordered by key and frees those without users, at once or after a keep
// time. Lookup and insert work on the tree; a value's first use and last release come back as
// calls that take its entry off the expiry list or put it there. One timer serves the whole list,
// and when it fires, due entries are freed from the front. A derived cache compares the keys and
// frees the values, so its destructor has to run tearDown.
int64_t (*CacheBase::now)() = &currentTime;

struct CacheBase::EntryLess {
  CacheBase* cache;
  bool operator()(const tree_node* a, const tree_node* b) const {
    return cache->compare(static_cast<const CacheEntry*>(a), static_cast<const CacheEntry*>(b));
  }
};

CacheBase::CacheBase() : keepTime(0), count(0) {}

CacheBase::~CacheBase() {}

bool CacheBase::timerPending() const { return expiryTimer && expiryTimer->isPending(); }

CacheEntry* CacheBase::lookup(const void* probeKey) {
  CacheEntry probe;
  probe.cache = this;
  probe.key = const_cast<void*>(probeKey);
  EntryLess less{this};
  // lowerBound gives the first entry not below the probe, which may lie above it: with keys 3 and
  // 7, probe 5 lands on 7, and less(5, 7) turns that into a miss.
  tree_node* n = keys.lowerBound([&](const tree_node* x) { return less(x, &probe); });
  if (n == keys.end() || less(&probe, n)) return nullptr;
  return static_cast<CacheEntry*>(n);
}

void CacheBase::insert(void* keyCopy, IBase* value) {
  CacheEntry* e = new CacheEntry;
  e->cache = this;
  e->key = keyCopy;
  e->value = value;
  keys.insertEqual(EntryLess{this}, e);
  ++count;
  setOwner(e, this);
  if (keepTime != 0) scheduleExpiry(e);
}

CacheEntry* CacheBase::entryOf(IBase* value) {
  for (tree_node* n = keys.begin(); n != keys.end(); n = tree_node::next(n))
    if (static_cast<CacheEntry*>(n)->value == value) return static_cast<CacheEntry*>(n);
  return nullptr;
}

void CacheBase::onFirstUse(IBase* value) {
  if (CacheEntry* e = entryOf(value)) unscheduleExpiry(e);
}

void CacheBase::onLastRelease(IBase* value) {
  if (CacheEntry* e = entryOf(value)) scheduleExpiry(e);
}

void CacheBase::armTimer() {
  expiryTimer = new Timer((uint32_t)keepTime * 1000u, Timer::Callback(this, &CacheBase::expire));
}

void CacheBase::scheduleExpiry(CacheEntry* e) {
  if (keepTime == 0) {
    freeEntryNow(e);
    return;
  }
  if (e->expiry != 0) return;
  bool wasEmpty = expiryList.empty();
  e->expiry = now() + keepTime;
  expiryList.insertBefore(static_cast<CacheExpiryLink*>(e));
  if (wasEmpty) armTimer();
}

// The timer is shared by every waiting entry: it goes only with the last of them.
void CacheBase::unscheduleExpiry(CacheEntry* e) {
  if (e->expiry == 0) return;
  e->expiry = 0;
  static_cast<CacheExpiryLink*>(e)->unlink();
  if (expiryList.empty()) expiryTimer = nullptr;
}

void CacheBase::expire() {
  Ptr<CacheBase> self(this);
  expiryTimer = nullptr;
  int64_t t = now();
  while (!expiryList.empty()) {
    CacheEntry* first = CacheEntry::fromLink(expiryList.next);
    // New waits join at the tail, so with a steady keep time and clock the front is due first, and
    // the first entry not yet due ends the walk.
    if (first->expiry > t) break;
    freeEntryNow(first);
  }
  // A full keep time runs again for the rest: with 10 seconds, entries due at 110 and 115 go at
  // 110 and 120.
  if (!expiryList.empty()) armTimer();
}

void CacheBase::freeEntryNow(CacheEntry* e) {
  static_cast<CacheExpiryLink*>(e)->unlink();
  keys.unlink(e);
  --count;
  freeEntry(e);
  delete e;
}

void CacheBase::tearDown() {
  expiryTimer = nullptr;
  while (!expiryList.empty()) freeEntryNow(CacheEntry::fromLink(expiryList.next));
  if (count) {
    string trace("backtrace:[");
    vector<uintptr_t> frames = captureBacktrace(102);
    for (uint32_t i = 2; i < frames.size(); ++i) {
      if (i > 2) trace.append(", ");
      trace.append(formatString("%" PRIxPTR, frames[i]));
    }
    trace.append("]");
    cout << "CacheBase: destructing cache that is not empty " << count << " " << trace << endl;
  }
  while (CacheEntry* e = static_cast<CacheEntry*>(keys.first())) {
    keys.unlink(e);
    --count;
    // A value in use is left to its users (it deletes itself at its last release); one
    // that nobody ever took would have no one to free it.
    if (inUse(e)) {
      // setOwner reads e->value, so it has to come before the null that keeps freeEntry from
      // deleting the value.
      setOwner(e, nullptr);
      e->value = nullptr;
    }
    freeEntry(e);
    delete e;
  }
}
