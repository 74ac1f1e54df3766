// Local files of transfers through CreateFileW (base/fileio's Win32 side).
#include "client/session/local_file.h"

SysHandle openLocalFileForReading(const string& path) { return sysOpenFile(path.c_str(), SYS_OPEN_READ); }

SysHandle createLocalFile(const string& path) { return sysOpenFile(path.c_str(), SYS_OPEN_TRUNCATE); }
