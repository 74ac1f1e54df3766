#include "base/zstream.h"
#include <cstring>
#include <zlib.h>

// The library version these streams were written against; zlib accepts any 1.x.
static const char ZLIB_TEXT[] = "1.2.3";
static const uint32_t ZSIZE = 4096;

// Inflates from a source buffer into a 4096-byte get area with one put-back byte before it.
class inflatebuf : public streambuf {
public:
  inflatebuf(streambuf* src, bool raw, ios* owner);
  ~inflatebuf() override {
    if (initialised) inflateEnd(&z);
  }
  int underflow() override;
  bool hasFailed() const { return failed; }
  streamoff seekoff(streamoff offset, unsigned int direction, unsigned int mode) override;
  streamoff seekpos(streamoff position, unsigned int mode) override { return seekoff(position, ios::beg, mode); }

private:
  int fail();
  bool checkTrailer();
  char out[1 + ZSIZE];
  char in[ZSIZE];
  z_stream z;
  streambuf* source;
  uint32_t produced;
  uint32_t crc;
  bool raw;
  bool initialised;
  bool ended;
  bool failed;
  ios* owner;
};

inflatebuf::inflatebuf(streambuf* src, bool r, ios* o)
    : source(src), produced(0), crc(crc32(0, nullptr, 0)), raw(r), initialised(false), ended(false), failed(false), owner(o) {
  memset(&z, 0, sizeof z);
  int result = raw ? inflateInit2_(&z, -15, ZLIB_TEXT, (int)sizeof(z_stream)) : inflateInit_(&z, ZLIB_TEXT, (int)sizeof(z_stream));
  initialised = result == Z_OK;
  if (!initialised || !source) fail();
}

// Bad input ends the input and makes the owning stream bad, so that a damaged archive
// never reads as a clean end.
int inflatebuf::fail() {
  failed = true;
  if (owner) owner->setstate(ios::badbit);
  return -1;
}

static uint32_t le32(const unsigned char* p) { return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

// The gzip trailer after the deflate data: CRC-32 and length (mod 2^32) of the output.
bool inflatebuf::checkTrailer() {
  unsigned char t[8];
  uint32_t have = z.avail_in < 8 ? z.avail_in : 8;
  memcpy(t, z.next_in, have);
  z.next_in += have;
  z.avail_in -= have;
  if (have < 8) have += source->sgetn((char*)t + have, 8 - have);
  if (have < 8 || le32(t) != crc || le32(t + 4) != produced) {
    fail();
    return false;
  }
  return true;
}

// Inflates until at least one byte came out or the data ended: inflate may consume input
// without output, so one call is not enough.
int inflatebuf::underflow() {
  if (gnext < gend) return (unsigned char)*gnext;
  if (ended || failed) return -1;
  bool keep = gbegin && gend > gbegin;
  if (keep) out[0] = gend[-1];
  for (;;) {
    if (z.avail_in == 0) {
      uint32_t n = source->sgetn(in, ZSIZE);
      if (n == 0) return fail();  // the source ended inside the compressed data
      z.next_in = (Bytef*)in;
      z.avail_in = n;
    }
    uInt before = z.avail_in;
    z.next_out = (Bytef*)out + 1;
    z.avail_out = ZSIZE;
    int r = inflate(&z, Z_PARTIAL_FLUSH);
    if (r != Z_OK && r != Z_STREAM_END) return fail();
    uint32_t got = ZSIZE - z.avail_out;
    if (got) {
      if (raw) crc = crc32(crc, (const Bytef*)out + 1, got);
      produced += got;
    }
    if (r == Z_STREAM_END) {
      ended = true;
      if (raw && !checkTrailer()) return -1;
    }
    if (got) {
      setg(keep ? out : out + 1, out + 1, out + 1 + got);
      return (unsigned char)out[1];
    }
    if (ended) return -1;
    if (z.avail_in == before) return fail();  // no progress with input and room: corrupt
  }
}

// Only forward: skips by reading. Returns the new position in the inflated data.
streamoff inflatebuf::seekoff(streamoff offset, unsigned int direction, unsigned int mode) {
  if (direction != ios::beg && direction != ios::cur) return -1;
  uint32_t unread = gnext < gend ? (uint32_t)(gend - gnext) : 0;
  int64_t position = (int64_t)produced - unread;
  int64_t target = direction == ios::beg ? (int64_t)offset : position + offset;
  if (target < position || target > INT32_MAX) return -1;
  char skip[1024];
  for (int64_t rest = target - position; rest > 0;) {
    uint32_t k = rest < (int64_t)sizeof skip ? (uint32_t)rest : (uint32_t)sizeof skip;
    if (xsgetn(skip, k) != k) return -1;
    rest -= k;
  }
  return (streamoff)target;
}

// Deflates a 4095-byte put area (the overflowing byte takes the last byte of the array)
// into the destination buffer.
class deflatebuf : public streambuf {
public:
  deflatebuf(streambuf* dest, bool gzip);
  ~deflatebuf() override {
    if (!finished) finish();
  }
  int sync() override { return flushStep() ? 0 : -1; }
  int overflow(int c) override;
  bool finish();
  bool usable() const { return initialised && destination; }

private:
  bool flushStep();
  bool writeScratch(uint32_t n) { return n == 0 || destination->sputn(scratch, n) == n; }
  char area[ZSIZE];
  char scratch[ZSIZE];
  z_stream z;
  streambuf* destination;
  bool initialised;
  bool finished;
  bool broken;
};

deflatebuf::deflatebuf(streambuf* dest, bool gzip) : destination(dest), initialised(false), finished(false), broken(false) {
  memset(&z, 0, sizeof z);
  int r = gzip ? deflateInit2_(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY, ZLIB_TEXT, (int)sizeof(z_stream))
               : deflateInit_(&z, 0, ZLIB_TEXT, (int)sizeof(z_stream));
  initialised = r == Z_OK;
  setp(area, area + ZSIZE - 1);
}

bool deflatebuf::flushStep() {
  if (finished || broken || !usable()) return false;
  uint32_t n = (uint32_t)(pnext - pbegin);
  if (n == 0) return true;
  z.next_in = (Bytef*)pbegin;
  z.avail_in = n;
  while (z.avail_in > 0) {
    z.next_out = (Bytef*)scratch;
    z.avail_out = ZSIZE;
    while (z.avail_out == ZSIZE && z.avail_in > 0) {
      if (deflate(&z, Z_NO_FLUSH) != Z_OK) {
        broken = true;
        return false;
      }
    }
    if (!writeScratch(ZSIZE - z.avail_out)) {
      broken = true;
      return false;
    }
  }
  pnext = pbegin;
  return true;
}

int deflatebuf::overflow(int c) {
  if (c == -1) return flushStep() ? 0 : -1;
  *pnext++ = (char)c;
  if (flushStep()) return (unsigned char)c;
  --pnext;
  return -1;
}

bool deflatebuf::finish() {
  if (finished) return false;
  bool ok = flushStep();
  if (ok) {
    for (;;) {
      z.next_in = nullptr;
      z.avail_in = 0;
      z.next_out = (Bytef*)scratch;
      z.avail_out = ZSIZE;
      int r = deflate(&z, Z_FINISH);
      if ((r != Z_OK && r != Z_STREAM_END) || !writeScratch(ZSIZE - z.avail_out)) {
        ok = false;
        break;
      }
      if (z.avail_out != 0) {
        ok = r == Z_STREAM_END;
        break;
      }
    }
  }
  int end = initialised ? deflateEnd(&z) : Z_STREAM_ERROR;
  finished = true;
  return ok && end == Z_OK;
}

zistream::zistream(istream& source, bool raw) : istream(), buf(nullptr) {
  inflatebuf* b = new inflatebuf(source.rdbuf(), raw, this);
  buf = b;
  init(buf);
  if (b->hasFailed()) setstate(badbit);
}

zistream::~zistream() { delete buf; }

zostream::zostream(ostream& destination, bool gzip) : ostream(), buf(nullptr) {
  deflatebuf* b = new deflatebuf(destination.rdbuf(), gzip);
  buf = b;
  init(buf);
  if (!b->usable()) setstate(badbit);
}

zostream::~zostream() { delete buf; }

bool zostream::finish() {
  bool ok = static_cast<deflatebuf*>(buf)->finish();
  if (!ok) setstate(badbit);
  return ok;
}
