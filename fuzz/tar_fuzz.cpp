// The update install's tar reader on any archive, plain or gzip-compressed (the first byte
// chooses): it unpacks into a directory of its own, and whatever the archive holds, nothing
// is made beside that directory (absolute names, "..", drive letters and backslash steps are
// refused), no file grows beyond the bytes the archive carries, and a failure is logged
// with the "Untar <path>: " prefix. The work happens below $TMPDIR (best on a memory file
// system), in a directory of this process that is emptied after every input.
#include "base/ostream.h"
#include "base/stringstream.h"
#include "client/system/core/tar.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Place {
  fs::path root;     // this process's work directory
  fs::path archive;  // root/archive
  fs::path target;   // root/out/target: what is unpacked
  fs::path outer;    // root/out: must hold the target and nothing else
  Place() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zelk-tar-fuzz-XXXXXX";
    if (!mkdtemp(&pattern[0])) abort();
    root = pattern;
    archive = root / "archive";
    outer = root / "out";
    target = outer / "target";
    fs::create_directories(outer);
  }
};

Place* place() {
  static Place* p = [] {
    Place* made = new Place;
    atexit([] {
      std::error_code e;
      fs::remove_all(place()->root, e);
    });
    return made;
  }();
  return p;
}

// The bytes of every regular file below the directory.
uintmax_t bytesBelow(const fs::path& dir) {
  uintmax_t total = 0;
  std::error_code e;
  for (fs::recursive_directory_iterator it(dir, e), end; !e && it != end; it.increment(e))
    if (it->is_regular_file(e)) total += it->file_size(e);
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Place* here = place();
  if (size < 1 || size > 0x40000) return 0;
  bool compressed = data[0] & 1;
  FILE* f = fopen(here->archive.c_str(), "wb");
  if (!f) abort();
  if (size > 1 && fwrite(data + 1, 1, size - 1, f) != size - 1) abort();
  if (fclose(f)) abort();

  stringbuf log(string(), ios::out);
  streambuf* old = cout.rdbuf(&log);
  bool ok = untarArchive(string(here->archive.c_str()), string(here->target.c_str()), compressed, TarProgress());
  cout.rdbuf(old);

  std::error_code e;
  for (const fs::directory_entry& entry : fs::directory_iterator(here->outer, e))
    if (entry.path() != here->target) abort();  // something left the target directory
  for (const fs::directory_entry& entry : fs::directory_iterator(here->root, e))
    if (entry.path() != here->archive && entry.path() != here->outer) abort();
  // Plain archives cannot unpack more file bytes than they hold.
  if (!compressed && bytesBelow(here->target) > size - 1) abort();
  if (!ok) {
    std::string text(log.str().c_str(), log.str().length());
    std::string prefix = "Untar " + here->archive.string() + ": ";
    size_t last = text.rfind(prefix);
    if (last == std::string::npos) abort();
  }
  fs::remove_all(here->target, e);
  if (e) abort();
  return 0;
}
