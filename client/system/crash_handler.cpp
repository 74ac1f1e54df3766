// The crash handler on Win32: catching the exception, reading the failing thread's
// registers and stack, writing the report and restarting the program.
//
// The catching point is a vectored exception handler: under Wine the search through the
// frames of the program's own (ELF) code does not reliably reach the unhandled-exception
// filter, and an exception that reaches no handler starts the system debugger instead.
// The program itself handles no exceptions, so the vectored handler takes every exception
// of error severity (and the misalignment and breakpoint warnings), writes the report once
// and ends the process with the exception code: nothing is left to start a debugger or a
// dialog. The unhandled-exception filter is installed as well and shares the same path.
#include "client/system/crash_handler.h"
#include "base/diag.h"
#include "base/fstream.h"
#include "base/version.h"
#include "base/widestring.h"
#include "client/system/core/crash_report.h"
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

namespace {

string& programDirectoryOverride() {
  static string directory;
  return directory;
}

// The thread that is writing a report (0: none).
volatile LONG reportingThread = 0;

bool isFatal(uint32_t code) {
  // System codes of error severity; codes with the customer bit (C++ exceptions of other
  // runtimes, for instance) are left to whoever raised them.
  return (code & 0xF0000000u) == 0xC0000000u || code == 0x80000002u || code == 0x80000003u;
}

// The stack top of the calling thread: from the thread registry, else the main thread's;
// null when the thread is unknown.
void* stackTopOf(uint32_t threadId) {
  BaseGlobals* g = base;
  if (!g) return nullptr;
  auto it = g->threadMap.find(threadId);
  if (it != g->threadMap.end()) return it->value;
  if (threadId == g->mainThreadId) return g->mainStackMarker;
  return nullptr;
}

void writeReport(_EXCEPTION_POINTERS* exception, uint32_t threadId) {
  cout << "*** EXCEPTION" << endl;
  void* top = stackTopOf(threadId);
  if (!top) {
    cout << "unknown thread " << threadId << endl;
    return;
  }
  string directory = crashProgramDirectory();
  {
    ofstream file(crashReportPath(directory), ios::app);
    const EXCEPTION_RECORD* e = exception->ExceptionRecord;
    const CONTEXT* c = exception->ContextRecord;
    BaseGlobals* g = base;
    CrashRecord r;
    r.version = clientVersion();
    r.code = e->ExceptionCode;
    r.address = reinterpret_cast<uintptr_t>(e->ExceptionAddress);
    r.rip = c->Rip;
    r.eflags = c->EFlags;
    r.rdi = c->Rdi, r.rsi = c->Rsi, r.rbp = c->Rbp, r.rsp = c->Rsp;
    r.rax = c->Rax, r.rbx = c->Rbx, r.rcx = c->Rcx, r.rdx = c->Rdx;
    r.debugText = g->debugHistory;
    r.modules = g->modules;
    uintptr_t stackTop = reinterpret_cast<uintptr_t>(top);
    r.backtrace = crashBacktrace(r.modules, (uintptr_t)c->Rsp <= (uintptr_t)c->Rbp ? (uintptr_t)c->Rbp : 0,
                                 (uintptr_t)c->Rsp, stackTop, &r.unreliable);
    r.threadCount = g->threadMap.size();
    if (stackTop > c->Rsp) {
      r.stackDistance = stackTop - c->Rsp;
      r.stackBytes = reinterpret_cast<const unsigned char*>(c->Rsp);
      r.stackByteCount = (uint32_t)(r.stackDistance < CRASH_STACK_DUMP_MAX ? r.stackDistance : CRASH_STACK_DUMP_MAX);
    }
    writeCrashReport(file, r);
  }
  string program(directory);
  program.append("zelk.exe");
  WideString wide(program);
  ShellExecuteW(nullptr, L"open", reinterpret_cast<const WCHAR*>(wide.c_str()), L"--crashed", nullptr, SW_SHOWNORMAL);
}

struct OverflowReport {
  _EXCEPTION_POINTERS* exception;
  uint32_t threadId;
};

DWORD WINAPI overflowReportThread(void* parameter) {
  OverflowReport* job = static_cast<OverflowReport*>(parameter);
  writeReport(job->exception, job->threadId);
  return 0;
}

// Writes the report once per process; a failing thread's stack that overflowed leaves no
// room for it, so a fresh thread writes that one.
void reportOnce(_EXCEPTION_POINTERS* exception) {
  DWORD self = GetCurrentThreadId();
  LONG previous = InterlockedCompareExchange(&reportingThread, (LONG)self, 0);
  if (previous == (LONG)self) {
    // The handler itself failed: nothing more can be written.
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  }
  if (previous != 0) {
    // Another thread writes its report and ends the process.
    Sleep(INFINITE);
  }
  if (exception->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW) {
    OverflowReport job{exception, (uint32_t)self};
    HANDLE thread = CreateThread(nullptr, 1 << 20, overflowReportThread, &job, 0, nullptr);
    if (thread) {
      WaitForSingleObject(thread, 60000);
      CloseHandle(thread);
      return;
    }
  }
  writeReport(exception, (uint32_t)self);
}

LONG CALLBACK vectoredHandler(EXCEPTION_POINTERS* exception) {
  uint32_t code = exception->ExceptionRecord->ExceptionCode;
  if (!isFatal(code)) return EXCEPTION_CONTINUE_SEARCH;
  reportOnce(exception);
  TerminateProcess(GetCurrentProcess(), code);
  return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI unhandledFilter(EXCEPTION_POINTERS* exception) { return (LONG)crashHandler(exception); }

}  // namespace

void setCrashProgramDirectory(const string& directory) { programDirectoryOverride() = directory; }

string crashProgramDirectory() {
  if (!programDirectoryOverride().empty()) return programDirectoryOverride();
  WCHAR buffer[2048];
  DWORD n = GetModuleFileNameW(nullptr, buffer, 2048);
  if (n == 0 || n >= 2048) return string();
  string path = utf16ToUtf8(reinterpret_cast<const wchar16*>(buffer), (int)n);
  int64_t slash = -1;
  for (uint32_t i = 0; i < path.length(); ++i)
    if (path[i] == '\\') slash = i;
  return slash < 0 ? string() : path.substr(0, (uint32_t)slash + 1);
}

long crashHandler(_EXCEPTION_POINTERS* exception) {
  reportOnce(exception);
  return EXCEPTION_EXECUTE_HANDLER;
}

vector<ModuleRecord> listModules(ostream& out) {
  vector<ModuleRecord> modules;
  string error;
  if (!GetModuleHandleW(L"KERNEL32.DLL")) {
    out << "GetModuleHandle kernel32.dll: " << lastErrorText(error) << endl;
    return modules;
  }
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
  if (snapshot == INVALID_HANDLE_VALUE) {
    out << "CreateToolhelp32Snapshot: " << lastErrorText(error) << endl;
    return modules;
  }
  MODULEENTRY32W entry;
  entry.dwSize = sizeof entry;
  if (!Module32FirstW(snapshot, &entry)) {
    out << "Module32First: " << lastErrorText(error) << endl;
  } else {
    do {
      ModuleRecord m;
      m.start = reinterpret_cast<uintptr_t>(entry.modBaseAddr);
      m.end = m.start + entry.modBaseSize;
      m.name = moduleDisplayName(utf16ToUtf8(reinterpret_cast<const wchar16*>(entry.szModule)));
      modules.push_back(m);
      entry.dwSize = sizeof entry;
    } while (Module32NextW(snapshot, &entry));
  }
  CloseHandle(snapshot);
  return modules;
}

void printStartupModules(ostream& out) { printModules(out, listModules(out), true, vector<uintptr_t>()); }

void installCrashHandler(void* stackTop) {
  BaseGlobals* g = base;
  if (!g) return;
  g->mainStackMarker = stackTop;
  g->mainThreadId = GetCurrentThreadId();
  SetUnhandledExceptionFilter(unhandledFilter);
  static PVOID vectored = nullptr;
  if (!vectored) vectored = AddVectoredExceptionHandler(1, vectoredHandler);
  g->modules = listModules(cout);
}
