// Bytes kept in one stretch of address space that is reserved on the first write and
// committed a step at a time as it fills. Growing never moves what is held: no copy and no
// second block, and only the pages written are ever touched, where a buffer that doubles
// touches twice its final size in fresh pages and copies everything at each doubling. The
// chart values of a data source (a year of samples, 16 MB) arrive page after page into one.
//
//   RegionBuffer rows(256ull << 20);      // address space for 256 MiB, nothing behind it yet
//   rows.append(page, 61440);             // commits the first MiB
//   rows.insert(rows.data() + 16, row, 16);
//   rows.clear();                         // committed pages stay for the next fill
//
// Past its reservation the buffer moves once into a stretch four times as large (the one
// copy of its life); exhausted memory is fatal, as for every container. One owner; not
// thread-safe.
#pragma once
#include <cstdint>

class RegionBuffer {
public:
  // Committed in steps of this many bytes; reservations are multiples of it.
  static const uint64_t COMMIT_STEP = 1ull << 20;

  // The stretch that the first write reserves (rounded up to the commit step).
  explicit RegionBuffer(uint64_t reserveBytes);
  ~RegionBuffer();
  RegionBuffer(const RegionBuffer&) = delete;
  RegionBuffer& operator=(const RegionBuffer&) = delete;

  uint8_t* data() { return base; }
  const uint8_t* data() const { return base; }
  uint8_t* begin() { return base; }
  uint8_t* end() { return base + used; }
  const uint8_t* begin() const { return base; }
  const uint8_t* end() const { return base + used; }
  uint64_t size() const { return used; }
  bool empty() const { return used == 0; }
  // Bytes usable without committing more, and the address space held.
  uint64_t committed() const { return committedBytes; }
  uint64_t reserved() const { return reservedBytes; }

  // Adds n bytes at the end (from outside the buffer).
  void append(const uint8_t* bytes, uint64_t n);
  // Places n bytes before at (a position within the held bytes, or their end) and returns
  // where they now are. The bytes added must not lie in the buffer itself.
  uint8_t* insert(uint8_t* at, const uint8_t* bytes, uint64_t n);
  // Takes out the bytes [from, to).
  void erase(uint8_t* from, uint8_t* to);
  // Holds nothing; the committed pages stay for the next fill.
  void clear() { used = 0; }
  void swap(RegionBuffer& other);

private:
  // Makes room for n more bytes (committing, or moving to a larger stretch).
  void makeRoom(uint64_t n);

  uint8_t* base;
  uint64_t used;
  uint64_t committedBytes;
  uint64_t reservedBytes;
  uint64_t firstReservation;
};
