// The id range allocator: free ids as disjoint, non-touching ranges in an ordered tree.
#include "base/allocator.h"
#include "base/ostream.h"
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <new>

// Free ids live as heap-allocated tree nodes ordered by from: taking ids shrinks, splits or
// removes a node, and returning them widens, joins or adds one. allocId and cut take ids at a
// chosen place, while alloc and allocRange can trim the front of a range themselves. freeCount and
// current have to follow each such change, since alloc starts from both. init has to run before
// ids are taken, because the constructor leaves an empty space.
Allocator::Allocator() : first(1), last(0), freeCount(0), current(nullptr), next(0) {}

Allocator::~Allocator() {
  while (Range* r = tree.first()) {
    tree.unlink(r);
    // Nodes come from malloc with placement new, so they are destroyed by hand; the :: is needed
    // because the member free hides the C function.
    r->~Range();
    ::free(r);
  }
}

Allocator::Range* Allocator::newRange(uint32_t from, uint32_t to) {
  Range* r = new (malloc(sizeof(Range))) Range;
  r->from = from;
  r->to = to;
  tree.insertEqual(r);
  return r;
}

void Allocator::fail(const char* text, int64_t a, int64_t b, bool withDump) const {
  char prefix[96];
  snprintf(prefix, sizeof prefix, "Allocator 0x%" PRIxPTR "(%u-%u:%u): ", (uintptr_t)this, first, last, freeCount);
  cerr << prefix << text;
  if (a >= 0) cerr << (long long)a;
  if (b >= 0) cerr << ".." << (long long)b;
  cerr << endl;
  if (withDump) dump();
  cout.flush();
  abort();
}

void Allocator::init(uint32_t f, uint32_t l) {
  if (l < f) {
    // The rejected bounds are stored first because fail prints first and last.
    first = f;
    last = l;
    fail("start beyond end");
  }
  while (Range* r = tree.first()) {
    tree.unlink(r);
    r->~Range();
    ::free(r);
  }
  first = f;
  last = l;
  freeCount = l - f + 1;  // the whole 32-bit space wraps to 0: it is never used
  next = f;
  current = newRange(f, l);
}

Allocator::Range* Allocator::rangeOf(uint32_t id) const {
  // The last range starting at or before id.
  Range* r = tree.upperBound(id);
  r = r ? tree.prev(r) : tree.last();
  return r && r->to >= id ? r : nullptr;
}

void Allocator::removeRange(Range* r) {
  if (r == current) {
    Range* after = tree.next(r);
    if (!after) after = tree.first();
    // When r is the only range, wrapping to the first gives r itself, so current becomes null
    // instead of pointing at a freed node.
    current = after == r ? nullptr : after;
  }
  tree.unlink(r);
  r->~Range();
  ::free(r);
}

void Allocator::cut(Range* r, uint32_t id, uint32_t n) {
  uint32_t end = id + (n - 1);
  if (id == r->from && end == r->to) {
    removeRange(r);
  } else if (id == r->from) {
    // from is the tree key, but raising it in place keeps the order: it stays within r, below the
    // next range.
    r->from = end + 1;
  } else if (end == r->to) {
    r->to = id - 1;
  } else {
    uint32_t oldTo = r->to;
    r->to = id - 1;
    Range* rest = newRange(end + 1, oldTo);
    // current follows the longer part and a tie keeps r: taking 13 from 10-20 leaves 10-12 and
    // 14-20, so current moves to 14-20.
    if (r == current && (uint64_t)r->to - r->from < (uint64_t)rest->to - rest->from) current = rest;
  }
}

uint32_t Allocator::alloc() {
  if (freeCount == 0) fail("no free ids");
  if (!current) {
    cerr << "ERROR: current=NULL unused=" << freeCount << endl;
    dump();
    current = tree.first();
  }
  Range* r = current;
  // With next inside current the rotation resumes there, not at the lower end; allocId already
  // moves next and lowers freeCount, hence the early return.
  if (r->from < next && next <= r->to) {
    uint32_t id = next;
    allocId(1, id);
    return id;
  }
  uint32_t id = r->from;
  if (r->from == r->to) {
    removeRange(r);
  } else {
    r->from++;
    next = r->from;
  }
  freeCount--;
  return id;
}

void Allocator::allocId(uint32_t n, uint32_t id) {
  if (n == 0) return;
  // In 64 bits a run past 0xFFFFFFFF cannot wrap and slip through the check against r->to.
  uint64_t end = (uint64_t)id + n - 1;
  // The first range with to >= id.
  Range* r = rangeOf(id);
  if (!r) {
    r = tree.upperBound(id);
    if (!r) fail("alloc for already allocated ", id, -1, true);
  }
  if (id < r->from) fail("alloc for already allocated2 ", id);
  if (end > r->to) fail("alloc for already allocated3 ", (int64_t)end);
  cut(r, id, n);
  if (id >= next) next = (uint32_t)(end + 1);
  freeCount -= n;
}

Allocator::Result Allocator::allocRange(uint32_t n, bool useCurrent) {
  if (n == 0) return {false, 0xFFFFFFFFu};
  Range* r = nullptr;
  if (useCurrent && current && (uint64_t)current->to - current->from + 1 >= n) {
    r = current;
  } else {
    for (r = tree.first(); r; r = tree.next(r))
      if ((uint64_t)r->to - r->from + 1 >= n) break;
  }
  if (!r) return {false, 0xFFFFFFFFu};
  uint32_t id = r->from;
  if ((uint64_t)r->to - r->from + 1 == n)
    removeRange(r);
  else
    r->from += n;
  freeCount -= n;
  return {true, id};
}

Allocator::Result Allocator::allocRangeIn(uint32_t low, uint32_t high, uint32_t n) {
  if (n == 0 || high < low) return {false, 0xFFFFFFFFu};
  for (Range* r = tree.first(); r; r = tree.next(r)) {
    if (r->from > high) break;
    if (r->to < low) continue;
    // Clips the range to the window: 10-30 within [20, 25] gives 20-25, so n = 4 takes 20-23 and
    // leaves 10-19 and 24-30.
    uint32_t from = r->from > low ? r->from : low;
    uint32_t to = r->to < high ? r->to : high;
    if ((uint64_t)to - from + 1 < n) continue;
    allocId(n, from);
    return {true, from};
  }
  return {false, 0xFFFFFFFFu};
}

uint32_t Allocator::allocLowest() {
  Range* r = tree.first();
  uint32_t id = r ? r->from : first;
  allocId(1, id);
  return id;
}

void Allocator::free(uint32_t n, uint32_t id) {
  if (n == 0) return;
  uint64_t end = (uint64_t)id + n - 1;
  if (id < first || end > last) fail("free out of bounds id ", id, (int64_t)end);
  // Any id of the run already free: the first range with to >= id starts within the run.
  Range* r = rangeOf(id);
  if (!r) r = tree.upperBound(id);
  if (r && r->from <= end) fail("free already free id ", (int64_t)end);

  Range* before = id > 0 ? rangeOf(id - 1) : nullptr;
  Range* after = end < 0xFFFFFFFFu ? tree.find((uint32_t)(end + 1)) : nullptr;
  if (before && after) {
    // Returning 13 between 10-12 and 14-20 joins all three into 10-20; current must leave the
    // upper node before it is freed.
    before->to = after->to;
    if (after == current) current = before;
    tree.unlink(after);
    after->~Range();
    ::free(after);
  } else if (before) {
    before->to = (uint32_t)end;
  } else if (after) {
    after->from = id;
  } else {
    Range* fresh = newRange(id, (uint32_t)end);
    if (!current) current = fresh;
  }
  freeCount += n;
}

bool Allocator::isAllocated(uint32_t id) const {
  if (id < first || id > last) return true;
  return rangeOf(id) == nullptr;
}

void Allocator::dump() const {
  for (const Range* r = tree.first(); r; r = tree.next(r)) cout << "free range " << r->from << "-" << r->to << endl;
}

Allocator::iterator Allocator::begin() const {
  if (last < first) return end();
  // Starts at first and lets skip pass a free range there: space 10-20 with 10-14 free begins at
  // 15, and a wholly free space lands on end().
  iterator it(this, first, tree.first());
  it.skip();
  return it;
}

Allocator::iterator Allocator::end() const {
  return iterator(this, last < first ? first : (uint64_t)last + 1, nullptr);
}
