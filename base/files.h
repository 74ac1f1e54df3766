// The file tool: path functions, file and directory tests, copying, moving and deleting
// files and whole trees, a directory walker, temporary file and directory names with a
// counted temporary directory that removes itself, the clean-up of temporary files left
// behind by earlier runs, and starting programs.
//
// Paths are UTF-8 with backslash separators; the system receives them as UTF-16, so names
// outside ASCII work everywhere. Every operation logs its own failure as one line to cout
// (its words, the path or paths, ": " and the error text "%u:%s") and reports it by its
// result; callers add no second line. Links (junctions, symbolic links) are removed as
// links and never entered by the walks, so a deletion stays inside the tree it was given.
#pragma once
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>
#include <cstdio>

// ---- paths ---------------------------------------------------------------------------------

// The path with a backslash at its end ("" gives "\").
string appendSeparator(const string& path);
// The text after the last backslash (a trailing one dropped first); empty without one.
string fileName(const string& path);
// The text up to and including the last backslash (a trailing one dropped first).
string parentDirectory(const string& path);
// Every backslash turned into "/".
string toSlashPath(const string& path);
// Each of " * / : < > ? \ | and every byte below 0x20 becomes "-"; "." gives "-", ".." "--".
string sanitizeFileName(const string& name);
string currentDirectory();
// The system's temp directory with one more backslash (it ends in two).
string tempPath();

// ---- tests and sizes -----------------------------------------------------------------------

bool exists(const string& path);
bool isDirectory(const string& path);
// True when the directory has no entries (also when it cannot be opened).
bool isDirectoryEmpty(const string& path);
// The size of a file; -1 when it cannot be opened.
int64_t fileSize(const string& path);
// The size of a file, or the sum over a directory's tree (links count 0).
int64_t pathSize(const string& path);

// ---- creating, copying, moving, deleting (true on success) ---------------------------------

// One directory level; true also when the path already is a directory.
bool createDirectory(const string& path);
// Every missing directory of the path, from the top down.
bool createDirectoryParents(const string& path);
// Copies a file, replacing the target.
bool copyFile(const string& from, const string& to);
// A file, or a directory with everything in it; goes on after a failure and reports it.
bool copyTree(const string& from, const string& to);
// Moves (replacing the target); when the system cannot, copies the tree and deletes the
// source once the copy succeeded.
bool moveFile(const string& from, const string& to);
// True when nothing is there (any more).
bool deleteFile(const string& path);
// Deletes every entry of the directory; the directory itself stays.
bool clearDirectory(const string& path);
// Deletes the directory with everything in it.
bool deleteDirectory(const string& path);
// Deletes a file, a link or a directory tree; true when nothing exists at the path.
bool deleteNode(const string& path);

// ---- directory walk ------------------------------------------------------------------------

// The entry names of a directory in the system's order ("." and ".." skipped); in recursive
// mode a subdirectory's name comes first, then its entries as "sub\name". next() gives the
// empty string at the end (and when the directory cannot be opened).
class DirectoryIterator : public IBase {
public:
  DirectoryIterator(const string& path, bool recursive);
  ~DirectoryIterator() override;
  virtual string next();

private:
  bool recursive;
  struct SysDirectory* dir;
  string subdirectory;
  Ptr<DirectoryIterator> child;
  string path;
};

// ---- temporary files -----------------------------------------------------------------------

// directory (ending in a backslash; empty: the system's temp directory) followed by
// "zelk<pid hex>.<tick count, 8 hex digits>.<counter hex>.tmp" and, with a suffix, "." and
// the suffix. The counter rises by one for every name the process makes.
string makeTempFileName(const string& directory, const string& suffix);
// A new directory named by makeTempFileName (a file of that name is deleted first); its
// path with a backslash at the end.
string makeTempDirectory(const string& suffix);

// A temporary directory that deletes itself and everything in it with its last reference.
class TempDirectory : public IBase {
public:
  explicit TempDirectory(const string& suffix);
  ~TempDirectory() override;
  string path() const { return dir; }

private:
  string dir;
};

// Removes the temporary files and directories that earlier runs left in the system's temp
// directory, unless another client is running: every client keeps the lock file
// "zelk-tempdir.lock" there open (shared), and only a client that can open it exclusively
// cleans. A process cleans at most once. Only names that makeTempFileName makes are removed.
void cleanTempDirectory();
// The pattern of the names that makeTempFileName makes (with any suffix).
extern const char TEMP_NAME_PATTERN[];

// ---- programs ------------------------------------------------------------------------------

// Splits the line into program and parameters (a leading double quote: the program is the
// text up to the next one, the parameters what follows it; otherwise the program ends at
// the first blank) and opens it through the shell. 0 on success (and for an empty line),
// else the shell's error result (32 or less), logged. The log line "execute: '...' with
// '...'" shows each of the secrets (passwords filled into the line) as "******".
intptr_t executeCommand(const string& commandLine, const vector<string>& secrets = vector<string>());
// The split of executeCommand.
void splitCommandLine(const string& commandLine, string& program, string& parameters);
// Starts directory + program with the arguments, in directory, hidden. False (logged) when
// it cannot be started.
bool createProcess(const string& directory, const string& program, const string& arguments);

// ---- diagnostics ---------------------------------------------------------------------------

// One line per file of the tree: indent blanks, the path, " " and its size.
void dumpTree(const string& path, uint32_t indent);
// Reads records {u16 type, u32 length, body} after an 8-byte header: the u32 at offset 16 of
// the first record of type 1 or 0x12 (its u32 at offset 20 into first) and, when text is
// given, the text of a record of type 0x18 (at most 1024 bytes). 0 when none was found.
uint32_t scanRecordFile(FILE* file, uint32_t* first, string* text);
