// POSIX side of the stream handles, for native builds of the pure code.
#include "base/fileio.h"
#include <cerrno>
#include <fcntl.h>
#include "base/string.h"
#include <unistd.h>

// Maps the negative SYS_ numbers to the fixed POSIX descriptors 0 to 2.
SysHandle sysStdHandle(int number) {
  switch (number) {
    case SYS_STDIN: return 0;
    case SYS_STDOUT: return 1;
    case SYS_STDERR: return 2;
  }
  return SYS_NO_HANDLE;
}

SysHandle sysOpenFile(const char* path, int how) {
  // Paths of the program use backslashes; as in the file tool, each stands for "/".
  string unixPath(path);
  for (uint32_t i = 0; i < unixPath.length(); ++i)
    if (unixPath[i] == '\\') unixPath[i] = '/';
  // Keeps the descriptor from being inherited by a program started through exec.
  int flags = O_CLOEXEC;
  if (how == SYS_OPEN_READ)
    flags |= O_RDONLY;
  else
    flags |= O_WRONLY | O_CREAT | (how == SYS_OPEN_APPEND ? O_APPEND : O_TRUNC);
  int fd;
  // A signal can interrupt open before it completes, and EINTR then asks for another try. The
  // process's umask narrows the mode 0666 of a new file.
  do fd = open(unixPath.c_str(), flags, 0666);
  while (fd < 0 && errno == EINTR);
  return fd < 0 ? SYS_NO_HANDLE : fd;
}

bool sysCloseFile(SysHandle handle) { return handle >= 0 && close((int)handle) == 0; }

int64_t sysWrite(SysHandle handle, const void* data, uint32_t n) {
  if (handle < 0) return -1;
  ssize_t w;
  // EINTR means that nothing was written yet, so repeating cannot duplicate data. A short count is
  // returned as it is, and the caller must write the rest.
  do w = write((int)handle, data, n);
  while (w < 0 && errno == EINTR);
  return w < 0 ? -1 : (int64_t)w;
}

int64_t sysRead(SysHandle handle, void* buffer, uint32_t n) {
  if (handle < 0) return -1;
  ssize_t r;
  do r = read((int)handle, buffer, n);
  while (r < 0 && errno == EINTR);
  return r < 0 ? -1 : (int64_t)r;
}

int64_t sysSeek(SysHandle handle, int64_t offset, int direction) {
  if (handle < 0 || direction < 0 || direction > 2) return -1;
  // Indexed by direction, so the range check has to come first.
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t r = lseek((int)handle, (off_t)offset, whence[direction]);
  return r < 0 ? -1 : (int64_t)r;
}
