// Process-wide memory hooks of the containers. Every string and vector block is obtained,
// sized, resized, freed and handed between owners through these five functions; each
// receives first the address of the container object that owns the block.
#pragma once
#include <cstddef>
#include <cstdint>

typedef void* (*AllocHookFn)(void* owner, uint64_t size);
typedef void* (*ReallocHookFn)(void* owner, void* block, uint64_t size);
typedef void (*FreeHookFn)(void* owner, void* block);
typedef uint32_t (*SizeHookFn)(void* owner, const void* block);
typedef void (*MoveHookFn)(void* newOwner, void* oldOwner);

extern AllocHookFn allocHook;
extern ReallocHookFn reallocHook;
extern FreeHookFn freeHook;
extern SizeHookFn sizeHook;
extern MoveHookFn moveHook;

void* defaultAlloc(void* owner, uint64_t size);
void* defaultRealloc(void* owner, void* block, uint64_t size);
void defaultFree(void* owner, void* block);
uint32_t defaultSize(void* owner, const void* block);
void defaultMove(void* newOwner, void* oldOwner);

// The five hooks as one set, so that tests can install counting hooks and restore the
// defaults afterwards. The program itself never replaces them.
struct MemoryHooks {
  AllocHookFn alloc;
  ReallocHookFn realloc;
  FreeHookFn free;
  SizeHookFn size;
  MoveHookFn move;
};
MemoryHooks setMemoryHooks(const MemoryHooks& hooks);
MemoryHooks defaultMemoryHooks();

// Usable size of a block of the default heap; 0 for null. Blocks of the default heap
// report exactly the size that was requested, rounded up to a multiple of 8 for blocks of
// up to 64 bytes (base/small_blocks.h); strings and vectors ask for multiples of 8.
extern "C" uint64_t sizeOfAllocatedMem(const void* block);
// One past the usable end of a default-heap block; null for null.
void* allocatedEnd(const void* block);

// The message stored immediately before the process aborts for exhausted memory or a
// pure virtual call.
extern const char* abortMessage;
[[noreturn]] void abortWith(const char* message);
