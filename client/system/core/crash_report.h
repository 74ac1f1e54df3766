// The crash report: what the crash handler (client/system/crash_handler.h) appends to "crash.txt" in
// the data directory when the client fails, how the report mode reads it back, and the
// mail link that carries it to the maker. Everything here is plain text work and builds in
// both configurations; reading the failing process's registers and stack is the handler's.
//
//   CrashRecord r;                   // filled from the exception by the handler
//   ofstream f(crashReportPath(dir), ios::app);
//   writeCrashReport(f, r);          // "1.0 ACCESS VIOLATION at: 401a2b\n\nrip=..."
//   ...
//   string text = readCrashReport(crashReportPath(dir));   // first 10,001 lines, "\r\n" each
#pragma once
#include "base/globals.h"
#include "base/ostream.h"
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

// The name of the report file inside the data directory.
constexpr const char* CRASH_REPORT_FILE = "crash.txt";
// The report mode shows at most this many lines of the file.
constexpr uint32_t CRASH_REPORT_MAX_LINES = 10001;
// At most this many bytes of the failing thread's stack go into a report.
constexpr uint32_t CRASH_STACK_DUMP_MAX = 10000;
// The comment field's text until the operator writes one.
constexpr const char* CRASH_DEFAULT_COMMENT = "Describe here what you were doing when this happened";
// Mail links are cut to this many bytes.
constexpr uint32_t CRASH_MAIL_LINK_MAX = 2000;

// The report's name of an exception code ("ACCESS VIOLATION"), or null for a code that has
// none.
const char* exceptionName(uint32_t code);

// The program directory's "data\crash.txt" (the directory ends in a backslash).
string crashReportPath(const string& programDirectory);

// True when start <= address <= end for one of the modules.
bool isInModule(const vector<ModuleRecord>& modules, uintptr_t address);

// The chain of saved frame pointers from `frame`: while the frame lies above `low` and its
// two words below `stackTop`, the word after the saved frame pointer (the return address)
// is taken when it lies in a module. The chain must climb: a saved frame pointer that does
// not lie above its frame ends the walk (a damaged stack cannot make it loop). Reads only
// memory between low and stackTop.
vector<uintptr_t> writeBacktrace(const vector<ModuleRecord>& modules, uintptr_t frame, uintptr_t low,
                                 uintptr_t stackTop);

// The backtrace of a report: the frame chain from the faulting frame pointer; when that
// yields nothing, *unreliable is set and the stack words from `stackPointer` up are
// scanned: a word from which the frame chain finds more than one address gives that chain
// and ends the scan, any other word that lies in a module is taken itself.
vector<uintptr_t> crashBacktrace(const vector<ModuleRecord>& modules, uintptr_t framePointer, uintptr_t stackPointer,
                                 uintptr_t stackTop, bool* unreliable);

// "modules:" and a line end, then "start-end\tname" (hexadecimal) per module, sorted by
// start address; unless `all`, only the modules that hold one of the addresses.
void printModules(ostream& out, const vector<ModuleRecord>& modules, bool all, const vector<uintptr_t>& addresses);

// A module's name as the report shows it: the last four characters dropped when the name
// contains ".dll" or ".DLL".
string moduleDisplayName(const string& name);

// Everything a report says about one crash.
struct CrashRecord {
  string version;
  uint32_t code = 0;
  uintptr_t address = 0;
  uint64_t rip = 0, eflags = 0, rdi = 0, rsi = 0, rbp = 0, rsp = 0, rax = 0, rbx = 0, rcx = 0, rdx = 0;
  string debugText;
  bool unreliable = false;  // the backtrace came from a scan of the stack
  vector<uintptr_t> backtrace;
  vector<ModuleRecord> modules;
  uint32_t threadCount = 0;
  // The failing thread's stack from its stack pointer up: the whole distance to the stack
  // top, and the bytes (at most CRASH_STACK_DUMP_MAX of them) that are dumped.
  uint64_t stackDistance = 0;
  const unsigned char* stackBytes = nullptr;
  uint32_t stackByteCount = 0;
};

// Writes one report: the version and exception line, the registers, "log:" with the debug
// text, the backtrace ("unreliable " before it when scanned; more than 100 addresses give
// the first 50, "..." and the last 100), the modules it touches, "stack: " with the thread
// count and the stack distance, and the hex dump of the stack bytes.
void writeCrashReport(ostream& out, const CrashRecord& record);

// The hex dump of a report: "%02x" per byte, a line end after every 16th byte and a blank
// after every 4th byte within a line, then a line end.
void writeStackDump(ostream& out, const unsigned char* bytes, uint32_t n);

// The report mode's text: the file's first CRASH_REPORT_MAX_LINES lines (read in text
// mode, each "\n" dropped), each followed by "\r\n". A missing file gives the empty text.
string readCrashReport(const string& path);

// What goes to the clipboard: the text up to the first "stack:" (all of it without one).
string crashClipboardText(const string& report);

// Percent-encoding byte by byte: ASCII letters, digits, "-" and "." stay, every other byte
// becomes "%" and two upper-case hexadecimal digits.
string percentEncode(strview bytes);

// The "mailto:" link that sends a report: the support address, the subject, "&Body=" and the
// encoded comment + "\r\n" + report (a comment still at its default text counts as empty);
// cut to CRASH_MAIL_LINK_MAX bytes.
string crashMailLink(const string& comment, const string& report);
