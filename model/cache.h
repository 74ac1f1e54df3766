// Keyed caches of shared objects. A request with a key that is cached already returns the
// same counted object, so identical conditions and views are shared and composite ones can
// be keyed by the addresses of their parts. A cached object tells its cache when it gets
// its first user and when it loses its last one; the cache then frees it at once (keep
// time 0, as every cache of the program) or after the keep time.
//
//   struct FieldKey { uint32_t offset, value; bool operator<(const FieldKey&) const; };
//   KeyedCache<FieldKey, FieldEqualsCondition> cache(&buildFieldEquals);
//   Ptr<ICondition> c = cache.get(FieldKey{72, 5});   // the same object while anyone holds it
//
// A cacheable value derives from Cached<Base>: its addRef and release keep a use count of
// their own and report the first use and the last release to the owner cache; without an
// owner the last release deletes it. GUI thread only.
#pragma once
#include "base/function.h"
#include "base/ibase.h"
#include "base/list.h"
#include "base/tree.h"
#include <cstdint>

class Timer;
class CacheBase;

// The owner field and use count of a cacheable value, and the two counting operations.
template <class Base>
class Cached : public Base {
public:
  using Base::Base;
  void addRef() override;
  void release() override;
  uint32_t useCount() const { return uses; }

  CacheBase* owner = nullptr;

private:
  uint32_t uses = 0;
};

struct CacheExpiryLink : list_node {};

// One cached value with its heap copy of the key.
struct CacheEntry : tree_node, CacheExpiryLink {
  CacheBase* cache = nullptr;
  void* key = nullptr;
  IBase* value = nullptr;
  // Seconds since 1970 when the entry goes; 0 while it does not wait.
  int64_t expiry = 0;
  static CacheEntry* fromLink(list_node* n) { return static_cast<CacheEntry*>(static_cast<CacheExpiryLink*>(n)); }
};

class CacheBase : public IBase {
public:
  CacheBase();
  // Frees the waiting entries; entries left are reported ("CacheBase: destructing cache
  // that is not empty "); values in use are detached and left to their users, values
  // nobody ever took are freed. (Done by tearDown, which the derived cache's destructor
  // calls.)
  ~CacheBase() override;

  // Stores a new value under a heap copy of its key, sets the value's owner and, with a
  // keep time, schedules its expiry at once.
  void insert(void* keyCopy, IBase* value);
  // Called by a value whose use count goes from 0 to 1: it stops waiting.
  void onFirstUse(IBase* value);
  // Called by a value whose use count drops to 0: freed now, or after the keep time.
  void onLastRelease(IBase* value);

  void setKeepTime(int32_t seconds) { keepTime = seconds; }
  int32_t getKeepTime() const { return keepTime; }
  uint32_t size() const { return count; }
  uint32_t waiting() const { return expiryList.count(); }
  bool timerPending() const;

  // The clock of the expiry times (seconds since 1970); tests replace it.
  static int64_t (*now)();

protected:
  // Frees the key copy and, when still attached, the value.
  virtual void freeEntry(CacheEntry* entry) = 0;
  // Writes the cache (or null) into the value's owner field.
  virtual void setOwner(CacheEntry* entry, CacheBase* cache) = 0;
  // a's key orders before b's.
  virtual bool compare(const CacheEntry* a, const CacheEntry* b) = 0;
  // The entry's value has users.
  virtual bool inUse(const CacheEntry* entry) = 0;

  // The entry whose key equals the probe's, or null.
  CacheEntry* lookup(const void* probeKey);
  // The destructor's work, run by each derived cache's destructor while freeEntry and
  // setOwner are still its own.
  void tearDown();

private:
  struct EntryLess;
  CacheEntry* entryOf(IBase* value);
  void scheduleExpiry(CacheEntry* entry);
  void unscheduleExpiry(CacheEntry* entry);
  void expire();
  void freeEntryNow(CacheEntry* entry);
  void armTimer();

  list_node expiryList;
  Ptr<Timer> expiryTimer;
  int32_t keepTime;
  tree_head keys;
  uint32_t count;
};

// A cache of Value objects (deriving from Cached<...>) keyed by Key (with operator<),
// built by the builder on a miss.
template <class Key, class Value>
class KeyedCache : public CacheBase {
public:
  typedef function<Value*(const Key&)> Builder;
  explicit KeyedCache(const Builder& build) : build(build) {}
  ~KeyedCache() override { tearDown(); }

  // The shared value of the key, without a reference taken.
  Value* get(const Key& key) {
    if (CacheEntry* e = lookup(&key)) return static_cast<Value*>(e->value);
    Value* v = build(key);
    insert(new Key(key), v);
    return v;
  }

protected:
  void freeEntry(CacheEntry* entry) override {
    delete static_cast<Key*>(entry->key);
    entry->key = nullptr;
    if (entry->value) delete static_cast<Value*>(entry->value);
    entry->value = nullptr;
  }
  void setOwner(CacheEntry* entry, CacheBase* cache) override { static_cast<Value*>(entry->value)->owner = cache; }
  bool compare(const CacheEntry* a, const CacheEntry* b) override {
    return *static_cast<const Key*>(a->key) < *static_cast<const Key*>(b->key);
  }
  bool inUse(const CacheEntry* entry) override { return static_cast<Value*>(entry->value)->useCount() != 0; }

private:
  Builder build;
};

// ---- inline parts -------------------------------------------------------------------------

template <class Base>
void Cached<Base>::addRef() {
  if (uses++ == 0 && owner) owner->onFirstUse(this);
}

template <class Base>
void Cached<Base>::release() {
  if (--uses != 0) return;
  if (owner)
    owner->onLastRelease(this);
  else
    delete this;
}

