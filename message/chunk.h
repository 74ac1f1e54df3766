// The chunk form: a compact sequence of keyed records whose values can be aligned in memory
// (1 to 16 bytes, by 0xFF padding) so that a reader uses them in place, with keys written as
// small deltas from the key before.
//
// Value: any number of 0xFF padding bytes, then a first byte h: 0x00-0xCF the value is that
// byte; 0xD0-0xEF a string of h - 0xD0 bytes follows; 0xFA-0xFE an aligned block (alignment
// 16, 8, 4, 2, 1) [h][length as an integer value][bytes]; 0xF0-0xF9 is invalid.
// Record: [tag as an integer value][value]; tag bits 0-1 the kind (1 single, 2 list, 3 named
// entry, 0 read like 1), bit 2 clear: key = tag >> 3; bit 2 set: the previous key plus or
// (bit 3) minus tag >> 4.
#pragma once
#include "base/function.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "message/message.h"
#include <cstdint>

class ostream;

namespace nv {

// A data pointer and a length; a failed view has the all-ones pointer and length 0.
struct byte_view {
  const uint8_t* data;
  uint32_t length;

  byte_view() : data(nullptr), length(0) {}
  byte_view(const uint8_t* d, uint32_t n) : data(d), length(n) {}
  explicit byte_view(const bytes& b) : data(b.data()), length(b.size()) {}
  static byte_view failed();
  bool isFailed() const;
  bool empty() const { return length == 0; }
  // The first n bytes; this view moves past them. Running past the end fails both.
  byte_view split(uint32_t n);
  // Little-endian integers from at most the first 4 or 8 bytes; a failed view reads 0.
  uint32_t u32() const;
  uint64_t u64() const;
  bytes toBytes() const;
};

const uint32_t CHUNK_KIND_UNMARKED = 0;
const uint32_t CHUNK_KIND_SINGLE = 1;
const uint32_t CHUNK_KIND_LIST = 2;
const uint32_t CHUNK_KIND_NAMED = 3;

// Reads one value (padding skipped) from the front of the view; out is its data. A value
// asked for with an alignment above 1 must be a block of at least that alignment whose data
// address is a multiple of it. False (and a failed view) for malformed bytes.
bool readChunkValue(byte_view& view, byte_view& out, uint32_t alignment = 1);
// Reads a record: its kind, key (relative to previous, which is updated) and value.
bool readChunkRecord(byte_view& view, uint32_t& previous, uint32_t& kind, uint32_t& key, byte_view& value);

// Encoders (appending to a byte vector whose data start is taken as aligned to 16).
void putChunkInteger(bytes& out, uint64_t value);
void putChunkBytes(bytes& out, const void* data, uint32_t length, uint32_t alignment = 1);
// The tag of a record of key after previous (the shorter of the absolute and delta forms).
uint64_t chunkTag(uint32_t key, uint32_t previous, uint32_t kind);

// A record of the walk.
struct chunk_record {
  uint32_t kind;
  uint32_t key;
  byte_view value;
};

// Walks the records of a view: the callback's non-zero result stops the walk and is
// returned; named entries are skipped unless asked for; a malformed view gives 4.
int walkChunk(byte_view view, const function<int(const chunk_record&)>& callback, bool withNamed = false);
// The value and kind of the last record of the key.
bool findChunkKey(byte_view view, uint32_t key, byte_view& value, uint32_t& kind);
// The record that follows a named entry (leading integer 1) whose name is the given bytes
// and whose key is that record's key.
bool findChunkName(byte_view view, strview name, byte_view& value, uint32_t& key);
// Each named entry (leading integer 1) whose name starts with the prefix, with its key.
void chunkNamesWithPrefix(byte_view view, strview prefix, const function<void(strview, uint32_t)>& callback);
// True when the whole view reads as a sequence of values.
bool isChunkList(byte_view view);

class chunk_buffer;

// A walk over the records of a buffer (walkChunkBuffer) is registered on the buffer while it
// runs. The walk holds the buffer, so a holder that writes during the walk gets a copy; what
// the buffer still tells its readers is a consume from its front: a walk whose next record
// was consumed goes on with the first unread one.
struct chunk_buffer_reader {
  chunk_buffer_reader* next;
  uint32_t position;  // from the buffer's data start: the next record
  uint32_t previous;  // the key of the record before it (delta tags count from it)
};

// A counted, copy-on-write buffer of records. Holders detach before writing.
class chunk_buffer : public IBase {
public:
  chunk_buffer();
  ~chunk_buffer() override;
  typedef Ptr<chunk_buffer> Holder;

  // Makes the holder's buffer private (new when null, copied when shared).
  static chunk_buffer& detach(Holder& holder);

  void addInteger(uint32_t key, uint64_t value);
  void addBytes(uint32_t key, const void* data, uint32_t length, uint32_t alignment = 1);
  void addRaw(uint32_t key, uint32_t kind, byte_view value);
  // A list (kind 2) of elements appended one by one, or a named entry (kind 3).
  void openList(uint32_t key);
  void openNamed(uint32_t key, uint32_t leading);
  void appendInteger(uint64_t value);
  void appendBytes(const void* data, uint32_t length);
  void closeBlock();
  // Offers free room (at least minimum bytes) to the writer, which returns the bytes it
  // wrote; the new bytes are scanned record by record. False when they do not read as
  // records.
  bool appendWith(const function<uint32_t(uint8_t*, uint32_t)>& writer, uint32_t minimum = 1024);
  // Offers the unread bytes to the reader and drops as many as it returns.
  bool consume(const function<uint32_t(const uint8_t*, uint32_t)>& reader);

  byte_view view() const;
  uint32_t size() const { return end - start; }
  // The walks registered on the buffer now.
  uint32_t readerCount() const;
  void addReader(chunk_buffer_reader* reader);
  void removeReader(chunk_buffer_reader* reader);
  bool failed() const { return bad; }
  uint32_t previousKey() const { return previous; }

  // Where the bytes of the allocation stand: the slack before the data, the committed
  // bytes (complete records while writing; the bytes consumed since reading began while
  // reading), the pending ones (an open list or named entry while writing; the unread
  // bytes while reading), the free room after them and an unused tail. The five parts add
  // up to the allocation. Reading begins with the first consume and ends with the next
  // write.
  struct layout {
    uint32_t allocated, slack, committed, pending, free, tail;
    bool reading, failed;
  };
  layout getLayout() const;

private:
  chunk_buffer_reader* readers;  // the walks under way, newest first
  uint8_t* block;  // the allocation
  uint32_t capacity;
  uint32_t start;  // data start (a multiple of 16 from the block)
  uint32_t end;
  uint32_t previous;
  uint32_t blockStart;  // the open block's record start, or 0xFFFFFFFF
  uint32_t blockKey;
  uint32_t blockKind;
  uint32_t blockPrevious;
  bytes blockContent;
  bool bad;
  bool reading;
  uint32_t consumed;  // while reading: the bytes dropped since reading began
  void beginWriting();
  void reserve(uint32_t more);
  void append(const bytes& b);
  void rewriteBlock();
};

// Walks the records of a buffer as walkChunk walks a view, registered on the buffer for the
// walk's duration (see chunk_buffer_reader). The callback may write to the buffer through a
// holder or consume from its front.
int walkChunkBuffer(const chunk_buffer::Holder& buffer, const function<int(const chunk_record&)>& callback,
                    bool withNamed = false);

// The size class of a value's length in a header: 0 below 32, 1 below 208, 2 below 256, 3
// below 0x10000, 4 up to 0xFFFFFF, 5 above.
uint32_t chunkSizeClass(uint32_t length);
// The bytes before a value's data (padding and header) for data of the length and alignment
// written at the position.
uint32_t chunkPrefixSize(uint32_t length, uint32_t alignment, uint32_t position);
// Checks the header arithmetic around each size class boundary (32, 208, 256, 0x10000,
// 0x1000000) for the alignments 1, 2, 4 and 8 and every start offset below the alignment,
// printing a line "bp@LENGTH aALIGNMENToOFFSET OLD->NEW" for every change of the prefix.
// False at the first inconsistency; else whether the last boundary tested showed a change.
bool chunkHeaderSelfTest(ostream& out);

// Conversions. The record key of a message field is (key & 0xFFFFFF) << 3 | (type & 7);
// arrays are list records. Nested messages become their own chunk forms.
bool messageToChunk(const message& m, bytes& out);
bool flatToChunk(const uint8_t* flat, uint32_t length, bytes& out);
bool chunkToMessage(byte_view chunk, message& out);
// The flat form with the fields in ascending order of (key - 0xFF0001) mod 2^32; empty on
// malformed input or when the result outgrows 4 x the input + 1024 bytes.
bytes chunkToFlat(byte_view chunk);
// The records of the keys, in the order of the list; a key followed by the marker
// CHUNK_DESCEND descends into the record's nested form (or each element of its list) with
// the keys that follow up to CHUNK_ASCEND; at most 9 levels.
const uint32_t CHUNK_DESCEND = 0x07F80101;
const uint32_t CHUNK_ASCEND = 0x07F80109;
bytes projectChunk(byte_view chunk, const vector<uint32_t>& keys);

// "{record,record}" texts of a chunk form.
string chunkText(byte_view chunk);
void printChunk(ostream& out, byte_view chunk);
// Hex digits, two a byte: a separator character every separatorEvery bytes (0: none), a
// line break every lineEvery bytes (0: none), "0x" before each byte; in text mode printable
// bytes as they are (the backslash doubled), CR and LF as \r and \n, others as \xNN.
string hexDumpString(const void* data, uint32_t count, char separator = 0, uint32_t separatorEvery = 0,
                     uint32_t lineEvery = 0, bool prefix0x = false, bool textMode = false);
void hexDump(ostream& out, const void* data, uint32_t count, char separator = 0, uint32_t separatorEvery = 0,
             uint32_t lineEvery = 0, bool prefix0x = false, bool textMode = false);
// Each value of a view on its own line in hex; header bytes in "[...] ", padding "FF ",
// "Decode Error" where the bytes do not read.
string chunkValuesText(byte_view view);
// A buffer's layout as a picture: "a(" the slack and ".." when there is any, "s(" the
// committed bytes ")", ".." the pending bytes ".." when there are any, "d(" the free room
// ")", ".." the unused tail when there is one, ")"; "NULL" for no buffer.
string chunkBufferLayout(const chunk_buffer* buffer);
// The same in words: "NULL" for no buffer, "ERR" for a failed one, "EMPTY" and a line end
// for one without an allocation; else "(pad " the slack ")", "{" the committed bytes "}",
// "(partially written " or, while reading, "(partially consumed " the pending bytes ")"
// when there are any, "[" the free room "]" and "(waste " the unused tail ")" when there
// is one.
string chunkBufferState(const chunk_buffer* buffer);
void printChunkBuffer(ostream& out, const chunk_buffer* buffer);

}  // namespace nv
