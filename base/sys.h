// The few system services the pure base code needs. The product implements them with Win32
// (sys_win32.cpp); the native build of the pure code uses POSIX (sys_posix.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

// Heap blocks whose usable size is exactly the size requested.
void* sysHeapAlloc(uint64_t size);
void* sysHeapRealloc(void* block, uint64_t size);
void sysHeapFree(void* block);
uint64_t sysHeapSize(const void* block);

[[noreturn]] void sysAbort(const char* message);

// Writes bytes to the process's standard output; false when the write failed.
bool sysWriteStdout(const void* data, size_t length);

// UTF-8 <-> UTF-16 with strict validation (invalid input fails). The length counts
// units/bytes; the result is the number of units/bytes written or needed (buffer null),
// and 0 on invalid input. On failure *error receives the system's error code.
uint32_t sysUtf8ToUtf16(const char* text, uint32_t length, uint16_t* buffer, uint32_t capacity, uint32_t* error);
uint32_t sysUtf16ToUtf8(const uint16_t* text, uint32_t length, char* buffer, uint32_t capacity, uint32_t* error);

// Slabs: blocks of SYS_SLAB_BYTES aligned to their own size, so that the slab of any address
// inside one is that address with its low bits cleared. Null when memory is exhausted.
const uint32_t SYS_SLAB_BYTES = 64 * 1024;
void* sysSlabAlloc();
void sysSlabFree(void* slab);

// A stretch of address space with nothing behind it yet (null when none is left), pages of
// it made usable (zero-filled, as they are first touched), and the whole stretch given
// back. Sizes are multiples of 64 KiB.
void* sysReserveRegion(uint64_t bytes);
bool sysCommitRegion(void* at, uint64_t bytes);
void sysReleaseRegion(void* region, uint64_t bytes);
// Makes the pages of a committed range resident now, in a few requests, instead of one fault
// on each page's first touch: a fresh page costs several times more through its fault than
// through such a request, most of all on a virtual machine, so a container that knows it is
// going to fill a range asks for it. Only a hint: false when the system did not, and the
// pages then come as they are first touched.
bool sysPopulateRegion(void* at, uint64_t bytes);
