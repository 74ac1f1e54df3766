// Win32 side of the stream handles: GetStdHandle, CreateFileW, ReadFile, WriteFile.
#include "base/fileio.h"
#include "base/widestring.h"
#include <windows.h>

SysHandle sysStdHandle(int number) {
  HANDLE h = GetStdHandle((DWORD)number);
  // GetStdHandle returns null when the process has no such handle and INVALID_HANDLE_VALUE when it
  // fails; both become SYS_NO_HANDLE.
  return h == nullptr || h == INVALID_HANDLE_VALUE ? SYS_NO_HANDLE : (SysHandle)h;
}

SysHandle sysOpenFile(const char* path, int how) {
  WideString wide(path);
  if (!wide.isValid()) {
    // No system call has reported an error at this point, so the code is set by hand for a caller
    // that asks GetLastError.
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return SYS_NO_HANDLE;
  }
  DWORD access, disposition;
  if (how == SYS_OPEN_READ) {
    access = GENERIC_READ;
    disposition = OPEN_EXISTING;
  } else if (how == SYS_OPEN_APPEND) {
    // Without FILE_WRITE_DATA every write lands at the end of the file, as with O_APPEND.
    access = FILE_APPEND_DATA | SYNCHRONIZE;
    // Creates a missing file but keeps the content of an existing one, where CREATE_ALWAYS empties
    // it.
    disposition = OPEN_ALWAYS;
  } else {
    access = GENERIC_WRITE;
    disposition = CREATE_ALWAYS;
  }
  // Others may read and write the file while it is open here, but without FILE_SHARE_DELETE they
  // cannot delete or rename it.
  HANDLE h = CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? SYS_NO_HANDLE : (SysHandle)h;
}

bool sysCloseFile(SysHandle handle) { return handle != SYS_NO_HANDLE && CloseHandle((HANDLE)handle); }

int64_t sysWrite(SysHandle handle, const void* data, uint32_t n) {
  if (handle == SYS_NO_HANDLE) return -1;
  DWORD written = 0;
  if (!WriteFile((HANDLE)handle, data, n, &written, nullptr)) return -1;
  return written;
}

int64_t sysRead(SysHandle handle, void* buffer, uint32_t n) {
  if (handle == SYS_NO_HANDLE) return -1;
  DWORD got = 0;
  // The failure code is read directly after the call, before another call can replace it.
  if (!ReadFile((HANDLE)handle, buffer, n, &got, nullptr))
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;  // a pipe whose writer left has ended
  return got;
}

int64_t sysSeek(SysHandle handle, int64_t offset, int direction) {
  if (handle == SYS_NO_HANDLE || direction < 0 || direction > 2) return -1;
  // The order follows the direction numbers 0, 1 and 2, which the check above has already bounded.
  static const DWORD method[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
  LARGE_INTEGER distance, position;
  distance.QuadPart = offset;
  if (!SetFilePointerEx((HANDLE)handle, distance, &position, method[direction])) return -1;
  return position.QuadPart;
}
