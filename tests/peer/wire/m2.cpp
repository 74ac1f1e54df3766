/*
 * Converts between the flat little-endian bytes of a message and a map from key to typed value.
 * Msg::parse walks the records after the two magic bytes and checks each length against what is
 * left; Msg::flatten writes them back through writeRecord, and Msg::flatSize repeats the same
 * width choices to predict the length. Setters end in setValue and getters in find, which both
 * clear the size flags, so a lookup does not depend on how a value was encoded. Nested messages
 * stay flat bytes until a getter or the dump parses them.
 */
#include "wire/m2.h"

#include <cstdio>

#include "wire/fail.h"
#include "wire/vocab.h"

namespace peer {

namespace {

// The lowest byte comes first: 34 12 reads as 0x1234. The caller must have checked that n bytes
// are there, and n may not exceed 8 or the shift would leave the 64-bit range.
uint64_t readLE(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

// Bits above n bytes are dropped (0x1234 with n = 1 writes 34), so callers pick a width that fits
// before calling.
void putLE(Bytes& out, uint64_t v, size_t n) {
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Gives 0 for types without a fixed size. Msg::parse divides by the result, so it asks only for
// element types up to T_ADDR6.
size_t scalarSize(uint32_t elementType) {
  switch (elementType) {
    case T_BOOL: return 1;
    case T_U32: return 4;
    case T_U64: return 8;
    case T_ADDR6: return 16;
    default: return 0;
  }
}

// Whether a byte-array record (string, message, raw arrays) needs 4-byte lengths.
bool needsLong(const Value& v) {
  // One flag covers the count and the element lengths together, so a single string of 65536 bytes
  // widens them all to 4 bytes, even in an array of one.
  if (v.type >= T_BOOL_ARRAY) {
    size_t count = v.type <= T_U64_ARRAY ? v.nums.size() : v.items.size();
    if (count > 0xFFFF) return true;
    if (v.type >= T_STRING_ARRAY)
      for (const auto& s : v.items)
        if (s.size() > 0xFFFF) return true;
  }
  return false;
}

// Size flags in the incoming key are ignored and chosen again from the value, so the flags always
// agree with the width written here.
void writeRecord(Bytes& out, uint32_t key, const Value& v) {
  const uint32_t base = key & ~(Msg::kFlagS | Msg::kFlagL);
  switch (v.type) {
    case T_BOOL:
      // A bool has no payload; the short flag is its value.
      putLE(out, base | (v.num ? Msg::kFlagS : 0), 4);
      return;
    case T_U32:
      // 255 takes the flag and one byte, FF; 256 takes no flag and four bytes, 00 01 00 00.
      if (v.num <= 255) {
        putLE(out, base | Msg::kFlagS, 4);
        putLE(out, v.num, 1);
      } else {
        putLE(out, base, 4);
        putLE(out, v.num, 4);
      }
      return;
    case T_U64:
      putLE(out, base, 4);
      putLE(out, v.num, 8);
      return;
    case T_ADDR6: {
      putLE(out, base, 4);
      std::string a = v.bytes;
      // Addresses carry no length on the wire, so the copy is zero-padded or cut to exactly 16
      // bytes to keep the following records aligned.
      a.resize(16, '\0');
      append(out, a);
      return;
    }
    case T_STRING:
    case T_MESSAGE:
    case T_RAW:
      // The smallest length field that fits is used: 255 bytes get one length byte, 256 get two
      // and 65536 get four.
      if (v.bytes.size() <= 255) {
        putLE(out, base | Msg::kFlagS, 4);
        putLE(out, v.bytes.size(), 1);
      } else if (v.bytes.size() <= 0xFFFF) {
        putLE(out, base, 4);
        putLE(out, v.bytes.size(), 2);
      } else {
        putLE(out, base | Msg::kFlagL, 4);
        putLE(out, v.bytes.size(), 4);
      }
      append(out, v.bytes);
      return;
    default:
      break;
  }
  // Arrays.
  const bool longForm = needsLong(v);
  const size_t countSize = longForm ? 4 : 2;
  putLE(out, base | (longForm ? Msg::kFlagL : 0), 4);
  // An array type is its element type plus 16, so T_STRING_ARRAY (20) gives T_STRING (4).
  const uint32_t element = v.type - 16;
  if (element <= T_U64) {
    putLE(out, v.nums.size(), countSize);
    for (uint64_t n : v.nums) putLE(out, element == T_BOOL ? (n ? 1 : 0) : n, scalarSize(element));
  } else if (element == T_ADDR6) {
    putLE(out, v.items.size(), countSize);
    for (std::string a : v.items) {
      a.resize(16, '\0');
      append(out, a);
    }
  } else {
    putLE(out, v.items.size(), countSize);
    for (const auto& s : v.items) {
      // Element lengths use the width of the count, since the reader has just the one flag to go
      // by.
      putLE(out, s.size(), countSize);
      append(out, s);
    }
  }
}

// Types 7 to 15 and those above 22 have no letters and must not reach the tables as an index.
const char* typeLetters(uint32_t t) {
  static const char* const names[] = {"b", "u", "q", "a", "s", "m", "r"};
  static const char* const arrays[] = {"ba", "ua", "qa", "aa", "sa", "ma", "ra"};
  if (t <= 6) return names[t];
  if (t >= 16 && t <= 22) return arrays[t - 16];
  return "?";
}

std::string addrText(const std::string& a) {
  return hex(reinterpret_cast<const uint8_t*>(a.data()), a.size());
}

}  // namespace

std::string keyName(uint32_t key) {
  struct Name {
    uint32_t key;
    const char* name;
  };
  static const Name names[] = {
      {SYS_TO, "SYS_TO"},         {SYS_FROM, "SYS_FROM"},       {SYS_TYPE, "SYS_TYPE"},
      {SYS_STATUS, "SYS_STATUS"}, {SYS_REPLYEXP, "SYS_REPLYEXP"}, {SYS_REQID, "SYS_REQID"},
      {SYS_CMD, "SYS_CMD"},       {SYS_ERRNO, "SYS_ERRNO"},     {SYS_ERRSTR, "SYS_ERRSTR"},
      {SYS_TRACE, "SYS_TRACE"},   {STD_ID, "STD_ID"},           {STD_OBJS, "STD_OBJS"},
      {STD_GETALLID, "STD_GETALLID"}, {STD_GETALLNO, "STD_GETALLNO"}, {STD_NEXTID, "STD_NEXTID"},
      {STD_DESCR, "STD_DESCR"},   {STD_FINISHED, "STD_FINISHED"}, {STD_FILTER, "STD_FILTER"},
      {STD_NAME, "STD_NAME"},     {STD_DEAD, "STD_DEAD"},
  };
  // The size flags are cleared before the comparison, so a key read raw from the wire finds the
  // same name as a stored one.
  const uint32_t k = key & ~(Msg::kFlagS | Msg::kFlagL);
  for (const auto& n : names)
    if (n.key == k) return n.name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08x", k);
  return buf;
}

bool Msg::parse(const uint8_t* p, size_t n, std::string* why) {
  if (n == 0) return true;
  if (n < 2) return fail(why, "one byte is no message");
  if (p[0] != 'M' || p[1] != '2') return fail(why, "bad magic");
  size_t at = 2;
  while (at < n) {
    if (n - at < 4) return fail(why, "trailing bytes");
    const uint32_t raw = static_cast<uint32_t>(readLE(p + at, 4));
    at += 4;
    const bool s = raw & kFlagS, l = raw & kFlagL;
    // Storing the key without its size flags makes the short and long encodings of one field land
    // in the same map entry.
    const uint32_t key = raw & ~(kFlagS | kFlagL);
    Value v;
    v.type = typeOf(key);
    // Measured after the key was consumed, so the checks below cover just the payload.
    const size_t left = n - at;
    switch (v.type) {
      case T_BOOL:
        v.num = s ? 1 : 0;
        break;
      case T_U32: {
        const size_t w = s ? 1 : 4;
        if (left < w) return fail(why, "truncated u32");
        v.num = readLE(p + at, w);
        at += w;
        break;
      }
      case T_U64:
        if (left < 8) return fail(why, "truncated u64");
        v.num = readLE(p + at, 8);
        at += 8;
        break;
      case T_ADDR6:
        if (left < 16) return fail(why, "truncated addr6");
        v.bytes.assign(reinterpret_cast<const char*>(p + at), 16);
        at += 16;
        break;
      case T_STRING:
      case T_MESSAGE:
      case T_RAW: {
        const size_t w = s ? 1 : (l ? 4 : 2);
        if (left < w) return fail(why, "truncated length");
        const uint64_t len = readLE(p + at, w);
        // The check above ensures left >= w, so the subtraction cannot wrap. Comparing len with
        // the remainder also avoids a sum that a huge 4-byte length could overflow.
        if (len > left - w) return fail(why, "truncated bytes");
        v.bytes.assign(reinterpret_cast<const char*>(p + at + w), static_cast<size_t>(len));
        at += w + static_cast<size_t>(len);
        break;
      }
      case T_BOOL_ARRAY:
      case T_U32_ARRAY:
      case T_U64_ARRAY:
      case T_ADDR6_ARRAY:
      case T_STRING_ARRAY:
      case T_MESSAGE_ARRAY:
      case T_RAW_ARRAY: {
        const size_t w = l ? 4 : 2;
        if (left < w) return fail(why, "truncated count");
        const uint64_t count = readLE(p + at, w);
        at += w;
        const uint32_t element = v.type - 16;
        const size_t rest = n - at;
        if (element <= T_ADDR6) {
          const size_t size = scalarSize(element);
          // Dividing avoids an overflow in count * size: with 10 bytes left, a u32 array may claim
          // at most 2 elements. Passing this check once makes each read in the loop stay in
          // bounds.
          if (count > rest / size) return fail(why, "truncated array");
          for (uint64_t i = 0; i < count; ++i, at += size) {
            if (element == T_ADDR6)
              v.items.emplace_back(reinterpret_cast<const char*>(p + at), 16);
            else if (element == T_BOOL)
              v.nums.push_back(p[at] ? 1 : 0);
            else
              v.nums.push_back(readLE(p + at, size));
          }
        } else {
          // Each element needs at least its length field, so 10 bytes left with w = 2 allow at
          // most 5. This bounds the count early; the contents are still checked one by one below.
          if (count > rest / w) return fail(why, "truncated array");
          for (uint64_t i = 0; i < count; ++i) {
            if (n - at < w) return fail(why, "truncated element length");
            const uint64_t len = readLE(p + at, w);
            at += w;
            if (len > n - at) return fail(why, "truncated element");
            v.items.emplace_back(reinterpret_cast<const char*>(p + at), static_cast<size_t>(len));
            at += static_cast<size_t>(len);
          }
        }
        break;
      }
      // The size of an unknown type cannot be told, so there is no way to skip to the next record
      // and parsing has to stop.
      default: {
        char buf[48];
        std::snprintf(buf, sizeof buf, "invalid value type %u", v.type);
        return fail(why, buf);
      }
    }
    // When a key occurs twice, the later record replaces the earlier one.
    fields_[key] = std::move(v);
  }
  return true;
}

// The order is fixed by the keys and not by the order of the set calls, so equal messages give
// equal bytes. An empty message still gets its two magic bytes.
Bytes Msg::flatten() const {
  Bytes out;
  out.reserve(flatSize());
  out.push_back('M');
  out.push_back('2');
  // Routing paths first, as the client's writer does; the rest in key order.
  for (uint32_t k : {SYS_TO, SYS_FROM}) {
    auto it = fields_.find(k);
    if (it != fields_.end()) writeRecord(out, it->first, it->second);
  }
  // The map sorts by the whole key, and the type sits in its top bits, so fields come out grouped
  // by type.
  for (const auto& [k, v] : fields_)
    if (k != SYS_TO && k != SYS_FROM) writeRecord(out, k, v);
  return out;
}

// Has to mirror the width choices of writeRecord. A message with just the u32 300 takes 2 magic, 4
// key and 4 value bytes, 10 in all; with 200 it takes 7.
size_t Msg::flatSize() const {
  size_t n = 2;
  for (const auto& [k, v] : fields_) {
    n += 4;
    switch (v.type) {
      case T_BOOL: break;
      case T_U32: n += v.num <= 255 ? 1 : 4; break;
      case T_U64: n += 8; break;
      case T_ADDR6: n += 16; break;
      case T_STRING:
      case T_MESSAGE:
      case T_RAW: n += (v.bytes.size() <= 255 ? 1 : v.bytes.size() <= 0xFFFF ? 2 : 4) + v.bytes.size(); break;
      default: {
        const size_t w = needsLong(v) ? 4 : 2;
        const uint32_t element = v.type - 16;
        n += w;
        if (element <= T_U64)
          n += v.nums.size() * scalarSize(element);
        else if (element == T_ADDR6)
          n += v.items.size() * 16;
        else
          for (const auto& s : v.items) n += w + s.size();
      }
    }
  }
  return n;
}

std::string Msg::dump(int level) const {
  const std::string pad(4 * (level + 1), ' ');
  std::string out;
  // Each nested message recurses once, so this limit bounds the stack depth for deeply nested
  // input.
  if (level > 16) return pad + "(nested too deep)\n";
  for (const auto& [k, v] : fields_) {
    out += pad + keyName(k) + " " + typeLetters(v.type);
    switch (v.type) {
      case T_BOOL: out += v.num ? " = true\n" : " = false\n"; break;
      case T_U32:
      case T_U64: {
        char buf[48];
        std::snprintf(buf, sizeof buf, " = %llu (0x%llx)\n", static_cast<unsigned long long>(v.num),
                      static_cast<unsigned long long>(v.num));
        out += buf;
        break;
      }
      case T_ADDR6: out += " = " + addrText(v.bytes) + "\n"; break;
      case T_STRING: out += " = " + quoteText(v.bytes) + "\n"; break;
      case T_RAW:
        out += "[" + std::to_string(v.bytes.size()) + "] = " +
               hexShort(reinterpret_cast<const uint8_t*>(v.bytes.data()), v.bytes.size(), 64) + "\n";
        break;
      case T_MESSAGE: {
        Msg inner;
        std::string why;
        // A nested message that does not parse is shown with its reason, and the dump goes on with
        // the next field.
        if (inner.parse(reinterpret_cast<const uint8_t*>(v.bytes.data()), v.bytes.size(), &why))
          out += ":\n" + inner.dump(level + 1);
        else
          out += " = malformed (" + why + ")\n";
        break;
      }
      default: {
        const size_t count = v.type <= T_U64_ARRAY ? v.nums.size() : v.items.size();
        out += "[" + std::to_string(count) + "]";
        if (v.type == T_MESSAGE_ARRAY) {
          out += ":\n";
          for (const auto& item : v.items) {
            Msg inner;
            std::string why;
            if (inner.parse(reinterpret_cast<const uint8_t*>(item.data()), item.size(), &why))
              out += pad + "  -\n" + inner.dump(level + 1);
            else
              out += pad + "  - malformed (" + why + ")\n";
          }
          break;
        }
        out += " =";
        const char* sep = " ";
        if (v.type <= T_U64_ARRAY) {
          for (uint64_t x : v.nums) {
            out += sep + std::to_string(x);
            sep = ", ";
          }
        } else {
          for (const auto& item : v.items) {
            out += sep;
            if (v.type == T_STRING_ARRAY)
              out += quoteText(item);
            else
              out += hexShort(reinterpret_cast<const uint8_t*>(item.data()), item.size(), 32);
            sep = ", ";
          }
        }
        out += "\n";
      }
    }
  }
  return out;
}

// The type bits are taken from v.type, which keeps key and value in step: key 0x08000001 with a
// string is stored as 0x20000001. An existing value under that key is replaced.
void Msg::setValue(uint32_t key, const Value& v) { fields_[typed(key, v.type) & ~(kFlagS | kFlagL)] = v; }

void Msg::setBool(uint32_t key, bool b) {
  Value v;
  v.type = T_BOOL;
  v.num = b;
  setValue(key, v);
}
void Msg::setU32(uint32_t key, uint32_t x) {
  Value v;
  v.type = T_U32;
  v.num = x;
  setValue(key, v);
}
void Msg::setU64(uint32_t key, uint64_t x) {
  Value v;
  v.type = T_U64;
  v.num = x;
  setValue(key, v);
}
void Msg::setString(uint32_t key, const std::string& s) {
  Value v;
  v.type = T_STRING;
  v.bytes = s;
  setValue(key, v);
}
void Msg::setRaw(uint32_t key, const Bytes& b) {
  Value v;
  v.type = T_RAW;
  v.bytes = toString(b);
  setValue(key, v);
}
void Msg::setMessage(uint32_t key, const Msg& m) {
  Value v;
  v.type = T_MESSAGE;
  // The nested message is flattened now, so later changes to m do not show up here.
  v.bytes = toString(m.flatten());
  setValue(key, v);
}
void Msg::setU32Array(uint32_t key, const std::vector<uint32_t>& a) {
  Value v;
  v.type = T_U32_ARRAY;
  // Widened to 64 bits because all numeric arrays share nums; the element width is chosen again
  // from the type when writing.
  v.nums.assign(a.begin(), a.end());
  setValue(key, v);
}
void Msg::setStringArray(uint32_t key, const std::vector<std::string>& a) {
  Value v;
  v.type = T_STRING_ARRAY;
  v.items = a;
  setValue(key, v);
}
void Msg::setMessageArray(uint32_t key, const std::vector<Msg>& a) {
  Value v;
  v.type = T_MESSAGE_ARRAY;
  for (const auto& m : a) v.items.push_back(toString(m.flatten()));
  setValue(key, v);
}

// The pointer refers into the map, so it must not be used after the field is removed or the
// message is gone.
const Value* Msg::find(uint32_t key) const {
  auto it = fields_.find(key & ~(kFlagS | kFlagL));
  return it == fields_.end() ? nullptr : &it->second;
}

// The getters put their own type into the key before the lookup. A field with the same number but
// another type therefore counts as absent and yields the default.
bool Msg::getBool(uint32_t key, bool def) const {
  const Value* v = find(typed(key, T_BOOL));
  return v ? v->num != 0 : def;
}
uint32_t Msg::getU32(uint32_t key, uint32_t def) const {
  const Value* v = find(typed(key, T_U32));
  return v ? static_cast<uint32_t>(v->num) : def;
}
uint64_t Msg::getU64(uint32_t key, uint64_t def) const {
  const Value* v = find(typed(key, T_U64));
  return v ? v->num : def;
}
std::string Msg::getString(uint32_t key, const std::string& def) const {
  const Value* v = find(typed(key, T_STRING));
  return v ? v->bytes : def;
}
// A missing array and an empty one both come back as an empty vector; has() tells them apart.
std::vector<uint32_t> Msg::getU32Array(uint32_t key) const {
  const Value* v = find(typed(key, T_U32_ARRAY));
  std::vector<uint32_t> out;
  if (v)
    for (uint64_t x : v->nums) out.push_back(static_cast<uint32_t>(x));
  return out;
}
std::vector<std::string> Msg::getStringArray(uint32_t key) const {
  const Value* v = find(typed(key, T_STRING_ARRAY));
  return v ? v->items : std::vector<std::string>();
}
// A missing array counts as success with an empty result. On a malformed element, out keeps the
// messages parsed before it.
bool Msg::getMessageArray(uint32_t key, std::vector<Msg>& out) const {
  out.clear();
  const Value* v = find(typed(key, T_MESSAGE_ARRAY));
  if (!v) return true;
  for (const auto& item : v->items) {
    Msg m;
    if (!m.parse(reinterpret_cast<const uint8_t*>(item.data()), item.size())) return false;
    out.push_back(std::move(m));
  }
  return true;
}

}  // namespace peer
