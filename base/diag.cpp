// Diagnostics: the assertion report, the debug log and its history, error texts, traces and
// the stopwatch.
#include "base/diag.h"
#include "base/diag_sys.h"
#include "base/globals.h"
#include "base/ostream.h"
#include "base/stringstream.h"
#include "base/version.h"
#include <cstring>

const char* sourcePath(const char* file) {
  if (!file) return "";
  // The source root is what precedes this file's own path in __FILE__. The build names a
  // source from the source root (cmake/zelk.cmake maps the machine's folders away); built some
  // other way, by its absolute path or by its path from the build folder (../../base/x.cpp). A
  // file of another program (a test's header, a library built apart) may be spelled another
  // way, so a path that does not start with this file's root loses its leading "../" instead.
  static const char* self = __FILE__;
  static const char* tail = "base/diag.cpp";
  size_t selfLength = strlen(self);
  size_t tailLength = strlen(tail);
  if (selfLength >= tailLength && strcmp(self + selfLength - tailLength, tail) == 0) {
    size_t rootLength = selfLength - tailLength;
    if (rootLength > 0 && strncmp(file, self, rootLength) == 0) return file + rootLength;
  }
  while (strncmp(file, "../", 3) == 0) file += 3;
  return file;
}

void assertFailed(const char* expression, const char* function, const char* file, int line) {
  {
    ostringstream text;
    text << "BUG in zelk version " << ZELK_VERSION << ": " << "ASSERT " << expression << " failed in " << function
         << " at " << sourcePath(file) << ":" << line;
    cout << text.str() << endl;
  }  // nothing of this frame is left to destroy when the exception leaves it
  sysRaiseAssertion();
}

void debugLog(strview text) {
  if (BaseGlobals* g = base) {
    string& h = g->debugHistory;
    h.append(text);
    h.append("\n");
    if (h.length() > BaseGlobals::DEBUG_HISTORY_SIZE)
      h.erase(h.begin(), h.begin() + (h.length() - BaseGlobals::DEBUG_HISTORY_SIZE));
  }
  cout << "DEBUG: " << text << endl;
}

string formatErrorCode(uint32_t code) {
  // The system ends most messages with "\r\n" (some with a blank before it): the text goes
  // into the middle of a log line, so the line break and the blanks at its end are dropped.
  string message = sysErrorMessage(code);
  uint32_t n = message.length();
  while (n > 0 && (message[n - 1] == '\n' || message[n - 1] == '\r' || message[n - 1] == ' ')) --n;
  ostringstream text;
  text << code << ":" << strview(message.c_str(), n);
  return text.str();
}

string& lastErrorText(string& out, uint32_t code) {
  out = formatErrorCode(code ? code : sysLastError());
  return out;
}

string& wsaErrorText(string& out, uint32_t code) {
  out = formatErrorCode(code ? code : sysLastSocketError());
  return out;
}

uint32_t tickCount() { return sysTickCount(); }

uint64_t tickMicros() { return (uint64_t)sysTickCount() * 1000; }

static int32_t& traceDepth() {
  static int32_t fallback = 0;
  return base ? base->traceDepth : fallback;
}

static void traceLine(const char* arrow, const char* name) {
  int32_t indent = traceDepth() + 4;
  string line((uint32_t)(indent > 0 ? indent : 0), ' ');
  line.append(arrow);
  line.append(name ? name : "");
  cout << line << endl;
}

void traceEnter(const char* name) {
  traceLine("->", name);
  traceDepth() += 4;
}

void traceLeave(const char* name) {
  traceDepth() -= 4;
  traceLine("<-", name);
}

TraceScope::TraceScope(const char* n) : name(n) { traceEnter(name); }

TraceScope::~TraceScope() { traceLeave(name); }

Stopwatch::Stopwatch(const char* n) : name(n), start(tickMicros()) {}

Stopwatch::~Stopwatch() {
  double seconds = (double)(uint64_t)(tickMicros() - start) / 1000000.0;
  cout << name << ": " << seconds << endl;
}
