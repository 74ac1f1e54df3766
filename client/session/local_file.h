// The local side of file transfers: files of the client's disk named by UTF-8 paths with
// backslash separators (as the temp directory and the file dialogs give them). The product
// opens them with CreateFileW (local_file_win32.cpp); native builds of the tests with POSIX
// calls, where a backslash stands for "/" (local_file_posix.cpp). Reads, writes and closing
// go through the handles of base/fileio.h.
#pragma once
#include "base/fileio.h"
#include "base/string.h"

// Opens an existing file for reading only (shared), so that read-only files can be sent.
// SYS_NO_HANDLE on failure.
SysHandle openLocalFileForReading(const string& path);
// Creates the file, or truncates it, for writing. SYS_NO_HANDLE on failure.
SysHandle createLocalFile(const string& path);
