// A counting set of memory hooks for tests: records every allocation size, reallocation,
// free and owner change, and forwards to the default hooks.
#pragma once
#include "base/memory.h"
#include <cstdint>
#include <vector>

struct HookLog {
  std::vector<uint64_t> allocs;          // sizes asked of the alloc hook
  std::vector<uint64_t> reallocs;        // sizes asked of the realloc hook
  std::vector<void*> allocOwners;
  int frees = 0;
  int nullFrees = 0;
  int moves = 0;
  void clear() { *this = HookLog(); }
};

// Installs the counting hooks for the lifetime of the object.
class CountingHooks {
public:
  CountingHooks();
  ~CountingHooks();
  HookLog& log();

private:
  MemoryHooks saved;
};
