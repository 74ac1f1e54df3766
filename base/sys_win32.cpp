// Win32 side of the system seam: the product's heap, standard output and text conversion.
#include "base/sys.h"
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void* sysHeapAlloc(uint64_t size) {
  // Where SIZE_T has 32 bits, the cast below would turn a request for 0x100000010 bytes into a
  // 16-byte block.
  if (size > (uint64_t)(SIZE_T)-1) return nullptr;
  return HeapAlloc(GetProcessHeap(), 0, (SIZE_T)size);
}

void* sysHeapRealloc(void* block, uint64_t size) {
  // HeapReAlloc needs an existing block, so null becomes a plain allocation. When it fails, the
  // old block stays valid and still belongs to the caller.
  if (!block) return sysHeapAlloc(size);
  if (size > (uint64_t)(SIZE_T)-1) return nullptr;
  return HeapReAlloc(GetProcessHeap(), 0, block, (SIZE_T)size);
}

void sysHeapFree(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}

// The system hands out address space at 64 KiB boundaries, so a slab of that size is
// aligned to itself.
void* sysSlabAlloc() {
  static_assert(SYS_SLAB_BYTES == 64 * 1024, "a slab is one allocation granule");
  return VirtualAlloc(nullptr, SYS_SLAB_BYTES, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void sysSlabFree(void* slab) {
  // MEM_RELEASE takes the address that VirtualAlloc returned and a size of 0, and gives back the
  // whole allocation.
  if (slab) VirtualFree(slab, 0, MEM_RELEASE);
}

void* sysReserveRegion(uint64_t bytes) {
  if (bytes > (uint64_t)(SIZE_T)-1) return nullptr;
  return VirtualAlloc(nullptr, (SIZE_T)bytes, MEM_RESERVE, PAGE_NOACCESS);
}

bool sysCommitRegion(void* at, uint64_t bytes) {
  // Committing pages that are already committed succeeds and keeps their contents.
  return VirtualAlloc(at, (SIZE_T)bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

// The size goes unused since a release covers the whole reservation, so region must be its start
// and not an address inside it.
void sysReleaseRegion(void* region, uint64_t) {
  if (region) VirtualFree(region, 0, MEM_RELEASE);
}

// Locking pages brings them in, and they are unlocked at once. Pieces of 64 KiB stay within
// what the smallest working set lets a process lock.
bool sysPopulateRegion(void* at, uint64_t bytes) {
  const uint64_t piece = 64 * 1024;
  bool all = true;
  // A piece that fails does not end the loop: the rest are still tried, and the result is then
  // false.
  for (uint64_t done = 0; done < bytes; done += piece) {
    char* p = static_cast<char*>(at) + done;
    SIZE_T n = (SIZE_T)(bytes - done < piece ? bytes - done : piece);
    if (VirtualLock(p, n))
      VirtualUnlock(p, n);
    else
      all = false;
  }
  return all;
}

uint64_t sysHeapSize(const void* block) { return HeapSize(GetProcessHeap(), 0, block); }

void sysAbort(const char* message) {
  if (message) {
    DWORD written;
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    WriteFile(err, message, (DWORD)strlen(message), &written, nullptr);
    WriteFile(err, "\n", 1, &written, nullptr);
  }
  abort();
}

bool sysWriteStdout(const void* data, size_t length) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const char* p = (const char*)data;
  while (length) {
    // WriteFile takes a 32-bit count, so 2.5 GiB goes out as 1, 1 and 0.5 GiB. A short write
    // continues from where it stopped, and one of zero bytes counts as failure, or the loop might
    // never end.
    DWORD chunk = length > 0x40000000 ? 0x40000000 : (DWORD)length, written = 0;
    if (!WriteFile(out, p, chunk, &written, nullptr) || written == 0) return false;
    p += written;
    length -= written;
  }
  return true;
}

uint32_t sysUtf8ToUtf16(const char* text, uint32_t length, uint16_t* buffer, uint32_t capacity, uint32_t* error) {
  // The flag makes malformed input fail instead of being replaced. A capacity of 0 asks only for
  // the size needed. Empty text also gives 0 with an error code, because the system rejects a
  // length of 0.
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, (int)length, (WCHAR*)buffer, buffer ? (int)capacity : 0);
  if (n <= 0) *error = GetLastError();
  return n > 0 ? (uint32_t)n : 0;
}

uint32_t sysUtf16ToUtf8(const uint16_t* text, uint32_t length, char* buffer, uint32_t capacity, uint32_t* error) {
  // An unpaired surrogate fails here. The last two arguments must be null for CP_UTF8.
  int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, (const WCHAR*)text, (int)length, buffer,
                              buffer ? (int)capacity : 0, nullptr, nullptr);
  if (n <= 0) *error = GetLastError();
  return n > 0 ? (uint32_t)n : 0;
}

