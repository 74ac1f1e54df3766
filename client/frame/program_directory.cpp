// The program's directories.
#include "client/frame/program_directory.h"
#include "base/diag.h"
#include "base/files.h"
#include "base/ostream.h"
#include "base/widestring.h"
#include "client/system/crash_handler.h"
#include <windows.h>

// Keeps no path itself: the program directory lives with the crash handler, and the data directory
// is derived from it at each call.
string getProgramDirectory() { return crashProgramDirectory(); }

void setProgramDirectory(const string& directory) { setCrashProgramDirectory(directory); }

string getDataDirectory() {
  string directory = getProgramDirectory();
  // Relies on the trailing backslash: "C:\app\" becomes "C:\app\data\".
  directory.append("data\\");
  if (!isDirectory(directory)) createDirectory(directory);
  return directory;
}

bool changeDirectory(const string& path) {
  WideString wide(path);
  if (wide.isValid() && SetCurrentDirectoryW((const WCHAR*)wide.c_str())) return true;
  string text;
  cout << "SetCurrentDirectory: " << lastErrorText(text, 0) << endl;
  return false;
}
