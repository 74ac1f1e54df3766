/*
 * Supplies the default memory functions behind the container hooks and routes each block to one of
 * two allocators. An allocation tries the small blocks first and falls back to the system heap
 * when they give null. Resizing, freeing and sizing ask the small blocks whether they own the
 * address, so a block goes back to where it came from. The hook variables start with these
 * defaults, and setMemoryHooks swaps all five together.
 */
#include "base/memory.h"
#include "base/small_blocks.h"
#include "base/sys.h"
#include <cstring>
#include <cstdlib>

const char* abortMessage = nullptr;

// Blocks of up to 64 bytes come from the small blocks (no header each), larger ones from the
// system heap. Under AddressSanitizer every block is the heap's, so that each keeps the
// sanitizer's red zones.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELK_HEAP_ONLY 1
#endif
#endif
#if !defined(ZELK_HEAP_ONLY) && defined(__SANITIZE_ADDRESS__)
#define ZELK_HEAP_ONLY 1
#endif

#ifdef ZELK_HEAP_ONLY
static void* smallBlock(uint64_t) { return nullptr; }
static bool isSmall(const void*) { return false; }
#else
static void* smallBlock(uint64_t size) { return SmallBlocks::instance().allocate(size); }
static bool isSmall(const void* block) { return SmallBlocks::instance().owns(block); }
#endif

void* defaultAlloc(void*, uint64_t size) {
  if (void* b = smallBlock(size)) return b;
  return sysHeapAlloc(size);
}

void* defaultRealloc(void*, void* block, uint64_t size) {
  if (!block) return defaultAlloc(nullptr, size);
  // The choice goes by ownership, not size: a heap block shrunk to 40 bytes is still resized by
  // the heap.
  if (!isSmall(block)) return sysHeapRealloc(block, size);
  uint32_t had = SmallBlocks::instance().sizeOf(block);
  // With had = 24, sizes 17 to 24 keep the block, while 16 (16 + 8 is not above 24) moves to a
  // smaller one.
  if (size <= had && size + 8 > had) return block;  // the same size class
  void* grown = defaultAlloc(nullptr, size);
  // The old block is released only after the copy, so a failed allocation leaves it intact for the
  // caller.
  if (!grown) return nullptr;
  memcpy(grown, block, had < size ? had : (size_t)size);
  SmallBlocks::instance().release(block);
  return grown;
}

void defaultFree(void*, void* block) {
  if (isSmall(block))
    SmallBlocks::instance().release(block);
  else
    sysHeapFree(block);
}

uint32_t defaultSize(void*, const void* block) { return (uint32_t)sizeOfAllocatedMem(block); }
void defaultMove(void*, void*) {}

AllocHookFn allocHook = defaultAlloc;
ReallocHookFn reallocHook = defaultRealloc;
FreeHookFn freeHook = defaultFree;
SizeHookFn sizeHook = defaultSize;
MoveHookFn moveHook = defaultMove;

MemoryHooks defaultMemoryHooks() {
  return MemoryHooks{defaultAlloc, defaultRealloc, defaultFree, defaultSize, defaultMove};
}

MemoryHooks setMemoryHooks(const MemoryHooks& h) {
  // Read before the first store, so that passing the returned set back in restores the previous
  // hooks.
  MemoryHooks old{allocHook, reallocHook, freeHook, sizeHook, moveHook};
  allocHook = h.alloc;
  reallocHook = h.realloc;
  freeHook = h.free;
  sizeHook = h.size;
  moveHook = h.move;
  return old;
}

extern "C" uint64_t sizeOfAllocatedMem(const void* block) {
  if (!block) return 0;
  return isSmall(block) ? SmallBlocks::instance().sizeOf(block) : sysHeapSize(block);
}

void* allocatedEnd(const void* block) { return block ? (char*)block + sizeOfAllocatedMem(block) : nullptr; }

void abortWith(const char* message) {
  abortMessage = message;
  sysAbort(message);
}

// A pure virtual call is fatal like exhausted memory.
extern "C" void __cxa_pure_virtual() { abortWith("pure virtual function called"); }
