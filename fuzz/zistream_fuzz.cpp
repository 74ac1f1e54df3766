// zistream over arbitrary bytes, checked against zlib's own one-shot decoder: a clean end
// only where zlib finds complete, intact data, with the same bytes; anything else is bad.
// Also a round trip of the input through zostream and zistream.
#include "base/stringstream.h"
#include "base/zstream.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <zlib.h>

static const size_t LIMIT = 1 << 16;

// zlib's verdict: 1 complete and intact (out holds the data), 0 damaged or incomplete,
// -1 larger than the limit (not compared). Raw input is checked as the body of a gzip
// member, so zlib also verifies the trailer.
static int reference(const std::string& input, bool raw, std::string& out) {
  std::string data = input;
  if (raw) data.insert(0, std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10));
  z_stream z;
  memset(&z, 0, sizeof z);
  if (inflateInit2(&z, raw ? 31 : 15) != Z_OK) abort();
  z.next_in = (Bytef*)data.data();
  z.avail_in = (uInt)data.size();
  std::string buf(LIMIT + 1, '\0');
  z.next_out = (Bytef*)&buf[0];
  z.avail_out = (uInt)buf.size();
  int r = inflate(&z, Z_FINISH);
  size_t got = buf.size() - z.avail_out;
  inflateEnd(&z);
  if (got > LIMIT) return -1;
  out.assign(buf.data(), got);
  return r == Z_STREAM_END ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t mode = data[0];
  bool raw = mode & 1;
  std::string input((const char*)data + 1, size - 1);

  istringstream source(string(input.data(), (uint32_t)input.size()));
  zistream z(source, raw);
  std::string got;
  char buf[700];
  uint32_t step = mode;
  while (got.size() <= LIMIT) {
    switch (step++ % 4) {
      case 0: {
        int c = z.peek();
        if (c != -1 && z.get() != c) abort();
        if (c != -1) got.push_back((char)c);
        break;
      }
      case 1: {
        int c = z.get();
        if (c != -1) got.push_back((char)c);
        break;
      }
      case 2:
        z.read(buf, 1 + step % sizeof buf);
        got.append(buf, z.gcount());
        break;
      case 3: {
        string line;
        getline(z, line);
        got.append(line.data(), line.length());
        if (!z.fail()) got.push_back('\n');
        break;
      }
    }
    if (!z.good()) break;
  }
  std::string expected;
  int verdict = reference(input, raw, expected);
  if (verdict == 1) {
    // A complete stream: same bytes and a clean end (trailing bytes after it are ignored).
    if (z.bad() || got != expected) abort();
  } else if (verdict == 0 && got.size() <= LIMIT) {
    // Damaged or incomplete: never a clean end.
    if (!z.bad()) abort();
  }

  // Round trip of the input itself.
  ostringstream sink;
  {
    zostream out(sink, !(mode & 2));
    out.write(input.data(), (unsigned)input.size());
    if (!out.finish()) abort();
  }
  string packed = sink.str();
  istringstream back(packed);
  if (!(mode & 2)) {
    char header[10];
    back.read(header, 10);
  }
  zistream in(back, !(mode & 2));
  std::string again(input.size() + 1, '\0');
  in.read(&again[0], (uint32_t)again.size());
  if (in.bad() || in.gcount() != input.size() || memcmp(again.data(), input.data(), input.size()) != 0) abort();
  return 0;
}
