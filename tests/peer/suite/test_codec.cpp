// The test server's own M2 codec, framing and records.
#include <gtest/gtest.h>

#include "wire/crypto.h"
#include "wire/framing.h"
#include "wire/m2.h"
#include "wire/record.h"
#include "wire/vocab.h"

using namespace peer;

namespace {
// A failed decode is recorded with EXPECT rather than ASSERT, so the calling test runs on with
// whatever unhex() left in b. Look at this failure first when later byte comparisons also fail.
// The bool array test passes text with blanks in it, so unhex() has to accept those.
Bytes H(const std::string& text) {
  Bytes b;
  EXPECT_TRUE(unhex(text, b)) << text;
  return b;
}
}  // namespace

TEST(PeerM2, EmptyMessage) {
  Msg m;
  EXPECT_EQ(m.flatten(), toBytes("M2"));
  Msg a, b, c;
  EXPECT_TRUE(a.parse(toBytes("M2")));
  EXPECT_TRUE(a.empty());
  EXPECT_TRUE(b.parse(Bytes()));
  // Zero bytes and the bare magic both count as an empty message, but one byte is neither and must
  // be refused.
  EXPECT_FALSE(c.parse(toBytes("M")));
}

// Hand-assembled flat bytes, little-endian, with the size flags in the key.
TEST(PeerM2, ParsesHandAssembledBytes) {
  // Each key is a little-endian 32-bit word, so 0100ff88 reads as 0x88ff0001. Its top byte carries
  // the type plus the size flags: 0x09 is the u32 type 0x08 with bit 0 set, which shrinks the
  // value to one byte. A bool keeps its value in that same bit and has no bytes after the key.
  const Bytes flat = H(
      "4d32"
      "0100ff88" "0200" "18000000" "02000000"  // SYS_TO u32 array [24, 2]
      "0600ff09" "07"                          // SYS_REQID with S: a 1-byte value
      "0700ff08" "0d00fe00"                    // SYS_CMD, 4-byte value CMD_GET
      "0500ff01"                               // SYS_REPLYEXP with S: true
      "16000021" "03" "616263");               // string 22 with S: "abc"
  Msg m;
  std::string why;
  ASSERT_TRUE(m.parse(flat, &why)) << why;
  EXPECT_EQ(m.getU32Array(SYS_TO), (std::vector<uint32_t>{24, 2}));
  EXPECT_EQ(m.getU32(SYS_REQID), 7u);
  EXPECT_EQ(m.getU32(SYS_CMD), CMD_GET);
  EXPECT_TRUE(m.getBool(SYS_REPLYEXP));
  EXPECT_EQ(m.getString(VERSION_TEXT), "abc");
}

TEST(PeerM2, U32SizeClasses) {
  Msg a, b;
  a.setU32(0x08000001, 255);
  b.setU32(0x08000001, 256);
  // Two bytes of magic, then a 4-byte key with either one value byte or four. Index 5 below is
  // therefore the key's last byte, 2 + 3.
  EXPECT_EQ(a.flatten().size(), 2u + 5u);
  EXPECT_EQ(b.flatten().size(), 2u + 8u);
  EXPECT_EQ(a.flatten()[5] & 0x01, 0x01);  // S: bit 0 of the key's last byte
  EXPECT_EQ(b.flatten()[5] & 0x01, 0x00);
}

TEST(PeerM2, StringSizeClassesRoundTrip) {
  struct Case {
    size_t length;
    size_t header;  // key + length field
    uint8_t flags;  // bits 24-25 of the key
  };
  // The lengths sit on both sides of each switch. 255 is the most a 1-byte length holds, giving 4
  // + 1 = 5 header bytes; 256 needs 4 + 2 = 6; 65536 no longer fits two bytes and needs 4 + 4 = 8.
  for (const Case& c : {Case{255, 5, 1}, Case{256, 6, 0}, Case{65535, 6, 0}, Case{65536, 8, 2}}) {
    Msg m;
    m.setString(STD_NAME, std::string(c.length, 'x'));
    const Bytes flat = m.flatten();
    EXPECT_EQ(flat.size(), 2 + c.header + c.length) << c.length;
    EXPECT_EQ(flat[5] & 3, c.flags) << c.length;
    // flatSize() has to agree with the real encoding byte for byte, because the size limit test in
    // the connection suite computes its largest reply from it.
    EXPECT_EQ(m.flatSize(), flat.size());
    Msg back;
    ASSERT_TRUE(back.parse(flat));
    EXPECT_EQ(back.getString(STD_NAME).size(), c.length);
    EXPECT_EQ(back, m);
  }
}

TEST(PeerM2, ArrayCountClasses) {
  Msg small, big;
  small.setU32Array(0x88000009, std::vector<uint32_t>(65535, 1));
  big.setU32Array(0x88000009, std::vector<uint32_t>(65536, 1));
  // 65535 elements still fit a 2-byte count; one more widens the count to four bytes while each
  // element stays at four.
  EXPECT_EQ(small.flatten().size(), 2u + 4 + 2 + 65535 * 4);
  EXPECT_EQ(big.flatten().size(), 2u + 4 + 4 + 65536 * 4);
  Msg back;
  ASSERT_TRUE(back.parse(big.flatten()));
  EXPECT_EQ(back.getU32Array(0x88000009).size(), 65536u);
  // A raw array with one long element takes 4-byte count and lengths.
  Msg raw;
  Value v;
  v.type = T_RAW_ARRAY;
  // With two elements the count alone would fit the short form, so it is the 65536-byte element
  // that forces the wide one.
  v.items = {std::string(65536, 'r'), "s"};
  raw.setValue(0xB0000001, v);
  Msg rawBack;
  ASSERT_TRUE(rawBack.parse(raw.flatten()));
  EXPECT_EQ(rawBack, raw);
  EXPECT_EQ(raw.flatSize(), raw.flatten().size());
}

TEST(PeerM2, RoutingPathsComeFirst) {
  Msg m;
  m.setU32Array(0x88000001, {5});  // another array, lower key
  m.setU32Array(SYS_FROM, {1001});
  m.setU32Array(SYS_TO, {103, 1});
  const Bytes flat = m.flatten();
  EXPECT_EQ(Bytes(flat.begin() + 2, flat.begin() + 6), H("0100ff88"));  // SYS_TO first
  // SYS_TO takes 4 key bytes, 2 count bytes and 2 * 4 for its elements. Starting at offset 2, it
  // ends at 16, where the next key begins.
  EXPECT_EQ(Bytes(flat.begin() + 16, flat.begin() + 20), H("0200ff88"));  // then SYS_FROM
}

TEST(PeerM2, MalformedInput) {
  Msg ok;
  ok.setU32(SYS_REQID, 9);
  Bytes flat = ok.flatten();
  Bytes trailing = flat;
  // Two leftover bytes are too few for another 4-byte key.
  trailing.push_back(0);
  trailing.push_back(0);
  Msg m;
  std::string why;
  EXPECT_FALSE(m.parse(trailing, &why));
  EXPECT_EQ(why, "trailing bytes");
  // parse() does not roll back on failure, so callers must go by its return value and not by
  // whether fields are present.
  EXPECT_EQ(m.getU32(SYS_REQID), 9u);  // the record before the fault stays

  Msg t7;
  // The type sits in the top five bits of the key: 0x38 >> 3 is 7.
  EXPECT_FALSE(t7.parse(H("4d32" "01000038"), &why));  // type 7
  EXPECT_EQ(why, "invalid value type 7");
  Msg badMagic;
  EXPECT_FALSE(badMagic.parse(toBytes("M3"), &why));
  // A count larger than the bytes left.
  Msg huge;
  // 0xffffffff elements of four bytes would be about 16 GB, so the count has to be held against
  // the remaining input before storage is reserved for it.
  EXPECT_FALSE(huge.parse(H("4d32" "0100008a" "ffffffff"), &why));  // u32 array, L, 4G elements

  // Every prefix of a rich message parses or fails cleanly.
  Msg rich;
  rich.setU32Array(SYS_TO, {103, 100});
  rich.setStringArray(SYS_TRACE, {"zelk-1", std::string(300, 't')});
  rich.setU64(0x10000001, 1ull << 40);
  rich.setRaw(0x30000002, Bytes(20, 7));
  rich.setMessage(0x28000003, ok);
  // The list copies rich before STD_OBJS is set, so the nested copy lacks that field and the
  // message does not contain itself endlessly.
  rich.setMessageArray(STD_OBJS, {ok, rich});
  const Bytes all = rich.flatten();
  // The result is ignored because a cut that falls between two fields, or at length 0, leaves a
  // valid shorter message. The loop shows that no cut crashes the parser.
  for (size_t n = 0; n < all.size(); ++n) {
    Msg part;
    part.parse(all.data(), n);
  }
  Msg whole;
  ASSERT_TRUE(whole.parse(all));
  EXPECT_EQ(whole, rich);
  std::vector<Msg> objs;
  ASSERT_TRUE(whole.getMessageArray(STD_OBJS, objs));
  ASSERT_EQ(objs.size(), 2u);
  EXPECT_EQ(objs[0], ok);
  EXPECT_FALSE(whole.dump().empty());
}

TEST(PeerM2, BoolArrayElementsAreNonZero) {
  Msg m;
  ASSERT_TRUE(m.parse(H("4d32" "01000080" "0300" "00 02 01")));
  const Value* v = m.find(0x80000001);
  ASSERT_TRUE(v);
  // The element byte 02 comes back as 1: nonzero bytes are normalised, not kept as they were sent.
  EXPECT_EQ(v->nums, (std::vector<uint64_t>{0, 1, 1}));
}

TEST(PeerFraming, CutsAt255) {
  EXPECT_TRUE(frameBlock(Bytes(), 6, 6).empty());
  EXPECT_EQ(frameBlock(Bytes(255, 1), 6, 6).size(), 257u);
  // 256 bytes become frames of 255 and 1, each with a length byte and a channel byte in front. The
  // second header therefore starts at 2 + 255 = 257, and its channel is the continuation channel
  // passed as the last argument.
  const Bytes two = frameBlock(Bytes(256, 1), 6, 255);
  ASSERT_EQ(two.size(), 256u + 4);
  EXPECT_EQ(two[0], 255);
  EXPECT_EQ(two[1], 6);
  EXPECT_EQ(two[257], 1);
  EXPECT_EQ(two[258], 255);
}

TEST(PeerFraming, ReassemblesAnySplitAndContinuesChannel255) {
  Bytes wire = frameBlock(Bytes(300, 9), 6, 255);
  // An empty block produces no frame at all, so this adds nothing, and the empty frame has to be
  // written by hand below.
  append(wire, frameBlock(Bytes(0), 7, 7));
  wire.push_back(0);  // an empty frame on channel 7
  wire.push_back(7);
  FrameReader r;
  std::vector<std::pair<uint32_t, size_t>> got;
  // One byte per call is the finest split possible, so header and payload both arrive in pieces.
  // The 300 bytes come out as 255 + 45, and the second part is reported on channel 6 although it
  // travelled on 255.
  for (uint8_t b : wire)
    r.feed(&b, 1, [&](uint32_t ch, const Bytes& p) {
      got.push_back({ch, p.size()});
      return true;
    });
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (std::pair<uint32_t, size_t>{6, 255}));
  EXPECT_EQ(got[1], (std::pair<uint32_t, size_t>{6, 45}));
  EXPECT_EQ(got[2], (std::pair<uint32_t, size_t>{7, 0}));
  // The first frame ever on channel 255 stays on 255.
  FrameReader fresh;
  uint32_t channel = 0;
  const Bytes first{1, 255, 42};
  fresh.feed(first.data(), first.size(), [&](uint32_t ch, const Bytes&) {
    channel = ch;
    return true;
  });
  EXPECT_EQ(channel, 255u);
}

TEST(PeerFraming, StopsDeliveringWhenAsked) {
  Bytes wire = frameBlock(Bytes(3, 1), 6, 6);
  append(wire, frameBlock(Bytes(3, 2), 6, 6));
  FrameReader r;
  int calls = 0;
  r.feed(wire.data(), wire.size(), [&](uint32_t, const Bytes&) {
    ++calls;
    return false;
  });
  // Both frames were in the same call, so the false returned for the first is what holds back the
  // second.
  EXPECT_EQ(calls, 1);
}

namespace {
RecordKeys testKeys() {
  Bytes block(36);
  // The largest value is 35 * 7 + 1 = 246, so nothing wraps and all 36 bytes differ. Key material
  // taken from the wrong offset would therefore show up.
  for (size_t i = 0; i < 36; ++i) block[i] = static_cast<uint8_t>(i * 7 + 1);
  return RecordKeys::fromBlock(block);
}
}  // namespace

TEST(PeerRecord, LengthsAndPadding) {
  const RecordKeys k = testKeys();
  const Bytes iv(16, 0x33);
  struct Case {
    size_t flat, L, pad;
  };
  // L counts the message, a 20-byte MAC and 1 to 16 bytes of padding, but not the 18 bytes of
  // length and IV in front. For 12 bytes, 12 + 20 = 32 is already a multiple of 16, so a whole
  // block of padding is added and L is 48. 65499 + 20 + 1 = 65520 is the largest multiple of 16
  // the 2-byte length can hold.
  for (const Case& c : {Case{0, 32, 12}, Case{12, 48, 16}, Case{2, 32, 10}, Case{11, 32, 1}, Case{65499, 65520, 1}}) {
    const Bytes flat(c.flat, 0x41);
    const Bytes rec = sealRecord(k, flat, iv);
    ASSERT_EQ(rec.size(), 18 + c.L) << c.flat;
    EXPECT_EQ(size_t(rec[0]) << 8 | rec[1], c.L);
    EXPECT_EQ(Bytes(rec.begin() + 2, rec.begin() + 18), iv);
    // Decrypt independently and look at the layout.
    Bytes plain(c.L);
    ASSERT_TRUE(aes128Cbc(false, k.aes.data(), iv.data(), rec.data() + 18, c.L, plain.data()));
    EXPECT_EQ(Bytes(plain.begin(), plain.begin() + c.flat), flat);
    EXPECT_EQ(Bytes(plain.begin() + c.flat, plain.begin() + c.flat + 20), hmacSha1(k.mac, flat.data(), flat.size()));
    // Padding bytes hold their count minus one: twelve of them each contain 11.
    for (size_t i = c.flat + 20; i < c.L; ++i) EXPECT_EQ(plain[i], c.pad - 1);
    Bytes back;
    std::string why;
    ASSERT_TRUE(openRecord(k, rec.data(), rec.size(), back, why)) << why;
    EXPECT_EQ(back, flat);
  }
}

TEST(PeerRecord, EveryBitFlipIsRejected) {
  const RecordKeys k = testKeys();
  const Bytes rec = sealRecord(k, toBytes("M2hello"), Bytes(16, 1));
  // The loop skips the two length bytes and flips one bit in each later byte, the IV included. A
  // changed IV bit alters the same bit of the first plaintext block, which the MAC check has to
  // catch.
  for (size_t i = 2; i < rec.size(); ++i) {
    Bytes bad = rec;
    bad[i] ^= 0x20;
    Bytes flat;
    std::string why;
    EXPECT_FALSE(openRecord(k, bad.data(), bad.size(), flat, why)) << i;
  }
}

TEST(PeerRecord, FaultsAreRejectedForTheirReason) {
  const RecordKeys k = testKeys();
  const Bytes flat = toBytes("M2");
  struct Case {
    RecordFault fault;
    size_t L;
    const char* reason;
  };
  const Case cases[] = {
      {RecordFault::BadMac, 32, "bad MAC"},
      {RecordFault::BadPadding, 32, "bad padding"},
      {RecordFault::LenZero, 0, "bad record length 0"},
      {RecordFault::Len16, 16, "bad record length 16"},
      {RecordFault::Len65535, 65535, "bad record length 65535"},
      {RecordFault::LenOdd, 33, "bad record length 33"},
  };
  for (const Case& c : cases) {
    const Bytes rec = sealRecord(k, flat, Bytes(16, 2), c.fault, Bytes(4, 9));
    ASSERT_GE(rec.size(), 18u);
    EXPECT_EQ(size_t(rec[0]) << 8 | rec[1], c.L);
    // The body really has the length the header claims, so the refusal is due to the length itself
    // and not to missing or surplus bytes.
    EXPECT_EQ(rec.size(), 18 + c.L);
    Bytes out;
    std::string why;
    EXPECT_FALSE(openRecord(k, rec.data(), rec.size(), out, why));
    EXPECT_EQ(why, c.reason);
  }
  // Bad padding with a one-byte natural padding grows to 17 bytes.
  const Bytes rec = sealRecord(k, Bytes(11, 1), Bytes(16, 2), RecordFault::BadPadding);
  // 11 + 20 + 1 would make 32; with 17 padding bytes the body is 48.
  EXPECT_EQ(rec.size(), 18u + 48);
}

TEST(PeerRecord, ReaderTakesRecordsAcrossPayloads) {
  const RecordKeys k = testKeys();
  Bytes stream = sealRecord(k, toBytes("M2one"), Bytes(16, 1));
  append(stream, sealRecord(k, Bytes(400, 'x'), Bytes(16, 2)));
  RecordReader r;
  std::vector<Bytes> got;
  // Seven-byte pieces do not line up with records. The first record is 18 + 32 = 50 bytes, so the
  // eighth piece holds its last byte and the first six of the next one. That is why next() is
  // called until it has nothing more to give.
  for (size_t i = 0; i < stream.size(); i += 7) {
    r.feed(Bytes(stream.begin() + i, stream.begin() + std::min(stream.size(), i + 7)));
    Bytes flat;
    std::string why;
    while (r.next(k, flat, why) == RecordReader::Ok) got.push_back(flat);
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], toBytes("M2one"));
  EXPECT_EQ(got[1].size(), 400u);
  // A bad length is refused at once, without waiting for the body.
  RecordReader bad;
  // 0x0011 is 17, not a multiple of 16. With the sixteen IV bytes the header is complete and no
  // body byte has arrived, so a reader that waited for the body would answer NeedMore here.
  bad.feed(Bytes{0x00, 0x11});
  bad.feed(Bytes(16, 0));
  Bytes flat;
  std::string why;
  EXPECT_EQ(bad.next(k, flat, why), RecordReader::Error);
}
