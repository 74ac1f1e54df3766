// The crash report's text: exception names, the backtrace walk over a stack built in
// memory, the module list, the whole report, reading the file back, and the mail link
// (checked against Python's urllib where the encoding is concerned).
#include "base/stringstream.h"
#include "base/version.h"
#include "client/system/core/crash_report.h"
#include "tests/client/local_paths.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Feeds hand-built crash records, module ranges and an array posing as a stack to the crash report
// functions and compares the text or address lists they return. The backtrace tests pass the real
// addresses of the array's words, so the walk reads live memory and the array must stay in place
// during the call. The report tests start from one sample record and change single fields. The
// last tests follow the finished text onwards: cut for the clipboard, read back from a file with
// CRLF line ends, and escaped into a mail link of limited length.
std::string str(const string& s) { return std::string(s.c_str(), s.length()); }

std::string reportOf(const CrashRecord& r) {
  ostringstream out;
  writeCrashReport(out, r);
  return str(out.str());
}

ModuleRecord module(uintptr_t start, uintptr_t end, const char* name) { return ModuleRecord{start, end, string(name)}; }

TEST(CrashReport, ExceptionNames) {
  struct Row {
    uint32_t code;
    const char* name;
  } rows[] = {{0x80000002u, "DATATYPE MISALIGNMENT"}, {0x80000003u, "BREAKPOINT"},
              {0xC0000005u, "ACCESS VIOLATION"},      {0xC000001Du, "ILLEGAL INSTRUCTION"},
              {0xC000008Du, "FLT DENORMAL OPERAND"},  {0xC000008Eu, "FLT DIVIDE BY ZERO"},
              {0xC000008Fu, "FLT INEXACT RESULT"},    {0xC0000090u, "FLT INVALID OPERATION"},
              {0xC0000091u, "FLT OVERFLOW"},          {0xC0000092u, "FLT STACK CHECK"},
              {0xC0000093u, "FLT UNDERFLOW"},         {0xC0000094u, "INT DIVIDE BY ZERO"},
              {0xC0000096u, "PRIV INSTRUCTION"},      {0xC00000FDu, "STACK OVERFLOW"},
              {0xC0000095u, nullptr},                 {0u, nullptr}};
  for (const Row& r : rows) {
    const char* got = exceptionName(r.code);
    // A null name in a row asks for a null result. The report then falls back to "UNKNOWN
    // EXCEPTION" and the code in hex, as a later test shows for 0xC0000095.
    if (!r.name)
      EXPECT_EQ(got, nullptr) << std::hex << r.code;
    else
      EXPECT_STREQ(got, r.name) << std::hex << r.code;
  }
}

TEST(CrashReport, ReportPathAndModuleNames) {
  // The relative path is appended directly, so the directory has to bring its own trailing
  // backslash.
  EXPECT_EQ(str(crashReportPath("C:\\zelk\\")), "C:\\zelk\\data\\crash.txt");
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {{"KERNEL32.DLL", "KERNEL32"}, {"ntdll.dll", "ntdll"}, {"zelk.exe", "zelk.exe"}, {"a.dll.mui", "a.dll"}, {"", ""}};
  // Only the last extension goes, in upper or lower case: "a.dll.mui" keeps its ".dll". The
  // program's own "zelk.exe" stays whole, and an empty name stays empty.
  for (const Row& r : rows) EXPECT_EQ(str(moduleDisplayName(r.in)), r.out) << r.in;
}

TEST(CrashReport, IsInModuleCountsBothEnds) {
  vector<ModuleRecord> modules;
  modules.push_back(module(0x1000, 0x2000, "a"));
  modules.push_back(module(0x5000, 0x5100, "b"));
  EXPECT_TRUE(isInModule(modules, 0x1000));
  EXPECT_TRUE(isInModule(modules, 0x2000));
  EXPECT_TRUE(isInModule(modules, 0x50ff));
  EXPECT_FALSE(isInModule(modules, 0xfff));
  EXPECT_FALSE(isInModule(modules, 0x2001));
  EXPECT_FALSE(isInModule(vector<ModuleRecord>(), 0x1000));
}

// A stack of words in memory: frames are pairs (saved frame pointer, return address).
struct FakeStack {
  // Unwritten words are zero, and a zero saved frame pointer ends a chain. The vector must not be
  // resized while a test holds addresses from at() or top().
  std::vector<uintptr_t> words = std::vector<uintptr_t>(64, 0);
  uintptr_t at(size_t i) const { return reinterpret_cast<uintptr_t>(&words[i]); }
  // One past the last word, the exclusive upper limit of the walk. It is computed from data()
  // because indexing words[64] would be out of range.
  uintptr_t top() const { return reinterpret_cast<uintptr_t>(words.data() + words.size()); }
  // Zero for next stands for a null link, so word 0 cannot be the target of a saved frame pointer.
  void frame(size_t i, size_t next, uintptr_t returnAddress) {
    words[i] = next == 0 ? 0 : at(next);
    words[i + 1] = returnAddress;
  }
};

TEST(CrashReport, BacktraceFollowsTheFrameChain) {
  vector<ModuleRecord> modules;
  modules.push_back(module(0x400000, 0x480000, "zelk.exe"));
  FakeStack s;
  s.frame(4, 10, 0x401000);
  s.frame(10, 20, 0x999999);  // outside every module: skipped
  s.frame(20, 30, 0x402000);
  s.frame(30, 0, 0x403000);   // a null saved frame pointer ends the chain
  // The arguments are the first frame, the low limit and the top. The walk visits words 4, 10, 20
  // and 30. The address 0x999999 is dropped but its frame's link is still followed, which leaves
  // three of four addresses.
  vector<uintptr_t> got = writeBacktrace(modules, s.at(4), s.at(0), s.top());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], 0x401000u);
  EXPECT_EQ(got[1], 0x402000u);
  EXPECT_EQ(got[2], 0x403000u);
  // A frame at or below the low limit, or too near the top, gives nothing.
  EXPECT_TRUE(writeBacktrace(modules, s.at(4), s.at(4), s.top()).empty());
  // Word 63 is the last one, so the return address of a frame there would lie at the top, outside
  // the stack.
  EXPECT_TRUE(writeBacktrace(modules, s.at(63), s.at(0), s.top()).empty());
  EXPECT_TRUE(writeBacktrace(modules, 0, 0, s.top()).empty());
  // One byte past a word: a misaligned frame pointer is refused even though it lies inside the
  // limits.
  EXPECT_TRUE(writeBacktrace(modules, s.at(4) + 1, s.at(0), s.top()).empty());
}

// A saved frame pointer that points at its own frame or below would walk forever.
TEST(CrashReport, BacktraceOfALoopingChainEnds) {
  vector<ModuleRecord> modules;
  modules.push_back(module(0x400000, 0x480000, "zelk.exe"));
  FakeStack s;
  s.frame(10, 10, 0x401000);
  // The return address is taken before the link is judged, so a frame that points at itself still
  // yields its one address.
  EXPECT_EQ(writeBacktrace(modules, s.at(10), s.at(0), s.top()).size(), 1u);
  s.frame(10, 20, 0x401000);
  // Callers' frames lie at higher addresses, so a link from word 20 down to word 6 ends the walk.
  // The result holds 0x401000 and 0x402000, and the frame at word 6 is not visited.
  s.frame(20, 6, 0x402000);
  s.frame(6, 10, 0x403000);
  EXPECT_EQ(writeBacktrace(modules, s.at(10), s.at(0), s.top()).size(), 2u);
}

TEST(CrashReport, ScannedBacktraceWhenTheFramePointerLeadsNowhere) {
  vector<ModuleRecord> modules;
  modules.push_back(module(0x400000, 0x480000, "zelk.exe"));
  FakeStack s;
  s.words[2] = 0x401111;  // a code address on the stack
  s.words[3] = 0x12345;   // noise
  s.frame(8, 16, 0x402000);
  s.frame(16, 0, 0x403000);
  s.words[5] = s.at(8);   // a word that starts a chain of two
  s.words[30] = 0x404000; // above the chain: not reached
  bool unreliable = false;
  // With a null frame pointer the stack is scanned upwards from word 1. Word 2 holds a code
  // address and is taken, word 3 is neither code nor a frame, and word 5 points to the frame at
  // word 8. From there the chain gives 0x402000 and 0x403000 and the scan is over.
  vector<uintptr_t> got = crashBacktrace(modules, 0, s.at(1), s.top(), &unreliable);
  EXPECT_TRUE(unreliable);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], 0x401111u);
  EXPECT_EQ(got[1], 0x402000u);
  EXPECT_EQ(got[2], 0x403000u);
  // With a good frame pointer the chain is reliable.
  got = crashBacktrace(modules, s.at(8), s.at(1), s.top(), &unreliable);
  EXPECT_FALSE(unreliable);
  // Only the chain from word 8 counts now; the loose code address in word 2 is left out.
  EXPECT_EQ(got.size(), 2u);
}

TEST(CrashReport, ModulesSortedAndFiltered) {
  vector<ModuleRecord> modules;
  modules.push_back(module(0x7000, 0x7fff, "ntdll"));
  modules.push_back(module(0x1000, 0x1fff, "zelk.exe"));
  modules.push_back(module(0x3000, 0x3fff, "user32"));
  vector<uintptr_t> addresses;
  addresses.push_back(0x7010);
  addresses.push_back(0x1000);
  ostringstream all, some;
  // The flag asks for the complete list; without it only modules that hold one of the addresses
  // are printed. 0x1000 is the very start of zelk.exe and counts as inside, while user32 holds
  // neither address. Both lists come out sorted by start address although the input is not.
  printModules(all, modules, true, addresses);
  printModules(some, modules, false, addresses);
  EXPECT_EQ(str(all.str()), "modules:\n1000-1fff\tzelk.exe\n3000-3fff\tuser32\n7000-7fff\tntdll\n");
  EXPECT_EQ(str(some.str()), "modules:\n1000-1fff\tzelk.exe\n7000-7fff\tntdll\n");
}

TEST(CrashReport, StackDumpOfFortyBytes) {
  unsigned char bytes[40];
  for (int i = 0; i < 40; ++i) bytes[i] = (unsigned char)(0xa0 + i);
  ostringstream out;
  writeStackDump(out, bytes, 40);
  std::string expected;
  char hex[4];
  for (int i = 0; i < 40; ++i) {
    snprintf(hex, sizeof hex, "%02x", bytes[i]);
    expected += hex;
    // A row's end takes a newline in place of the group's space, so the test for 16 has to come
    // before the one for 4.
    if ((i + 1) % 16 == 0)
      expected += "\n";
    else if ((i + 1) % 4 == 0)
      expected += " ";
  }
  // The third row stops after 8 bytes: it keeps the space behind its second group and still gets
  // its newline.
  expected += "\n";
  EXPECT_EQ(str(out.str()), expected);
  // Two full lines of 16 bytes and one of 8.
  EXPECT_EQ(str(out.str()).substr(0, 36), "a0a1a2a3 a4a5a6a7 a8a9aaab acadaeaf\n");
  // A full row is 32 hex digits, 3 spaces and a newline, 36 characters, so the third row starts at
  // 72.
  EXPECT_EQ(str(out.str()).substr(72), "c0c1c2c3 c4c5c6c7 \n");
}

CrashRecord sampleRecord() {
  CrashRecord r;
  r.version = "1.0";
  r.code = 0xC0000005u;
  r.address = 0x401a2b;
  r.rip = 0x401a2b;
  r.eflags = 0x10246;
  r.rdi = 1, r.rsi = 2, r.rbp = 0x22fe00, r.rsp = 0x22fdf0;
  r.rax = 0xa, r.rbx = 0xb, r.rcx = 0xc, r.rdx = 0xd;
  r.debugText = "first\nsecond\n";
  r.backtrace.push_back(0x401a2b);
  r.backtrace.push_back(0x7b001234);
  r.modules.push_back(module(0x400000, 0x480000, "zelk.exe"));
  r.modules.push_back(module(0x7b000000, 0x7b100000, "KERNEL32"));
  // Neither backtrace address falls into this range, so the module must not show up in the report.
  r.modules.push_back(module(0x6000000, 0x6100000, "unused"));
  r.threadCount = 2;
  return r;
}

TEST(CrashReport, WholeReport) {
  CrashRecord r = sampleRecord();
  unsigned char bytes[6] = {1, 2, 3, 4, 5, 0xff};
  // The record keeps only a pointer to the bytes, so the array has to live until the report is
  // written.
  r.stackBytes = bytes;
  r.stackByteCount = 6;
  r.stackDistance = 6;
  EXPECT_EQ(reportOf(r),
            "1.0 ACCESS VIOLATION at: 401a2b\n\n"
            "rip=401a2b eflags=10246\n"
            "rdi=1 rsi=2 rbp=22fe00 rsp=22fdf0\n"
            "rax=a rbx=b rcx=c rdx=d\n\n"
            "log:\nfirst\nsecond\n"
            "backtrace:\n401a2b\n7b001234\n\n"
            "modules:\n400000-480000\tzelk.exe\n7b000000-7b100000\tKERNEL32\n\n"
            "stack: 2 6\n"
            "01020304 05ff\n");
}

TEST(CrashReport, UnknownCodeAndUnreliableBacktrace) {
  CrashRecord r = sampleRecord();
  r.code = 0xC0000095u;
  r.unreliable = true;
  // Without addresses no module is matched either, and the module list shrinks to its heading.
  r.backtrace.clear();
  std::string text = reportOf(r);
  // rfind() with position 0 can match only at the start, which makes this a prefix check.
  EXPECT_EQ(text.rfind("1.0 UNKNOWN EXCEPTION c0000095 at: 401a2b\n\n", 0), 0u) << text;
  EXPECT_NE(text.find("second\nunreliable backtrace:\n\nmodules:\n\nstack: 2 0\n\n"), std::string::npos) << text;
}

TEST(CrashReport, LongBacktraceKeepsTheFirstFiftyAndTheLastHundred) {
  CrashRecord r = sampleRecord();
  r.backtrace.clear();
  for (uintptr_t i = 0; i < 150; ++i) r.backtrace.push_back(0x1000 + i);
  std::string text = reportOf(r);
  // 11 is the length of "backtrace:" and its newline. The cut ends before the blank line, so the
  // last address has no newline of its own.
  size_t from = text.find("backtrace:\n") + 11, to = text.find("\n\nmodules:");
  std::string lines = text.substr(from, to - from);
  std::vector<std::string> got;
  size_t p = 0;
  // The piece after the last newline is taken too: e then becomes the size, and p moves one past
  // it, which ends the loop.
  while (p <= lines.size()) {
    size_t e = lines.find('\n', p);
    if (e == std::string::npos) e = lines.size();
    got.push_back(lines.substr(p, e - p));
    p = e + 1;
  }
  // 50 addresses, the "..." line and 100 addresses. With 150 entries the two parts meet exactly:
  // 0x1000 + 49 is 0x1031 before the gap and 0x1000 + 50 is 0x1032 after it, so the gap line
  // appears although no address is lost.
  ASSERT_EQ(got.size(), 151u);
  EXPECT_EQ(got[0], "1000");
  EXPECT_EQ(got[49], "1031");
  EXPECT_EQ(got[50], "...");
  EXPECT_EQ(got[51], "1032");  // the last 100 start at index 150 - 100
  EXPECT_EQ(got[150], "1095");
  // Exactly 100 are written without the gap.
  r.backtrace.resize(100);
  EXPECT_EQ(reportOf(r).find("...\n"), std::string::npos);
}

TEST(CrashReport, ClipboardTextEndsBeforeTheStack) {
  // The cut is at the first line that starts with "stack:", and the newline before it is kept.
  // Text without such a line passes unchanged.
  EXPECT_EQ(str(crashClipboardText("a\nstack: 1 2\n00\nstack: x")), "a\n");
  EXPECT_EQ(str(crashClipboardText("no dump")), "no dump");
  EXPECT_EQ(str(crashClipboardText("")), "");
}

TEST(CrashReport, ReadingTheFileKeepsTheFirstLines) {
  clienttest::ScratchDirectory dir;
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + "\n";
  clienttest::writeFile(dir / "crash.txt", big);
  std::string text = str(readCrashReport(clienttest::clientPathOf(dir / "crash.txt")));
  std::string expected;
  for (int i = 0; i < 10001; ++i) expected += "line " + std::to_string(i) + "\r\n";
  EXPECT_EQ(text, expected);

  struct Row {
    const char* file;
    const char* text;
  } rows[] = {{"", ""}, {"a\n", "a\r\n"}, {"a\r\nb", "a\r\nb\r\n"}, {"\n\nc\n", "\r\n\r\nc\r\n"}};
  // LF and CRLF both come back as one CRLF, a last line without an end gets one, and blank lines
  // survive. An empty file gives no line at all.
  for (const Row& r : rows) {
    clienttest::writeFile(dir / "small.txt", r.file);
    EXPECT_EQ(str(readCrashReport(clienttest::clientPathOf(dir / "small.txt"))), r.text) << r.file;
  }
  EXPECT_EQ(str(readCrashReport(clienttest::clientPathOf(dir / "missing.txt"))), "");
}

TEST(CrashReport, PercentEncoding) {
  EXPECT_EQ(str(percentEncode("a Z-9.~_\r\n\xC3\xA9/%")), "a%20Z-9.%7E%5F%0D%0A%C3%A9%2F%25");
  EXPECT_EQ(str(percentEncode("")), "");
  // Against Python's quote with the same safe set (letters, digits, "-" and ".").
  std::string sample = "Tab\there \xff\x01 & = ? #";
  // Python's quote leaves "_" and "~" as they are while percentEncode() escapes them, so the
  // command replaces both afterwards.
  std::string command = "python3 -c \"import sys, urllib.parse; sys.stdout.write(urllib.parse.quote(bytes.fromhex(sys.argv[1]), "
                        "safe='').replace('_', '%5F').replace('~', '%7E'))\" ";
  char hex[3];
  // The sample travels as hex digits, so the shell sees none of its special characters. The loop
  // variable is unsigned because a negative char would be widened to eight digits by %02x.
  for (unsigned char c : sample) {
    snprintf(hex, sizeof hex, "%02x", c);
    command += hex;
  }
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string python;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) python.append(buffer, n);
  ASSERT_EQ(pclose(p), 0);
  EXPECT_EQ(str(percentEncode(strview(sample.data(), (uint32_t)sample.size()))), python);
}

TEST(CrashReport, MailLink) {
  std::string prefix = std::string("mailto:support@zelk.example?Subject=The%20Zelk%20") + ZELK_VERSION + "%20crash%20report&Body=";
  // The default comment is sent empty.
  EXPECT_EQ(str(crashMailLink(CRASH_DEFAULT_COMMENT, "r\xC3")), prefix + "%0D%0Ar%C3");
  // The comment and the report are joined by one CRLF, escaped as %0D%0A.
  EXPECT_EQ(str(crashMailLink("it broke", "x")), prefix + "it%20broke%0D%0Ax");
  // Cut to 2000 bytes, never inside an escape.
  for (int pad = 0; pad < 3; ++pad) {
    // Each escape is three bytes long, so paddings of 0, 1 and 2 put the limit at each possible
    // place within an escape.
    std::string report(pad, 'a');
    report += std::string(3000, ' ');
    std::string link = str(crashMailLink("", string(report.c_str())));
    EXPECT_LE(link.size(), 2000u);
    // Dropping a split escape costs at most two bytes, so the length cannot fall below 1998.
    EXPECT_GE(link.size(), 1998u);
    EXPECT_EQ(link.substr(link.size() - 3), "%20") << pad;
  }
}

}  // namespace
