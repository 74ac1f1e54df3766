// The objects that mirrors make, in a slab pool of their class instead of one heap block
// each: a mirror of a large list makes hundreds of thousands of them, and the pool spares
// each the heap's header and search, and keeps a list's objects together in memory.
//
//   BaseObject* o = new PooledObject<ClientDevice>;   // behaves as a ClientDevice
//
// PooledObject<T> is T with the class's own allocation: the last release deletes it as
// always, and its memory goes back to T's pool. The pool belongs to the class, not to a
// mirror, and lives as long as the process, so an object may outlive the mirror that made
// it. GUI thread only, like the objects' counts.
#pragma once
#include "base/slab_pool.h"
#include <cstddef>
#include <new>

template <class T>
class PooledObject final : public T {
public:
  using T::T;
  PooledObject() {}
  PooledObject(const PooledObject& other) : T(other) {}
  PooledObject& operator=(const PooledObject& other) {
    T::operator=(other);
    return *this;
  }

  static void* operator new(size_t size) {
    // The pool's slots fit this class exactly; nothing derives from it.
    (void)size;
    return pool().allocate();
  }
  static void operator delete(void* slot) { pool().release(slot); }

  // The pool of the class (made on first use, never destroyed).
  static SlabPool& pool() {
    static SlabPool* p = new SlabPool(sizeof(PooledObject), alignof(PooledObject));
    return *p;
  }
};
