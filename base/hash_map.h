// The unordered map of the program for integer and pointer keys (ids, addresses): one
// array of slots {key, used, value} with open addressing and linear probing, so that a
// look-up among millions of entries reads one or two cache lines where an ordered tree
// walks twenty nodes. For the indexes that are only ever asked by key; where the order of
// the keys matters, map (base/map.h) is the container.
//
//   hash_map<uint32_t, TableRow*> rows;
//   rows.insert(7, row);                      // {value, inserted}; an existing key is kept
//   rows[8] = other;                          // made with a default value when absent
//   if (TableRow** r = rows.get(7)) use(*r);  // null when absent
//   rows.erase(7);                            // true when it was there
//   for (auto& e : rows) ...                  // e.key, e.value, in no particular order
//
// The slot count is a power of two, at least 8, and grows to keep at most three quarters of
// the slots used; erasing shifts the following slots of the run back, so no tombstones pile
// up. Inserting (insert, operator[] of an absent key) may move every value: pointers from
// get and references from operator[] last until the next insertion or erasure. Changing a
// value while iterating is allowed; inserting or erasing then is not. The slots are one
// calloc block; exhausted memory is fatal ("hash_map out of memory"). Not thread-safe.
#pragma once
#include "base/memory.h"
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

template <class K, class V>
class hash_map {
  static_assert(std::is_integral<K>::value || std::is_pointer<K>::value, "hash_map keys are integers or pointers");

public:
  struct slot {
    K key;
    bool used;
    V value;
  };

  template <class S>
  class basic_iterator {
  public:
    basic_iterator(S* at, S* end) : at(at), end(end) { skip(); }
    S& operator*() const { return *at; }
    S* operator->() const { return at; }
    basic_iterator& operator++() {
      ++at;
      skip();
      return *this;
    }
    bool operator==(const basic_iterator& o) const { return at == o.at; }
    bool operator!=(const basic_iterator& o) const { return at != o.at; }

  private:
    void skip() {
      while (at != end && !at->used) ++at;
    }
    S* at;
    S* end;
  };
  typedef basic_iterator<slot> iterator;
  typedef basic_iterator<const slot> const_iterator;

  hash_map() {}
  hash_map(hash_map&& other) { swap(other); }
  hash_map& operator=(hash_map&& other) {
    if (this != &other) {
      clear();
      swap(other);
    }
    return *this;
  }
  hash_map(const hash_map&) = delete;
  hash_map& operator=(const hash_map&) = delete;
  ~hash_map() { clear(); }

  void swap(hash_map& other) {
    std::swap(slots, other.slots);
    std::swap(mask, other.mask);
    std::swap(count, other.count);
    std::swap(shift, other.shift);
  }

  uint32_t size() const { return count; }
  bool empty() const { return count == 0; }
  // The number of slots (0 before the first insertion and after clear).
  uint32_t capacity() const { return slots ? mask + 1 : 0; }

  iterator begin() { return iterator(slots, slots + capacity()); }
  iterator end() { return iterator(slots + capacity(), slots + capacity()); }
  const_iterator begin() const { return const_iterator(slots, slots + capacity()); }
  const_iterator end() const { return const_iterator(slots + capacity(), slots + capacity()); }

  // The value of key, or null.
  V* get(K key) {
    slot* s = findSlot(key);
    return s ? &s->value : nullptr;
  }
  const V* get(K key) const { return const_cast<hash_map*>(this)->get(key); }
  bool contains(K key) const { return get(key) != nullptr; }

  // {value, inserted}: an existing key keeps its value and nothing is made.
  template <class VV>
  std::pair<V*, bool> insert(K key, VV&& value) {
    if (slot* s = findSlot(key)) return {&s->value, false};
    slot* s = place(key);
    new (&s->value) V(std::forward<VV>(value));
    return {&s->value, true};
  }

  // The value of key; {key, V()} is made when the key is absent.
  V& operator[](K key) {
    if (slot* s = findSlot(key)) return s->value;
    slot* s = place(key);
    new (&s->value) V();
    return s->value;
  }

  // Takes the key out; false when it was not there.
  bool erase(K key) {
    slot* s = findSlot(key);
    if (!s) return false;
    uint32_t hole = (uint32_t)(s - slots);
    s->value.~V();
    s->used = false;
    --count;
    // The slots after the hole up to the next free one move back into it when the hole
    // lies on their way from their home slot, so that every key stays reachable.
    for (uint32_t i = (hole + 1) & mask; slots[i].used; i = (i + 1) & mask) {
      uint32_t home = homeOf(slots[i].key);
      if (((i - home) & mask) < ((i - hole) & mask)) continue;
      slot& from = slots[i];
      slot& to = slots[hole];
      to.key = from.key;
      new (&to.value) V(std::move(from.value));
      to.used = true;
      from.value.~V();
      from.used = false;
      hole = i;
    }
    return true;
  }

  // Takes every key out and gives the slots back.
  void clear() {
    if (!slots) return;
    if (!std::is_trivially_destructible<V>::value)
      for (uint32_t i = 0; i <= mask; ++i)
        if (slots[i].used) slots[i].value.~V();
    free(slots);
    slots = nullptr;
    mask = 0;
    count = 0;
    shift = 63;
  }

  // Makes room for n keys without growing.
  void reserve(uint32_t n) {
    uint32_t wanted = 8;
    while (wanted - wanted / 4 < n) wanted *= 2;
    if (wanted > capacity()) rehash(wanted);
  }

  // The slot a key's search starts at (for tests of the probing).
  // Integer keys are mostly ids that a server hands out one after the other: they keep
  // their low bits, with the bits above the slot count folded in, so that consecutive ids
  // take consecutive slots (a walk in id order reads the array in order, and a run of ids
  // never collides). Pointers, aligned and scattered, are mixed by a multiplication whose
  // high bits are taken.
  uint32_t homeOf(K key) const {
    uint64_t k = keyBits(key);
    if constexpr (std::is_pointer<K>::value) return (uint32_t)((k * 0x9E3779B97F4A7C15ull) >> shift) & mask;
    uint32_t bits = 64 - shift;
    for (uint64_t high = k >> bits; high; high >>= bits) k ^= high;
    return (uint32_t)k & mask;
  }

private:
  static uint64_t keyBits(K key) {
    if constexpr (std::is_pointer<K>::value)
      return (uint64_t)reinterpret_cast<uintptr_t>(key);
    else
      return (uint64_t)key;
  }
  slot* findSlot(K key) const {
    if (!slots) return nullptr;
    for (uint32_t i = homeOf(key);; i = (i + 1) & mask) {
      slot* s = slots + i;
      if (!s->used) return nullptr;
      if (s->key == key) return s;
    }
  }

  // A free slot for a key that is absent, marked used with the key; the value is the
  // caller's to construct.
  slot* place(K key) {
    if (!slots || (count + 1) > capacity() - capacity() / 4) rehash(slots ? capacity() * 2 : 8);
    uint32_t i = homeOf(key);
    while (slots[i].used) i = (i + 1) & mask;
    slots[i].key = key;
    slots[i].used = true;
    ++count;
    return slots + i;
  }

  void rehash(uint32_t newCapacity) {
    slot* old = slots;
    uint32_t oldCapacity = capacity();
    slots = static_cast<slot*>(calloc(newCapacity, sizeof(slot)));
    if (!slots) abortWith("hash_map out of memory");
    mask = newCapacity - 1;
    shift = 64;
    for (uint32_t c = newCapacity; c > 1; c /= 2) --shift;
    for (uint32_t j = 0; j < oldCapacity; ++j) {
      if (!old[j].used) continue;
      uint32_t i = homeOf(old[j].key);
      while (slots[i].used) i = (i + 1) & mask;
      slots[i].key = old[j].key;
      slots[i].used = true;
      new (&slots[i].value) V(std::move(old[j].value));
      old[j].value.~V();
    }
    free(old);
  }

  slot* slots = nullptr;
  uint32_t mask = 0;
  uint32_t count = 0;
  uint32_t shift = 63;
};
