// The one reader of flat records, behind parse, isValid and the chunk conversions, so that
// they always agree. Private to the message library.
#pragma once
#include "message/flat_message.h"

namespace nv {
namespace flat_detail {

const uint32_t STORED_KEY_MASK = 0xFCFFFFFF;  // the key without its size flags

inline uint16_t le16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
inline uint32_t le32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
inline uint64_t le64(const uint8_t* p) { return (uint64_t)le32(p) | (uint64_t)le32(p + 4) << 32; }

// Bounded reading of the remaining bytes.
struct cursor {
  const uint8_t* p;
  uint32_t left;
  bool take(uint64_t n, const uint8_t*& out) {
    if (n > left) return false;
    out = p;
    p += n;
    left -= (uint32_t)n;
    return true;
  }
  bool number(uint32_t size, uint32_t& out) {  // 1, 2 or 4 bytes
    const uint8_t* q;
    if (!take(size, q)) return false;
    out = size == 1 ? q[0] : size == 2 ? le16(q) : le32(q);
    return true;
  }
};

inline uint32_t elementSize(uint32_t elementType) {
  switch (elementType) {
    case VT_BOOL: return 1;
    case VT_U32: return 4;
    case VT_U64: return 8;
    case VT_ADDR6: return 16;
    default: return 0;  // length-prefixed elements
  }
}

// Walks the records of flat bytes and reports each to the sink; false for malformed input.
// The one reader behind parse and isValid, so that the two always agree.
template <class Sink>
bool walkRecords(const uint8_t* data, uint32_t length, Sink& sink) {
  if (length == 0) return true;
  if (length < 2 || le16(data) != FLAT_MAGIC) return false;
  cursor c{data + 2, length - 2};
  for (;;) {
    if (c.left < 4) return c.left == 0;
    const uint8_t* q;
    c.take(4, q);
    uint32_t raw = le32(q);
    uint32_t key = raw & STORED_KEY_MASK;
    bool s = raw & KEY_FLAG_S, l = raw & KEY_FLAG_L;
    uint32_t type = keyType(raw);
    switch (type) {
      case VT_BOOL: sink.boolean(key, s); break;
      case VT_U32: {
        uint32_t v;
        if (!c.number(s ? 1 : 4, v)) return false;
        sink.u32(key, v);
        break;
      }
      case VT_U64:
        if (!c.take(8, q)) return false;
        sink.u64(key, le64(q));
        break;
      case VT_ADDR6:
        if (!c.take(16, q)) return false;
        sink.addr6(key, q);
        break;
      case VT_STRING:
      case VT_MESSAGE:
      case VT_RAW: {
        uint32_t n;
        if (!c.number(s ? 1 : l ? 4 : 2, n) || !c.take(n, q)) return false;
        sink.blob(key, q, n);
        break;
      }
      case VT_BOOL_ARRAY:
      case VT_U32_ARRAY:
      case VT_U64_ARRAY:
      case VT_ADDR6_ARRAY: {
        uint32_t count;
        if (!c.number(l ? 4 : 2, count)) return false;
        sink.arrayStart(key);
        if (!c.take((uint64_t)count * elementSize(type - VT_ARRAY), q)) return false;
        sink.fixedArray(key, q, count);
        sink.arrayEnd(key);
        break;
      }
      case VT_STRING_ARRAY:
      case VT_MESSAGE_ARRAY:
      case VT_RAW_ARRAY: {
        uint32_t count, width = l ? 4 : 2;
        if (!c.number(width, count)) return false;
        sink.arrayStart(key);
        if ((uint64_t)count * width > c.left) return false;
        for (uint32_t i = 0; i < count; ++i) {
          uint32_t n;
          if (!c.number(width, n) || !c.take(n, q)) return false;
          sink.element(key, q, n);
        }
        sink.arrayEnd(key);
        break;
      }
      default: return false;
    }
  }
}

}  // namespace flat_detail
}  // namespace nv
