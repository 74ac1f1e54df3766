/*
 * Allocations, reallocations and frees are counted in one static log and passed on to the default
 * hooks. Construction clears that log and saves the previous hooks, which destruction puts back,
 * so a nested instance resets the outer one's counts.
 */
#include "memory_hooks.h"

static HookLog g_log;

static void* countAlloc(void* owner, uint64_t size) {
  g_log.allocs.push_back(size);
  g_log.allocOwners.push_back(owner);
  return defaultAlloc(owner, size);
}
static void* countRealloc(void* owner, void* block, uint64_t size) {
  g_log.reallocs.push_back(size);
  return defaultRealloc(owner, block, size);
}
static void countFree(void* owner, void* block) {
  if (block) ++g_log.frees; else ++g_log.nullFrees;
  defaultFree(owner, block);
}
static void countMove(void* a, void* b) { ++g_log.moves; }

CountingHooks::CountingHooks() {
  g_log.clear();
  saved = setMemoryHooks(MemoryHooks{countAlloc, countRealloc, countFree, defaultSize, countMove});
}
CountingHooks::~CountingHooks() { setMemoryHooks(saved); }
HookLog& CountingHooks::log() { return g_log; }
