// Names of keys and values and the error texts.
#include "message/vocabulary.h"
#include <gtest/gtest.h>

using namespace nv;

namespace {

// Checks how 32-bit keys, values and error codes turn into readable text. In a key the low 16 bits
// are a number, the byte above them a group, and the top byte carries type and flags. Known
// entries give their symbolic name; the rest fall back to a form built from the numbers. Error
// codes are divided into group and number in the same way.
TEST(Vocabulary, KeyNames) {
  struct {
    uint32_t key;
    const char* text;
  } cases[] = {
      {SYS_TO, "SYS_TO"},
      {0x8BFF0001, "SYS_TO"},      // size flags and bit 26 are ignored
      {0x8CFF0001, "SYS_TO"},
      {0x08FF0001, "sys::1"},      // SYS_TO's number with another type
      {0x20FF0004, "sys::4"},      // SYS_STATUS written with the wrong type
      {0x000A0042, "mepty::66"},
      {0x08FE00AA, "std::170"},
      {STD_ADDR_RD, "STD_ADDR_RD"},
      {STD_OBJS, "STD_OBJS"},
      {SYS_BUNDLETAG, "SYS_BUNDLETAG"},
      {0x08100005, "zelk::5"},
      {0x08FD0001, "local::1"},
      {0x08050007, "327680::7"},
      {0x08000009, "9"},
      {0x082C0001, "route::1"},
      {0x08010002, "net::2"},
  };
  // A group without a name is printed as its unshifted bits, so 0x08050007 gives 0x050000 = 327680
  // and then 7; group 0 leaves the bare number.
  for (auto& c : cases) EXPECT_EQ(keyName(c.key), c.text) << std::hex << c.key;
}

TEST(Vocabulary, ValueNames) {
  EXPECT_EQ(valueName(SYS_TYPE, 1), "TYPE_REQUEST");
  EXPECT_EQ(valueName(SYS_TYPE, 2), "TYPE_REPLY");
  // An unnamed value is shown as signed decimal, hex and four bytes from the lowest up, so an IPv4
  // address held in little-endian memory order reads normally, as 0x0100007f does below.
  EXPECT_EQ(valueName(SYS_TYPE, 3), "3 0x3 3.0.0.0");
  EXPECT_EQ(valueName(SYS_STATUS, 2), "STATUS_ERROR");
  EXPECT_EQ(valueName(SYS_DREASON, 0), "DREASON_DISCONNECTED");
  EXPECT_EQ(valueName(SYS_CMD, CMD_STOP_GETALL), "CMD_STOP_GETALL");
  EXPECT_EQ(valueName(SYS_CMD, 0xFE0009), "16646153 0xfe0009 9.0.254.0");
  EXPECT_EQ(valueName(SYS_ERRNO, ERROR_TIMEOUT), "ERROR_TIMEOUT");
  EXPECT_EQ(valueName(SYS_ERRNO, 0), "ERROR_OK");
  EXPECT_EQ(valueName(0x000A0042, 0x0100007F), "16777343 0x100007f 127.0.0.1");
  EXPECT_EQ(valueName(STD_ID, 0xFFFFFFFF), "-1 0xffffffff 255.255.255.255");
  // the size flag of a flat record does not hide the key
  EXPECT_EQ(valueName(0x09FF0004, 1), "STATUS_OK");
  // each call's text is its own
  string a = valueName(STD_ID, 1), b = valueName(STD_ID, 2);
  EXPECT_EQ(a, "1 0x1 1.0.0.0");
  EXPECT_EQ(b, "2 0x2 2.0.0.0");
}

TEST(Vocabulary, ErrorTexts) {
  EXPECT_EQ(formatError(ERROR_TIMEOUT, ""), "std failure: timeout (13)");
  EXPECT_EQ(formatError(0xFE000F, ""), "std failure: 15");
  EXPECT_EQ(formatError(0, ""), "global failure: 0");
  EXPECT_EQ(formatError(0xFF0005, ""), "sys failure: 5");
  // A text passed in replaces both group and built-in wording; only the low 16 bits follow it,
  // 0x2A = 42.
  EXPECT_EQ(formatError(0x10002A, "no such item"), "no such item (42)");
  EXPECT_EQ(formatError(0xFE0008, ""), "std failure: ??? (8)");
  EXPECT_EQ(formatError(ERROR_TOOMUCH, ""), "std failure: too much (14)");
  EXPECT_EQ(formatError(0xFD0003, ""), "local failure: 3");
  EXPECT_EQ(formatError(0x120003, ""), "undefined failure: 3");
  EXPECT_EQ(formatError(ERROR_UNKNOWN, "x"), "x (1)");
}

TEST(Vocabulary, Indent) {
  // The prefix comes first, then four spaces per level.
  EXPECT_EQ(indentText("> ", 2), "> " + string(8, ' '));
  EXPECT_EQ(indentText("", 0), "");
}

}  // namespace
