/*
 * Reads, writes, converts and prints a compact format of tagged records. A record is two values, a
 * tag and its content, and the tag may give its key as a distance from the key before, so records
 * have to be decoded in order from the start. Searching, projecting and printing rest on
 * readChunkValue and readChunkRecord, mostly through walkChunk; a failed view carries errors
 * along. chunk_buffer appends records at its end and lets consume take bytes from its front,
 * moving the registered readers with it. Messages are converted through their flat form, which
 * starts with the bytes "M2".
 */
#include "message/chunk.h"
#include "base/ostream.h"
#include "message/flat_walk.h"
#include "message/utils.h"
#include "message/vocabulary.h"
#include <cstdlib>
#include <cstring>

namespace nv {

// ---- byte views ------------------------------------------------------------------------------

byte_view byte_view::failed() { return byte_view(reinterpret_cast<const uint8_t*>(~(uintptr_t)0), 0); }
// The mark is an all-ones pointer with length 0. A loop that tests the length alone stops on it as
// if the data had ended well, so callers have to ask isFailed as well.
bool byte_view::isFailed() const { return data == reinterpret_cast<const uint8_t*>(~(uintptr_t)0); }

byte_view byte_view::split(uint32_t n) {
  // Asking for more than is left spoils the view itself too, so later reads from it go on failing
  // instead of starting at a wrong place.
  if (isFailed() || n > length) {
    *this = failed();
    return failed();
  }
  byte_view front(data, n);
  data += n;
  length -= n;
  return front;
}

uint32_t byte_view::u32() const {
  if (isFailed()) return 0;
  uint32_t v = 0;
  for (uint32_t i = 0; i < length && i < 4; ++i) v |= (uint32_t)data[i] << (8 * i);
  return v;
}

uint64_t byte_view::u64() const {
  if (isFailed()) return 0;
  uint64_t v = 0;
  for (uint32_t i = 0; i < length && i < 8; ++i) v |= (uint64_t)data[i] << (8 * i);
  return v;
}

bytes byte_view::toBytes() const {
  if (isFailed() || length == 0) return bytes();
  return bytes(data, data + length);
}

// ---- values and records ----------------------------------------------------------------------

namespace {

uint32_t integerBytes(uint64_t v) {
  uint32_t n = 0;
  while (v) {
    ++n;
    v >>= 8;
  }
  return n;
}
// Size of what putChunkInteger writes: 207 takes 1 byte, 208 takes 2 (D1 D0) and 256 takes 3 (D2
// 00 01).
uint32_t integerSize(uint64_t v) { return v < 208 ? 1 : 1 + integerBytes(v); }

bool fail(byte_view& view, byte_view& out) {
  view = byte_view::failed();
  out = byte_view::failed();
  return false;
}

}  // namespace

bool readChunkValue(byte_view& view, byte_view& out, uint32_t alignment) {
  if (view.isFailed()) return fail(view, out);
  while (view.length && view.data[0] == 0xFF) view.split(1);
  if (view.length == 0) return fail(view, out);
  // The first byte selects the form. Below D0 it is the one-byte content itself; D0 to EF announce
  // 0 to 31 bytes that follow, so D0 is an empty value; F0 to F9 are refused; FA to FE announce a
  // block with its length written as a further value.
  uint8_t h = view.data[0];
  uint32_t blockAlignment = 1;
  if (h < 0xD0) {
    out = view.split(1);
  } else if (h <= 0xEF) {
    view.split(1);
    out = view.split(h - 0xD0u);
  } else if (h < 0xFA) {
    return fail(view, out);
  } else {
    // FA, FB, FC, FD and FE give alignments 16, 8, 4, 2 and 1. FF cannot get here, as it is
    // padding and was skipped above.
    blockAlignment = 16u >> (h - 0xFA);
    view.split(1);
    byte_view length;
    // The length is read by the same function: 40 bytes are written as FE 28 and then the content.
    // A length of more than four bytes would not fit u32() and is refused.
    if (!readChunkValue(view, length, 1) || length.length > 4) return fail(view, out);
    out = view.split(length.u32());
  }
  if (out.isFailed()) return fail(view, out);
  // An aligned read needs both the promise in the header and an address that meets it, so the
  // short forms below F0 fail here even if they happen to lie well.
  if (alignment > 1 && (blockAlignment < alignment || reinterpret_cast<uintptr_t>(out.data) % alignment != 0))
    return fail(view, out);
  return true;
}

bool readChunkRecord(byte_view& view, uint32_t& previous, uint32_t& kind, uint32_t& key, byte_view& value) {
  byte_view tagView;
  if (!readChunkValue(view, tagView, 1) || tagView.length > 8) return fail(view, value);
  uint64_t tag = tagView.u64();
  kind = (uint32_t)(tag & 3);
  // Bits 0 and 1 are the kind, bit 2 marks a relative key and bit 3 a step down. After key 100,
  // tag 0x34 has distance 3 and gives key 103, and tag 0x3C gives 97. Without bit 2 the key is the
  // tag shifted right by 3.
  if (tag & 4)
    key = (tag & 8) ? previous - (uint32_t)(tag >> 4) : previous + (uint32_t)(tag >> 4);
  else
    key = (uint32_t)(tag >> 3);
  previous = key;
  return readChunkValue(view, value, 1);
}

void putChunkInteger(bytes& out, uint64_t value) {
  if (value < 208) {
    out.push_back((uint8_t)value);
    return;
  }
  uint32_t n = integerBytes(value);
  // The bytes follow lowest first and without leading zeros: 300 becomes D2 2C 01.
  out.push_back((uint8_t)(0xD0 + n));
  for (uint32_t i = 0; i < n; ++i) out.push_back((uint8_t)(value >> (8 * i)));
}

void putChunkBytes(bytes& out, const void* data, uint32_t length, uint32_t alignment) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (alignment <= 1) {
    // A single byte is written as an integer, so 05 stays one byte and D5 becomes D1 D5; the
    // reader gets the same one-byte content from both forms.
    if (length == 1) {
      putChunkInteger(out, p[0]);
      return;
    }
    if (length < 32) {
      out.push_back((uint8_t)(0xD0 + length));
    } else {
      out.push_back(0xFE);
      putChunkInteger(out, length);
    }
  } else {
    uint32_t header = 1 + integerSize(length);
    // The padding goes before the header, so that the content, not the header, lands on the
    // alignment. Positions count from the start of out.
    uint32_t prefix = chunkPrefixSize(length, alignment, out.size());
    for (uint32_t i = header; i < prefix; ++i) out.push_back(0xFF);
    uint8_t h = alignment >= 16 ? 0xFA : alignment >= 8 ? 0xFB : alignment >= 4 ? 0xFC : 0xFD;
    out.push_back(h);
    putChunkInteger(out, length);
  }
  if (length) out.insert(out.end(), p, p + length);
}

// Without alignment, class c means c + 1 header bytes: 31 bytes of content need 1, 32 need 2 (FE
// and the length) and 208 need 3, because the length itself no longer fits one byte.
uint32_t chunkSizeClass(uint32_t length) {
  if (length < 32) return 0;
  if (length < 208) return 1;
  if (length < 256) return 2;
  if (length < 0x10000) return 3;
  if (length <= 0xFFFFFF) return 4;
  return 5;
}

uint32_t chunkPrefixSize(uint32_t length, uint32_t alignment, uint32_t position) {
  uint32_t header = alignment <= 1 && length < 32 ? 1 : 1 + integerSize(length);
  if (alignment <= 1) return header;
  // The unsigned subtraction wraps, and the mask takes it modulo the alignment, which must be a
  // power of two. Content of 10 bytes at position 3 with alignment 8 has a 2-byte header and 7 &
  // -5 = 3 bytes of padding, so it starts at 8.
  return ((alignment - 1) & (0u - header - position)) + header;
}

bool chunkHeaderSelfTest(ostream& out) {
  static const uint32_t BOUNDARIES[] = {32, 208, 256, 0x10000, 0x1000000};
  static const uint32_t ALIGNMENTS[] = {1, 2, 4, 8};
  bool changed = false;
  for (uint32_t length : BOUNDARIES) {
    changed = false;
    for (uint32_t a : ALIGNMENTS) {
      for (uint32_t x = 0; x < a; ++x) {
        auto sizeClass = chunkSizeClass;
        uint32_t before = chunkPrefixSize(length - 1, a, x), after = chunkPrefixSize(length, a, x);
        // The two lengths below the boundary must agree in class and prefix, and so must the two
        // from the boundary up; otherwise the size changes at another place than the table says.
        if (sizeClass(length - 2) != sizeClass(length - 1) || chunkPrefixSize(length - 2, a, x) != before) return false;
        if (sizeClass(length) != sizeClass(length + 1) || chunkPrefixSize(length + 1, a, x) != after) return false;
        // The prefix changes only where the size class does; not at every such place, since
        // the padding may take up a longer header (and an aligned length below 32 has no
        // short header of its own).
        if (before != after && sizeClass(length - 1) == sizeClass(length)) return false;
        if (before != after) {
          out << "bp@" << length << " a" << a << "o" << x << " " << before << "->" << after << "\n";
          changed = true;
        }
      }
    }
    // One boundary that moves no prefix for any alignment and offset ends the test, so true means
    // that all five did.
    if (!changed) break;
  }
  return changed;
}

uint64_t chunkTag(uint32_t key, uint32_t previous, uint32_t kind) {
  uint64_t absolute = (uint64_t)key << 3 | kind;
  // After key 0, or at the start, a distance cannot be shorter than the key itself. After key 100,
  // key 103 is 824 in absolute form and 52 in relative form, so its tag takes one byte instead of
  // three. On a tie the absolute form is used.
  if (previous == 0) return absolute;
  uint32_t delta = key < previous ? previous - key : key - previous;
  uint64_t relative = (uint64_t)delta << 4 | 4 | (key < previous ? 8 : 0) | kind;
  return relative < absolute ? relative : absolute;
}

// ---- reading ---------------------------------------------------------------------------------

int walkChunk(byte_view view, const function<int(const chunk_record&)>& callback, bool withNamed) {
  uint32_t previous = 0;
  while (!view.isFailed() && view.length) {
    chunk_record r;
    if (!readChunkRecord(view, previous, r.kind, r.key, r.value)) return 4;
    // Named entries are skipped only after decoding, because the key of the next record may be
    // relative to theirs.
    if (r.kind == CHUNK_KIND_NAMED && !withNamed) continue;
    int result = callback(r);
    if (result) return result;
  }
  return view.isFailed() ? 4 : 0;
}

bool findChunkKey(byte_view view, uint32_t key, byte_view& value, uint32_t& kind) {
  // The walk goes on to the end, so the last record with the key wins and damage after it makes
  // the search fail. value and kind may have been written even then.
  bool found = false;
  int r = walkChunk(view, [&](const chunk_record& rec) {
    if (rec.key == key) {
      value = rec.value;
      kind = rec.kind;
      found = true;
    }
    return 0;
  });
  return r == 0 && found;
}

namespace {
// The leading integer and the name of a named entry.
bool namedParts(byte_view value, uint32_t& leading, byte_view& name) {
  // The name has no header of its own: it is whatever follows the leading integer up to the end of
  // the value.
  byte_view lead;
  if (!readChunkValue(value, lead, 1)) return false;
  leading = lead.u32();
  name = value;
  return true;
}
bool sameBytes(byte_view a, strview b) { return a.length == b.length && (b.length == 0 || memcmp(a.data, b.data, b.length) == 0); }
}  // namespace

bool findChunkName(byte_view view, strview name, byte_view& value, uint32_t& key) {
  // A name entry arms the search, and the next record that is not a name entry must have the same
  // key to be its value; another key disarms it. When several name entries come in a row, the last
  // decides. The walk stops at the first hit, so later damage goes unnoticed.
  bool armed = false, found = false;
  uint32_t namedKey = 0;
  walkChunk(
      view,
      [&](const chunk_record& rec) {
        if (rec.kind == CHUNK_KIND_NAMED) {
          uint32_t leading;
          byte_view n;
          armed = namedParts(rec.value, leading, n) && leading == 1 && sameBytes(n, name);
          namedKey = rec.key;
          return 0;
        }
        if (armed && rec.key == namedKey) {
          value = rec.value;
          key = rec.key;
          found = true;
          return 1;
        }
        armed = false;
        return 0;
      },
      true);
  return found;
}

void chunkNamesWithPrefix(byte_view view, strview prefix, const function<void(strview, uint32_t)>& callback) {
  walkChunk(
      view,
      [&](const chunk_record& rec) {
        // The name passed to the callback points into the view and is not a copy.
        uint32_t leading;
        byte_view n;
        if (rec.kind == CHUNK_KIND_NAMED && namedParts(rec.value, leading, n) && leading == 1 && n.length >= prefix.length &&
            (prefix.length == 0 || memcmp(n.data, prefix.data, prefix.length) == 0))
          callback(strview(reinterpret_cast<const char*>(n.data), n.length), rec.key);
        return 0;
      },
      true);
}

bool isChunkList(byte_view view) {
  while (view.length) {
    byte_view v;
    if (!readChunkValue(view, v, 1)) return false;
  }
  return !view.isFailed();
}

namespace {
// A non-empty view that reads whole as records.
bool readsAsRecords(byte_view view) {
  return !view.isFailed() && view.length && walkChunk(view, [](const chunk_record&) { return 0; }, true) == 0;
}
}  // namespace

// ---- the buffer ------------------------------------------------------------------------------

chunk_buffer::chunk_buffer()
    : readers(nullptr), block(nullptr), capacity(0), start(0), end(0), previous(0), blockStart(0xFFFFFFFF), blockKey(0), blockKind(0),
      blockPrevious(0), bad(false), reading(false), consumed(0) {}

chunk_buffer::~chunk_buffer() { free(block); }

chunk_buffer& chunk_buffer::detach(Holder& holder) {
  if (!holder) {
    holder = new chunk_buffer;
  } else if (holder->refCount() >= 2) {
    // Copy on write: a shared buffer is cloned before the caller changes it, and the other holders
    // keep the old one. Registered readers stay with the old buffer. Offsets are rebuilt relative
    // to the clone's own start.
    chunk_buffer* c = new chunk_buffer;
    const chunk_buffer& o = *holder;
    c->reserve(o.end - o.start + 16);
    if (o.end > o.start) memcpy(c->block + c->start, o.block + o.start, o.end - o.start);
    c->end = c->start + (o.end - o.start);
    c->previous = o.previous;
    c->bad = o.bad;
    c->blockStart = o.blockStart == 0xFFFFFFFF ? o.blockStart : o.blockStart - o.start + c->start;
    c->blockKey = o.blockKey;
    c->blockKind = o.blockKind;
    c->blockPrevious = o.blockPrevious;
    c->blockContent = o.blockContent;
    // the consumed bytes stay behind: the copy reads on from its start
    c->reading = o.reading;
    holder = c;
  }
  return *holder;
}

void chunk_buffer::reserve(uint32_t more) {
  if (end + more <= capacity && block) return;
  uint32_t used = end - start;
  uint32_t want = used + more + 80 + 16;
  uint8_t* fresh = static_cast<uint8_t*>(malloc(want + 16));
  if (!fresh) abortWith("chunk_buffer out of memory");
  // Puts the first byte on a 16-byte boundary; the extra 16 bytes allocated cover the up to 15
  // lost. Consumed bytes before start are not carried over. Offsets such as blockStart move along,
  // but views taken earlier point into the freed block.
  uint32_t offset = (uint32_t)((16 - reinterpret_cast<uintptr_t>(fresh) % 16) % 16);
  if (used) memcpy(fresh + offset, block + start, used);
  if (blockStart != 0xFFFFFFFF) blockStart = blockStart - start + offset;
  free(block);
  block = fresh;
  capacity = want + 16;
  start = offset;
  end = offset + used;
}

void chunk_buffer::beginWriting() {
  reading = false;
  consumed = 0;
}

void chunk_buffer::append(const bytes& b) {
  reserve(b.size());
  if (b.size()) memcpy(block + end, b.data(), b.size());
  end += b.size();
}

void chunk_buffer::addInteger(uint32_t key, uint64_t value) {
  closeBlock();
  beginWriting();
  bytes b;
  // The tag is worked out from the old previous, so previous may change only afterwards.
  putChunkInteger(b, chunkTag(key, previous, CHUNK_KIND_SINGLE));
  putChunkInteger(b, value);
  previous = key;
  append(b);
}

void chunk_buffer::addBytes(uint32_t key, const void* data, uint32_t length, uint32_t alignment) {
  closeBlock();
  beginWriting();
  bytes tag;
  putChunkInteger(tag, chunkTag(key, previous, CHUNK_KIND_SINGLE));
  // the value's alignment counts from the buffer's aligned start
  bytes b;
  // Filler stands in for the bytes already stored and the tag, so that putChunkBytes pads for the
  // place the value will get. Only the part from at on is taken over.
  b.resize(end - start + tag.size());
  uint32_t at = b.size();
  putChunkBytes(b, data, length, alignment);
  bytes record(tag);
  record.insert(record.end(), b.begin() + at, b.end());
  previous = key;
  append(record);
}

void chunk_buffer::addRaw(uint32_t key, uint32_t kind, byte_view value) {
  closeBlock();
  beginWriting();
  bytes b;
  putChunkInteger(b, chunkTag(key, previous, kind));
  putChunkBytes(b, value.data, value.isFailed() ? 0 : value.length, 1);
  previous = key;
  append(b);
}

void chunk_buffer::openList(uint32_t key) {
  closeBlock();
  beginWriting();
  blockStart = end;
  blockKey = key;
  blockKind = CHUNK_KIND_LIST;
  // rewriteBlock sets previous to this block's own key, but every rewrite of the tag must count
  // from the record before the block, so that key is kept apart.
  blockPrevious = previous;
  blockContent.clear();
  rewriteBlock();
}

void chunk_buffer::openNamed(uint32_t key, uint32_t leading) {
  closeBlock();
  beginWriting();
  blockStart = end;
  blockKey = key;
  blockKind = CHUNK_KIND_NAMED;
  blockPrevious = previous;
  blockContent.clear();
  putChunkInteger(blockContent, leading);
  rewriteBlock();
}

void chunk_buffer::rewriteBlock() {
  // Drops the earlier copy of the record and writes it again whole, since a longer content can
  // need a longer header. The buffer thus holds a complete record after each append, at the price
  // of copying the content each time.
  end = blockStart;
  bytes b;
  putChunkInteger(b, chunkTag(blockKey, blockPrevious, blockKind));
  putChunkBytes(b, blockContent.data(), blockContent.size(), 1);
  previous = blockKey;
  append(b);
}

void chunk_buffer::appendInteger(uint64_t value) {
  if (blockStart == 0xFFFFFFFF) return;
  putChunkInteger(blockContent, value);
  rewriteBlock();
}

void chunk_buffer::appendBytes(const void* data, uint32_t length) {
  if (blockStart == 0xFFFFFFFF) return;
  // A name is stored bare and may be built up piece by piece; in a list, each call makes an
  // element with its own header.
  if (blockKind == CHUNK_KIND_NAMED) {
    if (length) blockContent.insert(blockContent.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
  } else {
    putChunkBytes(blockContent, data, length, 1);
  }
  rewriteBlock();
}

void chunk_buffer::closeBlock() {
  // Nothing has to be written here, as the record in the buffer is already complete; later appends
  // to the block are ignored.
  blockStart = 0xFFFFFFFF;
  blockContent.clear();
}

bool chunk_buffer::appendWith(const function<uint32_t(uint8_t*, uint32_t)>& writer, uint32_t minimum) {
  closeBlock();
  beginWriting();
  reserve(minimum ? minimum : 1);
  uint32_t room = capacity - end;
  uint32_t n = writer(block + end, room);
  // A count above the room offered marks the buffer as failed, and view() fails from then on.
  if (n > room) {
    bad = true;
    return false;
  }
  byte_view fresh(block + end, n);
  // The new bytes are checked as records before end moves, so refused ones leave the buffer as it
  // was. Their relative keys count from the buffer's last key, which the writer has to use too.
  uint32_t key, kind, prev = previous;
  byte_view value;
  while (fresh.length)
    if (!readChunkRecord(fresh, prev, kind, key, value)) return false;  // not records: not taken
  previous = prev;
  end += n;
  return true;
}

bool chunk_buffer::consume(const function<uint32_t(const uint8_t*, uint32_t)>& reader) {
  reading = true;
  // An open block could still be rewritten from blockStart, so it cannot be read yet; the content
  // is dropped and the buffer marked as failed. A reader that claims more than it was offered has
  // the same effect.
  if (blockStart != 0xFFFFFFFF) {  // a record is half written
    closeBlock();
    start = end;
    bad = true;
    return false;
  }
  uint32_t n = reader(block + start, end - start);
  if (n > end - start) {
    start = end;
    bad = true;
    return false;
  }
  start += n;
  consumed += n;
  // Positions count from start, so they shift when start moves. With n = 4 a reader at 10 goes to
  // 6. With n = 10 a reader at 3 has 7 unread bytes taken away; these are decoded for their keys
  // and it goes to 0.
  for (chunk_buffer_reader* r = readers; r; r = r->next) {
    if (r->position >= n) {
      r->position -= n;
      continue;
    }
    // The records it had not reached yet are gone: their keys still count for the next.
    byte_view skipped(block + start - n + r->position, n - r->position);
    uint32_t kind, key;
    byte_view value;
    while (skipped.length && readChunkRecord(skipped, r->previous, kind, key, value)) {
    }
    r->position = 0;
  }
  return true;
}

uint32_t chunk_buffer::readerCount() const {
  uint32_t n = 0;
  for (chunk_buffer_reader* r = readers; r; r = r->next) ++n;
  return n;
}

void chunk_buffer::addReader(chunk_buffer_reader* reader) {
  reader->next = readers;
  readers = reader;
}

void chunk_buffer::removeReader(chunk_buffer_reader* reader) {
  for (chunk_buffer_reader** at = &readers; *at; at = &(*at)->next) {
    if (*at == reader) {
      *at = reader->next;
      return;
    }
  }
}

int walkChunkBuffer(const chunk_buffer::Holder& holder, const function<int(const chunk_record&)>& callback,
                    bool withNamed) {
  if (!holder) return 0;
  // Held for the walk: a holder writing from the callback makes a copy of its own.
  Ptr<chunk_buffer> buffer(holder);
  // The destructor takes the reader off the list on every way out, including an exception from the
  // callback. It is declared after buffer and so is destroyed while the buffer still exists.
  struct Registration {
    chunk_buffer* buffer;
    chunk_buffer_reader reader;
    explicit Registration(chunk_buffer* b) : buffer(b), reader{nullptr, 0, 0} { buffer->addReader(&reader); }
    ~Registration() { buffer->removeReader(&reader); }
  } registration(buffer.get());
  uint32_t& previous = registration.reader.previous;
  for (;;) {
    // Taken anew in each round, because the callback may have caused a reallocation or consumed
    // bytes.
    byte_view all = buffer->view();
    if (all.isFailed() || buffer->failed()) return 4;
    uint32_t at = registration.reader.position;
    if (at >= all.length) return 0;
    byte_view rest(all.data + at, all.length - at);
    chunk_record r;
    if (!readChunkRecord(rest, previous, r.kind, r.key, r.value)) return 4;
    // Set before the callback runs, so that a consume inside it adjusts a position that already
    // lies past this record.
    registration.reader.position = all.length - rest.length;
    if (r.kind == CHUNK_KIND_NAMED && !withNamed) continue;
    if (int stop = callback(r)) return stop;
  }
}

chunk_buffer::layout chunk_buffer::getLayout() const {
  layout l = {};
  l.reading = reading;
  l.failed = bad;
  if (!block) return l;
  l.allocated = capacity;
  l.free = capacity - end;
  if (reading) {
    // the dropped bytes lie between the slack and the unread ones
    uint32_t dropped = consumed <= start ? consumed : start;
    l.slack = start - dropped;
    l.committed = dropped;
    l.pending = end - start;
  } else {
    uint32_t complete = blockStart != 0xFFFFFFFF ? blockStart : end;
    l.slack = start;
    l.committed = complete - start;
    l.pending = end - complete;
  }
  l.tail = l.allocated - l.slack - l.committed - l.pending - l.free;
  return l;
}

byte_view chunk_buffer::view() const {
  if (bad) return byte_view::failed();
  return byte_view(block ? block + start : nullptr, end - start);
}

// ---- conversions -----------------------------------------------------------------------------

namespace {

// A record key is the low 24 bits of the message key followed by three type bits: number 5 with
// type 1 is 41. The array flag in the top bit is lost here; CHUNK_KIND_LIST carries it instead.
uint32_t recordKey(uint32_t nvKey) { return (nvKey & 0xFFFFFF) << 3 | (keyType(nvKey) & 7); }
uint32_t scalarKeyOf(uint32_t record) { return ((record >> 3) & 0xFFFFFF) | (record & 7) << KEY_TYPE_SHIFT; }

bool flatToChunkAt(const uint8_t* flat, uint32_t length, bytes& out, uint32_t depth);

struct chunk_writer {
  bytes& out;
  // Starts at 0 in each writer, because a nested chunk is decoded on its own, without the keys
  // around it.
  uint32_t previous = 0;
  void record(uint32_t key, uint32_t kind, const bytes& valueBytes, bool asInteger = false, uint64_t integer = 0) {
    putChunkInteger(out, chunkTag(key, previous, kind));
    previous = key;
    if (asInteger)
      putChunkInteger(out, integer);
    else
      putChunkBytes(out, valueBytes.data(), valueBytes.size(), 1);
  }
};

// A nested message's flat bytes as its chunk form.
bool nestedChunk(const bytes& flat, bytes& out, uint32_t depth) {
  if (depth >= MAX_NESTING) return false;
  return flatToChunkAt(flat.data(), flat.size(), out, depth + 1);
}

// Flat records to chunk records, in flat order.
struct chunk_sink {
  chunk_writer w;
  uint32_t depth;
  // The callbacks return nothing, so a nested message that fails is noted here and flatToChunkAt
  // reports it after the walk.
  bool ok = true;
  bytes list;  // elements of the array being read
  void boolean(uint32_t key, bool v) { w.record(recordKey(key), CHUNK_KIND_SINGLE, bytes(), true, v); }
  void u32(uint32_t key, uint32_t v) { w.record(recordKey(key), CHUNK_KIND_SINGLE, bytes(), true, v); }
  void u64(uint32_t key, uint64_t v) { w.record(recordKey(key), CHUNK_KIND_SINGLE, bytes(), true, v); }
  void addr6(uint32_t key, const uint8_t* p) { w.record(recordKey(key), CHUNK_KIND_SINGLE, bytes(p, p + 16)); }
  void blob(uint32_t key, const uint8_t* p, uint32_t n) {
    bytes v = n ? bytes(p, p + n) : bytes();
    if (keyType(key) == VT_MESSAGE) {
      bytes nested;
      if (!nestedChunk(v, nested, depth)) ok = false;
      v = nested;
    }
    w.record(recordKey(key), CHUNK_KIND_SINGLE, v);
  }
  // The elements are gathered first because the record's header needs their total length; arrayEnd
  // writes them as one value.
  void arrayStart(uint32_t) { list.clear(); }
  void fixedArray(uint32_t key, const uint8_t* p, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      switch (keyType(key)) {
        case VT_BOOL_ARRAY: putChunkInteger(list, p[i] ? 1 : 0); break;
        case VT_U32_ARRAY: putChunkInteger(list, flat_detail::le32(p + 4 * i)); break;
        case VT_U64_ARRAY: putChunkInteger(list, flat_detail::le64(p + 8 * i)); break;
        default: putChunkBytes(list, p + 16 * i, 16, 1); break;
      }
    }
  }
  void element(uint32_t key, const uint8_t* p, uint32_t n) {
    if (keyType(key) == VT_MESSAGE_ARRAY) {
      bytes nested;
      if (!nestedChunk(n ? bytes(p, p + n) : bytes(), nested, depth)) ok = false;
      putChunkBytes(list, nested.data(), nested.size(), 1);
    } else {
      putChunkBytes(list, p, n, 1);
    }
  }
  void arrayEnd(uint32_t key) { w.record(recordKey(key), CHUNK_KIND_LIST, list); }
};

bool flatToChunkAt(const uint8_t* flat, uint32_t length, bytes& out, uint32_t depth) {
  chunk_sink sink{chunk_writer{out}, depth, true, bytes()};
  return flat_detail::walkRecords(flat, length, sink) && sink.ok;
}

bool chunkToMessageAt(byte_view chunk, message& out, uint32_t depth);
bytes chunkToFlatAt(byte_view chunk, uint32_t depth, bool& ok);

}  // namespace

bool messageToChunk(const message& m, bytes& out) {
  // through the flat form, whose writer already puts the arrays first (in the body's
  // order), then the bools, the u32 fields and the scalar list
  bytes flat = m.flat();
  return flatToChunkAt(flat.data(), flat.size(), out, 0);
}

bool flatToChunk(const uint8_t* flat, uint32_t length, bytes& out) { return flatToChunkAt(flat, length, out, 0); }

namespace {

bool setField(message& m, uint32_t scalarKey, uint32_t index, byte_view v, uint32_t depth) {
  // Nested messages are converted here with the current depth. setFromBytes would start again at
  // depth 0, which defeats the nesting limit, and has no way to report a failure.
  if (keyType(scalarKey) == VT_MESSAGE) {
    bool ok = true;
    bytes flat = depth < MAX_NESTING ? chunkToFlatAt(v, depth + 1, ok) : bytes();
    if (!ok || depth >= MAX_NESTING) return false;
    if (index == 0xFFFFFFFF)
      m.setMessage(scalarKey, flat);
    else
      m.setMessageAt(scalarKey, index, flat);
    return true;
  }
  m.setFromBytes(scalarKey, index, v.data, v.length);
  return true;
}

void makeEmptyArray(message& m, uint32_t scalarKey) {
  // These calls are made for their effect alone. setField runs once per element, so without them a
  // list with no elements would leave no trace in the message.
  uint32_t k = scalarKey;
  switch (keyType(scalarKey)) {
    case VT_BOOL: m.boolArrayRef(k); break;
    case VT_U32: m.u32ArrayRef(k); break;
    case VT_U64: m.u64ArrayRef(k); break;
    case VT_ADDR6: m.addr6ArrayRef(k); break;
    case VT_STRING: m.stringArrayRef(k); break;
    case VT_MESSAGE: m.messageArrayRef(k); break;
    case VT_RAW: m.rawArrayRef(k); break;
    default: break;
  }
}

bool chunkToMessageAt(byte_view chunk, message& out, uint32_t depth) {
  // An error in one field does not end the walk: the other fields are still set, so out can be
  // partly filled when the result is false.
  bool ok = true;
  int r = walkChunk(chunk, [&](const chunk_record& rec) {
    uint32_t key = scalarKeyOf(rec.key);
    if (keyType(key) > VT_RAW) {
      ok = false;
      return 0;
    }
    if (rec.kind == CHUNK_KIND_LIST) {
      makeEmptyArray(out, key);
      byte_view elements = rec.value;
      for (uint32_t i = 0; elements.length; ++i) {
        byte_view e;
        if (!readChunkValue(elements, e, 1)) {
          ok = false;
          break;
        }
        if (!setField(out, key, i, e, depth)) ok = false;
      }
    } else if (!setField(out, key, 0xFFFFFFFF, rec.value, depth)) {
      ok = false;
    }
    return 0;
  });
  return r == 0 && ok;
}

struct sort_item {
  uint32_t order;
  uint32_t index;
};

bytes chunkToFlatAt(byte_view chunk, uint32_t depth, bool& ok) {
  vector<chunk_record> records;
  if (walkChunk(chunk, [&](const chunk_record& rec) {
        records.push_back(rec);
        return 0;
      }) != 0) {
    ok = false;
    return bytes();
  }
  vector<sort_item> items;
  for (uint32_t i = 0; i < records.size(); ++i) {
    // The unsigned subtraction makes keys from 0xFF0001 up sort first and lets smaller ones wrap
    // to the end: 0xFF0007 gets 6, while 5 gets 0xFF010004. The array flag is part of the key, so
    // lists sort apart from single fields.
    uint32_t key = scalarKeyOf(records[i].key) | (records[i].kind == CHUNK_KIND_LIST ? 0x80000000u : 0);
    items.push_back({key - 0xFF0001u, i});
  }
  // A Shell sort: gaps wider than the list do nothing, and the last one, 1, is a plain insertion
  // sort that settles the order. Records with equal keys need not keep theirs.
  static const uint32_t gaps[] = {436692, 198496, 90225, 41011, 18641, 8473, 3851, 1750, 701, 301, 132, 57, 23, 10, 4, 1};
  for (uint32_t gap : gaps)
    for (uint32_t i = gap; i < items.size(); ++i) {
      sort_item t = items[i];
      uint32_t j = i;
      for (; j >= gap && items[j - gap].order > t.order; j -= gap) items[j] = items[j - gap];
      items[j] = t;
    }
  bytes out;
  out.push_back('M');
  out.push_back('2');
  // Computed in 64 bits so that four times the length cannot overflow; a chunk of 100 bytes may
  // grow to 1424.
  uint64_t limit = 4ull * (chunk.isFailed() ? 0 : chunk.length) + 1024;
  for (const sort_item& it : items) {
    const chunk_record& rec = records[it.index];
    // Each record goes through a message of its own, whose flat form supplies the encoding. Its
    // first two bytes repeat the "M2" already written and are cut off, and the pieces follow in
    // sorted order.
    message one;
    byte_view single(rec.value);
    uint32_t key = scalarKeyOf(rec.key);
    if (keyType(key) > VT_RAW) {
      ok = false;
      return bytes();
    }
    if (rec.kind == CHUNK_KIND_LIST) {
      makeEmptyArray(one, key);
      byte_view elements = rec.value;
      for (uint32_t i = 0; elements.length; ++i) {
        byte_view e;
        if (!readChunkValue(elements, e, 1) || !setField(one, key, i, e, depth)) {
          ok = false;
          return bytes();
        }
      }
    } else if (!setField(one, key, 0xFFFFFFFF, single, depth)) {
      ok = false;
      return bytes();
    }
    bytes f = one.flat();
    out.insert(out.end(), f.begin() + 2, f.end());
    if (out.size() > limit) {  // the output outgrew its second buffer
      ok = false;
      return bytes();
    }
  }
  return out;
}

}  // namespace

bool chunkToMessage(byte_view chunk, message& out) { return chunkToMessageAt(chunk, out, 0); }

bytes chunkToFlat(byte_view chunk) {
  // An empty result means failure, since a readable chunk without records still gives the two
  // bytes "M2".
  bool ok = true;
  bytes out = chunkToFlatAt(chunk, 0, ok);
  return ok ? out : bytes();
}

// ---- projection ------------------------------------------------------------------------------

namespace {

// The end of the sub-list that starts at pos (the index of its closing marker, or the end).
uint32_t subListEnd(const vector<uint32_t>& keys, uint32_t pos) {
  // Counts the markers opened inside the sub-list, so that only the closing marker on its own
  // level ends it.
  uint32_t level = 0;
  for (; pos < keys.size(); ++pos) {
    if (keys[pos] == CHUNK_DESCEND) ++level;
    if (keys[pos] == CHUNK_ASCEND) {
      if (level == 0) return pos;
      --level;
    }
  }
  return pos;
}

bytes projectAt(byte_view chunk, const vector<uint32_t>& keys, uint32_t first, uint32_t last, uint32_t depth) {
  bytes out;
  chunk_writer w{out};
  // A key followed by CHUNK_DESCEND is reduced to the keys up to the matching CHUNK_ASCEND. The
  // list A, descend, B, ascend, C takes A with only B inside it, then C. Output follows the order
  // of the list, not that of the chunk.
  for (uint32_t pos = first; pos < last; ++pos) {
    uint32_t key = keys[pos];
    if (key == CHUNK_DESCEND || key == CHUNK_ASCEND) continue;
    byte_view value;
    uint32_t kind = 0;
    // findChunkKey returns the last match, so repeated records of one key shrink to a single one.
    bool found = findChunkKey(chunk, key, value, kind);
    if (pos + 1 < last && keys[pos + 1] == CHUNK_DESCEND) {
      uint32_t subFirst = pos + 2, subLast = subListEnd(keys, subFirst);
      pos = subLast < last ? subLast : last;  // continue after the closing marker
      // A field below the depth limit is left out whole, but its sub-list has been stepped over,
      // so the keys after it still belong to this level.
      if (!found || depth >= 9) continue;
      if (kind == CHUNK_KIND_LIST) {
        bytes list;
        byte_view elements = value;
        while (elements.length) {
          byte_view e;
          if (!readChunkValue(elements, e, 1)) break;
          bytes p = projectAt(e, keys, subFirst, subLast, depth + 1);
          putChunkBytes(list, p.data(), p.size(), 1);
        }
        w.record(key, CHUNK_KIND_LIST, list);
      } else {
        w.record(key, kind, projectAt(value, keys, subFirst, subLast, depth + 1));
      }
      continue;
    }
    if (found) w.record(key, kind, value.toBytes());
  }
  return out;
}

}  // namespace

bytes projectChunk(byte_view chunk, const vector<uint32_t>& keys) { return projectAt(chunk, keys, 0, keys.size(), 0); }

// ---- printing --------------------------------------------------------------------------------

string hexDumpString(const void* data, uint32_t count, char separator, uint32_t separatorEvery, uint32_t lineEvery,
                     bool prefix0x, bool textMode) {
  static const char digits[] = "0123456789abcdef";
  const uint8_t* p = static_cast<const uint8_t*>(data);
  string out;
  for (uint32_t i = 0; i < count; ++i) {
    // Separators go before a byte, so none stands at either end, and a line break takes the place
    // of a separator due at the same byte.
    if (i) {
      if (lineEvery && i % lineEvery == 0)
        out += '\n';
      else if (separator && separatorEvery && i % separatorEvery == 0)
        out += separator;
    }
    uint8_t b = p[i];
    if (textMode) {
      if (b == '\\')
        out += "\\\\";
      else if (b == '\r')
        out += "\\r";
      else if (b == '\n')
        out += "\\n";
      else if (b >= 0x20 && b <= 0x7E)
        out += (char)b;
      else {
        out += "\\x";
        out += digits[b >> 4];
        out += digits[b & 15];
      }
      continue;
    }
    if (prefix0x) out += "0x";
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

void hexDump(ostream& out, const void* data, uint32_t count, char separator, uint32_t separatorEvery, uint32_t lineEvery,
             bool prefix0x, bool textMode) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (uint32_t done = 0; done < count; done += 256) {
    // Working in pieces of 256 bytes keeps the text held in memory small however long the data is.
    uint32_t n = count - done < 256 ? count - done : 256;
    string part = hexDumpString(p + done, n, separator, separatorEvery, lineEvery, prefix0x, textMode);
    // the separators and line breaks between two parts
    if (done) {
      if (!textMode && lineEvery && done % lineEvery == 0)
        out << '\n';
      else if (!textMode && separator && separatorEvery && done % separatorEvery == 0)
        out << separator;
    }
    out << part;
    out.flush();
  }
}

namespace {

void valueText(string& out, byte_view v, uint32_t depth);

void recordsText(string& out, byte_view chunk, uint32_t depth) {
  out += "{";
  bool firstRecord = true;
  walkChunk(
      chunk,
      [&](const chunk_record& rec) {
        if (!firstRecord) out += ",";
        firstRecord = false;
        uint32_t key = scalarKeyOf(rec.key);
        if (rec.kind == CHUNK_KIND_LIST) {
          out += keyName(key | 0x80000000u);
          out += "[";
          byte_view elements = rec.value;
          for (bool first = true; elements.length; first = false) {
            // An unreadable element ends the list but not the printing. The walk's result is not
            // looked at either, so damaged data shows what could be read before the damage.
            byte_view e;
            if (!readChunkValue(elements, e, 1)) break;
            if (!first) out += ",";
            if (e.length == 0)
              out += "{}";
            else if (depth < MAX_NESTING && readsAsRecords(e))
              recordsText(out, e, depth + 1);
            else
              out += hexDumpString(e.data, e.length);
          }
          out += "]";
        } else if (rec.kind == CHUNK_KIND_NAMED) {
          out += keyName(key);
          uint32_t leading = 0;
          byte_view name;
          if (namedParts(rec.value, leading, name)) {
            out += format("@%u", leading);
            valueText(out, name, depth);
          }
        } else {
          if (rec.kind == CHUNK_KIND_UNMARKED) out += "!";
          out += keyName(key);
          valueText(out, rec.value, depth);
        }
        return 0;
      },
      true);
  out += "}";
}

void valueText(string& out, byte_view v, uint32_t depth) {
  if (v.isFailed() || v.length == 0) return;
  // Being readable as records is tried first and decides. The two bytes 41 42 read as tag 0x41
  // (key 8, kind 1) with content 42 and print as a record; 41 42 43 leaves a tag without content
  // and falls through to quoted text.
  if (depth < MAX_NESTING && readsAsRecords(v)) {
    recordsText(out, v, depth + 1);
    return;
  }
  // A quote character counts as unprintable, so the quoted text needs no escapes; such a value is
  // printed in hex after a colon.
  bool printable = true;
  for (uint32_t i = 0; i < v.length; ++i)
    if (v.data[i] < 0x20 || v.data[i] > 0x7E || v.data[i] == '"') printable = false;
  if (printable) {
    out += "\"";
    out.append(reinterpret_cast<const char*>(v.data), v.length);
    out += "\"";
  } else {
    out += ":";
    out += hexDumpString(v.data, v.length);
  }
}

}  // namespace

string chunkText(byte_view chunk) {
  string out;
  recordsText(out, chunk, 0);
  return out;
}

void printChunk(ostream& out, byte_view chunk) { out << chunkText(chunk); }

string chunkValuesText(byte_view view) {
  string out;
  while (!view.isFailed() && view.length) {
    while (view.length && view.data[0] == 0xFF) {
      out += "FF ";
      view.split(1);
    }
    // Remembers where the value's header starts. A one-byte value has none and prints alone, while
    // D2 2C 01 prints as "[d2] 2c01".
    const uint8_t* at = view.data;
    byte_view v;
    if (!readChunkValue(view, v, 1)) {
      out += "Decode Error\n";
      break;
    }
    if (v.data != at) out += "[" + hexDumpString(at, (uint32_t)(v.data - at)) + "] ";
    out += hexDumpString(v.data, v.length);
    out += "\n";
  }
  return out;
}

string chunkBufferLayout(const chunk_buffer* buffer) {
  if (!buffer) return string("NULL");
  chunk_buffer::layout l = buffer->getLayout();
  // For slack 16, 20 bytes committed, 5 pending and 71 free the text is "a(16..s(20)..5..d(71))";
  // zero slack and zero pending are left out.
  string out("a(");
  if (l.slack) out += format("%u..", l.slack);
  out += format("s(%u)", l.committed);
  if (l.pending) out += format("..%u..", l.pending);
  out += format("d(%u)", l.free);
  if (l.tail) out += format("..%u", l.tail);
  out += ")";
  return out;
}

string chunkBufferState(const chunk_buffer* buffer) {
  if (!buffer) return string("NULL");
  chunk_buffer::layout l = buffer->getLayout();
  if (l.failed) return string("ERR");
  if (!l.allocated) return string("EMPTY\n");
  string out = format("(pad %u){%u}", l.slack, l.committed);
  if (l.pending) out += format(l.reading ? "(partially consumed %u)" : "(partially written %u)", l.pending);
  out += format("[%u]", l.free);
  if (l.tail) out += format("(waste %u)", l.tail);
  return out;
}

void printChunkBuffer(ostream& out, const chunk_buffer* buffer) { out << chunkBufferState(buffer); }

}  // namespace nv

// ---- message: fields from chunk values -------------------------------------------------------

void nv::message::setFromBytes(uint32_t key, uint32_t index, const uint8_t* data, uint32_t length) {
  byte_view v(data, length);
  // Masking folds an array type onto its element type, so keys of both sorts are taken; index
  // decides between the single field and an array element.
  uint32_t type = keyType(key) & 7;
  bool single = index == 0xFFFFFFFF;
  switch (type) {
    case VT_BOOL:
      single ? setBool(key, v.u32() != 0) : setBoolAt(key, index, v.u32() != 0);
      break;
    case VT_U32:
      single ? setU32(key, v.u32()) : setU32At(key, index, v.u32());
      break;
    case VT_U64:
      single ? setU64(key, v.u64()) : setU64At(key, index, v.u64());
      break;
    case VT_ADDR6: {
      IPv6Address a;
      // Shorter data leaves the remaining bytes zero, and longer data is cut at 16.
      if (length) memcpy(a.bytes, data, length < 16 ? length : 16);
      single ? setAddr6(key, a) : setAddr6At(key, index, a);
      break;
    }
    case VT_STRING: {
      string s = length ? string(reinterpret_cast<const char*>(data), length) : string();
      single ? setString(key, s) : setStringAt(key, index, s);
      break;
    }
    case VT_MESSAGE: {
      // An unreadable chunk comes back as empty bytes and is stored that way. setField converts
      // nested messages itself and does not come through here for them.
      bytes flat = chunkToFlat(v);
      single ? setMessage(key, flat) : setMessageAt(key, index, flat);
      break;
    }
    case VT_RAW: {
      bytes b = v.toBytes();
      single ? setRaw(key, b) : setRawAt(key, index, b);
      break;
    }
    default: break;
  }
}
