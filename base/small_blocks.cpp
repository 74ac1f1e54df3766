#include "base/small_blocks.h"
#include "base/sys.h"
#include <new>

namespace {
const uint64_t COMMIT_STEP = 1 << 20;
}

SmallBlocks::SmallBlocks(uint64_t bytesPerPart) : partBytes((bytesPerPart + COMMIT_STEP - 1) & ~(COMMIT_STEP - 1)) {
  for (Part& p : parts) p = Part{nullptr, nullptr, nullptr, nullptr};
}

SmallBlocks::~SmallBlocks() {
  if (total) sysReleaseRegion(base, total);
}

SmallBlocks& SmallBlocks::instance() {
  // Made on first use and never destroyed: blocks may be freed by the last destructors.
  static SmallBlocks* blocks = new SmallBlocks(512ull << 20);
  return *blocks;
}

void SmallBlocks::lock() {
  while (busy.test_and_set(std::memory_order_acquire)) {
  }
}

void* SmallBlocks::allocate(uint64_t size) {
  if (size == 0 || size > LARGEST) return nullptr;
  uint32_t index = (uint32_t)((size + 7) / 8) - 1;
  lock();
  if (!tried) {
    // The address space is reserved on the first request; without it every request goes
    // to the heap.
    tried = true;
    base = (char*)sysReserveRegion(partBytes * PARTS);
    if (base) {
      total = partBytes * PARTS;
      for (uint32_t i = 0; i < PARTS; ++i) {
        char* start = base + partBytes * i;
        parts[i] = Part{start, start, start + partBytes, nullptr};
      }
    }
  }
  if (!total) {
    unlock();
    return nullptr;
  }
  Part& p = parts[index];
  void* block = nullptr;
  char* grown = nullptr;
  if (p.freeList) {
    block = p.freeList;
    p.freeList = *static_cast<void**>(block);
  } else if (p.next) {
    uint32_t bytes = 8 * (index + 1);
    if (p.next + bytes > p.committed) {
      if (p.committed == p.end || !sysCommitRegion(p.committed, COMMIT_STEP)) {
        unlock();
        return nullptr;
      }
      // A part past its first step fills step after step: the new step's pages come in
      // one request rather than by a fault each (after the lock: it takes a while, and
      // nothing else changes them).
      if (p.committed != base + partBytes * index) grown = p.committed;
      p.committed += COMMIT_STEP;
    }
    block = p.next;
    p.next += bytes;
  }
  if (block) ++used;
  unlock();
  if (grown) sysPopulateRegion(grown, COMMIT_STEP);
  return block;
}

void SmallBlocks::release(void* block) {
  if (!block) return;
  Part& p = parts[sizeOf(block) / 8 - 1];
  lock();
  *static_cast<void**>(block) = p.freeList;
  p.freeList = block;
  --used;
  unlock();
}
