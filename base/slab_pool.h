// Slots of one size carved from slabs (64 KiB blocks aligned to their size, base/sys.h): for
// large numbers of objects of one class, with no per-block header and no search on release
// (the slab of a slot is its address with the low bits cleared). A slab hands out its
// never-used slots in address order before any freed one, so a fresh slab's pages are
// touched only as far as it is filled. A slab whose last slot comes back stays with the pool
// for the next objects (a list that is loaded again after a reconnect finds its memory
// ready, its pages already mapped); trim() gives the empty slabs back to the system but one.
//
//   SlabPool pool(sizeof(Thing), alignof(Thing));
//   Thing* t = new (pool.allocate()) Thing;
//   t->~Thing();
//   pool.release(t);
//
// Misuse (a slot size that leaves no room in a slab, releasing what this pool did not hand
// out) is a programming error reported by the assertion; under AddressSanitizer free slots
// are poisoned, so a use after release or a second release is reported where it happens.
// Not thread-safe: one thread uses a pool.
#pragma once
#include <cstddef>
#include <cstdint>

class SlabPool {
public:
  // Slots of at least slotSize bytes, aligned to alignment (a power of two, at most 64).
  SlabPool(uint32_t slotSize, uint32_t alignment);
  // Gives the slabs back; every slot must have been released.
  ~SlabPool();
  SlabPool(const SlabPool&) = delete;
  SlabPool& operator=(const SlabPool&) = delete;

  // An uninitialised slot; aborts when memory is exhausted.
  void* allocate();
  // Takes back a slot that allocate() of this pool returned (null does nothing).
  void release(void* slot);
  // Gives every empty slab back to the system but one.
  void trim();

  uint32_t slotSize() const { return size; }
  uint32_t slotsPerSlab() const { return perSlab; }
  // Slots handed out and not released.
  uint64_t inUse() const { return used; }
  // Slabs held (in use or kept empty), and those of them that are empty.
  uint32_t slabCount() const { return slabs; }
  uint32_t emptySlabCount() const { return emptySlabs; }

private:
  struct Slab {
    SlabPool* pool;
    // Neighbours in the list of slabs with a free slot.
    Slab* prev;
    Slab* next;
    // Released slots, each holding the next one's address.
    void* freeList;
    uint32_t used;
    // Slots never handed out start at this index.
    uint32_t fresh;
    bool open;  // in the list of slabs with a free slot
  };
  static Slab* slabOf(void* slot);
  char* slotAt(Slab* s, uint32_t index) const;
  void openSlab(Slab* s);
  void closeSlab(Slab* s);
  Slab* newSlab();
  void dropSlab(Slab* s);

  uint32_t size;
  uint32_t firstOffset;  // of slot 0 from the slab's start
  uint32_t perSlab;
  uint64_t used = 0;
  uint32_t slabs = 0;
  uint32_t emptySlabs = 0;
  // Slabs with a free slot; allocation takes from the first.
  Slab* openList = nullptr;
};
