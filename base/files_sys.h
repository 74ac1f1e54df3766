// The system side of the file tool: one primitive per system call, on UTF-8 paths with
// backslash separators. The product implements them with the wide-character Win32 calls
// (files_win32.cpp); native builds of the pure code use POSIX (files_posix.cpp, where every
// backslash of a path stands for "/"). A failing primitive leaves the system's error code
// for sysLastError (diag_sys.h).
#pragma once
#include "base/string.h"
#include <cstdint>

// What a path names: 0 when nothing exists there.
enum SysPathKind : uint32_t {
  SYS_PATH_EXISTS = 1,
  SYS_PATH_DIRECTORY = 2,
  SYS_PATH_LINK = 4,  // a reparse point (junction, symbolic link): never followed by the walks
};
uint32_t sysPathKind(const string& path);

bool sysCreateDirectory(const string& path);
// Removes an empty directory, or a link to a directory (only the link).
bool sysRemoveDirectory(const string& path);
bool sysDeleteFile(const string& path);
// Copies a file, replacing the target.
bool sysCopyFile(const string& from, const string& to);
// Moves a file or directory, replacing the target, copying across volumes, writing through.
bool sysMoveFile(const string& from, const string& to);
// The size of a file opened for reading (shared), -1 when it cannot be opened.
int64_t sysFileSize(const string& path);

// A directory listing in the system's order; "." and ".." are included as the system gives
// them. Open gives null when the directory cannot be read.
struct SysDirectory;
SysDirectory* sysOpenDirectory(const string& path);
// The next entry: false at the end.
bool sysReadDirectory(SysDirectory* dir, string& name, uint32_t& kind);
void sysCloseDirectory(SysDirectory* dir);

// The current directory and the system's temp directory (ending in one separator); empty
// on failure.
string sysCurrentDirectory();
string sysTempPath();
uint32_t sysProcessId();

// Opens the file (created when missing) for reading and writing without sharing and closes
// it again: 0 when that worked, 1 when another handle has it open (sharing violation), -1
// for any other failure.
int sysTryExclusiveOpen(const string& path);
// Opens the file (created when missing) for reading, shared for reading and writing, and
// keeps the handle open until the process ends.
bool sysOpenSharedForProcess(const string& path);

// Opens a program or document through the shell (verb "open", no directory, shown
// normally); parameters may be empty. The shell's result: above 32 on success, else an
// error code.
intptr_t sysShellExecute(const string& program, const string& parameters);
// Starts directory + program with the command line directory + program + " " + arguments
// in directory, hidden, at (-200, -200); the handles are closed at once.
bool sysCreateProcess(const string& directory, const string& program, const string& arguments);
