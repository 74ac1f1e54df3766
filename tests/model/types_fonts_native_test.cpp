// The default font records against Python's struct packing of the LOGFONTA layout.
#include "model/types/fonts.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <string>

namespace {

// The '<' format packs little-endian without padding, and 32s fills a shorter face with zero
// bytes. The face lands inside a Python literal within a shell string, so it must hold no quotes.
std::string pythonLogfont(int height, int weight, int charSet, const char* face) {
  char command[512];
  snprintf(command, sizeof command,
           "python3 -c \"import struct,sys; sys.stdout.write(struct.pack('<5i8B32s', %d, 0, 0, 0, %d, 0, 0, 0, %d, 0, "
           "0, 0, 0, b'%s').hex())\"",
           height, weight, charSet, face);
  FILE* p = popen(command, "r");
  // An empty result matches no real record, so a failed start fails the comparison.
  if (!p) return "";
  std::string out;
  char buf[256];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

std::string hex(const vector<uint8_t>& v) {
  std::string out;
  // Two digits and the terminator.
  char b[3];
  for (uint8_t c : v) {
    snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

TEST(FontRecords, MatchPythonsPackingOfTheLogfontLayout) {
  EXPECT_EQ(pythonLogfont(11, 400, 1, "Bitstream Vera Sans"), hex(fontRecordA()));
  EXPECT_EQ(pythonLogfont(9, 400, 1, "Bitstream Vera Sans"), hex(fontRecordB()));
  EXPECT_EQ(pythonLogfont(9, 400, 1, "Bitstream Vera Sans Mono"), hex(fontRecordM()));
  // A negative height checks the sign: -13 packs as f3ffffff.
  EXPECT_EQ(pythonLogfont(-13, 700, 204, "DejaVu Sans"), hex(makeFontRecord(-13, 700, 204, "DejaVu Sans")));
  // 5 * 4 + 8 + 32 = 60 bytes, two digits each.
  EXPECT_EQ(120u, pythonLogfont(9, 400, 1, "x").size());
}

}  // namespace
