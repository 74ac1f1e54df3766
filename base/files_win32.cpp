// Win32 side of the file tool: every path goes to the wide-character calls. Links are
// reparse points, and those the system calls cannot see (Unix symbolic links under Wine,
// base/host_links.h) are found by the host's name and removed as links.
#include "base/files_sys.h"
#include "base/host_links.h"
#include "base/widestring.h"
#include <windows.h>
#include <shellapi.h>

namespace {

// A UTF-16 copy of a path; invalid UTF-8 sets the error the system gives for it.
struct WidePath {
  WideString text;
  explicit WidePath(const string& path) : text(path) {
    if (!text.isValid()) SetLastError(ERROR_NO_UNICODE_TRANSLATION);
  }
  // Must hold before get() is handed to a system call; the functions below return their failure
  // value otherwise.
  bool ok() const { return text.isValid(); }
  // The pointer belongs to text, so the WidePath has to outlive the call that uses it.
  const WCHAR* get() const { return (const WCHAR*)text.c_str(); }
};

uint32_t kindOf(DWORD attributes) {
  // INVALID_FILE_ATTRIBUTES has all bits set, so without this test a missing path would look like
  // a directory and a link.
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  uint32_t kind = SYS_PATH_EXISTS;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) kind |= SYS_PATH_DIRECTORY;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) kind |= SYS_PATH_LINK;
  return kind;
}

}  // namespace

uint32_t sysPathKind(const string& path) {
  WidePath p(path);
  if (!p.ok()) return 0;
  uint32_t kind = kindOf(GetFileAttributesW(p.get()));
  // The attribute query may have failed for such a link, so both flags are added: a kind of 0
  // becomes 5.
  if (!hostLinkName(p.get()).empty()) kind |= SYS_PATH_EXISTS | SYS_PATH_LINK;  // also a dangling one
  return kind;
}

bool sysCreateDirectory(const string& path) {
  WidePath p(path);
  return p.ok() && CreateDirectoryW(p.get(), nullptr);
}

// A symbolic link of the host is removed as a link; anything else by remove.
static bool removePath(const string& path, BOOL(WINAPI* remove)(LPCWSTR)) {
  WidePath p(path);
  if (!p.ok()) return false;
  // Looked up before remove runs, because remove is a system call that does not see a host link as
  // one.
  string link = hostLinkName(p.get());
  if (!link.empty()) return removeHostLink(link);
  return remove(p.get());
}

bool sysRemoveDirectory(const string& path) { return removePath(path, RemoveDirectoryW); }

bool sysDeleteFile(const string& path) { return removePath(path, DeleteFileW); }

bool sysCopyFile(const string& from, const string& to) {
  WidePath f(from), t(to);
  // The FALSE is the "fail if exists" argument, so an existing target is overwritten.
  return f.ok() && t.ok() && CopyFileW(f.get(), t.get(), FALSE);
}

bool sysMoveFile(const string& from, const string& to) {
  WidePath f(from), t(to);
  // MOVEFILE_COPY_ALLOWED lets a file cross to another volume but not a directory; such a move
  // fails. MOVEFILE_WRITE_THROUGH makes the call return only after the move has reached the disk.
  return f.ok() && t.ok() && MoveFileExW(f.get(), t.get(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH);
}

int64_t sysFileSize(const string& path) {
  WidePath p(path);
  if (!p.ok()) return -1;
  // Sharing for writing lets the size be read while another program has the file open for writing.
  // A directory cannot be opened with these flags and gives -1.
  HANDLE h = CreateFileW(p.get(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  LARGE_INTEGER size;
  BOOL ok = GetFileSizeEx(h, &size);
  // Taken before CloseHandle, which could replace the error code.
  DWORD error = GetLastError();
  CloseHandle(h);
  if (!ok) {
    SetLastError(error);
    return -1;
  }
  return (int64_t)size.QuadPart;
}

struct SysDirectory {
  HANDLE find;
  WIN32_FIND_DATAW data;
  bool pending;  // data holds an entry not handed out yet
};

SysDirectory* sysOpenDirectory(const string& path) {
  string pattern(path);
  // The search needs a wildcard below the directory: "C:\a" and "C:\a\" both become "C:\a\*".
  if (pattern.empty() || pattern.back() != '\\') pattern += "\\";
  pattern += "*";
  WidePath p(pattern);
  if (!p.ok()) return nullptr;
  SysDirectory* d = new SysDirectory;
  d->find = FindFirstFileW(p.get(), &d->data);
  if (d->find == INVALID_HANDLE_VALUE) {
    delete d;
    return nullptr;
  }
  // FindFirstFileW has already filled data with the first entry, which the first read must hand
  // out.
  d->pending = true;
  return d;
}

bool sysReadDirectory(SysDirectory* d, string& name, uint32_t& kind) {
  // The order of the tests matters: while an entry is pending, FindNextFileW must not run, or it
  // would overwrite that entry.
  if (!d->pending && !FindNextFileW(d->find, &d->data)) return false;
  d->pending = false;
  name = utf16ToUtf8((const wchar16*)d->data.cFileName);
  kind = kindOf(d->data.dwFileAttributes);
  return true;
}

void sysCloseDirectory(SysDirectory* d) {
  FindClose(d->find);
  delete d;
}

string sysCurrentDirectory() {
  WCHAR buffer[MAX_PATH];
  DWORD n = GetCurrentDirectoryW(MAX_PATH, buffer);
  // When the buffer is too small, n is the size needed and the buffer holds no usable path.
  if (n == 0 || n >= MAX_PATH) return string();
  return utf16ToUtf8((const wchar16*)buffer, (int)n);
}

string sysTempPath() {
  WCHAR buffer[MAX_PATH];
  DWORD n = GetTempPathW(MAX_PATH, buffer);
  // As with the current directory, a result of MAX_PATH or more is a required size, not a length.
  if (n == 0 || n >= MAX_PATH) return string();
  return utf16ToUtf8((const wchar16*)buffer, (int)n);
}

uint32_t sysProcessId() { return GetCurrentProcessId(); }

int sysTryExclusiveOpen(const string& path) {
  WidePath p(path);
  if (!p.ok()) return -1;
  // Share mode 0 makes the open fail while another handle to the file exists, including the one
  // sysOpenSharedForProcess keeps.
  HANDLE h = CreateFileW(p.get(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION ? 1 : -1;
  CloseHandle(h);
  return 0;
}

bool sysOpenSharedForProcess(const string& path) {
  WidePath p(path);
  if (!p.ok()) return false;
  // Deliberately never closed: the handle marks this client as running until it ends.
  HANDLE h = CreateFileW(p.get(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return h != INVALID_HANDLE_VALUE;
}

intptr_t sysShellExecute(const string& program, const string& parameters) {
  WidePath p(program), a(parameters);
  if (!p.ok() || !a.ok()) return ERROR_NO_UNICODE_TRANSLATION;
  HINSTANCE r = ShellExecuteW(nullptr, L"open", p.get(), parameters.empty() ? nullptr : a.get(), nullptr, SW_SHOWNORMAL);
  // The HINSTANCE is no real handle but a number, to be compared with 32.
  return (intptr_t)r;
}

bool sysCreateProcess(const string& directory, const string& program, const string& arguments) {
  WidePath application(directory + program), commandLine(directory + program + " " + arguments), dir(directory);
  if (!application.ok() || !commandLine.ok() || !dir.ok()) return false;
  // CreateProcessW may write into the command line.
  int n = commandLine.text.length();
  // The extra element takes the terminating zero, which the copy below includes.
  WCHAR* line = new WCHAR[(size_t)n + 1];
  memcpy(line, commandLine.get(), ((size_t)n + 1) * sizeof(WCHAR));
  STARTUPINFOW startup;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  // Without these two flags CreateProcessW ignores the position and wShowWindow.
  startup.dwFlags = STARTF_USEPOSITION | STARTF_USESHOWWINDOW;
  startup.dwX = (DWORD)-200;
  startup.dwY = (DWORD)-200;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info;
  // The program is named by the first argument, so blanks in its path cannot change which file is
  // started. An empty directory is passed as null, and the new process then takes over the current
  // one.
  BOOL ok = CreateProcessW(application.get(), line, nullptr, nullptr, FALSE, 0, nullptr, directory.empty() ? nullptr : dir.get(),
                           &startup, &info);
  // Saved before delete[], which may itself call the system and change the error code.
  DWORD error = GetLastError();
  delete[] line;
  if (!ok) {
    SetLastError(error);
    return false;
  }
  // Closing the handles does not end the program; keeping them would leak two handles per start.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}
