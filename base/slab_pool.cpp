/*
 * Hands out equal slots from aligned slabs, keeping the slabs that still have a free slot in a
 * doubly linked list. allocate takes from the head of that list and makes a slab only when the
 * list is empty; a slab leaves the list when its last slot is taken, and release puts it back at
 * the head. Full slabs are thus reachable only through the addresses of their slots. The slab
 * counters change along with these steps, and trim relies on them to know when to stop.
 */
#include "base/slab_pool.h"
#include "base/diag.h"
#include "base/memory.h"
#include "base/sys.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELK_SLAB_POISON 1
#endif
#endif
#if !defined(ZELK_SLAB_POISON) && defined(__SANITIZE_ADDRESS__)
#define ZELK_SLAB_POISON 1
#endif

#ifdef ZELK_SLAB_POISON
#include <sanitizer/asan_interface.h>
static void poison(void* p, size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
static void unpoison(void* p, size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
static bool isPoisoned(void* p) { return __asan_address_is_poisoned(p) != 0; }
#else
static void poison(void*, size_t) {}
static void unpoison(void*, size_t) {}
static bool isPoisoned(void*) { return false; }
#endif

// Needs a power of two in to, which the constructor asserts for the alignment.
static uint32_t roundUp(uint32_t n, uint32_t to) { return (n + to - 1) & ~(to - 1); }

SlabPool::SlabPool(uint32_t slotSize, uint32_t alignment) {
  ZELK_ASSERT(alignment && (alignment & (alignment - 1)) == 0 && alignment <= 64);
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  // A slot must hold at least a pointer, since a released one stores the link to the next free
  // slot in its own bytes.
  size = roundUp(slotSize < sizeof(void*) ? (uint32_t)sizeof(void*) : slotSize, alignment);
  firstOffset = roundUp((uint32_t)sizeof(Slab), alignment);
  // Ensures at least four slots in a slab, so a slab never becomes full with its first slot.
  ZELK_ASSERT(size <= (SYS_SLAB_BYTES - firstOffset) / 4);
  perSlab = (SYS_SLAB_BYTES - firstOffset) / size;
}

SlabPool::~SlabPool() {
  // The loop below walks only the open list, so a slab still full would not be given back.
  ZELK_ASSERT_TEXT(used == 0, "a pool destroyed with slots in use");
  while (openList) dropSlab(openList);
}

SlabPool::Slab* SlabPool::slabOf(void* slot) {
  // Relies on slabs being aligned to their size: with 64 KiB, a slot at 0x12340 belongs to the
  // slab at 0x10000.
  return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(slot) & ~(uintptr_t)(SYS_SLAB_BYTES - 1));
}

char* SlabPool::slotAt(Slab* s, uint32_t index) const {
  return reinterpret_cast<char*>(s) + firstOffset + (size_t)index * size;
}

void SlabPool::openSlab(Slab* s) {
  s->prev = nullptr;
  s->next = openList;
  if (openList) openList->prev = s;
  openList = s;
  s->open = true;
}

// The slab must be in the list: one without a predecessor is taken to be the head.
void SlabPool::closeSlab(Slab* s) {
  if (s->prev) s->prev->next = s->next;
  else openList = s->next;
  if (s->next) s->next->prev = s->prev;
  s->prev = s->next = nullptr;
  s->open = false;
}

SlabPool::Slab* SlabPool::newSlab() {
  void* block = sysSlabAlloc();
  if (!block) abortWith("out of memory: a slab of objects");
  // A pool that needs a second slab holds a large list, which fills its slabs one after the
  // other: the slab's pages come in one request rather than by a fault each.
  if (slabs) sysPopulateRegion(block, SYS_SLAB_BYTES);
  ZELK_ASSERT(slabOf(block) == block);
  Slab* s = static_cast<Slab*>(block);
  s->pool = this;
  s->freeList = nullptr;
  s->used = 0;
  s->fresh = 0;
  s->open = false;
  // The slots are poisoned but not the header, which the pool itself reads; allocate lifts the
  // poison slot by slot.
  poison(slotAt(s, 0), (size_t)perSlab * size);
  openSlab(s);
  ++slabs;
  ++emptySlabs;
  return s;
}

void SlabPool::dropSlab(Slab* s) {
  if (s->open) closeSlab(s);
  if (s->used == 0) --emptySlabs;
  --slabs;
  // Lifted before the block goes back, or its next user would be reported for touching it.
  unpoison(slotAt(s, 0), (size_t)perSlab * size);
  sysSlabFree(s);
}

void* SlabPool::allocate() {
  // The head has a released or a never-used slot, because full slabs are taken out of the list.
  Slab* s = openList ? openList : newSlab();
  char* slot;
  if (s->freeList) {
    slot = static_cast<char*>(s->freeList);
    // Must come before the link is read from the slot.
    unpoison(slot, size);
    s->freeList = *reinterpret_cast<void**>(slot);
  } else {
    slot = slotAt(s, s->fresh++);
    unpoison(slot, size);
  }
  if (s->used++ == 0) --emptySlabs;
  ++used;
  if (s->used == perSlab) closeSlab(s);
  return slot;
}

void SlabPool::release(void* p) {
  if (!p) return;
  char* slot = static_cast<char*>(p);
  Slab* s = slabOf(slot);
  ZELK_ASSERT_TEXT(s->pool == this, "a slot released to a pool that did not hand it out");
  uint32_t offset = (uint32_t)(slot - reinterpret_cast<char*>(s));
  // Accepts only the exact start of a slot that has been handed out since the slab was last fresh.
  ZELK_ASSERT_TEXT(offset >= firstOffset && (offset - firstOffset) % size == 0 && (offset - firstOffset) / size < s->fresh,
                   "a slot released that is not a slot of its slab");
  ZELK_ASSERT_TEXT(!isPoisoned(slot), "a slot released twice");
  *reinterpret_cast<void**>(slot) = s->freeList;
  s->freeList = slot;
  // Only after the link is written, since that write touches the slot.
  poison(slot, size);
  --used;
  // A full slab was outside the list; with this slot back it can serve allocations again.
  if (!s->open) openSlab(s);
  if (--s->used == 0) {
    ++emptySlabs;
    // An empty slab hands its slots out in address order again, as a fresh one does: the
    // rows of a list loaded after another went are written one after the other, not at the
    // places where the other's were released.
    s->freeList = nullptr;
    s->fresh = 0;
  }
}

void SlabPool::trim() {
  for (Slab* s = openList; s && emptySlabs > 1;) {
    // Read first, because dropSlab frees the header that holds the link.
    Slab* next = s->next;
    if (s->used == 0) dropSlab(s);
    s = next;
  }
}
