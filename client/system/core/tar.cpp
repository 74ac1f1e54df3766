/*
 * Unpacks and packs tar archives as a run of 512-byte blocks, through a gzip stream when asked.
 * Unpacking reads a header, checks its sum, settles the entry's name and reads a file's data in
 * whole blocks, so that the next read starts on a header. Packing adds up the input sizes for the
 * progress, then walks the paths recursively and writes a header and padded data per file. Each
 * class holds a file stream and a second pointer, which is either that same stream or a gzip
 * stream over it; all data blocks pass through the second one.
 */
#include "client/system/core/tar.h"
#include "base/files.h"
#include "base/format.h"
#include "base/fstream.h"
#include "base/log.h"
#include "base/zstream.h"
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const uint32_t BLOCK = 512;
const uint32_t NAME_FIELD = 100;
const uint32_t SIZE_OFFSET = 124, TIME_OFFSET = 136, SUM_OFFSET = 148, TYPE_OFFSET = 156;
const uint32_t MAGIC_OFFSET = 257, PREFIX_OFFSET = 345, PREFIX_FIELD = 155;
// The largest size an 11-digit octal field holds.
const uint64_t MAX_ENTRY_SIZE = 077777777777ull;
// Long names longer than this are taken for damage.
const uint64_t MAX_LONG_NAME = 65536;

bool allZero(const char* block) {
  for (uint32_t i = 0; i < BLOCK; ++i)
    if (block[i]) return false;
  return true;
}

// The text of a field up to its first NUL (or the whole field).
string fieldText(const char* field, uint32_t width) {
  // A name that fills its whole field has no NUL, so width has to bound the scan.
  uint32_t n = 0;
  while (n < width && field[n]) ++n;
  return string(field, n);
}

// Tries the signed sum first, then the unsigned one; they differ only when a byte is above 0x7f
// (0xe9 counts as -23 or as 233). Only the six octal digits are compared, so the two bytes that
// end the field may vary between archivers.
bool checksumMatches(const char* block) {
  for (int pass = 0; pass < 2; ++pass) {
    char text[16];
    snprintf(text, sizeof text, "%06o", (unsigned)tarHeaderChecksum(block, pass == 0));
    if (memcmp(text, block + SUM_OFFSET, 6) == 0) return true;
  }
  return false;
}

// The size field as "%011o"; false when it holds no number.
bool parseSize(const char* block, uint64_t& size) {
  // The 12-byte field need not end in a NUL, so a 13th byte ends the text for sscanf.
  // "00000001750" gives 1000.
  char text[13];
  memcpy(text, block + SIZE_OFFSET, 12);
  text[12] = 0;
  unsigned long long value;
  if (sscanf(text, "%11llo", &value) != 1) return false;
  size = value;
  return true;
}

// The entry's name: ustar archives keep the front of a long path in the prefix field.
string entryName(const char* block) {
  string name = fieldText(block, NAME_FIELD);
  // Prefix "usr/share" and name "a.txt" give "usr/share/a.txt". Without the magic those bytes are
  // not taken for a prefix.
  if (memcmp(block + MAGIC_OFFSET, "ustar", 5) == 0) {
    string prefix = fieldText(block + PREFIX_OFFSET, PREFIX_FIELD);
    if (prefix.length()) return prefix + "/" + name;
  }
  return name;
}

// A name that stays below the target directory: relative, no drive, no ".." step.
bool isSafeName(const string& name) {
  if (!name.length() || name[0] == '/' || name[0] == '\\') return false;
  if (name.find(":") >= 0) return false;
  uint32_t start = 0;
  // Runs up to i == length so that the last step is examined like the others. In "a/../b" the step
  // from 2 to 4 is ".." and the name is refused; "a..b" and "..." pass, since only a step of
  // exactly two dots counts.
  for (uint32_t i = 0; i <= name.length(); ++i) {
    if (i < name.length() && name[i] != '/' && name[i] != '\\') continue;
    if (i - start == 2 && name[start] == '.' && name[start + 1] == '.') return false;
    start = i + 1;
  }
  return true;
}

// The last step of a path, after its last "/" or backslash.
string lastStep(const string& path) {
  // A path that ends in a separator would give an empty step, so add strips those first.
  uint32_t n = path.length();
  while (n && path[n - 1] != '/' && path[n - 1] != '\\') --n;
  return path.substr(n);
}

string withBackslashes(const string& name) { return string(name).replaceAll("/", "\\"); }

// "a//" becomes "a", but a path that is a single separator stays as it is.
string withoutTrailingSeparators(const string& path) {
  uint32_t n = path.length();
  while (n > 1 && (path[n - 1] == '\\' || path[n - 1] == '/')) --n;
  return path.substr(0, n);
}

void reportPercent(const TarProgress& progress, uint64_t done, uint64_t total) {
  if (!progress) return;
  // Rounds down, so 999 of 1000 bytes is still 99%; a total of 0 counts as complete and avoids the
  // division.
  unsigned long long percent = total ? done * 100 / total : 100;
  progress(formatString("%llu%% complete", percent));
}

}  // namespace

int32_t tarHeaderChecksum(const char* block, bool signedBytes) {
  int32_t sum = 0;
  for (uint32_t i = 0; i < BLOCK; ++i) {
    // The field cannot be part of its own sum, so its bytes count as blanks whatever they hold: 8
    // * 32 = 256 for an otherwise zero block. That lets writeHeader sum a block before the field
    // is filled and checksumMatches sum it afterwards.
    if (i >= SUM_OFFSET && i < SUM_OFFSET + 8)
      sum += ' ';
    else
      sum += signedBytes ? (int32_t)(int8_t)block[i] : (int32_t)(uint8_t)block[i];
  }
  return sum;
}

// ---- Untar ---------------------------------------------------------------------------------

Untar::Untar(const string& archive, bool compressed, const TarProgress& listener)
    : archivePath(archive), progress(listener), archiveSize(0), position(0), in(nullptr), file(nullptr) {
  int64_t size = fileSize(archive);
  archiveSize = size > 0 ? (uint64_t)size : 0;
  file = new ifstream(archive, ios::in | ios::binary);
  if (!file->is_open()) {
    fail("cannot open archive");
    return;
  }
  if (!compressed) {
    in = file;
    return;
  }
  // The header must be read first: it leaves the file at the byte after it, where the compressed
  // data begins.
  if (readGzipHeader()) in = new zistream(*file, true);
}

Untar::~Untar() {
  // Without compression both pointers name one object, which must be deleted once. The inflater
  // goes before the file it reads from.
  if (in && in != file) delete in;
  delete file;
}

bool Untar::fail(const string& what) {
  cout << "Untar " << archivePath << ": " << what << endl;
  return false;
}

bool Untar::readGzipHeader() {
  char header[10];
  file->read(header, sizeof header);
  if (file->gcount() != sizeof header) return fail("cannot read gzip header");
  // The flags tell which optional parts follow, in a fixed order: extra field, name, comment,
  // header CRC. None is used, but each must be read past, or inflating would start inside the
  // header.
  uint8_t flags = (uint8_t)header[3];
  if (flags & 0x04) {  // extra field: its length, then its bytes
    uint8_t length[2];
    file->read((char*)length, 2);
    if (file->gcount() != 2) return fail("cannot read gzip header");
    // Low byte first: 0x2c 0x01 is 44 + 256 = 300, skipped below as 256 and then 44 bytes.
    uint32_t n = length[0] | (uint32_t)length[1] << 8;
    char skip[256];
    while (n) {
      uint32_t step = n < sizeof skip ? n : (uint32_t)sizeof skip;
      file->read(skip, step);
      if (file->gcount() != step) return fail("cannot read gzip header");
      n -= step;
    }
  }
  for (uint8_t textFlag : {(uint8_t)0x08, (uint8_t)0x10}) {  // name, comment: through a zero byte
    if (!(flags & textFlag)) continue;
    // Starts nonzero so that at least one byte is read; an empty text is just its zero byte.
    char c = 1;
    while (c) {
      file->read(&c, 1);
      if (file->gcount() != 1) return fail("cannot read gzip header");
    }
  }
  if (flags & 0x02) {  // header CRC
    char crc[2];
    file->read(crc, 2);
    if (file->gcount() != 2) return fail("cannot read gzip header");
  }
  return true;
}

uint32_t Untar::read(char* buffer, uint32_t n) {
  in->read(buffer, n);
  uint32_t got = in->gcount();
  if (progress) {
    // Progress is measured in the archive file, not in unpacked bytes, because archiveSize is the
    // compressed size too. When tellg fails with -1, the last known position is reported again.
    streamoff at = file->tellg();
    if (at >= 0) position = (uint64_t)at;
    reportPercent(progress, position, archiveSize);
  }
  return got;
}

bool Untar::shortRead(const char* what) {
  if (in->bad()) return fail("archive data is corrupt or cut off");
  return fail(what);
}

bool Untar::skipBlocks(uint64_t size) {
  char block[BLOCK];
  // Data fills whole blocks, so the size is rounded up: 513 bytes take (513 + 511) / 512 = 2
  // blocks, 0 bytes take none.
  for (uint64_t blocks = (size + BLOCK - 1) / BLOCK; blocks; --blocks)
    if (read(block, BLOCK) != BLOCK) return shortRead("read failed");
  return true;
}

bool Untar::readLongName(uint64_t size, string& name) {
  string text;
  char block[BLOCK];
  for (uint64_t left = size; left;) {
    if (read(block, BLOCK) != BLOCK) return shortRead("read failed");
    uint32_t n = left < BLOCK ? (uint32_t)left : BLOCK;
    // Only the bytes that belong to the name are kept: a size of 600 takes 512 bytes from the
    // first block and 88 from the second.
    text.append(block, n);
    left -= n;
  }
  // The recorded size may count a closing NUL, so the name is cut there.
  name = fieldText(text.c_str(), text.length());
  return true;
}

bool Untar::extractDirectory(const string& path) {
  if (isDirectory(path)) return true;
  // Something that is not a directory stands in the way and is replaced; an existing directory
  // keeps its contents.
  if (exists(path) && !deleteNode(path)) return fail("delete old node failed");
  if (!createDirectoryParents(path)) return fail("create dir failed");
  return true;
}

bool Untar::extractFile(const string& path, uint64_t size) {
  // An archive may hold a file without an entry for its directory, so the parent is made here if
  // needed.
  string parent = parentDirectory(path);
  if (parent.length() && !isDirectory(parent) && !createDirectoryParents(parent))
    return fail("create dir failed");
  if (isDirectory(path) && !deleteNode(path)) return fail("delete old node failed");
  ofstream out(path, ios::out | ios::binary);
  if (!out.is_open()) return fail("ostream failed: " + path);
  char block[BLOCK];
  for (uint64_t left = size; left;) {
    if (read(block, BLOCK) != BLOCK) return shortRead("read failed");
    // The last block is read whole but written in part: of 1000 bytes, 512 and then 488 are
    // written, and the 24 bytes of padding are dropped.
    uint32_t n = left < BLOCK ? (uint32_t)left : BLOCK;
    out.write(block, n);
    if (out.bad()) return fail("ostream data failed");
    left -= n;
  }
  out.close();
  // Buffered data may reach the disk only on closing, so the state is tested once more.
  if (out.bad()) return fail("ostream data failed");
  return true;
}

bool Untar::extract(const string& targetDirectory) {
  cout << "Untar " << archivePath << ": untar into " << targetDirectory << endl;
  if (!in) return fail("archive has no input");
  // Leaves one separator at the end, so entry names can be appended directly.
  string target = appendSeparator(withoutTrailingSeparators(targetDirectory));
  if (!isDirectory(target) && !createDirectoryParents(target)) return fail("create dir failed");
  bool ended = false;  // the last block read was an end (zero) block
  string longName;     // the name that a long-name entry gave the next entry
  char header[BLOCK];
  for (;;) {
    uint32_t got = read(header, BLOCK);
    if (got == 0) {
      if (in->bad()) return fail("archive data is corrupt or cut off");
      if (!ended) return fail("archive ends without its end blocks");
      return true;
    }
    if (got != BLOCK) {
      if (in->bad()) return fail("archive data is corrupt or cut off");
      return fail("cannot read full tar_header: " + decimalText(got));
    }
    if (allZero(header)) {
      // Reading goes on after a zero block. The archive is accepted only if the input runs out
      // right after one, so extra zero blocks do no harm and a valid header after them resumes the
      // unpacking.
      ended = true;
      continue;
    }
    // Comes before any field is used, since the size decides how much is read next.
    if (!checksumMatches(header)) return fail("bad header csum");
    ended = false;
    char type = header[TYPE_OFFSET];
    uint64_t size = 0;
    // A missing size is judged by type: files and long-name entries fail without one, while a
    // directory entry makes no use of it.
    bool sized = parseSize(header, size);
    if (type == 'L') {
      // Other archivers keep a name longer than the field in an entry of its own before
      // the entry it names.
      if (!sized || size == 0 || size > MAX_LONG_NAME) return fail("bad long name entry");
      if (!readLongName(size, longName)) return false;
      continue;
    }
    string name = longName.length() ? longName : entryName(header);
    // A long name applies to one entry only; if it stayed, the entries after it would get the same
    // name.
    longName = string();
    if (type == '5') {
      if (!isSafeName(name)) return fail("unsafe entry name: " + name);
      // Directory names end in "/", which is stripped after the conversion to backslashes.
      if (!extractDirectory(target + withoutTrailingSeparators(withBackslashes(name)))) return false;
    } else if (type == '0' || type == 0) {
      if (!sized) return fail("bad size field");
      if (!isSafeName(name)) return fail("unsafe entry name: " + name);
      if (!extractFile(target + withBackslashes(name), size)) return false;
    } else {
      // Links, devices and extended headers are not unpacked; the data of an extended
      // header is stepped over so that it is not read as the next header.
      cout << "Untar " << archivePath << ": skipping " << name << " of type " << formatString("0x%02x", (uint8_t)type)
           << endl;
      if (sized && !skipBlocks(size)) return false;
    }
  }
}

bool untarArchive(const string& archive, const string& target, bool compressed, const TarProgress& progress) {
  Untar untar(archive, compressed, progress);
  return untar.extract(target);
}

// ---- Tar -----------------------------------------------------------------------------------

Tar::Tar(const string& archive, bool compressed, const TarProgress& listener)
    : archivePath(archive), progress(listener), totalSize(0), written(0), created(false), out(nullptr), file(nullptr) {
  file = new ofstream(archive, ios::out | ios::binary);
  if (!file->is_open()) {
    fail("cannot create archive");
    return;
  }
  // Set only once the file is open, so add does not delete a file that could not be opened for
  // writing.
  created = true;
  out = compressed ? (ostream*)new zostream(*file, true) : (ostream*)file;
}

Tar::~Tar() { closeStreams(); }

void Tar::closeStreams() {
  // The deflater goes before the file it writes to. Both pointers become null, so the destructor
  // can run this again after a failed add.
  if (out && out != file) delete out;
  out = nullptr;
  if (file) {
    file->close();
    delete file;
    file = nullptr;
  }
}

bool Tar::fail(const string& what) {
  cout << "Tar " << archivePath << ": " << what << endl;
  return false;
}

bool Tar::put(const char* data, uint32_t n) {
  out->write(data, n);
  return !out->bad();
}

bool Tar::writeHeader(const string& name, char type, uint64_t size) {
  char block[BLOCK];
  memset(block, 0, BLOCK);
  // The name must be shorter than 100 bytes, which addPath checks; the zeroed block then supplies
  // its closing NUL.
  memcpy(block, name.c_str(), name.length());
  // Seven digits and the literal's own NUL fill each 8-byte field exactly.
  memcpy(block + 100, "0000755", 8);
  memcpy(block + 108, "0001750", 8);
  memcpy(block + 116, "0001750", 8);
  // Eleven digits and a NUL fill the 12 bytes: 1000 becomes "00000001750". A larger size would
  // lose digits, hence the MAX_ENTRY_SIZE test in addPath.
  snprintf(block + SIZE_OFFSET, 12, "%011llo", (unsigned long long)size);
  snprintf(block + TIME_OFFSET, 12, "%011llo", (unsigned long long)(uint32_t)time(nullptr));
  block[TYPE_OFFSET] = type;
  char sum[8];
  // Computed last, because the sum covers the fields set above.
  snprintf(sum, sizeof sum, "%06o", (unsigned)tarHeaderChecksum(block, true));
  memcpy(block + SUM_OFFSET, sum, 6);
  block[SUM_OFFSET + 6] = 0;
  block[SUM_OFFSET + 7] = ' ';
  return put(block, BLOCK);
}

bool Tar::copyFile(const string& path) {
  ifstream in(path, ios::in | ios::binary);
  if (!in.is_open()) return fail("ifstream failed: " + path);
  if (!in.rdbuf()) return fail("no streambuf: " + path);
  char chunk[4096];
  uint64_t copied = 0;
  for (;;) {
    in.read(chunk, sizeof chunk);
    uint32_t n = in.gcount();
    if (n == 0) break;
    if (!put(chunk, n)) return fail("put data failed: " + path);
    copied += n;
    written += n;
    reportPercent(progress, written, totalSize);
  }
  // A read error also ends the loop with 0 bytes, so it is told apart from the end of the file
  // here.
  if (in.bad()) return fail("read failed: " + path);
  // Pads to a full block: 1000 bytes leave a tail of 488 and get 24 zeros; an exact multiple of
  // 512 gets none.
  uint32_t tail = (uint32_t)(copied % BLOCK);
  if (tail) {
    char zeros[BLOCK];
    memset(zeros, 0, BLOCK);
    if (!put(zeros, BLOCK - tail)) return fail("put padding failed: " + path);
  }
  return true;
}

bool Tar::addPath(const string& path, const string& name) {
  if (isDirectory(path)) {
    string dirName = name + "/";
    // The added "/" counts, so a directory's name may have at most 98 characters, a file's 99.
    if (dirName.length() >= NAME_FIELD) return fail("name too long: " + dirName);
    // The directory's header precedes its contents, so unpacking creates it before the files
    // inside.
    if (!writeHeader(dirName, '5', 0)) return fail("write dir header failed " + path);
    DirectoryIterator entries(path, false);
    // An empty string from the iterator ends the listing.
    for (string entry = entries.next(); entry.length(); entry = entries.next())
      if (!addPath(appendSeparator(path) + entry, name + "/" + entry)) return false;
    return true;
  }
  int64_t size = fileSize(path);
  if (size < 0) return fail("ifstream failed: " + path);
  if ((uint64_t)size > MAX_ENTRY_SIZE) return fail("file too large: " + path);
  if (name.length() >= NAME_FIELD) return fail("name too long: " + name);
  if (!writeHeader(name, '0', (uint64_t)size)) return fail("write header failed " + path);
  // The size in the header must match the data that follows it.
  uint64_t before = written;
  if (!copyFile(path)) return false;
  // The header is already written with the old size, so a file that grew or shrank cannot be
  // mended and the archive is given up.
  if (written - before != (uint64_t)size) return fail("file changed while it was packed: " + path);
  return true;
}

// One call makes the whole archive: success closes the file and failure drops both streams, so
// further paths cannot be added later.
bool Tar::add(const vector<string>& paths) {
  bool ok = out != nullptr;
  if (ok) {
    totalSize = 0;
    for (uint32_t i = 0; i < paths.size(); ++i) {
      // This first pass only sums sizes, so that the percentages refer to all paths together.
      int64_t size = pathSize(withoutTrailingSeparators(paths[i]));
      if (size > 0) totalSize += (uint64_t)size;
    }
    for (uint32_t i = 0; ok && i < paths.size(); ++i) {
      string path = withoutTrailingSeparators(paths[i]);
      cout << "Tar " << archivePath << ": tar from " << path << endl;
      ok = addPath(path, lastStep(path));
    }
    if (ok) {
      char zeros[2 * BLOCK];
      memset(zeros, 0, sizeof zeros);
      if (!put(zeros, sizeof zeros)) ok = fail("put final padding failed");
    }
    // Finishing the gzip stream still writes to the file, so it must precede the close below. The
    // cast holds because out differs from file only when the constructor made a zostream.
    if (ok && out != file && !static_cast<zostream*>(out)->finish()) ok = fail("put final padding failed");
    if (ok) {
      file->close();
      if (file->bad()) ok = fail("put final padding failed");
    }
  }
  if (!ok) {
    // The streams are closed first because Windows normally refuses to delete an open file.
    closeStreams();
    if (created) deleteFile(archivePath);
  }
  return ok;
}

bool tarDirectory(const vector<string>& paths, const string& archive, bool compressed, const TarProgress& progress) {
  Tar tar(archive, compressed, progress);
  return tar.add(paths);
}
