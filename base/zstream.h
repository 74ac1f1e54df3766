// Compressed streams over zlib: zistream inflates what it reads from another input stream,
// zostream deflates into another output stream. The other stream must outlive the zlib
// stream and keeps its own buffer.
//
//   ofstream file(path, ios::binary);
//   { zostream z(file, true); z << text; if (!z.finish()) ... }   // gzip member
//   file.close();
//
//   ifstream file(path, ios::binary);   // skip the gzip header first, then:
//   zistream z(file, true);
//   z.read(block, 512);   // a corrupt or truncated archive sets bad, never a clean end
#pragma once
#include "base/istream.h"
#include "base/ostream.h"

class zistream : public istream {
public:
  // raw: the deflate data of a gzip member whose header the caller has read; the gzip
  // trailer after it (CRC-32 and length) is verified. Otherwise zlib-wrapped data.
  zistream(istream& source, bool raw);
  ~zistream() override;

private:
  streambuf* buf;
};

class zostream : public ostream {
public:
  // gzip: a gzip member at the default level; otherwise zlib-wrapped stored blocks.
  zostream(ostream& destination, bool gzip);
  // Finishes the compressed data when finish was not called.
  ~zostream() override;
  // Flushes, writes the end of the compressed data (the gzip trailer) and ends the
  // compressor; false (and bad) when that failed or was done before. The destination is
  // not flushed.
  bool finish();

private:
  streambuf* buf;
};
