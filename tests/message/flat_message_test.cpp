// The flat "M2" form: exact bytes of hand-checked fixtures, size classes, the writer's
// order, the reader's failures, isValid against parse, and the dump texts.
#include "message/flat_message.h"
#include "message/message_body.h"
#include "message/vocabulary.h"
#include "base/stringstream.h"
#include "tests/model/capture.h"
#include "hex_text.h"
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace flat_message_test {

using namespace nv;

namespace {

using msgtest::H;
using msgtest::hexOf;
using msgtest::repeatHex;

// An explicit value makes these bytes differ from the zeros that bytes(n) is expected to hold
// elsewhere in the tests, so a payload that was skipped instead of copied shows up in a
// comparison.
bytes filled(uint32_t n, uint8_t v) {
  bytes b(n);
  for (uint8_t& x : b) x = v;
  return b;
}
// Expected dump texts are put together as std::string, while dumpText returns the library's own
// string. The length is passed explicitly, so the conversion does not depend on a terminating
// zero.
string S(const std::string& s) { return string(s.data(), (uint32_t)s.size()); }

// One message with its exact flat bytes in hex; what names the case in failure output. The spaces
// in hex only separate tag, length and value for the reader.
struct Fixture {
  const char* what;
  message m;
  std::string hex;
};

// The smallest message with content, reused as the nested one. Its flat form is 7 bytes: 2 of
// magic, a 4-byte tag and 1 value byte. The lengths 07 and 0700 in front of it in the fixtures and
// dumps below come from that.
message statusError() {
  message m;
  m.setU32(SYS_STATUS, STATUS_ERROR);
  return m;
}

// Each record starts with a 4-byte little-endian tag: the key in the low three bytes, flags and
// type in the top one. There 0x01 is S, 0x02 is L, 0x04 is bit 26, 0x80 marks an array, and the
// type number starts at 0x08. So 0400ff09 is key 0xFF0004 with type 1, a u32, and S. Changing the
// writer's choice of form or order changes these bytes.
std::vector<Fixture> fixtures() {
  std::vector<Fixture> f;
  // The message is taken by value, so a block can go on changing its m after adding it: every
  // fixture keeps the state it had at that call.
  auto add = [&](const char* what, message m, const std::string& hex) { f.push_back({what, m, hex}); };
  add("empty", message(), "4d32");
  add("u32 short form", statusError(), "4d32 0400ff09 02");
  {
    message m;
    // 255 is the largest u32 that fits the one-byte form, with S in the tag (09). 256 loses S (08)
    // and takes four bytes, low byte first: 00010000.
    m.setU32(0x0A0042, 255);
    add("u32 255", m, "4d32 42000a09 ff");
    m.setU32(0x0A0042, 256);
    add("u32 256", m, "4d32 42000a08 00010000");
  }
  {
    message t, f2;
    // A bool record has no value bytes. The S bit is the value itself, so true and false differ
    // only in the tag's last byte, 01 against 00.
    t.setBool(SYS_REPLYEXP, true);
    f2.setBool(SYS_REPLYEXP, false);
    add("bool true", t, "4d32 0500ff01");
    add("bool false", f2, "4d32 0500ff00");
  }
  {
    message m;
    m.setU64(0x0A0001, 0x0102030405060708ull);
    add("u64", m, "4d32 01000a10 0807060504030201");
  }
  {
    message m;
    // An address is written in the order of its bytes array, unlike the integers, which go low
    // byte first; byte 15 therefore ends the record.
    IPv6Address a;
    a.bytes[15] = 1;
    m.setAddr6(SYS_RADDR6, a);
    add("addr6", m, "4d32 1300ff18 00000000000000000000000000000001");
  }
  {
    message m;
    // The length field has three widths. Up to 255 it is one byte with S (21), up to 65535 two
    // bytes with neither flag (20), and from 65536 four bytes with L (22). Each pair of sizes here
    // stands on both sides of such a step.
    m.setString(STD_NAME, "ab");
    add("string", m, "4d32 1000fe21 02 6162");
    m.setString(STD_NAME, string(255, 'x'));
    add("string 255", m, "4d32 1000fe21 ff" + repeatHex("78", 255));
    m.setString(STD_NAME, string(256, 'x'));
    add("string 256", m, "4d32 1000fe20 0001" + repeatHex("78", 256));
    m.setString(STD_NAME, string(65535, 'x'));
    add("string 65535", m, "4d32 1000fe20 ffff" + repeatHex("78", 65535));
    m.setString(STD_NAME, string(65536, 'x'));
    add("string 65536", m, "4d32 1000fe22 00000100" + repeatHex("78", 65536));
  }
  {
    message m;
    m.setRaw(SYS_RMACADDR, H("001122334455"));
    add("raw", m, "4d32 1700ff31 06 001122334455");
  }
  {
    message m;
    m.setU32Array2(SYS_TO, 1, 2);
    add("u32 array", m, "4d32 0100ff88 0200 01000000 02000000");
  }
  {
    message m;
    // Array elements have no one-byte length: even "a" is preceded by 0100. The count comes first,
    // also in two bytes, so 0200 0100 61 reads as two elements, the first of length 1.
    m.addString(SYS_TRACE, "a");
    m.addString(SYS_TRACE, "bc");
    add("string array", m, "4d32 1c00ffa0 0200 0100 61 0200 6263");
  }
  {
    message m;
    // Inside an array a bool does take a byte of its own, since the single S bit of the tag could
    // not hold three values.
    m.setBoolArray(0x0A0001, H("010001"));
    add("bool array", m, "4d32 01000a80 0300 010001");
  }
  {
    message m;
    m.addU64(0x0A0002, 1);
    add("u64 array", m, "4d32 02000a90 0100 0100000000000000");
  }
  {
    message m;
    m.addAddr6(0x0A0003, IPv6Address());
    add("addr6 array", m, "4d32 03000a98 0100" + repeatHex("00", 16));
  }
  {
    message m;
    m.setMessage(STD_PAGE, statusError());
    add("nested message", m, "4d32 0f00fe29 07 4d320400ff0902");
  }
  {
    message m;
    // Nested messages are stored as complete flat messages, magic included. The empty second
    // element is therefore 4d32 with length 2, not a length of 0.
    m.addMessage(STD_OBJS, statusError());
    m.addMessage(STD_OBJS, message());
    add("message array", m, "4d32 0200fea8 0200 0700 4d320400ff0902 0200 4d32");
  }
  {
    message m;
    m.addRaw(0x0A0004, H("ab"));
    // An empty raw element still counts and keeps its place: it is written as the length 0000 with
    // nothing after it.
    m.addRaw(0x0A0004, bytes());
    add("raw array", m, "4d32 04000ab0 0200 0100 ab 0000");
  }
  {
    message m;
    // The count of 65535 is the last that fits two bytes. One more element sets L (8a instead of
    // 88) and the count becomes 00000100.
    m.setU32Array(SYS_TO, vector<uint32_t>(65535));
    add("u32 array 65535", m, "4d32 0100ff88 ffff" + repeatHex("00000000", 65535));
    m.setU32Array(SYS_TO, vector<uint32_t>(65536));
    add("u32 array 65536", m, "4d32 0100ff8a 00000100" + repeatHex("00000000", 65536));
  }
  {
    message m;
    // L covers the whole array record, the count as well as the element lengths. One element of
    // 65536 bytes is enough to set it, so the count of 1 also takes four bytes here.
    m.addRaw(0x0A0004, bytes(65536));
    add("raw array with a long element", m, "4d32 04000ab2 01000000 00000100" + repeatHex("00", 65536));
  }
  {
    // SYS_TO first and SYS_FROM second, whatever the order of writing
    message m;
    // The keys are added with 0x0A0001 in the middle, so neither the order of adding nor plain key
    // order would give the expected bytes: the two system keys lead, then 0x0A0001 follows.
    m.addU32(SYS_TO, 6);
    m.addU32(0x0A0001, 7);
    m.addU32(SYS_FROM, 5);
    add("SYS_TO and SYS_FROM first", m,
        "4d32 0100ff88 0100 06000000 0200ff88 0100 05000000 01000a88 0100 07000000");
  }
  {
    // groups: arrays, bools, u32 fields, then the scalar list; bit 26 is carried along
    message m;
    // The string is set first and comes out last, the array is added last and comes out first. In
    // 0200000d the top byte is 08 for u32, 04 for bit 26 and 01 for S.
    m.setString(0x0A0001, "s");
    m.setU32(0x04000002, 1);
    m.setBool(0x0A0003, true);
    m.addU32(0x0A0004, 9);
    add("group order", m, "4d32 04000a88 0100 09000000 03000a01 0200000d 01 01000a21 01 73");
  }
  return f;
}

TEST(FlatMessage, FixtureBytes) {
  for (Fixture& f : fixtures()) {
    bytes flat = f.m.flat();
    // The expected text goes through H and back through hexOf, which brings both sides to the same
    // spelling whatever the spacing in the fixture.
    EXPECT_EQ(hexOf(flat), hexOf(H(f.hex))) << f.what;
    // flatSize is only held to being an upper bound. It may exceed what flat() really writes, so
    // it must not be used as the exact length.
    EXPECT_LE(flat.size(), f.m.flatSize()) << f.what;
    EXPECT_TRUE(flat_message::isValid(flat)) << f.what;
    // Starting from false makes the check fail if the constructor leaves ok untouched;
    // ReaderFailures starts from true for the same reason.
    bool ok = false;
    message back(flat, &ok);
    EXPECT_TRUE(ok) << f.what;
    EXPECT_TRUE(back == f.m) << f.what;
    EXPECT_EQ(hexOf(back.flat()).size(), hexOf(flat).size()) << f.what;
  }
}

TEST(FlatMessage, SizeClassesRoundTrip) {
  // The sizes sit on both sides of each change of length width, plus 0 and 1. A string, a raw
  // value and an array element are tried together, as the element's length has no one-byte form.
  for (uint32_t n : {0u, 1u, 255u, 256u, 65535u, 65536u, 70000u}) {
    message m;
    m.setString(STD_NAME, string(n, 'q'));
    m.setRaw(SYS_RMON, filled(n, 7));
    m.addString(SYS_TRACE, string(n, 'z'));
    message back(m.flat());
    EXPECT_EQ(back.getString(STD_NAME).size(), n);
    EXPECT_EQ(back.getString(STD_NAME), string(n, 'q'));
    EXPECT_EQ(back.getRaw(SYS_RMON), filled(n, 7));
    // Comparing with a vector of one element also checks that for n = 0 the array comes back with
    // one empty string and not as an empty array.
    EXPECT_EQ(back.getStringArray(SYS_TRACE), vector<string>{string(n, 'z')});
  }
}

TEST(FlatMessage, EmptyForms) {
  message empty;
  EXPECT_EQ(hexOf(empty.flat()), "4d32");
  bool ok = false;
  message fromM2(H("4d32"), &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(fromM2.isEmpty());
  message fromNothing(bytes(), &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(fromNothing.isEmpty());
  // One byte is too short for the two-byte magic and fails, although no bytes at all are accepted
  // as an empty message.
  message oneByte(H("4d"), &ok);
  EXPECT_FALSE(ok);
  // zero bytes are a valid flat message: isValid agrees with parse
  EXPECT_TRUE(flat_message::isValid(bytes()));
  EXPECT_FALSE(flat_message::isValid(H("4d")));
}

TEST(FlatMessage, ReaderFailures) {
  // Each input breaks one rule of the format. In "string length past the end", for example, the
  // length byte says 5 and only two bytes follow. The stray-byte cases have fewer than the four
  // bytes a tag needs after a good record.
  struct Case {
    const char* what;
    const char* hex;
  } cases[] = {
      {"bad magic", "4d33 0400ff09 02"},
      {"one stray byte", "4d32 0400ff09 02 00"},
      {"three stray bytes", "4d32 0400ff09 02 000000"},
      {"truncated u32", "4d32 0400ff08 020000"},
      {"truncated u64", "4d32 01000a10 08070605"},
      {"truncated addr6", "4d32 1300ff18 0000"},
      {"string length past the end", "4d32 1000fe21 05 6162"},
      {"missing length", "4d32 1000fe20 00"},
      {"missing long length", "4d32 1000fe22 000001"},
      {"type 7", "4d32 01000038"},
      {"type 15", "4d32 01000078"},
      {"type 23", "4d32 010000b8"},
      {"type 31", "4d32 010000f8"},
      {"array count past the end", "4d32 0100ff88 0300 01000000 02000000"},
      {"missing array count", "4d32 0100ff88 02"},
      {"element length past the end", "4d32 1c00ffa0 0200 0100 61 0300 6263"},
      {"missing element", "4d32 1c00ffa0 0200 0100 61"},
      {"bool array short", "4d32 01000a80 0300 0100"},
  };
  for (const Case& c : cases) {
    bytes b = H(c.hex);
    bool ok = true;
    message m(b, &ok);
    EXPECT_FALSE(ok) << c.what;
    // The validator has to refuse the same inputs as the parser, so a new failure case belongs in
    // this table, where both are checked.
    EXPECT_FALSE(flat_message::isValid(b)) << c.what;
  }
}

TEST(FlatMessage, RecordsBeforeAFailureStay) {
  bool ok = true;
  message m(H("4d32 0400ff09 02 0000"), &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(m.getU32(SYS_STATUS), 2u);
  message n;
  n.setString(STD_NAME, "kept");
  n.setU32(SYS_STATUS, 1);
  // parse adds to what the message already holds instead of clearing it first. The status record
  // is read and stored before the tag with type 7 stops the reading, and the name set earlier is
  // untouched.
  EXPECT_FALSE(n.parse(H("4d32 0400ff09 02 01000038")));
  EXPECT_EQ(n.getU32(SYS_STATUS), 2u);  // replaced by the record
  EXPECT_EQ(n.getString(STD_NAME), "kept");
}

TEST(FlatMessage, ParseDetailsFromTheWire) {
  // bit 26 stays in the key; bool array bytes become 0 or 1; an array record empties the
  // array before reading it
  message m;
  // The 99 is there to be dropped: if reading an array record appended to the existing array, the
  // result below would be 99, 42 instead of 42.
  m.addU32(0x0A0001, 99);
  ASSERT_TRUE(m.parse(H("4d32 0500000c 07000000 01000a88 0100 2a000000 02000a80 0200 0500")));
  EXPECT_EQ(m.getU32(0x04000005), 7u);
  // Bit 26 makes it a different key: the value stored under 0x04000005 is not found under plain 5.
  EXPECT_FALSE(m.hasU32(5));
  EXPECT_EQ(m.getU32Array(0x0A0001), (vector<uint32_t>{42}));
  EXPECT_EQ(m.getBoolArray(0x0A0002), H("0100"));
  // the same key twice: the last record wins
  message twice(H("4d32 0400ff09 01 0400ff09 02"));
  EXPECT_EQ(twice.getU32(SYS_STATUS), 2u);
  EXPECT_EQ(twice.fieldCount(), 1u);
  // S with L on a string: S decides
  message sl(H("4d32 1000fe23 01 61"));
  EXPECT_EQ(sl.getString(STD_NAME), "a");
}

TEST(FlatMessage, NestedBytesStayUnchanged) {
  // a nested message whose own bytes are not in the writer's order (u32 with 4 bytes)
  bytes inner = H("4d32 0400ff08 02000000 1000fe21 01 61");
  message outer;
  outer.setMessage(STD_PAGE, inner);
  message back(outer.flat());
  EXPECT_EQ(back.getMessage(STD_PAGE), inner);
  EXPECT_EQ(message(back.flat()).getMessage(STD_PAGE), inner);
}

TEST(FlatMessage, SmallBufferIsNeverOverrun) {
  message m;
  m.setString(STD_NAME, "hello");
  m.setU32(SYS_STATUS, 1);
  // Magic 2, string record 4 + 1 + 5 and u32 record 4 + 1 give 17 bytes, so the loop tries every
  // capacity from 0 to 16.
  uint32_t needed = (uint32_t)m.flat().size();
  for (uint32_t cap = 0; cap < needed; ++cap) {
    std::vector<uint8_t> buf(cap);  // exactly cap bytes: ASan reports any overrun
    uint32_t length = cap;
    std::string err;
    {
      StreamCapture c(cerr);
      // length goes in as the capacity and comes back as the size that would have been needed, so
      // a caller can tell that the buffer was too small and how large it must be.
      m.flatten(buf.data(), length);
      err = c.text();
    }
    EXPECT_EQ(length, needed);
    EXPECT_EQ(err, "WARNING: too small buffer for flatten\n");
  }
}

TEST(FlatMessage, FlatSizeBoundsRandomMessages) {
  // The fixed seed gives the same messages on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int i = 0; i < 300; ++i) {
    message m;
    for (int f = rng() % 12; f > 0; --f) {
      // Only 40 keys are used, so that a key can come up again within one message, with the same
      // type or another.
      uint32_t k = rng() % 40;
      switch (rng() % 8) {
        case 0: m.setU32(k, rng() % 2 ? rng() : rng() % 256); break;
        case 1: m.setBool(k, rng() % 2); break;
        case 2: m.setString(k, string(rng() % 300, 'a')); break;
        case 3: m.addRaw(k, filled(rng() % 300, 1)); break;
        case 4: m.addU64(k, rng()); break;
        case 5: m.setAddr6(k, IPv6Address()); break;
        case 6: m.addString(k, string(rng() % 5, 'b')); break;
        default: m.addBool(k, true); break;
      }
    }
    bytes flat = m.flat();
    EXPECT_LE(flat.size(), m.flatSize());
    EXPECT_TRUE(message(flat) == m);
  }
}

// isValid and parse agree on mangled inputs (the fuzz target does the same at scale).
TEST(FlatMessage, IsValidAgreesWithParse) {
  std::mt19937 rng(11);
  std::vector<bytes> seeds;
  // Every seed is copied and changed many times in the loop below, so the fixtures with tens of
  // thousands of bytes are left out.
  for (Fixture& f : fixtures())
    if (f.m.flatSize() < 1000) seeds.push_back(f.m.flat());
  for (int i = 0; i < 20000; ++i) {
    bytes b = seeds[rng() % seeds.size()];
    switch (rng() % 4) {
      case 0:
        if (!b.empty()) b[rng() % b.size()] ^= (uint8_t)(1 << (rng() % 8));
        break;
      case 1:
        // The new length runs from 0 to the full size, so this also yields the empty input, which
        // both sides accept, and now and then the unchanged seed.
        b.resize(rng() % (b.size() + 1));
        break;
      case 2:
        b.push_back((uint8_t)rng());
        break;
      default:
        // The first two bytes are spared, as a broken magic would end the reading before any
        // record is looked at. The size check also avoids a remainder by zero for the seed that is
        // nothing but the magic.
        if (b.size() > 2) b[2 + rng() % (b.size() - 2)] = (uint8_t)rng();
        break;
    }
    message m;
    ASSERT_EQ(m.parse(b), flat_message::isValid(b)) << hexOf(b);
  }
}

// ---- dumps -------------------------------------------------------------------------------

std::string flatDump(const std::string& hex, const char* prefix = "", uint32_t level = 0) {
  string out;
  bytes b = H(hex);
  flatDumpText(out, prefix, b.data(), b.size(), level);
  return std::string(out.c_str(), out.size());
}

TEST(FlatDump, Records) {
  EXPECT_EQ(flatDump(""), "--- nv::flat_message --------\n");
  EXPECT_EQ(flatDump("4d33"), "--- nv::flat_message --------\nBAD 0x324d\n");
  EXPECT_EQ(flatDump("4d32 0400ff09 02", ">", 1),
            ">    --- nv::flat_message --------\n>    SYS_STATUS_u|S=STATUS_ERROR\n");
  // A u32 without a named value is shown in decimal, in hex and as a dotted address. The address
  // follows the bytes in stored order: 7f 00 00 01 is the number 0x100007f but reads 127.0.0.1.
  EXPECT_EQ(flatDump("4d32 42000a08 7f000001"),
            "--- nv::flat_message --------\nmepty::66_u=16777343 0x100007f 127.0.0.1\n");
  EXPECT_EQ(flatDump("4d32 0500ff01 0500ff00"),
            "--- nv::flat_message --------\nSYS_REPLYEXP_b|S=true\nSYS_REPLYEXP_b=false\n");
  EXPECT_EQ(flatDump("4d32 01000a10 0807060504030201 1300ff18 00000000000000000000000000000001"),
            "--- nv::flat_message --------\nmepty::1_q=72623859790382856\nSYS_RADDR6_a=::1\n");
  EXPECT_EQ(flatDump("4d32 1000fe21 02 6162 1700ff31 03 00ab10"),
            "--- nv::flat_message --------\nSTD_NAME_s|S=ab\nSYS_RMACADDR_r|S=00ab10\n");
  // The elements of SYS_UNSET are themselves keys and print as such. The type bits in 0400ff08 are
  // ignored for that: it gives SYS_STATUS, while the elements of SYS_TO stay numbers.
  EXPECT_EQ(flatDump("4d32 1400ff88 0200 0400ff08 42000a00 0100ff88 0200 01000000 02000000"),
            "--- nv::flat_message --------\nSYS_UNSET_ua[2]=SYS_STATUS, mepty::66\n"
            "SYS_TO_ua[2]=1, 2\n");
  EXPECT_EQ(flatDump("4d32 1c00ffa0 0200 0100 61 0200 6263 01000a80 0200 0100"),
            "--- nv::flat_message --------\nSYS_TRACE_sa[2]=a, bc\nmepty::1_ba[2]=true, false\n");
  EXPECT_EQ(flatDump("4d32 0100ff8a 01000000 07000000 0100000c 05000000"),
            "--- nv::flat_message --------\nSYS_TO_ua[1]|L=7\n1_u|26=5 0x5 5.0.0.0\n");
  EXPECT_EQ(flatDump("4d32 0f00fe29 07 4d320400ff0902 0700ff09 0e"),
            "--- nv::flat_message --------\nSTD_PAGE_m|S=\n"
            "    --- nv::flat_message --------\n    SYS_STATUS_u|S=STATUS_ERROR\n"
            "SYS_CMD_u|S=14 0xe 14.0.0.0\n");
  EXPECT_EQ(flatDump("4d32 0200fea8 0200 0700 4d320400ff0902 0200 4d32"),
            "--- nv::flat_message --------\nSTD_OBJS_ma[2]=\n"
            "    --- nv::flat_message --------\n    SYS_STATUS_u|S=STATUS_ERROR\n"
            "    --- nv::flat_message --------\n");
  // a record of no value type ends the dump; truncated bytes end it quietly
  EXPECT_EQ(flatDump("4d32 01000038 0400ff09 02"), "--- nv::flat_message --------\n1_7=\n");
  EXPECT_EQ(flatDump("4d32 0400ff08 0200"), "--- nv::flat_message --------\nSYS_STATUS_u=\n");
}

TEST(FlatDump, DeepNestingStopsAtTheCap) {
  bytes flat = message().flat();
  for (int i = 0; i < 3000; ++i) {
    message outer;
    outer.setMessage(STD_PAGE, flat);
    flat = outer.flat();
  }
  // Each level adds at most 6 bytes while the length fits two, so 3000 levels come to about 18,000
  // bytes.
  ASSERT_LT(flat.size(), 0x10000u);
  string out;
  flatDumpText(out, "", flat.data(), flat.size(), 0);
  std::string text(out.c_str(), out.size());
  EXPECT_NE(text.find("(nested too deep)"), std::string::npos);
  // Every level is indented four columns more, so the text grows with the square of the depth.
  // Without the cap, 3000 levels would give tens of millions of characters.
  EXPECT_LT(text.size(), 1000000u);
  string mdump = message(flat).dumpText();
  EXPECT_NE(std::string(mdump.c_str()).find("(nested too deep)"), std::string::npos);
}

TEST(MessageDump, ToStreams) {
  message m;
  m.setU32(SYS_STATUS, STATUS_OK);
  ostringstream os;
  m.dump(os, "> ", 0);
  EXPECT_EQ(os.str(), "> --- nv::message --------\n>  u32 [SYS_STATUS]=STATUS_OK\n");
  ostringstream fs;
  flat_message::dump(fs, "", m.flat(), 1);
  EXPECT_EQ(fs.str(), "    --- nv::flat_message --------\n    SYS_STATUS_u|S=STATUS_OK\n");
  ostringstream ks;
  printKey(ks, 0x000A0042) << "/";
  printKey(ks, SYS_TO);
  indent(ks, "#", 1);
  ks << IPv6Address::fromIpv4(0x0100007F);
  EXPECT_EQ(ks.str(), "mepty::66/SYS_TO#    ::ffff:127.0.0.1");
}

TEST(MessageDump, Lines) {
  message m;
  m.setString(STD_NAME, "router");
  EXPECT_EQ(m.dumpText(), S("--- nv::message --------\n string [STD_NAME]=router\n"));
  message r;
  r.setRaw(SYS_RMACADDR, H("00112233445566"));
  EXPECT_EQ(r.dumpText("#", 1), S("#    --- nv::message --------\n#     raw [SYS_RMACADDR]=#7 55 44 33 22 11 0 \n"));
  message u;
  u.setU32Array(SYS_UNSET, vector<uint32_t>{SYS_STATUS, 0x000A0042});
  u.setU32(SYS_CMD, CMD_GETALL);
  u.setBool(STD_DEAD, true);
  // The fields come out by type, single values before arrays, not in the order they were set.
  // Array elements are each followed by a comma and a space, the last one too, unlike in the flat
  // dump.
  EXPECT_EQ(u.dumpText(), S("--- nv::message --------\n bool [std::19]=true\n u32 [SYS_CMD]=CMD_GETALL\n"
                            " u32[2] [SYS_UNSET]=SYS_STATUS, mepty::66, \n"));
  message s;
  s.setU64(1, 5);
  s.setAddr6(SYS_RADDR6, IPv6Address::fromIpv4(0x0100007F));
  s.addString(SYS_TRACE, "a");
  s.addRaw(2, H("0102"));
  s.addU64(3, 9);
  s.addBool(4, false);
  // For raw array elements only the length is shown, so the two bytes 01 02 appear as #2.
  EXPECT_EQ(s.dumpText(), S("--- nv::message --------\n"
                            " addr6 [SYS_RADDR6]=::ffff:127.0.0.1\n"
                            " u64 [1]=5\n"
                            " bool[1] [4]=false, \n"
                            " u64[1] [3]=9, \n"
                            " raw[1] [2]=#2, \n"
                            " string[1] [SYS_TRACE]=a, \n"));
  message n;
  n.setMessage(STD_PAGE, statusError());
  n.addMessage(STD_OBJS, statusError());
  // A nested message is printed by the flat dump, one level deeper, which is why its header and
  // its field line look different from the outer ones.
  EXPECT_EQ(n.dumpText(), S("--- nv::message --------\n"
                            " message [STD_PAGE]...\n"
                            "    --- nv::flat_message --------\n"
                            "    SYS_STATUS_u|S=STATUS_ERROR\n"
                            " message[1] [STD_OBJS]..\n"
                            "    --- nv::flat_message --------\n"
                            "    SYS_STATUS_u|S=STATUS_ERROR\n"));
}

}  // namespace

}  // namespace flat_message_test
