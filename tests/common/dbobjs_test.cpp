// Database rows and the parameter block: the byte vectors of the block (against the
// published examples and against Python's struct), the binary records of outages and
// chart values, the binding of chart values and of message rows.
#include "common/dbobjs.h"
#include "base/globals.h"
#include "base/ostream.h"
#include "model/marks.h"
#include "tests/base/test_files.h"
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Each byte becomes two lower-case digits with the leading zero kept, so 7 gives "07". That is
// also the form Python's hex() prints, which lets the tests compare the two as plain strings and
// shows a mismatch in readable form. An empty vector gives an empty string.
std::string hex(const vector<uint8_t>& b) {
  std::string s;
  char t[4];
  for (uint8_t c : b) {
    snprintf(t, sizeof t, "%02x", c);
    s += t;
  }
  return s;
}
// Copies the n bytes first, so p must point to at least n readable ones.
std::string hex(const uint8_t* p, size_t n) { return hex(vector<uint8_t>(p, p + n)); }

// Python's struct.pack of the format and arguments, in hex.
std::string pack(const std::string& format, const std::string& args) {
  // Both arguments are pasted into a shell command inside double quotes, and the format also
  // inside Python's single quotes. Neither may contain a double quote, and the format no single
  // quote either. sys.stdout.write adds no newline, so the output compares equal as it stands.
  return testfiles::capture("python3 -c \"import struct,sys; sys.stdout.write(struct.pack('" + format + "', " + args +
                            ").hex())\"");
}

// ---- the parameter block ------------------------------------------------------------------------

struct BlockCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table must capture nothing.
  void (*fill)(DBTransactionParams&);
  const char* bytes;
};

// A value is a type byte, an index byte and the data, little-endian: type 1 is a u64, 2 a double,
// 3 text, 4 bytes, 5 null. Text and bytes put a four-byte length before the data, so "ab" at index
// 4 gives 03 04 02000000 6162. A section writes 7b first only when the block already holds
// something, and keeps just the low byte of its numbers: 0x101 and 0x2ff become 01 and ff.
const BlockCase BLOCKS[] = {
    {"u64 then null", [](DBTransactionParams& p) { p.addU64(1, 7); p.addNull(2); }, "010107000000000000000502"},
    {"three bytes", [](DBTransactionParams& p) { p.addBytes(2, "\x01\x02\x03", 3); }, "040203000000010203"},
    {"section 200 alone", [](DBTransactionParams& p) { p.beginSection200(); }, "c8"},
    {"section 200 after null", [](DBTransactionParams& p) { p.addNull(1); p.beginSection200(); }, "05017bc8"},
    {"section alone", [](DBTransactionParams& p) { p.beginSection(1, 2); }, "0102"},
    {"section after a value", [](DBTransactionParams& p) { p.addU64(3, 0); p.beginSection(0x101, 0x2ff); }, "0103" "0000000000000000" "7b01ff"},
    {"text without terminator", [](DBTransactionParams& p) { p.addText(4, string("ab")); }, "0304020000006162"},
    {"empty text and bytes", [](DBTransactionParams& p) { p.addText(1, string()); p.addBytes(2, nullptr, 0); }, "030100000000" "040200000000"},
    {"double", [](DBTransactionParams& p) { p.addDouble(9, 1.5); }, "0209000000000000f83f"},
    {"large u64", [](DBTransactionParams& p) { p.addU64(1, 0x0102030405060708ull); }, "01010807060504030201"},
};

TEST(DBTransactionParamsTest, ByteVectors) {
  for (const BlockCase& c : BLOCKS) {
    // A new block for each case, because a section's first byte depends on whether the block is
    // empty.
    DBTransactionParams p;
    c.fill(p);
    EXPECT_EQ(hex(p.bytes()), c.bytes) << c.name;
  }
}

TEST(DBTransactionParamsTest, AgreesWithPythonStruct) {
  DBTransactionParams p;
  p.addU64(1, 0xFEDCBA9876543210ull);
  p.addDouble(2, -2.75e-300);
  p.addText(3, string("h\xc3\xa9llo"));
  // The zero byte at the front shows that the given length counts, not a terminator.
  p.addBytes(4, "\x00\xff\x10", 3);
  p.addNull(5);
  p.beginSection(6, 7);
  p.beginSection200();
  // "<" means little-endian without padding, which the packed block needs. The accented letter is
  // two bytes in the C++ string, so the text is 6 long; Python spells them as two characters and
  // latin-1 turns each back into one byte.
  std::string expected = pack("<BBQBBdBBI6sBBI3sBBcBBcB", "1,1,0xFEDCBA9876543210, 2,2,-2.75e-300, 3,3,6,'h\\xc3\\xa9llo'.encode('latin-1'), "
                                                           "4,4,3,bytes([0,255,16]), 5,5, b'{',6,7, b'{',200");
  ASSERT_FALSE(expected.empty()) << "python3 is needed";
  EXPECT_EQ(hex(p.bytes()), expected);
}

// ---- rows ---------------------------------------------------------------------------------------

TEST(DBObjectTest, TheBaseBindsNothingAndHasNoRecord) {
  Ptr<DBObject> row(new DBObject);
  DBTransactionParams p;
  p.addRow(*row);
  EXPECT_EQ(p.size(), 0u);
  EXPECT_EQ(row->getRecordSize(), 0u);
  // Large enough for a record, so the zero from save() means the row has none, not that room was
  // lacking.
  uint8_t buffer[64];
  EXPECT_EQ(row->save(buffer, sizeof buffer), 0u);
}

// The columns are 32 bits each, in the order serviceId, deviceId, thirdId, time, status, value;
// the bytes 0, 0, 1, 2 read as 0x102.
TEST(OutageRowTest, RecordsAreSixBigEndianColumns) {
  const uint8_t record[24] = {0, 0, 0, 7, 0, 0, 1, 2, 0xff, 0xff, 0xff, 0xff, 0x60, 0, 0, 1, 0, 0, 0, 1, 0x80, 0, 0, 0};
  Ptr<OutageRow> row(new OutageRow);
  // One byte short must leave the row untouched: serviceId keeps its starting 0xFFFFFFFF although
  // the record's first column holds 7.
  EXPECT_EQ(row->load(record, 23), 0u) << "too short: nothing read";
  EXPECT_EQ(row->serviceId, 0xFFFFFFFFu);
  ASSERT_EQ(row->load(record, 24), 24u);
  EXPECT_EQ(row->serviceId, 7u);
  EXPECT_EQ(row->deviceId, 0x102u);
  EXPECT_EQ(row->thirdId, 0xFFFFFFFFu);
  EXPECT_EQ(row->time, 0x60000001u);
  EXPECT_EQ(row->status, 1u);
  EXPECT_EQ(row->value, 0x80000000u);
  // Larger than a record, so the 24 that save() returns is the length written and not the size of
  // the buffer.
  uint8_t out[30];
  EXPECT_EQ(row->save(out, 23), 0u);
  ASSERT_EQ(row->save(out, sizeof out), 24u);
  EXPECT_EQ(hex(out, 24), hex(record, 24));
  EXPECT_EQ(hex(out, 24), pack(">6I", "7, 0x102, 0xffffffff, 0x60000001, 1, 0x80000000"));
  DBTransactionParams p;
  row->bind(p);
  // Binding differs from the record: each column is widened to a little-endian u64 under indexes 1
  // to 6. 0xffffffff must be filled up with zeros, not sign-extended.
  EXPECT_EQ(hex(p.bytes()), pack("<BBQBBQBBQBBQBBQBBQ", "1,1,7, 1,2,0x102, 1,3,0xffffffff, 1,4,0x60000001, 1,5,1, 1,6,0x80000000"));
}

TEST(OutageRowTest, StartsEmptyAndMarksDownOutages) {
  Ptr<OutageRow> row(new OutageRow);
  EXPECT_EQ(row->id, -1);
  EXPECT_TRUE(row->name.empty());
  EXPECT_EQ(row->serviceId, 0xFFFFFFFFu);
  EXPECT_EQ(row->deviceId, 0xFFFFFFFFu);
  EXPECT_EQ(row->thirdId, 0xFFFFFFFFu);
  // The OR of the three is zero only if each of them is.
  EXPECT_EQ(row->time | row->status | row->value, 0u);
  vector<Ptr<IMark>> marks;
  row->getFlags(marks);
  EXPECT_EQ(marks.size(), 0u);
  row->status = 1;
  row->getFlags(marks);
  ASSERT_EQ(marks.size(), 1u);
  // Compares pointers: the row must hand out the very mark that downStatusMark() returns, not an
  // equal one.
  EXPECT_EQ(marks[0].get(), downStatusMark());
}

// A null param2 means that the value is expected as a double, with the expected bytes taken from
// the value itself.
struct ValueCase {
  double value;
  const char* param2;  // the bytes of parameter 2
};

// DBL_MAX stands for the missing value and is tested for before wholeness matters, since it is a
// whole number too. 2^63 fits an unsigned 64-bit integer but not a signed one, so it shows that
// the conversion is unsigned.
TEST(ChartValueTest, BindsWholeValuesAsIntegersAndTheMissingValueAsNull) {
  const ValueCase cases[] = {
      {5.0, "0102" "0500000000000000"},
      {0.0, "0102" "0000000000000000"},
      {5.5, "0202" "0000000000001640"},
      {DBL_MAX, "0502"},
      {9223372036854775808.0, "0102" "0000000000000080"},  // 2^63
      {1e300, nullptr},                                    // whole, but no integer holds it
      {-5.0, nullptr},                                     // whole, but not unsigned
      {NAN, nullptr},
      {INFINITY, nullptr},
  };
  for (const ValueCase& c : cases) {
    ChartValueDBObject v(1000, c.value);
    DBTransactionParams p;
    v.bind(p);
    std::string all = hex(p.bytes());
    // The first 20 digits are the 10 bytes of parameter 1, the time: 1000 is 0x3e8, hence e803.
    EXPECT_EQ(all.substr(0, 20), "0101e803000000000000") << c.value;
    // Copying the double's memory matches the block on a little-endian host, and comparing bytes
    // also works for NAN, which is not equal to itself.
    std::string expected = c.param2 ? std::string(c.param2) : "0202" + hex((const uint8_t*)&c.value, 8);
    EXPECT_EQ(all.substr(20), expected) << c.value;
  }
}

TEST(ChartValueTest, RecordsAreTheKeyAndTheDoubleBigEndian) {
  // The key has bits in both 32-bit halves, so swapped halves would show.
  ChartValueDBObject v(0x0000000700001000ull, -1.25);
  uint8_t out[16];
  EXPECT_EQ(v.getRecordSize(), 16u);
  EXPECT_EQ(v.save(out, 15), 0u);
  ASSERT_EQ(v.save(out, 16), 16u);
  EXPECT_EQ(hex(out, 16), pack(">Qd", "0x0000000700001000, -1.25"));
  ChartValueDBObject back;
  EXPECT_EQ(back.load(out, 15), 0u);
  ASSERT_EQ(back.load(out, 16), 16u);
  EXPECT_EQ(back.time, v.time);
  EXPECT_EQ(back.value, v.value);
}

// ---- message rows ---------------------------------------------------------------------------------

TEST(MessageRowTest, BindsTheIdAndTheFlatMessage) {
  // A message whose flat form is exactly 100 bytes.
  nv::message m;
  uint32_t fill = 0;
  // The string grows by one character a round until the flat form reaches 100 bytes. Should a step
  // jump past 100, the assertion after the loop reports it.
  for (;; ++fill) {
    m.setString(0x20000001, string(std::string(fill, 'x').c_str()));
    if (m.flat().size() >= 100) break;
  }
  ASSERT_EQ(m.flat().size(), 100u) << "the padding lands on 100";
  MessageDBObject row(42, m);
  DBTransactionParams p;
  row.bind(p);
  const vector<uint8_t>& b = p.bytes();
  // 10 bytes for the id, 6 for type, index and length of the second parameter, then the message.
  // The length 100 appears below as 64000000.
  ASSERT_EQ(b.size(), 10u + 6u + 100u);
  EXPECT_EQ(hex(b.data(), 16), "01012a00000000000000" "040264000000");
  EXPECT_EQ(b[16], 'M');
  EXPECT_EQ(b[17], '2');
  EXPECT_EQ(hex(b.data() + 16, 100), hex(m.flat()));
  EXPECT_EQ(row.getRecordSize(), 0u);
  uint8_t buffer[8];
  EXPECT_EQ(row.save(buffer, 8), 0u);
}

TEST(MessageRowTest, OldRowsBindTheOldFormOfTheirMap) {
  Ptr<StringMap> map;
  StringMap::make(map);
  StringMap::set(map, string("key"), string("value"));
  OldMessageDBObject row(9, map);
  DBTransactionParams p;
  row.bind(p);
  vector<uint8_t> old = map->blobOld();
  const vector<uint8_t>& b = p.bytes();
  // The same layout as for the new rows: the map's old form starts at byte 16.
  ASSERT_EQ(b.size(), 16u + old.size());
  EXPECT_EQ(hex(b.data(), 10), "01010900000000000000");
  EXPECT_EQ(b[10], 4);
  EXPECT_EQ(b[11], 2);
  EXPECT_EQ(hex(b.data() + 16, old.size()), hex(old));
}

#ifdef ZELK_NATIVE
// EXPECT_DEATH matches only what the dying process writes to stderr, so cout is sent there. It is
// called inside the death statement, which leaves the test process's own cout alone.
void reportOnStderr() { cout.rdbuf(cerr.rdbuf()); }

// Building the row with 70000 bytes succeeds; the limit is enforced in bind(). The pattern allows
// an optional space before "&" because compilers spell the signature differently.
TEST(MessageRowDeathTest, AMessageBeyondTheLimitIsAProgrammingError) {
  nv::message m;
  m.setRaw(0x30000001, nv::bytes(70000u));
  MessageDBObject row(1, m);
  DBTransactionParams p;
  EXPECT_DEATH(
      {
        reportOnStderr();
        row.bind(p);
      },
      "ASSERT size <= MAX_MSG_LEN failed in virtual void MessageDBObject::bind\\(DBTransactionParams ?&\\)");
}
#endif

}  // namespace
