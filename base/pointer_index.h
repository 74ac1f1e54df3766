// An unordered index of objects that carry their own 32-bit key (ids): one array of
// pointers with open addressing and linear probing, the key read from the object itself.
// Where hash_map<uint32_t, T*> keeps {key, used, value} in 16 bytes a slot, a slot here is
// the pointer alone (8 bytes), so the index of a million-object list touches half the pages;
// a search compares the key of the object a slot points at, which is the object the caller
// goes on to use anyway.
//
//   struct Thing { uint32_t id; };
//   struct ThingKey { uint32_t operator()(const Thing& t) const { return t.id; } };
//   pointer_index<Thing, ThingKey> things;
//   things.insert(&a);                    // false when a's key is taken already
//   if (Thing* t = things.get(7)) use(t); // null when absent
//   things.erase(&a);                     // the slot of this very object; false when absent
//
// The key of an object must not change while it is in the index. Keys are mostly ids that a
// server hands out one after the other: they keep their low bits (the bits above the slot
// count folded in), so that consecutive ids take consecutive slots. The slot count is a
// power of two, at least 8, and grows to keep at most three quarters of the slots used;
// erasing shifts the following slots of the run back, so no tombstones pile up. The slots
// are one calloc block; exhausted memory is fatal ("pointer_index out of
// memory"). Not thread-safe.
#pragma once
#include "base/memory.h"
#include <cstdint>
#include <cstdlib>

template <class T, class KeyOf>
class pointer_index {
public:
  pointer_index() {}
  pointer_index(const pointer_index&) = delete;
  pointer_index& operator=(const pointer_index&) = delete;
  ~pointer_index() { clear(); }

  uint32_t size() const { return count; }
  bool empty() const { return count == 0; }
  // The number of slots (0 before the first insertion and after clear).
  uint32_t capacity() const { return slots ? mask + 1 : 0; }

  // The object of the key, or null.
  T* get(uint32_t key) const {
    if (!slots) return nullptr;
    for (uint32_t i = homeOf(key);; i = (i + 1) & mask) {
      T* o = slots[i];
      if (!o) return nullptr;
      if (KeyOf()(*o) == key) return o;
    }
  }

  // Adds the object (not null) under its key; false, with nothing changed, when an object
  // of that key is there already.
  bool insert(T* object) {
    uint32_t key = KeyOf()(*object);
    if (get(key)) return false;
    if (!slots || count + 1 > capacity() - capacity() / 4) rehash(slots ? capacity() * 2 : 8);
    uint32_t i = homeOf(key);
    while (slots[i]) i = (i + 1) & mask;
    slots[i] = object;
    ++count;
    return true;
  }

  // Takes out the slot that holds this very object; false when the object is not in it (an
  // other object of the same key stays).
  bool erase(const T* object) {
    if (!slots) return false;
    uint32_t hole = homeOf(KeyOf()(*object));
    for (;; hole = (hole + 1) & mask) {
      if (!slots[hole]) return false;
      if (slots[hole] == object) break;
    }
    slots[hole] = nullptr;
    --count;
    // The slots after the hole up to the next free one move back into it when the hole
    // lies on their way from their home slot, so that every key stays reachable.
    for (uint32_t i = (hole + 1) & mask; slots[i]; i = (i + 1) & mask) {
      uint32_t home = homeOf(KeyOf()(*slots[i]));
      if (((i - home) & mask) < ((i - hole) & mask)) continue;
      slots[hole] = slots[i];
      slots[i] = nullptr;
      hole = i;
    }
    return true;
  }

  // Takes every object out and gives the slots back.
  void clear() {
    if (!slots) return;
    free(slots);
    slots = nullptr;
    mask = 0;
    bits = 0;
    count = 0;
  }

  // Makes room for n objects without growing.
  void reserve(uint32_t n) {
    uint64_t wanted = 8;
    while (wanted - wanted / 4 < n) wanted *= 2;
    if (wanted > capacity()) rehash(wanted);
  }

  // The slot a key's search starts at (for tests of the probing).
  uint32_t homeOf(uint32_t key) const {
    if (!bits) return 0;
    uint32_t k = key;
    for (uint32_t high = key >> bits; high; high >>= bits) k ^= high;
    return k & mask;
  }

private:
  void rehash(uint64_t newCapacity) {
    if (newCapacity > ((uint64_t)1 << 31)) abortWith("pointer_index out of memory");
    T** old = slots;
    uint32_t oldCapacity = capacity();
    // calloc: a large block comes as fresh zero pages, touched only where slots are used.
    slots = static_cast<T**>(calloc((size_t)newCapacity, sizeof(T*)));
    if (!slots) abortWith("pointer_index out of memory");
    mask = (uint32_t)newCapacity - 1;
    bits = 0;
    for (uint64_t c = newCapacity; c > 1; c /= 2) ++bits;
    for (uint32_t j = 0; j < oldCapacity; ++j) {
      if (!old[j]) continue;
      uint32_t i = homeOf(KeyOf()(*old[j]));
      while (slots[i]) i = (i + 1) & mask;
      slots[i] = old[j];
    }
    free(old);
  }

  T** slots = nullptr;
  uint32_t mask = 0;
  uint32_t bits = 0;  // log2 of the slot count
  uint32_t count = 0;
};
