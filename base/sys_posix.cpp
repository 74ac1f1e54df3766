// POSIX side of the system seam, for native builds of the pure code (tests, fuzzing,
// benchmarks). Heap blocks carry their requested size in a 16-byte header so that the
// usable size is exact, as it is on the product's heap.
#include "base/sys.h"
#include "base/utf.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

static const size_t HEADER = 16;

void* sysHeapAlloc(uint64_t size) {
  if (size > (uint64_t)SIZE_MAX - HEADER) return nullptr;
  char* p = (char*)malloc(HEADER + size);
  if (!p) return nullptr;
  memcpy(p, &size, sizeof size);
  return p + HEADER;
}

void* sysHeapRealloc(void* block, uint64_t size) {
  if (!block) return sysHeapAlloc(size);
  if (size > (uint64_t)SIZE_MAX - HEADER) return nullptr;
  char* p = (char*)realloc((char*)block - HEADER, HEADER + size);
  if (!p) return nullptr;
  memcpy(p, &size, sizeof size);
  return p + HEADER;
}

void sysHeapFree(void* block) {
  if (block) free((char*)block - HEADER);
}

void* sysSlabAlloc() { return aligned_alloc(SYS_SLAB_BYTES, SYS_SLAB_BYTES); }

void sysSlabFree(void* slab) { free(slab); }

void* sysReserveRegion(uint64_t bytes) {
  void* p = mmap(nullptr, (size_t)bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

bool sysCommitRegion(void* at, uint64_t bytes) { return mprotect(at, (size_t)bytes, PROT_READ | PROT_WRITE) == 0; }

void sysReleaseRegion(void* region, uint64_t bytes) {
  if (region) munmap(region, (size_t)bytes);
}

// The kernel's own request for it where there is one (Linux 5.14 on); else, as on Win32,
// locking brings the pages in, in pieces within the usual limit of locked memory
// (AddressSanitizer makes locking a no-op, so the sanitizer build needs the former).
bool sysPopulateRegion(void* at, uint64_t bytes) {
#ifdef __linux__
  const int populateWrite = 23;  // MADV_POPULATE_WRITE
  if (madvise(at, (size_t)bytes, populateWrite) == 0) return true;
#endif
  const uint64_t piece = 64 * 1024;
  bool all = true;
  for (uint64_t done = 0; done < bytes; done += piece) {
    char* p = static_cast<char*>(at) + done;
    size_t n = (size_t)(bytes - done < piece ? bytes - done : piece);
    if (mlock(p, n) == 0)
      munlock(p, n);
    else
      all = false;
  }
  return all;
}

uint64_t sysHeapSize(const void* block) {
  uint64_t size;
  memcpy(&size, (const char*)block - HEADER, sizeof size);
  return size;
}

void sysAbort(const char* message) {
  fflush(stdout);
  if (message) {
    ssize_t r = write(2, message, strlen(message));
    r = write(2, "\n", 1);
    (void)r;
  }
  abort();
}

bool sysWriteStdout(const void* data, size_t length) {
  const char* p = (const char*)data;
  while (length) {
    ssize_t w = write(1, p, length);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    length -= (size_t)w;
  }
  return true;
}

// ERROR_NO_UNICODE_TRANSLATION, the code the system reports for invalid text.
static const uint32_t NO_UNICODE_TRANSLATION = 1113;
static const uint32_t INSUFFICIENT_BUFFER = 122;

// The system's contract over a portable converter (0xFFFFFFFF for invalid text): the size
// needed without a buffer, else the units written; 0 and the error code on failure.
template <class From, class To>
static uint32_t convertText(uint32_t (*convert)(const From*, uint32_t, To*, uint32_t), const From* text, uint32_t length,
                            To* buffer, uint32_t capacity, uint32_t* error) {
  uint32_t need = convert(text, length, nullptr, 0);
  if (need == 0xFFFFFFFFu) { *error = NO_UNICODE_TRANSLATION; return 0; }
  if (!buffer) return need;
  if (need > capacity) { *error = INSUFFICIENT_BUFFER; return 0; }
  return convert(text, length, buffer, capacity);
}

uint32_t sysUtf8ToUtf16(const char* text, uint32_t length, uint16_t* buffer, uint32_t capacity, uint32_t* error) {
  return convertText(utf8ToUtf16Units, text, length, buffer, capacity, error);
}

uint32_t sysUtf16ToUtf8(const uint16_t* text, uint32_t length, char* buffer, uint32_t capacity, uint32_t* error) {
  return convertText(utf16ToUtf8Bytes, text, length, buffer, capacity, error);
}
