// Tar archives in the old header layout, optionally gzip-compressed: Untar unpacks an
// archive (the downloaded client during a self-update), Tar packs files and directory trees.
//
//   untarArchive("C:\\dl\\zelk.tgz", "C:\\zelk", true, onProgress);   // "37% complete"...
//   tarDirectory(paths, "C:\\out.tar", false, function<void(const string&)>());
//
// Each header block holds the name (100 bytes, "/" separators, a directory's name ending in
// "/"), mode, owner, group, size and time as octal texts, a checksum over the block and the
// type ("0" file, "5" directory); a file's data follows in 512-byte blocks, and two zero
// blocks end the archive. Both classes log every failure with the prefix "Tar <path>: " or
// "Untar <path>: " and report it by their result.
//
// Unpacking refuses what would leave the target directory (absolute names, "..", drive
// letters) and an archive that ends before its end blocks, so a cut-off download is never
// taken for a whole one. Files unpacked before a failure stay.
#pragma once
#include "base/function.h"
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

class istream;
class ifstream;
class ostream;
class ofstream;

typedef function<void(const string&)> TarProgress;

class Untar {
public:
  // Opens the archive; compressed: reads the gzip header and inflates what follows it. An
  // archive that cannot be opened or whose gzip header cannot be read has no input, and
  // extract fails.
  Untar(const string& archive, bool compressed, const TarProgress& progress);
  ~Untar();
  Untar(const Untar&) = delete;
  Untar& operator=(const Untar&) = delete;

  // Unpacks every directory and file entry below target (created when missing).
  bool extract(const string& target);

private:
  bool readGzipHeader();
  // Reads up to n bytes; reports the progress through the file.
  uint32_t read(char* buffer, uint32_t n);
  bool skipBlocks(uint64_t size);
  // A block came short: damaged compressed data, or the archive ends inside an entry.
  bool shortRead(const char* what);
  bool readLongName(uint64_t size, string& name);
  bool extractDirectory(const string& path);
  bool extractFile(const string& path, uint64_t size);
  bool fail(const string& what);

  string archivePath;
  TarProgress progress;
  uint64_t archiveSize;
  uint64_t position;
  istream* in;     // the inflater over file when compressed, else file itself
  ifstream* file;  // null when the archive could not be opened
};

bool untarArchive(const string& archive, const string& target, bool compressed, const TarProgress& progress);

class Tar {
public:
  // Creates or truncates the archive; compressed: writes one gzip member through zlib.
  Tar(const string& archive, bool compressed, const TarProgress& progress);
  ~Tar();
  Tar(const Tar&) = delete;
  Tar& operator=(const Tar&) = delete;

  // Adds each path (a file or a directory with everything in it) under its own name, then
  // the end blocks. On failure the archive file is deleted.
  bool add(const vector<string>& paths);

private:
  bool addPath(const string& path, const string& name);
  bool writeHeader(const string& name, char type, uint64_t size);
  bool copyFile(const string& path);
  bool put(const char* data, uint32_t n);
  bool fail(const string& what);
  void closeStreams();

  string archivePath;
  TarProgress progress;
  uint64_t totalSize;
  uint64_t written;  // bytes of file data copied so far
  bool created;      // the archive file was made (and is deleted on failure)
  ostream* out;      // the deflater over file when compressed, else file itself
  ofstream* file;
};

bool tarDirectory(const vector<string>& paths, const string& archive, bool compressed, const TarProgress& progress);

// The checksum of a header block: the sum of its 512 bytes taken as signed 8-bit values,
// the checksum field (8 bytes at offset 148) counted as blanks. signedBytes false: the
// bytes taken as unsigned, the sum other archivers write.
int32_t tarHeaderChecksum(const char* block, bool signedBytes);
