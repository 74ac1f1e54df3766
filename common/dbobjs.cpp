// Database rows and the parameter block of database statements.
#include "common/dbobjs.h"
#include "base/diag.h"
#include "base/globals.h"
#include "model/marks.h"
#include <cfloat>
#include <cmath>
#include <cstring>

// ---- DBTransactionParams ----------------------------------------------------------------------

void DBTransactionParams::header(uint8_t tag, uint32_t column) {
  block.push_back(tag);
  block.push_back((uint8_t)column);
}

void DBTransactionParams::appendLE(uint64_t value, uint32_t count) {
  // The lowest byte goes first: 258 in 4 bytes becomes 02 01 00 00.
  for (uint32_t i = 0; i < count; ++i) block.push_back((uint8_t)(value >> (8 * i)));
}

void DBTransactionParams::addU64(uint32_t column, uint64_t value) {
  header(TAG_U64, column);
  appendLE(value, 8);
}

void DBTransactionParams::addDouble(uint32_t column, double value) {
  header(TAG_DOUBLE, column);
  uint64_t bits;
  // The bit pattern is copied, not converted: 1.0 is 0x3FF0000000000000, so its last two bytes in
  // the block are F0 3F.
  memcpy(&bits, &value, 8);
  appendLE(bits, 8);
}

void DBTransactionParams::addText(uint32_t column, const string& text) {
  header(TAG_TEXT, column);
  appendLE(text.length(), 4);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text.c_str());
  block.insert(block.end(), p, p + text.length());
}

void DBTransactionParams::addBytes(uint32_t column, const void* data, uint32_t length) {
  header(TAG_BYTES, column);
  appendLE(length, 4);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // With a length of 0 the data is not touched and may be null; the parameter is then just tag,
  // column and a zero length.
  if (length) block.insert(block.end(), p, p + length);
}

void DBTransactionParams::addNull(uint32_t column) { header(TAG_NULL, column); }

void DBTransactionParams::beginSection(uint32_t first, uint32_t second) {
  if (!block.empty()) block.push_back(SECTION_SEPARATOR);
  block.push_back((uint8_t)first);
  block.push_back((uint8_t)second);
}

void DBTransactionParams::beginSection200() {
  if (!block.empty()) block.push_back(SECTION_SEPARATOR);
  block.push_back(SECTION_200);
}

// The row calls back into the add methods of this block, so each row class decides its own columns
// and their order.
void DBTransactionParams::addRow(DBObject& row) { row.bind(*this); }

// ---- message rows -----------------------------------------------------------------------------

void MessageDBObject::bind(DBTransactionParams& params) {
  params.addU64(1, objectId);
  uint32_t size = msg.flatSize();
  ZELK_ASSERT_TEXT(size <= MAX_MSG_LEN, "size <= MAX_MSG_LEN");
  uint32_t length = BaseGlobals::MESSAGE_SCRATCH_SIZE;
  msg.flatten(base->messageScratch, length);
  // The bytes are copied into the block, so the next row can use the shared scratch buffer again.
  params.addBytes(2, base->messageScratch, length);
}

void OldMessageDBObject::bind(DBTransactionParams& params) {
  params.addU64(1, objectId);
  // Without a map the length is 0 and nothing is written; column 2 is still bound, as an empty
  // byte value rather than NULL.
  uint32_t length = map ? map->sizeOld() : 0;
  ZELK_ASSERT_TEXT(length <= MAX_MSG_LEN, "msg.length() <= MAX_MSG_LEN");
  int64_t written = map ? map->writeOld(base->messageScratch, MAX_MSG_LEN) : 0;
  // A result of zero or below also ends up as an empty value, so a negative number never turns
  // into a huge length.
  params.addBytes(2, base->messageScratch, written > 0 ? (uint32_t)written : 0);
}

// ---- outage rows ------------------------------------------------------------------------------

void OutageDBObject::bind(DBTransactionParams& params) {
  // Each u32 is widened to 8 bytes, so a row adds six parameters of 10 bytes, 60 in all.
  params.addU64(1, serviceId);
  params.addU64(2, deviceId);
  params.addU64(3, thirdId);
  params.addU64(4, time);
  params.addU64(5, status);
  params.addU64(6, value);
}

uint32_t OutageDBObject::save(uint8_t* buffer, uint32_t capacity) {
  // The capacity is checked before the first write, so a buffer that is too small stays untouched.
  if (capacity < RECORD_SIZE) return 0;
  writeBE32(buffer, serviceId);
  writeBE32(buffer + 4, deviceId);
  writeBE32(buffer + 8, thirdId);
  writeBE32(buffer + 12, time);
  writeBE32(buffer + 16, status);
  writeBE32(buffer + 20, value);
  return RECORD_SIZE;
}

uint32_t OutageDBObject::load(const uint8_t* data, uint32_t length) {
  // Longer input is accepted and only its first 24 bytes are read. DBCollection::findRow takes the
  // 0 as "no such row".
  if (length < RECORD_SIZE) return 0;
  serviceId = readBE32(data);
  deviceId = readBE32(data + 4);
  thirdId = readBE32(data + 8);
  time = readBE32(data + 12);
  status = readBE32(data + 16);
  value = readBE32(data + 20);
  return RECORD_SIZE;
}

OutageRow::OutageRow() {
  // The id -1 marks a row outside a collection, the same value that removeRecord leaves behind.
  id = -1;
  serviceId = deviceId = thirdId = 0xFFFFFFFFu;
  time = status = value = 0;
}

void OutageRow::getFlags(vector<Ptr<IMark>>& list) {
  DBObject::getFlags(list);
  if (status == 1) list.push_back(Ptr<IMark>(downStatusMark()));
}

// ---- chart values -----------------------------------------------------------------------------

void ChartValueDBObject::bind(DBTransactionParams& params) {
  params.addU64(1, time);
  // This must come before the whole-number test: DBL_MAX is itself whole but beyond 2^64, and
  // would be stored as an ordinary double.
  if (value == DBL_MAX) {
    params.addNull(2);
    return;
  }
  // A whole value goes as an unsigned integer, but only when one holds it: converting a
  // negative double or one beyond 2^64 is undefined and would store some other number.
  const double two63 = 9223372036854775808.0;
  // 2.5, -3, NaN and infinity each fail one of these tests and go on as doubles; 7.0 passes and is
  // stored as the integer 7.
  if (value == std::round(value) && value >= 0 && value < 2 * two63) {
    // From 2^63 up, the upper half is taken off before the conversion and added back as an
    // integer: 2^63 + 2048 converts 2048, then adds 2^63. Nothing is lost, since doubles of that
    // size are whole multiples of 2048.
    uint64_t n = value >= two63 ? (uint64_t)(value - two63) + (1ull << 63) : (uint64_t)value;
    params.addU64(2, n);
    return;
  }
  params.addDouble(2, value);
}

uint32_t ChartValueDBObject::save(uint8_t* buffer, uint32_t capacity) {
  if (capacity < RECORD_SIZE) return 0;
  // The key goes first and big-endian, which is what lets SortedIndex order and match records by
  // their first 8 bytes.
  writeBE64(buffer, time);
  uint64_t bits;
  memcpy(&bits, &value, 8);
  writeBE64(buffer + 8, bits);
  return RECORD_SIZE;
}

uint32_t ChartValueDBObject::load(const uint8_t* data, uint32_t length) {
  if (length < RECORD_SIZE) return 0;
  time = readBE64(data);
  uint64_t bits = readBE64(data + 8);
  // The bits are copied back unchanged, so a saved value, DBL_MAX included, loads as exactly the
  // same double.
  memcpy(&value, &bits, 8);
  return RECORD_SIZE;
}
