// The self-update's install and clean-up steps.
#include "client/frame/update_install.h"
#include "base/diag.h"
#include "base/files.h"
#include "base/ostream.h"
#include "base/widestring.h"
#include "client/frame/core/update_step.h"
#include "client/frame/program_directory.h"
#include <windows.h>
#include <shellapi.h>

namespace {

// Swaps an installed program for the one in its "new" subdirectory, in two runs. runUpdateInstall
// clears the old files, moves the new entries up and starts the installed program, whose
// finishUpdate then removes the emptied directory. Deleting and moving are retried, since Windows
// refuses them while a process still has the file in use.
const int TRIES = 20;
// 20 tries with 200 ms after each give a file in use about 4 s to come free.
const DWORD TRY_PAUSE_MS = 200;

void deleteWithTries(const string& path) {
  for (int i = 0; i < TRIES; ++i) {
    bool ok = deleteFile(path);
    string text;
    cout << "delete file: " << path << " " << (ok ? 1 : 0) << " " << lastErrorText(text, 0) << endl;
    if (ok) return;
    Sleep(TRY_PAUSE_MS);
  }
}

void moveWithTries(const string& from, const string& to) {
  for (int i = 0; i < TRIES; ++i) {
    if (moveFile(from, to)) return;
    Sleep(TRY_PAUSE_MS);
  }
}

}  // namespace

int runUpdateInstall(const string& programDirectory) {
  string target;
  if (!updateTargetDirectory(programDirectory, target)) return 1;
  // Windows will not remove a directory that is some process's current one, so this run must not
  // stay in "new".
  if (!changeDirectory(target)) return 1;
  {
    // The inner scope releases the listing before the moves start.
    Ptr<DirectoryIterator> entries(new DirectoryIterator(target, false));
    for (string name = entries->next(); !name.empty(); name = entries->next()) {
      if (isKeptByUpdate(name)) continue;
      string path = target + name;
      // Directories stay; the new version's directories are moved over them.
      if (isDirectory(path)) continue;
      deleteWithTries(path);
    }
  }
  string staging = target + "new\\";
  {
    Ptr<DirectoryIterator> entries(new DirectoryIterator(staging, false));
    for (string name = entries->next(); !name.empty(); name = entries->next())
      moveWithTries(staging + name, target + name);
  }
  WideString program(target + "zelk.exe"), directory(target);
  HINSTANCE started = ShellExecuteW(nullptr, L"open", (const WCHAR*)program.c_str(), L"--finish-update",
                                    (const WCHAR*)directory.c_str(), SW_SHOWNORMAL);
  // ShellExecuteW reports success by a value above 32, not by a real handle.
  if ((intptr_t)started <= 32) {
    string text;
    cout << "ShellExecute: " << lastErrorText(text, 0) << endl;
    return 1;
  }
  return 0;
}

void finishUpdate(const string& programDirectory) {
  string staging = programDirectory + "new";
  for (int i = 0; i < TRIES; ++i) {
    // The first tries can fail while the program that started this one is still ending in "new".
    if (deleteDirectory(staging)) return;
    Sleep(TRY_PAUSE_MS);
  }
}
