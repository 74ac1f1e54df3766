// qrText decodes back to its input with zbarimg (Debian's zbar-tools), an independent
// QR reader: the text grid is drawn as a PBM picture with a wide light margin.
#include "message/utils.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Draws a text grid as a plain PBM file, has zbarimg read it and returns what it printed, less one
// final newline, for comparison with the encoded text. The first newline gives the row width, so
// the rows must be equally long and each end in a newline. A cell becomes 4 by 4 pixels inside a
// 16 pixel margin: 25 cells give 132 pixels.
std::string decode(const string& grid) {
  std::string g(grid.c_str(), grid.length());
  size_t side = g.find('\n');
  const int scale = 4, margin = 16;
  size_t rows = g.size() / (side + 1);
  size_t w = side * scale + 2 * margin, h = rows * scale + 2 * margin;
  std::string path = testing::TempDir() + "zelk-qr-test.pbm";
  FILE* f = fopen(path.c_str(), "w");
  if (!f) return "(no file)";
  fprintf(f, "P1\n%zu %zu\n", w, h);
  for (size_t y = 0; y < h; ++y) {
    for (size_t x = 0; x < w; ++x) {
      bool dark = false;
      // The bounds are tested first because y - margin is unsigned and would wrap to a huge index
      // inside the margin; those pixels stay light.
      if (x >= (size_t)margin && y >= (size_t)margin && x < w - margin && y < h - margin)
        dark = g[((y - margin) / scale) * (side + 1) + (x - margin) / scale] == ' ';
      fputc(dark ? '1' : '0', f);
    }
    fputc('\n', f);
  }
  fclose(f);
  std::string cmd = "zbarimg -q --raw '" + path + "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  remove(path.c_str());
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(QrNative, DecodesBackWithZbar) {
  ZELK_REQUIRE_TOOLS("zbarimg");
  for (const char* text : {"zelk", "HELLO WORLD 123", "https://example.invalid/zelk?device=42&user=admin",
                           "a longer text that needs a larger version of the symbol, with punctuation: ;,.!?"}) {
    string q = nv::qrText(text);
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(decode(q), text);
  }
}

}  // namespace
