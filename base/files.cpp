/*
 * Builds the program's file operations, temporary names and program starts on the sys calls, and
 * logs what fails. Tree operations walk one level with a DirectoryIterator, whose empty name means
 * the end, and recurse through their own calls. They ask sysPathKind about each path so that a
 * directory link met on the way is not entered. Deletion runs from deleteNode to deleteDirectory
 * to clearDirectory, which calls deleteDirectory again for subdirectories; moveFile falls back on
 * copyTree and deleteNode. Error codes are fetched right after the failed call, since later calls
 * may overwrite them.
 */
#include "base/files.h"
#include "base/diag.h"
#include "base/diag_sys.h"
#include "base/files_sys.h"
#include "base/format.h"
#include "base/log.h"
#include "base/regexp.h"
#include <cinttypes>
#include <cstring>

namespace {

// One log line: the words, then the error text of the code that the failed call left
// (taken right after the call, before the words are built).
void logFailure(const string& words, uint32_t code) {
  string error;
  logLine(words + lastErrorText(error, code));
}

bool isLinkKind(uint32_t kind) { return (kind & SYS_PATH_LINK) != 0; }

// The temp-name counter of the process.
uint32_t tempCounter = 0;

}  // namespace

// ---- paths ---------------------------------------------------------------------------------

string appendSeparator(const string& path) {
  // An empty path becomes a lone backslash, so a caller for whom that matters has to test for
  // empty first.
  if (!path.empty() && path.back() == '\\') return path;
  return path + "\\";
}

namespace {
// The path without one trailing backslash.
strview withoutTrailingSeparator(const string& path) {
  uint32_t n = path.length();
  if (n && path[n - 1] == '\\') --n;
  return strview(path.data(), n);
}
}  // namespace

string fileName(const string& path) {
  // Without its trailing separator "C:\a\b\" gives "b". A path that holds no backslash gives an
  // empty string, not itself.
  strview p = withoutTrailingSeparator(path);
  int64_t slash = rfindChar(p.data, p.length, '\\', p.length);
  if (slash < 0) return string();
  return string(p.data + slash + 1, p.length - (uint32_t)slash - 1);
}

string parentDirectory(const string& path) {
  strview p = withoutTrailingSeparator(path);
  int64_t slash = rfindChar(p.data, p.length, '\\', p.length);
  if (slash < 0) return string();
  // The separator stays in the result: "C:\a\b\" gives "C:\a\". For "C:\" no backslash is left
  // after trimming, so the result is empty.
  return string(p.data, (uint32_t)slash + 1);
}

string toSlashPath(const string& path) {
  string s(path);
  for (uint32_t i = 0; i < s.length(); ++i)
    if (s[i] == '\\') s[i] = '/';
  return s;
}

string sanitizeFileName(const string& name) {
  string s(name);
  for (uint32_t i = 0; i < s.length(); ++i) {
    // The unsigned value matters: as a negative char, each byte of a multi-byte UTF-8 sequence
    // would pass for a control character and be replaced.
    unsigned char c = (unsigned char)s[i];
    if (c < 0x20 || strchr("\"*/:<>?\\|", c)) s[i] = '-';
  }
  // These two names mean the directory itself and its parent, so they cannot serve as file names.
  if (s == ".") return string("-");
  if (s == "..") return string("--");
  return s;
}

string currentDirectory() { return sysCurrentDirectory(); }

string tempPath() {
  string t = sysTempPath();
  if (t.empty()) return t;
  return t + "\\";
}

// ---- tests and sizes -----------------------------------------------------------------------

bool exists(const string& path) { return (sysPathKind(path) & SYS_PATH_EXISTS) != 0; }

bool isDirectory(const string& path) { return (sysPathKind(path) & SYS_PATH_DIRECTORY) != 0; }

bool isDirectoryEmpty(const string& path) {
  Ptr<DirectoryIterator> it = new DirectoryIterator(path, false);
  return it->next().empty();
}

int64_t fileSize(const string& path) { return sysFileSize(path); }

int64_t pathSize(const string& path) {
  uint32_t kind = sysPathKind(path);
  // A link adds nothing: its target may lie outside the tree, be counted elsewhere, or lead back
  // into the tree without end.
  if (isLinkKind(kind)) return 0;
  if (!(kind & SYS_PATH_DIRECTORY)) return fileSize(path);
  int64_t total = 0;
  string dir = appendSeparator(path);
  Ptr<DirectoryIterator> it = new DirectoryIterator(path, false);
  for (string name = it->next(); !name.empty(); name = it->next()) {
    int64_t n = pathSize(dir + name);
    // Only positive sizes are added, so a negative result for one entry cannot lower the total.
    if (n > 0) total += n;
  }
  return total;
}

// ---- creating, copying, moving, deleting ---------------------------------------------------

bool createDirectory(const string& path) {
  if (sysCreateDirectory(path)) return true;
  // Saved before isDirectory runs, whose own system calls could replace the code. A directory that
  // already exists counts as success.
  uint32_t code = sysLastError();
  if (isDirectory(path)) return true;
  logFailure("create directory " + path + ": ", code);
  return false;
}

bool createDirectoryParents(const string& path) {
  string prefix;
  // For "C:\a\b" the prefixes tried are "C:", "C:\a" and "C:\a\b", so each parent exists before
  // its child is created.
  vector<strview> pieces = string::split(path, "\\");
  for (uint32_t i = 0; i < pieces.size(); ++i) {
    if (i) prefix += "\\";
    prefix.append(pieces[i]);
    if (pieces[i].empty()) continue;  // a leading or doubled separator
    uint32_t kind = sysPathKind(prefix);
    if (kind & SYS_PATH_EXISTS) {
      if (!(kind & SYS_PATH_DIRECTORY)) {
        logLine("filetool: createDirectoryParents(" + path + "): not a directory: " + prefix);
        return false;
      }
      continue;
    }
    // Asked again after a failed create, because another process may have made the directory since
    // its kind was read.
    if (!sysCreateDirectory(prefix) && !isDirectory(prefix)) {
      logLine("filetool: createDirectoryParents(" + path + "): could not create directory: " + prefix);
      return false;
    }
  }
  return true;
}

bool copyFile(const string& from, const string& to) {
  if (sysCopyFile(from, to)) return true;
  uint32_t code = sysLastError();
  logFailure("copy file: " + from + "->" + to + ": ", code);
  return false;
}

bool copyTree(const string& from, const string& to) {
  uint32_t kind = sysPathKind(from);
  if (isLinkKind(kind) && (kind & SYS_PATH_DIRECTORY)) {
    // A directory link is not followed: its target may lie outside the tree or hold it.
    logLine("copy tree: not following the link " + from);
    return false;
  }
  // Whatever is not a directory goes to copyFile, including a link to a file and a missing path,
  // which then fails and is logged there.
  if (!(kind & SYS_PATH_DIRECTORY)) return copyFile(from, to);
  bool ok = createDirectory(to);
  string source = appendSeparator(from), target = appendSeparator(to);
  Ptr<DirectoryIterator> it = new DirectoryIterator(from, false);
  // A failed entry does not end the walk: the remaining ones are still copied, and the result
  // reports the failure.
  for (string name = it->next(); !name.empty(); name = it->next())
    if (!copyTree(source + name, target + name)) ok = false;
  return ok;
}

bool moveFile(const string& from, const string& to) {
  if (sysMoveFile(from, to)) return true;
  logFailure("move file: ", sysLastError());
  // A rename can fail where a copy works, as for a directory moved to another volume. The source
  // is deleted only after the whole copy succeeded; otherwise it stays untouched beside a possibly
  // partial target.
  if (!copyTree(from, to)) return false;
  return deleteNode(from);
}

bool deleteFile(const string& path) {
  // A missing file counts as deleted.
  if (!exists(path)) return true;
  if (sysDeleteFile(path)) return true;
  uint32_t code = sysLastError();
  logFailure("delete file " + path + ": ", code);
  return false;
}

namespace {
// Removes a link itself, never what it points to.
bool deleteLink(const string& path, uint32_t kind) {
  // On Windows a link to a directory is itself removed as a directory, and a link to a file as a
  // file.
  if (kind & SYS_PATH_DIRECTORY) {
    if (sysRemoveDirectory(path)) return true;
    uint32_t code = sysLastError();
    logFailure("remove directory " + path + ": ", code);
    return false;
  }
  if (sysDeleteFile(path)) return true;
  uint32_t code = sysLastError();
  logFailure("delete file " + path + ": ", code);
  return false;
}
}  // namespace

bool clearDirectory(const string& path) {
  logLine("filetool: clearDirectory: " + path);
  // appendSeparator would turn the empty path into "\", and the entries deleted below would be
  // those of the drive's root.
  if (path.empty()) return false;
  bool ok = true;
  string dir = appendSeparator(path);
  Ptr<DirectoryIterator> it = new DirectoryIterator(path, false);
  for (string name = it->next(); !name.empty(); name = it->next()) {
    string entry = dir + name;
    uint32_t kind = sysPathKind(entry);
    // The link test comes first because a directory link carries the directory bit too.
    bool done = isLinkKind(kind) ? deleteLink(entry, kind) : (kind & SYS_PATH_DIRECTORY) ? deleteDirectory(entry) : deleteFile(entry);
    if (!done) ok = false;
  }
  return ok;
}

bool deleteDirectory(const string& path) {
  logLine("filetool: deleteDirectory: " + path);
  uint32_t kind = sysPathKind(path);
  if (!(kind & SYS_PATH_EXISTS)) return true;
  if (isLinkKind(kind)) return deleteLink(path, kind);
  // The result can be ignored: if an entry remains, removing the directory fails below and is
  // reported there.
  clearDirectory(path);
  if (sysRemoveDirectory(path)) return true;
  uint32_t code = sysLastError();
  logFailure("remove directory " + path + ": ", code);
  return false;
}

bool deleteNode(const string& path) {
  logLine("filetool: deleteNode " + path);
  uint32_t kind = sysPathKind(path);
  if (!(kind & SYS_PATH_EXISTS)) return true;
  if (isLinkKind(kind)) return deleteLink(path, kind);
  if (kind & SYS_PATH_DIRECTORY) return deleteDirectory(path);
  return deleteFile(path);
}

// ---- directory walk ------------------------------------------------------------------------

DirectoryIterator::DirectoryIterator(const string& p, bool r) : recursive(r), dir(nullptr), path(appendSeparator(p)) {
  // With a null dir, next returns an empty name at once, so a directory that did not open looks
  // like an empty one.
  dir = sysOpenDirectory(path);
}

DirectoryIterator::~DirectoryIterator() {
  // Still open only when the walk was given up before its end.
  if (dir) sysCloseDirectory(dir);
}

// Walks depth first, with a directory before its content: a directory "a" holding "b" yields "a"
// and then "a\b". The names are relative to the starting path.
string DirectoryIterator::next() {
  for (;;) {
    if (child) {
      string name = child->next();
      // Each level adds its own part on the way up: the innermost iterator returns "c", its parent
      // "b\c" and the outermost "a\b\c".
      if (!name.empty()) return subdirectory + "\\" + name;
      child = nullptr;
    }
    if (!dir) return string();
    string name;
    uint32_t kind = 0;
    if (!sysReadDirectory(dir, name, kind)) {
      // Closed and cleared together, so further calls keep returning the empty name and the
      // destructor does not close the handle twice.
      sysCloseDirectory(dir);
      dir = nullptr;
      return string();
    }
    // An empty name must not be returned, as the caller would take it for the end of the walk.
    if (name == "." || name == ".." || name.empty()) continue;
    // Links are listed but not entered, since one that points to a parent would make the walk
    // endless.
    if (recursive && (kind & SYS_PATH_DIRECTORY) && !isLinkKind(kind)) {
      subdirectory = name;
      child = new DirectoryIterator(path + name, true);
    }
    return name;
  }
}

// ---- temporary files -----------------------------------------------------------------------

const char TEMP_NAME_PATTERN[] =
    "^zelk[0-9a-f]+\\.[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]\\.[0-9a-f]+\\.tmp(\\..*)?$";

string makeTempFileName(const string& directory, const string& suffix) {
  string name = directory.empty() ? sysTempPath() : directory;
  // The counter separates names made within the same tick. Process 0x1a4 at tick 0x12d687 with
  // counter 3 gives "zelk1a4.0012d687.3.tmp". The format has to keep matching TEMP_NAME_PATTERN,
  // or cleanTempDirectory would no longer recognize leftovers.
  name.append(formatString("zelk%lx.%08lx.%x.tmp", (unsigned long)sysProcessId(), (unsigned long)tickCount(), ++tempCounter));
  if (!suffix.empty()) name.append("." + suffix);
  return name;
}

string makeTempDirectory(const string& suffix) {
  string name = makeTempFileName(string(), suffix);
  // A file of the same name would keep the directory from being created.
  deleteFile(name);
  createDirectory(name);
  return appendSeparator(name);
}

TempDirectory::TempDirectory(const string& suffix) : dir(makeTempDirectory(suffix)) {}

// Takes the content along; a failure shows only in the log.
TempDirectory::~TempDirectory() { deleteNode(dir); }

void cleanTempDirectory() {
  static bool holding = false;  // this process keeps the lock file open (shared)
  string temp = tempPath();
  string lock = temp + "zelk-tempdir.lock";
  // Has to precede the shared open below, because this process's own open handle would make the
  // exclusive attempt fail. Only a result of 0 leads to cleaning.
  int exclusive = sysTryExclusiveOpen(lock);
  if (exclusive < 0) {
    uint32_t code = sysLastError();
    logFailure("filetool: cleanTempDirectory: cannot open " + lock + ": ", code);
  }
  // Every client holds the lock file open while it runs, so a later exclusive open (in
  // another client or in this one) fails and leaves the temp directory alone.
  if (!holding) holding = sysOpenSharedForProcess(lock);
  if (exclusive != 0) return;
  Ptr<Regexp> pattern = createRegexp(string(TEMP_NAME_PATTERN));
  Ptr<DirectoryIterator> it = new DirectoryIterator(temp, false);
  for (string name = it->next(); !name.empty(); name = it->next()) {
    // The lock file survives the cleaning, because the "-" after "zelk" is not a hex digit and so
    // does not fit the pattern.
    if (!pattern->matches(name)) continue;
    logLine("WARNING: leftover temp node " + name);
    deleteNode(temp + name);
  }
}

// ---- programs ------------------------------------------------------------------------------

void splitCommandLine(const string& line, string& program, string& parameters) {
  if (!line.empty() && line[0] == '"') {
    int64_t close = line.find('"', 1);
    // Without a closing quote the whole line, opening quote included, becomes the program.
    if (close < 0) {
      program = line;
      parameters = string();
    } else {
      // The line "C:\x y\p.exe" -a, with its quotes, gives the program C:\x y\p.exe without them;
      // the parameters keep the blank before -a.
      program = line.substr(1, (uint32_t)close - 1);
      parameters = line.substr((uint32_t)close + 1);
    }
    return;
  }
  // An unquoted program ends at the first blank, so a program path that contains blanks has to be
  // quoted.
  int64_t blank = line.find(' ');
  if (blank < 0) {
    program = line;
    parameters = string();
  } else {
    program = line.substr(0, (uint32_t)blank);
    parameters = line.substr((uint32_t)blank + 1);
  }
}

intptr_t executeCommand(const string& commandLine, const vector<string>& secrets) {
  if (commandLine.empty()) return 0;
  string program, parameters;
  // The log shows the split of the masked line: a secret that holds a blank or a quote is
  // masked whole even where it straddles the program's end.
  string shownProgram, shownParameters;
  splitCommandLine(maskSecrets(commandLine, secrets), shownProgram, shownParameters);
  logLine("execute: '" + shownProgram + "' with '" + shownParameters + "'");
  splitCommandLine(commandLine, program, parameters);
  intptr_t r = sysShellExecute(program, parameters);
  // As with ShellExecute, a value above 32 means success; a smaller one serves as the error code
  // for the log text.
  if (r > 32) return 0;
  string error;
  logLine("execute: " + lastErrorText(error, (uint32_t)r));
  return r;
}

bool createProcess(const string& directory, const string& program, const string& arguments) {
  if (sysCreateProcess(directory, program, arguments)) return true;
  logFailure("execute: CreateProcess failed: ", sysLastError());
  return false;
}

// ---- diagnostics ---------------------------------------------------------------------------

void dumpTree(const string& path, uint32_t indent) {
  uint32_t kind = sysPathKind(path);
  if ((kind & SYS_PATH_DIRECTORY) && !isLinkKind(kind)) {
    string dir = appendSeparator(path);
    Ptr<DirectoryIterator> it = new DirectoryIterator(path, false);
    // A directory gets no line of its own, only its entries do, each level indented by two more. A
    // directory link is printed as a leaf.
    for (string name = it->next(); !name.empty(); name = it->next()) dumpTree(dir + name, indent + 2);
    return;
  }
  logLine(string(indent, ' ') + path + " " + formatString("%" PRId64, fileSize(path)));
}

namespace {
bool readExactly(FILE* f, void* buffer, size_t n) { return fread(buffer, 1, n, f) == n; }
// Reads the bytes instead of seeking, so a length that runs past the end of the file is noticed
// here, and streams that cannot seek work too.
bool skipBytes(FILE* f, uint64_t n) {
  char buffer[512];
  while (n) {
    size_t step = n > sizeof buffer ? sizeof buffer : (size_t)n;
    if (!readExactly(f, buffer, step)) return false;
    n -= step;
  }
  return true;
}
// Assembles the value byte by byte, independent of the machine's byte order and alignment. The
// casts keep the shift by 24 out of signed overflow.
uint32_t le32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
}  // namespace

// Skips 8 bytes, then reads records made of a 2-byte type, a 4-byte length and that many bytes of
// content. Without text the scan stops at the first matching record of type 1 or 0x12; with text
// it goes on until a 0x18 record was read as well, in either order. A 0 may come after first or
// text has already been set.
uint32_t scanRecordFile(FILE* file, uint32_t* first, string* text) {
  if (!file || !skipBytes(file, 8)) return 0;
  uint32_t result = 0;
  for (;;) {
    uint8_t header[6];
    // Reading single bytes as items tells a clean end, 0, from a header cut short, 1 to 5.
    size_t got = fread(header, 1, 6, file);
    if (got == 0) return result;  // the end of the file, at a record boundary
    if (got != 6) return 0;
    uint32_t type = (uint32_t)header[0] | (uint32_t)header[1] << 8;
    uint32_t length = le32(header + 2);
    // A record shorter than 32 bytes is skipped whole, since reading a full body would run into
    // the next record.
    if ((type == 1 || type == 0x12) && length >= 32) {
      uint8_t body[32];
      if (!readExactly(file, body, 32)) return 0;
      if (first) *first = le32(body + 20);
      result = le32(body + 16);
      if (!text) return result;
      // Moves to the next header: for a length of 40, 8 bytes remain after the body.
      if (!skipBytes(file, length - 32)) return 0;
    } else if (type == 0x18 && text) {
      // Caps the text at the buffer: of 1500 bytes 1024 are read and 476 skipped. The text ends at
      // the first zero byte, or at n if there is none.
      uint32_t n = length < 1024 ? length : 1024;
      char buffer[1024];
      if (!readExactly(file, buffer, n)) return 0;
      *text = string(buffer, (uint32_t)strnlen(buffer, n));
      // A nonzero result shows that the other record came earlier, so the scan is complete and the
      // rest of this one need not be skipped.
      if (result) return result;
      if (!skipBytes(file, length - n)) return 0;
    } else if (!skipBytes(file, length)) {
      return 0;
    }
  }
}
