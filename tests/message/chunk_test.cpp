// The chunk form: values, tags, alignment, the buffer, lookups, conversions to and from
// messages and flat bytes, projection and the printers.
#include "message/chunk.h"
#include "message/vocabulary.h"
#include "base/stringstream.h"
#include "hex_text.h"
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace nv;

namespace {

std::string hexOf(const bytes& b) {
  string s = hexDumpString(b.data(), b.size());
  return std::string(s.c_str(), s.length());
}
using msgtest::H;
std::string S(const string& s) { return std::string(s.c_str(), s.length()); }

TEST(Chunk, Integers) {
  struct {
    uint64_t v;
    const char* hex;
  } cases[] = {{0, "00"}, {207, "cf"}, {208, "d1d0"}, {255, "d1ff"}, {256, "d20001"}, {0xFFFFFFFF, "d4ffffffff"},
               {0x100000000ull, "d50000000001"}, {0xFFFFFFFFFFFFFFFFull, "d8ffffffffffffffff"}};
  for (auto& c : cases) {
    bytes b;
    putChunkInteger(b, c.v);
    EXPECT_EQ(hexOf(b), c.hex);
    byte_view view(b), value;
    ASSERT_TRUE(readChunkValue(view, value));
    EXPECT_EQ(value.u64(), c.v);
    EXPECT_EQ(view.length, 0u);
  }
}

TEST(Chunk, ByteStrings) {
  bytes b;
  putChunkBytes(b, "", 0);
  EXPECT_EQ(hexOf(b), "d0");
  b.clear();
  putChunkBytes(b, "A", 1);  // a single byte is its integer value
  EXPECT_EQ(hexOf(b), "41");
  b.clear();
  putChunkBytes(b, "\xF0", 1);
  EXPECT_EQ(hexOf(b), "d1f0");
  b.clear();
  std::string s31(31, 'x'), s32(32, 'y');
  putChunkBytes(b, s31.data(), 31);
  EXPECT_EQ(b.size(), 32u);
  EXPECT_EQ(b[0], 0xEF);
  b.clear();
  putChunkBytes(b, s32.data(), 32);
  EXPECT_EQ(b.size(), 34u);
  EXPECT_EQ(b[0], 0xFE);
  EXPECT_EQ(b[1], 0x20);
  byte_view view(b), value;
  ASSERT_TRUE(readChunkValue(view, value));
  EXPECT_EQ(std::string((const char*)value.data, value.length), s32);
  // invalid first bytes and truncation
  for (const char* bad : {"f0", "f9", "ff", "", "e0", "fe20", "fe"}) {
    bytes x = H(bad);
    byte_view v(x.data(), x.size()), out;
    EXPECT_FALSE(readChunkValue(v, out)) << bad;
    EXPECT_TRUE(v.isFailed()) << bad;
  }
}

TEST(Chunk, Tags) {
  EXPECT_EQ(chunkTag(101, 100, 1), 0x15u);
  EXPECT_EQ(chunkTag(99, 100, 1), 0x1Du);
  EXPECT_EQ(chunkTag(5, 0, 1), 5u << 3 | 1);
  EXPECT_EQ(chunkTag(1, 100000, 2), 1u << 3 | 2);  // the absolute tag is smaller
  bytes b;
  putChunkInteger(b, chunkTag(100, 0, 1));
  putChunkInteger(b, 7);
  putChunkInteger(b, chunkTag(101, 100, 1));
  putChunkInteger(b, 8);
  putChunkInteger(b, chunkTag(99, 101, 2));
  putChunkBytes(b, "\x01\x02", 2);
  std::vector<std::pair<uint32_t, uint32_t>> seen;
  EXPECT_EQ(walkChunk(byte_view(b), [&](const chunk_record& r) {
              seen.push_back({r.key, r.kind});
              return 0;
            }),
            0);
  EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint32_t>>{{100, 1}, {101, 1}, {99, 2}}));
  EXPECT_EQ(walkChunk(byte_view(b), [](const chunk_record& r) { return r.key == 101 ? 9 : 0; }), 9);
  bytes broken(b);
  broken.pop_back();
  EXPECT_EQ(walkChunk(byte_view(broken), [](const chunk_record&) { return 0; }), 4);
}

TEST(Chunk, Alignment) {
  // a value with alignment 8 at offset 5 of an aligned start: padded so that its data sits
  // at a multiple of 8
  alignas(16) uint8_t area[64];
  bytes b(5);
  putChunkBytes(b, "12345678", 8, 8);
  ASSERT_LE(b.size(), sizeof area);
  memcpy(area, b.data(), b.size());
  EXPECT_EQ(b[5], 0xFF);
  byte_view view(area + 5, b.size() - 5), value;
  ASSERT_TRUE(readChunkValue(view, value, 8));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(value.data) % 8, 0u);
  EXPECT_EQ(std::string((const char*)value.data, 8), "12345678");
  byte_view again(area + 5, b.size() - 5);
  EXPECT_FALSE(readChunkValue(again, value, 16));  // an alignment-8 block is refused for 16
  // a short value is alignment 1
  bytes s;
  putChunkBytes(s, "ab", 2);
  byte_view sv(s), out;
  EXPECT_FALSE(readChunkValue(sv, out, 2));
  byte_view sv1(s);
  EXPECT_TRUE(readChunkValue(sv1, out, 1));
  // a view that ends inside padding fails
  bytes pad = H("ffff");
  byte_view pv(pad);
  EXPECT_FALSE(readChunkValue(pv, out));
}

TEST(Chunk, BufferWritesAndCopyOnWrite) {
  chunk_buffer::Holder h;
  chunk_buffer& b = chunk_buffer::detach(h);
  b.addInteger(100, 7);
  b.addBytes(101, "aligned!", 8, 8);
  b.openList(102);
  b.appendInteger(1);
  b.appendInteger(300);
  b.appendBytes("xy", 2);
  b.closeBlock();
  b.openNamed(103, 1);
  b.appendBytes("name", 4);
  b.closeBlock();
  b.addInteger(104, 9);
  byte_view v = h->view();
  byte_view value;
  uint32_t kind;
  ASSERT_TRUE(findChunkKey(v, 100, value, kind));
  EXPECT_EQ(value.u32(), 7u);
  ASSERT_TRUE(findChunkKey(v, 101, value, kind));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(value.data) % 8, 0u);
  ASSERT_TRUE(findChunkKey(v, 102, value, kind));
  EXPECT_EQ(kind, CHUNK_KIND_LIST);
  EXPECT_TRUE(isChunkList(value));
  uint32_t key = 0;
  EXPECT_FALSE(findChunkName(v, "name", value, key));  // the record after it has another key

  chunk_buffer::Holder copy = h;
  chunk_buffer::detach(h).addInteger(105, 1);
  EXPECT_NE(h.get(), copy.get());
  EXPECT_FALSE(findChunkKey(copy->view(), 105, value, kind));
  EXPECT_TRUE(findChunkKey(h->view(), 105, value, kind));
}

TEST(Chunk, NamedLookups) {
  chunk_buffer::Holder h;
  chunk_buffer& b = chunk_buffer::detach(h);
  b.openNamed(50, 1);
  b.appendBytes("speed", 5);
  b.closeBlock();
  b.addInteger(50, 1000);
  b.openNamed(60, 1);
  b.appendBytes("speedLimit", 10);
  b.closeBlock();
  b.addInteger(60, 5);
  b.openNamed(70, 2);  // not a name entry (leading integer 2)
  b.appendBytes("speedy", 6);
  b.closeBlock();
  byte_view value;
  uint32_t key = 0;
  ASSERT_TRUE(findChunkName(h->view(), "speed", value, key));
  EXPECT_EQ(key, 50u);
  EXPECT_EQ(value.u32(), 1000u);
  EXPECT_FALSE(findChunkName(h->view(), "spee", value, key));
  std::vector<std::string> names;
  chunkNamesWithPrefix(h->view(), "speed", [&](strview n, uint32_t k) { names.push_back(std::string(n.data, n.length) + "@" + std::to_string(k)); });
  EXPECT_EQ(names, (std::vector<std::string>{"speed@50", "speedLimit@60"}));
  // named entries are skipped unless asked for
  int singles = 0;
  walkChunk(h->view(), [&](const chunk_record&) { return ++singles, 0; });
  EXPECT_EQ(singles, 2);
}

TEST(Chunk, AppendWithAndConsume) {
  chunk_buffer::Holder h;
  chunk_buffer& b = chunk_buffer::detach(h);
  bytes rec;
  putChunkInteger(rec, chunkTag(10, 0, 1));
  putChunkInteger(rec, 42);
  EXPECT_TRUE(b.appendWith([&](uint8_t* room, uint32_t n) {
    EXPECT_GE(n, 1024u);
    memcpy(room, rec.data(), rec.size());
    return rec.size();
  }));
  EXPECT_EQ(b.previousKey(), 10u);
  EXPECT_FALSE(b.appendWith([](uint8_t* room, uint32_t) {
    room[0] = 0xF5;  // not a record: not taken
    return 1u;
  }));
  EXPECT_EQ(b.size(), rec.size());
  std::string got;
  EXPECT_TRUE(b.consume([&](const uint8_t* p, uint32_t n) {
    got.assign((const char*)p, n);
    return n;
  }));
  EXPECT_EQ(got.size(), rec.size());
  EXPECT_EQ(b.size(), 0u);
  EXPECT_FALSE(b.consume([](const uint8_t*, uint32_t n) { return n + 1; }));
  EXPECT_TRUE(b.failed());
  EXPECT_TRUE(b.view().isFailed());
}

// The layout's parts add up to the allocation, and both printers show them.
void expectLayout(const chunk_buffer& b, uint32_t committed, uint32_t pending, bool reading) {
  chunk_buffer::layout l = b.getLayout();
  EXPECT_EQ(l.committed, committed);
  EXPECT_EQ(l.pending, pending);
  EXPECT_EQ(l.reading, reading);
  EXPECT_EQ(l.slack + l.committed + l.pending + l.free + l.tail, l.allocated);
  EXPECT_GE(l.allocated, l.slack + committed + pending);
  std::string picture = "a(" + (l.slack ? std::to_string(l.slack) + ".." : std::string()) + "s(" +
                        std::to_string(committed) + ")" + (pending ? ".." + std::to_string(pending) + ".." : "") +
                        "d(" + std::to_string(l.free) + ")" + (l.tail ? ".." + std::to_string(l.tail) : "") + ")";
  EXPECT_EQ(S(chunkBufferLayout(&b)), picture);
  std::string words = "(pad " + std::to_string(l.slack) + "){" + std::to_string(committed) + "}";
  if (pending) words += std::string(reading ? "(partially consumed " : "(partially written ") + std::to_string(pending) + ")";
  words += "[" + std::to_string(l.free) + "]";
  if (l.tail) words += "(waste " + std::to_string(l.tail) + ")";
  EXPECT_EQ(S(chunkBufferState(&b)), words);
}

TEST(Chunk, BufferStatePrinters) {
  EXPECT_EQ(S(chunkBufferState(nullptr)), "NULL");
  EXPECT_EQ(S(chunkBufferLayout(nullptr)), "NULL");
  chunk_buffer::Holder h;
  chunk_buffer& b = chunk_buffer::detach(h);
  EXPECT_EQ(S(chunkBufferState(&b)), "EMPTY\n");
  EXPECT_EQ(S(chunkBufferLayout(&b)), "a(s(0)d(0))");
  b.addInteger(100, 7);  // D2 21 03 07
  expectLayout(b, 4, 0, false);
  // An open list is written but not complete: pending until it is closed.
  b.openList(101);
  b.appendInteger(1);
  b.appendInteger(300);
  uint32_t list = b.size() - 4;
  EXPECT_GT(list, 0u);
  expectLayout(b, 4, list, false);
  b.closeBlock();
  expectLayout(b, 4 + list, 0, false);
  // Reading: the consumed bytes are committed, the unread ones pending.
  EXPECT_TRUE(b.consume([](const uint8_t*, uint32_t) { return 4u; }));
  expectLayout(b, 4, list, true);
  ostringstream os;
  printChunkBuffer(os, &b);
  EXPECT_NE(S(os.str()).find("(partially consumed " + std::to_string(list) + ")"), std::string::npos) << S(os.str());
  // Writing again: the consumed bytes become slack in front of the data.
  uint32_t slackBefore = b.getLayout().slack;
  b.addInteger(102, 1);
  expectLayout(b, list + 2, 0, false);
  EXPECT_EQ(b.getLayout().slack, slackBefore + 4);
  // A copy holds only the data, the layout of its own allocation.
  chunk_buffer::Holder copy = h;
  chunk_buffer& c = chunk_buffer::detach(copy);
  expectLayout(c, list + 2, 0, false);
  // A buffer emptied by a failure prints as failed.
  EXPECT_FALSE(c.consume([](const uint8_t*, uint32_t n) { return n + 1; }));
  EXPECT_EQ(S(chunkBufferState(&c)), "ERR");
  expectLayout(b, list + 2, 0, false);  // the original stays as it was
}

message sample() {
  message m;
  m.setU32(SYS_STATUS, 2);
  m.setU32(STD_ID, 70000);
  m.setBool(STD_DYNAMIC, true);
  m.setU64(0x0A0001, 0x0102030405060708ull);
  m.setString(STD_NAME, "router");
  m.setRaw(SYS_RMACADDR, H("000c42abcdef"));
  IPv6Address a;
  a.bytes[15] = 9;
  m.setAddr6(SYS_RADDR6, a);
  m.setU32Array2(SYS_TO, 103, 1);
  m.addString(SYS_TRACE, "t1");
  m.addString(SYS_TRACE, string(40, 'z'));
  m.addBool(0x0A0002, true);
  m.addU64(0x0A0003, 5);
  m.addAddr6(0x0A0004, a);
  m.addRaw(0x0A0005, H("01"));
  m.u32ArrayRef(0x0A0006);  // an empty array
  message inner;
  inner.setU32(STD_ID, 1);
  inner.setString(STD_NAME, "inner");
  m.setMessage(STD_PAGE, inner);
  m.addMessage(STD_OBJS, inner);
  m.addMessage(STD_OBJS, message());
  return m;
}

TEST(Chunk, MessageRoundTrip) {
  message m = sample();
  bytes chunk;
  ASSERT_TRUE(messageToChunk(m, chunk));
  message back;
  ASSERT_TRUE(chunkToMessage(byte_view(chunk), back));
  EXPECT_TRUE(back == m) << S(back.dumpText());
  // and through the flat form
  bytes flat = chunkToFlat(byte_view(chunk));
  ASSERT_FALSE(flat.empty());
  message fromFlat(flat);
  EXPECT_TRUE(fromFlat == m);
  bytes viaFlat;
  bytes mflat = m.flat();
  ASSERT_TRUE(flatToChunk(mflat.data(), mflat.size(), viaFlat));
  EXPECT_EQ(hexOf(viaFlat), hexOf(chunk));
}

TEST(Chunk, RandomMessagesRoundTrip) {
  std::mt19937 rng(104);
  for (int i = 0; i < 300; ++i) {
    message m;
    for (int f = rng() % 10; f > 0; --f) {
      uint32_t k = (rng() % 6) | (rng() % 3 == 0 ? 0xFF0000 : 0x100000);
      switch (rng() % 7) {
        case 0: m.setU32(k, rng() % 3 ? rng() % 300 : rng()); break;
        case 1: m.setBool(k, rng() % 2); break;
        case 2: m.setString(k, string(rng() % 70, 'a')); break;
        case 3: m.addU64(k, (uint64_t)rng() << 32 | rng()); break;
        case 4: m.setRaw(k, bytes(rng() % 40)); break;
        case 5: m.addString(k, string(rng() % 3, 'q')); break;
        default: {
          message inner;
          inner.setU32(rng() % 4, rng());
          m.addMessage(k, inner);
        }
      }
    }
    bytes chunk;
    ASSERT_TRUE(messageToChunk(m, chunk));
    message back;
    ASSERT_TRUE(chunkToMessage(byte_view(chunk), back));
    ASSERT_TRUE(back == m) << S(m.dumpText()) << S(back.dumpText());
    ASSERT_TRUE(message(chunkToFlat(byte_view(chunk))) == m);
  }
}

TEST(Chunk, ChunkToFlatOrder) {
  // records of keys given in an order of their own come out by (message key - 0xFF0001)
  // mod 2^32: bool keys of the system namespace first
  chunk_buffer::Holder h;
  chunk_buffer& b = chunk_buffer::detach(h);
  uint32_t keys[] = {0x0A0001, 0xFF0004, 0xFF0001, 0xFE0001, 0x000002, 0xFF0007};
  for (uint32_t k : keys) b.addInteger((k << 3) | VT_BOOL, 1);
  bytes flat = chunkToFlat(h->view());
  ASSERT_EQ(flat.size(), 2u + 6 * 4);
  std::vector<uint32_t> order;
  for (size_t p = 2; p + 4 <= flat.size(); p += 4) order.push_back((flat[p] | flat[p + 1] << 8 | flat[p + 2] << 16) & 0xFFFFFF);
  EXPECT_EQ(order, (std::vector<uint32_t>{0xFF0001, 0xFF0004, 0xFF0007, 0x000002, 0x0A0001, 0xFE0001}));
}

TEST(Chunk, Projection) {
  message inner;
  inner.setU32(STD_ID, 5);
  inner.setString(STD_NAME, "x");
  inner.setU32(STD_NEXTID, 6);
  message m;
  m.setU32(SYS_CMD, 1);
  m.setU32(SYS_STATUS, 2);
  m.addMessage(STD_OBJS, inner);
  m.addMessage(STD_OBJS, inner);
  m.setMessage(STD_PAGE, inner);
  bytes chunk;
  ASSERT_TRUE(messageToChunk(m, chunk));
  uint32_t rk = (STD_OBJS & 0xFFFFFF) << 3 | VT_MESSAGE;
  uint32_t pk = (STD_PAGE & 0xFFFFFF) << 3 | VT_MESSAGE;
  uint32_t idk = (STD_ID & 0xFFFFFF) << 3 | VT_U32;
  uint32_t statusk = (SYS_STATUS & 0xFFFFFF) << 3 | VT_U32;
  vector<uint32_t> keys{statusk, rk, CHUNK_DESCEND, idk, CHUNK_ASCEND, pk, CHUNK_DESCEND, idk, CHUNK_ASCEND, 12345};
  bytes p = projectChunk(byte_view(chunk), keys);
  message out;
  ASSERT_TRUE(chunkToMessage(byte_view(p), out));
  message expectInner;
  expectInner.setU32(STD_ID, 5);
  message expect;
  expect.setU32(SYS_STATUS, 2);
  expect.addMessage(STD_OBJS, expectInner);
  expect.addMessage(STD_OBJS, expectInner);
  expect.setMessage(STD_PAGE, expectInner);
  EXPECT_TRUE(out == expect) << S(out.dumpText());
}

TEST(Chunk, DeepNestingIsRefused) {
  bytes flat = message().flat();
  for (int i = 0; i < 200; ++i) {
    message outer;
    outer.setMessage(STD_PAGE, flat);
    flat = outer.flat();
  }
  bytes chunk;
  EXPECT_FALSE(flatToChunk(flat.data(), flat.size(), chunk));
}

TEST(Chunk, Printing) {
  message m;
  m.setU32(STD_ID, 5);
  m.setString(STD_NAME, "ab\"cd");
  m.setString(STD_DESCR, "routers");
  bytes chunk;
  ASSERT_TRUE(messageToChunk(m, chunk));
  std::string text = S(chunkText(byte_view(chunk)));
  EXPECT_NE(text.find("STD_ID:05"), std::string::npos) << text;
  EXPECT_NE(text.find("STD_NAME:6162226364"), std::string::npos) << text;
  EXPECT_NE(text.find("STD_DESCR\"routers\""), std::string::npos) << text;
  // a value whose bytes read as records prints as a nested list
  message n;
  n.setString(STD_NAME, "ab");
  bytes nc;
  ASSERT_TRUE(messageToChunk(n, nc));
  EXPECT_EQ(S(chunkText(byte_view(nc))), "{STD_NAME{1\"b\"}}");
  EXPECT_EQ(text.front(), '{');
  EXPECT_EQ(text.back(), '}');
  message l;
  l.setU32Array2(SYS_TO, 1, 2);
  bytes lc;
  ASSERT_TRUE(messageToChunk(l, lc));
  EXPECT_EQ(S(chunkText(byte_view(lc))), "{SYS_TO[01,02]}");
  ostringstream os;
  printChunk(os, byte_view(lc));
  EXPECT_EQ(S(os.str()), "{SYS_TO[01,02]}");

  EXPECT_EQ(S(hexDumpString("\x01\xAB\x10", 3)), "01ab10");
  EXPECT_EQ(S(hexDumpString("\x01\xAB\x10\x20", 4, ' ', 1)), "01 ab 10 20");
  EXPECT_EQ(S(hexDumpString("\x01\xAB\x10\x20", 4, ':', 2, 0, true)), "0x010xab:0x100x20");
  EXPECT_EQ(S(hexDumpString("\x01\xAB\x10\x20", 4, ' ', 1, 2)), "01 ab\n10 20");
  EXPECT_EQ(S(hexDumpString("a\\\r\n\x01", 5, 0, 0, 0, false, true)), "a\\\\\\r\\n\\x01");
  std::string big(600, '\x11');
  ostringstream hs;
  hexDump(hs, big.data(), 600, ' ', 1, 0);
  EXPECT_EQ(hs.str().length(), 600u * 3 - 1);

  bytes vals;
  putChunkInteger(vals, 7);
  putChunkBytes(vals, "abc", 3);
  vals.push_back(0xFF);
  putChunkBytes(vals, std::string(32, 'q').data(), 32);
  vals.push_back(0xF3);
  EXPECT_EQ(S(chunkValuesText(byte_view(vals))),
            "07\n[d3] 616263\nFF [fe20] " + std::string(S(hexDumpString(std::string(32, 'q').data(), 32))) +
                "\nDecode Error\n");
}

}  // namespace

namespace {

// ---- the header arithmetic ---------------------------------------------------------------------

TEST(ChunkHeader, SelfTestPrintsEveryBoundaryAndPasses) {
  ostringstream os;
  EXPECT_TRUE(chunkHeaderSelfTest(os));
  std::string text(os.str().c_str());
  // Without alignment the prefix is the header, which grows at every boundary.
  for (const char* line : {"bp@32 a1o0 1->2\n", "bp@208 a1o0 2->3\n", "bp@256 a1o0 3->4\n", "bp@65536 a1o0 4->5\n",
                           "bp@16777216 a1o0 5->6\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  // Aligned, a length below 32 has the header of the lengths up to 207: nothing changes at 32.
  // The text checks the header written for each length as well (a short header kept for
  // aligned values would show here).
  EXPECT_EQ(text.find("bp@32 a2"), std::string::npos) << text;
  // At 4-byte alignment from offset 0 the padding takes up the longer header at 208 (4 bytes
  // either way); from offset 2 it does not (2 bytes, then 6).
  EXPECT_EQ(text.find("bp@208 a4o0 "), std::string::npos) << text;
  EXPECT_NE(text.find("bp@208 a4o2 2->6\n"), std::string::npos) << text;
}

// The prefix that the arithmetic gives is where the writer puts the data, aligned.
TEST(ChunkHeader, PrefixSizeIsWhereTheWriterPutsTheData) {
  std::vector<uint8_t> data(300, 0x41);
  for (uint32_t length : {2u, 31u, 32u, 207u, 208u, 255u, 256u, 300u}) {
    for (uint32_t a : {1u, 2u, 4u, 8u, 16u}) {
      for (uint32_t x = 0; x < 16; ++x) {
        bytes out;
        out.resize(x);
        putChunkBytes(out, data.data(), std::min<uint32_t>(length, data.size()), a);
        uint32_t n = std::min<uint32_t>(length, data.size());
        uint32_t prefix = chunkPrefixSize(n, a, x);
        ASSERT_EQ(out.size(), x + prefix + n) << length << " a" << a << " o" << x;
        EXPECT_EQ((x + prefix) % a, 0u) << length << " a" << a << " o" << x;
        // The value reads back from where it stands.
        byte_view v(out.data() + x, out.size() - x), value;
        ASSERT_TRUE(readChunkValue(v, value, 1));
        EXPECT_EQ(value.data, out.data() + x + prefix);
      }
    }
  }
}

// ---- walks over a buffer --------------------------------------------------------------------------

TEST(ChunkBufferWalk, RegisteredWhileItRunsAndGoneAfter) {
  chunk_buffer::Holder h;
  chunk_buffer& b = chunk_buffer::detach(h);
  for (uint32_t k = 100; k < 104; ++k) b.addInteger(k, k - 90);
  std::vector<uint32_t> seen, counts;
  EXPECT_EQ(walkChunkBuffer(h, [&](const chunk_record& r) {
              seen.push_back(r.key);
              counts.push_back(h->readerCount());
              if (r.key == 101) walkChunkBuffer(h, [&](const chunk_record&) { return counts.push_back(h->readerCount()), 1; });
              return 0;
            }),
            0);
  EXPECT_EQ(seen, (std::vector<uint32_t>{100, 101, 102, 103}));
  EXPECT_EQ(counts, (std::vector<uint32_t>{1, 1, 2, 1, 1}));
  EXPECT_EQ(h->readerCount(), 0u);
  // A stop answer is the walk's; a broken buffer reads as 4.
  EXPECT_EQ(walkChunkBuffer(h, [](const chunk_record& r) { return r.key == 102 ? 7 : 0; }), 7);
  EXPECT_EQ(h->readerCount(), 0u);
}

// Records consumed from the front while a walk runs: it goes on with the first unread one,
// its key still counted from the records it never saw (the keys are delta tags).
TEST(ChunkBufferWalk, AConsumeFromTheFrontMovesTheWalkOn) {
  chunk_buffer::Holder h;
  chunk_buffer& b = chunk_buffer::detach(h);
  std::vector<uint32_t> ends;
  for (uint32_t k : {100u, 101u, 105u, 104u, 110u}) {
    b.addInteger(k, k);
    ends.push_back(h->size());
  }
  std::vector<uint32_t> keys, values;
  walkChunkBuffer(h, [&](const chunk_record& r) {
    keys.push_back(r.key);
    values.push_back(r.value.u32());
    // At the first record, the first three go: the walk never sees 101 and 105.
    if (r.key == 100) { EXPECT_TRUE(h->consume([&](const uint8_t*, uint32_t) { return ends[2]; })); }
    return 0;
  });
  EXPECT_EQ(keys, (std::vector<uint32_t>{100, 104, 110}));
  EXPECT_EQ(values, (std::vector<uint32_t>{100, 104, 110}));
}

// A holder that writes during a walk gets a copy: the walk reads the records it started on.
TEST(ChunkBufferWalk, AWriteThroughAHolderDuringTheWalkMakesACopy) {
  chunk_buffer::Holder h;
  chunk_buffer::detach(h).addInteger(100, 1);
  chunk_buffer::detach(h).addInteger(101, 2);
  const chunk_buffer* walked = h.get();
  std::vector<uint32_t> keys;
  walkChunkBuffer(h, [&](const chunk_record& r) {
    keys.push_back(r.key);
    // Enough to move the data of a buffer written in place.
    for (uint32_t k = 0; k < 200; ++k) chunk_buffer::detach(h).addBytes(200 + k, "0123456789abcdef", 16, 8);
    return 0;
  });
  EXPECT_EQ(keys, (std::vector<uint32_t>{100, 101}));
  EXPECT_NE(h.get(), walked);
  uint32_t n = 0;
  walkChunkBuffer(h, [&](const chunk_record&) { return ++n, 0; });
  EXPECT_EQ(n, 2u + 400u);
}

}  // namespace
