// Hands out unsigned 32-bit ids from a fixed inclusive range and takes them back, keeping
// the free ids as disjoint ranges in an ordered tree. Ids come out in rotation (increasing,
// wrapping to the lowest free range), so an id just returned is not handed out again at
// once:
//
//   Allocator ids;
//   ids.init(0x8014, 0xBFFF);
//   uint32_t a = ids.alloc();            // 0x8014, then 0x8015, 0x8016 ...
//   if (ids.isAllocated(a)) ids.free(a);
//
// Misuse (nothing free, taking an id that is not free, returning one outside the range or
// one already free) is a programming error: one report line "Allocator 0x%x(%u-%u:%u): ..."
// to cerr, then abort(). Callers test getFreeCount() before alloc and isAllocated before
// free. GUI thread only.
#pragma once
#include "base/tree.h"
#include <cstddef>
#include <cstdint>
#include <iterator>

class Allocator {
public:
  struct Range : tree_node {
    uint32_t from;
    uint32_t to;  // inclusive, from <= to
  };
  struct RangeLess {
    bool operator()(const Range& a, const Range& b) const { return a.from < b.from; }
    bool operator()(const Range& a, uint32_t id) const { return a.from < id; }
    bool operator()(uint32_t id, const Range& a) const { return id < a.from; }
  };
  typedef tree_index<Range, RangeLess> Ranges;

  // {found, first id}; {false, 0xFFFFFFFF} when nothing fits.
  struct Result {
    bool found;
    uint32_t id;
  };

  Allocator();
  ~Allocator();
  Allocator(const Allocator&) = delete;
  Allocator& operator=(const Allocator&) = delete;

  // The whole space [first, last] becomes free; last < first is fatal.
  void init(uint32_t first, uint32_t last);
  // One id, in rotation; fatal when nothing is free.
  uint32_t alloc();
  // Takes ids id .. id + n - 1 (n 0 does nothing); fatal unless all of them are free.
  void allocId(uint32_t n, uint32_t id);
  uint32_t allocId(uint32_t id) {
    allocId(1, id);
    return id;
  }
  // n contiguous ids, the lowest of the current range (when useCurrent and it holds n)
  // or of the first range in id order that holds n.
  Result allocRange(uint32_t n, bool useCurrent);
  Result allocRange(uint32_t n) { return allocRange(n, true); }
  Result allocRangeAnywhere(uint32_t n) { return allocRange(n, false); }
  // The lowest n contiguous free ids within [low, high].
  Result allocRangeIn(uint32_t low, uint32_t high, uint32_t n);
  // The lowest free id; fatal when nothing is free.
  uint32_t allocLowest();
  // Returns ids id .. id + n - 1 (n 0 does nothing); fatal when out of the space or free.
  void free(uint32_t n, uint32_t id);
  void free(uint32_t id) { free(1, id); }
  // True when the id lies in no free range (ids outside the space count as allocated).
  bool isAllocated(uint32_t id) const;
  // One line "free range from-to" per range, in id order, to cout.
  void dump() const;

  uint32_t getFirst() const { return first; }
  uint32_t getLast() const { return last; }
  uint32_t getFreeCount() const { return freeCount; }
  uint32_t getNext() const { return next; }
  const Range* getCurrent() const { return current; }
  const Ranges& ranges() const { return tree; }

  // Walks the allocated ids of the space in increasing order.
  class iterator {
  public:
    typedef std::forward_iterator_tag iterator_category;
    typedef uint32_t value_type;
    typedef ptrdiff_t difference_type;
    typedef const uint32_t* pointer;
    typedef uint32_t reference;
    iterator(const Allocator* a, uint64_t id, const Range* nextFree) : owner(a), id(id), nextFree(nextFree) {}
    uint32_t operator*() const { return (uint32_t)id; }
    iterator& operator++() {
      ++id;
      skip();
      return *this;
    }
    bool operator==(const iterator& o) const { return id == o.id; }
    bool operator!=(const iterator& o) const { return id != o.id; }

  private:
    friend class Allocator;
    // Jumps over the free range the id has reached.
    void skip() {
      while (nextFree && id >= nextFree->from) {
        id = (uint64_t)nextFree->to + 1;
        nextFree = owner->tree.next(nextFree);
      }
    }
    const Allocator* owner;
    uint64_t id;
    const Range* nextFree;
  };
  iterator begin() const;
  iterator end() const;

private:
  // The range holding id, or null.
  Range* rangeOf(uint32_t id) const;
  // Unlinks and frees r; current moves to the next range (wrapping to the lowest) when r
  // was current, null when none is left.
  void removeRange(Range* r);
  // Takes [id, id + n - 1], which lies inside r, out of r.
  void cut(Range* r, uint32_t id, uint32_t n);
  Range* newRange(uint32_t from, uint32_t to);
  [[noreturn]] void fail(const char* text, int64_t a = -1, int64_t b = -1, bool withDump = false) const;

  Ranges tree;
  uint32_t first;
  uint32_t last;
  uint32_t freeCount;
  Range* current;
  uint32_t next;
};
