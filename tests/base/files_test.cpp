// The file tool on real files (natively through POSIX, under wine through the wide Win32
// calls): path texts, tree copy, moves across directories, deletion, names outside ASCII,
// sizes beyond 4 GiB, the walker, temporary names and directories, the log lines, the
// clean-up between client processes and starting a program that records its arguments.
#include "base/files.h"
#include "base/ostream.h"
#include "base/regexp.h"
#include "loop_test_util.h"
#include "test_files.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The helper program, named by the test run's environment (tests/base/CMakeLists.txt).
#define FILES_CHILD ::zelktest::testEnv("FILES_CHILD")

namespace {
namespace fs = std::filesystem;
std::string S(const string& s) { return std::string(s.data(), s.length()); }
string P(const std::string& s) { return string(s.c_str(), (uint32_t)s.size()); }

// A private directory; paths for the product (backslash separators) and for the test side.
class Dir {
public:
  std::string local(const std::string& rel = "") const {
    std::string r = dir.localPath();
    if (!rel.empty()) r += "/" + rel;
    return r;
  }
  // The local path as the C++ library's file system calls take it (the names are UTF-8).
  fs::path fsPath(const std::string& rel = "") const { return fs::u8path(local(rel)); }
  string host(const std::string& rel = "") const {
    std::string h = testfiles::hostPath(dir.localPath());
    std::string r = rel;
    for (char& c : r)
      if (c == '/') c = '\\';
    return P(rel.empty() ? h : h + "\\" + r);
  }
  void write(const std::string& rel, const std::string& bytes) const {
    fs::create_directories(fsPath(rel).parent_path());
    testfiles::writeAll(local(rel), bytes);
  }

private:
  testfiles::TempDir dir;
};

typedef looptest::CoutCapture Capture;

std::set<std::string> listTree(const fs::path& root) {
  std::set<std::string> r;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).generic_u8string();
    r.insert(rel + (e.is_directory() ? "/" : "=" + testfiles::readAll(e.path().u8string())));
  }
  return r;
}

bool waitFor(const std::string& path, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (fs::exists(fs::u8path(path))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// What the helper program wrote to its standard output, run to its end with the arguments.
std::string childOutput(const std::vector<std::string>& args) { return testhost::runProgram(FILES_CHILD, args).out; }
}  // namespace

TEST(FilePaths, Texts) {
  EXPECT_EQ(S(appendSeparator(string("C:\\a"))), "C:\\a\\");
  EXPECT_EQ(S(appendSeparator(string("C:\\a\\"))), "C:\\a\\");
  EXPECT_EQ(S(appendSeparator(string())), "\\");
  EXPECT_EQ(S(fileName(string("C:\\a\\b\\"))), "b");
  EXPECT_EQ(S(fileName(string("C:\\a\\b.txt"))), "b.txt");
  EXPECT_EQ(S(fileName(string("b"))), "");
  EXPECT_EQ(S(fileName(string())), "");
  EXPECT_EQ(S(parentDirectory(string("C:\\a\\b"))), "C:\\a\\");
  EXPECT_EQ(S(parentDirectory(string("C:\\a\\b\\"))), "C:\\a\\");
  EXPECT_EQ(S(parentDirectory(string("b"))), "");
  EXPECT_EQ(S(toSlashPath(string("new\\bin\\x.dll"))), "new/bin/x.dll");
  struct Case {
    std::string name, safe;
  } cases[] = {
      {"a:b?.txt", "a-b-.txt"}, {".", "-"}, {"..", "--"}, {"...", "..."}, {"\"*/:<>?\\|", "---------"},
      {std::string("a\tb\x01\x7f", 5), "a-b-\x7f"}, {"gr\xc3\xbc\xc3\x9f" "e", "gr\xc3\xbc\xc3\x9f" "e"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(S(sanitizeFileName(P(c.name))), c.safe) << c.name;
  EXPECT_FALSE(currentDirectory().empty());
  string t = tempPath();
  ASSERT_GE(t.length(), 2u);
#ifndef ZELK_NATIVE
  EXPECT_EQ(S(t).substr(t.length() - 2), "\\\\");  // the system's separator and one more
#endif
}

TEST(FileTree, TestsAndSizes) {
  Dir d;
  d.write("f.txt", "12345");
  fs::create_directories(d.fsPath("sub/deeper"));
  d.write("sub/g.bin", std::string(1000, 'x'));
  d.write("sub/deeper/h", "ab");
  EXPECT_TRUE(exists(d.host("f.txt")));
  EXPECT_FALSE(isDirectory(d.host("f.txt")));
  EXPECT_TRUE(isDirectory(d.host("sub")));
  EXPECT_FALSE(exists(d.host("missing")));
  EXPECT_EQ(fileSize(d.host("f.txt")), 5);
  EXPECT_EQ(fileSize(d.host("missing")), -1);
  EXPECT_EQ(pathSize(d.host()), 1007);
  EXPECT_FALSE(isDirectoryEmpty(d.host("sub")));
  fs::create_directories(d.fsPath("empty"));
  EXPECT_TRUE(isDirectoryEmpty(d.host("empty")));
  EXPECT_TRUE(isDirectoryEmpty(d.host("missing")));
}

// Sizes whose low 32 bits are all ones are sizes, not failures (sparse files).
TEST(FileTree, LargeSizes) {
  Dir d;
  for (uint64_t size : {0xFFFFFFFFull, 0x1FFFFFFFFull}) {
    std::string name = "big" + std::to_string(size);
    d.write(name, "");
    fs::resize_file(d.fsPath(name), size);
    EXPECT_EQ(fileSize(d.host(name)), (int64_t)size);
  }
}

TEST(FileTree, WalkerOrderAndRecursion) {
  Dir d;
  d.write("d/f", "1");
  d.write("d/e/g", "2");
  d.write("top", "3");
  Ptr<DirectoryIterator> flat = new DirectoryIterator(d.host(), false);
  std::multiset<std::string> names;
  for (string n = flat->next(); !n.empty(); n = flat->next()) names.insert(S(n));
  EXPECT_EQ(names, (std::multiset<std::string>{"d", "top"}));
  EXPECT_TRUE(flat->next().empty());  // stays at the end

  Ptr<DirectoryIterator> deep = new DirectoryIterator(d.host("d"), true);
  std::vector<std::string> seen;
  for (string n = deep->next(); !n.empty(); n = deep->next()) seen.push_back(S(n));
  ASSERT_EQ(seen.size(), 3u);
  // A subdirectory's name comes before its entries.
  auto at = [&](const std::string& n) { return std::find(seen.begin(), seen.end(), n) - seen.begin(); };
  EXPECT_LT(at("e"), at("e\\g"));
  EXPECT_LT(at("f"), 3);

  Ptr<DirectoryIterator> missing = new DirectoryIterator(d.host("nothing"), true);
  EXPECT_TRUE(missing->next().empty());
}

TEST(FileTree, CopyMoveDeleteWithNamesOutsideAscii) {
  Dir d;
  const std::string umlaut = "gr\xc3\xbc\xc3\x9f" "e", japanese = "\xe6\x97\xa5\xe6\x9c\xac", emoji = "\xf0\x9f\x98\x80";
  d.write("src/" + umlaut + ".txt", "hello");
  d.write("src/" + japanese + "/" + emoji + "/deep.bin", std::string("\0\1\2", 3));
  d.write("src/" + japanese + "/plain", "p");
  fs::create_directories(d.fsPath("src/empty dir"));
  auto want = listTree(d.fsPath("src"));

  EXPECT_TRUE(copyTree(d.host("src"), d.host("copy")));
  EXPECT_EQ(listTree(d.fsPath("copy")), want);
  EXPECT_EQ(pathSize(d.host("copy")), 9);

  // A move across directories, of a file and of a tree.
  fs::create_directories(d.fsPath("other"));
  EXPECT_TRUE(moveFile(d.host("copy/" + umlaut + ".txt"), d.host("other/" + emoji + ".txt")));
  EXPECT_EQ(testfiles::readAll(d.local("other/" + emoji + ".txt")), "hello");
  EXPECT_FALSE(fs::exists(d.fsPath("copy/" + umlaut + ".txt")));
  EXPECT_TRUE(moveFile(d.host("copy/" + japanese), d.host("other/moved")));
  EXPECT_EQ(testfiles::readAll(d.local("other/moved/" + emoji + "/deep.bin")), std::string("\0\1\2", 3));
  // The target is replaced.
  d.write("other/target", "old");
  d.write("other/source", "new");
  EXPECT_TRUE(moveFile(d.host("other/source"), d.host("other/target")));
  EXPECT_EQ(testfiles::readAll(d.local("other/target")), "new");

  EXPECT_TRUE(deleteFile(d.host("other/" + emoji + ".txt")));
  EXPECT_FALSE(fs::exists(d.fsPath("other/" + emoji + ".txt")));
  EXPECT_TRUE(deleteFile(d.host("other/nothing")));  // nothing there: true

  {
    Capture log;
    EXPECT_TRUE(deleteNode(d.host("src")));
    EXPECT_NE(log.str().find("filetool: deleteNode " + S(d.host("src"))), std::string::npos);
    EXPECT_NE(log.str().find("filetool: deleteDirectory: "), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(d.fsPath("src")));
  EXPECT_TRUE(deleteNode(d.host("src")));  // a missing path deletes nothing and is true
  EXPECT_TRUE(fs::exists(d.fsPath("other/moved/plain")));

  EXPECT_TRUE(clearDirectory(d.host("other")));
  EXPECT_TRUE(fs::exists(d.fsPath("other")));
  EXPECT_TRUE(fs::is_empty(d.fsPath("other")));
  EXPECT_FALSE(clearDirectory(string()));
}

TEST(FileTree, FailuresAreLoggedOnce) {
  Dir d;
  d.write("file", "x");
  {
    Capture log;
    EXPECT_FALSE(copyFile(d.host("missing"), d.host("to")));
    std::string text = log.str();
    EXPECT_EQ(text.rfind("copy file: " + S(d.host("missing")) + "->" + S(d.host("to")) + ": ", 0), 0u) << text;
    EXPECT_EQ(text.find("copy file: ", 1), std::string::npos) << text;  // one line, no second report
  }
  {
    Capture log;
    EXPECT_FALSE(moveFile(d.host("missing"), d.host("to")));
    std::string text = log.str();
    EXPECT_EQ(text.rfind("move file: ", 0), 0u) << text;
    EXPECT_NE(text.find("copy file: "), std::string::npos) << text;  // the fallback's own failure
    EXPECT_FALSE(fs::exists(d.fsPath("to")));
  }
  {
    Capture log;
    EXPECT_FALSE(createDirectoryParents(d.host("file/x/y")));
    EXPECT_EQ(log.str(), "filetool: createDirectoryParents(" + S(d.host("file/x/y")) + "): not a directory: " + S(d.host("file")) + "\n");
  }
  EXPECT_TRUE(createDirectoryParents(d.host("x/y/z")));
  EXPECT_TRUE(fs::is_directory(d.fsPath("x/y/z")));
  EXPECT_TRUE(createDirectoryParents(d.host("x/y/z")));  // already there
  EXPECT_TRUE(createDirectory(d.host("x")));
  {
    Capture log;
    EXPECT_FALSE(createDirectory(d.host("missing/deeper")));
    EXPECT_EQ(log.str().rfind("create directory " + S(d.host("missing/deeper")) + ": ", 0), 0u) << log.str();
  }
}

// A symbolic link that the host makes (the C++ library of the Windows program makes none).
static void hostLink(const std::string& target, const std::string& link) {
  ASSERT_EQ(testfiles::shell("ln -s " + testfiles::shellWord(target) + " " + testfiles::shellWord(link)), 0) << link;
}

// The walks do not enter links to directories, and deletion never removes what they point to.
// A symbolic link stands for a junction: Wine shows it as a reparse point, natively it is one.
// (That deletion removes the link itself, and links to files: files_unixfs_test.cpp.)
TEST(FileTree, DirectoryLinksAreNotFollowed) {
  Dir d, outside;
  outside.write("precious/file", "keep me");
  d.write("tree/own", "x");
  hostLink(outside.local("precious"), d.local("tree/link"));
  EXPECT_EQ(pathSize(d.host("tree")), 1);
  Ptr<DirectoryIterator> it = new DirectoryIterator(d.host("tree"), true);
  int count = 0;
  for (string n = it->next(); !n.empty(); n = it->next()) ++count;
  EXPECT_EQ(count, 2);  // own, link; nothing below the link
  EXPECT_FALSE(copyTree(d.host("tree"), d.host("copy")));  // the link is reported, not copied
  deleteNode(d.host("tree"));
  EXPECT_FALSE(fs::exists(d.fsPath("tree/own")));
  EXPECT_EQ(testfiles::readAll(outside.local("precious/file")), "keep me");
  hostLink(outside.local("precious"), d.local("solo"));
  deleteNode(d.host("solo"));
  deleteDirectory(d.host("solo"));
  EXPECT_EQ(testfiles::readAll(outside.local("precious/file")), "keep me");
}

TEST(TempFiles, NamesAndDirectories) {
  Dir d;
  string a = makeTempFileName(d.host() + "\\", string()), b = makeTempFileName(d.host() + "\\", string("zip"));
  EXPECT_NE(S(a), S(b));
  Ptr<Regexp> pattern = createRegexp(string(TEMP_NAME_PATTERN));
  ASSERT_TRUE(pattern->isValid());
  EXPECT_TRUE(pattern->matches(fileName(a)));
  EXPECT_TRUE(pattern->matches(fileName(b)));
  EXPECT_EQ(S(b).substr(b.length() - 8), ".tmp.zip");
  // The counter rises by one, so names made in the same millisecond still differ.
  std::string na = S(fileName(a)), nb = S(fileName(b));
  EXPECT_EQ(na.substr(0, na.find('.')), nb.substr(0, nb.find('.')));  // the same process id
  auto counter = [](const std::string& n) {
    size_t end = n.find(".tmp"), start = n.rfind('.', end - 1) + 1;
    return strtoul(n.substr(start, end - start).c_str(), nullptr, 16);
  };
  EXPECT_EQ(counter(nb), counter(na) + 1);
  // Foreign names that merely contain the word are not temporary names.
  for (const char* foreign : {"my-zelk-notes.tmp", "zelk.tmp", "zelk1.tmp", "zelkx.0000000g.1.tmp", "xzelk1.00000001.1.tmp", "zelk-tempdir.lock"})
    EXPECT_FALSE(pattern->matches(string(foreign))) << foreign;
  for (const char* own : {"zelk1f34.00a1b2c3.7.tmp", "zelk1.00000000.a.tmp.zip", "zelkffff.ffffffff.ffffffff.tmp"})
    EXPECT_TRUE(pattern->matches(string(own))) << own;

  string dirPath;
  {
    Ptr<TempDirectory> t = new TempDirectory(string("test"));
    dirPath = t->path();
    EXPECT_EQ(dirPath.back(), '\\');
    EXPECT_TRUE(isDirectory(dirPath));
    EXPECT_TRUE(createDirectoryParents(dirPath + "a\\b"));
    EXPECT_TRUE(copyFile(P(FILES_CHILD), dirPath + "a\\b\\copy"));
  }
  EXPECT_FALSE(exists(dirPath));
}

TEST(Programs, SplitCommandLine) {
  struct Case {
    const char* line;
    const char* program;
    const char* parameters;
  } cases[] = {
      {"\"C:\\Program Files\\x.exe\" -a \"b c\"", "C:\\Program Files\\x.exe", " -a \"b c\""},
      {"ping 10.0.0.1 -t", "ping", "10.0.0.1 -t"},
      {"notepad", "notepad", ""},
      {"\"unclosed path", "\"unclosed path", ""},
      {"\"only\"", "only", ""},
  };
  for (const Case& c : cases) {
    string program, parameters;
    splitCommandLine(string(c.line), program, parameters);
    EXPECT_EQ(S(program), c.program) << c.line;
    EXPECT_EQ(S(parameters), c.parameters) << c.line;
  }
}

// executeCommand starts the helper, which records the arguments it received; the program
// path has blanks and letters outside ASCII, so it must be quoted. The helper receives the
// password given as a secret; the log line shows it masked.
TEST(Programs, ExecuteCommandPassesArguments) {
  Dir d;
  std::string programDir = "dir with blanks \xc3\xa4";
  fs::create_directories(d.fsPath(programDir));
  // The copy keeps the file name's ending ("files child", ".exe" or ".exe.so").
  std::string file = testhost::programFile(FILES_CHILD);
  std::string programName = "files child" + file.substr(file.rfind("files_child") + 11);
  fs::copy_file(fs::u8path(file), d.fsPath(programDir + "/" + programName));
  std::string out = d.local("args.txt");
  string line = "\"" + d.host(programDir + "/" + programName) + "\" record " + P(out) + " first \"second word\" \xc3\xbc pw=s3cr3t";
  {
    Capture log;
    vector<string> secrets;
    secrets.push_back(string("s3cr3t"));
    EXPECT_EQ(executeCommand(line, secrets), 0);
    EXPECT_NE(log.str().find("execute: '" + S(d.host(programDir + "/" + programName)) + "' with ' record "), std::string::npos) << log.str();
    EXPECT_NE(log.str().find(" first \"second word\" \xc3\xbc pw=******'"), std::string::npos) << log.str();
    EXPECT_EQ(log.str().find("s3cr3t"), std::string::npos) << log.str();
  }
  ASSERT_TRUE(waitFor(out, 30));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(testfiles::readAll(out), "first\nsecond word\n\xc3\xbc\npw=s3cr3t\n");

  // A missing program gives the shell's error result and the log line.
  Capture log;
  intptr_t r = executeCommand("\"" + d.host("no such program") + "\" x");
  EXPECT_GT(r, 0);
  EXPECT_LE(r, 32);
  EXPECT_NE(log.str().find("\nexecute: " + std::to_string(r) + ":"), std::string::npos) << log.str();
  EXPECT_EQ(executeCommand(string()), 0);
}

// Two client processes and the lock-file rule: the first client to start cleans the
// leftovers of earlier runs (and only names that temporary files get); a second client
// started while it runs leaves the temp directory alone; a client cleans at most once.
TEST(TempFiles, CleanUpBetweenClients) {
  Dir temp, control;
  std::string tempHost = S(temp.host()) + "\\";
  auto leftover = [&](const std::string& name, bool directory) {
    if (directory) temp.write(name + "/inner/file", "x");
    else temp.write(name, "x");
  };
  leftover("zelk1f34.00a1b2c3.7.tmp", false);
  leftover("zelkab.00000001.2.tmp.zip", true);
  leftover("my-zelk-notes.tmp", false);  // foreign, merely contains the word
  leftover("zelk.backup.tmp.txt", false);

  // Client A starts alone: it cleans and then keeps running.
  std::string stopA = control.local("stopA");
  testhost::HostProcess a;
  std::string why;
  ASSERT_TRUE(a.startProgram(FILES_CHILD, {"clean", tempHost, stopA}, why)) << why;
  std::string outA;
  char buffer[512];
  for (int n; outA.find("cleaned\n") == std::string::npos && (n = a.read(buffer, sizeof buffer, 60000)) > 0;)
    outA.append(buffer, (size_t)n);
  EXPECT_NE(outA.find("WARNING: leftover temp node zelk1f34.00a1b2c3.7.tmp"), std::string::npos) << outA;
  EXPECT_NE(outA.find("WARNING: leftover temp node zelkab.00000001.2.tmp.zip"), std::string::npos) << outA;
  EXPECT_EQ(outA.find("my-zelk-notes"), std::string::npos) << outA;
  EXPECT_FALSE(fs::exists(temp.fsPath("zelk1f34.00a1b2c3.7.tmp")));
  EXPECT_FALSE(fs::exists(temp.fsPath("zelkab.00000001.2.tmp.zip")));
  EXPECT_TRUE(fs::exists(temp.fsPath("my-zelk-notes.tmp")));
  EXPECT_TRUE(fs::exists(temp.fsPath("zelk.backup.tmp.txt")));
  EXPECT_TRUE(fs::exists(temp.fsPath("zelk-tempdir.lock")));

  // Client B starts while A runs: A's temporary files stay.
  leftover("zelk99.00000002.1.tmp", false);
  std::string outB = childOutput({"clean-twice", tempHost});
  EXPECT_EQ(outB.substr(outB.rfind('\n', outB.size() - 2) + 1), "kept\n") << outB;
  EXPECT_TRUE(fs::exists(temp.fsPath("zelk99.00000002.1.tmp")));

  fs::create_directories(control.fsPath(""));
  testfiles::writeAll(stopA, "stop");
  EXPECT_EQ(a.wait(60000), 0);

  // With A gone, the next client cleans once, and not again in the same process.
  std::string outC = childOutput({"clean-twice", tempHost});
  EXPECT_NE(outC.find("WARNING: leftover temp node zelk99.00000002.1.tmp"), std::string::npos) << outC;
  EXPECT_EQ(outC.substr(outC.rfind('\n', outC.size() - 2) + 1), "kept\n") << outC;
  EXPECT_FALSE(fs::exists(temp.fsPath("zelk99.00000002.1.tmp")));
  EXPECT_TRUE(fs::exists(temp.fsPath("my-zelk-notes.tmp")));
}

TEST(FileDiagnostics, DumpTree) {
  Dir d;
  d.write("a/b.txt", "1234");
  d.write("c", "");
  Capture log;
  dumpTree(d.host(), 0);
  std::string text = log.str();
  EXPECT_NE(text.find("  " + S(d.host("c")) + " 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    " + S(d.host("a/b.txt")) + " 4\n"), std::string::npos) << text;
}

TEST(FileDiagnostics, ScanRecordFile) {
  auto u32 = [](uint32_t v) { return std::string{(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)}; };
  auto record = [&](uint16_t type, const std::string& body) {
    return std::string{(char)type, (char)(type >> 8)} + u32((uint32_t)body.size()) + body;
  };
  std::string first(32, '\0');
  first.replace(16, 4, u32(0x11223344));
  first.replace(20, 4, u32(77));
  std::string bytes = std::string(8, 'H') + record(5, "skip") + record(0x12, first + "tail") + record(0x18, std::string("label\0rest", 10));
  Dir d;
  d.write("rec", bytes);
  auto scan = [&](const std::string& content, uint32_t* firstOut, string* text) {
    d.write("rec", content);
    FILE* f = fopen(d.local("rec").c_str(), "rb");
    uint32_t r = scanRecordFile(f, firstOut, text);
    fclose(f);
    return r;
  };
  uint32_t firstValue = 0;
  string text;
  EXPECT_EQ(scan(bytes, &firstValue, &text), 0x11223344u);
  EXPECT_EQ(firstValue, 77u);
  EXPECT_EQ(S(text), "label");
  firstValue = 0;
  EXPECT_EQ(scan(bytes, &firstValue, nullptr), 0x11223344u);  // stops at the first result
  // The text before the result: it reads on until it finds one.
  std::string textFirst = std::string(8, 'H') + record(0x18, "early") + record(1, first);
  EXPECT_EQ(scan(textFirst, &firstValue, &text), 0x11223344u);
  EXPECT_EQ(S(text), "early");
  EXPECT_EQ(scan(std::string(8, 'H') + record(5, "x"), &firstValue, &text), 0u);       // none found
  EXPECT_EQ(scan(bytes.substr(0, bytes.size() - 3), &firstValue, &text), 0u);          // cut short
  EXPECT_EQ(scan(std::string(8, 'H') + record(1, "short"), &firstValue, nullptr), 0u); // too short to hold it
  EXPECT_EQ(scanRecordFile(nullptr, nullptr, nullptr), 0u);
}
