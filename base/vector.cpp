/*
 * Resizes, opens and closes gaps in the untyped block behind each vector, using begin_ and end_
 * and asking sizeHook for the capacity. insert_raw grows through reserve_raw, which may replace
 * the block and leave older pointers into it stale. A null move lets elements travel as plain
 * bytes; otherwise each is relocated singly.
 */
#include "base/vector.h"

static const char VECTOR_OOM[] = "vector_base::reserve_raw out of memory";

void vector_base::reserve_raw(uint64_t n, uint32_t elemSize, RelocateFn move) {
  if (sizeHook(this, begin_) >= n) return;
  // Block sizes are 32-bit quantities: a request that cannot be rounded up within
  // 32 bits is exhausted memory, never a wrapped small block.
  if (n > 0xFFFFFFF8u) abortWith(VECTOR_OOM);
  // Taken before begin_ changes, since end_ is rebuilt from it.
  uint64_t length = (uint64_t)(end_ - begin_);
  uint64_t size = (n + 7) & ~(uint64_t)7;
  if (!move) {
    void* block = reallocHook(this, begin_, size);
    if (!block) abortWith(VECTOR_OOM);
    begin_ = (char*)block;
  } else {
    char* block = (char*)allocHook(this, size);
    if (!block) abortWith(VECTOR_OOM);
    for (uint64_t off = 0; off < length; off += elemSize) move(block + off, begin_ + off);
    freeHook(this, begin_);
    begin_ = block;
  }
  end_ = begin_ + length;
}

char* vector_base::insert_raw(char* pos, uint64_t count, uint32_t elemSize, RelocateFn move) {
  // Kept as an offset because reserve_raw may move the block pos points into.
  uint64_t offset = (uint64_t)(pos - begin_);
  uint64_t length = (uint64_t)(end_ - begin_);
  if (count > 0xFFFFFFFFu / (elemSize ? elemSize : 1)) abortWith(VECTOR_OOM);
  uint64_t g = count * elemSize;
  reserve_raw(length + g, elemSize, move);
  char* gap = begin_ + offset;
  uint64_t tail = (uint64_t)(end_ - gap);
  if (move) {
    // Last element first, so none is overwritten before it moves: 8-byte elements with a 24-byte
    // tail give d = 16, 8, 0.
    for (int64_t d = (int64_t)tail - elemSize; d >= 0; d -= elemSize) move(gap + g + d, gap + d);
  } else if (tail) {
    memmove(gap + g, gap, tail);
  }
  end_ += g;
  return gap;
}

char* vector_base::erase_raw(char* dst, char* src, uint32_t elemSize, RelocateFn move) {
  if (dst == src) return dst;
  uint64_t tail = (uint64_t)(end_ - src);
  if (move) {
    for (uint64_t off = 0; off < tail; off += elemSize) move(dst + off, src + off);
  } else if (tail) {
    memmove(dst, src, tail);
  }
  end_ -= src - dst;
  return dst;
}
