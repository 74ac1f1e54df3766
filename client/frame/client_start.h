// The program's start, its three modes and its tear-down: what WinMain of zelk.exe runs.
//
//   int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
//     return runClient(instance, commandLineArguments());
//   }
//
// Start: the instance, the resource pictures, the program directory as the current one,
// Winsock 2.1, the base library's globals, the client context with every object type,
// the crash handler, the log line "prog dir: " and the directory. Then the mode:
//   "--crashed"      the crash report window over "crash.txt" (no tear-down);
//   "--do-update"    the update's install step (update_install.h; no tear-down);
//   otherwise        the normal run: "--finish-update" removes "new"; "--connect" gives the
//                    command-line login; "--server" or "--stop-server" without "--connect"
//                    ends at once with 0; the layout store "zelk.viw" of the data directory
//                    is read and the main window runs until WM_QUIT; everything is
//                    released in order and "return" logged.
// Mode words are whole words outside the operands of "--connect"
// (client/frame/core/command_line.h). GUI thread only.
#pragma once
#include "base/string.h"
#include <windows.h>

int runClient(HINSTANCE instance, const string& commandLine);

// The arguments of the process's command line without the program's name, as WinMain
// receives them (the wide command line, converted to UTF-8).
string commandLineArguments();
