#include "base/memory.h"
#include "base/sys.h"
#include <cstdlib>

const char* abortMessage = nullptr;

void* defaultAlloc(void*, uint64_t size) { return sysHeapAlloc(size); }
void* defaultRealloc(void*, void* block, uint64_t size) { return sysHeapRealloc(block, size); }
void defaultFree(void*, void* block) { sysHeapFree(block); }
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
  MemoryHooks old{allocHook, reallocHook, freeHook, sizeHook, moveHook};
  allocHook = h.alloc;
  reallocHook = h.realloc;
  freeHook = h.free;
  sizeHook = h.size;
  moveHook = h.move;
  return old;
}

extern "C" uint64_t sizeOfAllocatedMem(const void* block) {
  return block ? sysHeapSize(block) : 0;
}

void* allocatedEnd(const void* block) {
  return block ? (char*)block + sysHeapSize(block) : nullptr;
}

void abortWith(const char* message) {
  abortMessage = message;
  sysAbort(message);
}

// A pure virtual call is fatal like exhausted memory.
extern "C" void __cxa_pure_virtual() { abortWith("pure virtual function called"); }
