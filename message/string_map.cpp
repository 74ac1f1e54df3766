/*
 * Encodes typed values as byte strings under names, and turns whole dictionaries into blobs and
 * back. The setters end in setBytes, which checks the name and writes through privateOf, so a
 * shared store is copied before it changes. The getters go through find and decode what they get;
 * no type is stored, so the fixed-size ones can only check the length. Both blob forms run through
 * sizeOf, writeForm and readForm, chosen by the old flag. Nested stores are blobs kept as ordinary
 * values. A holder must be filled by make before a setter, erase or a read, because these
 * dereference it.
 */
#include "message/string_map.h"
#include "base/log.h"
#include "message/utils.h"
#include <cstring>

namespace {

// Must agree with putLengthField: sizeOf and writeForm count on this size before a byte is
// written. Each byte carries 7 bits, so the limits are 2^7, 2^14, 2^21 and 2^28; a length of 300
// takes 2 bytes.
uint32_t varintSize(uint32_t n) {
  if (n < 0x80) return 1;
  if (n < 0x4000) return 2;
  if (n < 0x200000) return 3;
  if (n < 0x10000000) return 4;
  return 5;
}

// Reads a little-endian base-128 number of at most 5 bytes (the fifth holds bits 28-31).
bool readVarint(const uint8_t*& p, const uint8_t* end, uint32_t& out) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < 5; ++i) {
    if (p >= end) return false;
    uint8_t b = *p++;
    // The mask covers the continuation bit as well, so a number that would go on to a sixth byte
    // also fails here.
    if (i == 4 && (b & 0xF0)) return false;  // more than 32 bits
    value |= (uint32_t)(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) {
      out = value;
      return true;
    }
  }
  return false;
}

// Written byte by byte, so the stored form does not depend on the host's byte order or on
// alignment: 640 (0x280) becomes 80 02 00 00.
void putLe32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}
// Each byte is widened to unsigned before the shift; as a plain int, p[3] shifted by 24 could run
// into the sign bit.
uint32_t le32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
uint64_t le64(const uint8_t* p) { return (uint64_t)le32(p) | (uint64_t)le32(p + 4) << 32; }
void putLe64(uint8_t* p, uint64_t v) {
  putLe32(p, (uint32_t)v);
  putLe32(p + 4, (uint32_t)(v >> 32));
}

// A string of bytes (the empty string for no bytes; never a copy from null).
string bytesText(const void* data, uint32_t length) {
  return length ? string(static_cast<const char*>(data), length) : string();
}

// For log lines only: a name of 40 bytes stays whole, one of 41 is cut to 40 and gets the dots.
string shortName(const string& name) { return name.length() > 40 ? name.substr(0, 40) + "..." : name; }

}  // namespace

void StringMap::make(Holder& holder) { holder = new StringMap; }

StringMap& StringMap::privateOf(Holder& holder) {
  // With a count of 1 the caller holds the only reference and the store is changed in place.
  // Otherwise this holder moves to a copy and the other holders keep the old store unchanged.
  if (holder->refCount() >= 2) {
    StringMap* copy = new StringMap;
    copy->entries = holder->entries;
    holder = copy;
  }
  return *holder;
}

bool StringMap::setBytes(Holder& holder, const string& name, const void* data, uint32_t length) {
  // Checked before privateOf, so a refused name neither copies a shared store nor changes it.
  if (name.length() > MAX_NAME) {
    logLine(nv::format("ERROR: StringMap: name of %u bytes refused (at most 255): ", name.length()) +
            shortName(name));
    return false;
  }
  privateOf(holder).entries[name] = bytesText(data, length);
  return true;
}

bool StringMap::set(Holder& holder, const string& name, const string& value) {
  return setBytes(holder, name, value.data(), value.length());
}
bool StringMap::set(Holder& holder, const string& name, bool value) {
  uint8_t b = value ? 1 : 0;
  return setBytes(holder, name, &b, 1);
}
bool StringMap::set(Holder& holder, const string& name, char value) { return setBytes(holder, name, &value, 1); }
// The cast keeps the bit pattern, so -1 is stored as four FF bytes and getInt casts it back to -1.
bool StringMap::set(Holder& holder, const string& name, int32_t value) { return set(holder, name, (uint32_t)value); }
bool StringMap::set(Holder& holder, const string& name, uint32_t value) {
  uint8_t b[4];
  putLe32(b, value);
  return setBytes(holder, name, b, 4);
}
bool StringMap::set(Holder& holder, const string& name, double value) {
  uint64_t bits;
  // The double travels as its 64-bit pattern through the uint64_t setter; getDouble reverses both
  // steps.
  memcpy(&bits, &value, 8);
  return set(holder, name, bits);
}
bool StringMap::set(Holder& holder, const string& name, uint64_t value) {
  uint8_t b[8];
  putLe64(b, value);
  return setBytes(holder, name, b, 8);
}
bool StringMap::set(Holder& holder, const string& name, const char* text) {
  // The terminating zero is not stored, and the text must not be null.
  return setBytes(holder, name, text, (uint32_t)strlen(text));
}
bool StringMap::set(Holder& holder, const string& name, const void* data, uint32_t length) {
  return setBytes(holder, name, data, length);
}
namespace {
// The values as consecutive little-endian words.
template <class T, void (*put)(uint8_t*, T)>
vector<uint8_t> wordBytes(const vector<T>& values) {
  vector<uint8_t> b(values.size() * (uint32_t)sizeof(T));
  for (uint32_t i = 0; i < values.size(); ++i) put(b.data() + sizeof(T) * i, values[i]);
  return b;
}
// The whole little-endian words of a value; bytes after the last whole word are ignored.
template <class T, T (*get)(const uint8_t*)>
vector<T> wordsOf(const string& value) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(value.data());
  vector<T> out(value.length() / (uint32_t)sizeof(T));
  for (uint32_t i = 0; i < out.size(); ++i) out[i] = get(p + sizeof(T) * i);
  return out;
}
}  // namespace

bool StringMap::set(Holder& holder, const string& name, const vector<uint32_t>& values) {
  vector<uint8_t> b = wordBytes<uint32_t, putLe32>(values);
  return setBytes(holder, name, b.data(), b.size());
}
bool StringMap::set(Holder& holder, const string& name, const vector<uint64_t>& values) {
  vector<uint8_t> b = wordBytes<uint64_t, putLe64>(values);
  return setBytes(holder, name, b.data(), b.size());
}
// Has the same 8-byte layout as a u64 with first in the low half: the pair 1, 2 read by getU64
// gives 0x0000000200000001.
bool StringMap::setPair(Holder& holder, const string& name, uint32_t first, uint32_t second) {
  uint8_t b[8];
  putLe32(b, first);
  putLe32(b + 4, second);
  return setBytes(holder, name, b, 8);
}

bool StringMap::setMap(Holder& holder, const string& name, const StringMap& nested) {
  vector<uint8_t> b = nested.blob();
  return setBytes(holder, name, b.data(), b.size());
}

namespace {
bool oldValueFits(const string& name, uint64_t n) {
  if (n <= StringMap::MAX_OLD_VALUE) return true;
  logLine("ERROR: StringMap: value of " + shortName(name) +
          nv::format(" has %llu bytes, more than the old form holds", (unsigned long long)n));
  return false;
}
}  // namespace

bool StringMap::setMapOld(Holder& holder, const string& name, const StringMap& nested) {
  vector<uint8_t> b = nested.blobOld();
  // A failed blobOld returns no bytes, just as an empty nested store does. Comparing with sizeOld
  // tells them apart: for the empty store both are 0.
  if (nested.sizeOld() != b.size()) return false;  // an entry the old form cannot hold
  if (!oldValueFits(name, b.size())) return false;
  return setBytes(holder, name, b.data(), b.size());
}

namespace {
// Builds the value as [4-byte little-endian length][blob] for each store; the length stays
// little-endian in the old form too. The holder is touched only at the end, so a failure leaves it
// as it was. The list must not hold null pointers.
bool setList(StringMap::Holder& holder, const string& name, const StringMap::List& list, bool old) {
  vector<uint8_t> out;
  for (const Ptr<StringMap>& s : list) {
    uint32_t n = old ? s->sizeOld() : s->size();
    uint32_t at = out.size();
    // The resize may move the buffer, so the position is kept as an offset and data() is asked for
    // again afterwards.
    out.resize(at + 4 + n);
    putLe32(out.data() + at, n);
    int64_t written = old ? s->writeOld(out.data() + at + 4, n) : s->write(out.data() + at + 4, n);
    if (written != (int64_t)n) return false;
  }
  if (old && !oldValueFits(name, out.size())) return false;
  return StringMap::set(holder, name, out.data(), out.size());
}
}  // namespace

bool StringMap::setMapList(Holder& holder, const string& name, const List& list) { return setList(holder, name, list, false); }
bool StringMap::setMapListOld(Holder& holder, const string& name, const List& list) {
  return setList(holder, name, list, true);
}

void StringMap::erase(Holder& holder, const string& name) {
  // Without this test, erasing an absent name would copy a shared store for nothing.
  if (!holder->entries.contains(name)) return;
  privateOf(holder).entries.erase(name);
}

const string* StringMap::find(strview name) const {
  // The pointer leads into the store's own entry, so it must not be used after that entry is
  // changed or erased or the store is gone.
  auto it = entries.find(name);
  return it == entries.end() ? nullptr : &it->value;
}

bool StringMap::getBool(strview name, bool def) const {
  const string* v = find(name);
  return v && v->length() == 1 ? (*v)[0] != 0 : def;
}
int32_t StringMap::getInt(strview name, int32_t def) const {
  const string* v = find(name);
  return v && v->length() == 4 ? (int32_t)le32(reinterpret_cast<const uint8_t*>(v->data())) : def;
}
uint64_t StringMap::getU64(strview name, uint64_t def) const {
  const string* v = find(name);
  return v && v->length() == 8 ? le64(reinterpret_cast<const uint8_t*>(v->data())) : def;
}
double StringMap::getDouble(strview name, double def) const {
  const string* v = find(name);
  if (!v || v->length() != 8) return def;
  uint64_t bits = le64(reinterpret_cast<const uint8_t*>(v->data()));
  double d;
  memcpy(&d, &bits, 8);
  return d;
}
bool StringMap::getPair(strview name, uint32_t& first, uint32_t& second) const {
  const string* v = find(name);
  // On failure first and second keep what the caller had in them.
  if (!v || v->length() != 8) return false;
  first = le32(reinterpret_cast<const uint8_t*>(v->data()));
  second = le32(reinterpret_cast<const uint8_t*>(v->data()) + 4);
  return true;
}
string StringMap::getString(strview name, const string& def) const {
  const string* v = find(name);
  return v ? *v : def;
}
vector<uint8_t> StringMap::getBytes(strview name, const vector<uint8_t>& def) const {
  const string* v = find(name);
  if (!v) return def;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(v->data());
  return vector<uint8_t>(p, p + v->length());
}
vector<uint32_t> StringMap::getU32Vector(strview name, const vector<uint32_t>& def) const {
  const string* v = find(name);
  return v ? wordsOf<uint32_t, le32>(*v) : def;
}
vector<uint64_t> StringMap::getU64Vector(strview name, const vector<uint64_t>& def) const {
  const string* v = find(name);
  return v ? wordsOf<uint64_t, le64>(*v) : def;
}

namespace {
// A new store read from the value by reader; def when there is no value or it does not read.
StringMap::Holder nestedStore(const string* value, bool (*reader)(StringMap::Holder&, const void*, uint32_t),
                              const StringMap::Holder& def) {
  if (!value) return def;
  StringMap::Holder s;
  StringMap::make(s);
  // The reader fills a fresh store, so the entries read before a failure are dropped with it and
  // never mix with def. An empty value counts as a failed read and gives def.
  return reader(s, value->data(), value->length()) ? s : def;
}
}  // namespace

StringMap::Holder StringMap::getMap(strview name, const Holder& def) const { return nestedStore(find(name), &read, def); }

StringMap::Holder StringMap::getMapOld(strview name, const Holder& def) const {
  return nestedStore(find(name), &readOld, def);
}

StringMap::List StringMap::getMapList(strview name, const List& def) const {
  const string* v = find(name);
  if (!v) return def;
  List out;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(v->data());
  uint32_t length = v->length(), offset = 0;
  // The sums are made in 64 bits because a large n would wrap a 32-bit sum and pass the test.
  while ((uint64_t)offset + 4 <= length) {
    uint32_t n = le32(p + offset);
    // An element cut short ends the list; the elements before it are still returned.
    if ((uint64_t)offset + 4 + n > length) break;
    Holder s;
    make(s);
    // an empty nested store is written as zero bytes: it reads back as an empty store, so
    // that the positions of the list stay
    if (n == 0 || read(s, p + offset + 4, n)) out.push_back(s);
    // Also steps over an element that did not read, so one malformed store does not hide those
    // after it.
    offset += 4 + n;
  }
  return out;
}

namespace {
// The two blob forms differ in the value length only: a base-128 number in the current
// form, two big-endian bytes in the old one.
uint32_t lengthFieldSize(uint32_t n, bool old) { return old ? 2 : varintSize(n); }
// Returns the place after the field. For 300 the current form writes AC 02 (the low 7 bits, 44,
// with the top bit set, then 300 >> 7 = 2); the old form writes 01 2C. The old form needs n to be
// at most 65535, which writeForm checks first.
uint8_t* putLengthField(uint8_t* p, uint32_t n, bool old) {
  if (old) {
    *p++ = (uint8_t)(n >> 8);
    *p++ = (uint8_t)n;
    return p;
  }
  while (n >= 0x80) {
    *p++ = (uint8_t)(n | 0x80);
    n >>= 7;
  }
  *p++ = (uint8_t)n;
  return p;
}
bool readLengthField(const uint8_t*& p, const uint8_t* end, uint32_t& n, bool old) {
  if (!old) return readVarint(p, end, n);
  if (end - p < 2) return false;
  n = (uint32_t)p[0] << 8 | p[1];
  p += 2;
  return true;
}
}  // namespace

uint32_t StringMap::size() const { return sizeOf(false); }
uint32_t StringMap::sizeOld() const { return sizeOf(true); }

uint32_t StringMap::sizeOf(bool old) const {
  uint64_t n = 0;
  // A 5-byte name with a 4-byte value takes 1 + 5 + 1 + 4 = 11 bytes, or 12 in the old form. Old
  // values that are too long are still counted here; writeForm is what refuses them.
  for (const auto& e : entries) n += 1 + e.key.length() + lengthFieldSize(e.value.length(), old) + e.value.length();
  // Clamped rather than wrapped: writeForm adds up in 64 bits and so finds the clamped size too
  // small.
  return n > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)n;
}

int64_t StringMap::write(void* buffer, uint32_t capacity) const { return writeForm(buffer, capacity, false); }
int64_t StringMap::writeOld(void* buffer, uint32_t capacity) const { return writeForm(buffer, capacity, true); }

int64_t StringMap::writeForm(void* buffer, uint32_t capacity, bool old) const {
  uint8_t* start = static_cast<uint8_t*>(buffer);
  uint64_t pos = 0;
  for (const auto& e : entries) {
    uint32_t n = e.value.length();
    if (old && !oldValueFits(e.key, n)) return -1;
    uint64_t entry = 1 + (uint64_t)e.key.length() + lengthFieldSize(n, old) + n;
    // The whole entry is measured before its first byte is written, so nothing lands beyond the
    // capacity. After -1 the buffer still holds the entries written earlier.
    if (pos + entry > capacity) {
      logLine("do not fit in msg: " + e.key + nv::format(", %u", n));
      return -1;
    }
    // The name length fits its one byte because setBytes refuses longer names and readForm takes
    // the length from a single byte.
    uint8_t* p = start + pos;
    *p++ = (uint8_t)e.key.length();
    memcpy(p, e.key.data(), e.key.length());
    p = putLengthField(p + e.key.length(), n, old);
    if (n) memcpy(p, e.value.data(), n);
    pos += entry;
  }
  return (int64_t)pos;
}

vector<uint8_t> StringMap::blob() const { return blobOf(false); }
vector<uint8_t> StringMap::blobOld() const { return blobOf(true); }

vector<uint8_t> StringMap::blobOf(bool old) const {
  vector<uint8_t> out(sizeOf(old));
  int64_t n = writeForm(out.data(), out.size(), old);
  out.resize(n < 0 ? 0 : (uint32_t)n);
  return out;
}

bool StringMap::read(Holder& holder, const void* data, uint32_t length) { return readForm(holder, data, length, false); }
bool StringMap::readOld(Holder& holder, const void* data, uint32_t length) { return readForm(holder, data, length, true); }

bool StringMap::readForm(Holder& holder, const void* data, uint32_t length, bool old) {
  StringMap& s = privateOf(holder);
  // The loop reads its first byte unchecked, so an empty blob has to be turned away here.
  if (length == 0) return false;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  const uint8_t* end = p + length;
  for (;;) {
    uint32_t nameLength = *p++;
    // Compares with the bytes left instead of moving p first, so a bad length never forms a
    // pointer past the end.
    if ((uint64_t)(end - p) < nameLength) return false;
    const uint8_t* name = p;
    p += nameLength;
    uint32_t n;
    if (!readLengthField(p, end, n, old)) return false;
    if ((uint64_t)(end - p) < n) return false;
    // A name already in the store, or repeated in the blob, takes the later value.
    s.entries[bytesText(name, nameLength)] = bytesText(p, n);
    p += n;
    // Success means ending exactly on an entry's last byte. Otherwise at least one byte is left,
    // which the next round's name length needs. The bytes 01 61 02 05 06 give the name "a" with
    // the value 05 06.
    if (p == end) return true;
  }
}

string StringMap::dumpText(uint32_t depth) const {
  static const char digits[] = "0123456789abcdef";
  string out;
  for (const auto& e : entries) {
    out.append(depth + 2, ' ');
    out += e.key;
    out += "=";
    for (uint32_t i = 0; i < e.value.length(); ++i) {
      // Made unsigned first: where char is signed, a byte from 0x80 up would give a negative index
      // into digits.
      uint8_t b = (uint8_t)e.value[i];
      out += digits[b >> 4];
      out += digits[b & 15];
    }
    out += "\n";
  }
  return out;
}
