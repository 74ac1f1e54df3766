// POSIX side of the file tool for native builds: every backslash of a path stands for "/",
// symbolic links play the part of reparse points, and advisory locks (flock) the part of
// the sharing modes of the lock file.
#include "base/files_sys.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Carries out the file primitives through POSIX calls, turning backslashes into slashes before a
// path reaches the system. Failures come back as false, null, a negative number or an empty
// string, mostly with the cause in errno. A listing starts with a record that sysOpenDirectory
// allocates, is read entry by entry with sysPathKind judging each one, and ends with
// sysCloseDirectory, which frees the record. Both lock functions share lockFile, and both ways of
// starting a program share spawn.
extern char** environ;

namespace {

// The shell's "file not found" result.
const intptr_t ERROR_FILE_NOT_FOUND_CODE = 2;

string unixPath(const string& path) {
  string s(path);
  for (uint32_t i = 0; i < s.length(); ++i)
    if (s[i] == '\\') s[i] = '/';
  return s;
}

uint32_t kindOfMode(mode_t mode) { return SYS_PATH_EXISTS | (S_ISDIR(mode) ? SYS_PATH_DIRECTORY : 0); }

}  // namespace

uint32_t sysPathKind(const string& path) {
  string p = unixPath(path);
  struct stat s;
  if (lstat(p.c_str(), &s) != 0) return 0;
  if (!S_ISLNK(s.st_mode)) return kindOfMode(s.st_mode);
  struct stat target;
  uint32_t kind = SYS_PATH_EXISTS | SYS_PATH_LINK;
  // The link is followed here only to learn what it points at: a link to a directory gives all
  // three flags (7), a dangling one gives 5.
  if (stat(p.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) kind |= SYS_PATH_DIRECTORY;
  return kind;
}

bool sysCreateDirectory(const string& path) { return mkdir(unixPath(path).c_str(), 0777) == 0; }

bool sysRemoveDirectory(const string& path) {
  string p = unixPath(path);
  struct stat s;
  // rmdir refuses a symbolic link, so a link to a directory is unlinked and its target stays
  // untouched.
  if (lstat(p.c_str(), &s) == 0 && S_ISLNK(s.st_mode)) return unlink(p.c_str()) == 0;
  return rmdir(p.c_str()) == 0;
}

bool sysDeleteFile(const string& path) {
  string p = unixPath(path);
  struct stat s;
  if (lstat(p.c_str(), &s) == 0 && S_ISDIR(s.st_mode)) {
    errno = EISDIR;
    return false;
  }
  return unlink(p.c_str()) == 0;
}

bool sysCopyFile(const string& from, const string& to) {
  int in = open(unixPath(from).c_str(), O_RDONLY);
  if (in < 0) return false;
  struct stat s;
  // Opening a directory read-only succeeds on POSIX, so directories have to be turned away here,
  // before the target is created or truncated.
  if (fstat(in, &s) != 0 || S_ISDIR(s.st_mode)) {
    close(in);
    errno = EISDIR;
    return false;
  }
  int out = open(unixPath(to).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) {
    // close may change errno, so the cause of the failed open is kept across it.
    int e = errno;
    close(in);
    errno = e;
    return false;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) break;
    // A short write counts as a failure too. It may leave errno at zero, which is why EIO stands
    // in below.
    if (n < 0 || write(out, buffer, (size_t)n) != n) {
      ok = false;
      break;
    }
  }
  int e = errno;
  close(in);
  // A delayed write error can first show when the target is closed, so that result decides as
  // well.
  if (close(out) != 0) ok = false;
  if (!ok) errno = e ? e : EIO;
  return ok;
}

bool sysMoveFile(const string& from, const string& to) { return rename(unixPath(from).c_str(), unixPath(to).c_str()) == 0; }

int64_t sysFileSize(const string& path) {
  int fd = open(unixPath(path).c_str(), O_RDONLY);
  if (fd < 0) return -1;
  struct stat s;
  int r = fstat(fd, &s);
  close(fd);
  return r == 0 ? (int64_t)s.st_size : -1;
}

struct SysDirectory {
  DIR* dir;
  string path;
};

SysDirectory* sysOpenDirectory(const string& path) {
  string p = unixPath(path);
  DIR* d = opendir(p.c_str());
  if (!d) return nullptr;
  SysDirectory* r = new SysDirectory;
  r->dir = d;
  r->path = p;
  // The stored path ends in a slash so that sysReadDirectory can append an entry name directly.
  if (r->path.empty() || r->path.back() != '/') r->path += "/";
  return r;
}

bool sysReadDirectory(SysDirectory* d, string& name, uint32_t& kind) {
  // readdir returns null both at the end and on an error; clearing errno first lets the two be
  // told apart.
  errno = 0;
  struct dirent* e = readdir(d->dir);
  if (!e) return false;
  name = string(e->d_name);
  kind = sysPathKind(d->path + name);
  return true;
}

void sysCloseDirectory(SysDirectory* d) {
  closedir(d->dir);
  delete d;
}

string sysCurrentDirectory() {
  char buffer[4096];
  if (!getcwd(buffer, sizeof buffer)) return string();
  return string(buffer);
}

string sysTempPath() {
  const char* t = getenv("TMPDIR");
  // An unset and an empty TMPDIR both fall back to "/tmp", so p is never empty when back() is
  // called.
  string p(t && *t ? t : "/tmp");
  if (p.back() != '/') p += "/";
  return p;
}

uint32_t sysProcessId() { return (uint32_t)getpid(); }

namespace {
int lockFile(const string& path, int how) {
  // A flock lock lives as long as some copy of the descriptor is open. O_CLOEXEC keeps started
  // programs from inheriting it and holding the lock after this process has ended.
  int fd = open(unixPath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  if (flock(fd, how | LOCK_NB) != 0) {
    int e = errno;
    close(fd);
    errno = e;
    // With LOCK_NB a conflicting lock fails at once instead of waiting; -2 sets that case apart
    // from other failures.
    return e == EWOULDBLOCK ? -2 : -1;
  }
  return fd;
}
}  // namespace

int sysTryExclusiveOpen(const string& path) {
  int fd = lockFile(path, LOCK_EX);
  if (fd == -2) return 1;
  if (fd < 0) return -1;
  close(fd);
  return 0;
}

bool sysOpenSharedForProcess(const string& path) {
  // Deliberately never closed: the shared lock marks this process as running until it ends.
  return lockFile(path, LOCK_SH) >= 0;
}

namespace {
// Runs program with the shell-split parameters, without waiting; false when it cannot start.
bool spawn(const string& program, const string& parameters, const char* directory) {
  // The parameters are read by the shell, so quoted words stay together as on Windows.
  string script = directory ? string("cd \"$2\" || exit 127; eval \"exec \\\"\\$0\\\" $1\"") : string("eval \"exec \\\"\\$0\\\" $1\"");
  string dir(directory ? directory : "");
  // After the script, the arguments arrive as $0 (program), $1 (parameters) and $2 (directory).
  // With the parameters -l "a b", eval runs the program with the two arguments -l and a b.
  const char* argv[] = {"/bin/sh", "-c", script.c_str(), program.c_str(), parameters.c_str(), dir.c_str(), nullptr};
  pid_t pid;
  // posix_spawn returns its error number instead of setting errno. Success means only that the
  // shell started; a failing cd or exec happens later in the child and is not seen here.
  int r = posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ);
  if (r != 0) {
    errno = r;
    return false;
  }
  return true;
}
}  // namespace

intptr_t sysShellExecute(const string& program, const string& parameters) {
  string p = unixPath(program);
  // Tested beforehand because spawn cannot report a program that its shell fails to run.
  if (access(p.c_str(), X_OK) != 0) return ERROR_FILE_NOT_FOUND_CODE;
  // 42 merely has to lie above 32, the range that means success.
  return spawn(p, parameters, nullptr) ? 42 : ERROR_FILE_NOT_FOUND_CODE;
}

bool sysCreateProcess(const string& directory, const string& program, const string& arguments) {
  string dir = unixPath(directory);
  string p = unixPath(directory + program);
  if (access(p.c_str(), X_OK) != 0) return false;
  return spawn(p, arguments, dir.empty() ? nullptr : dir.c_str());
}
