// The program's directories: the directory of the executable (where the self-update
// replaces files) and its "data" directory (the layout store "zelk.viw" and the crash
// report "crash.txt").
//
//   string store = getDataDirectory() + LAYOUT_FILE_NAME;
//
// Paths are Windows paths ending in a backslash. GUI thread only.
#pragma once
#include "base/string.h"

// The executable's directory (GetModuleFileNameW, cut after the last backslash), or the
// directory set for tests; empty when the module's name cannot be read. The crash handler
// uses the same directory for its report and restart.
string getProgramDirectory();
// Sets the program directory for tests (an empty text returns to the executable's).
void setProgramDirectory(const string& directory);
// The program directory followed by "data\"; the directory is created when missing.
string getDataDirectory();
// SetCurrentDirectoryW; a failure logs "SetCurrentDirectory: " and the error text.
bool changeDirectory(const string& path);
