// The message library's small utilities.
#include "message/message.h"
#include "message/utils.h"
#include <gtest/gtest.h>
#include <qrcodegen/qrcodegen.h>
#include <cstring>

using namespace nv;

namespace {

// Compares number formatting, hex dumps, checksums, time windows, text splitting and character
// grids with results worked out by hand, and QR text with a grid built directly through qrcodegen.
// The tests share no state. Within the checksum and time window tests one packet or window is
// changed step by step, so their lines depend on the order. A time window also goes through a
// message and back.
TEST(Utils, NumberTexts) {
  EXPECT_EQ(formatNumber(5, 3), "5.00");
  EXPECT_EQ(formatNumber(1.5, 3), "1.50");
  EXPECT_EQ(formatNumber(123, 3), "123");
  EXPECT_EQ(formatNumber(12, 3), "12.0");
  EXPECT_EQ(formatNumber(5, 7), "5.00");  // digits above 3 count as 3
  EXPECT_EQ(formatNumber(5, 1), "5");
  // The value is scaled by a power of 1000 before three significant digits are kept: 0.0005 is 500
  // times 10^-6, hence 500u.
  EXPECT_EQ(formatSi(0.0005, 3), "500u");
  EXPECT_EQ(formatSi(1500, 3), "1.50K");
  EXPECT_EQ(formatSi(0, 3), "0");
  EXPECT_EQ(formatSi(0.25, 3), "250m");
  EXPECT_EQ(formatSi(2.5e6, 3), "2.50M");
  EXPECT_EQ(formatSi(7e9, 3), "7.00G");
  EXPECT_EQ(formatSi(3e13, 3), "30.0T");
  EXPECT_EQ(formatSi(42, 3), "42.0");
  EXPECT_EQ(format("%s-%04d", "x", 7), "x-0007");
}

TEST(Utils, HexDumps) {
  uint8_t same[32];
  memset(same, 'A', 32);
  string text = hexDumpText(same, 32);
  // The second row equals the first, so a star stands for it, and no newline follows the last
  // line.
  EXPECT_EQ(text, "0000: 41 41 41 41 41 41 41 41  41 41 41 41 41 41 41 41  AAAAAAAA AAAAAAAA\n*");
  uint8_t mixed[20];
  for (int i = 0; i < 20; ++i) mixed[i] = (uint8_t)(i + 60);
  mixed[1] = 0;
  EXPECT_EQ(hexDumpText(mixed, 20),
            "0000: 3c 00 3e 3f 40 41 42 43  44 45 46 47 48 49 4a 4b  <.>?@ABC DEFGHIJK\n"
            "0010: 4c 4d 4e 4f                                       LMNO");
  EXPECT_EQ(hexDumpText(mixed, 0), "");
  uint8_t runs[64];
  memset(runs, 0, 64);
  // Rows 0010 and 0020 both repeat row 0000 and share one star; the offset 0030 on the next row
  // shows how much was skipped.
  runs[48] = 1;
  EXPECT_EQ(hexDumpText(runs, 64),
            "0000: 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  ........ ........\n*\n"
            "0030: 01 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  ........ ........");
}

TEST(Utils, Checksums) {
  // the worked example of RFC 1071
  const uint8_t rfc1071[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
  // The big-endian words add up to 0x2ddf0; folding the carry back in gives 0xddf0 + 2 = 0xddf2.
  EXPECT_EQ(onesComplementSum(0, rfc1071, 8), 0xddf2u);
  EXPECT_EQ(onesComplementSum(0, rfc1071, 3), 0xf201u);  // an odd last byte is a high byte
  uint8_t packet[64];
  memset(packet, 0, sizeof packet);
  // 19 bytes cannot hold the 20-byte minimum IPv4 header, and the result is 0.
  EXPECT_EQ(transportChecksum(packet, 19), 0);
  // a UDP datagram 10.0.0.1:1234 -> 10.0.0.2:53 with 4 bytes of payload
  const uint8_t ip[20] = {0x45, 0, 0, 32, 0, 0, 0, 0, 64, 17, 0, 0, 10, 0, 0, 1, 10, 0, 0, 2};
  memcpy(packet, ip, 20);
  // The checksum field has to be zero while the sum is taken; the length 0x000c covers 8 header
  // bytes and 4 of payload.
  const uint8_t udp[12] = {0x04, 0xd2, 0x00, 0x35, 0x00, 0x0c, 0, 0, 'a', 'b', 'c', 'd'};
  memcpy(packet + 20, udp, 12);
  uint16_t c = transportChecksum(packet, 32);
  memcpy(packet + 26, &c, 2);  // network byte order: stored as it is
  // with the checksum in place the sum over pseudo-header and datagram is all ones
  EXPECT_EQ(transportChecksum(packet, 32), 0);
  EXPECT_EQ(packet[26] << 8 | packet[27], 0x2206);  // worked out with python3
  packet[0] = 0x4F;  // header of 60 bytes: longer than the packet
  EXPECT_EQ(transportChecksum(packet, 32), 0);
}

TEST(Utils, TimeWindow) {
  // 2024-06-10 was a Monday (weekday 1); 00:00 UTC is 1717977600
  const int64_t monday = 1717977600;
  TimeWindow w;
  EXPECT_TRUE(w.isActive(monday));  // not enabled
  EXPECT_EQ(w.nextChange(monday), -1);
  w.enabled = true;
  // Bit n of the mask stands for weekday n, counted from Sunday as 0.
  w.weekdays = 1u << 1;
  w.start = 8 * 3600;
  w.end = 17 * 3600;
  EXPECT_EQ(TimeWindow::dayStart(monday + 5000), monday);
  EXPECT_FALSE(w.isActive(monday + 7 * 3600));
  EXPECT_TRUE(w.isActive(monday + 8 * 3600));
  // The end is exclusive: 17:00:00 is already outside.
  EXPECT_FALSE(w.isActive(monday + 17 * 3600));
  EXPECT_FALSE(w.isActive(monday + 86400 + 9 * 3600));  // Tuesday is not in the mask
  // Inversion applies to the whole answer, weekday included, so a day outside the mask becomes
  // active all day.
  w.inverted = true;
  EXPECT_TRUE(w.isActive(monday + 86400 + 9 * 3600));
  EXPECT_FALSE(w.isActive(monday + 9 * 3600));
  w.inverted = false;
  // The time returned lies one second past the boundary, here 08:00:01.
  EXPECT_EQ(w.nextChange(monday), monday + 8 * 3600 + 1);
  EXPECT_EQ(w.nextChange(monday + 9 * 3600), monday + 17 * 3600 + 1);
  // Monday's window is over and no other day is in the mask, so the next change is a week away.
  EXPECT_EQ(w.nextChange(monday + 18 * 3600), monday + 7 * 86400 + 8 * 3600 + 1);
  // across midnight
  w.start = 22 * 3600;
  // An end before the start wraps around midnight. The mask still holds only Monday, so 01:00 on
  // Monday counts by its own date, not as the tail of Sunday's window.
  w.end = 2 * 3600;
  EXPECT_TRUE(w.isActive(monday + 3600));
  EXPECT_TRUE(w.isActive(monday + 23 * 3600));
  EXPECT_FALSE(w.isActive(monday + 12 * 3600));
  w.weekdays = 0;
  EXPECT_EQ(w.nextChange(monday), -1);

  message m;
  w.weekdays = 0x7F;
  // With 0 as the second argument all five fields are written, even the false inverted flag; with
  // -1, as further down, only the weekdays set there appear, under key 3.
  w.toMessage(m, 0, 1, 2, 3, 4, 5);
  EXPECT_EQ(m.fieldCount(), 5u);
  TimeWindow back;
  back.fromMessage(m, 1, 2, 3, 4, 5);
  EXPECT_TRUE(back.enabled);
  EXPECT_EQ(back.weekdays, 0x7Fu);
  EXPECT_EQ(back.start, 22u * 3600);
  message sparse;
  TimeWindow off;
  off.weekdays = 2;
  off.toMessage(sparse, -1, 1, 2, 3, 4, 5);
  EXPECT_EQ(sparse.fieldCount(), 1u);
  EXPECT_EQ(sparse.getU32(3), 2u);
}

TEST(Utils, TextHelpers) {
  EXPECT_EQ(formatTime(0), "1970.01.01-00:00:00");
  EXPECT_EQ(formatTime(1717977600, "%Y-%m-%d %a"), "2024-06-10 Mon");
  EXPECT_EQ(stringList("a", "bc", nullptr), (vector<string>{"a", "bc"}));
  EXPECT_TRUE(stringList(nullptr).empty());
  char text[] = "a,,b;c";
  tokenizer t(text);
  EXPECT_STREQ(t.next(",;"), "a");
  // Adjacent separators yield an empty token, and nullptr alone marks the end; splitWords below
  // drops empty pieces instead.
  EXPECT_STREQ(t.next(",;"), "");
  EXPECT_STREQ(t.next(",;"), "b");
  EXPECT_STREQ(t.next(",;"), "c");
  EXPECT_EQ(t.next(",;"), nullptr);
  EXPECT_EQ(splitWords("  one\ttwo  three "), (vector<string>{"one", "two", "three"}));
  EXPECT_TRUE(splitWords(" \t ").empty());
  EXPECT_EQ(parseHex("0a:ff"), (vector<uint8_t>{0x0A, 0xFF}));
  // A single digit left over empties the whole result, so it looks the same as that of empty
  // input.
  EXPECT_TRUE(parseHex("0a f").empty());
  EXPECT_EQ(parseHex("DEAD beef"), (vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}));
  EXPECT_TRUE(parseHex("").empty());
}

TEST(Utils, Grids) {
  EXPECT_EQ(gridText(0, 5, CellFunction([](uint32_t, uint32_t) { return true; })), "");
  // A true cell is drawn as a space and a false one as #, so the diagonal appears as gaps.
  EXPECT_EQ(gridText(2, 3, CellFunction([](uint32_t r, uint32_t c) { return r == c; })), " ##\n# #\n");
  string seen;
  // The longest line sets the column count, and shorter lines are filled up with false cells;
  // characters other than the space count as true.
  textGrid("ab\n c\n\nxyz", [&seen](uint32_t rows, uint32_t cols, const CellFunction& cell) {
    EXPECT_EQ(rows, 4u);
    EXPECT_EQ(cols, 3u);
    seen = gridText(rows, cols, cell);
  });
  EXPECT_EQ(seen, "  #\n# #\n###\n   \n");
}

// The QR text against qrcodegen's own module grid.
TEST(Utils, QrTextMatchesTheModules) {
  const char* input = "https://example.invalid/zelk?id=42";
  string q = qrText(input);
  std::vector<uint8_t> temp(qrcodegen_BUFFER_LEN_MAX), qr(qrcodegen_BUFFER_LEN_MAX);
  // The modules match only if version range, error correction and mask choice lead to the same
  // symbol as in qrText.
  ASSERT_TRUE(qrcodegen_encodeText(input, temp.data(), qr.data(), qrcodegen_Ecc_LOW, 1, 40, qrcodegen_Mask_AUTO, true));
  int size = qrcodegen_getSize(qr.data());
  // The text has a light border two cells wide on each side, hence 4 more than the symbol and the
  // offset of 2 below.
  int side = size + 4;
  ASSERT_EQ(q.length(), (uint32_t)(side * (side + 1)));
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      bool dark = x >= 2 && y >= 2 && x < size + 2 && y < size + 2 && qrcodegen_getModule(qr.data(), x - 2, y - 2);
      ASSERT_EQ(q[y * (side + 1) + x], dark ? ' ' : '#') << x << "," << y;
    }
    ASSERT_EQ(q[y * (side + 1) + side], '\n');
  }
  // too long for any version
  EXPECT_EQ(qrText(string(8000, '!')), "");
}

// The literal is split because the hex escape would otherwise take in the 7 as another digit.
TEST(Utils, NoXzDecompressor) { EXPECT_EQ(decompressXz("\xFD" "7zXZ"), ""); }

}  // namespace
