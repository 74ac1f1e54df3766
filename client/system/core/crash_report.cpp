// The crash report's text: formatting, reading back and the mail link.
#include "client/system/core/crash_report.h"
#include "base/fstream.h"
#include "base/version.h"
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

struct ExceptionNameRow {
  uint32_t code;
  const char* text;
};

const ExceptionNameRow exceptionNames[] = {
    {0x80000002u, "DATATYPE MISALIGNMENT"}, {0x80000003u, "BREAKPOINT"},
    {0xC0000005u, "ACCESS VIOLATION"},      {0xC000001Du, "ILLEGAL INSTRUCTION"},
    {0xC000008Du, "FLT DENORMAL OPERAND"},  {0xC000008Eu, "FLT DIVIDE BY ZERO"},
    {0xC000008Fu, "FLT INEXACT RESULT"},    {0xC0000090u, "FLT INVALID OPERATION"},
    {0xC0000091u, "FLT OVERFLOW"},          {0xC0000092u, "FLT STACK CHECK"},
    {0xC0000093u, "FLT UNDERFLOW"},         {0xC0000094u, "INT DIVIDE BY ZERO"},
    {0xC0000096u, "PRIV INSTRUCTION"},      {0xC00000FDu, "STACK OVERFLOW"},
};

// The support address of crash mails: a placeholder of the reserved ".example" domain until
// the maker names one (the subject's blanks are already encoded where it is built).
const char* const SUPPORT_ADDRESS = "support@zelk.example";

void writeHex(ostream& out, uint64_t value) {
  // Large enough for the longest value: 16 hex digits, or 20 decimal digits in writeDecimal(), and
  // the terminating zero.
  char text[24];
  int n = snprintf(text, sizeof text, "%" PRIx64, value);
  out.write(text, (unsigned)n);
}

void writeDecimal(ostream& out, uint64_t value) {
  char text[24];
  int n = snprintf(text, sizeof text, "%" PRIu64, value);
  out.write(text, (unsigned)n);
}

void writeRegister(ostream& out, const char* name, uint64_t value) {
  out << name;
  writeHex(out, value);
}

void writeAddressLine(ostream& out, uintptr_t address) {
  writeHex(out, address);
  out << "\n";
}

// The word at an address the caller checked to lie inside the stack.
uintptr_t wordAt(uintptr_t address) {
  uintptr_t word;
  // Copying the bytes avoids reading raw stack memory through a pointer of the wrong type or
  // alignment.
  memcpy(&word, reinterpret_cast<const void*>(address), sizeof word);
  return word;
}

}  // namespace

const char* exceptionName(uint32_t code) {
  for (const ExceptionNameRow& row : exceptionNames)
    if (row.code == code) return row.text;
  // Null tells writeCrashReport() to print the bare code instead.
  return nullptr;
}

string crashReportPath(const string& programDirectory) {
  string path(programDirectory);
  // Appended without a separator, so the directory passed in must already end with a backslash.
  path.append("data\\");
  path.append(CRASH_REPORT_FILE);
  return path;
}

bool isInModule(const vector<ModuleRecord>& modules, uintptr_t address) {
  for (const ModuleRecord& m : modules)
    if (m.start <= address && address <= m.end) return true;
  return false;
}

// Follows the chain of saved frame pointers: the word at a frame is the caller's frame, the word
// after it the return address. Addresses outside every module are left out of the result, but the
// walk goes on past them.
vector<uintptr_t> writeBacktrace(const vector<ModuleRecord>& modules, uintptr_t frame, uintptr_t low,
                                 uintptr_t stackTop) {
  vector<uintptr_t> result;
  const uintptr_t wordSize = sizeof(uintptr_t);
  // Both words of a frame must lie below stackTop. With 8-byte words and stackTop 0x2000, the last
  // frame accepted is 0x1FF0; for 0x1FF8 the return address would be read at 0x2000. The test of
  // stackTop against two words keeps the subtraction from wrapping.
  while (frame > low && frame % wordSize == 0 && stackTop >= 2 * wordSize && frame <= stackTop - 2 * wordSize) {
    uintptr_t returnAddress = wordAt(frame + wordSize);
    if (isInModule(modules, returnAddress)) result.push_back(returnAddress);
    uintptr_t next = wordAt(frame);
    // Callers lie at higher addresses, so each step must go up; this also ends the walk on a zero
    // or a loop in damaged data.
    if (next <= frame) break;
    frame = next;
  }
  return result;
}

vector<uintptr_t> crashBacktrace(const vector<ModuleRecord>& modules, uintptr_t framePointer, uintptr_t stackPointer,
                                 uintptr_t stackTop, bool* unreliable) {
  // Frames of the failing code lie at or above its stack pointer.
  uintptr_t low = stackPointer >= sizeof(uintptr_t) ? stackPointer - sizeof(uintptr_t) : 0;
  // The walk wants frames strictly above low, so low is one word under the stack pointer: for
  // 0x1000 it is 0xFF8, and a frame exactly at 0x1000 is still accepted.
  vector<uintptr_t> result = writeBacktrace(modules, framePointer, low, stackTop);
  if (unreliable) *unreliable = false;
  if (!result.empty()) return result;
  // The frame pointer led to no known code, so the stack is searched instead. The flag stays set
  // whatever the search finds, even nothing.
  if (unreliable) *unreliable = true;
  const uintptr_t wordSize = sizeof(uintptr_t);
  // Rounds up to a whole word: with 8-byte words 0x1003 becomes 0x1008.
  uintptr_t at = (stackPointer + wordSize - 1) / wordSize * wordSize;
  for (; stackTop >= wordSize && at <= stackTop - wordSize; at += wordSize) {
    uintptr_t word = wordAt(at);
    // Each word is first tried as the start of a frame chain. Two return addresses are required,
    // since a single one may be chance; a chain that long ends the search and follows the
    // addresses gathered so far.
    vector<uintptr_t> chain = writeBacktrace(modules, word, low, stackTop);
    if (chain.size() > 1) {
      for (uintptr_t a : chain) result.push_back(a);
      break;
    }
    // Otherwise a word that points into a module is taken as a possible return address; it may
    // just as well be a leftover or a function pointer, hence "unreliable".
    if (isInModule(modules, word)) result.push_back(word);
  }
  return result;
}

string moduleDisplayName(const string& name) {
  if ((name.find(".dll") >= 0 || name.find(".DLL") >= 0) && name.length() >= 4)
    return name.substr(0, name.length() - 4);
  return name;
}

void printModules(ostream& out, const vector<ModuleRecord>& modules, bool all, const vector<uintptr_t>& addresses) {
  out << "modules:" << "\n";
  vector<const ModuleRecord*> sorted;
  for (const ModuleRecord& m : modules) {
    // Without all, a module is listed only if one of the addresses falls within it, both ends
    // included.
    if (!all) {
      bool holds = false;
      for (uintptr_t a : addresses)
        if (m.start <= a && a <= m.end) holds = true;
      if (!holds) continue;
    }
    sorted.push_back(&m);
  }
  // Sorts pointers into the caller's vector, which stays in its own order; modules with the same
  // start keep their relative order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const ModuleRecord* a, const ModuleRecord* b) { return a->start < b->start; });
  for (const ModuleRecord* m : sorted) {
    writeHex(out, m->start);
    out << "-";
    writeHex(out, m->end);
    out << "\t" << m->name << "\n";
  }
}

void writeStackDump(ostream& out, const unsigned char* bytes, uint32_t n) {
  char text[4];
  for (uint32_t i = 0; i < n; ++i) {
    snprintf(text, sizeof text, "%02x", bytes[i]);
    out.write(text, 2);
    // Counted from 1: 20 bytes give a space after bytes 4, 8 and 12, a line end after 16, a space
    // after 20 and then the closing line end. The test for 16 must come first, as multiples of 16
    // are also multiples of 4.
    if ((i + 1) % 16 == 0)
      out << "\n";
    else if ((i + 1) % 4 == 0)
      out << " ";
  }
  out << "\n";
}

void writeCrashReport(ostream& out, const CrashRecord& r) {
  out << r.version << " ";
  if (const char* name = exceptionName(r.code)) {
    out << name;
  } else {
    // Code 0x1234 gives "UNKNOWN EXCEPTION 1234".
    out << "UNKNOWN EXCEPTION ";
    writeHex(out, r.code);
  }
  out << " at: ";
  writeHex(out, r.address);
  out << "\n\n";
  writeRegister(out, "rip=", r.rip);
  writeRegister(out, " eflags=", r.eflags);
  out << "\n";
  writeRegister(out, "rdi=", r.rdi);
  writeRegister(out, " rsi=", r.rsi);
  writeRegister(out, " rbp=", r.rbp);
  writeRegister(out, " rsp=", r.rsp);
  out << "\n";
  writeRegister(out, "rax=", r.rax);
  writeRegister(out, " rbx=", r.rbx);
  writeRegister(out, " rcx=", r.rcx);
  writeRegister(out, " rdx=", r.rdx);
  out << "\n" << "\n";
  out << "log:\n" << r.debugText;
  // Only prefixes the heading, which then reads "unreliable backtrace:".
  if (r.unreliable) out << "unreliable ";
  out << "backtrace:" << "\n";
  uint32_t n = r.backtrace.size();
  if (n > 100) {
    for (uint32_t i = 0; i < 50; ++i) writeAddressLine(out, r.backtrace[i]);
    out << "...\n";
    for (uint32_t i = n - 100; i < n; ++i) writeAddressLine(out, r.backtrace[i]);
  } else {
    for (uint32_t i = 0; i < n; ++i) writeAddressLine(out, r.backtrace[i]);
  }
  out << "\n";
  printModules(out, r.modules, false, r.backtrace);
  out << "\n";
  // crashClipboardText() looks for this word and cuts there, so a section written after it would
  // be missing from the clipboard text.
  out << "stack: ";
  writeDecimal(out, r.threadCount);
  out << " ";
  writeDecimal(out, r.stackDistance);
  out << "\n";
  // A null pointer counts as zero bytes, and the dump is then just its closing line end.
  writeStackDump(out, r.stackBytes, r.stackBytes ? r.stackByteCount : 0);
}

// Appends a line and "\r\n", growing the text by doubling (a report has thousands of lines).
static void appendLine(string& text, const string& line) {
  uint32_t needed = text.length() + line.length() + 2;
  if (text.capacity() < needed) text.reserve(needed > text.capacity() * 2 ? needed : text.capacity() * 2);
  text.append(line);
  text.append("\r\n");
}

// A file that cannot be opened gives an empty text, the same as an empty file.
string readCrashReport(const string& path) {
  string text;
  ifstream in(path);
  if (!in.is_open()) return text;
  string line;
  for (uint32_t count = 0; count < CRASH_REPORT_MAX_LINES; ++count) {
    // Cleared each time so that text found after a failed read is a real unfinished line and not
    // the previous one again.
    line.clear();
    getline(in, line);
    if (in.fail()) {
      // A last line without its line end still counts.
      if (!line.empty()) appendLine(text, line);
      break;
    }
    appendLine(text, line);
  }
  return text;
}

string crashClipboardText(const string& report) {
  // The position is kept signed because a negative one means the word is absent; the report is
  // then returned whole.
  int64_t at = report.find("stack:");
  if (at < 0) return report;
  return report.substr(0, (uint32_t)at);
}

string percentEncode(strview bytes) {
  static const char digits[] = "0123456789ABCDEF";
  string out;
  for (uint32_t i = 0; i < bytes.length; ++i) {
    // Made unsigned before the shift: a byte such as 0xE9 could be negative as a plain char and
    // index outside digits. Here it gives 14 and 9, so "%E9".
    unsigned char c = (unsigned char)bytes.data[i];
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (plain) {
      out.append(1, (char)c);
    } else {
      char escape[3] = {'%', digits[c >> 4], digits[c & 15]};
      out.append(escape, 3);
    }
  }
  return out;
}

string crashMailLink(const string& comment, const string& report) {
  // The untouched default comment says nothing, so it is left out and the body starts with the
  // line end.
  string body = comment == CRASH_DEFAULT_COMMENT ? string() : comment;
  body.append("\r\n");
  body.append(report);
  string link("mailto:");
  link.append(SUPPORT_ADDRESS);
  link.append("?Subject=The%20Zelk%20");
  link.append(percentEncode(clientVersion()));
  link.append("%20crash%20report");
  link.append("&Body=");
  link.append(percentEncode(body));
  // Measured after encoding, where one byte can take three characters: a line end alone becomes
  // "%0D%0A".
  if (link.length() > CRASH_MAIL_LINK_MAX) {
    // The cut must not split an escape: a "%" or "%X" left at the end would be a broken one.
    uint32_t n = CRASH_MAIL_LINK_MAX;
    // If the limit falls inside "%0D", a link ending in "%" loses 1 character and one ending in
    // "%0" loses 2; a complete "%0D" at the end stays. Every "%" here starts an escape, because
    // one in the text itself was encoded as "%25".
    if (link[n - 1] == '%')
      n -= 1;
    else if (link[n - 2] == '%')
      n -= 2;
    link = link.substr(0, n);
  }
  return link;
}
