// Diagnostics of the base library: the assertion report, the debug log with its in-memory
// history, the texts of system error codes, a stack backtrace, indented scope traces, a
// stopwatch and the tick counters. Every diagnostic is one line written to cout with endl.
//
//   ZELK_ASSERT(!infire);                 // "BUG in zelk version 1.0: ASSERT !infire failed in
//                                         //  void Dependee::clear() at base/event.cpp:59"
//   debugLog("cm:menu dropped");          // "DEBUG: cm:menu dropped", kept for the crash report
//   string e; cout << "CreateFileW: " << lastErrorText(e, 0) << endl;   // "2:The system..."
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

// Writes the BUG line and ends the process through the crash handler: the product raises
// an access-violation exception explicitly (the unhandled-exception filter writes the
// crash report); native builds abort. Never returns.
[[noreturn]] void assertFailed(const char* expression, const char* function, const char* file, int line);

// The assertion of the whole program: the expression as written, the function's full
// signature, the source path (relative to the source root) and the line.
#define ZELK_ASSERT(e) ((e) ? (void)0 : assertFailed(#e, __PRETTY_FUNCTION__, __FILE__, __LINE__))
// The same with the expression text given (for conditions computed into a variable first).
#define ZELK_ASSERT_TEXT(e, text) ((e) ? (void)0 : assertFailed(text, __PRETTY_FUNCTION__, __FILE__, __LINE__))

// The source path as the report shows it: relative to the source root when the compiler
// gave an absolute path inside the tree.
const char* sourcePath(const char* file);

// Appends the text and "\n" to BaseGlobals::debugHistory (keeping its last 200 bytes),
// then writes "DEBUG: " and the text to cout.
void debugLog(strview text);

// "%u:%s" of the code and the system's message for it, without the line break (and blanks)
// the system puts at its end; the code, ":" and nothing when the system has no message.
string formatErrorCode(uint32_t code);
// formatErrorCode of the code, or of the last error of the calling thread when code is 0.
string& lastErrorText(string& out, uint32_t code = 0);
// The same with the last Winsock error when code is 0.
string& wsaErrorText(string& out, uint32_t code = 0);

// Up to n return addresses of the calling thread's stack, the first one inside this
// function; empty when the system offers no backtrace function.
vector<uintptr_t> captureBacktrace(uint32_t n);

// Milliseconds since boot (the system's 32-bit tick count, wrapping after 49.7 days).
uint32_t tickCount();
// tickCount widened to 64 bits and multiplied by 1000; wraps with the tick count.
uint64_t tickMicros();

// Writes "->name" on entry and "<-name" on exit, indented by BaseGlobals::traceDepth + 4
// blanks; nested scopes indent by 4 more.
class TraceScope {
public:
  explicit TraceScope(const char* name);
  ~TraceScope();
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;

private:
  const char* name;
};
void traceEnter(const char* name);
void traceLeave(const char* name);

// Writes "name: " and the seconds since construction when it goes out of scope.
class Stopwatch {
public:
  explicit Stopwatch(const char* name);
  ~Stopwatch();
  Stopwatch(const Stopwatch&) = delete;
  Stopwatch& operator=(const Stopwatch&) = delete;

private:
  const char* name;
  uint64_t start;
};
