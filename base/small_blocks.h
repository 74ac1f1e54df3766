// Small blocks without a heap header: the blocks of up to 64 bytes that texts and short
// lists take (a device's name, its one address) come from one reserved stretch of address
// space, cut into a part per size (8, 16, ... 64 bytes), each handed out from its start on
// and committed a megabyte at a time as it fills. A block carries no header: its size is the
// size of its part, found from its address; a freed block goes to its part's free list and
// is the next one handed out. The system heap puts a header before every block and rounds
// it up, which for a million 24-byte names is as much again.
//
//   SmallBlocks& blocks = SmallBlocks::instance();
//   void* b = blocks.allocate(24);   // null when the part is full or size is over 64
//   blocks.owns(b);                  // true: its size is blocks.sizeOf(b), 24
//   blocks.release(b);
//
// Requests are rounded up to a multiple of 8, so a request of a multiple of 8 (every string
// and vector block) gets exactly its size. Thread-safe (a spin lock: the critical sections
// are a few instructions).
#pragma once
#include <atomic>
#include <cstdint>

class SmallBlocks {
public:
  static const uint32_t LARGEST = 64;
  static const uint32_t PARTS = LARGEST / 8;

  // A stretch of partBytes bytes per size (a multiple of the commit step, 1 MiB).
  explicit SmallBlocks(uint64_t partBytes);
  ~SmallBlocks();
  SmallBlocks(const SmallBlocks&) = delete;
  SmallBlocks& operator=(const SmallBlocks&) = delete;

  // The process's blocks (512 MiB of address space per size, reserved on first use).
  static SmallBlocks& instance();

  // A block of at least size bytes (1 to 64); null for other sizes, when the part of the
  // size is full, or when the address space could not be reserved.
  void* allocate(uint64_t size);
  // Whether the block is one of these.
  bool owns(const void* block) const { return (uintptr_t)block - (uintptr_t)base < total; }
  // The usable size of an owned block.
  uint32_t sizeOf(const void* block) const { return 8 * (uint32_t)(((uintptr_t)block - (uintptr_t)base) / partBytes + 1); }
  // Takes an owned block back.
  void release(void* block);

  // Blocks handed out and not released, of all sizes.
  uint64_t inUse() const { return used; }

private:
  struct Part {
    char* next;       // never handed out from here on
    char* committed;  // end of the committed memory
    char* end;        // end of the part
    void* freeList;   // released blocks, each holding the next one's address
  };
  void lock();
  void unlock() { busy.clear(std::memory_order_release); }

  char* base = nullptr;
  uint64_t partBytes;
  uint64_t total = 0;  // 0 until reserved
  bool tried = false;
  Part parts[PARTS];
  uint64_t used = 0;
  std::atomic_flag busy = ATOMIC_FLAG_INIT;
};
