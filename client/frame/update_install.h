// The self-update's last two steps, run by the start-up:
//
//   "--do-update" (the new program, started from the staging directory "new" below the
//   installed program): deletes the installed program's files (not "data", "new" and
//   "uninstall.exe"), moves the staging directory's entries up in their place, starts the
//   installed "zelk.exe" with "--finish-update" and ends. Refused, with nothing deleted,
//   when the program does not run from a staging directory.
//   "--finish-update" (the installed program, started by that step): removes "new".
//
// GUI thread only (the steps wait 200 ms between tries).
#pragma once
#include "base/string.h"

// The "--do-update" mode for a program in programDirectory; 0 when the files were
// replaced and the installed program was started, 1 when the step was refused or could
// not start it (logged).
int runUpdateInstall(const string& programDirectory);
// Deletes programDirectory + "new" with everything in it, up to 20 tries 200 ms apart.
void finishUpdate(const string& programDirectory);
