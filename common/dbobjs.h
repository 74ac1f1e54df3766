// Database rows: objects that can also present themselves as the parameters of a database
// statement (bind into a DBTransactionParams block) and as a fixed-size binary record
// (save). The streamed server tables arrive as such records: outages (24 bytes) and the
// measured values of data sources (16 bytes); message rows store one message under an id.
//
//   DBTransactionParams params;
//   params.addU64(1, 7);
//   params.addNull(2);                 // 01 01 07 00 00 00 00 00 00 00 05 02
//
//   OutageRow row;
//   row.load(record, 24);              // six big-endian u32 columns
//   uint8_t out[24]; row.save(out, sizeof out);
//
// Multi-byte values of a parameter block are little-endian; the binary records are
// big-endian. GUI thread only (message rows flatten into the process-wide scratch buffer).
#pragma once
#include "base/vector.h"
#include "message/message.h"
#include "message/string_map.h"
#include "model/baseobject.h"
#include <cstdint>

// The longest stored form of a message row.
const uint32_t MAX_MSG_LEN = 0xFFFF;

// The parameters of database statements, appended one after the other: a tag byte (1 u64,
// 2 double, 3 text, 4 bytes, 5 NULL), the column number (1 for the first column), then the
// value (8 bytes; 8 bytes of the IEEE-754 double; u32 length and the text without
// terminator; u32 length and the bytes; nothing). Further sections of a block start with
// the separator byte 0x7B when the block is not empty.
class DBTransactionParams {
public:
  enum Tag : uint8_t { TAG_U64 = 1, TAG_DOUBLE = 2, TAG_TEXT = 3, TAG_BYTES = 4, TAG_NULL = 5 };
  static constexpr uint8_t SECTION_SEPARATOR = 0x7B;
  static constexpr uint8_t SECTION_200 = 200;

  void addU64(uint32_t column, uint64_t value);
  void addDouble(uint32_t column, double value);
  void addText(uint32_t column, const string& text);
  void addBytes(uint32_t column, const void* data, uint32_t length);
  void addNull(uint32_t column);
  // A further section: the separator (unless the block is empty), then the low bytes of
  // first and second.
  void beginSection(uint32_t first, uint32_t second);
  // A further section: the separator (unless the block is empty), then the byte 200.
  void beginSection200();
  // The row's columns (DBObject::bind).
  void addRow(class DBObject& row);

  const vector<uint8_t>& bytes() const { return block; }
  uint32_t size() const { return block.size(); }
  void clear() { block.clear(); }

private:
  void header(uint8_t tag, uint32_t column);
  void appendLE(uint64_t value, uint32_t count);
  vector<uint8_t> block;
};

// A row of a database table. The base binds nothing and has no binary record.
class DBObject : public BaseObject {
public:
  // Appends the row's columns as statement parameters.
  virtual void bind(DBTransactionParams& params) {}
  // The size of the row's binary record (0: none).
  virtual uint32_t getRecordSize() { return 0; }
  // Writes the binary record and answers its size; 0 when the capacity is too small.
  virtual uint32_t save(uint8_t* buffer, uint32_t capacity) { return 0; }
};

// A row that stores one message (its flat form) under an object id.
class MessageDBObject : public DBObject {
public:
  MessageDBObject() : objectId(0) {}
  MessageDBObject(uint32_t objectId, const nv::message& msg) : objectId(objectId), msg(msg) {}
  // Parameter 1 the id (u64), parameter 2 the flat message (bytes). A message whose flat
  // form may exceed MAX_MSG_LEN is a programming error (assertion).
  void bind(DBTransactionParams& params) override;

  uint32_t objectId;
  nv::message msg;
};

// A row that stores one StringMap in its old form under an id.
class OldMessageDBObject : public DBObject {
public:
  OldMessageDBObject() : objectId(0) {}
  OldMessageDBObject(uint32_t objectId, StringMap* map) : objectId(objectId), map(map) {}
  // Parameter 1 the id (u64), parameter 2 the old form (bytes). An old form longer than
  // MAX_MSG_LEN is a programming error (assertion).
  void bind(DBTransactionParams& params) override;

  uint32_t objectId;
  Ptr<StringMap> map;
};

// The outage record: six big-endian u32 columns.
class OutageDBObject : public DBObject {
public:
  static constexpr uint32_t RECORD_SIZE = 24;
  OutageDBObject() : serviceId(0), deviceId(0), thirdId(0), time(0), status(0), value(0) {}

  // The six columns as u64 parameters 1 to 6.
  void bind(DBTransactionParams& params) override;
  uint32_t getRecordSize() override { return RECORD_SIZE; }
  uint32_t save(uint8_t* buffer, uint32_t capacity) override;
  // Reads the six columns: 24, or 0 (nothing read) for fewer than 24 bytes.
  uint32_t load(const uint8_t* data, uint32_t length);

  // The key of the server's indexes and of the collection's row index.
  uint64_t serviceTimeKey() const { return ((uint64_t)serviceId << 32) | time; }

  uint32_t serviceId;  // column 1
  uint32_t deviceId;   // column 2
  uint32_t thirdId;    // column 3: carried, not interpreted (the map of "byMapIDAndTime")
  uint32_t time;       // column 4: the key of the indexes; shown as a date
  uint32_t status;     // column 5: 1 = down
  uint32_t value;      // column 6: read with the time to show the duration
};

// The row class of the outage collection.
class OutageRow : public OutageDBObject {
public:
  // Id -1, empty name, columns 1 to 3 0xFFFFFFFF, 4 to 6 0.
  OutageRow();
  // The shared "down" status mark when the status is 1.
  void getFlags(vector<Ptr<IMark>>& list) override;
};

// The chart value record: the big-endian u64 key (the time of the value) and the
// big-endian bit pattern of the double.
class ChartValueDBObject : public DBObject {
public:
  static constexpr uint32_t RECORD_SIZE = 16;
  ChartValueDBObject() : time(0), value(0) {}
  ChartValueDBObject(uint64_t time, double value) : time(time), value(value) {}

  // Parameter 1 the time (u64); parameter 2 NULL for the missing value (DBL_MAX), the
  // value as an unsigned integer when it is whole and in [0, 2^64), else the double.
  void bind(DBTransactionParams& params) override;
  uint32_t getRecordSize() override { return RECORD_SIZE; }
  uint32_t save(uint8_t* buffer, uint32_t capacity) override;
  // Reads a record: 16, or 0 (nothing read) for fewer than 16 bytes.
  uint32_t load(const uint8_t* data, uint32_t length);

  uint64_t time;
  double value;
};

// Big-endian helpers of the records.
inline uint32_t readBE32(const uint8_t* p) {
  return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}
inline uint64_t readBE64(const uint8_t* p) { return ((uint64_t)readBE32(p) << 32) | readBE32(p + 4); }
inline void writeBE32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)(v >> 24);
  p[1] = (uint8_t)(v >> 16);
  p[2] = (uint8_t)(v >> 8);
  p[3] = (uint8_t)v;
}
inline void writeBE64(uint8_t* p, uint64_t v) {
  writeBE32(p, (uint32_t)(v >> 32));
  writeBE32(p + 4, (uint32_t)v);
}
