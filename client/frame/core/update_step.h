// The second step of a self-update ("--do-update"): the new program, started from the
// staging directory "new" below the installed program's directory, replaces the installed
// files with its own. This part decides where that may happen.
#pragma once
#include "base/string.h"

// The installed program's directory for a program started from programDirectory (ending
// in a backslash): its parent when programDirectory ends in "\new\". Any other directory
// is refused (false, logged): the step deletes the files of its target, and a program
// started outside a staging directory would delete its own installation.
bool updateTargetDirectory(const string& programDirectory, string& target);
// True for the entries of the target that the step keeps: "data", "new" and
// "uninstall.exe".
bool isKeptByUpdate(const string& name);
