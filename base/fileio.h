// System handles for the console and file streams: standard output and error, and files
// opened by path. The product implements them with Win32 handles (fileio_win32.cpp); the
// native build of the pure code uses POSIX descriptors (fileio_posix.cpp).
#pragma once
#include <cstdint>

// A handle or descriptor; SYS_NO_HANDLE (-1) when there is none.
typedef intptr_t SysHandle;
static const SysHandle SYS_NO_HANDLE = -1;

// The standard handles by the system's numbers.
enum SysStdHandle { SYS_STDIN = -10, SYS_STDOUT = -11, SYS_STDERR = -12 };
SysHandle sysStdHandle(int number);

// How sysOpenFile opens: reading an existing file, or writing a file that is created when
// missing and then truncated or appended to.
enum SysOpenHow { SYS_OPEN_READ = 0, SYS_OPEN_TRUNCATE = 1, SYS_OPEN_APPEND = 2 };
// Opens the file at path (UTF-8; a Windows path in the product); SYS_NO_HANDLE on failure.
SysHandle sysOpenFile(const char* path, int how);
bool sysCloseFile(SysHandle handle);

// One write of at most n bytes: the count written, or -1 when the call failed.
int64_t sysWrite(SysHandle handle, const void* data, uint32_t n);
// One read of at most n bytes: the count read, 0 at the end, -1 when the call failed.
int64_t sysRead(SysHandle handle, void* buffer, uint32_t n);
// Moves the file position (direction 0 start, 1 current, 2 end): the new position, or -1.
int64_t sysSeek(SysHandle handle, int64_t offset, int direction);
