/*
 * Converts between a message body and its flat bytes, and checks or prints such bytes. Writing
 * goes through writer, with flatSize giving the room to allocate and flattenTo trimming to what
 * flatten reports. Reading goes through walkRecords and a sink: body_sink stores into a message,
 * null_sink drops everything, a flat_reader gets virtual calls. The text dump has its own cursor
 * loop, which prints each record as it goes until the bytes stop reading. A change of record
 * layout therefore touches the write functions, flatSize, walkRecords and flatDumpText together.
 */
#include "message/flat_message.h"
#include "message/flat_reader.h"
#include "message/flat_walk.h"
#include "message/message_body.h"
#include "message/vocabulary.h"
#include "message/warning.h"
#include <cstdio>
#include <cstring>

namespace nv {

using namespace flat_detail;

namespace {

// Lets isValid run walkRecords for its result alone; the template needs each of these calls to
// exist even though they do nothing.
struct null_sink {
  void boolean(uint32_t, bool) {}
  void u32(uint32_t, uint32_t) {}
  void u64(uint32_t, uint64_t) {}
  void addr6(uint32_t, const uint8_t*) {}
  void blob(uint32_t, const uint8_t*, uint32_t) {}
  void arrayStart(uint32_t) {}
  void fixedArray(uint32_t, const uint8_t*, uint32_t) {}
  void element(uint32_t, const uint8_t*, uint32_t) {}
  void arrayEnd(uint32_t) {}
};

// Stores every record into a private body and marks it unshareable.
struct body_sink {
  // Not owned. The body must already be private to the message, which is why parse detaches before
  // it builds the sink.
  message_body* b;
  void boolean(uint32_t key, bool v) {
    b->setBool(key, v);
    b->unshareable = 1;
  }
  void u32(uint32_t key, uint32_t v) {
    *b->u32s.findOrInsert(key) = v;
    b->unshareable = 1;
  }
  void u64(uint32_t key, uint64_t v) {
    b->nodeFor(key)->as<uint64_t>() = v;
    b->unshareable = 1;
  }
  void addr6(uint32_t key, const uint8_t* p) {
    b->nodeFor(key)->as<IPv6Address>() = IPv6Address(p);
    b->unshareable = 1;
  }
  // Strings have their own storage type; nested messages and raw values share bytes, so a nested
  // message is stored unparsed. Assigning replaces the old content, so the last record of a
  // repeated key wins.
  void blob(uint32_t key, const uint8_t* p, uint32_t n) {
    field_node* node = b->nodeFor(key);
    if (keyType(key) == VT_STRING)
      node->as<string>().assign(reinterpret_cast<const char*>(p), n);
    else
      node->as<bytes>().assign(p, p + n);
    b->unshareable = 1;
  }
  // Clearing makes a repeated array key replace the earlier array: element only appends, so
  // without it records [a, b] and then [c] would leave [a, b, c]. It also runs before the elements
  // are checked, so an array cut short leaves an empty or partial one behind.
  void arrayStart(uint32_t key) {
    field_node* node = b->nodeFor(key);
    switch (keyType(key)) {
      case VT_BOOL_ARRAY: node->as<vector<uint8_t>>().clear(); break;
      case VT_U32_ARRAY: node->as<vector<uint32_t>>().clear(); break;
      case VT_U64_ARRAY: node->as<vector<uint64_t>>().clear(); break;
      case VT_ADDR6_ARRAY: node->as<vector<IPv6Address>>().clear(); break;
      case VT_STRING_ARRAY: node->as<vector<string>>().clear(); break;
      default: node->as<vector<bytes>>().clear(); break;
    }
    b->unshareable = 1;
  }
  // Relies on walkRecords having taken count times the element size, so p covers the whole loop,
  // and on arrayStart having marked the body unshareable.
  void fixedArray(uint32_t key, const uint8_t* p, uint32_t count) {
    field_node* node = b->nodeFor(key);
    switch (keyType(key)) {
      case VT_BOOL_ARRAY: {
        vector<uint8_t>& v = node->as<vector<uint8_t>>();
        v.resize(count);
        // Any non-zero byte becomes 1, so an input element of 5 is written back as 1 by
        // writeArray.
        for (uint32_t i = 0; i < count; ++i) v[i] = p[i] ? 1 : 0;
        break;
      }
      case VT_U32_ARRAY: {
        vector<uint32_t>& v = node->as<vector<uint32_t>>();
        v.resize(count);
        for (uint32_t i = 0; i < count; ++i) v[i] = le32(p + 4 * i);
        break;
      }
      case VT_U64_ARRAY: {
        vector<uint64_t>& v = node->as<vector<uint64_t>>();
        v.resize(count);
        for (uint32_t i = 0; i < count; ++i) v[i] = le64(p + 8 * i);
        break;
      }
      // Address arrays are the only other type that walkRecords reports through this call.
      default: {
        vector<IPv6Address>& v = node->as<vector<IPv6Address>>();
        v.resize(count);
        for (uint32_t i = 0; i < count; ++i) v[i] = IPv6Address(p + 16 * i);
        break;
      }
    }
  }
  void element(uint32_t key, const uint8_t* p, uint32_t n) {
    field_node* node = b->nodeFor(key);
    if (keyType(key) == VT_STRING_ARRAY)
      node->as<vector<string>>().push_back(string(reinterpret_cast<const char*>(p), n));
    else
      node->as<vector<bytes>>().push_back(bytes(p, p + n));
  }
  void arrayEnd(uint32_t) {}
};

// Writes within the capacity and counts every byte of the form.
struct writer {
  uint8_t* buf;
  uint32_t capacity;
  // Bytes the form needs so far, which may exceed capacity. 64 bits keep the count from wrapping
  // beyond 4 GB; flatten saturates it at the end.
  uint64_t pos;
  // Copies what fits and counts the rest. With capacity 10 and pos 8, four bytes store two and
  // move pos to 12, after which nothing more is stored. The early return also keeps the null data
  // pointer of an empty value away from memcpy.
  void put(const void* data, uint32_t n) {
    if (n == 0) return;
    if (pos < capacity) {
      uint64_t room = capacity - pos;
      memcpy(buf + pos, data, n < room ? n : (size_t)room);
    }
    pos += n;
  }
  void u8(uint32_t v) {
    uint8_t b = (uint8_t)v;
    put(&b, 1);
  }
  void u16(uint32_t v) {
    uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
    put(b, 2);
  }
  void u32(uint32_t v) {
    uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    put(b, 4);
  }
  void u64(uint64_t v) {
    u32((uint32_t)v);
    u32((uint32_t)(v >> 32));
  }
  // The width must match the L flag written in the key, since the reader picks 4 or 2 bytes from
  // that flag.
  void length(uint32_t v, bool l) { l ? u32(v) : u16(v); }
};

// Puts the node of the key at the front of the list when present.
void moveToFront(field_node** list, uint32_t key) {
  for (field_node** p = list; *p; p = &(*p)->next) {
    if ((*p)->key == key) {
      field_node* n = *p;
      *p = n->next;
      n->next = *list;
      *list = n;
      return;
    }
  }
}

// Tells writeArray whether some element's length does not fit in 2 bytes.
template <class T>
bool anyLonger(const vector<T>& v, uint32_t limit) {
  for (const T& x : v)
    if (x.size() > limit) return true;
  return false;
}

// One L flag governs the count and the element lengths alike, so it has to be settled before the
// key is written. A single string of 65536 bytes turns every length in its array, and the count,
// into 4 bytes.
void writeArray(writer& w, const field_node* n) {
  uint32_t key = n->key & STORED_KEY_MASK;
  uint32_t count = 0;
  bool l = false;
  switch (n->type()) {
    case VT_BOOL_ARRAY: count = n->as<vector<uint8_t>>().size(); break;
    case VT_U32_ARRAY: count = n->as<vector<uint32_t>>().size(); break;
    case VT_U64_ARRAY: count = n->as<vector<uint64_t>>().size(); break;
    case VT_ADDR6_ARRAY: count = n->as<vector<IPv6Address>>().size(); break;
    case VT_STRING_ARRAY:
      count = n->as<vector<string>>().size();
      l = anyLonger(n->as<vector<string>>(), 0xFFFF);
      break;
    default:
      count = n->as<vector<bytes>>().size();
      l = anyLonger(n->as<vector<bytes>>(), 0xFFFF);
      break;
  }
  // For fixed-size elements the count alone decides: 65535 is written in 2 bytes, 65536 in 4 with
  // the L flag.
  if (count > 0xFFFF) l = true;
  w.u32(l ? key | KEY_FLAG_L : key);
  w.length(count, l);
  switch (n->type()) {
    case VT_BOOL_ARRAY:
      for (uint8_t x : n->as<vector<uint8_t>>()) w.u8(x);
      break;
    case VT_U32_ARRAY:
      for (uint32_t x : n->as<vector<uint32_t>>()) w.u32(x);
      break;
    case VT_U64_ARRAY:
      for (uint64_t x : n->as<vector<uint64_t>>()) w.u64(x);
      break;
    case VT_ADDR6_ARRAY:
      for (const IPv6Address& x : n->as<vector<IPv6Address>>()) w.put(x.bytes, 16);
      break;
    case VT_STRING_ARRAY:
      for (const string& x : n->as<vector<string>>()) {
        w.length(x.size(), l);
        w.put(x.data(), x.size());
      }
      break;
    default:
      for (const bytes& x : n->as<vector<bytes>>()) {
        w.length(x.size(), l);
        w.put(x.data(), x.size());
      }
      break;
  }
}

// Picks the narrowest length field: 255 bytes give S and 1 byte, 256 give no flag and 2 bytes,
// 65536 give L and 4 bytes. Stale size flags are masked off the key first, as the reader would
// take them for the width.
void writeBlob(writer& w, uint32_t key, const void* data, uint32_t n) {
  key &= STORED_KEY_MASK;
  if (n <= 255) {
    w.u32(key | KEY_FLAG_S);
    w.u8(n);
  } else if (n <= 0xFFFF) {
    w.u32(key);
    w.u16(n);
  } else {
    w.u32(key | KEY_FLAG_L);
    w.u32(n);
  }
  w.put(data, n);
}

void writeScalar(writer& w, const field_node* n) {
  switch (n->type()) {
    case VT_U64:
      w.u32(n->key & STORED_KEY_MASK);
      w.u64(n->as<uint64_t>());
      break;
    case VT_ADDR6:
      w.u32(n->key & STORED_KEY_MASK);
      w.put(n->as<IPv6Address>().bytes, 16);
      break;
    case VT_STRING: writeBlob(w, n->key, n->as<string>().data(), n->as<string>().size()); break;
    default: writeBlob(w, n->key, n->as<bytes>().data(), n->as<bytes>().size()); break;
  }
}

}  // namespace

// ---- message: flat form ----------------------------------------------------------------------

uint32_t message::flatSize() const {
  // An upper bound, not the exact size: each value is counted at its widest encoding, so the
  // widths need not be worked out twice. A message holding just a u32 of 7 counts 2 + 8 = 10
  // bytes, while flatten writes 2 + 4 + 1 = 7. The result saturates at 0xFFFFFFFF.
  uint64_t size = 2;
  size += 8ull * b->u32s.live;
  if (b->inlineBoolKey != SLOT_EMPTY) size += 4;
  if (b->bools) size += 4ull * b->bools->live;
  for (const field_node* n = b->scalars; n; n = n->next) {
    switch (n->type()) {
      case VT_U64: size += 12; break;
      case VT_ADDR6: size += 20; break;
      case VT_STRING: size += (uint64_t)n->as<string>().size() + 8; break;
      default: size += (uint64_t)n->as<bytes>().size() + 8; break;
    }
  }
  for (const field_node* n = b->arrays; n; n = n->next) {
    switch (n->type()) {
      case VT_BOOL_ARRAY: size += (uint64_t)n->as<vector<uint8_t>>().size() + 8; break;
      case VT_U32_ARRAY: size += 4ull * n->as<vector<uint32_t>>().size() + 8; break;
      case VT_U64_ARRAY: size += 8ull * n->as<vector<uint64_t>>().size() + 8; break;
      case VT_ADDR6_ARRAY: size += 16ull * n->as<vector<IPv6Address>>().size() + 8; break;
      case VT_STRING_ARRAY:
        size += 8;
        for (const string& x : n->as<vector<string>>()) size += (uint64_t)x.size() + 4;
        break;
      default:
        size += 8;
        for (const bytes& x : n->as<vector<bytes>>()) size += (uint64_t)x.size() + 4;
        break;
    }
  }
  return size > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)size;
}

// On entry length is the buffer's capacity; on return it is the size of the whole form, even when
// that did not fit, so a caller can detect a cut-off result by comparing the two. Arrays come
// first, then bools, u32s and the remaining scalars; bools and u32s follow slot order, not key
// order.
void message::flatten(uint8_t* buffer, uint32_t& length) const {
  writer w{buffer, length, 0};
  w.u16(FLAT_MAGIC);
  // SYS_TO first and SYS_FROM second: peers route by the first record.
  moveToFront(&b->arrays, SYS_FROM);
  // The last key moved ends up in front, so SYS_FROM has to be moved before SYS_TO.
  moveToFront(&b->arrays, SYS_TO);
  for (const field_node* n = b->arrays; n; n = n->next) writeArray(w, n);
  if (b->inlineBoolKey != SLOT_EMPTY) {
    uint32_t k = b->inlineBoolKey & STORED_KEY_MASK;
    // A bool has no value bytes: the S flag in its key is the value.
    w.u32(b->inlineBool ? k | KEY_FLAG_S : k);
  }
  if (b->bools)
    for (uint32_t i = 0; i < b->bools->capacity; ++i) {
      uint32_t k = b->bools->slots[i].key;
      // The slot markers are compared before the mask below, which changes key bits.
      if (k == SLOT_EMPTY || k == SLOT_DELETED) continue;
      k &= STORED_KEY_MASK;
      w.u32(b->bools->slots[i].value ? k | KEY_FLAG_S : k);
    }
  for (uint32_t i = 0; i < b->u32s.capacity; ++i) {
    uint32_t k = b->u32s.slots[i].key;
    if (k == SLOT_EMPTY || k == SLOT_DELETED) continue;
    k &= STORED_KEY_MASK;
    uint32_t v = b->u32s.slots[i].value;
    // Values up to 255 take one byte under the S flag, 5 bytes in all instead of 8.
    if (v <= 255) {
      w.u32(k | KEY_FLAG_S);
      w.u8(v);
    } else {
      w.u32(k);
      w.u32(v);
    }
  }
  for (const field_node* n = b->scalars; n; n = n->next) writeScalar(w, n);
  if (w.pos > length) warningLine("WARNING: too small buffer for flatten");
  length = w.pos > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)w.pos;
}

// Allocates by the upper bound and then cuts the vector to the length flatten reports.
void message::flattenTo(bytes& out) const {
  uint32_t n = flatSize();
  out.resize(n);
  flatten(out.data(), n);
  out.resize(n);
}

bytes message::flat() const {
  bytes out;
  flattenTo(out);
  return out;
}

// On malformed bytes it returns false, but the records before the fault stay in the message, so a
// caller must not treat a failed parse as having changed nothing.
bool message::parse(const void* data, uint32_t length) {
  detach();
  body_sink sink{b};
  return walkRecords(static_cast<const uint8_t*>(data), length, sink);
}

// Assembles the value byte by byte, so the data needs no alignment. The index is not checked
// against the count.
uint32_t flat_reader::u32Element(const uint8_t* data, uint32_t index) { return flat_detail::le32(data + 4 * index); }

bool flat_reader::read(const void* data, uint32_t length, flat_reader& reader) {
  return walkRecords(static_cast<const uint8_t*>(data), length, reader);
}

bool flat_message::isValid(const void* data, uint32_t length) {
  null_sink sink;
  return walkRecords(static_cast<const uint8_t*>(data), length, sink);
}

// ---- the flat dump ---------------------------------------------------------------------------

namespace {

// Indexed by type number; flatDumpText prints types from 23 up in decimal.
const char* const LETTERS[23] = {"b",  "u",  "q",  "a",  "s",  "m",  "r",  "7",  "8",  "9",  "10", "11",
                                 "12", "13", "14", "15", "ba", "ua", "qa", "aa", "sa", "ma", "ra"};

void hexText(string& out, const uint8_t* p, uint32_t n) {
  static const char digits[] = "0123456789abcdef";
  for (uint32_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
}

string decimal(uint64_t v) {
  // The largest 64-bit value has 20 digits, so it fits with its terminator.
  char b[24];
  snprintf(b, sizeof b, "%llu", (unsigned long long)v);
  return b;
}

}  // namespace

// Appends to out and reports no failure: text printed before a fault stays. The level sets the
// indentation and may start anywhere, while depth alone limits the recursion.
void flatDumpText(string& out, const char* prefix, const uint8_t* data, uint32_t length, uint32_t level,
                  uint32_t depth) {
  string ind = indentText(prefix, level);
  out += ind + "--- nv::flat_message --------\n";
  if (length == 0) return;
  if (length < 2 || le16(data) != FLAT_MAGIC) {
    out += ind + "BAD 0x324d\n";
    return;
  }
  if (depth > MAX_NESTING) {
    out += ind + "(nested too deep)\n";
    return;
  }
  cursor c{data + 2, length - 2};
  for (;;) {
    const uint8_t* q;
    // Ends the dump normally, but also silently when 1 to 3 stray bytes remain, which walkRecords
    // would reject.
    if (!c.take(4, q)) return;
    uint32_t raw = le32(q);
    uint32_t type = keyType(raw);
    bool s = raw & KEY_FLAG_S, l = raw & KEY_FLAG_L;
    bool isArray = type >= VT_ARRAY && type <= VT_RAW_ARRAY;
    uint32_t count = 0;
    // The count is read before the line is started because it is printed next to the type letters.
    if (isArray && !c.number(l ? 4 : 2, count)) return;
    out += ind + keyName(raw) + "_";
    out += type < 23 ? string(LETTERS[type]) : decimal(type);
    if (isArray) out += "[" + decimal(count) + "]";
    if (l) out += "|L";
    if (s) out += "|S";
    if (raw & KEY_BIT_26) out += "|26";
    out += "=";
    bool ok = true;
    switch (type) {
      case VT_BOOL: out += s ? "true" : "false"; break;
      case VT_U32: {
        uint32_t v;
        if ((ok = c.number(s ? 1 : 4, v))) out += valueName(raw, v);
        break;
      }
      case VT_U64:
        if ((ok = c.take(8, q))) out += decimal(le64(q));
        break;
      case VT_ADDR6:
        if ((ok = c.take(16, q))) out += IPv6Address(q).toString();
        break;
      case VT_STRING:
      case VT_MESSAGE:
      case VT_RAW: {
        uint32_t n;
        // Here ok takes the result of both reads together; on failure the break leads to the line
        // end and the return after the switch.
        if (!(ok = c.number(s ? 1 : l ? 4 : 2, n) && c.take(n, q))) break;
        if (type == VT_STRING) {
          out.append(reinterpret_cast<const char*>(q), n);
        } else if (type == VT_RAW) {
          hexText(out, q, n);
        } else {
          out += "\n";
          flatDumpText(out, prefix, q, n, level + 1, depth + 1);
          // The nested dump has ended its own lines, so the shared line end is skipped. The outer
          // cursor is already past these n bytes, so a malformed nested message does not stop the
          // outer records.
          continue;
        }
        break;
      }
      case VT_BOOL_ARRAY:
      case VT_U32_ARRAY:
      case VT_U64_ARRAY:
      case VT_ADDR6_ARRAY: {
        uint32_t size = elementSize(type - VT_ARRAY);
        // The elements of SYS_UNSET are themselves keys and print as names. Only the low 24 bits
        // are compared, leaving out type and flags.
        bool keysOf = type == VT_U32_ARRAY && (raw & 0xFFFFFF) == (SYS_UNSET & 0xFFFFFF);
        // A count larger than the data holds ends at the first element that cannot be taken.
        for (uint32_t i = 0; i < count && ok; ++i) {
          if (!(ok = c.take(size, q))) break;
          if (i) out += ", ";
          switch (type) {
            case VT_BOOL_ARRAY: out += q[0] ? "true" : "false"; break;
            case VT_U32_ARRAY: out += keysOf ? keyName(le32(q)) : decimal(le32(q)); break;
            case VT_U64_ARRAY: out += decimal(le64(q)); break;
            default: out += IPv6Address(q).toString(); break;
          }
        }
        break;
      }
      case VT_STRING_ARRAY:
      case VT_RAW_ARRAY:
        for (uint32_t i = 0; i < count && ok; ++i) {
          uint32_t n;
          if (!(ok = c.number(l ? 4 : 2, n) && c.take(n, q))) break;
          if (i) out += ", ";
          if (type == VT_STRING_ARRAY)
            out.append(reinterpret_cast<const char*>(q), n);
          else
            hexText(out, q, n);
        }
        break;
      case VT_MESSAGE_ARRAY:
        out += "\n";
        for (uint32_t i = 0; i < count; ++i) {
          uint32_t n;
          // Returns directly because the record's line was already ended above.
          if (!c.number(l ? 4 : 2, n) || !c.take(n, q)) return;
          flatDumpText(out, prefix, q, n, level + 1, depth + 1);
        }
        continue;
      default:  // not a value type: nothing after it can be read
        out += "\n";
        return;
    }
    out += "\n";
    // Checked after the line end, so a record cut short still closes its line before the dump
    // stops.
    if (!ok) return;
  }
}

}  // namespace nv
