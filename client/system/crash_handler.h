// The crash handler: installed once at start-up, it turns an unhandled exception of any
// thread (a failed assertion included: it writes to address 0) into a report appended to
// the program directory's "data\crash.txt" (client/system/core/crash_report.h), starts the program
// again with "--crashed" and ends the process.
//
//   int WINAPI WinMain(...) {
//     int stackTop;
//     ...
//     installCrashHandler(&stackTop);   // after BaseGlobals exists
//
// Other threads are found through the thread registry of BaseGlobals (every Thread
// registers its stack top when it starts); a thread that is neither registered nor the
// main thread gets no report. The handler reads the module list, the thread registry and
// the debug history without locking: the other threads keep running.
#pragma once
#include "base/globals.h"
#include "base/ostream.h"
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

struct _EXCEPTION_POINTERS;

// Stores the stack top and the calling thread's id as the main thread's, installs the
// handler for unhandled exceptions and builds the module list (failures are logged).
void installCrashHandler(void* stackTop);

// Writes the report of the exception and starts the program with "--crashed"; returns
// EXCEPTION_EXECUTE_HANDLER (1) in every case (a thread without known stack top gets no
// report, only the log line "unknown thread " and its id).
long crashHandler(_EXCEPTION_POINTERS* exception);

// The modules of the process (start, start + size, name without ".dll"), in the order of
// the system's snapshot; failures are logged to the stream and give an empty list.
vector<ModuleRecord> listModules(ostream& out);

// Every module of the process, in the report's format.
void printStartupModules(ostream& out);

// The directory (ending in a backslash) whose "data\crash.txt" receives reports and whose
// "zelk.exe" is started after a crash: the executable's directory unless set otherwise
// (tests point it at a scratch directory). Set it before installing the handler.
void setCrashProgramDirectory(const string& directory);
string crashProgramDirectory();
