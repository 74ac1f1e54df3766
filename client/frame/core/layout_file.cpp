// Reading and writing the layout store file.
#include "client/frame/core/layout_file.h"
#include "base/diag.h"
#include "base/fileio.h"
#include "base/files.h"
#include "base/ostream.h"

// Turns the layout file into a store and back. Reading gathers the file in memory up to the size
// limit and then parses it, and every failure on the way ends in an empty store that callers can
// use like a full one. Writing flattens the store, puts all bytes into a file beside the target,
// closes it and only then moves it over the target.
StringMap::Holder parseLayoutStore(const uint8_t* data, uint32_t length, const string& what) {
  StringMap::Holder store;
  StringMap::make(store);
  if (length == 0) return store;
  // Parsed into a store of its own, so entries read before an error never reach the result.
  StringMap::Holder read;
  StringMap::make(read);
  if (StringMap::read(read, data, length)) return read;
  cout << "layout store " << what << " is damaged, starting with the defaults" << endl;
  return store;
}

StringMap::Holder readLayoutFile(const string& path) {
  SysHandle file = sysOpenFile(path.c_str(), SYS_OPEN_READ);
  if (file == SYS_NO_HANDLE) {
    StringMap::Holder empty;
    StringMap::make(empty);
    return empty;
  }
  vector<uint8_t> bytes;
  uint8_t chunk[4096];
  bool tooLarge = false, failed = false;
  for (;;) {
    int64_t n = sysRead(file, chunk, sizeof chunk);
    if (n < 0) {
      failed = true;
      break;
    }
    if (n == 0) break;
    // Checked before the bytes are added and summed in 64 bits, so the total cannot wrap; a file
    // of exactly the limit is accepted.
    if (bytes.size() + (uint64_t)n > LAYOUT_FILE_MAX) {
      tooLarge = true;
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  sysCloseFile(file);
  if (failed || tooLarge) {
    if (failed) {
      string error;
      cout << "layout store " << path << ": read failed: " << lastErrorText(error, 0) << endl;
    }
    cout << "layout store " << path << " is damaged, starting with the defaults" << endl;
    StringMap::Holder empty;
    StringMap::make(empty);
    return empty;
  }
  return parseLayoutStore(bytes.data(), bytes.size(), path);
}

bool writeLayoutFile(const string& path, const StringMap& store) {
  vector<uint8_t> blob = store.blob();
  string temporary(path);
  temporary.append(".new");
  // Truncating discards what an interrupted earlier write may have left.
  SysHandle file = sysOpenFile(temporary.c_str(), SYS_OPEN_TRUNCATE);
  if (file == SYS_NO_HANDLE) {
    string error;
    cout << "layout store " << temporary << ": cannot be written: " << lastErrorText(error, 0) << endl;
    return false;
  }
  uint32_t done = 0;
  bool ok = true;
  while (done < blob.size()) {
    int64_t n = sysWrite(file, blob.data() + done, blob.size() - done);
    // A write may take fewer bytes than offered, and the loop goes on from there. Zero counts as
    // failure, since it would otherwise loop forever.
    if (n <= 0) {
      ok = false;
      break;
    }
    done += (uint32_t)n;
  }
  // A failed close counts as a failed write, so the previous file is not replaced.
  if (!sysCloseFile(file)) ok = false;
  if (!ok) {
    string error;
    cout << "layout store " << temporary << ": write failed: " << lastErrorText(error, 0) << endl;
    deleteFile(temporary);
    return false;
  }
  return moveFile(temporary, path);
}
