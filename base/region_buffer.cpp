/*
 * Holds bytes in a reserved stretch of address space, of which a leading part is committed and a
 * leading part of that is filled. append and insert both go through makeRoom before they write,
 * and it either commits further steps or moves everything to a larger stretch. Such a move changes
 * base, so pointers into the buffer taken earlier no longer hold.
 */
#include "base/region_buffer.h"
#include "base/memory.h"
#include "base/sys.h"
#include <cstring>
#include <utility>

namespace {

// The mask works because COMMIT_STEP is a power of two: 1 becomes 1048576, and 1048576 stays.
uint64_t roundUp(uint64_t n) { return (n + RegionBuffer::COMMIT_STEP - 1) & ~(RegionBuffer::COMMIT_STEP - 1); }

}  // namespace

RegionBuffer::RegionBuffer(uint64_t reserveBytes)
    : base(nullptr), used(0), committedBytes(0), reservedBytes(0),
      firstReservation(roundUp(reserveBytes ? reserveBytes : 1)) {}

RegionBuffer::~RegionBuffer() { sysReleaseRegion(base, reservedBytes); }

void RegionBuffer::makeRoom(uint64_t n) {
  // Subtracting on the right keeps the test itself from wrapping; the COMMIT_STEP margin does the
  // same for roundUp(need).
  if (n > ~(uint64_t)0 - COMMIT_STEP - used) abortWith("RegionBuffer::makeRoom out of memory");
  const uint64_t need = used + n;
  if (need <= committedBytes) return;
  if (need <= reservedBytes) {
    // Cannot pass the reservation, which is itself a multiple of the step.
    const uint64_t to = roundUp(need);
    if (!sysCommitRegion(base + committedBytes, to - committedBytes)) abortWith("RegionBuffer::makeRoom out of memory");
    committedBytes = to;
    return;
  }
  // The first write reserves; a full stretch moves into one four times as large, once.
  uint64_t size = reservedBytes ? reservedBytes * 4 : firstReservation;
  while (size < need) size *= 4;
  uint8_t* grown = static_cast<uint8_t*>(sysReserveRegion(size));
  const uint64_t commit = roundUp(need);
  if (!grown || !sysCommitRegion(grown, commit)) abortWith("RegionBuffer::makeRoom out of memory");
  if (used) memcpy(grown, base, used);
  sysReleaseRegion(base, reservedBytes);
  base = grown;
  reservedBytes = size;
  committedBytes = commit;
}

void RegionBuffer::append(const uint8_t* bytes, uint64_t n) {
  if (!n) return;
  makeRoom(n);
  memcpy(base + used, bytes, n);
  used += n;
}

uint8_t* RegionBuffer::insert(uint8_t* at, const uint8_t* bytes, uint64_t n) {
  // Kept as an offset because makeRoom may replace base, which would leave at pointing into the
  // released stretch.
  const uint64_t offset = at - base;
  if (!n) return base + offset;
  makeRoom(n);
  memmove(base + offset + n, base + offset, used - offset);
  memcpy(base + offset, bytes, n);
  used += n;
  return base + offset;
}

void RegionBuffer::erase(uint8_t* from, uint8_t* to) {
  if (from == to) return;
  memmove(from, to, (base + used) - to);
  used -= to - from;
}

void RegionBuffer::swap(RegionBuffer& other) {
  std::swap(base, other.base);
  std::swap(used, other.used);
  std::swap(committedBytes, other.committedBytes);
  std::swap(reservedBytes, other.reservedBytes);
  std::swap(firstReservation, other.firstReservation);
}
